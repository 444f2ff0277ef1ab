#include "cli/temporary_outputs.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>

namespace kerflow {
namespace {

// What the signal handler removes: plain arrays, since a handler may only
// make async-signal-safe calls and read what is already in memory. One
// slot for each file being written at once (one per batch worker).
constexpr int kSlots = 256;
constexpr std::size_t kPathRoom = 4096;
char g_paths[kSlots][kPathRoom];
std::atomic<int> g_armed[kSlots];
std::mutex g_slots_mutex;

// Signals that end the run, and faults: each removes the files and then
// does what it would have done without us.
constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGPIPE, SIGQUIT,
                            SIGSEGV, SIGBUS,  SIGFPE, SIGILL,  SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction g_previous[kSignalCount];
std::once_flag g_installed;

bool IsFault(int s) {
  return s == SIGSEGV || s == SIGBUS || s == SIGFPE || s == SIGILL;
}

extern "C" void RemoveTemporariesAndGoOn(int signal_number, siginfo_t* info,
                                         void*) {
  const int saved_errno = errno;
  for (int i = 0; i < kSlots; ++i) {
    if (g_armed[i].load() != 0) ::unlink(g_paths[i]);
  }
  for (int k = 0; k < kSignalCount; ++k) {
    if (kSignals[k] != signal_number) continue;
    // The handler that was there before (the default, or a sanitizer's).
    ::sigaction(signal_number, &g_previous[k], nullptr);
  }
  errno = saved_errno;
  // A true fault happens again on return and meets the earlier handler;
  // any other signal (a fault's number sent by kill among them) is sent
  // again.
  const bool sent = info == nullptr || info->si_code <= 0;
  if (!IsFault(signal_number) || sent) ::raise(signal_number);
}

void Install() {
  struct sigaction action {};
  action.sa_sigaction = RemoveTemporariesAndGoOn;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  for (int k = 0; k < kSignalCount; ++k) {
    if (::sigaction(kSignals[k], nullptr, &g_previous[k]) != 0) continue;
    // A signal the caller chose to ignore (nohup, a shell's "trap '' X")
    // stays ignored.
    if ((g_previous[k].sa_flags & SA_SIGINFO) == 0 &&
        g_previous[k].sa_handler == SIG_IGN) {
      continue;
    }
    ::sigaction(kSignals[k], &action, nullptr);
  }
}

// "<anything>.tmp<digits>_<digits>_<digits>": the process number, or 0.
pid_t ProcessOfTemporary(std::string_view name) {
  const std::size_t at = name.rfind(".tmp");
  if (at == std::string_view::npos || at == 0) return 0;
  std::string_view rest = name.substr(at + 4);
  long long numbers[3] = {};
  for (int n = 0; n < 3; ++n) {
    std::size_t digits = 0;
    long long value = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' &&
           digits < 18) {
      value = value * 10 + (rest[digits] - '0');
      ++digits;
    }
    if (digits == 0) return 0;
    numbers[n] = value;
    rest.remove_prefix(digits);
    if (n < 2) {
      if (rest.empty() || rest[0] != '_') return 0;
      rest.remove_prefix(1);
    }
  }
  if (!rest.empty() || numbers[0] <= 0 || numbers[0] > 0x7fffffff) return 0;
  return static_cast<pid_t>(numbers[0]);
}

}  // namespace

THeldSignals::THeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int s : kSignals)
    if (!IsFault(s)) sigaddset(&held, s);
  ::pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

THeldSignals::~THeldSignals() {
  ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

void RemoveOnSignal(const std::string& path) {
  if (path.size() >= kPathRoom) return;
  std::call_once(g_installed, Install);
  std::lock_guard<std::mutex> lock(g_slots_mutex);
  for (int i = 0; i < kSlots; ++i) {
    if (g_armed[i].load() != 0) continue;
    std::memcpy(g_paths[i], path.c_str(), path.size() + 1);
    g_armed[i].store(1);
    return;
  }
}

void ForgetOnSignal(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_slots_mutex);
  for (int i = 0; i < kSlots; ++i) {
    // Disarmed first, so that a late signal does not remove a file that
    // has taken its final name.
    if (g_armed[i].load() != 0 && path == g_paths[i]) g_armed[i].store(0);
  }
}

void ClearStaleTemporaries(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path where = folder.empty() ? fs::path(".") : fs::path(folder);
  for (fs::directory_iterator it(where, ec), end; !ec && it != end;
       it.increment(ec)) {
    const pid_t process = ProcessOfTemporary(it->path().filename().string());
    if (process == 0 || process == ::getpid()) continue;
    // Gone: no process of that number. A process that runs (or that we may
    // not signal) keeps its file.
    if (::kill(process, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    if (fs::is_regular_file(it->symlink_status(ignored)))
      fs::remove(it->path(), ignored);
  }
}

}  // namespace kerflow
