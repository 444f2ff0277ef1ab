// The builder of chains, shared by the files that hold its steps: the
// pieces and their points (chains.cpp), the walks that join them
// (chain_walks.cpp), and the specks and slivers cut within other chains
// (chain_attachments.cpp). Not for use outside cut-ready order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "convert/cut_order/chains.h"
#include "convert/cut_order/piece_geometry.h"
#include "convert/cut_order/point_clusters.h"

namespace kerflow::chain_building {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The clusters of a piece's ends. Pieces are numbered in the paths' order.
struct TEdge {
  std::uint32_t From = 0;
  std::uint32_t To = 0;
};

inline bool Near(double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  return dx * dx + dy * dy <= kJoinTolerance * kJoinTolerance;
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
  // The paths' pieces are let go path by path once they are all read.
  explicit ChainBuilder(std::vector<TPath>& paths) : paths_(paths) {}
  std::vector<TChain> Build();

 private:
  // The path of piece `e`.
  std::uint32_t PathOf(std::uint32_t e) const {
    return static_cast<std::uint32_t>(
        std::upper_bound(first_edge_.begin(), first_edge_.end(), e) -
        first_edge_.begin() - 1);
  }
  const TPathPiece& PieceOf(std::uint32_t e) const {
    const std::uint32_t p = PathOf(e);
    return paths_[p].Pieces[e - first_edge_[p]];
  }
  TSpan SpanOf(std::uint32_t e) const {
    const std::uint32_t p = PathOf(e);
    const TPath& path = paths_[p];
    const std::uint32_t i = e - first_edge_[p];
    TSpan span;
    span.X0 = i == 0 ? path.StartX : path.Pieces[i - 1].X;
    span.Y0 = i == 0 ? path.StartY : path.Pieces[i - 1].Y;
    span.Piece = path.Pieces[i];
    return span;
  }
  void SplitIntoEdges();
  // The piece is read for the last time: once no piece of its path is left
  // to read, the path's pieces are let go, so that a piece is held in a
  // path or in a chain but seldom in both.
  void Release(std::uint32_t e) {
    const std::uint32_t p = PathOf(e);
    if (--pending_[p] == 0) std::vector<TPathPiece>().swap(paths_[p].Pieces);
  }
  // The walks' own tables, let go once every piece is in a chain.
  void ReleaseWalkState();
  // A piece whose ends meet is a full circle, an arc all but closed, or a
  // piece too short to cut. Each circle is a chain of its own; the same
  // circle drawn twice is cut once.
  void SortOutLoops();
  void BuildAdjacency();
  std::uint32_t Other(std::uint32_t e, std::uint32_t n) const {
    return edges_[e].From == n ? edges_[e].To : edges_[e].From;
  }
  // Pieces between the same two points are compared where their lower
  // point gathers them; the earliest of equal pieces is kept.
  void DropDuplicates();
  // The earliest piece at the point not cut yet, or kNone.
  std::uint32_t NextUnused(std::uint32_t n);
  // The piece a walk takes next at `at`: one that leads back to the walk's
  // start first, then the earliest.
  std::uint32_t Choose(std::uint32_t at, std::uint32_t start);
  // The earliest piece not cut yet between two points, one of them crowded
  // (more than kScannedPieces pieces meet there), or kNone. Where many
  // pieces meet, looking through all of them at every step would cost the
  // square of their number.
  std::uint32_t UnusedBetween(std::uint32_t a, std::uint32_t b);
  static std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? std::uint64_t{a} << 32 | b : std::uint64_t{b} << 32 | a;
  }
  // Walks from `start` along unused pieces, `first` first, until no piece
  // is left at the point reached or the walk is back at its start. A walk
  // that ends elsewhere leaves each loop it went round on the way (a point
  // passed twice) as a closed chain of its own, so that a closed outline
  // stays closed whatever hangs off it.
  void Walk(std::uint32_t start, std::uint32_t first);
  std::size_t Nodes() const { return node_count_; }
  std::uint32_t PiecesAt(std::uint32_t n) const {
    return offsets_[n + 1] - offsets_[n];
  }
  // Where every point joins an even number of pieces, the pieces that hang
  // together are one closed chain, however often it passes a point: the
  // circuit through all of them (each detour that a walk left behind is
  // taken where the walk passed its start), begun with `first` as drawn.
  void Circuit(std::uint32_t first);
  // An open run no longer than twice the tolerance that hangs off other
  // pieces (a polyline drawn a hair past its own start, say) would cost a
  // pierce of its own; it is cut out and back within a chain that passes
  // the point it hangs off.
  bool Sliver() const;
  // The spans [from, to) as one chain. Each piece starts where the one
  // before it ends, which moves an arc's start by up to the tolerance; an
  // arc so short that the move would turn it the other way round is cut
  // straight instead.
  void Emit(const std::vector<TSpan>& spans,
            const std::vector<std::uint32_t>& ids,
            const std::vector<std::uint32_t>& nodes, std::size_t from,
            std::size_t to, bool closed);
  // A piece too short to join anything, or a sliver, is cut within a chain
  // that passes its point: a speck as it is, a sliver out and back, each
  // piece straight (none is longer than twice the tolerance) and the last
  // ending where the chain goes on. Where no chain passes, a sliver is cut
  // on its own, and one speck of the point is.
  void SpliceAttachments();
  void EmitSpeck(const TAttachment& a);
  void EmitLoop(std::uint32_t e);

  static constexpr std::uint32_t kScannedPieces = 32;
  struct TPiecesBetween {
    std::vector<std::uint32_t> Pieces;  // in the file's order
    std::size_t Next = 0;               // none before it is left
  };

  std::vector<TPath>& paths_;
  std::vector<std::uint32_t> pending_;  // pieces of each path not read yet
  // The first piece of each path, for every path, then the number of
  // pieces: 4 bytes a path, not 8 a piece.
  std::vector<std::uint32_t> first_edge_;
  std::size_t node_count_ = 0;  // the points the pieces meet at
  std::vector<TEdge> edges_;
  std::vector<bool> used_;  // cut, left out, or a loop
  std::vector<std::uint32_t> loops_;
  std::vector<std::uint32_t> loop_points_;  // where the circles start
  std::vector<TAttachment> attachments_;
  // The points of each chain's vertices: chain c's from vertex_from_[c] up
  // to vertex_from_[c + 1], in one table.
  std::vector<std::uint32_t> vertex_nodes_;
  std::vector<std::uint32_t> vertex_from_{0};
  std::vector<std::uint32_t> offsets_;
  std::vector<std::uint32_t> adjacent_;
  std::vector<std::uint32_t> cursor_;
  std::vector<std::uint32_t> remaining_;
  // Block by block, so that growing never holds two copies.
  std::deque<TChain> chains_;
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
  std::unordered_map<std::uint64_t, TPiecesBetween> between_;
  bool between_built_ = false;
};

}  // namespace kerflow::chain_building
