// A program text written line by line in a test.
#pragma once

#include <initializer_list>

#include "platform/program_lines.h"

namespace kerflow::testing {

inline ProgramLines Program(std::initializer_list<const char*> lines) {
  ProgramLines program;
  for (const char* line : lines) program.Append(line);
  return program;
}

}  // namespace kerflow::testing
