// Full circles, and the specks and slivers that are cut within a chain
// passing their point.
#include <algorithm>

#include "convert/cut_order/chain_builder.h"

namespace kerflow::chain_building {

// Runs once every chain has its vertices. Each attachment's point is claimed by the
// lowest-numbered chain passing it, then the attachment is spliced into that chain or cut on its
// own.
void ChainBuilder::SpliceAttachments() {
  std::vector<std::uint32_t> passing(Nodes(), kNone);
  std::vector<std::uint32_t> vertex(Nodes(), 0);
  // Marks each point some attachment hangs off. kNone - 1 means wanted but not yet passed; a point
  // no chain claims keeps that value, which the test against chains_.size() below treats as passed
  // by no chain.
  for (const TAttachment& a : attachments_) passing[a.Point] = kNone - 1;
  for (std::uint32_t c = 0; c + 1 < vertex_from_.size(); ++c) {
    const std::uint32_t first = vertex_from_[c];
    for (std::uint32_t k = 0; first + k < vertex_from_[c + 1]; ++k) {
      const std::uint32_t n = vertex_nodes_[first + k];
      // The first chain to pass a wanted point, at its first vertex there, claims it; later
      // vertices and chains leave it.
      if (passing[n] != kNone - 1) continue;
      passing[n] = c;
      vertex[n] = k;
    }
  }
  // Into each chain from its last vertex back, so that places hold.
  std::vector<std::uint32_t> order(attachments_.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(
      order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t pa = attachments_[a].Point;
        const std::uint32_t pb = attachments_[b].Point;
        // Orders by chain, then vertex from high to low. With attachments at vertices 2 and 5 of
        // one chain, 5 goes in first, so vertex 2 still names piece 2's start.
        return passing[pa] != passing[pb] ? passing[pa] < passing[pb]
                                          : vertex[pa] > vertex[pb];
      });
  // A circle that starts at the point covers a speck there.
  std::vector<bool> lone_speck_cut(Nodes(), false);
  // Circles add no vertices, so no chain passes their start points; marking those points here
  // stops a speck there from being cut as well.
  for (const std::uint32_t n : loop_points_) lone_speck_cut[n] = true;
  for (const std::uint32_t i : order) {
    TAttachment& a = attachments_[i];
    const std::uint32_t c = passing[a.Point];
    if (c >= chains_.size()) {
      // A sliver no chain passes is cut as an open chain of its own, its spans as walked.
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
    // Vertex k is where piece k starts: the chain's start for k = 0, else the end of piece k - 1.
    // An open chain's last vertex has k equal to the piece count, so the splice goes at the end.
    const double x = k == 0 ? path.StartX : path.Pieces[k - 1].X;
    const double y = k == 0 ? path.StartY : path.Pieces[k - 1].Y;
    std::vector<TPathPiece> pieces;
    for (const TSpan& span : a.Spans) {
      TPathPiece piece = span.Piece;
      piece.Arc = false;
      pieces.push_back(piece);
    }
    // The run ends exactly on the vertex, not on its drawn end, so the chain goes on from its own
    // point with no gap.
    pieces.back().X = x;
    pieces.back().Y = y;
    path.Pieces.insert(path.Pieces.begin() + k, pieces.begin(), pieces.end());
    // The chain keeps the earliest file order of all it holds.
    chains_[c].FileOrder = std::min(chains_[c].FileOrder, a.FileOrder);
  }
}

// A speck no chain passes becomes a chain of one piece. No vertices are added, since the vertex
// tables have been read by the time this runs.
void ChainBuilder::EmitSpeck(const TAttachment& a) {
  TChain chain;
  chain.FileOrder = a.FileOrder;
  chain.Path.Layer =
      paths_[PathOf(static_cast<std::uint32_t>(a.FileOrder))].Layer;
  chain.Path.StartX = a.Spans[0].X0;
  chain.Path.StartY = a.Spans[0].Y0;
  chain.Path.Pieces.push_back(a.Spans[0].Piece);
  chains_.push_back(std::move(chain));
}

// A circle takes one vertex_from_ entry with no vertices, keeping chain c's range at
// vertex_from_[c] to vertex_from_[c + 1].
void ChainBuilder::EmitLoop(std::uint32_t e) {
  // Nothing is spliced into a circle.
  vertex_from_.push_back(static_cast<std::uint32_t>(vertex_nodes_.size()));
  const TSpan span = SpanOf(e);
  // The span is copied before the release, which can free the pieces of the piece's path.
  Release(e);
  TChain chain;
  chain.FileOrder = e;
  chain.Closed = true;
  chain.Path.Layer = paths_[PathOf(e)].Layer;
  chain.Path.StartX = span.X0;
  chain.Path.StartY = span.Y0;
  chain.Path.Pieces.push_back(span.Piece);
  // An arc all but closed is cut as the full circle.
  chain.Path.Pieces.back().X = span.X0;
  chain.Path.Pieces.back().Y = span.Y0;
  chains_.push_back(std::move(chain));
}

}  // namespace kerflow::chain_building
