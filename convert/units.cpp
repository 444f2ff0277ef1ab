#include "convert/units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kerflow {
namespace {

constexpr TDrawingUnit kUnits[] = {
    {1, 25.4, "дюймы", "inch"},
    {2, 304.8, "футы", "foot"},
    {5, 10, "сантиметры", "centimetre"},
    {6, 1000, "метры", "metre"},
    {8, 0.0000254, "микродюймы", "microinch"},
    {9, 0.0254, "милы (тысячные доли дюйма)", "mil"},
    {10, 914.4, "ярды", "yard"},
    {14, 100, "дециметры", "decimetre"},
};

// A size for the operator: two decimals, more below 1 so that a part of
// 0.1524 m keeps its figures; no trailing zeros, never an exponent.
std::string SizeNumber(double v) {
  if (!std::isfinite(v)) return "?";
  int decimals = 2;
  if (v != 0 && std::fabs(v) < 1) {
    decimals = std::min(
        12, 3 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
  }
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, v,
                               std::chars_format::fixed, decimals);
  std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

std::string Shortest(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The part's size in the drawing's numbers and in millimetres.
void Sizes(const TUnitsReport& u, double read[2], double mm[2]) {
  const double cut[2] = {u.CutWidth, u.CutHeight};
  for (int i = 0; i < 2; ++i) {
    read[i] = cut[i] / u.Scale;
    mm[i] = read[i] * u.MillimetresPerUnit;
  }
}

std::string UnitName(const TUnitsReport& u) {
  const TDrawingUnit* unit = DeclaredUnit(u.InsUnits);
  return std::string(unit != nullptr ? unit->Name : "миллиметры") +
         " ($INSUNITS = " + std::to_string(u.InsUnits) + ")";
}

}  // namespace

const TDrawingUnit* DeclaredUnit(std::int32_t insunits) {
  for (const TDrawingUnit& unit : kUnits)
    if (unit.InsUnits == insunits) return &unit;
  return nullptr;
}

std::string UnitsMessage(const TUnitsReport& u) {
  double read[2], mm[2];
  Sizes(u, read, mm);
  std::string text = "Чертёж задан не в миллиметрах: единицы чертежа - ";
  text += UnitName(u);
  text += ".\n\r";
  if (u.LeftUnscaled()) {
    text += "Числа чертежа взяты как миллиметры, без пересчёта.";
  } else {
    text += "Чертёж пересчитан в миллиметры с масштабом " +
            SizeNumber(u.Scale) + ".";
  }
  text += "\n\rРазмеры детали: как прочитано " + SizeNumber(read[0]) + " x " +
          SizeNumber(read[1]) + ", с пересчётом в миллиметры " +
          SizeNumber(mm[0]) + " x " + SizeNumber(mm[1]) + ".";
  if (u.LeftUnscaled()) {
    text +=
        "\n\rЧтобы пересчитать чертёж в миллиметры, выберите единицы "
        "чертежа (kerflow-cli convert --units drawing).";
  }
  return text;
}

std::string UnitsQuestion(const TUnitsReport& u) {
  double read[2], mm[2];
  Sizes(u, read, mm);
  return "Чертёж задан не в миллиметрах: единицы чертежа - " + UnitName(u) +
         ".\n\rРазмеры детали: как прочитано " + SizeNumber(read[0]) + " x " +
         SizeNumber(read[1]) + ", с пересчётом в миллиметры " +
         SizeNumber(mm[0]) + " x " + SizeNumber(mm[1]) +
         ".\n\rМасштабировать чертёж в миллиметры?";
}

std::string UnitsSummary(const TUnitsReport& u) {
  if (!u.Declared()) return "";
  return "Единицы чертежа: " + UnitName(u) + ", масштаб " +
         SizeNumber(u.Scale) + (u.LeftUnscaled() ? " (без пересчёта)" : "");
}

std::string UnitsJson(const TUnitsReport& u) {
  double read[2], mm[2];
  Sizes(u, read, mm);
  const TDrawingUnit* unit = DeclaredUnit(u.InsUnits);
  return "{\"insunits\":" + std::to_string(u.InsUnits) + ",\"unit\":\"" +
         (unit != nullptr ? unit->Key : "millimetre") +
         "\",\"mm_per_unit\":" + Shortest(u.MillimetresPerUnit) +
         ",\"scale\":" + Shortest(u.Scale) + ",\"size_read\":[" +
         SizeNumber(read[0]) + "," + SizeNumber(read[1]) + "],\"size_mm\":[" +
         SizeNumber(mm[0]) + "," + SizeNumber(mm[1]) + "]}";
}

}  // namespace kerflow
