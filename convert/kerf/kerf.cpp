#include "convert/kerf/kerf.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "convert/kerf/leads.h"
#include "convert/kerf/offset.h"
#include "convert/kerf/span_math.h"

namespace kerflow {
namespace {

std::vector<std::uint32_t> DepthsOf(
    const std::vector<std::uint32_t>& surrounding) {
  constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;
  std::vector<std::uint32_t> depth(surrounding.size(), kUnknown);
  std::vector<std::uint32_t> stack;
  for (std::uint32_t c = 0; c < surrounding.size(); ++c) {
    std::uint32_t k = c;
    while (depth[k] == kUnknown && surrounding[k] != kNoSurrounding) {
      stack.push_back(k);
      k = surrounding[k];
    }
    if (depth[k] == kUnknown) depth[k] = 0;
    std::uint32_t d = depth[k];
    while (!stack.empty()) {
      depth[stack.back()] = ++d;
      stack.pop_back();
    }
  }
  return depth;
}

// The drawn closed contours, by chain; the pieces of chain c are
// Span(from[c]) up to Span(from[c + 1]).
SpanGrid DrawnContours(const std::vector<TChain>& chains, double kerf,
                       std::vector<std::uint32_t>& from) {
  std::vector<TSpan> spans;
  std::vector<std::uint32_t> owners;
  TBox all{0, 0, 0, 0};
  bool first = true;
  from.assign(chains.size() + 1, 0);
  for (std::uint32_t c = 0; c < chains.size(); ++c) {
    from[c] = static_cast<std::uint32_t>(spans.size());
    from[c + 1] = from[c];
    if (!chains[c].Closed) continue;
    const TPath& p = chains[c].Path;
    double x = p.StartX, y = p.StartY;
    for (const TPathPiece& piece : p.Pieces) {
      spans.push_back(TSpan{x, y, piece});
      owners.push_back(c);
      if (first) all = TBox{x, y, x, y};
      first = false;
      ExtendBox(all, spans.back());
      x = piece.X;
      y = piece.Y;
    }
    from[c + 1] = static_cast<std::uint32_t>(spans.size());
  }
  // Cells no shorter than an eighth of the mean piece: thousands of long
  // pieces over one place would otherwise be listed in millions of cells.
  double length = 0;
  for (const TSpan& s : spans) length += LengthOf(s);
  const double mean_piece = length / static_cast<double>(spans.size() + 1);
  const double cell =
      std::max(CellFor(all, spans.size(), kerf), mean_piece / 8);
  return SpanGrid(std::move(spans), std::move(owners), cell);
}

TBox BoundsOf(const TPath& p) {
  TBox box{p.StartX, p.StartY, p.StartX, p.StartY};
  double x = p.StartX, y = p.StartY;
  for (const TPathPiece& piece : p.Pieces) {
    ExtendBox(box, TSpan{x, y, piece});
    x = piece.X;
    y = piece.Y;
  }
  return box;
}

// The drawn outline of a part: pieces `From` up to `To` of the drawing.
struct TOutline {
  const SpanGrid* Drawn = nullptr;
  std::uint32_t From = 0;
  std::uint32_t To = 0;
};

// The search for close parts: its looks at pieces (and at pairs of bounds)
// and the pairs found, each against its limit.
struct TCloseLooks {
  std::size_t Left = 0;   // looks still allowed
  std::size_t Pairs = 0;  // pairs that may still be listed
  bool GaveUp = false;    // a pair was left half compared
  bool Spent() const { return Left == 0 || Pairs == 0; }
  void Take(std::size_t n) { Left = n < Left ? Left - n : 0; }
};

// The pairs of close parts listed at most: each is a position in the
// report, and thousands of parts on one place would make billions.
constexpr std::size_t kMaxClosePairs = std::size_t{1} << 16;
// The budgets grow with the drawn pieces, far beyond what real drawings
// take (a few hundred looks a piece at most), so that only a crowd of
// parts on one place spends them.
constexpr std::uint64_t kBaseLooks = std::uint64_t{1} << 22;
constexpr std::uint64_t kCloseLooksPerPiece = 8192;
constexpr std::uint64_t kLeadLooksPerPiece = 4096;
// And stop growing where a drawing of millions of pieces would still end
// within seconds.
constexpr std::uint64_t kMostCloseLooks = std::uint64_t{1} << 25;
constexpr std::uint64_t kMostLeadLooks = std::uint64_t{1} << 27;

// Where the path of part `a` (leads included) comes nearer the drawn
// outline of part `b` than half the kerf: the first such point. Gives up,
// false, once the looks are spent.
bool ComesNear(const TPath& a, const TOutline& b, const TBox& b_box,
               double half_kerf, TCloseLooks& looks, TKerfSpot& spot) {
  const double step = half_kerf / 2;
  const std::size_t outline_pieces = b.To - b.From;
  double x = a.StartX, y = a.StartY;
  for (const TPathPiece& piece : a.Pieces) {
    const TSpan span{x, y, piece};
    x = piece.X;
    y = piece.Y;
    TBox box{span.X0, span.Y0, span.X0, span.Y0};
    ExtendBox(box, span);
    if (box.MinX > b_box.MaxX + half_kerf ||
        box.MaxX < b_box.MinX - half_kerf ||
        box.MinY > b_box.MaxY + half_kerf || box.MaxY < b_box.MinY - half_kerf)
      continue;
    // A piece of a drawing's size is sampled more sparsely.
    const int steps = static_cast<int>(
        std::clamp(std::ceil(LengthOf(span) / step), 1.0, 1024.0));
    for (int k = 0; k < steps; ++k) {
      if (looks.Spent()) {
        looks.GaveUp = true;
        return false;
      }
      double px = 0, py = 0;
      PointAlong(span, (k + 0.5) / steps, px, py);
      looks.Take(1);
      if (px > b_box.MaxX + half_kerf || px < b_box.MinX - half_kerf ||
          py > b_box.MaxY + half_kerf || py < b_box.MinY - half_kerf)
        continue;
      looks.Take(outline_pieces);
      for (std::uint32_t i = b.From; i < b.To; ++i) {
        const TSpan& s = b.Drawn->Span(i);
        if (ArcDistanceAtLeast(s, px, py) > half_kerf) continue;
        if (DistanceTo(s, px, py) < half_kerf - 1e-6) {
          spot = {px, py};
          return true;
        }
      }
    }
  }
  return false;
}

// The parts (`parts`, with their drawn outlines and bounds) whose paths come
// nearer one another than half the kerf: once for each pair. Returns the
// parts not compared with every neighbour, should the looks run out.
std::int64_t FindCloseParts(const std::vector<TChain>& chains,
                            const std::vector<std::uint32_t>& parts,
                            const std::vector<TOutline>& outlines,
                            const std::vector<TBox>& bounds, double half_kerf,
                            std::size_t budget, std::vector<TKerfSpot>& spots) {
  const double reach = 2 * half_kerf + 1e-6;
  std::vector<std::size_t> by_x(parts.size());
  for (std::size_t k = 0; k < by_x.size(); ++k) by_x[k] = k;
  std::sort(by_x.begin(), by_x.end(), [&](std::size_t p, std::size_t q) {
    return bounds[p].MinX < bounds[q].MinX;
  });
  TCloseLooks looks{budget, kMaxClosePairs};
  for (std::size_t i = 0; i < by_x.size(); ++i) {
    const std::size_t p = by_x[i];
    for (std::size_t j = i + 1; j < by_x.size(); ++j) {
      // Every part from p on may miss a neighbour that comes after it.
      if (looks.Spent()) return static_cast<std::int64_t>(by_x.size() - i);
      looks.Take(1);
      const std::size_t q = by_x[j];
      if (bounds[q].MinX > bounds[p].MaxX + reach) break;
      if (bounds[q].MinY > bounds[p].MaxY + reach ||
          bounds[q].MaxY < bounds[p].MinY - reach)
        continue;
      TKerfSpot spot;
      if (ComesNear(chains[parts[p]].Path, outlines[q], bounds[q], half_kerf,
                    looks, spot) ||
          ComesNear(chains[parts[q]].Path, outlines[p], bounds[p], half_kerf,
                    looks, spot)) {
        spots.push_back(spot);
        --looks.Pairs;
      }
      if (looks.GaveUp) return static_cast<std::int64_t>(by_x.size() - i);
    }
  }
  return 0;
}

}  // namespace

void CutToSize(std::vector<TChain>& chains,
               std::vector<std::uint32_t>& surrounding, TOpenChainReach& reach,
               const TKerfOptions& options, TKerfReport& report,
               std::vector<bool>& left_out) {
  report.Kerf = options.Kerf;
  left_out.assign(chains.size(), false);
  if (!(options.Kerf > 0)) return;
  const double half = options.Kerf / 2;
  const std::vector<std::uint32_t> depth = DepthsOf(surrounding);
  std::vector<std::uint32_t> drawn_from;
  const SpanGrid drawn = DrawnContours(chains, options.Kerf, drawn_from);
  const std::uint64_t pieces = drawn_from.back();
  const std::uint64_t lead_looks =
      options.LeadLooks != 0
          ? options.LeadLooks
          : std::min(kBaseLooks + kLeadLooksPerPiece * pieces, kMostLeadLooks);
  const std::size_t close_looks =
      options.CloseLooks != 0
          ? options.CloseLooks
          : static_cast<std::size_t>(std::min(
                kBaseLooks + kCloseLooksPerPiece * pieces, kMostCloseLooks));
  TLeadRoom room;
  room.Drawn = &drawn;
  room.HalfKerf = half;
  room.LeadIn = options.LeadIn;
  room.LeadOut = options.LeadOut;
  // The closed contours lying directly in each contour, listed by their
  // surrounding contour (first_inside[c] to first_inside[c + 1]).
  std::vector<std::uint32_t> first_inside(chains.size() + 1, 0);
  std::vector<std::uint32_t> inside;
  for (std::uint32_t k = 0; k < chains.size(); ++k) {
    if (surrounding[k] != kNoSurrounding && chains[k].Closed)
      ++first_inside[surrounding[k] + 1];
  }
  for (std::size_t c = 0; c < chains.size(); ++c)
    first_inside[c + 1] += first_inside[c];
  inside.resize(first_inside.back());
  {
    std::vector<std::uint32_t> fill(first_inside.begin(),
                                    first_inside.end() - 1);
    for (std::uint32_t k = 0; k < chains.size(); ++k) {
      if (surrounding[k] != kNoSurrounding && chains[k].Closed)
        inside[fill[surrounding[k]]++] = k;
    }
  }
  // The parts as drawn, to find those closer than the kerf once cut.
  std::vector<std::uint32_t> parts;
  std::vector<TOutline> outlines;
  std::vector<TBox> part_bounds;

  const std::uint32_t drawn_chains = static_cast<std::uint32_t>(chains.size());
  for (std::uint32_t c = 0; c < drawn_chains; ++c) {
    if (!chains[c].Closed) continue;
    const double area = SignedAreaOf(chains[c].Path);
    if (area == 0) continue;  // encloses nothing: cut on its line
    const bool hole = depth[c] % 2 == 1;
    // The scrap lies outside a part and inside a hole; an anticlockwise
    // outline has its inside on the left.
    const bool scrap_left = (area > 0) == hole;
    ++(hole ? report.Holes : report.Parts);
    const TBox bounds = BoundsOf(chains[c].Path);
    if (!hole) {
      parts.push_back(c);
      outlines.push_back(TOutline{&drawn, drawn_from[c], drawn_from[c + 1]});
      part_bounds.push_back(bounds);
    }
    if (hole && std::min(bounds.MaxX - bounds.MinX,
                         bounds.MaxY - bounds.MinY) <= options.Kerf) {
      // No circle as wide as the kerf fits in it.
      report.SmallHoles.push_back(
          {(bounds.MinX + bounds.MaxX) / 2, (bounds.MinY + bounds.MaxY) / 2});
      left_out[c] = true;
      continue;
    }
    if (drawn.Looks() > lead_looks) {
      report.Crowded.push_back(
          {(bounds.MinX + bounds.MaxX) / 2, (bounds.MinY + bounds.MaxY) / 2});
      continue;
    }
    TOffsetContour moved =
        OffsetContour(chains[c].Path, scrap_left ? half : -half);
    report.NarrowSlots.insert(report.NarrowSlots.end(),
                              moved.NarrowSlots.begin(),
                              moved.NarrowSlots.end());
    report.SmallFillets.insert(report.SmallFillets.end(),
                               moved.SmallFillets.begin(),
                               moved.SmallFillets.end());
    if (moved.Unmoved || (moved.Loops.empty() && !hole)) {
      // A part never vanishes: should its moved path fail to close, it is
      // cut on its drawn line, as without the kerf, and named.
      report.Unmoved.push_back(
          {(bounds.MinX + bounds.MaxX) / 2, (bounds.MinY + bounds.MaxY) / 2});
      continue;
    }
    if (moved.Loops.empty()) {
      report.SmallHoles.push_back(
          {(bounds.MinX + bounds.MaxX) / 2, (bounds.MinY + bounds.MaxY) / 2});
      left_out[c] = true;
      continue;
    }
    // The largest loop stands for the contour; the others are cut before
    // it.
    std::size_t main = 0;
    for (std::size_t k = 1; k < moved.Loops.size(); ++k) {
      if (std::fabs(SignedAreaOf(moved.Loops[k])) >
          std::fabs(SignedAreaOf(moved.Loops[main])))
        main = k;
    }
    std::swap(moved.Loops[0], moved.Loops[main]);
    for (std::size_t k = 0; k < moved.Loops.size(); ++k) {
      const TPath& loop = moved.Loops[k];
      room.Inside.clear();
      if (hole) {
        for (std::uint32_t i = first_inside[c]; i < first_inside[c + 1]; ++i)
          room.Inside.emplace_back(drawn_from[inside[i]],
                                   drawn_from[inside[i] + 1]);
      }
      TPath cut = WithLeads(loop, scrap_left, hole, room);
      if (k == 0) {
        chains[c].Path = std::move(cut);
        chains[c].FixedStart = true;
        continue;
      }
      TChain extra;
      extra.Path = std::move(cut);
      extra.Closed = true;
      extra.FixedStart = true;
      extra.FileOrder = chains[c].FileOrder;
      chains.push_back(std::move(extra));
      surrounding.push_back(c);
      left_out.push_back(false);
      reach.BeforeAll.push_back(false);
      reach.Offsets.push_back(reach.Offsets.empty() ? 0 : reach.Offsets.back());
    }
  }
  report.ClosePartsUnchecked =
      FindCloseParts(chains, parts, outlines, part_bounds, half, close_looks,
                     report.CloseParts);
}

}  // namespace kerflow
