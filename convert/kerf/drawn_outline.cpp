#include "convert/kerf/drawn_outline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "convert/kerf/span_math.h"

namespace kerflow {
namespace {

// Runs of short straight pieces (a curve drawn as a polyline) thinned to
// the vertices that matter: none left out lies farther than kThin from
// the run that remains, well inside the program's 0.01 mm grid.
constexpr double kThin = 0.002;

double FromChord(const TSpan& a, const TSpan& b, double x, double y) {
  const TSpan chord = StraightSpan(a.X0, a.Y0, b.Piece.X, b.Piece.Y);
  return DistanceTo(chord, x, y);
}

std::vector<TSpan> Thinned(const std::vector<TSpan>& spans) {
  const std::size_t n = spans.size();
  if (n < 8) return spans;
  std::vector<bool> keep(n, true);  // keep the end of piece i as a vertex
  std::vector<std::pair<std::size_t, std::size_t>> stack;
  std::size_t i = 0;
  while (i < n) {
    if (spans[i].Piece.Arc) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j + 1 < n && !spans[j + 1].Piece.Arc) ++j;
    // Pieces i..j are straight: their inner vertices may go. A run whose
    // splits each peel off one vertex (a comb of thousands of teeth)
    // would take the square of its length: past a budget of measures the
    // rest of the run keeps its vertices, which only leaves it finer.
    std::size_t measures_left = 64 * (j - i + 1) + 100000;
    stack.assign(1, {i, j});
    while (!stack.empty()) {
      const auto [first, last] = stack.back();
      stack.pop_back();
      if (last <= first) continue;
      if (last - first > measures_left) break;
      measures_left -= last - first;
      double worst = 0;
      std::size_t at = first;
      for (std::size_t k = first; k < last; ++k) {
        const double d = FromChord(spans[first], spans[last], spans[k].Piece.X,
                                   spans[k].Piece.Y);
        if (d > worst) {
          worst = d;
          at = k;
        }
      }
      if (worst <= kThin) {
        for (std::size_t k = first; k < last; ++k) keep[k] = false;
      } else {
        stack.push_back({first, at});
        stack.push_back({at + 1, last});
      }
    }
    i = j + 1;
  }
  std::vector<TSpan> out;
  double x = spans[0].X0, y = spans[0].Y0;
  for (std::size_t k = 0; k < n; ++k) {
    if (!keep[k]) continue;
    TSpan s = spans[k];
    s.X0 = x;
    s.Y0 = y;
    out.push_back(s);
    x = s.Piece.X;
    y = s.Piece.Y;
  }
  return out.size() >= 2 ? out : spans;
}

// A straight piece that runs back along the one before it, a whisker of
// no width, encloses nothing: its moved sides and the turn round its tip
// lie on the moved path of the outline itself and tangle it. Whiskers no
// longer than this are taken out (mm): those a curve fitted to a drawing
// leaves where its pieces meet.
constexpr double kWhisker = 0.02;
// How far off the line of the piece before it a piece that runs back may
// end (mm).
constexpr double kWhiskerWidth = 1e-6;

// Whether the straight piece `b`, starting where the straight piece `a`
// ends, runs back along it no further than kWhisker.
bool RunsBack(const TSpan& a, const TSpan& b) {
  if (a.Piece.Arc || b.Piece.Arc) return false;
  const double ax = a.Piece.X - a.X0, ay = a.Piece.Y - a.Y0;
  const double bx = b.Piece.X - b.X0, by = b.Piece.Y - b.Y0;
  const double la = Norm(ax, ay), lb = Norm(bx, by);
  if (la == 0 || lb == 0 || ax * bx + ay * by >= 0) return false;
  const double longer = std::max(la, lb);
  return std::min(la, lb) <= kWhisker &&
         std::fabs(ax * by - ay * bx) <= kWhiskerWidth * longer;
}

// The closed run of pieces without its whiskers: a piece and the one that
// runs back along it become one piece from the first's start to the
// second's end (none where that is the same point).
std::vector<TSpan> WithoutWhiskers(const std::vector<TSpan>& spans) {
  std::vector<TSpan> out;
  out.reserve(spans.size());
  for (TSpan s : spans) {
    while (!out.empty() && RunsBack(out.back(), s)) {
      s = StraightSpan(out.back().X0, out.back().Y0, s.Piece.X, s.Piece.Y);
      out.pop_back();
    }
    if (!s.Piece.Arc && s.X0 == s.Piece.X && s.Y0 == s.Piece.Y) continue;
    out.push_back(s);
  }
  // Where the run closes: the last piece and the first.
  std::size_t first = 0;
  while (out.size() - first > 2 && RunsBack(out.back(), out[first])) {
    TSpan s = StraightSpan(out.back().X0, out.back().Y0, out[first].Piece.X,
                           out[first].Piece.Y);
    out.pop_back();
    if (s.X0 == s.Piece.X && s.Y0 == s.Piece.Y)
      ++first;
    else
      out[first] = s;
  }
  out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(first));
  return out.size() >= 2 ? out : spans;
}

// A drawn arc whose ends lie at different distances from its centre (a
// curve fitted to a drawing to a tolerance) is no arc of one radius: its
// moved piece and the distance measured from it disagree near its start
// by that difference, which leaves moved pieces too near the outline to
// be kept. Such an arc is taken with its centre moved, square to its
// chord, to where both ends lie on one circle, which keeps its ends and
// its side of the chord.
void OnOneCircle(std::vector<TSpan>& spans) {
  for (TSpan& s : spans) {
    if (!s.Piece.Arc || IsFullCircle(s)) continue;
    const double cx = s.Piece.CenterX, cy = s.Piece.CenterY;
    if (std::fabs(Norm(s.X0 - cx, s.Y0 - cy) - RadiusOf(s)) <= 1e-9) continue;
    const double mx = (s.X0 + s.Piece.X) / 2, my = (s.Y0 + s.Piece.Y) / 2;
    const double ux = s.Piece.X - s.X0, uy = s.Piece.Y - s.Y0;
    const double len = Norm(ux, uy);
    if (len == 0) continue;
    // The centre's distance from the chord's midpoint, square to it.
    const double across = ((cx - mx) * -uy + (cy - my) * ux) / len;
    s.Piece.CenterX = mx - across * uy / len;
    s.Piece.CenterY = my + across * ux / len;
  }
}

}  // namespace

std::vector<TSpan> OutlineToMove(const std::vector<TSpan>& drawn) {
  std::vector<TSpan> spans = Thinned(WithoutWhiskers(drawn));
  OnOneCircle(spans);
  return spans;
}

}  // namespace kerflow
