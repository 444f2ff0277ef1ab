// Real drawings made by others: every one converts without a crash into a
// program that keeps the format's invariants, in the standard mode and with
// full geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "convert/convert_dxf.h"
#include "convert/dxf_converter.h"
#include "platform/program_lines.h"
#include "tests/convert/program_cuts.h"
#include "tests/support/recording_desktop.h"

namespace kerflow {
namespace {

namespace fs = std::filesystem;
using testing::WordValue;

bool IsDxf(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return ext == ".DXF";
}

// "N" and the block number, then words that each begin with one blank.
// Returns the number, or -1 when the block is not well formed.
long BlockNumber(const std::string& line) {
  if (line.size() < 2 || line[0] != 'N') return -1;
  std::size_t i = 1;
  long n = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
    n = n * 10 + (line[i++] - '0');
  if (i == 1 || line[1] == '0') return -1;
  if (i < line.size() && line[i] != ' ') return -1;
  if (!line.empty() && line.back() == ' ') return -1;
  return n;
}

// A coordinate word: a letter, an optional minus, digits, at most one point
// with at most two decimals (three for I and J), never "-0".
bool CoordinateWordOk(const std::string& word) {
  if (word.size() < 2) return false;
  std::size_t i = 1;
  if (word[i] == '-') ++i;
  const std::string number = word.substr(i);
  if (number.empty()) return false;
  if (word[1] == '-' && number.find_first_not_of("0.") == std::string::npos)
    return false;
  const auto point = number.find('.');
  const std::string whole = number.substr(0, point);
  if (whole.empty() || (whole.size() > 1 && whole[0] == '0')) return false;
  if (whole.find_first_not_of("0123456789") != std::string::npos) return false;
  if (point == std::string::npos) return true;
  const std::string fraction = number.substr(point + 1);
  const std::size_t max_decimals = (word[0] == 'I' || word[0] == 'J') ? 3 : 2;
  return !fraction.empty() && fraction.size() <= max_decimals &&
         fraction.find_first_not_of("0123456789") == std::string::npos &&
         fraction.back() != '0';
}

TEST(Corpus, EveryDrawingConvertsIntoAWellFormedProgram) {
  const fs::path corpus = KERFLOW_CORPUS_DIR;
  if (!fs::is_directory(corpus)) {
    GTEST_SKIP() << "no drawing corpus beside the project at " << corpus;
  }
  // Each drawing in the standard mode and with the operator's full
  // geometry.
  std::vector<std::pair<fs::path, bool>> runs;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (!entry.is_regular_file() || !IsDxf(entry.path())) continue;
    runs.emplace_back(entry.path(), false);
    runs.emplace_back(entry.path(), true);
  }
  int drawings = 0;
  for (const auto& [path, full_geometry] : runs) {
    drawings += full_geometry ? 0 : 1;
    const std::string name =
        path.filename().string() + (full_geometry ? " (full geometry)" : "");
    TConvertParams params;
    params.DxfPath = path.string();
    params.FullGeometry = full_geometry;
    testing::RecordingDesktop desktop;
    ProgramLines program;
    std::int32_t trace_drawn = -1;
    std::int32_t line_no = 0;
    TConvertReport report;
    const bool failed =
        !ConvertDxf(params, desktop, program, trace_drawn, line_no, &report)
             .Done();
    const auto& lines = program.lines();

    // A failure tells its reason; a success tells what it left out, if
    // anything, and the unit of a drawing not made in millimetres.
    const std::size_t told = failed ? 1u
                                    : (report.Skipped.Any() ? 1u : 0u) +
                                          (report.Units.Declared() ? 1u : 0u);
    EXPECT_EQ(desktop.messages.size(), told) << name;
    if (!failed && report.Units.Declared()) {
      EXPECT_EQ(desktop.messages[0].text.rfind(
                    "Чертёж задан не в миллиметрах: единицы чертежа - ", 0),
                0u)
          << name;
    }
    ASSERT_GE(lines.size(), 2u) << name;
    EXPECT_EQ(lines[0], "N1 G17 G40 G21 G71 G90 G94 G49 G61 F6000") << name;
    EXPECT_EQ(lines[1], "N2 S1000") << name;
    EXPECT_TRUE(desktop.progress && desktop.progress->destroyed) << name;
    EXPECT_EQ(trace_drawn, 0) << name;

    std::string last_motion;
    double x = 0;
    double y = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      // Every arc starts where the tool stands and has its centre as far
      // from its start as from its end, but for the rounding of the three
      // points to 0.01.
      double ex = 0, ey = 0, cx = 0, cy = 0;
      const bool arc = line.find(" G2 ") != std::string::npos ||
                       line.find(" G3 ") != std::string::npos;
      if (arc && WordValue(line, 'X', ex) && WordValue(line, 'Y', ey) &&
          WordValue(line, 'I', cx) && WordValue(line, 'J', cy)) {
        const double rs = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        const double re =
            std::sqrt((ex - cx) * (ex - cx) + (ey - cy) * (ey - cy));
        EXPECT_LE(std::fabs(rs - re), 0.0213 + 1e-9 * rs)
            << name << ": " << line << " from X" << x << " Y" << y;
      }
      if (line.find(" G1 ") != std::string::npos || arc) {
        WordValue(line, 'X', x);
        WordValue(line, 'Y', y);
      }
      ASSERT_EQ(BlockNumber(line), static_cast<long>(i + 1))
          << name << ": " << line;
      if (line.find(" G1 ") != std::string::npos ||
          line.find(" G2 ") != std::string::npos ||
          line.find(" G3 ") != std::string::npos) {
        last_motion = line;
        std::size_t pos = line.find(' ');
        while (pos != std::string::npos) {
          const std::size_t next = line.find(' ', pos + 1);
          const std::string word = line.substr(pos + 1, next - pos - 1);
          if (!word.empty() &&
              std::string("XYIJ").find(word[0]) != std::string::npos) {
            EXPECT_TRUE(CoordinateWordOk(word)) << name << ": " << line;
          }
          pos = next;
        }
      }
    }
    // A small read buffer gives the same program.
    {
      testing::RecordingDesktop small_desktop;
      ProgramLines small_program;
      std::int32_t small_trace_drawn = -1;
      std::int32_t small_line_no = 0;
      DxfConverter small(params, small_desktop, small_program,
                         small_trace_drawn, small_line_no, 61);
      EXPECT_EQ(!small.Run().Done(), failed) << name;
      EXPECT_TRUE(small_program.lines() == lines) << name;
      EXPECT_EQ(small_line_no, line_no) << name;
      EXPECT_EQ(small_desktop.messages, desktop.messages) << name;
    }
    // Scaled to millimetres by the drawing's own unit: the same program for
    // a drawing in millimetres, the part grown by the unit for the others.
    if (!failed) {
      TConvertParams scaled_params = params;
      scaled_params.DrawingUnits = true;
      testing::RecordingDesktop scaled_desktop;
      ProgramLines scaled_program;
      std::int32_t scaled_trace_drawn = -1;
      std::int32_t scaled_line_no = 0;
      TConvertReport scaled;
      EXPECT_TRUE(ConvertDxf(scaled_params, scaled_desktop, scaled_program,
                             scaled_trace_drawn, scaled_line_no, &scaled)
                      .Done())
          << name;
      const double k = report.Units.MillimetresPerUnit;
      EXPECT_EQ(scaled.Units.Scale, k) << name;
      if (!report.Units.Declared()) {
        EXPECT_TRUE(scaled_program.lines() == lines) << name;
      } else {
        // Each point rounded to 0.01 before or after the scaling.
        const double slack = 0.011 * k + 0.011;
        EXPECT_NEAR(scaled.Units.CutWidth, report.Units.CutWidth * k, slack)
            << name;
        EXPECT_NEAR(scaled.Units.CutHeight, report.Units.CutHeight * k, slack)
            << name;
      }
    }
    if (!failed) {
      EXPECT_EQ(lines.back(), "N" + std::to_string(lines.size()) + " M30")
          << name;
      if (!last_motion.empty()) {
        const std::string end = " X0 Y0";
        const auto at = last_motion.find(end);
        const auto after = at + end.size();
        EXPECT_TRUE(at != std::string::npos &&
                    (after == last_motion.size() || last_motion[after] == ' '))
            << name << ": the program does not end at the origin";
      }
    } else {
      EXPECT_EQ(lines.back().find(" M30"), std::string::npos) << name;
    }
  }
  EXPECT_GT(drawings, 0);
}

}  // namespace
}  // namespace kerflow
