// The walks that join pieces into chains: open runs from their loose ends
// with their loops peeled off, and circuits where every point is even.
#include <algorithm>
#include <cmath>

#include "convert/cut_order/chain_builder.h"

namespace kerflow::chain_building {
namespace {

// True when the arc `moved`, the arc `drawn` with its ends moved a little,
// turns the other way round: only an arc whose ends are close can.
bool Turned(const TSpan& moved, const TSpan& drawn) {
  // Ends left where they were drawn cannot turn the arc.
  if (moved.X0 == drawn.X0 && moved.Y0 == drawn.Y0 &&
      moved.Piece.X == drawn.Piece.X && moved.Piece.Y == drawn.Piece.Y) {
    return false;
  }
  const double dx = drawn.Piece.X - drawn.X0;
  const double dy = drawn.Piece.Y - drawn.Y0;
  // Only chords up to four tolerances long are checked. With tolerance t, a chord of 3t (9t² ≤
  // 16t²) is compared; one of 5t is not.
  if (dx * dx + dy * dy > 16 * kJoinTolerance * kJoinTolerance) return false;
  // Turned when the two sweeps differ by more than half a turn.
  return std::fabs(SweepOf(moved) - SweepOf(drawn)) > kTwoPi / 2;
}

}  // namespace

// The cursor only moves forward; since used_ is never reset, each slot at n is skipped at most
// once over all calls.
std::uint32_t ChainBuilder::NextUnused(std::uint32_t n) {
  while (cursor_[n] < offsets_[n + 1] && used_[adjacent_[cursor_[n]]])
    ++cursor_[n];
  return cursor_[n] < offsets_[n + 1] ? adjacent_[cursor_[n]] : kNone;
}

std::uint32_t ChainBuilder::Choose(std::uint32_t at, std::uint32_t start) {
  // There is a choice only while more than one piece is left at `at`; with one left, NextUnused
  // finds it.
  if (remaining_[at] > 1 && at != start) {
    if (PiecesAt(at) > kScannedPieces) {
      const std::uint32_t e = UnusedBetween(at, start);
      if (e != kNone) return e;
    } else {
      // Slots before cursor_[at] all hold used pieces, so the scan starts at the cursor.
      for (std::uint32_t i = cursor_[at]; i < offsets_[at + 1]; ++i) {
        const std::uint32_t e = adjacent_[i];
        if (!used_[e] && Other(e, at) == start) return e;
      }
    }
  }
  return NextUnused(at);
}

std::uint32_t ChainBuilder::UnusedBetween(std::uint32_t a, std::uint32_t b) {
  // Built at the first call only. Pieces already used by then are left out; since used_ is never
  // reset, none of them could be returned later.
  if (!between_built_) {
    between_built_ = true;
    // Once, for the crowded points only: each pair of points with the
    // pieces between them, in the file's order.
    for (std::uint32_t e = 0; e < edges_.size(); ++e) {
      const TEdge& edge = edges_[e];
      if (used_[e] || (PiecesAt(edge.From) <= kScannedPieces &&
                       PiecesAt(edge.To) <= kScannedPieces)) {
        continue;
      }
      // PairKey puts the lower point first, so pieces a to b and b to a share one entry.
      between_[PairKey(edge.From, edge.To)].Pieces.push_back(e);
    }
  }
  const auto found = between_.find(PairKey(a, b));
  if (found == between_.end()) return kNone;
  TPiecesBetween& pieces = found->second;
  // Next only moves forward, like cursor_, past pieces used since the last call.
  while (pieces.Next < pieces.Pieces.size() &&
         used_[pieces.Pieces[pieces.Next]]) {
    ++pieces.Next;
  }
  return pieces.Next < pieces.Pieces.size() ? pieces.Pieces[pieces.Next]
                                            : kNone;
}

void ChainBuilder::Walk(std::uint32_t start, std::uint32_t first) {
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
    const TSpan span = SpanOf(e);
    Release(e);
    // A piece met at its To end is run backwards, so each span starts where the walk stands.
    spans_.push_back(edge.From == at ? span : Reversed(span));
    edge_ids_.push_back(e);
    at = Other(e, at);
    nodes_.push_back(at);
    if (at == start) break;
    e = Choose(at, start);
    if (e == kNone) break;
  }
  const TPathPiece& last = spans_.back().Piece;
  // A walk ending within the join tolerance of its start is cut as closed too.
  if (at == start || Near(last.X, last.Y, spans_[0].X0, spans_[0].Y0)) {
    Emit(spans_, edge_ids_, nodes_, 0, spans_.size(), true);
    return;
  }
  // Peel the loops off the open walk.
  kept_spans_.clear();
  kept_ids_.clear();
  // place_ is kNone for every point outside this method; the start sits at place 0.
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
    // A point met again closes a loop. For points A B C B D, at the span C to B, B is at place 1,
    // so B to C and C to B go out as a closed chain; the kept run shrinks back to A to B and goes
    // on to D.
    const std::uint32_t from = place_[n];
    Emit(kept_spans_, kept_ids_, kept_nodes_, from, kept_spans_.size(), true);
    for (std::size_t k = from + 1; k < kept_nodes_.size(); ++k)
      place_[kept_nodes_[k]] = kNone;
    kept_spans_.resize(from);
    kept_ids_.resize(from);
    kept_nodes_.resize(from + 1);
  }
  // Resets place_ to kNone for the next walk.
  for (const std::uint32_t n : kept_nodes_) place_[n] = kNone;
  // Nothing open is left when every span went into a loop.
  if (kept_spans_.empty()) return;
  const std::uint32_t end = kept_nodes_.back();
  if (!Sliver()) {
    Emit(kept_spans_, kept_ids_, kept_nodes_, 0, kept_spans_.size(), false);
    return;
  }
  // The sliver is cut out and back from the point where it hangs off.
  TAttachment a;
  // The attachment's file order is that of the kept run's first piece.
  a.FileOrder = kept_ids_.front();
  // The sliver hangs off its end when other pieces meet there, else off its start.
  const bool at_end = PiecesAt(end) >= 2;
  a.Point = at_end ? end : start;
  std::vector<TSpan> out(kept_spans_);
  // Reversed so the spans run outward from the point.
  if (at_end) {
    std::reverse(out.begin(), out.end());
    for (TSpan& span : out) span = Reversed(span);
  }
  a.Spans = out;
  // Then the way back, so the run ends on the point: a sliver hanging off B with far end A gives B
  // to A, then A to B.
  for (auto it = out.rbegin(); it != out.rend(); ++it)
    a.Spans.push_back(Reversed(*it));
  // Kept whole in case nothing passes the point.
  a.Whole = kept_spans_;
  a.WholeIds = kept_ids_;
  a.WholeNodes = kept_nodes_;
  attachments_.push_back(std::move(a));
}

// The steps go on a stack while unused pieces lead on. A point with none left pops its step into
// the output, so the circuit comes out backwards, with each detour placed where the main loop
// passed its start point.
void ChainBuilder::Circuit(std::uint32_t first) {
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
    // `first` is forced as the first step only; later steps take the earliest unused piece.
    const std::uint32_t e = next != kNone ? next : NextUnused(at);
    next = kNone;
    if (e == kNone) {
      // The bottom step has no piece. nodes_ takes the point the popped span starts from, which is
      // the step below it.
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
    const TSpan span = SpanOf(e);
    Release(e);
    stack.push_back(
        TStep{Other(e, at), e, edge.From == at ? span : Reversed(span)});
  }
  // Reversing puts `first` first, run from its From end as drawn, and pairs each span with the
  // point it starts at.
  std::reverse(spans_.begin(), spans_.end());
  std::reverse(edge_ids_.begin(), edge_ids_.end());
  std::reverse(nodes_.begin(), nodes_.end());
  Emit(spans_, edge_ids_, nodes_, 0, spans_.size(), true);
}

bool ChainBuilder::Sliver() const {
  // A run with neither end meeting another piece hangs off nothing, so it is not a sliver.
  if (PiecesAt(kept_nodes_.front()) < 2 && PiecesAt(kept_nodes_.back()) < 2)
    return false;
  double length = 0;
  for (const TSpan& span : kept_spans_) {
    length += LengthOf(span);
    // Stops as soon as the sum passes twice the tolerance.
    if (length > 2 * kJoinTolerance) return false;
  }
  return true;
}

void ChainBuilder::Emit(const std::vector<TSpan>& spans,
                        const std::vector<std::uint32_t>& ids,
                        const std::vector<std::uint32_t>& nodes,
                        std::size_t from, std::size_t to, bool closed) {
  // A closed chain's vertices are its pieces' starts, its end being its start again; an open chain
  // also adds its end point, nodes[to].
  vertex_nodes_.insert(vertex_nodes_.end(), nodes.begin() + from,
                       nodes.begin() + to);
  if (!closed) vertex_nodes_.push_back(nodes[to]);
  // One entry per chain keeps chain c's vertices at vertex_from_[c] to vertex_from_[c + 1] for
  // SpliceAttachments.
  vertex_from_.push_back(static_cast<std::uint32_t>(vertex_nodes_.size()));
  TChain chain;
  chain.Closed = closed;
  chain.FileOrder = ids[from];
  chain.Path.Layer = paths_[PathOf(ids[from])].Layer;
  chain.Path.StartX = spans[from].X0;
  chain.Path.StartY = spans[from].Y0;
  chain.Path.Pieces.reserve(to - from);
  TSpan moved;
  moved.X0 = chain.Path.StartX;
  moved.Y0 = chain.Path.StartY;
  for (std::size_t i = from; i < to; ++i) {
    moved.Piece = spans[i].Piece;
    // The last piece of a closed chain ends exactly at its start, closing any gap within the
    // tolerance.
    if (closed && i + 1 == to) {
      moved.Piece.X = chain.Path.StartX;
      moved.Piece.Y = chain.Path.StartY;
    }
    // Compared with the drawn span, so an arc that its moved ends would turn the other way round
    // is cut straight.
    if (moved.Piece.Arc && Turned(moved, spans[i])) moved.Piece.Arc = false;
    chain.Path.Pieces.push_back(moved.Piece);
    chain.FileOrder = std::min<std::size_t>(chain.FileOrder, ids[i]);
    // The next piece starts where this moved one ends, not where it was drawn.
    moved.X0 = moved.Piece.X;
    moved.Y0 = moved.Piece.Y;
  }
  chains_.push_back(std::move(chain));
}

}  // namespace kerflow::chain_building
