#include "cli/scratch_file.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/file_places.h"
#include "trace/trace_file.h"

namespace kerflow {
namespace {

// What the signal handler removes: a plain array, since a handler may only
// make async-signal-safe calls and read what is already in memory.
char g_scratch_path[4096];
volatile std::sig_atomic_t g_scratch_armed = 0;

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void RemoveScratchAndDie(int signal_number) {
  if (g_scratch_armed) ::unlink(g_scratch_path);
  // Then die of the same signal, as the caller expects.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

TScratchTraceFile::TScratchTraceFile(const std::string& folder)
    : path_(folder + TraceFileNameFor(ProcessTag())) {
  if (path_.size() < sizeof g_scratch_path) {
    std::memcpy(g_scratch_path, path_.c_str(), path_.size() + 1);
    g_scratch_armed = 1;
  }
  struct sigaction action {};
  action.sa_handler = RemoveScratchAndDie;
  sigemptyset(&action.sa_mask);
  for (int s : kCleanupSignals) sigaddset(&action.sa_mask, s);
  for (int s : kCleanupSignals) {
    struct sigaction old {};
    // A signal the caller chose to ignore (nohup, a shell's "trap '' X")
    // stays ignored.
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
      continue;
    }
    ::sigaction(s, &action, nullptr);
  }
}

TScratchTraceFile::~TScratchTraceFile() {
  // Disarm first, so a late signal does not remove another run's file.
  g_scratch_armed = 0;
  ::unlink(path_.c_str());
}

}  // namespace kerflow
