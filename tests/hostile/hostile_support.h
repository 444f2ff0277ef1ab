// Helpers for the hostile-input tables: running kerflow-cli as a separate
// program, and a file size limit that makes writes fail part way (tests run
// as root, so permissions cannot refuse a write).
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/hostile/file_size_limit.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace kerflow::testing {

using CliResult = ShellRun;

// Runs `KERFLOW_CLI args` through the shell, after `shell_prefix` (for
// instance a ulimit). Standard output and error go to files in `folder`.
inline CliResult RunCli(const TempFolder& folder, const std::string& args,
                        const std::string& shell_prefix = {}) {
  return RunShell(folder.path(),
                  shell_prefix + Quoted(KERFLOW_CLI) + " " + args);
}

inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

// Lines joined by CR LF, each line ended: the program text as written.
inline std::string CrLfText(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The same limit for a command run through the shell (dash counts 512-byte
// blocks, bash 1024-byte ones: either is far below what the tests write).
inline std::string ShellFileSizeLimit() {
  return "trap '' XFSZ; ulimit -f 2; ";
}

}  // namespace kerflow::testing
