// A trace file that belongs to one run of kerflow-cli: named by the
// process, so that any number of runs in one folder never share it, and
// removed when the run ends: normally, on a failure or an exception, and on
// SIGINT, SIGTERM, SIGHUP or SIGPIPE.
#pragma once

#include <string>

namespace kerflow {

class TScratchTraceFile {
 public:
  // The file "_Parvolin.<process>.$$$" in `folder` (which ends with '/').
  // Only one scratch file lives at a time in a process.
  explicit TScratchTraceFile(const std::string& folder);
  ~TScratchTraceFile();
  TScratchTraceFile(const TScratchTraceFile&) = delete;
  TScratchTraceFile& operator=(const TScratchTraceFile&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kerflow
