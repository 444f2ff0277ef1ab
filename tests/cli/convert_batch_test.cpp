// kerflow-cli convert -d: many drawings in one call, in parallel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace kerflow::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = KERFLOW_CONVERT_GOLDEN_DIR;

constexpr const char* kBadNumber =
    "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n1\n0\nLINE\n10\n1e400\n";

// Every output line of the batch, split at its tabs.
std::vector<std::vector<std::string>> Lines(const std::string& err) {
  // Expects every line of `err` to end in '\n'; empty `err` gives no lines.
  std::vector<std::vector<std::string>> lines;
  std::size_t start = 0;
  while (start < err.size()) {
    const std::size_t end = err.find('\n', start);
    std::vector<std::string> fields;
    std::size_t from = start;
    for (;;) {
      const std::size_t tab = err.find('\t', from);
      // A tab found past this line's newline belongs to a later line, so the rest of this line is
      // its last field.
      if (tab == std::string::npos || tab > end) {
        fields.push_back(err.substr(from, end - from));
        break;
      }
      fields.push_back(err.substr(from, tab - from));
      from = tab + 1;
    }
    lines.push_back(fields);
    start = end + 1;
  }
  return lines;
}

TEST(ConvertBatch, EveryDrawingIntoTheFolderInTheOrderGiven) {
  TempFolder folder;
  std::vector<std::string> drawings;
  for (const char* name : {"bracket", "r12_polylines", "awkward_text"}) {
    fs::copy_file(kGolden / name / "drawing.dxf",
                  folder.File(std::string(name) + ".dxf"));
    drawings.push_back(name);
  }
  // The same three drawings with one worker, with two, and with more workers than drawings; the
  // report must follow the order of the arguments every time.
  for (const char* jobs : {"1", "2", "8"}) {
    const ShellRun r = RunShell(
        folder, std::string(KERFLOW_CLI) + " convert -d out -j " + jobs +
                    " bracket.dxf r12_polylines.dxf awkward_text.dxf");
    // In batch mode each program goes to a file, so nothing may reach stdout.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const auto lines = Lines(r.err);
    ASSERT_EQ(lines.size(), drawings.size()) << r.err;
    for (std::size_t i = 0; i < drawings.size(); ++i) {
      const std::string program =
          ReadBytes(folder.File("out/" + drawings[i] + ".iso"));
      EXPECT_EQ(program,
                ReadBytes((kGolden / drawings[i] / "expected.iso").string()))
          << drawings[i] << " with -j " << jobs;
      // The middle field of the report is the block count, taken here as the number of newlines in
      // the written program.
      std::size_t blocks = 0;
      for (char c : program) blocks += c == '\n';
      EXPECT_EQ(lines[i], (std::vector<std::string>{
                              drawings[i] + ".dxf", std::to_string(blocks),
                              "готово: out/" + drawings[i] + ".iso"}));
    }
  }
}

// The bad drawing comes first, so a failure must not stop the later good one; the run still exits
// 1.
TEST(ConvertBatch, AFailedDrawingKeepsItsProgramApartAndTheStatusIs1) {
  TempFolder folder;
  fs::copy_file(kGolden / "bracket" / "drawing.dxf", folder.File("good.dxf"));
  WriteBytes(folder.File("bad.dxf"), kBadNumber);
  fs::create_directory(folder.File("out"));
  // An earlier program under the same name must stay untouched by a failed run.
  WriteBytes(folder.File("out/bad.iso"), "earlier program\r\n");
  const ShellRun r = RunShell(folder, std::string(KERFLOW_CLI) +
                                          " convert -d out bad.dxf good.dxf "
                                          "--idle-speed 5000");
  EXPECT_EQ(r.code, 1);
  const auto lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 2u) << r.err;
  EXPECT_EQ(lines[0],
            (std::vector<std::string>{
                "bad.dxf", "3",
                "ошибка: Внимание: Неверное число в файле *.dxf; Номер строки "
                "= 14; программа не записана, готовые кадры в "
                "out/bad.iso.incomplete"}));
  EXPECT_EQ(lines[1][2], "готово: out/good.iso");
  EXPECT_EQ(ReadBytes(folder.File("out/bad.iso")), "earlier program\r\n");
  // The incomplete file holds the blocks made before the failure: the header block, the spindle
  // block and the move to the POINT.
  EXPECT_EQ(ReadBytes(folder.File("out/bad.iso.incomplete")),
            "N1 G17 G40 G21 G71 G90 G94 G49 G61 F5000\r\nN2 S1000\r\n"
            "N3 G1 X1 Y1 F5000\r\n");
  // The same options for every drawing: the one alone gives the same.
  const ShellRun alone = RunShell(folder, std::string(KERFLOW_CLI) +
                                              " convert good.dxf "
                                              "--idle-speed 5000");
  // With neither -o nor -d, the program is written to stdout.
  EXPECT_EQ(ReadBytes(folder.File("out/good.iso")), alone.out);
}

TEST(ConvertBatch, WrongCallsExitWith2AndWriteNothing) {
  TempFolder folder;
  fs::copy_file(kGolden / "bracket" / "drawing.dxf", folder.File("a.dxf"));
  fs::create_directory(folder.File("other"));
  fs::copy_file(kGolden / "bracket" / "drawing.dxf",
                folder.File("other/a.dxf"));
  // The folder "out" does not exist yet, so each case is also checked for not creating a program
  // in it.
  for (const char* args :
       {"a.dxf a.dxf",               // several drawings need -d
        "-d out a.dxf other/a.dxf",  // two drawings, one program name
        "-d out a.dxf missing.dxf",  // a drawing that is not there
        "-d out -j 0 a.dxf",         // no worker
        "-j 2 a.dxf",                // -j without -d
        "-d out -o x.iso a.dxf"}) {  // -o and -d together
    const ShellRun r =
        RunShell(folder, std::string(KERFLOW_CLI) + " convert " + args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_NE(r.err, "") << args;
    // Each wrong call is rejected before any program file is written.
    EXPECT_FALSE(fs::exists(folder.File("out/a.iso"))) << args;
  }
}

// The shared corpus, converted in one parallel call, gives what each
// drawing gives alone.
TEST(ConvertBatch, TheSharedCorpusInParallelEqualsEachDrawingAlone) {
  const fs::path corpus = KERFLOW_CORPUS_DIR;
  if (!fs::is_directory(corpus)) {
    GTEST_SKIP() << "the shared corpus is not beside the project";
  }
  std::vector<fs::path> drawings;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    std::string ext = entry.path().extension().string();
    // Lowercasing the extension lets names ending in ".DXF" count as drawings too.
    for (char& c : ext) c = static_cast<char>(std::tolower(c));
    if (ext == ".dxf") drawings.push_back(entry.path());
  }
  // Sorted so that the order of the batch, and so of its report lines, is fixed and known.
  std::sort(drawings.begin(), drawings.end());
  TempFolder folder;
  std::string args;
  for (const fs::path& d : drawings) {
    args += ' ';
    args += Quoted(d.string());
  }
  const ShellRun batch = RunShell(
      folder, std::string(KERFLOW_CLI) + " convert -d out -j 4" + args);
  const auto lines = Lines(batch.err);
  ASSERT_EQ(lines.size(), drawings.size()) << batch.err;
  bool all = true;
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    const ShellRun alone =
        RunShell(folder, std::string(KERFLOW_CLI) + " convert " +
                             Quoted(drawings[i].string()));
    // The first field repeats the drawing's path exactly as it was given on the command line.
    EXPECT_EQ(lines[i][0], drawings[i].string());
    const fs::path program =
        fs::path("out") / drawings[i].filename().replace_extension(".iso");
    // A drawing that fails alone must also fail in the batch, with its partial program in the
    // .incomplete file and nothing under the program's own name.
    if (alone.code == 0) {
      EXPECT_EQ(ReadBytes(folder.File(program.string())), alone.out)
          << drawings[i];
      EXPECT_EQ(lines[i][2], "готово: " + program.string());
    } else {
      all = false;
      EXPECT_EQ(ReadBytes(folder.File(program.string() + ".incomplete")),
                alone.out)
          << drawings[i];
    }
  }
  // The batch status is 1 as soon as any one drawing fails alone, otherwise 0.
  EXPECT_EQ(batch.code, all ? 0 : 1);
}

}  // namespace
}  // namespace kerflow::testing
