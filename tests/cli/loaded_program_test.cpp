// The program file as kerflow-cli trace holds it: one text, line bounds.
#include "cli/loaded_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kerflow {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  // One file per test: ctest runs the tests side by side.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      (std::string("kerflow_program_file_") +
       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".nc");
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  LoadedProgram program;
  EXPECT_TRUE(program.Load(path.string()));
  std::filesystem::remove(path);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < program.LineCount(); ++i) {
    lines.emplace_back(program.Line(i));
  }
  return lines;
}

TEST(LoadedProgram, LinesEndWithCrLfLfOrALoneCr) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty", "", {}},
      {"no line end", "N1 G1", {"N1 G1"}},
      {"CR LF", "N1\r\nN2\r\n", {"N1", "N2"}},
      {"LF", "N1\nN2", {"N1", "N2"}},
      {"lone CR", "N1\rN2\r", {"N1", "N2"}},
      {"LF CR is two ends", "N1\n\rN2", {"N1", "", "N2"}},
      {"CR CR LF", "N1\r\r\nN2", {"N1", "", "N2"}},
      {"empty lines", "\n\r\n\r", {"", "", ""}},
      {"other control bytes stay", "N1\tX\x1a\n", {"N1\tX\x1a"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinesOf(c.text), c.lines) << c.name;
  }
}

// Line ends are looked for eight bytes at a time: every length and every
// kind of end at every place of a word.
TEST(LoadedProgram, LineEndsAtEveryPlace) {
  std::string text;
  std::vector<std::string> expected;
  const char* const ends[] = {"\r\n", "\n", "\r"};
  for (int length = 0; length <= 20; ++length) {
    for (const char* end : ends) {
      std::string line(static_cast<std::size_t>(length), 'X');
      expected.push_back(line);
      text += line + end;
    }
  }
  EXPECT_EQ(LinesOf(text), expected);
}

TEST(LoadedProgram, AppendedLinesFollowTheLoadedOnes) {
  LoadedProgram program;
  program.Append("N1 G1 X1");
  program.Append("");
  program.Append("N3 M30");
  ASSERT_EQ(program.LineCount(), 3u);
  EXPECT_EQ(program.Line(0), "N1 G1 X1");
  EXPECT_EQ(program.Line(1), "");
  EXPECT_EQ(program.Line(2), "N3 M30");
  program.Clear();
  EXPECT_EQ(program.LineCount(), 0u);
}

TEST(LoadedProgram, MissingFileDoesNotLoad) {
  LoadedProgram program;
  EXPECT_FALSE(program.Load(
      (std::filesystem::temp_directory_path() / "kerflow_no_such_dir" / "p.nc")
          .string()));
}

}  // namespace
}  // namespace kerflow
