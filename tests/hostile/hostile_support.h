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
#include "tests/support/temp_folder.h"

namespace kerflow::testing {

struct CliResult {
  int code = -1;  // the exit status; -1 when the process did not exit
  std::string out;
  std::string err;
};

// Runs `KERFLOW_CLI args` through the shell, after `shell_prefix` (for
// instance a ulimit). Standard output and error go to files in `folder`.
inline CliResult RunCli(const TempFolder& folder, const std::string& args,
                        const std::string& shell_prefix = {}) {
  const std::string out = folder.File("cli.stdout");
  const std::string err = folder.File("cli.stderr");
  const std::string command = shell_prefix + "'" + std::string(KERFLOW_CLI) +
                              "' " + args + " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  CliResult r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadBytes(out);
  r.err = ReadBytes(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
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
