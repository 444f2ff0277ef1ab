#include "tests/convert/program_cuts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kerflow::testing {
namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

// Only the first " <letter>" in the block is used; the number runs from just after the letter up
// to the next space or the line's end. When the letter is absent, `value` is left untouched, which
// callers rely on to keep the previous coordinate.
bool WordValue(const std::string& line, char letter, double& value) {
  const std::string key = std::string(" ") + letter;
  const auto at = line.find(key);
  if (at == std::string::npos) return false;
  const char* begin = line.data() + at + 2;
  const char* end = line.data() + line.size();
  const char* stop = begin;
  while (stop != end && *stop != ' ') ++stop;
  return std::from_chars(begin, stop, value).ec == std::errc();
}

std::vector<TCut> ProgramCuts(const std::vector<std::string>& lines) {
  std::vector<TCut> cuts;
  double x = 0, y = 0;
  bool work = false;
  for (const std::string& line : lines) {
    const bool g1 = line.find(" G1 ") != std::string::npos;
    const bool g2 = line.find(" G2 ") != std::string::npos;
    const bool g3 = line.find(" G3 ") != std::string::npos;
    if (!g1 && !g2 && !g3) continue;
    double feed = 0;
    // The feed is modal: `work` changes only on blocks that carry an F word, so F600 turns cutting
    // on and any other feed (such as F6000) turns it off until the next F.
    if (WordValue(line, 'F', feed)) work = feed == 600;
    // Starting from the current position makes a block without X or Y keep that coordinate.
    double nx = x, ny = y;
    WordValue(line, 'X', nx);
    WordValue(line, 'Y', ny);
    if (work) {
      TCut cut;
      cut.X0 = x;
      cut.Y0 = y;
      cut.X1 = nx;
      cut.Y1 = ny;
      cut.Arc = !g1;
      cut.Clockwise = g2;
      if (cut.Arc) {
        WordValue(line, 'I', cut.CX);
        WordValue(line, 'J', cut.CY);
      }
      cuts.push_back(cut);
    }
    // The position also advances on idle moves, so the next cut starts where the idle move ended.
    x = nx;
    y = ny;
  }
  return cuts;
}

std::vector<std::pair<double, double>> CutPoints(const TCut& c, double step) {
  std::vector<std::pair<double, double>> out;
  if (!c.Arc) {
    const double length = std::hypot(c.X1 - c.X0, c.Y1 - c.Y0);
    // Ten units at step 0.5 gives 20 + 1 = 21 segments and 22 points; a zero-length cut still
    // gives two equal points.
    const int n = std::max(1, static_cast<int>(length / step) + 1);
    for (int k = 0; k <= n; ++k) {
      const double u = static_cast<double>(k) / n;
      out.emplace_back(c.X0 + (c.X1 - c.X0) * u, c.Y0 + (c.Y1 - c.Y0) * u);
    }
    return out;
  }
  const double r0 = std::hypot(c.X0 - c.CX, c.Y0 - c.CY);
  const double r1 = std::hypot(c.X1 - c.CX, c.Y1 - c.CY);
  const double a0 = std::atan2(c.Y0 - c.CY, c.X0 - c.CX);
  double sweep = std::atan2(c.Y1 - c.CY, c.X1 - c.CX) - a0;
  // Equal ends force a sweep of 0, which the loops below turn into a full turn of ±2π.
  if (c.X0 == c.X1 && c.Y0 == c.Y1) sweep = 0;
  // For example, from angle 0 to π/2 clockwise: the raw sweep π/2 becomes −3π/2.
  if (c.Clockwise) {
    while (sweep >= 0) sweep -= 2 * kPi;
  } else {
    while (sweep <= 0) sweep += 2 * kPi;
  }
  // There are at least two segments, sized by the arc length on the larger radius.
  const int n = std::max(
      2, static_cast<int>(std::fabs(sweep) * std::max(r0, r1) / step) + 1);
  for (int k = 0; k <= n; ++k) {
    const double u = static_cast<double>(k) / n;
    const double r = r0 + (r1 - r0) * u;
    const double a = a0 + sweep * u;
    out.emplace_back(c.CX + r * std::cos(a), c.CY + r * std::sin(a));
  }
  return out;
}

double WorstDistance(const std::vector<TCut>& cuts,
                     const std::function<double(double, double)>& distance) {
  // Starting at 0 means an empty list gives 0.
  double worst = 0;
  for (const TCut& cut : cuts)
    for (const auto& [x, y] : CutPoints(cut, 0.05))
      worst = std::max(worst, distance(x, y));
  return worst;
}

int IdleMoves(const std::vector<std::string>& lines) {
  // The first two lines are never counted; the min keeps the start in range for programs shorter
  // than that.
  return static_cast<int>(
      std::count_if(lines.begin() + std::min<std::size_t>(2, lines.size()),
                    lines.end(), [](const std::string& l) {
                      return l.find(" F6000") != std::string::npos;
                    }));
}

}  // namespace kerflow::testing
