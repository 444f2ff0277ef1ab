// kerflow-cli: the batch converter and tracer for scripts and shops that
// convert many drawings.
#include <cstring>
#include <iostream>

#include "cli/commands.h"

namespace {

constexpr const char* kUsage =
    "Использование:\n"
    "  kerflow-cli convert ЧЕРТЁЖ.dxf [-o ПРОГРАММА] [параметры]\n"
    "  kerflow-cli trace ПРОГРАММА [параметры]\n"
    "Подробнее: kerflow-cli convert --help, kerflow-cli trace --help\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  const char* command = argv[1];
  if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
    std::cout << kUsage;
    return 0;
  }
  if (std::strcmp(command, "convert") == 0) {
    return kerflow::RunConvertCommand(argc - 1, argv + 1);
  }
  if (std::strcmp(command, "trace") == 0) {
    return kerflow::RunTraceCommand(argc - 1, argv + 1);
  }
  std::cerr << "Неизвестная команда: " << command << "\n" << kUsage;
  return 2;
}
