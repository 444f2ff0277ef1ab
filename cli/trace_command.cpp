#include <iostream>

#include "cli/commands.h"

namespace kerflow {

int RunTraceCommand(int, char**) {
  std::cerr << "kerflow-cli trace: not built yet\n";
  return 2;
}

}  // namespace kerflow
