// Arbitrary bytes as a drawing: the reader, the entity handlers, cut-ready
// order and the program writer together must never crash, hang or read out
// of bounds, in every mode: standard, full geometry, cut-ready order with
// and without full geometry, and parts to size. Each program must be whole,
// hold only numbers, and cut only where the drawing lies (grown by the
// kerf and the leads when cut to size).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/convert_dxf.h"
#include "platform/null_desktop.h"
#include "platform/program_lines.h"

namespace {

constexpr std::int32_t kIdleSpeed = 6000;
constexpr std::int32_t kWorkSpeed = 600;
constexpr double kKerf = 1.5;  // with the default leads: 3 mm in, 1 mm out

// The number after " <letter>" in a block, if the block has that word.
bool Word(std::string_view line, char letter, double& value) {
  const char key[3] = {' ', letter, 0};
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return false;
  const char* begin = line.data() + at + 2;
  const char* end = line.data() + line.size();
  return std::from_chars(begin, end, value).ec == std::errc{};
}

// The box of everything the jet cuts: the ends of every working move and,
// for an arc, the extreme points of its circle that it passes.
struct Box {
  double MinX = std::numeric_limits<double>::infinity();
  double MinY = MinX;
  double MaxX = -MinX;
  double MaxY = -MinX;
  void Add(double x, double y) {
    MinX = std::min(MinX, x);
    MinY = std::min(MinY, y);
    MaxX = std::max(MaxX, x);
    MaxY = std::max(MaxY, y);
  }
  bool Empty() const { return MinX > MaxX; }
  double Far() const {
    return std::max(
        {std::fabs(MinX), std::fabs(MinY), std::fabs(MaxX), std::fabs(MaxY)});
  }
  bool Within(const Box& outer, double grow) const {
    return Empty() || (MinX >= outer.MinX - grow && MinY >= outer.MinY - grow &&
                       MaxX <= outer.MaxX + grow && MaxY <= outer.MaxY + grow);
  }
};

// The cuts of a program: `ends` gets only the ends of the moves.
void CutBoxes(const std::vector<std::string>& lines, Box& whole, Box& ends) {
  bool working = false;
  double x = 0, y = 0;
  for (const std::string& line : lines) {
    double feed = 0;
    if (Word(line, 'F', feed)) working = feed == kWorkSpeed;
    const bool arc = line.find(" G2 ") != std::string::npos ||
                     line.find(" G3 ") != std::string::npos;
    const bool straight = line.find(" G1 ") != std::string::npos;
    if (!arc && !straight) continue;
    double to_x = x, to_y = y;
    Word(line, 'X', to_x);
    Word(line, 'Y', to_y);
    if (working || arc) {
      whole.Add(x, y);
      whole.Add(to_x, to_y);
      ends.Add(x, y);
      ends.Add(to_x, to_y);
    }
    double i = 0, j = 0;
    if (arc && Word(line, 'I', i) && Word(line, 'J', j)) {
      // The points of its circle at 0, 90, 180 and 270 degrees that the arc
      // passes: a flat arc of a huge radius, whose centre two programs may
      // write a millimetre apart, is measured by what it cuts.
      const bool clockwise = line.find(" G2 ") != std::string::npos;
      const double r = std::sqrt((x - i) * (x - i) + (y - j) * (y - j));
      const double kTurn = 2 * std::acos(-1.0);
      const double from = std::atan2(y - j, x - i);
      double sweep = std::atan2(to_y - j, to_x - i) - from;
      if (clockwise) sweep = -sweep;
      while (sweep <= 0) sweep += kTurn;
      for (int quarter = 0; quarter < 4; ++quarter) {
        const double at = quarter * kTurn / 4;
        double reach = (clockwise ? from - at : at - from);
        while (reach < 0) reach += kTurn;
        while (reach >= kTurn) reach -= kTurn;
        if (reach <= sweep)
          whole.Add(i + r * std::cos(at), j + r * std::sin(at));
      }
    }
    x = to_x;
    y = to_y;
  }
}

// The largest magnitude of any number in the drawing's lines.
double LargestNumber(const std::uint8_t* data, std::size_t size) {
  double largest = 0;
  std::string line;
  // Lines as the drawing's reader splits them: LF ends a line, a CR is
  // dropped, Ctrl-Z ends the drawing.
  for (std::size_t k = 0; k <= size; ++k) {
    const bool end = k == size || data[k] == 0x1A;
    if (!end && data[k] == '\r') continue;
    if (!end && data[k] != '\n') {
      line += static_cast<char>(data[k]);
      continue;
    }
    const char* begin = line.c_str();
    while (*begin != 0 && std::isspace(static_cast<unsigned char>(*begin)))
      ++begin;
    char* end_of_number = nullptr;
    const double v = std::strtod(begin, &end_of_number);
    if (end_of_number != begin) largest = std::max(largest, std::fabs(v));
    line.clear();
    if (end) break;
  }
  return largest;
}

struct Run {
  bool Failed = false;
  std::vector<std::string> Lines;
};

Run Convert(const std::string& path, bool full_geometry, bool cut_order,
            double kerf = 0) {
  kerflow::NullDesktop desktop;
  kerflow::ProgramLines program;
  kerflow::TConvertParams params;
  params.DxfPath = path;
  params.IdleSpeed = kIdleSpeed;
  params.WorkSpeed = kWorkSpeed;
  params.FullGeometry = full_geometry;
  params.CutOrder = cut_order;
  params.Kerf = kerf;
  std::int32_t trace_drawn = 1;
  std::int32_t dxf_line_no = 0;
  Run run;
  const kerflow::TConvertResult result =
      kerflow::ConvertDxf(params, desktop, program, trace_drawn, dxf_line_no);
  run.Failed = !result.Done();
  run.Lines = program.lines();
  // A failure always explains itself; a success always ends the program.
  if (run.Failed && (desktop.MessageCount() == 0 || result.Message.empty())) {
    __builtin_trap();
  }
  if (!run.Failed && (run.Lines.size() < 3 ||
                      run.Lines.back().find(" M30") == std::string::npos)) {
    __builtin_trap();
  }
  // Only numbers reach the machine.
  for (std::string line : run.Lines) {
    for (char& c : line)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (line.find("nan") != std::string::npos ||
        line.find("inf") != std::string::npos) {
      __builtin_trap();
    }
  }
  return run;
}

}  // namespace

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
  const Run standard = Convert(path, false, false);
  const Run full = Convert(path, true, false);
  const Run ordered = Convert(path, false, true);
  const Run ordered_full = Convert(path, true, true);
  const Run sized = Convert(path, true, true, kKerf);

  // The standard conversion cuts only at the drawing's own numbers: a
  // vertex, or a circle's or an arc's point (centre plus radius, a radius
  // of 1 where none is given).
  const double largest = LargestNumber(data, size);
  if (!standard.Failed && std::isfinite(largest)) {
    Box whole, ends;
    CutBoxes(standard.Lines, whole, ends);
    const double bound = 2 * std::max(largest, 1.0) + 0.01;
    if (!ends.Empty() && !(ends.Far() <= bound)) __builtin_trap();
  }
  // Cut-ready order cuts the same geometry in another order: never outside
  // what its mode cuts in the file's order, give or take the rounding.
  for (const auto& [reference, reordered] :
       {std::pair{&standard, &ordered}, std::pair{&full, &ordered_full}}) {
    if (reference->Failed || reordered->Failed) continue;
    Box outer, outer_ends, inner, inner_ends;
    CutBoxes(reference->Lines, outer, outer_ends);
    CutBoxes(reordered->Lines, inner, inner_ends);
    const double grow = 0.05 + 1e-9 * std::max(outer.Far(), inner.Far());
    if (!std::isfinite(grow)) continue;
    if (!inner.Within(outer, grow)) __builtin_trap();
  }
  // Cut to size, the path moves half the kerf into the scrap and the leads
  // reach out from it: a lead-in arc's circle lies within twice its length.
  if (!ordered_full.Failed && !sized.Failed) {
    Box outer, outer_ends, inner, inner_ends;
    CutBoxes(ordered_full.Lines, outer, outer_ends);
    CutBoxes(sized.Lines, inner, inner_ends);
    const kerflow::TConvertParams defaults;
    const double reach = kKerf / 2 + 2 * defaults.LeadIn + defaults.LeadOut;
    const double grow =
        reach + 0.05 + 1e-9 * std::max(outer.Far(), inner.Far());
    if (std::isfinite(grow) && !inner.Within(outer, grow)) __builtin_trap();
  }
  return 0;
}
