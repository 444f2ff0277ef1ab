#include "convert/kerf/kerf.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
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
  std::vector<TBox> boxes;
  TBox all{0, 0, 0, 0};
  bool first = true;
  double length = 0;  // of all the pieces, in their order
  // Held to the end of cutting to size: no room to spare.
  std::size_t count = 0;
  for (const TChain& chain : chains)
    if (chain.Closed) count += chain.Path.Pieces.size();
  spans.reserve(count);
  owners.reserve(count);
  boxes.reserve(count);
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
      // The piece's bounds hold exactly the figures ExtendBox would take
      // into the whole drawing's.
      const TSpan& span = spans.back();
      TBox box{x, y, x, y};
      if (span.Piece.Arc) {
        const double start = StartAngle(span);
        const double sweep = SweepFrom(span, start);
        ExtendBoxSwept(box, span, start, sweep);
        length += sweep * RadiusOf(span);  // as LengthOf has it
      } else {
        ExtendBox(box, span);
        length += LengthOf(span);
      }
      boxes.push_back(box);
      if (first) all = box;
      first = false;
      all.MinX = std::min(all.MinX, box.MinX);
      all.MinY = std::min(all.MinY, box.MinY);
      all.MaxX = std::max(all.MaxX, box.MaxX);
      all.MaxY = std::max(all.MaxY, box.MaxY);
      x = piece.X;
      y = piece.Y;
    }
    from[c + 1] = static_cast<std::uint32_t>(spans.size());
  }
  // Cells no shorter than an eighth of the mean piece: thousands of long
  // pieces over one place would otherwise be listed in millions of cells.
  const double mean_piece = length / static_cast<double>(spans.size() + 1);
  const double cell =
      std::max(CellFor(all, spans.size(), kerf), mean_piece / 8);
  return SpanGrid(std::move(spans), std::move(owners), std::move(boxes), cell);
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
  thread_local std::vector<std::uint32_t> near;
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
    const PointsAlong along(span);
    // A piece of a drawing's size is sampled more sparsely.
    const int steps = static_cast<int>(
        std::clamp(std::ceil(along.Length() / step), 1.0, 1024.0));
    // The outline's pieces whose bounds come near the piece's, found once
    // for all its points: the margin is far beyond how much a point worked
    // out along the piece may stray from its bounds, so that no piece left
    // out could have passed the test of a point's own.
    bool listed = false;
    for (int k = 0; k < steps; ++k) {
      if (looks.Spent()) {
        looks.GaveUp = true;
        return false;
      }
      double px = 0, py = 0;
      along.At((k + 0.5) / steps, px, py);
      looks.Take(1);
      if (px > b_box.MaxX + half_kerf || px < b_box.MinX - half_kerf ||
          py > b_box.MaxY + half_kerf || py < b_box.MinY - half_kerf)
        continue;
      looks.Take(outline_pieces);
      if (!listed) {
        listed = true;
        near.clear();
        double scale = std::max({std::fabs(box.MinX), std::fabs(box.MaxX),
                                 std::fabs(box.MinY), std::fabs(box.MaxY)});
        if (span.Piece.Arc)
          scale += std::fabs(span.Piece.CenterX) +
                   std::fabs(span.Piece.CenterY) + RadiusOf(span);
        const double margin = 2 * half_kerf + 1e-6 + 1e-9 * scale;
        for (std::uint32_t i = b.From; i < b.To; ++i) {
          const TBox& o = b.Drawn->Box(i);
          if (o.MinX - box.MaxX > margin || box.MinX - o.MaxX > margin ||
              o.MinY - box.MaxY > margin || box.MinY - o.MaxY > margin)
            continue;
          near.push_back(i);
        }
      }
      for (const std::uint32_t i : near) {
        // Most pieces lie farther than their bounds by far more than the
        // margin of a touch.
        const TBox& box = b.Drawn->Box(i);
        if (box.MinX - px > half_kerf || px - box.MaxX > half_kerf ||
            box.MinY - py > half_kerf || py - box.MaxY > half_kerf)
          continue;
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

// What cutting one closed contour to size gives, worked out apart from
// every other contour: its moved loops with their leads, the largest first,
// and the looks its leads took at the drawn pieces.
struct TContourCut {
  TOffsetContour Moved;  // its loops are given up once led into `Cuts`
  std::vector<TPath> Cuts;
  std::uint64_t Looks = 0;
  bool Done = false;
};

// A closed contour to cut: its chain, on which side the scrap lies, and
// whether it is a hole too small for the kerf.
struct TContourJob {
  std::uint32_t Chain = 0;
  bool Hole = false;
  bool ScrapLeft = false;
  bool TooSmall = false;
  TBox Bounds;  // of the drawn contour
};

// The contour moved into the scrap, each loop with its leads; `room.Drawn`
// is a grid of this thread's own.
TContourCut CutContour(const std::vector<TChain>& chains,
                       const TContourJob& job, double half,
                       const std::vector<std::uint32_t>& inside,
                       const std::vector<std::uint32_t>& first_inside,
                       const std::vector<std::uint32_t>& drawn_from,
                       TLeadRoom& room) {
  TContourCut cut;
  cut.Done = true;
  const std::uint32_t c = job.Chain;
  cut.Moved = OffsetContour(chains[c].Path, job.ScrapLeft ? half : -half);
  std::vector<TPath>& loops = cut.Moved.Loops;
  if (cut.Moved.Unmoved || loops.empty()) return cut;
  // The largest loop first: it stands for the contour, the others are cut
  // before it.
  std::size_t main = 0;
  for (std::size_t k = 1; k < loops.size(); ++k) {
    if (std::fabs(SignedAreaOf(loops[k])) >
        std::fabs(SignedAreaOf(loops[main])))
      main = k;
  }
  std::swap(loops[0], loops[main]);
  const std::uint64_t looks_before = room.Drawn->Looks();
  room.Inside.clear();
  if (job.Hole) {
    for (std::uint32_t i = first_inside[c]; i < first_inside[c + 1]; ++i)
      room.Inside.emplace_back(drawn_from[inside[i]],
                               drawn_from[inside[i] + 1]);
  }
  cut.Cuts.reserve(loops.size());
  for (const TPath& loop : loops)
    cut.Cuts.push_back(WithLeads(loop, job.ScrapLeft, job.Hole, room));
  cut.Looks = room.Drawn->Looks() - looks_before;
  // Not held twice while the batch waits.
  loops.clear();
  loops.shrink_to_fit();
  return cut;
}

// Contours worked out together before their results are taken in order:
// enough to keep every thread busy, few enough to hold in memory.
constexpr std::size_t kContoursABatch = 1024;

// The threads that cut contours at once: the machine's cores.
unsigned ThreadsFor(unsigned asked) {
  if (asked != 0) return asked;
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, 8u);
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
  // The contours that enclose something, in the drawing's order; a hole
  // too small for the kerf is left out before any work.
  std::vector<TContourJob> jobs;
  for (std::uint32_t c = 0; c < chains.size(); ++c) {
    if (!chains[c].Closed) continue;
    const double area = SignedAreaOf(chains[c].Path);
    if (area == 0) continue;  // encloses nothing: cut on its line
    TContourJob job;
    job.Chain = c;
    job.Hole = depth[c] % 2 == 1;
    // The scrap lies outside a part and inside a hole; an anticlockwise
    // outline has its inside on the left.
    job.ScrapLeft = (area > 0) == job.Hole;
    job.Bounds = BoundsOf(chains[c].Path);
    if (job.Hole) {
      // No circle as wide as the kerf fits in it.
      const TBox& bounds = job.Bounds;
      job.TooSmall = std::min(bounds.MaxX - bounds.MinX,
                              bounds.MaxY - bounds.MinY) <= options.Kerf;
    }
    jobs.push_back(job);
  }

  // Each thread asks a grid of its own, on the same drawn pieces.
  const unsigned threads = ThreadsFor(options.Threads);
  std::vector<SpanGrid> grids;
  for (unsigned t = 1; t < threads; ++t) grids.push_back(drawn.Sharing());
  std::vector<TLeadRoom> rooms(threads);
  for (unsigned t = 0; t < threads; ++t) {
    rooms[t].Drawn = t == 0 ? &drawn : &grids[t - 1];
    rooms[t].HalfKerf = half;
    rooms[t].LeadIn = options.LeadIn;
    rooms[t].LeadOut = options.LeadOut;
  }
  // The looks at the drawn pieces spent so far, contour by contour in the
  // drawing's order: past the budget, the contours left are crowded.
  std::uint64_t spent_looks = 0;
  std::vector<TContourCut> cuts;
  // Works out the contours of jobs[first, end) on every thread, taken in
  // their order. Once the looks of those finished pass the budget, every
  // contour after them is crowded however the others end: none is begun.
  const auto cut_batch = [&](std::size_t first, std::size_t end) {
    cuts.assign(end - first, TContourCut{});
    std::atomic<std::size_t> next{first};
    std::atomic<std::uint64_t> finished_looks{0};
    const auto work = [&](unsigned t) {
      try {
        while (true) {
          const std::size_t k = next.fetch_add(1);
          if (k >= end) return;
          if (jobs[k].TooSmall) continue;
          if (spent_looks + finished_looks.load() > lead_looks) return;
          TContourCut& cut = cuts[k - first];
          cut = CutContour(chains, jobs[k], half, inside, first_inside,
                           drawn_from, rooms[t]);
          finished_looks += cut.Looks;
        }
      } catch (...) {
        // Out of memory, say: the contour is cut again below, on this
        // thread, where what fails reaches the caller.
      }
    };
    std::vector<std::thread> helpers;
    const std::size_t most_helpers = (end - first) / 16;
    try {
      for (unsigned t = 1; t < threads && t <= most_helpers; ++t)
        helpers.emplace_back(work, t);
    } catch (const std::system_error&) {
      // No thread to be had: the threads there are do the work.
    }
    work(0);
    for (std::thread& helper : helpers) helper.join();
  };

  std::size_t batch_first = 0, batch_end = 0;
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    const TContourJob& job = jobs[k];
    const std::uint32_t c = job.Chain;
    const bool hole = job.Hole;
    const TBox bounds = job.Bounds;
    const TKerfSpot middle{(bounds.MinX + bounds.MaxX) / 2,
                           (bounds.MinY + bounds.MaxY) / 2};
    ++(hole ? report.Holes : report.Parts);
    if (!hole) {
      parts.push_back(c);
      outlines.push_back(TOutline{&drawn, drawn_from[c], drawn_from[c + 1]});
      part_bounds.push_back(bounds);
    }
    if (job.TooSmall) {
      report.SmallHoles.push_back(middle);
      left_out[c] = true;
      continue;
    }
    if (spent_looks > lead_looks) {
      report.Crowded.push_back(middle);
      continue;
    }
    if (k >= batch_end) {
      // The next contours, worked out on every thread; their looks are
      // spent here in the drawing's order, as on one thread.
      batch_first = k;
      batch_end = std::min(jobs.size(), k + kContoursABatch);
      cut_batch(batch_first, batch_end);
    }
    TContourCut cut = std::move(cuts[k - batch_first]);
    if (!cut.Done) {
      // Left by the threads only past the budget, which the contours before
      // it have not reached, or where the work failed: cut here.
      cut = CutContour(chains, job, half, inside, first_inside, drawn_from,
                       rooms[0]);
    }
    spent_looks += cut.Looks;
    const TOffsetContour& moved = cut.Moved;
    report.NarrowSlots.insert(report.NarrowSlots.end(),
                              moved.NarrowSlots.begin(),
                              moved.NarrowSlots.end());
    report.SmallFillets.insert(report.SmallFillets.end(),
                               moved.SmallFillets.begin(),
                               moved.SmallFillets.end());
    if (moved.Unmoved || (cut.Cuts.empty() && !hole)) {
      // A part never vanishes: should its moved path fail to close, it is
      // cut on its drawn line, as without the kerf, and named.
      report.Unmoved.push_back(middle);
      continue;
    }
    if (cut.Cuts.empty()) {
      report.SmallHoles.push_back(middle);
      left_out[c] = true;
      continue;
    }
    // Copied, not moved: a path made on another thread would hold its
    // memory apart from what the drawn paths give back here, and grow the
    // peak by the whole of it.
    for (std::size_t l = 0; l < cut.Cuts.size(); ++l) {
      if (l == 0) {
        chains[c].Path = cut.Cuts[l];
        chains[c].FixedStart = true;
        continue;
      }
      TChain extra;
      extra.Path = cut.Cuts[l];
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
