// kerflow-cli trace runs side by side, interrupted, failing and short of
// memory: each keeps to a trace file of its own and leaves none behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace kerflow::testing {
namespace {

namespace fs = std::filesystem;

// A program of straight moves and arcs whose shape depends on `seed`, so
// that two programs never trace alike.
std::string Program(int seed, int blocks) {
  std::string text = "N1 G90 F6000\r\nN2 G1 X0 Y0\r\nN3  M3\r\n";
  auto word = [&text](char letter, int value) {
    text += ' ';
    text += letter;
    text += std::to_string(value);
  };
  for (int i = 0; i < blocks; ++i) {
    text += 'N';
    text += std::to_string(i + 4);
    text += i % 5 == 4 ? " G2" : " G1";
    word('X', (i * (7 + seed)) % 997);
    word('Y', (i * (13 + 2 * seed)) % 991);
    if (i % 5 == 4) {
      word('I', 10 + seed);
      word('J', 0);
    } else {
      word('F', 600 + seed);
    }
    text += "\r\n";
  }
  text += 'N';
  text += std::to_string(blocks + 4);
  text += " M30\r\n";
  return text;
}

// The trace files left in the folder.
std::vector<std::string> TraceFilesIn(const TempFolder& folder) {
  std::vector<std::string> left;
  for (const std::string& name : folder.Names()) {
    if (name.rfind("_Parvolin", 0) == 0) left.push_back(name);
  }
  return left;
}

// "p3.nc" and the like: a file of run `i`.
std::string RunFile(char kind, int i, const char* extension) {
  std::string name(1, kind);
  name += std::to_string(i);
  name += extension;
  return name;
}

std::string TraceCommand(int i) {
  std::string command = "./kerflow-cli trace ";
  command += RunFile('p', i, ".nc");
  command += " --json --lines " + RunFile('l', i, ".txt");
  command += " >" + RunFile('j', i, ".json");
  command += " 2>" + RunFile('e', i, ".txt");
  command += "; echo $? >" + RunFile('s', i, ".txt");
  return command;
}

std::vector<std::string> Outputs(const TempFolder& folder, int i) {
  return {ReadBytes(folder.File(RunFile('j', i, ".json"))),
          ReadBytes(folder.File(RunFile('l', i, ".txt"))),
          ReadBytes(folder.File(RunFile('e', i, ".txt"))),
          ReadBytes(folder.File(RunFile('s', i, ".txt")))};
}

TEST(TraceRuns, TenConcurrentRunsInOneFolderEachEqualTheirRunAlone) {
  constexpr int kRuns = 10;
  TempFolder folder;
  CopyCliInto(folder);
  for (int i = 0; i < kRuns; ++i) {
    WriteBytes(folder.File(RunFile('p', i, ".nc")), Program(i, 800 + 80 * i));
  }
  std::vector<std::vector<std::string>> alone;
  for (int i = 0; i < kRuns; ++i) {
    ASSERT_EQ(RunShell(folder, TraceCommand(i)).code, 0);
    alone.push_back(Outputs(folder, i));
    ASSERT_EQ(alone.back()[3], "0\n") << alone.back()[2];
  }
  std::string together;
  for (int i = 0; i < kRuns; ++i) {
    together += '(';
    together += TraceCommand(i);
    together += ") & ";
  }
  // One group after the "cd": each run in the background starts there.
  ASSERT_EQ(RunShell(folder, "{ " + together + "wait; }").code, 0);
  for (int i = 0; i < kRuns; ++i) {
    const std::vector<std::string> run = Outputs(folder, i);
    EXPECT_EQ(run[3], "0\n") << "run " << i << ": " << run[2];
    EXPECT_EQ(run[2], "") << "run " << i;
    EXPECT_TRUE(run[0] == alone[i][0]) << "run " << i << ": JSON differs";
    EXPECT_TRUE(run[1] == alone[i][1]) << "run " << i << ": lines differ";
  }
  EXPECT_EQ(TraceFilesIn(folder), std::vector<std::string>{});
}

TEST(TraceRuns, ANamedTraceFileStaysAndAFailedRunLeavesNone) {
  TempFolder folder;
  CopyCliInto(folder);
  WriteBytes(folder.File("p.nc"), Program(1, 50));
  ShellRun r = RunShell(folder, "./kerflow-cli trace p.nc --trace-file t.bin");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(folder.File("t.bin")));
  // The line table cannot be written: exit 1, and the run's own trace file
  // is gone all the same.
  r = RunShell(folder, "./kerflow-cli trace p.nc --lines no/such/l.txt");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(TraceFilesIn(folder), std::vector<std::string>{});
}

struct SignalCase {
  const char* name;
  int signal;  // sent to the run; SIGPIPE: the reader goes away instead
};

class TraceRunStopped : public ::testing::TestWithParam<SignalCase> {};

// The run is held in the middle of drawing: its picture goes into a pipe
// that nobody reads, and it has made its trace file by then.
TEST_P(TraceRunStopped, BySignalRemovesItsTraceFile) {
  const SignalCase& c = GetParam();
  TempFolder folder;
  CopyCliInto(folder);
  WriteBytes(folder.File("p.nc"), Program(3, 40000));
  const std::string fifo = folder.File("picture.svg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opened for reading and writing, the pipe never looks closed to the
  // reader before the run opens it.
  int reader = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string cli = folder.File("kerflow-cli");
  const std::string program = folder.File("p.nc");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A test started in the background inherits ignored signals; the run
    // must meet them as a shell's foreground job would.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(s, SIG_DFL);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    ::execl(cli.c_str(), "kerflow-cli", "trace", program.c_str(), "--svg",
            fifo.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The first bytes of the picture come once the drawing has begun; the
  // run then fills the pipe and waits.
  char first = 0;
  ASSERT_EQ(::read(reader, &first, 1), 1);
  const std::string trace =
      folder.File("_Parvolin." + std::to_string(child) + ".$$$");
  EXPECT_TRUE(fs::exists(trace));
  if (c.signal == SIGPIPE) {
    ::close(reader);
    reader = -1;
  } else {
    ::kill(child, c.signal);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (reader >= 0) ::close(reader);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), c.signal);  // it dies of the signal it got
  EXPECT_FALSE(fs::exists(trace));
  EXPECT_EQ(TraceFilesIn(folder), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, TraceRunStopped,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT},
                                           SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGHUP", SIGHUP},
                                           SignalCase{"SIGPIPE", SIGPIPE}),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

// Too little memory for the line table of a large program: a message and
// exit 1, never an abort, and no trace file left.
TEST(TraceRuns, OutOfMemoryEndsWithAMessageAndExit1) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit cannot hold a sanitizer's shadow";
#else
  TempFolder folder;
  CopyCliInto(folder);
  WriteBytes(folder.File("p.nc"), Program(5, 100000));
  const ShellRun alone = RunShell(folder, "./kerflow-cli trace p.nc");
  ASSERT_EQ(alone.code, 0) << alone.err;
  const ShellRun r =
      RunShell(folder, "ulimit -v 60000; ./kerflow-cli trace p.nc");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kerflow-cli trace: недостаточно памяти, работа прервана\n");
  EXPECT_EQ(TraceFilesIn(folder), std::vector<std::string>{});
#endif
}

}  // namespace
}  // namespace kerflow::testing
