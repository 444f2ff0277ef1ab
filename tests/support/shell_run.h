// Running a command through the shell as the operator's scripts do, with
// its exit status, standard output and standard error caught for a test.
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

// `text` as one word of the shell, whatever it holds.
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

// Runs `command` with sh; its output is caught in files of `folder`, which
// are removed again.
inline ShellRun RunShell(const std::filesystem::path& folder,
                         const std::string& command) {
  const std::string out = (folder / ".run.stdout").string();
  const std::string err = (folder / ".run.stderr").string();
  const std::string line =
      "{ " + command + "; } >" + Quoted(out) + " 2>" + Quoted(err);
  const int status = std::system(line.c_str());
  ShellRun r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadBytes(out);
  r.err = ReadBytes(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

}  // namespace kerflow::testing
