#include <iostream>

#include "cli/commands.h"

namespace kerflow {

int RunConvertCommand(int, char**) {
  std::cerr << "kerflow-cli convert: not built yet\n";
  return 2;
}

}  // namespace kerflow
