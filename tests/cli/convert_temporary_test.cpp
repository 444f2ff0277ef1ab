// The temporary file a conversion writes its program into: never left
// behind, whether the run is stopped by a signal or killed outright.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace kerflow::testing {
namespace {

namespace fs = std::filesystem;

// The program files beginning with `name` in the folder, other than the
// drawing and the tool.
std::vector<std::string> FilesStartingWith(const TempFolder& folder,
                                           const std::string& name) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(name, 0) == 0) found.push_back(file);
  }
  return found;
}

// A small drawing whose program is millions of blocks: a line placed by
// an array of 2000 x 2000 references, converted with full geometry.
std::string SlowDrawing() {
  return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n"
         "0\nLINE\n10\n0\n20\n0\n11\n0.5\n21\n0\n0\nENDBLK\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n0\n20\n0\n"
         "70\n2000\n71\n2000\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
}

struct SignalCase {
  const char* name;
  int signal;
};

class ConvertStopped : public ::testing::TestWithParam<SignalCase> {};

TEST_P(ConvertStopped, BySignalLeavesNoTemporaryFile) {
  const SignalCase& c = GetParam();
  TempFolder folder;
  WriteBytes(folder.File("slow.dxf"), SlowDrawing());
  const std::string drawing = folder.File("slow.dxf");
  const std::string output = folder.File("slow.iso");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(s, SIG_DFL);
    ::execl(KERFLOW_CLI, "kerflow-cli", "convert", drawing.c_str(),
            "--full-geometry", "-o", output.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The temporary file appears once the conversion has begun.
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (FilesStartingWith(folder, "slow.iso.tmp").empty() &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(FilesStartingWith(folder, "slow.iso.tmp").size(), 1u);
  ::kill(child, c.signal);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), c.signal);  // it dies of the signal it got
  EXPECT_EQ(FilesStartingWith(folder, "slow.iso"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, ConvertStopped,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT},
                                           SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGHUP", SIGHUP},
                                           SignalCase{"SIGQUIT", SIGQUIT}),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

// Files of a run that was killed outright are cleared by the next run into
// the folder; those of a run still going, and other files, stay.
TEST(ConvertTemporary, StaleFilesOfGoneRunsAreCleared) {
  TempFolder folder;
  // A process number that has just become free.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(::getpid());
  const std::vector<std::string> stale = {"p.iso.tmp" + dead + "_123_0",
                                          "other.iso.tmp" + dead + "_9_17"};
  const std::vector<std::string> kept = {
      "p.iso.tmp" + alive + "_123_0", "p.iso.tmp" + dead + "_x_0",
      "notes.tmp" + dead, "p.iso.incomplete"};
  for (const auto& name : stale) WriteBytes(folder.File(name), "N1\r\n");
  for (const auto& name : kept) WriteBytes(folder.File(name), "N1\r\n");
  WriteBytes(folder.File("d.dxf"),
             "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n"
             "0\nENDSEC\n0\nEOF\n");
  for (const bool batch : {false, true}) {
    for (const auto& name : stale) WriteBytes(folder.File(name), "N1\r\n");
    const ShellRun r = RunShell(
        folder, std::string(KERFLOW_CLI) + (batch ? " convert -d . d.dxf"
                                                  : " convert d.dxf -o p.iso"));
    EXPECT_EQ(r.code, 0) << r.err;
    for (const auto& name : stale)
      EXPECT_FALSE(fs::exists(folder.File(name))) << name << " batch " << batch;
    for (const auto& name : kept)
      EXPECT_TRUE(fs::exists(folder.File(name))) << name << " batch " << batch;
  }
}

}  // namespace
}  // namespace kerflow::testing
