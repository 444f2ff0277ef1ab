// Arbitrary program text: the interpreter, the arc chords, the trace file,
// the view fit and the line table must never crash or hang.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/null_desktop.h"
#include "platform/program_lines.h"
#include "preview/trace_program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // There is one folder per process, made once and reused for every input. It ends in '/' because
  // it is handed over as ProgramFolder.
  static const std::string folder = [] {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kerflow_fuzz_trace_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
  }();
  kerflow::ProgramLines program;
  std::string line;
  // LF ends a line and CR is dropped; a last line without LF is still appended.
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      program.Append(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) program.Append(line);

  kerflow::NullDesktop desktop;
  kerflow::NullCanvas canvas(640, 480);
  kerflow::TPreviewFields fields;
  fields.FollowSelection = 1;
  kerflow::TTraceParams params;
  params.ProgramFolder = folder;
  // The input's size chooses the modes, so inputs of different lengths exercise WorkSpeed 0 and
  // 600 with idle moves shown or hidden.
  params.WorkSpeed = static_cast<std::int32_t>(size % 3 == 0 ? 0 : 600);
  params.ShowIdle = size % 2 == 0;
  kerflow::TTraceView view;
  kerflow::TraceProgram(params, program, desktop, canvas, fields, view);
  // The one check after tracing is that the filled count lies within the table's rows.
  const std::int32_t count = fields.LineTableCount;
  if (count < 0 ||
      static_cast<std::size_t>(count) > fields.LineTable.RowCount()) {
    __builtin_trap();
  }
  return 0;
}
