#include "convert/cut_order/cut_order.h"

#include <cmath>
#include <utility>

#include "convert/cut_order/chains.h"
#include "convert/cut_order/freed_memory.h"
#include "convert/cut_order/layer_filter.h"
#include "convert/cut_order/nesting.h"
#include "convert/cut_order/overlaps.h"
#include "convert/cut_order/piece_geometry.h"
#include "convert/cut_order/sequence.h"
#include "convert/full_geometry/path_writer.h"
#include "convert/program_writer.h"

namespace kerflow {
namespace {

bool Finite(const TPath& path) {
  if (!std::isfinite(path.StartX) || !std::isfinite(path.StartY)) return false;
  for (const auto& p : path.Pieces) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
    if (p.Arc && (!std::isfinite(p.CenterX) || !std::isfinite(p.CenterY)))
      return false;
  }
  return true;
}

// A chain that cuts no more than this is not cut at all (mm).
constexpr double kShortestCut = 0.1;

// Joining lets a piece start where the piece before it ends, which may be
// its own end: such a piece cuts nothing and is left out. A path of one
// arc ending at its start is a full circle.
void DropStillPieces(TPath& path) {
  if (path.Pieces.size() == 1 && path.Pieces[0].Arc) return;
  double x = path.StartX;
  double y = path.StartY;
  std::size_t kept = 0;
  for (const TPathPiece& piece : path.Pieces) {
    if (piece.X == x && piece.Y == y) continue;
    x = piece.X;
    y = piece.Y;
    path.Pieces[kept++] = piece;
  }
  path.Pieces.resize(kept);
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

// A pierce that cuts next to nothing only scars the plate: such a chain
// keeps its start and cuts nothing.
void LeaveStill(TPath& path) {
  TPathPiece still;
  still.X = path.StartX;
  still.Y = path.StartY;
  path.Pieces.assign(1, still);
}

}  // namespace

std::vector<TPath> OrderForCutting(std::vector<TPath> paths,
                                   const std::vector<std::string>& skip_layers,
                                   TCutOrderReport& report, const TPump& pump,
                                   const TKerfOptions& kerf) {
  report = TCutOrderReport{};
  const LayerFilter filter(skip_layers);
  std::size_t kept = 0;
  std::size_t last_skipped = 0;  // paths of one layer come in runs
  for (TPath& path : paths) {
    if (!Finite(path) || path.Pieces.empty()) continue;
    if (filter.Skips(path.Layer)) {
      auto& layers = report.SkippedLayers;
      if (last_skipped >= layers.size() ||
          !SameLayerName(layers[last_skipped].Name, path.Layer)) {
        last_skipped = 0;
        while (last_skipped < layers.size() &&
               !SameLayerName(layers[last_skipped].Name, path.Layer))
          ++last_skipped;
        if (last_skipped == layers.size()) layers.push_back({path.Layer, 0});
      }
      layers[last_skipped].CutLength += CutLengthOf(path);
      continue;
    }
    report.DrawnLength += CutLengthOf(path);
    if (&paths[kept] != &path) paths[kept] = std::move(path);
    ++kept;
  }
  paths.resize(kept);
  if (pump) pump();
  TOverlapLooks looks;
  report.OverlapLength = RemoveOverlaps(paths, pump, &looks);
  report.OverlapsUnchecked = looks.Unchecked;
  ReturnFreedMemory();
  // Joined, nested and ordered on the drawing's own coordinates: pieces
  // that meet in the drawing meet in the program, whatever the rounding.
  std::vector<TChain> chains = JoinIntoChains(std::move(paths));
  ReturnFreedMemory();
  if (pump) pump();
  std::vector<std::uint32_t> surrounding = SurroundingContours(chains, pump);
  TOpenChainReach reach = ContoursReachedByOpenChains(chains, pump);
  std::vector<bool> left_out;  // holes too small for the kerf
  if (kerf.Kerf > 0) {
    CutToSize(chains, surrounding, reach, kerf, report.Kerf, left_out);
    if (pump) pump();
  }
  // From here on the chains stand as the program writes them, so that the
  // orders are compared on the figures the report gives. A chain too short
  // to cut keeps its place in the nesting but cuts nothing.
  for (std::size_t c = 0; c < chains.size(); ++c) {
    TChain& chain = chains[c];
    if (!left_out.empty() && left_out[c]) {
      LeaveStill(chain.Path);
      continue;
    }
    if (CutLengthOf(chain.Path) > kShortestCut) {
      RoundToProgramGrid(chain.Path);
      DropStillPieces(chain.Path);
      if (!chain.Path.Pieces.empty()) continue;
    }
    ++report.Specks;
    LeaveStill(chain.Path);
  }

  // The nearest next contour each time is the rule; the file's order is
  // kept instead where it travels less, made valid where it cuts a contour
  // before one inside it or an open chain after a contour it reaches. The
  // report's figure for the file's order is that valid file order as
  // joined, so the order written never travels more than it. Travel is
  // measured as the report measures the program.
  ReturnFreedMemory();
  std::vector<TCutStep> best = NearestNextOrder(chains, surrounding, pump);
  double best_travel = IdleTravelOf(chains, best);
  const auto consider = [&](std::vector<TCutStep>&& steps) {
    const double travel = IdleTravelOf(chains, steps);
    if (travel < best_travel) {
      best = std::move(steps);
      best_travel = travel;
    }
    return travel;
  };
  report.FileOrderIdleTravel =
      consider(ValidFileOrder(chains, surrounding, reach, false));
  consider(ValidFileOrder(chains, surrounding, reach, true));
  for (const bool nearest_start : {true, false})
    consider(FileOrderWithinRule(chains, surrounding, nearest_start));

  ReturnFreedMemory();  // the search trees of the orders
  std::vector<TPath> ordered;
  ordered.reserve(best.size());
  double x = 0;
  double y = 0;
  for (const TCutStep& step : best) {
    TPath path = Arranged(std::move(chains[step.Chain]), step);
    DropStillPieces(path);
    if (path.Pieces.empty()) continue;  // too short to cut
    if (ordered.empty() || !SamePoint(x, y, path.StartX, path.StartY))
      ++report.Pierces;
    report.IdleTravel += Distance(x, y, path.StartX, path.StartY);
    report.CutLength += CutLengthOf(path);
    x = path.Pieces.back().X;
    y = path.Pieces.back().Y;
    ordered.push_back(std::move(path));
  }
  report.Contours = static_cast<std::int64_t>(ordered.size());
  report.IdleTravel += Distance(x, y, 0, 0);
  return ordered;
}

}  // namespace kerflow
