// The figures of cut-ready order as the operator and other programs read
// them.
#include <gtest/gtest.h>

#include "convert/cut_order/report_text.h"

namespace kerflow {
namespace {

TEST(CutOrderReportText, MetresHaveThreeDecimals) {
  const struct {
    double millimetres;
    const char* text;
  } cases[] = {{0, "0.000"},           {1, "0.001"},        {1234.5, "1.234"},
               {1235.5, "1.236"},      {999.9996, "1.000"}, {-0.0, "0.000"},
               {12345678, "12345.678"}};
  for (const auto& c : cases) EXPECT_EQ(Metres(c.millimetres), c.text);
}

TEST(CutOrderReportText, SummaryAndJsonCarryTheSameFigures) {
  TCutOrderReport report;
  report.Contours = 7;
  report.Pierces = 6;
  report.CutLength = 1234.25;
  report.IdleTravel = 567.5;
  report.FileOrderIdleTravel = 8901;
  EXPECT_EQ(CutOrderSummary(report),
            "Контуров: 7, врезок: 6, рез: 1.234 м, холостой ход: 0.568 м "
            "(в порядке файла: 8.901 м)");
  EXPECT_EQ(CutOrderJson(report),
            "{\"contours\":7,\"pierces\":6,\"cut_length_m\":1.234,"
            "\"idle_travel_m\":0.568,\"file_order_idle_travel_m\":8.901,"
            "\"cut_length_mm\":1234.25,\"idle_travel_mm\":567.5,"
            "\"file_order_idle_travel_mm\":8901,\"overlap_m\":0.000,"
            "\"overlap_mm\":0,\"specks\":0,\"overlaps_unchecked\":0}");

  // What was drawn but not cut is said only where there is some.
  report.OverlapLength = 4100.25;
  report.Specks = 4;
  EXPECT_EQ(CutOrderSummary(report),
            "Контуров: 7, врезок: 6, рез: 1.234 м, холостой ход: 0.568 м "
            "(в порядке файла: 8.901 м), наложения не прорезаны повторно: "
            "4.100 м, контуров короче 0.1 мм не вырезано: 4");
  EXPECT_NE(CutOrderJson(report).find(
                "\"overlap_m\":4.100,\"overlap_mm\":4100.25,\"specks\":4,"),
            std::string::npos);

  // Pieces left unchecked for overlaps are said too.
  report.OverlapsUnchecked = 12;
  EXPECT_EQ(CutOrderSummary(report),
            "Контуров: 7, врезок: 6, рез: 1.234 м, холостой ход: 0.568 м "
            "(в порядке файла: 8.901 м), наложения не прорезаны повторно: "
            "4.100 м, контуров короче 0.1 мм не вырезано: 4, наложения "
            "проверены не полностью (не проверено элементов: 12)");
  EXPECT_NE(CutOrderJson(report).find("\"overlaps_unchecked\":12}"),
            std::string::npos);
}

// Told only when the skipped layers leave nothing to cut, or more than half
// of what is drawn; then with each layer and its length.
TEST(CutOrderReportText, SkippedLayersAreToldWhenTheyLeaveOutMost) {
  TCutOrderReport report;
  report.DrawnLength = 1000;
  report.SkippedLayers = {{"HELPER", 600}, {"\xCE\xF1\xE8", 399}};
  EXPECT_EQ(SkippedLayersWarning(report), "");  // 999 of 1999 mm
  report.SkippedLayers[1].CutLength = 401;
  EXPECT_EQ(SkippedLayersWarning(report),
            "Пропущенные слои оставили без резки больше половины чертежа "
            "(1.001 м из 2.001 м): HELPER (0.600 м), Оси (0.401 м)");
  report.DrawnLength = 0;
  EXPECT_EQ(SkippedLayersWarning(report),
            "Пропущенные слои не оставили ничего для резки: HELPER (0.600 м), "
            "Оси (0.401 м)");
  report.SkippedLayers.clear();
  EXPECT_EQ(SkippedLayersWarning(report), "");  // nothing drawn at all
}

}  // namespace
}  // namespace kerflow
