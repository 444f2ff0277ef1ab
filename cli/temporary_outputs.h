// The temporary files a run of kerflow-cli writes its programs into before
// they take their names (NAME.tmp<process>_<stamp>_<count>): removed when
// the run is stopped by a signal it can catch, and, when a run could not
// remove them (SIGKILL, a power cut), cleared by the next run into that
// folder once their process is gone.
#pragma once

#include <signal.h>

#include <string>

namespace kerflow {

// Removes the file if the run is stopped by SIGINT, SIGTERM, SIGHUP,
// SIGPIPE, SIGQUIT or a crash before ForgetOnSignal; the run then dies of
// the same signal. Any number of threads may call these.
void RemoveOnSignal(const std::string& path);
void ForgetOnSignal(const std::string& path);

// Holds the signals that end a run for the calling thread while it lives,
// so that a temporary file is made and registered as one step.
class THeldSignals {
 public:
  THeldSignals();
  ~THeldSignals();
  THeldSignals(const THeldSignals&) = delete;
  THeldSignals& operator=(const THeldSignals&) = delete;

 private:
  sigset_t saved_;  // the thread's signal mask before
};

// Removes the temporary program files in `folder` whose process no longer
// runs on this machine.
void ClearStaleTemporaries(const std::string& folder);

}  // namespace kerflow
