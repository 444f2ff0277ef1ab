#include "convert/cut_order/chains.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "convert/cut_order/piece_geometry.h"
#include "convert/cut_order/point_clusters.h"

namespace kerflow {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// A piece by its place in the paths, and the clusters of its ends.
struct TEdge {
  std::uint32_t PathIndex = 0;
  std::uint32_t PieceIndex = 0;
  std::uint32_t From = 0;
  std::uint32_t To = 0;
};

bool Near(double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  return dx * dx + dy * dy <= kJoinTolerance * kJoinTolerance;
}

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

class ChainBuilder {
 public:
  explicit ChainBuilder(const std::vector<TPath>& paths) : paths_(paths) {}

  std::vector<TChain> Build() {
    SplitIntoEdges();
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
    for (std::uint32_t e = 0; e < edges_.size(); ++e) {
      if (!used_[e]) Walk(edges_[e].From, e);
    }
    for (const std::uint32_t e : loops_) EmitLoop(e);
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

 private:
  const TPathPiece& PieceOf(const TEdge& e) const {
    return paths_[e.PathIndex].Pieces[e.PieceIndex];
  }

  TSpan SpanOf(const TEdge& e) const {
    const TPath& path = paths_[e.PathIndex];
    TSpan span;
    span.X0 = e.PieceIndex == 0 ? path.StartX : path.Pieces[e.PieceIndex - 1].X;
    span.Y0 = e.PieceIndex == 0 ? path.StartY : path.Pieces[e.PieceIndex - 1].Y;
    span.Piece = path.Pieces[e.PieceIndex];
    return span;
  }

  void SplitIntoEdges() {
    std::size_t count = 0;
    for (const auto& path : paths_) count += path.Pieces.size();
    edges_.reserve(count);
    ends_.Reserve(count + paths_.size());
    for (std::uint32_t p = 0; p < paths_.size(); ++p) {
      std::uint32_t at = ends_.Add(paths_[p].StartX, paths_[p].StartY);
      std::uint32_t i = 0;
      for (const auto& piece : paths_[p].Pieces) {
        TEdge e;
        e.PathIndex = p;
        e.PieceIndex = i++;
        e.From = at;
        e.To = at = ends_.Add(piece.X, piece.Y);
        edges_.push_back(e);
      }
    }
    used_.assign(edges_.size(), false);
  }

  // A piece whose ends meet is a full circle, an arc all but closed, or a
  // piece too short to cut. Each circle is a chain of its own; the same
  // circle drawn twice is cut once.
  void SortOutLoops() {
    PointClusters centres(kJoinTolerance);
    std::vector<std::uint32_t> first_at_centre;
    std::vector<std::uint32_t> next_at_centre(edges_.size(), kNone);
    for (std::uint32_t e = 0; e < edges_.size(); ++e) {
      const TEdge& edge = edges_[e];
      if (edge.From != edge.To) continue;
      used_[e] = true;
      const TSpan span = SpanOf(edge);
      if (!span.Piece.Arc || LengthOf(span) <= kJoinTolerance) continue;
      const std::uint32_t c =
          centres.Add(span.Piece.CenterX, span.Piece.CenterY);
      if (c == first_at_centre.size()) first_at_centre.push_back(kNone);
      const double radius = RadiusOf(span);
      bool duplicate = false;
      for (std::uint32_t o = first_at_centre[c]; o != kNone && !duplicate;
           o = next_at_centre[o]) {
        duplicate =
            std::fabs(RadiusOf(SpanOf(edges_[o])) - radius) <= kJoinTolerance;
      }
      if (duplicate) continue;
      next_at_centre[e] = first_at_centre[c];
      first_at_centre[c] = e;
      loops_.push_back(e);
    }
  }

  void BuildAdjacency() {
    const std::size_t nodes = ends_.Count();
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

  std::uint32_t Other(std::uint32_t e, std::uint32_t n) const {
    return edges_[e].From == n ? edges_[e].To : edges_[e].From;
  }

  // Pieces between the same two points are compared where their lower
  // point gathers them; the earliest of equal pieces is kept.
  void DropDuplicates() {
    std::vector<std::uint32_t> here;
    for (std::uint32_t n = 0; n < remaining_.size(); ++n) {
      here.clear();
      for (std::uint32_t i = offsets_[n]; i < offsets_[n + 1]; ++i) {
        if (Other(adjacent_[i], n) > n) here.push_back(adjacent_[i]);
      }
      if (here.size() < 2) continue;
      std::sort(here.begin(), here.end(),
                [&](std::uint32_t a, std::uint32_t b) {
                  const std::uint32_t oa = Other(a, n);
                  const std::uint32_t ob = Other(b, n);
                  return oa != ob ? oa < ob : a < b;
                });
      for (std::size_t i = 0; i < here.size(); ++i) {
        const std::uint32_t e = here[i];
        for (std::size_t j = i; j-- > 0 && Other(here[j], n) == Other(e, n);) {
          const TEdge& other = edges_[here[j]];
          if (!used_[here[j]] &&
              SamePiece(other, PieceOf(other), edges_[e], PieceOf(edges_[e]))) {
            used_[e] = true;
            --remaining_[edges_[e].From];
            --remaining_[edges_[e].To];
            break;
          }
        }
      }
    }
  }

  std::uint32_t NextUnused(std::uint32_t n) {
    while (cursor_[n] < offsets_[n + 1] && used_[adjacent_[cursor_[n]]])
      ++cursor_[n];
    return cursor_[n] < offsets_[n + 1] ? adjacent_[cursor_[n]] : kNone;
  }

  std::uint32_t Choose(std::uint32_t at, std::uint32_t start) {
    if (remaining_[at] > 1 && at != start) {
      for (std::uint32_t i = cursor_[at]; i < offsets_[at + 1]; ++i) {
        const std::uint32_t e = adjacent_[i];
        if (!used_[e] && Other(e, at) == start) return e;
      }
    }
    return NextUnused(at);
  }

  // Walks from `start` along unused pieces, `first` first, until no piece
  // is left at the point reached or the walk is back at its start. A walk
  // that comes back to a point it passed has gone round a loop: the loop
  // becomes a closed chain of its own and the walk goes on from there.
  void Walk(std::uint32_t start, std::uint32_t first) {
    spans_.clear();
    nodes_.clear();
    edge_ids_.clear();
    nodes_.push_back(start);
    place_[start] = 0;
    std::uint32_t at = start;
    std::uint32_t e = first;
    for (;;) {
      const TEdge& edge = edges_[e];
      used_[e] = true;
      --remaining_[edge.From];
      --remaining_[edge.To];
      const TSpan span = SpanOf(edge);
      spans_.push_back(edge.From == at ? span : Reversed(span));
      edge_ids_.push_back(e);
      at = Other(e, at);
      if (at == start) break;
      if (place_[at] != kNone) {
        const std::uint32_t from = place_[at];
        Emit(from, spans_.size(), true);
        for (std::size_t i = from + 1; i < nodes_.size(); ++i)
          place_[nodes_[i]] = kNone;
        spans_.resize(from);
        edge_ids_.resize(from);
        nodes_.resize(from + 1);
      } else {
        place_[at] = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(at);
      }
      e = Choose(at, start);
      if (e == kNone) break;
    }
    const TPathPiece& last = spans_.back().Piece;
    const bool closed =
        at == start || Near(last.X, last.Y, spans_[0].X0, spans_[0].Y0);
    if (closed || !Sliver(start, at)) Emit(0, spans_.size(), closed);
    for (const std::uint32_t n : nodes_) place_[n] = kNone;
  }

  // An open run no longer than twice the tolerance that hangs off other
  // pieces (a polyline drawn a hair past its own start, say) lies within
  // that of what is cut anyway; cutting it would cost a pierce.
  bool Sliver(std::uint32_t start, std::uint32_t end) const {
    const auto pieces_at = [this](std::uint32_t n) {
      return offsets_[n + 1] - offsets_[n];
    };
    if (pieces_at(start) < 2 && pieces_at(end) < 2) return false;
    double length = 0;
    for (const TSpan& span : spans_) {
      length += LengthOf(span);
      if (length > 2 * kJoinTolerance) return false;
    }
    return true;
  }

  // The spans [from, to) of the walk as one chain.
  void Emit(std::size_t from, std::size_t to, bool closed) {
    TChain chain;
    chain.Closed = closed;
    chain.FileOrder = edge_ids_[from];
    chain.Path.Layer = paths_[edges_[edge_ids_[from]].PathIndex].Layer;
    chain.Path.StartX = spans_[from].X0;
    chain.Path.StartY = spans_[from].Y0;
    chain.Path.Pieces.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
      chain.Path.Pieces.push_back(spans_[i].Piece);
      chain.FileOrder = std::min<std::size_t>(chain.FileOrder, edge_ids_[i]);
    }
    if (closed) {
      chain.Path.Pieces.back().X = chain.Path.StartX;
      chain.Path.Pieces.back().Y = chain.Path.StartY;
    }
    chains_.push_back(std::move(chain));
  }

  void EmitLoop(std::uint32_t e) {
    const TEdge& edge = edges_[e];
    const TSpan span = SpanOf(edge);
    TChain chain;
    chain.FileOrder = e;
    chain.Closed = true;
    chain.Path.Layer = paths_[edge.PathIndex].Layer;
    chain.Path.StartX = span.X0;
    chain.Path.StartY = span.Y0;
    chain.Path.Pieces.push_back(span.Piece);
    // An arc all but closed is cut as the full circle.
    chain.Path.Pieces.back().X = span.X0;
    chain.Path.Pieces.back().Y = span.Y0;
    chains_.push_back(std::move(chain));
  }

  const std::vector<TPath>& paths_;
  PointClusters ends_{kJoinTolerance};
  std::vector<TEdge> edges_;
  std::vector<bool> used_;  // cut, left out, or a loop
  std::vector<std::uint32_t> loops_;
  std::vector<std::uint32_t> offsets_;
  std::vector<std::uint32_t> adjacent_;
  std::vector<std::uint32_t> cursor_;
  std::vector<std::uint32_t> remaining_;
  std::vector<TChain> chains_;
  // The walk under way: its spans, the pieces they come from, the points it
  // passed, and each point's place among them.
  std::vector<TSpan> spans_;
  std::vector<std::uint32_t> edge_ids_;
  std::vector<std::uint32_t> nodes_;
  std::vector<std::uint32_t> place_;
};

}  // namespace

std::vector<TChain> JoinIntoChains(const std::vector<TPath>& paths) {
  return ChainBuilder(paths).Build();
}

}  // namespace kerflow
