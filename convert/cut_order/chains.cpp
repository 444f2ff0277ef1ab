// The pieces of the paths and the points they meet at: splitting, full
// circles and specks, the pieces at each point, and pieces drawn twice.
#include "convert/cut_order/chains.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "convert/cut_order/chain_builder.h"
#include "convert/cut_order/freed_memory.h"

namespace kerflow::chain_building {
namespace {

// Two pieces between the same two points are one when both are straight,
// or both are arcs about the same centre turning the same way between them.
bool SamePiece(const TEdge& a, const TPathPiece& pa, const TEdge& b,
               const TPathPiece& pb) {
  if (pa.Arc != pb.Arc) return false;
  if (!pa.Arc) return true;
  const bool a_forward = a.From < a.To;
  const bool b_forward = b.From < b.To;
  if ((pa.Clockwise == pb.Clockwise) != (a_forward == b_forward)) return false;
  return Near(pa.CenterX, pa.CenterY, pb.CenterX, pb.CenterY);
}

}  // namespace

std::vector<TChain> ChainBuilder::Build() {
  SplitIntoEdges();
  ReturnFreedMemory();  // the point clusters, large and used up
  SortOutLoops();
  BuildAdjacency();
  DropDuplicates();
  // Loose ends first, so that open chains are cut end to end; then the
  // other odd points; then what is left, which is closed loops.
  for (std::uint32_t e = 0; e < edges_.size(); ++e) {
    for (const std::uint32_t n : {edges_[e].From, edges_[e].To}) {
      if (!used_[e] && remaining_[n] == 1) Walk(n, e);
    }
  }
  for (std::uint32_t e = 0; e < edges_.size(); ++e) {
    for (const std::uint32_t n : {edges_[e].From, edges_[e].To}) {
      if (!used_[e] && remaining_[n] % 2 == 1) Walk(n, e);
    }
  }
  // Every point left joins an even number of pieces.
  for (std::uint32_t e = 0; e < edges_.size(); ++e) {
    if (!used_[e]) Circuit(e);
  }
  for (const std::uint32_t e : loops_) EmitLoop(e);
  ReleaseWalkState();
  SpliceAttachments();
  attachments_ = std::vector<TAttachment>{};
  vertex_nodes_ = std::vector<std::uint32_t>{};
  vertex_from_ = std::vector<std::uint32_t>{};
  edges_ = std::vector<TEdge>{};
  used_ = std::vector<bool>{};
  paths_ = std::vector<TPath>{};
  // Each piece is in one chain, so no two chains share their earliest.
  std::vector<std::pair<std::size_t, std::uint32_t>> order;
  order.reserve(chains_.size());
  for (std::uint32_t c = 0; c < chains_.size(); ++c)
    order.emplace_back(chains_[c].FileOrder, c);
  std::sort(order.begin(), order.end());
  std::vector<TChain> sorted;
  sorted.reserve(chains_.size());
  for (const auto& [file_order, c] : order)
    sorted.push_back(std::move(chains_[c]));
  return sorted;
}

void ChainBuilder::ReleaseWalkState() {
  offsets_ = std::vector<std::uint32_t>{};
  adjacent_ = std::vector<std::uint32_t>{};
  cursor_ = std::vector<std::uint32_t>{};
  remaining_ = std::vector<std::uint32_t>{};
  place_ = std::vector<std::uint32_t>{};
  between_ = std::unordered_map<std::uint64_t, TPiecesBetween>{};
  spans_ = std::vector<TSpan>{};
  edge_ids_ = std::vector<std::uint32_t>{};
  nodes_ = std::vector<std::uint32_t>{};
  kept_spans_ = std::vector<TSpan>{};
  kept_ids_ = std::vector<std::uint32_t>{};
  kept_nodes_ = std::vector<std::uint32_t>{};
}

void ChainBuilder::SplitIntoEdges() {
  // The clusters are needed only to number the points: let go after.
  PointClusters ends_(kJoinTolerance);
  std::size_t count = 0;
  pending_.reserve(paths_.size());
  first_edge_.reserve(paths_.size() + 1);
  for (const auto& path : paths_) {
    first_edge_.push_back(static_cast<std::uint32_t>(count));
    count += path.Pieces.size();
    pending_.push_back(static_cast<std::uint32_t>(path.Pieces.size()));
  }
  first_edge_.push_back(static_cast<std::uint32_t>(count));
  edges_.reserve(count);
  // A path that ends exactly where it starts (a circle, a closed
  // polyline) ends at its start's cluster without a look.
  const auto back_at_start = [](const TPath& path, const TPathPiece& piece) {
    return &piece == &path.Pieces.back() && piece.X == path.StartX &&
           piece.Y == path.StartY;
  };
  for (const TPath& path : paths_) {
    ends_.Announce(path.StartX, path.StartY);
    for (const auto& piece : path.Pieces) {
      if (!back_at_start(path, piece)) ends_.Announce(piece.X, piece.Y);
    }
  }
  std::size_t listed = 0;  // the points that others may join
  for (const TPath& path : paths_) {
    listed += !ends_.Alone(path.StartX, path.StartY);
    for (const auto& piece : path.Pieces) {
      listed += !back_at_start(path, piece) && !ends_.Alone(piece.X, piece.Y);
    }
  }
  ends_.Reserve(listed);
  for (std::uint32_t p = 0; p < paths_.size(); ++p) {
    const std::uint32_t start = ends_.Add(paths_[p].StartX, paths_[p].StartY);
    std::uint32_t at = start;
    for (const auto& piece : paths_[p].Pieces) {
      TEdge e;
      e.From = at;
      e.To = at =
          back_at_start(paths_[p], piece) ? start : ends_.Add(piece.X, piece.Y);
      edges_.push_back(e);
    }
  }
  node_count_ = ends_.Count();
  used_.assign(edges_.size(), false);
}

void ChainBuilder::SortOutLoops() {
  PointClusters centres(kJoinTolerance);
  // The radii of the circles kept about each centre, so that a circle drawn
  // again is found in a look-up however many circles share the centre.
  std::vector<std::set<double>> radii_at_centre;
  for (std::uint32_t e = 0; e < edges_.size(); ++e) {
    const TEdge& edge = edges_[e];
    if (edge.From != edge.To) continue;
    used_[e] = true;
    const TSpan span = SpanOf(e);
    // An arc whose ends meet is a circle when it goes (all but) round;
    // one that turns less is short enough to lie within the tolerance
    // of the point.
    if (!span.Piece.Arc || LengthOf(span) <= kJoinTolerance ||
        SweepOf(span) <= kTwoPi / 2) {
      TAttachment a;
      a.FileOrder = e;
      a.Point = edge.From;
      a.Spans.push_back(span);
      a.Spans.push_back(Reversed(span));
      attachments_.push_back(std::move(a));
      Release(e);
      continue;
    }
    const std::uint32_t c = centres.Add(span.Piece.CenterX, span.Piece.CenterY);
    if (c == radii_at_centre.size()) radii_at_centre.emplace_back();
    std::set<double>& radii = radii_at_centre[c];
    const double radius = RadiusOf(span);
    const auto nearest = radii.lower_bound(radius - kJoinTolerance);
    if (nearest != radii.end() && *nearest <= radius + kJoinTolerance) {
      Release(e);
      continue;
    }
    radii.insert(radius);
    loops_.push_back(e);
    loop_points_.push_back(edge.From);
  }
}

void ChainBuilder::BuildAdjacency() {
  const std::size_t nodes = Nodes();
  offsets_.assign(nodes + 1, 0);
  for (std::uint32_t e = 0; e < edges_.size(); ++e) {
    if (used_[e]) continue;
    ++offsets_[edges_[e].From + 1];
    ++offsets_[edges_[e].To + 1];
  }
  for (std::size_t n = 0; n < nodes; ++n) offsets_[n + 1] += offsets_[n];
  adjacent_.resize(offsets_[nodes]);
  std::vector<std::uint32_t> fill(offsets_.begin(), offsets_.end() - 1);
  for (std::uint32_t e = 0; e < edges_.size(); ++e) {
    if (used_[e]) continue;
    adjacent_[fill[edges_[e].From]++] = e;
    adjacent_[fill[edges_[e].To]++] = e;
  }
  cursor_.assign(offsets_.begin(), offsets_.end() - 1);
  place_.assign(nodes, kNone);
  remaining_.assign(nodes, 0);
  for (std::size_t n = 0; n < nodes; ++n)
    remaining_[n] = offsets_[n + 1] - offsets_[n];
}

void ChainBuilder::DropDuplicates() {
  std::vector<std::uint32_t> here;
  std::vector<std::uint32_t> kept;  // the distinct pieces to one point
  for (std::uint32_t n = 0; n < remaining_.size(); ++n) {
    here.clear();
    for (std::uint32_t i = offsets_[n]; i < offsets_[n + 1]; ++i) {
      if (Other(adjacent_[i], n) > n) here.push_back(adjacent_[i]);
    }
    if (here.size() < 2) continue;
    std::sort(here.begin(), here.end(), [&](std::uint32_t a, std::uint32_t b) {
      const std::uint32_t oa = Other(a, n);
      const std::uint32_t ob = Other(b, n);
      return oa != ob ? oa < ob : a < b;
    });
    for (std::size_t i = 0; i < here.size(); ++i) {
      const std::uint32_t e = here[i];
      if (i == 0 || Other(here[i - 1], n) != Other(e, n)) kept.clear();
      const bool drawn_before =
          std::any_of(kept.begin(), kept.end(), [&](std::uint32_t k) {
            return SamePiece(edges_[k], PieceOf(k), edges_[e], PieceOf(e));
          });
      if (!drawn_before) {
        kept.push_back(e);
        continue;
      }
      used_[e] = true;
      --remaining_[edges_[e].From];
      --remaining_[edges_[e].To];
      Release(e);
    }
  }
}

}  // namespace kerflow::chain_building

namespace kerflow {

std::vector<TChain> JoinIntoChains(std::vector<TPath> paths) {
  return chain_building::ChainBuilder(paths).Build();
}

}  // namespace kerflow
