// Running kerflow-cli as the shop's scripts run it: through the shell, or
// as a child process the test can signal. The copy of the tool a test makes
// in its own folder is a portable copy, so its trace files go there too.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace kerflow::testing {

struct ShellRun {
  int code = -1;  // the exit status; -1 when the shell did not exit
  std::string out;
  std::string err;
};

inline std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  q += '\'';
  return q;
}

// Runs `command` with sh in `folder`; its output is kept in files there.
inline ShellRun RunShell(const TempFolder& folder, const std::string& command) {
  const std::string out = folder.File(".run.stdout");
  const std::string err = folder.File(".run.stderr");
  const std::string line = "cd " + Quoted(folder.path().string()) + " && { " +
                           command + "; } >" + Quoted(out) + " 2>" +
                           Quoted(err);
  const int status = std::system(line.c_str());
  ShellRun r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadBytes(out);
  r.err = ReadBytes(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

// A copy of kerflow-cli in the folder, run as "./kerflow-cli".
inline void CopyCliInto(const TempFolder& folder) {
  std::filesystem::copy_file(KERFLOW_CLI, folder.File("kerflow-cli"));
}

}  // namespace kerflow::testing
