// kerflow-cli: the batch converter and tracer for scripts and shops that
// convert many drawings.
#include <cstring>
#include <exception>
#include <iostream>
#include <new>

#include "cli/commands.h"

namespace {

constexpr const char* kUsage =
    "Использование:\n"
    "  kerflow-cli convert ЧЕРТЁЖ.dxf [-o ПРОГРАММА] [параметры]\n"
    "  kerflow-cli convert -d ПАПКА [-j N] ЧЕРТЁЖ.dxf... [параметры]\n"
    "  kerflow-cli trace ПРОГРАММА [параметры]\n"
    "Подробнее: kerflow-cli convert --help, kerflow-cli trace --help\n";

// Runs a command; what it could not finish for want of memory or another
// exception ends with a clear message and exit status 1, never an abort.
// The command's own objects (its trace file among them) are cleaned up on
// the way out.
template <typename Command>
int Guarded(const char* name, Command command) {
  try {
    return command();
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "kerflow-cli " << name
              << ": недостаточно памяти, работа прервана\n";
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "kerflow-cli " << name << ": работа прервана: " << e.what()
              << "\n";
  }
  return 1;
}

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
    return Guarded("convert", [&] {
      return kerflow::RunConvertCommand(argc - 1, argv + 1);
    });
  }
  if (std::strcmp(command, "trace") == 0) {
    return Guarded(
        "trace", [&] { return kerflow::RunTraceCommand(argc - 1, argv + 1); });
  }
  std::cerr << "Неизвестная команда: " << command << "\n" << kUsage;
  return 2;
}
