// Whole-trace benchmark: a generated program of many parts (rounded
// rectangles with holes, so a good share of arcs) is traced through the
// interpreter, the trace file and the drawing into an off-screen raster, as
// the window does after opening a program.
//
//   trace_bench [--lines N] [--write PATH] [--folder DIR]
//   trace_bench --program PATH [--folder DIR]
//
// With --program, the given program file is traced instead (its lines end
// with CR LF, LF or a lone CR), still drawn into an 800 x 600 raster.
// Prints lines per second, records per second and the peak memory.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "cli/console_desktop.h"
#include "platform/program_lines.h"
#include "preview/raster_canvas.h"
#include "preview/trace_program.h"
#include "trace/trace_file.h"

namespace {

// A coordinate in hundredths of a millimetre, written as the converter
// writes it: no trailing zeros, at most two decimals.
void AppendCoord(std::string& s, std::int64_t hundredths) {
  // The sign is written first and the value made positive, so the division and remainder below
  // work on a non-negative number: -1250 becomes "-12.5".
  if (hundredths < 0) {
    s += '-';
    hundredths = -hundredths;
  }
  char text[32];
  // The whole millimetres go in through to_chars; 32 characters hold any 64-bit value.
  s.append(text, std::to_chars(text, text + 32, hundredths / 100).ptr);
  const int frac = static_cast<int>(hundredths % 100);
  // The fraction gets one or two digits and none when zero: 1205 gives "12.05", 1250 gives "12.5",
  // 1200 gives "12".
  if (frac != 0) {
    s += '.';
    s += static_cast<char>('0' + frac / 10);
    if (frac % 10 != 0) s += static_cast<char>('0' + frac % 10);
  }
}

// Appends numbered blocks to the program; working_ records whether the jet is on, and idle_feed_
// and work_feed_ whether the current run of idle or cutting moves has already written its feed
// word, so F appears only on the first move of each run.
class Generator {
 public:
  explicit Generator(kerflow::ProgramLines& program) : program_(program) {}

  // The two header lines carry literal numbers, so block_ is set to 2 and the next block is N3.
  void Header() {
    program_.Append("N1 G17 G40 G21 G71 G90 G94 G49 G61 F6000");
    program_.Append("N2 S1000");
    block_ = 2;
  }
  // Leaving a cut first writes a dwell and M5; the idle feed F6000 is written only on the first
  // idle move after work.
  void Idle(std::int64_t x, std::int64_t y) {
    if (working_) {
      Plain(" G4 P1230");
      Plain("  M5");
    }
    Move(" G1", x, y, !idle_feed_ ? " F6000" : "");
    idle_feed_ = true;
    working_ = false;
  }
  // Clears both feed flags, so the next cutting move and the next idle move each write their feed
  // word again.
  void StartWork() {
    Plain("  M3");
    Plain(" G4 P4320");
    working_ = true;
    idle_feed_ = false;
    work_feed_ = false;
  }
  void Line(std::int64_t x, std::int64_t y) {
    Move(" G1", x, y, work_feed_ ? "" : " F600");
    work_feed_ = true;
  }
  void Arc(std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy) {
    line_ = Number();
    line_ += " G3 X";
    AppendCoord(line_, x);
    line_ += " Y";
    AppendCoord(line_, y);
    line_ += " I";
    AppendCoord(line_, cx);
    line_ += " J";
    AppendCoord(line_, cy);
    if (!work_feed_) line_ += " F600";
    work_feed_ = true;
    program_.Append(line_);
  }
  void End() {
    Idle(0, 0);
    Plain(" M30");
  }
  std::size_t Lines() const { return program_.LineCount(); }

 private:
  // Pre-increments block_, so every appended line gets the next consecutive N number.
  std::string Number() {
    std::string s = "N";
    char text[24];
    s.append(text, std::to_chars(text, text + 24, ++block_).ptr);
    return s;
  }
  void Plain(const char* words) {
    line_ = Number();
    line_ += words;
    program_.Append(line_);
  }
  void Move(const char* g, std::int64_t x, std::int64_t y, const char* feed) {
    line_ = Number();
    line_ += g;
    line_ += " X";
    AppendCoord(line_, x);
    line_ += " Y";
    AppendCoord(line_, y);
    line_ += feed;
    program_.Append(line_);
  }

  // Held by reference: the ProgramLines must outlive the generator; line_ is reused for each line.
  kerflow::ProgramLines& program_;
  std::string line_;
  std::int64_t block_ = 0;
  bool working_ = false;
  bool idle_feed_ = false;
  bool work_feed_ = false;
};

// A part at (ox, oy), in hundredths of a mm: two holes of R 2 mm and a
// 40 x 30 mm outline with corners of R 3 mm. 25 lines, 6 of them arcs.
void Part(Generator& g, std::int64_t ox, std::int64_t oy) {
  // Each hole starts 2 mm to the right of its centre and ends where it started, giving a full
  // circle. Coming from a cut, a hole takes 3 idle lines, 2 to start work and the arc: 6 lines.
  for (std::int64_t hx : {1000, 3000}) {
    g.Idle(ox + hx + 200, oy + 1500);
    g.StartWork();
    g.Arc(ox + hx + 200, oy + 1500, ox + hx, oy + 1500);  // a full circle
  }
  const std::int64_t r = 300;
  const std::int64_t w = 4000;
  const std::int64_t h = 3000;
  // The outline runs counter-clockwise from just past the lower left corner, alternating 4
  // straight sides and 4 corner arcs: 13 lines, so a part after a cut totals 25 (the first part
  // 23).
  g.Idle(ox + r, oy);
  g.StartWork();
  g.Line(ox + w - r, oy);
  g.Arc(ox + w, oy + r, ox + w - r, oy + r);
  g.Line(ox + w, oy + h - r);
  g.Arc(ox + w - r, oy + h, ox + w - r, oy + h - r);
  g.Line(ox + r, oy + h);
  g.Arc(ox, oy + h - r, ox + r, oy + h - r);
  g.Line(ox, oy + r);
  g.Arc(ox + r, oy, ox + r, oy + r);
}

// Reads the high-water mark of resident memory; atol skips the spaces after the label and stops at
// " kB". Returns -1 where the line is absent.
long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

long CurrentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t target = 1000000;
  std::string write_path;
  std::string program_path;
  std::filesystem::path folder = std::filesystem::temp_directory_path();
  // Options come in pairs; an option left without a value is ignored, as is any unknown option
  // together with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--lines") == 0) {
      target = std::strtoull(argv[i + 1], nullptr, 10);
    } else if (std::strcmp(argv[i], "--write") == 0) {
      write_path = argv[i + 1];
    } else if (std::strcmp(argv[i], "--program") == 0) {
      program_path = argv[i + 1];
    } else if (std::strcmp(argv[i], "--folder") == 0) {
      folder = argv[i + 1];
    }
  }

  kerflow::ProgramLines program;
  // Splits at LF, lone CR or CR LF; empty lines are kept, and a last line without an end is still
  // appended.
  if (!program_path.empty()) {
    std::ifstream in(program_path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n' || text[i] == '\r') {
        program.Append(std::string_view(text).substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
      }
    }
    if (start < text.size())
      program.Append(std::string_view(text).substr(start));
  } else {
    program.lines().reserve(target + 64);
    Generator g(program);
    g.Header();
    const int per_row = 200;
    // Stops once one more part (25 lines) and End (4 lines) could pass the target, so the program
    // ends between target - 23 and target + 1 lines, within the reserve.
    for (std::int64_t n = 0; g.Lines() + 27 < target; ++n) {
      Part(g, (n % per_row) * 5000, (n / per_row) * 4000);
    }
    g.End();
  }
  // Two bytes per line for the CR LF that --write puts after each line.
  std::size_t bytes = 0;
  for (const auto& line : program.lines()) bytes += line.size() + 2;

  if (!write_path.empty()) {
    std::ofstream out(write_path, std::ios::binary);
    for (const auto& line : program.lines()) out << line << "\r\n";
    std::cout << "program written: " << write_path << "\n";
  }

  kerflow::ConsoleDesktop desktop(std::cerr);
  kerflow::TRasterCanvas canvas(800, 600);
  kerflow::TPreviewFields fields;
  fields.FollowSelection = 1;
  kerflow::TTraceView view;
  kerflow::TTraceParams params;
  params.ProgramFolder = folder.string() + "/kerflow_bench_";
  params.WorkSpeed = 600;

  // Taken after the program text is built, so that text is in this figure.
  const long before_kib = CurrentKiB();
  const auto start = std::chrono::steady_clock::now();
  kerflow::TraceProgram(params, program, desktop, canvas, fields, view);
  const auto stop = std::chrono::steady_clock::now();
  const long peak_kib = PeakKiB();
  kerflow::DeleteTraceFile(view.TraceFilePath);

  const double seconds = std::chrono::duration<double>(stop - start).count();
  const double lines = static_cast<double>(program.LineCount());
  std::printf("program: %zu lines, %.1f MB of text\n", program.LineCount(),
              static_cast<double>(bytes) / 1e6);
  // The trace file size is estimated at 69 bytes per record.
  std::printf("records: %lld (%.1f MB trace file), rows drawn: %d\n",
              static_cast<long long>(view.RecordCount),
              static_cast<double>(view.RecordCount) * 69 / 1e6,
              fields.LineTableCount);
  std::printf("labels:  %s / %s\n", view.SizeLabel.c_str(),
              view.TimeLabel.c_str());
  std::printf("trace:   %.3f s, %.2f M lines/s, %.2f M records/s\n", seconds,
              lines / seconds / 1e6,
              static_cast<double>(view.RecordCount) / seconds / 1e6);
  std::printf(
      "memory:  %.1f MB before the trace (program text), peak %.1f MB; "
      "line table %.1f MB\n",
      before_kib / 1024.0, peak_kib / 1024.0,
      static_cast<double>(fields.LineTable.RowCount() *
                          sizeof(kerflow::TLineRow)) /
          (1024.0 * 1024.0));
  return view.Completed ? 0 : 1;
}
