// The figures of a conversion in cut-ready order as the operator reads them
// (UTF-8) and as a JSON object for other programs.
#pragma once

#include <string>

#include "convert/convert_dxf.h"

namespace kerflow {

// Millimetres as metres with three decimals: 1234.5 gives "1.235"
// (half to even on the exact value, as the standard library rounds).
std::string Metres(double millimetres);

// "Контуров: 3, врезок: 2, рез: 1.234 м, холостой ход: 0.567 м (в порядке
// файла: 0.890 м)", then what was left out where there is some: the length
// drawn over pieces already cut, and the contours too short to cut.
std::string CutOrderSummary(const TCutOrderReport& report);

// One line: {"contours":3,"pierces":2,"cut_length_m":1.234,...}, the
// lengths also in millimetres as exactly as they were summed.
std::string CutOrderJson(const TCutOrderReport& report);

// The figures of cutting to size, for a conversion with a kerf: "Ширина
// реза: 1.5 мм, деталей: 2, отверстий: 3, врезок: 5, рез с подводами:
// 1.234 м", then a line for each list that is not empty, with up to 10
// positions: "отверстия меньше ширины реза (не вырезаны): 1 — (10.00,
// 20.00)". Empty when no kerf was set.
std::string KerfSummary(const TCutOrderReport& report);

// What the skipped layers left out, when it is worth a warning: nothing
// left to cut ("Пропущенные слои не оставили ничего для резки: HELPER
// (1.234 м)"), or more than half of the drawing's length ("Пропущенные
// слои оставили без резки больше половины чертежа (1.234 м из 2.000 м):
// HELPER (1.234 м)"). Layer names in UTF-8. Empty otherwise.
std::string SkippedLayersWarning(const TCutOrderReport& report);

// One line: {"kerf_mm":1.5,"parts":2,"holes":3,"pierces":5,...,
// "small_holes":{"count":1,"at":[[10,20]]},...}; empty when no kerf was set.
std::string KerfJson(const TCutOrderReport& report);

}  // namespace kerflow
