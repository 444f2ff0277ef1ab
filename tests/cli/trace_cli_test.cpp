// kerflow-cli trace, run as the operator's scripts run it.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/atomic_file.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace kerflow {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// The worked program, in CR LF lines: rapid to (10, 10) at F6000, jet on with a leading-blank M3,
// dwell P4320, cut to (60, 10) at F600, dwell P1230, jet off, rapid back to the origin, M30. The
// labels, line tables and JSON pieces below are traced from it, so changing it changes them all.
constexpr const char* kWorkedExample =
    "N1 G17 G40 G21 G71 G90 G94 G49 G61 F6000\r\nN2 S1000\r\n"
    "N3 G1 X10 Y10 F6000\r\nN4  M3\r\nN5 G4 P4320\r\nN6 G1 X60 Y10 F600\r\n"
    "N7 G4 P1230\r\nN8  M5\r\nN9 G1 X0 Y0 F6000\r\nN10 M30\r\n";

using Result = testing::ShellRun;

// Each test gets its own TempFolder. Programs are written into it, and the built CLI runs through
// a shell whose working directory is that folder, so relative outputs land there too.
class TraceCli : public ::testing::Test {
 protected:
  // Binary mode keeps CR LF exactly as given. The stream is a temporary, so it is flushed and
  // closed at the end of the statement, before the path reaches the CLI.
  std::string Write(const std::string& name, const std::string& bytes) {
    const auto path = folder_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::string PathOf(const std::string& name) const {
    return (folder_.path() / name).string();
  }
  // The arguments are pasted into a shell command line after "trace", so every path in them goes
  // through Q.
  Result Run(const std::string& args) {
    return testing::RunShell(folder_.path(),
                             testing::Quoted(KERFLOW_CLI) + " trace " + args);
  }
  // Single quotes keep a temporary path that holds blanks as one shell word.
  std::string Q(const std::string& path) { return "'" + path + "'"; }

  TempFolder folder_;
};

// By default only the cut counts toward the size. It runs from (10, 10) to (60, 10), giving 60 -
// 10 = 50 by 10 - 10 = 0.
TEST_F(TraceCli, PrintsTheLabels) {
  const std::string program = Write("part.nc", kWorkedExample);
  const std::string trace = PathOf("trace.bin");
  const Result r = Run(Q(program) + " --trace-file " + Q(trace));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,  // the cut from (10, 10) to (60, 10), end to end
            "Размеры детали в мм : 50 x 0\n"
            "Приблизительное время работы 11 сек.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(std::filesystem::file_size(trace), 5 * 69u);  // kept when named

  // With --idle-shown the moves from and back to the origin count too, so the extents run from (0,
  // 0) to (60, 10). The time label is unchanged, so the option changes only which moves are
  // measured.
  const Result shown =
      Run("--idle-shown " + Q(program) + " --trace-file " + Q(trace));
  EXPECT_EQ(shown.out,
            "Размеры детали в мм : 60 x 10\n"
            "Приблизительное время работы 11 сек.\n");
}

// A machine whose jet words are M7 and M8: the cut is drawn as contour 1
// once the words are given, on the command line or by the settings file;
// without them it counts as an idle move and is not drawn.
TEST_F(TraceCli, ConfiguredJetWords) {
  const std::string program =
      Write("m7.nc",
            "N1 G17 G40 G21 G71 G90 G94 G49 G61 F6000\r\nN2 S1000\r\n"
            "N3 G1 X10 Y10 F6000\r\nN4  M7\r\nN5 G1 X60 Y10 F600\r\n"
            "N6  M8\r\nN7 G1 X0 Y0 F6000\r\nN8 M30\r\n");
  const std::string settings =
      Write("Parvolin.ini", "[INOUTJET]\r\nInJet= M7\r\nOutJet= M8\r\n");
  const std::string lines = PathOf("lines.txt");
  const std::string idle_row =
      "         0         0         0         0         0         5\r\n";
  const Result standard =
      Run(Q(program) + " --size=500x500 --lines " + Q(lines));
  ASSERT_EQ(standard.code, 0) << standard.err;
  EXPECT_NE(ReadBytes(lines).find(idle_row), std::string::npos);
  // Both option spellings (a space and '=') and the settings file must give byte-identical tables.
  // The settings values carry a leading blank that the command-line words lack. Each pass
  // overwrites the same lines file.
  for (const std::string& args :
       {"--jet-on-word M7 --jet-off-word=M8 " + Q(program),
        "--settings " + Q(settings) + " " + Q(program)}) {
    const Result r = Run(args + " --size=500x500 --lines " + Q(lines));
    ASSERT_EQ(r.code, 0) << r.err;
    // The last column is the program line of the move: 3, 5 and 7 here, against 3, 6 and 9 in the
    // worked example, whose cut sits one block later.
    EXPECT_EQ(
        ReadBytes(lines),
        "         0         0         0         0         0         3\r\n"
        "         0       496        49       496         1         5\r\n"
        "         0         0         0         0         0         7\r\n")
        << args;
  }
}

// Each CR is dropped to make an LF-only copy, and each LF after a CR is dropped to make a CR-only
// copy. find starts over after every erase, and the loop ends once no pair is left. Both copies
// must print the same labels, and those labels must hold the worked example's time.
TEST_F(TraceCli, LineEndsOfAnyKindReadAlike) {
  std::string lf = kWorkedExample;
  std::string cr = kWorkedExample;
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) {
    lf.erase(at, 1);
  }
  for (std::size_t at; (at = cr.find("\r\n")) != std::string::npos;) {
    cr.erase(at + 1, 1);
  }
  const std::string trace = Q(PathOf("t.bin"));
  const Result a = Run(Q(Write("lf.nc", lf)) + " --trace-file " + trace);
  const Result b = Run(Q(Write("cr.nc", cr)) + " --trace-file " + trace);
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out.find("11 сек."), std::string::npos);
}

TEST_F(TraceCli, LinesFileInTheDumpFormat) {
  const std::string program = Write("part.nc", kWorkedExample);
  const std::string lines = PathOf("lines.txt");
  const Result r = Run(Q(program) + " --size=500x500 --lines " + Q(lines) +
                       " --trace-file " + Q(PathOf("t.bin")));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadBytes(lines),
            "         0         0         0         0         0         3\r\n"
            "         0       496        49       496         1         6\r\n"
            "         0         0         0         0         0         9\r\n");
}

// Each piece is looked for as a substring, so field order and extra fields do not matter. Block 3
// is the idle move from the origin to (10, 10).
TEST_F(TraceCli, JsonAccount) {
  const std::string program = Write("part.nc", kWorkedExample);
  const Result r = Run(Q(program) + " --json --size 500x500 --trace-file " +
                       Q(PathOf("t.bin")));
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* piece :
       {"\"size_label\": \"Размеры детали в мм : 50 x 0\"",
        "\"extents\": {\"min_x\": 10, \"min_y\": 10, \"max_x\": 60, "
        "\"max_y\": 10}",
        "{\"block\": 3, \"contour\": 0, \"line\": 3, \"jet\": -1, \"start\": "
        "[0, 0], \"end\": [10, 10], \"start_speed\": 0, \"speed\": 100, "
        "\"end_speed\": 100}",
        "\"speed\": -1230", "\"line_table_count\": 3",
        "[0, 496, 49, 496, 1, 6]"}) {
    EXPECT_NE(r.out.find(piece), std::string::npos) << piece << "\n" << r.out;
  }
}

// The picture must open with an XML declaration at offset 0 (rfind from position 0 tests only the
// start), use all three stroke colours and end with "</svg>" and a newline.
TEST_F(TraceCli, SvgPicture) {
  const std::string program = Write("part.nc", kWorkedExample);
  const std::string svg = PathOf("part.svg");
  const Result r = Run(Q(program) + " --idle-shown --svg " + Q(svg) +
                       " --trace-file " + Q(PathOf("t.bin")));
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string text = ReadBytes(svg);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("stroke=\"#000000\""), std::string::npos);
  EXPECT_NE(text.find("stroke=\"#0000FF\""), std::string::npos);
  EXPECT_NE(text.find("stroke=\"#FF0000\""), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 7), "</svg>\n");
}

// Usage errors exit 2 with empty stdout and a pointer to --help on stderr. Here that means no
// arguments, an unknown option, a zero or incomplete size, a --work value that is no number,
// negative, zero or 60001, a missing or empty value, and two program paths.
TEST_F(TraceCli, ExitCodes) {
  const std::string program = Write("part.nc", kWorkedExample);
  const Result help = Run("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Использование: kerflow-cli trace"),
            std::string::npos);

  for (const std::string& args :
       {std::string(""), "--bogus " + Q(program), Q(program) + " --size 0x5",
        Q(program) + " --size 800", Q(program) + " --work abc",
        Q(program) + " --work -5", Q(program) + " --work 0",
        Q(program) + " --work 60001", Q(program) + " --lines",
        Q(program) + " --svg=", Q(program) + " " + Q(program)}) {
    const Result r = Run(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_NE(r.err.find("kerflow-cli trace --help"), std::string::npos);
  }

  const Result missing = Run(Q(PathOf("nothing.nc")));
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.err,
            "kerflow-cli trace: нет такого файла: " + PathOf("nothing.nc") +
                "\nСправка: kerflow-cli trace --help\n");

  // The folder does not exist, so the trace file cannot be created. The run exits 1, and the
  // message ends with the system's text for ENOENT.
  const std::string bad_trace = PathOf("no/such/folder/t.bin");
  const Result failed = Run(Q(program) + " --trace-file " + Q(bad_trace));
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, "Внимание: Не могу создать файл\n" + bad_trace + "\n" +
                            SystemReason(ENOENT) + "\n");

  const Result lines = Run(Q(program) + " --trace-file " + Q(PathOf("t")) +
                           " --lines " + Q(PathOf("no/such/l.txt")));
  EXPECT_EQ(lines.code, 1);
}

}  // namespace
}  // namespace kerflow
