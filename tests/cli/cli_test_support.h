// Running kerflow-cli as the shop's scripts run it: through the shell, or
// as a child process the test can signal. The copy of the tool a test makes
// in its own folder is a portable copy, so its trace files go there too.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace kerflow::testing {

// Runs `command` with sh in `folder`; its output is kept in files there.
inline ShellRun RunShell(const TempFolder& folder, const std::string& command) {
  return RunShell(folder.path(),
                  "cd " + Quoted(folder.path().string()) + " && " + command);
}

// A copy of kerflow-cli in the folder, run as "./kerflow-cli".
inline void CopyCliInto(const TempFolder& folder) {
  std::filesystem::copy_file(KERFLOW_CLI, folder.File("kerflow-cli"));
}

}  // namespace kerflow::testing
