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

// True when the arc `moved`, the arc `drawn` with its ends moved a little,
// turns the other way round: only an arc whose ends are close can.
bool Turned(const TSpan& moved, const TSpan& drawn) {
  if (moved.X0 == drawn.X0 && moved.Y0 == drawn.Y0 &&
      moved.Piece.X == drawn.Piece.X && moved.Piece.Y == drawn.Piece.Y) {
    return false;
  }
  const double dx = drawn.Piece.X - drawn.X0;
  const double dy = drawn.Piece.Y - drawn.Y0;
  if (dx * dx + dy * dy > 16 * kJoinTolerance * kJoinTolerance) return false;
  return std::fabs(SweepOf(moved) - SweepOf(drawn)) > kTwoPi / 2;
}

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
  // Specks and slivers, to be cut within a chain that passes their point.
  struct TAttachment {
    std::uint32_t Point = 0;
    std::size_t FileOrder = 0;
    std::vector<TSpan> Spans;  // from the point back to it
    std::vector<TSpan> Whole;  // a sliver as walked
    std::vector<std::uint32_t> WholeIds;
    std::vector<std::uint32_t> WholeNodes;
  };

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
    // Every point left joins an even number of pieces.
    for (std::uint32_t e = 0; e < edges_.size(); ++e) {
      if (!used_[e]) Circuit(e);
    }
    for (const std::uint32_t e : loops_) EmitLoop(e);
    SpliceAttachments();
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
    for (std::uint32_t p = 0; p < paths_.size(); ++p) {
      const std::uint32_t start = ends_.Add(paths_[p].StartX, paths_[p].StartY);
      std::uint32_t at = start;
      std::uint32_t i = 0;
      for (const auto& piece : paths_[p].Pieces) {
        TEdge e;
        e.PathIndex = p;
        e.PieceIndex = i++;
        e.From = at;
        e.To = at = back_at_start(paths_[p], piece)
                        ? start
                        : ends_.Add(piece.X, piece.Y);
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
        continue;
      }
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
      loop_points_.push_back(edge.From);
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
  // that ends elsewhere leaves each loop it went round on the way (a point
  // passed twice) as a closed chain of its own, so that a closed outline
  // stays closed whatever hangs off it.
  void Walk(std::uint32_t start, std::uint32_t first) {
    spans_.clear();
    nodes_.clear();
    edge_ids_.clear();
    nodes_.push_back(start);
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
      nodes_.push_back(at);
      if (at == start) break;
      e = Choose(at, start);
      if (e == kNone) break;
    }
    const TPathPiece& last = spans_.back().Piece;
    if (at == start || Near(last.X, last.Y, spans_[0].X0, spans_[0].Y0)) {
      Emit(spans_, edge_ids_, nodes_, 0, spans_.size(), true);
      return;
    }
    // Peel the loops off the open walk.
    kept_spans_.clear();
    kept_ids_.clear();
    kept_nodes_.assign(1, start);
    place_[start] = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
      kept_spans_.push_back(spans_[i]);
      kept_ids_.push_back(edge_ids_[i]);
      const std::uint32_t n = nodes_[i + 1];
      if (place_[n] == kNone) {
        place_[n] = static_cast<std::uint32_t>(kept_nodes_.size());
        kept_nodes_.push_back(n);
        continue;
      }
      const std::uint32_t from = place_[n];
      Emit(kept_spans_, kept_ids_, kept_nodes_, from, kept_spans_.size(), true);
      for (std::size_t k = from + 1; k < kept_nodes_.size(); ++k)
        place_[kept_nodes_[k]] = kNone;
      kept_spans_.resize(from);
      kept_ids_.resize(from);
      kept_nodes_.resize(from + 1);
    }
    for (const std::uint32_t n : kept_nodes_) place_[n] = kNone;
    if (kept_spans_.empty()) return;
    const std::uint32_t end = kept_nodes_.back();
    if (!Sliver()) {
      Emit(kept_spans_, kept_ids_, kept_nodes_, 0, kept_spans_.size(), false);
      return;
    }
    // The sliver is cut out and back from the point where it hangs off.
    TAttachment a;
    a.FileOrder = kept_ids_.front();
    const bool at_end = PiecesAt(end) >= 2;
    a.Point = at_end ? end : start;
    std::vector<TSpan> out(kept_spans_);
    if (at_end) {
      std::reverse(out.begin(), out.end());
      for (TSpan& span : out) span = Reversed(span);
    }
    a.Spans = out;
    for (auto it = out.rbegin(); it != out.rend(); ++it)
      a.Spans.push_back(Reversed(*it));
    // Kept whole in case nothing passes the point.
    a.Whole = kept_spans_;
    a.WholeIds = kept_ids_;
    a.WholeNodes = kept_nodes_;
    attachments_.push_back(std::move(a));
  }

  std::uint32_t PiecesAt(std::uint32_t n) const {
    return offsets_[n + 1] - offsets_[n];
  }

  // Where every point joins an even number of pieces, the pieces that hang
  // together are one closed chain, however often it passes a point: the
  // circuit through all of them (each detour that a walk left behind is
  // taken where the walk passed its start), begun with `first` as drawn.
  void Circuit(std::uint32_t first) {
    struct TStep {
      std::uint32_t At;    // the point reached
      std::uint32_t Edge;  // the piece that led there
      TSpan Span;          // that piece, run towards At
    };
    std::vector<TStep> stack;
    spans_.clear();
    edge_ids_.clear();
    nodes_.clear();
    const std::uint32_t start = edges_[first].From;
    stack.push_back(TStep{start, kNone, TSpan{}});
    std::uint32_t next = first;
    while (!stack.empty()) {
      const std::uint32_t at = stack.back().At;
      const std::uint32_t e = next != kNone ? next : NextUnused(at);
      next = kNone;
      if (e == kNone) {
        if (stack.back().Edge != kNone) {
          spans_.push_back(stack.back().Span);
          edge_ids_.push_back(stack.back().Edge);
          nodes_.push_back(stack[stack.size() - 2].At);
        }
        stack.pop_back();
        continue;
      }
      const TEdge& edge = edges_[e];
      used_[e] = true;
      --remaining_[edge.From];
      --remaining_[edge.To];
      const TSpan span = SpanOf(edge);
      stack.push_back(
          TStep{Other(e, at), e, edge.From == at ? span : Reversed(span)});
    }
    std::reverse(spans_.begin(), spans_.end());
    std::reverse(edge_ids_.begin(), edge_ids_.end());
    std::reverse(nodes_.begin(), nodes_.end());
    Emit(spans_, edge_ids_, nodes_, 0, spans_.size(), true);
  }

  // An open run no longer than twice the tolerance that hangs off other
  // pieces (a polyline drawn a hair past its own start, say) would cost a
  // pierce of its own; it is cut out and back within a chain that passes
  // the point it hangs off.
  bool Sliver() const {
    if (PiecesAt(kept_nodes_.front()) < 2 && PiecesAt(kept_nodes_.back()) < 2)
      return false;
    double length = 0;
    for (const TSpan& span : kept_spans_) {
      length += LengthOf(span);
      if (length > 2 * kJoinTolerance) return false;
    }
    return true;
  }

  // The spans [from, to) as one chain. Each piece starts where the one
  // before it ends, which moves an arc's start by up to the tolerance; an
  // arc so short that the move would turn it the other way round is cut
  // straight instead.
  void Emit(const std::vector<TSpan>& spans,
            const std::vector<std::uint32_t>& ids,
            const std::vector<std::uint32_t>& nodes, std::size_t from,
            std::size_t to, bool closed) {
    vertex_nodes_.emplace_back(nodes.begin() + from, nodes.begin() + to);
    if (!closed) vertex_nodes_.back().push_back(nodes[to]);
    TChain chain;
    chain.Closed = closed;
    chain.FileOrder = ids[from];
    chain.Path.Layer = paths_[edges_[ids[from]].PathIndex].Layer;
    chain.Path.StartX = spans[from].X0;
    chain.Path.StartY = spans[from].Y0;
    chain.Path.Pieces.reserve(to - from);
    TSpan moved;
    moved.X0 = chain.Path.StartX;
    moved.Y0 = chain.Path.StartY;
    for (std::size_t i = from; i < to; ++i) {
      moved.Piece = spans[i].Piece;
      if (closed && i + 1 == to) {
        moved.Piece.X = chain.Path.StartX;
        moved.Piece.Y = chain.Path.StartY;
      }
      if (moved.Piece.Arc && Turned(moved, spans[i])) moved.Piece.Arc = false;
      chain.Path.Pieces.push_back(moved.Piece);
      chain.FileOrder = std::min<std::size_t>(chain.FileOrder, ids[i]);
      moved.X0 = moved.Piece.X;
      moved.Y0 = moved.Piece.Y;
    }
    chains_.push_back(std::move(chain));
  }

  // A piece too short to join anything, or a sliver, is cut within a chain
  // that passes its point: a speck as it is, a sliver out and back, each
  // piece straight (none is longer than twice the tolerance) and the last
  // ending where the chain goes on. Where no chain passes, a sliver is cut
  // on its own, and one speck of the point is.
  void SpliceAttachments() {
    std::vector<std::uint32_t> passing(ends_.Count(), kNone);
    std::vector<std::uint32_t> vertex(ends_.Count(), 0);
    for (const TAttachment& a : attachments_) passing[a.Point] = kNone - 1;
    for (std::uint32_t c = 0; c < vertex_nodes_.size(); ++c) {
      const auto& nodes = vertex_nodes_[c];
      for (std::uint32_t k = 0; k < nodes.size(); ++k) {
        if (passing[nodes[k]] != kNone - 1) continue;
        passing[nodes[k]] = c;
        vertex[nodes[k]] = k;
      }
    }
    // Into each chain from its last vertex back, so that places hold.
    std::vector<std::uint32_t> order(attachments_.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(
        order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
          const std::uint32_t pa = attachments_[a].Point;
          const std::uint32_t pb = attachments_[b].Point;
          return passing[pa] != passing[pb] ? passing[pa] < passing[pb]
                                            : vertex[pa] > vertex[pb];
        });
    // A circle that starts at the point covers a speck there.
    std::vector<bool> lone_speck_cut(ends_.Count(), false);
    for (const std::uint32_t n : loop_points_) lone_speck_cut[n] = true;
    for (const std::uint32_t i : order) {
      TAttachment& a = attachments_[i];
      const std::uint32_t c = passing[a.Point];
      if (c >= chains_.size()) {
        if (!a.Whole.empty()) {
          Emit(a.Whole, a.WholeIds, a.WholeNodes, 0, a.Whole.size(), false);
        } else if (!lone_speck_cut[a.Point]) {
          lone_speck_cut[a.Point] = true;
          EmitSpeck(a);
        }
        continue;
      }
      TPath& path = chains_[c].Path;
      const std::uint32_t k = vertex[a.Point];
      const double x = k == 0 ? path.StartX : path.Pieces[k - 1].X;
      const double y = k == 0 ? path.StartY : path.Pieces[k - 1].Y;
      std::vector<TPathPiece> pieces;
      for (const TSpan& span : a.Spans) {
        TPathPiece piece = span.Piece;
        piece.Arc = false;
        pieces.push_back(piece);
      }
      pieces.back().X = x;
      pieces.back().Y = y;
      path.Pieces.insert(path.Pieces.begin() + k, pieces.begin(), pieces.end());
      chains_[c].FileOrder = std::min(chains_[c].FileOrder, a.FileOrder);
    }
  }

  void EmitSpeck(const TAttachment& a) {
    TChain chain;
    chain.FileOrder = a.FileOrder;
    chain.Path.Layer = paths_[edges_[a.FileOrder].PathIndex].Layer;
    chain.Path.StartX = a.Spans[0].X0;
    chain.Path.StartY = a.Spans[0].Y0;
    chain.Path.Pieces.push_back(a.Spans[0].Piece);
    chains_.push_back(std::move(chain));
  }

  void EmitLoop(std::uint32_t e) {
    vertex_nodes_.emplace_back();  // nothing is spliced into a circle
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
  std::vector<std::uint32_t> loop_points_;  // where the circles start
  std::vector<TAttachment> attachments_;
  std::vector<std::vector<std::uint32_t>> vertex_nodes_;  // of each chain
  std::vector<std::uint32_t> offsets_;
  std::vector<std::uint32_t> adjacent_;
  std::vector<std::uint32_t> cursor_;
  std::vector<std::uint32_t> remaining_;
  std::vector<TChain> chains_;
  // The walk under way: its spans, the pieces they come from and the points
  // it passed.
  std::vector<TSpan> spans_;
  std::vector<std::uint32_t> edge_ids_;
  std::vector<std::uint32_t> nodes_;
  // The open walk as its loops are peeled off, and each point's place in it.
  std::vector<TSpan> kept_spans_;
  std::vector<std::uint32_t> kept_ids_;
  std::vector<std::uint32_t> kept_nodes_;
  std::vector<std::uint32_t> place_;
};

}  // namespace

std::vector<TChain> JoinIntoChains(const std::vector<TPath>& paths) {
  return ChainBuilder(paths).Build();
}

}  // namespace kerflow
