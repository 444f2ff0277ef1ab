// Arbitrary bytes as a drawing: the reader, the entity handlers and the
// program writer together must never crash, hang or read out of bounds, in
// the standard mode and with full geometry.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "convert/convert_dxf.h"
#include "platform/null_desktop.h"
#include "platform/program_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const std::string path =
      "/tmp/kerflow_fuzz_convert_" + std::to_string(getpid()) + ".dxf";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  // Each input in the standard mode and with the operator's full geometry.
  for (const bool full_geometry : {false, true}) {
    kerflow::NullDesktop desktop;
    kerflow::ProgramLines program;
    kerflow::TConvertParams params;
    params.DxfPath = path;
    params.FullGeometry = full_geometry;
    std::int32_t trace_drawn = 1;
    std::int32_t dxf_line_no = 0;
    const bool failed =
        kerflow::ConvertDxf(params, desktop, program, trace_drawn, dxf_line_no);
    // A failure always explains itself; a success always ends the program.
    if (failed && desktop.MessageCount() == 0) __builtin_trap();
    if (!failed && (program.LineCount() < 3 ||
                    program.lines().back().find(" M30") == std::string::npos)) {
      __builtin_trap();
    }
  }
  return 0;
}
