#include "convert/cut_order/sequence.h"

#include <cmath>
#include <utility>

#include "convert/cut_order/nearest_points.h"
#include "convert/cut_order/nesting.h"
#include "convert/cut_order/piece_geometry.h"

namespace kerflow {
namespace {

// The start of the chain when begun at this vertex.
void StartOf(const TChain& chain, std::uint32_t vertex, double& x, double& y) {
  const TPath& p = chain.Path;
  if (vertex == 0) {
    x = p.StartX;
    y = p.StartY;
  } else {
    x = p.Pieces[vertex - 1].X;
    y = p.Pieces[vertex - 1].Y;
  }
}

void EndOf(const TChain& chain, std::uint32_t vertex, double& x, double& y) {
  if (chain.Closed && !chain.FixedStart) {
    StartOf(chain, vertex, x, y);
  } else if (vertex == 0) {
    x = chain.Path.Pieces.back().X;
    y = chain.Path.Pieces.back().Y;
  } else {
    x = chain.Path.StartX;
    y = chain.Path.StartY;
  }
}

// The possible starts of a chain, as vertex numbers.
std::uint32_t StartCount(const TChain& chain) {
  if (!chain.Closed) return 2;
  if (chain.FixedStart) return 1;
  return static_cast<std::uint32_t>(chain.Path.Pieces.size());
}

void OwnEndPoint(const TChain& chain, std::uint32_t vertex, double& x,
                 double& y) {
  if (!chain.Closed && vertex == 1) {
    x = chain.Path.Pieces.back().X;
    y = chain.Path.Pieces.back().Y;
  } else {
    StartOf(chain, vertex, x, y);
  }
}

// The start nearest to (x, y); the lowest vertex of equally near ones.
std::uint32_t NearestStart(const TChain& chain, double x, double y) {
  std::uint32_t best = 0;
  double best_d = 0;
  for (std::uint32_t v = 0; v < StartCount(chain); ++v) {
    double sx = 0;
    double sy = 0;
    OwnEndPoint(chain, v, sx, sy);
    const double d = Distance(x, y, sx, sy);
    if (v == 0 || d < best_d) {
      best = v;
      best_d = d;
    }
  }
  return best;
}

// True when every piece of the chain ends where it starts, so that the
// program leaves the chain out; a single arc is a full circle.
bool CutsNothing(const TChain& chain) {
  const TPath& p = chain.Path;
  if (p.Pieces.size() == 1 && p.Pieces[0].Arc) return false;
  for (const TPathPiece& piece : p.Pieces) {
    if (piece.X != p.StartX || piece.Y != p.StartY) return false;
  }
  return true;
}

// Counts, for each closed contour, the closed contours right inside it that
// are not cut yet.
std::vector<std::uint32_t> InnerCounts(
    const std::vector<TChain>& chains,
    const std::vector<std::uint32_t>& surrounding) {
  std::vector<std::uint32_t> inner(chains.size(), 0);
  for (std::uint32_t c = 0; c < chains.size(); ++c) {
    if (surrounding[c] != kNoSurrounding) ++inner[surrounding[c]];
  }
  return inner;
}

}  // namespace

std::vector<TCutStep> NearestNextOrder(
    const std::vector<TChain>& chains,
    const std::vector<std::uint32_t>& surrounding, const TPump& pump) {
  PumpEvery pumping(pump, 4096);
  // Made at their size: a vertex of every contour of a large drawing.
  std::vector<std::uint32_t> first_point;
  first_point.reserve(chains.size() + 1);
  std::size_t count = 0;
  for (const TChain& chain : chains) {
    first_point.push_back(static_cast<std::uint32_t>(count));
    count += StartCount(chain);
  }
  first_point.push_back(static_cast<std::uint32_t>(count));
  std::vector<TPlacedPoint> points;
  points.reserve(count);
  for (std::uint32_t c = 0; c < chains.size(); ++c) {
    for (std::uint32_t v = 0; v < StartCount(chains[c]); ++v) {
      TPlacedPoint p;
      OwnEndPoint(chains[c], v, p.X, p.Y);
      points.push_back(p);
    }
  }
  NearestPoints index(std::move(points), std::move(first_point));
  std::vector<TCutStep> steps;
  steps.reserve(chains.size());
  double x = 0;
  double y = 0;
  const auto cut_nearest = [&] {
    pumping.Step();
    TOwnedPoint next;
    if (!index.Nearest(x, y, next)) return false;
    index.SetOwnerActive(next.Owner, false);
    steps.push_back(TCutStep{next.Owner, next.Vertex});
    EndOf(chains[next.Owner], next.Vertex, x, y);
    return true;
  };
  for (std::uint32_t c = 0; c < chains.size(); ++c) {
    if (!chains[c].Closed) index.SetOwnerActive(c, true);
  }
  while (cut_nearest()) {
  }
  std::vector<std::uint32_t> inner = InnerCounts(chains, surrounding);
  for (std::uint32_t c = 0; c < chains.size(); ++c) {
    if (chains[c].Closed && inner[c] == 0) index.SetOwnerActive(c, true);
  }
  while (cut_nearest()) {
    const std::uint32_t outer = surrounding[steps.back().Chain];
    if (outer != kNoSurrounding && --inner[outer] == 0)
      index.SetOwnerActive(outer, true);
  }
  return steps;
}

std::vector<TCutStep> FileOrderWithinRule(
    const std::vector<TChain>& chains,
    const std::vector<std::uint32_t>& surrounding, bool nearest_start) {
  std::vector<TCutStep> steps;
  steps.reserve(chains.size());
  double x = 0;
  double y = 0;
  const auto cut = [&](std::uint32_t c) {
    const std::uint32_t v = nearest_start ? NearestStart(chains[c], x, y) : 0;
    steps.push_back(TCutStep{c, v});
    EndOf(chains[c], v, x, y);
  };
  for (std::uint32_t c = 0; c < chains.size(); ++c) {
    if (!chains[c].Closed) cut(c);
  }
  std::vector<std::uint32_t> inner = InnerCounts(chains, surrounding);
  std::vector<bool> waiting(chains.size(), false);
  for (std::uint32_t c = 0; c < chains.size(); ++c) {
    if (!chains[c].Closed) continue;
    if (inner[c] != 0) {
      waiting[c] = true;
      continue;
    }
    // Cutting a contour may free the one around it, and that one the next.
    for (std::uint32_t k = c;;) {
      cut(k);
      const std::uint32_t outer = surrounding[k];
      if (outer == kNoSurrounding || --inner[outer] != 0 || !waiting[outer])
        break;
      waiting[outer] = false;
      k = outer;
    }
  }
  return steps;
}

std::vector<TCutStep> ValidFileOrder(
    const std::vector<TChain>& chains,
    const std::vector<std::uint32_t>& surrounding, const TOpenChainReach& reach,
    bool nearest_start) {
  const auto n = static_cast<std::uint32_t>(chains.size());
  // What must come before each closed contour, in the file's order: the
  // contours right inside it and the open chains that reach it.
  std::vector<std::size_t> offsets(n + 1, 0);
  for (std::uint32_t c = 0; c < n; ++c) {
    if (surrounding[c] != kNoSurrounding) ++offsets[surrounding[c] + 1];
    if (reach.BeforeAll[c]) continue;
    for (std::size_t k = reach.Offsets[c]; k < reach.Offsets[c + 1]; ++k)
      ++offsets[reach.Contours[k] + 1];
  }
  for (std::uint32_t c = 0; c < n; ++c) offsets[c + 1] += offsets[c];
  std::vector<std::uint32_t> before(offsets[n]);
  std::vector<std::size_t> fill(offsets.begin(), offsets.end() - 1);
  for (std::uint32_t c = 0; c < n; ++c) {  // so each list is in file order
    if (surrounding[c] != kNoSurrounding) before[fill[surrounding[c]]++] = c;
    if (reach.BeforeAll[c]) continue;
    for (std::size_t k = reach.Offsets[c]; k < reach.Offsets[c + 1]; ++k)
      before[fill[reach.Contours[k]]++] = c;
  }

  std::vector<TCutStep> steps;
  steps.reserve(chains.size());
  std::vector<bool> cut(chains.size(), false);
  double x = 0;
  double y = 0;
  const auto cut_chain = [&](std::uint32_t c) {
    const std::uint32_t v = nearest_start ? NearestStart(chains[c], x, y) : 0;
    steps.push_back(TCutStep{c, v});
    EndOf(chains[c], v, x, y);
    cut[c] = true;
  };
  for (std::uint32_t c = 0; c < n; ++c) {
    if (reach.BeforeAll[c]) cut_chain(c);
  }
  // Depth first without recursion: nesting may run thousands deep.
  std::vector<std::pair<std::uint32_t, std::size_t>> stack;
  for (std::uint32_t c = 0; c < n; ++c) {
    if (cut[c]) continue;
    stack.emplace_back(c, offsets[c]);
    while (!stack.empty()) {
      auto& [chain, next] = stack.back();
      while (next < offsets[chain + 1] && cut[before[next]]) ++next;
      if (next < offsets[chain + 1]) {
        const std::uint32_t first = before[next++];
        stack.emplace_back(first, offsets[first]);
        continue;
      }
      const std::uint32_t done = chain;
      stack.pop_back();
      if (!cut[done]) cut_chain(done);
    }
  }
  return steps;
}

namespace {

// The chain begun at the step's vertex, or run backwards.
TPath Rearranged(const TChain& chain, const TCutStep& step) {
  const TPath& p = chain.Path;
  TPath out;
  out.Layer = p.Layer;
  if (!chain.Closed && step.Vertex == 1) {
    // Backwards: each piece runs from its end to its start.
    out.StartX = p.Pieces.back().X;
    out.StartY = p.Pieces.back().Y;
    out.Pieces.reserve(p.Pieces.size());
    for (std::size_t i = p.Pieces.size(); i-- > 0;) {
      TSpan span;
      span.X0 = i == 0 ? p.StartX : p.Pieces[i - 1].X;
      span.Y0 = i == 0 ? p.StartY : p.Pieces[i - 1].Y;
      span.Piece = p.Pieces[i];
      out.Pieces.push_back(Reversed(span).Piece);
    }
    return out;
  }
  StartOf(chain, step.Vertex, out.StartX, out.StartY);
  out.Pieces.reserve(p.Pieces.size());
  out.Pieces.insert(out.Pieces.end(), p.Pieces.begin() + step.Vertex,
                    p.Pieces.end());
  out.Pieces.insert(out.Pieces.end(), p.Pieces.begin(),
                    p.Pieces.begin() + step.Vertex);
  return out;
}

}  // namespace

TPath Arranged(TChain&& chain, const TCutStep& step) {
  if (step.Vertex == 0) return std::move(chain.Path);
  TPath out = Rearranged(chain, step);
  // Let go at once: on a large drawing the pieces are not held twice.
  std::vector<TPathPiece>().swap(chain.Path.Pieces);
  return out;
}

double IdleTravelOf(const std::vector<TChain>& chains,
                    const std::vector<TCutStep>& steps) {
  double travel = 0;
  double x = 0;
  double y = 0;
  for (const TCutStep& step : steps) {
    if (CutsNothing(chains[step.Chain])) continue;
    double sx = 0;
    double sy = 0;
    OwnEndPoint(chains[step.Chain], step.Vertex, sx, sy);
    travel += Distance(x, y, sx, sy);
    EndOf(chains[step.Chain], step.Vertex, x, y);
  }
  return travel + Distance(x, y, 0, 0);
}

}  // namespace kerflow
