// Whole drawings against their exact programs, one folder per case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "convert/convert_dxf.h"
#include "convert/dxf_converter.h"
#include "platform/program_lines.h"
#include "tests/convert/convert_fixture.h"

namespace kerflow {
namespace {

namespace fs = std::filesystem;

TEST(Golden, EveryDrawingGivesItsExpectedProgram) {
  const fs::path root = KERFLOW_CONVERT_GOLDEN_DIR;
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (!entry.is_directory()) continue;
    ++cases;
    const std::string name = entry.path().filename().string();
    TConvertParams params;  // the defaults of a first start
    params.DxfPath = (entry.path() / "drawing.dxf").string();
    testing::RecordingDesktop desktop;
    ProgramLines program;
    std::int32_t trace_drawn = -1;
    std::int32_t line_no = 0;
    const bool failed =
        !ConvertDxf(params, desktop, program, trace_drawn, line_no).Done();
    EXPECT_FALSE(failed) << name;
    // What the operator is told, message by message; most drawings say
    // nothing.
    std::string told;
    for (const auto& m : desktop.messages) told += m.text + "\n";
    EXPECT_EQ(told, testing::ReadFileBytes(entry.path() / "expected.messages"))
        << name;
    std::string text;
    for (const auto& line : program.lines()) text += line + "\r\n";
    EXPECT_EQ(text, testing::ReadFileBytes(entry.path() / "expected.iso"))
        << name;
  }
  EXPECT_GE(cases, 3);
}

// The same drawings read through tiny buffers: every line end, CR and
// value falls at every place of the buffer once.
TEST(Golden, TheReadBufferSizeChangesNothing) {
  const fs::path root = KERFLOW_CONVERT_GOLDEN_DIR;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (!entry.is_directory()) continue;
    const std::string name = entry.path().filename().string();
    const std::string expected =
        testing::ReadFileBytes(entry.path() / "expected.iso");
    TConvertParams params;
    params.DxfPath = (entry.path() / "drawing.dxf").string();
    for (std::size_t size = 1; size <= 40; ++size) {
      testing::RecordingDesktop desktop;
      ProgramLines program;
      std::int32_t trace_drawn = -1;
      std::int32_t line_no = 0;
      DxfConverter converter(params, desktop, program, trace_drawn, line_no,
                             size);
      EXPECT_TRUE(converter.Run().Done()) << name << " buffer " << size;
      std::string text;
      for (const auto& line : program.lines()) text += line + "\r\n";
      ASSERT_EQ(text, expected) << name << " buffer " << size;
    }
  }
}

}  // namespace
}  // namespace kerflow
