#include "convert/cut_order/cut_order.h"

#include <cmath>

#include "convert/cut_order/chains.h"
#include "convert/cut_order/layer_filter.h"
#include "convert/cut_order/nesting.h"
#include "convert/cut_order/piece_geometry.h"
#include "convert/cut_order/sequence.h"
#include "convert/program_writer.h"

namespace kerflow {
namespace {

double Distance(double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  return std::sqrt(dx * dx + dy * dy);
}

bool Finite(const TPath& path) {
  if (!std::isfinite(path.StartX) || !std::isfinite(path.StartY)) return false;
  for (const auto& p : path.Pieces) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
    if (p.Arc && (!std::isfinite(p.CenterX) || !std::isfinite(p.CenterY)))
      return false;
  }
  return true;
}

// The idle travel of the paths cut one after another as they come, each
// from where it was drawn to start, from the origin and back to it.
double FileOrderTravel(const std::vector<TPath>& paths) {
  double travel = 0;
  double x = 0;
  double y = 0;
  for (const TPath& p : paths) {
    travel += Distance(x, y, p.StartX, p.StartY);
    x = p.Pieces.back().X;
    y = p.Pieces.back().Y;
  }
  return travel + Distance(x, y, 0, 0);
}

double CutLengthOf(const TPath& path) {
  double length = 0;
  TSpan span;
  span.X0 = path.StartX;
  span.Y0 = path.StartY;
  for (const auto& piece : path.Pieces) {
    span.Piece = piece;
    length += LengthOf(span);
    span.X0 = piece.X;
    span.Y0 = piece.Y;
  }
  return length;
}

}  // namespace

std::vector<TPath> OrderForCutting(std::vector<TPath> paths,
                                   const std::vector<std::string>& skip_layers,
                                   TCutOrderReport& report) {
  report = TCutOrderReport{};
  const LayerFilter filter(skip_layers);
  std::erase_if(paths, [&filter](const TPath& path) {
    return path.Pieces.empty() || filter.Skips(path.Layer) || !Finite(path);
  });
  report.FileOrderIdleTravel = FileOrderTravel(paths);
  std::vector<TChain> chains = JoinIntoChains(paths);
  paths = std::vector<TPath>{};
  const std::vector<std::uint32_t> surrounding = SurroundingContours(chains);

  // The nearest next contour each time is the rule; the file's order within
  // the rule is kept instead where it travels less, so that the order never
  // travels more than the file's.
  std::vector<TCutStep> best = NearestNextOrder(chains, surrounding);
  double best_travel = IdleTravelOf(chains, best);
  for (const bool nearest_start : {true, false}) {
    std::vector<TCutStep> steps =
        FileOrderWithinRule(chains, surrounding, nearest_start);
    const double travel = IdleTravelOf(chains, steps);
    if (travel < best_travel) {
      best = std::move(steps);
      best_travel = travel;
    }
  }

  std::vector<TPath> ordered;
  ordered.reserve(best.size());
  double x = 0;
  double y = 0;
  for (const TCutStep& step : best) {
    ordered.push_back(Arranged(std::move(chains[step.Chain]), step));
    const TPath& path = ordered.back();
    if (ordered.size() == 1 || !SamePoint(x, y, path.StartX, path.StartY))
      ++report.Pierces;
    report.CutLength += CutLengthOf(path);
    x = path.Pieces.back().X;
    y = path.Pieces.back().Y;
  }
  report.Contours = static_cast<std::int64_t>(ordered.size());
  report.IdleTravel = best_travel;
  return ordered;
}

}  // namespace kerflow
