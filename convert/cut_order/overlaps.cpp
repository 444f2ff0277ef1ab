#include "convert/cut_order/overlaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "convert/cut_order/piece_geometry.h"

namespace kerflow {
namespace {

constexpr double kPi = kTwoPi / 2;

bool SameXY(double x0, double y0, double x1, double y1) {
  return x0 == x1 && y0 == y1;
}

double StartAngle(const TSpan& s) {
  return std::atan2(s.Y0 - s.Piece.CenterY, s.X0 - s.Piece.CenterX);
}

// The angle into [0, 2 pi).
double Turn(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// Where along the span (0 at its start, 1 at its end) the point nearest to
// (x, y) lies; off an arc's range, at the nearer of its ends.
double ParamOf(const TSpan& s, double x, double y) {
  if (!s.Piece.Arc) {
    const double dx = s.Piece.X - s.X0;
    const double dy = s.Piece.Y - s.Y0;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > 0)) return 0;
    const double t = ((x - s.X0) * dx + (y - s.Y0) * dy) / len2;
    return std::clamp(t, 0.0, 1.0);
  }
  const double sweep = SweepOf(s);
  const double a = std::atan2(y - s.Piece.CenterY, x - s.Piece.CenterX);
  const double from = StartAngle(s);
  const double turned = Turn(s.Piece.Clockwise ? from - a : a - from);
  if (turned <= sweep) return turned / sweep;
  return turned - sweep < kTwoPi - turned ? 1.0 : 0.0;
}

void PointAt(const TSpan& s, double t, double& x, double& y) {
  if (t <= 0) {
    x = s.X0;
    y = s.Y0;
  } else if (t >= 1 && !IsFullCircle(s)) {
    x = s.Piece.X;
    y = s.Piece.Y;
  } else if (!s.Piece.Arc) {
    x = s.X0 + (s.Piece.X - s.X0) * t;
    y = s.Y0 + (s.Piece.Y - s.Y0) * t;
  } else {
    const double turned = SweepOf(s) * t;
    const double a = StartAngle(s) + (s.Piece.Clockwise ? -turned : turned);
    const double r = RadiusOf(s);
    x = s.Piece.CenterX + r * std::cos(a);
    y = s.Piece.CenterY + r * std::sin(a);
  }
}

// A stretch of a piece that pieces drawn before it cover. A boundary
// inside the piece ends where a covering piece ends, and moves there.
struct TCovered {
  double From = 0;
  double To = 0;
  bool SnapFrom = false;
  bool SnapTo = false;
  double FromX = 0, FromY = 0, ToX = 0, ToY = 0;
  std::uint32_t FromBy = 0;  // the kept pieces that cover either boundary
  std::uint32_t ToBy = 0;
};

// True when every point of `p` between the parameters lies within the
// tolerance of `q`, judged at points a fraction of a millimetre apart.
bool RunsAlong(const TSpan& p, double from, double to, const TSpan& q) {
  const double length = LengthOf(p) * (to - from);
  const int samples =
      std::clamp(static_cast<int>(std::ceil(length / 0.25)), 4, 64);
  for (int i = 0; i <= samples; ++i) {
    double x = 0;
    double y = 0;
    PointAt(p, from + (to - from) * i / samples, x, y);
    if (!(DistanceTo(q, x, y) <= kOverlapTolerance)) return false;
  }
  return true;
}

// The stretches of `p` that `q` covers: none, or one (two where a stretch
// of a full circle runs over its start).
int CoveredBy(const TSpan& p, const TSpan& q, TCovered out[2]) {
  if (IsFullCircle(q)) {
    if (!RunsAlong(p, 0, 1, q)) return 0;
    out[0] = TCovered{0, 1};
    return 1;
  }
  const double ta = ParamOf(p, q.X0, q.Y0);
  const double tb = ParamOf(p, q.Piece.X, q.Piece.Y);
  // An end of `q` bounds the stretch only where it lies on `p`.
  const auto on_p = [&](double x, double y) {
    return DistanceTo(p, x, y) <= kOverlapTolerance;
  };
  TCovered c;
  const bool forward = ta <= tb;
  c.From = forward ? ta : tb;
  c.To = forward ? tb : ta;
  c.FromX = forward ? q.X0 : q.Piece.X;
  c.FromY = forward ? q.Y0 : q.Piece.Y;
  c.ToX = forward ? q.Piece.X : q.X0;
  c.ToY = forward ? q.Piece.Y : q.Y0;
  c.SnapFrom = c.From > 0;
  c.SnapTo = c.To < 1;
  if ((c.SnapFrom && !on_p(c.FromX, c.FromY)) ||
      (c.SnapTo && !on_p(c.ToX, c.ToY))) {
    return 0;
  }
  const double length = LengthOf(p);
  if (IsFullCircle(p)) {
    // The stretch may run from `From` over the circle's start to `To`.
    if ((c.To - c.From) * length > 1e-9 && RunsAlong(p, c.From, c.To, q)) {
      out[0] = c;
      return 1;
    }
    if (!RunsAlong(p, c.To, 1, q) || !RunsAlong(p, 0, c.From, q)) return 0;
    out[0] = TCovered{c.To, 1, c.SnapTo, false, c.ToX, c.ToY, 0, 0};
    out[1] = TCovered{0, c.From, false, c.SnapFrom, 0, 0, c.FromX, c.FromY};
    return 2;
  }
  if (!((c.To - c.From) * length > 1e-9)) return 0;
  if (!RunsAlong(p, c.From, c.To, q)) return 0;
  out[0] = c;
  return 1;
}

// Kept pieces by the cells of a square grid that their points pass.
class StretchGrid {
 public:
  explicit StretchGrid(double cell) : cell_(cell) {}

  // Adds the kept piece `id`.
  void Add(const TSpan& s, std::uint32_t id) {
    if (seen_.size() <= id) seen_.resize(id + 1, 0);
    std::uint64_t last = 0;
    bool any = false;
    ForEachCell(s, [&](std::int64_t cx, std::int64_t cy) {
      const std::uint64_t key = Key(cx, cy);
      if (any && key == last) return;
      any = true;
      last = key;
      auto& ids = cells_[key];
      if (ids.empty() || ids.back() != id) ids.push_back(id);
    });
  }

  // The number of each kept piece near `s` once, in the order they were
  // kept.
  template <typename Visit>
  void ForEachNear(const TSpan& s, Visit visit) {
    found_.clear();
    ForEachCell(s, [&](std::int64_t cx, std::int64_t cy) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
          const auto it = cells_.find(Key(cx + dx, cy + dy));
          if (it == cells_.end()) continue;
          for (const std::uint32_t id : it->second) {
            if (seen_[id] == stamp_ + 1) continue;
            seen_[id] = stamp_ + 1;
            found_.push_back(id);
          }
        }
      }
    });
    ++stamp_;
    std::sort(found_.begin(), found_.end());
    for (const std::uint32_t id : found_) visit(id);
  }

 private:
  static std::uint64_t Key(std::int64_t cx, std::int64_t cy) {
    return static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^
           static_cast<std::uint64_t>(cy);
  }

  // The cells of points along the span, half a cell apart at most, so that
  // every cell it passes is one of them or next to one of them.
  template <typename Visit>
  void ForEachCell(const TSpan& s, Visit visit) const {
    const double length = LengthOf(s);
    const double steps = std::ceil(2 * length / cell_);
    const int n = steps < 1     ? 1
                  : steps > 1e6 ? 1000000
                                : static_cast<int>(steps);
    for (int i = 0; i <= n; ++i) {
      double x = 0;
      double y = 0;
      PointAt(s, static_cast<double>(i) / n, x, y);
      visit(static_cast<std::int64_t>(std::floor(x / cell_)),
            static_cast<std::int64_t>(std::floor(y / cell_)));
    }
  }

  double cell_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
  std::vector<std::uint32_t> seen_;
  std::uint32_t stamp_ = 0;
  std::vector<std::uint32_t> found_;
};

// The piece between two of its points; an arc keeps its centre and its
// direction.
TSpan Part(const TSpan& s, double x0, double y0, double x1, double y1) {
  TSpan part = s;
  part.X0 = x0;
  part.Y0 = y0;
  part.Piece.X = x1;
  part.Piece.Y = y1;
  return part;
}

double GridCell(const std::vector<TPath>& paths) {
  double length = 0;
  std::size_t pieces = 0;
  for (const TPath& path : paths) {
    TSpan s{path.StartX, path.StartY, {}};
    for (const TPathPiece& piece : path.Pieces) {
      s.Piece = piece;
      length += LengthOf(s);
      s.X0 = piece.X;
      s.Y0 = piece.Y;
      ++pieces;
    }
  }
  const double mean = pieces == 0 ? 0 : length / static_cast<double>(pieces);
  return std::isfinite(mean) ? std::max(mean, 8 * kOverlapTolerance)
                             : 8 * kOverlapTolerance;
}

}  // namespace

double RemoveOverlaps(std::vector<TPath>& paths, const TPump& pump) {
  StretchGrid grid(GridCell(paths));
  PumpEvery pumping(pump, 4096);
  double removed = 0;
  // The pieces kept, in the file's order; a run of them that join end to
  // start shares a number, and becomes one path.
  struct TKept {
    TSpan Span;
    std::uint32_t Run = 0;
    std::uint32_t Path = 0;
  };
  std::vector<TKept> kept;
  std::uint32_t run_number = 0;
  // Points where a kept piece is to be split so that what joined a piece
  // at a point of it that is now cut by the kept piece still joins there.
  struct TSplit {
    std::uint32_t Kept;
    double At;  // along the kept piece
    double X, Y;
  };
  std::vector<TSplit> splits;
  const auto split_at = [&](std::uint32_t k, double x, double y) {
    const TSpan& q = kept[k].Span;
    if (std::hypot(x - q.X0, y - q.Y0) <= kOverlapTolerance ||
        std::hypot(x - q.Piece.X, y - q.Piece.Y) <= kOverlapTolerance) {
      return;  // joins the end of the kept piece as it stands
    }
    splits.push_back(TSplit{k, ParamOf(q, x, y), x, y});
  };
  // Keeps a part of a piece, `along` mm of it as drawn.
  const auto keep = [&](TSpan part, double along, std::uint32_t path) {
    if (kept.empty() || kept.back().Path != path ||
        !SameXY(kept.back().Span.Piece.X, kept.back().Span.Piece.Y, part.X0,
                part.Y0)) {
      ++run_number;
    }
    // An end moved onto the piece that covers the rest may turn a short
    // arc the other way round: such a part is cut straight.
    if (part.Piece.Arc && LengthOf(part) > 2 * along + kOverlapTolerance)
      part.Piece.Arc = false;
    const auto id = static_cast<std::uint32_t>(kept.size());
    kept.push_back(TKept{part, run_number, path});
    grid.Add(part, id);
  };
  std::vector<TCovered> covered;
  for (std::uint32_t path_no = 0; path_no < paths.size(); ++path_no) {
    const TPath& path = paths[path_no];
    TSpan p{path.StartX, path.StartY, {}};
    for (const TPathPiece& piece : path.Pieces) {
      pumping.Step();
      p.Piece = piece;
      covered.clear();
      grid.ForEachNear(p, [&](std::uint32_t k) {
        TCovered found[2];
        const int n = CoveredBy(p, kept[k].Span, found);
        for (int i = 0; i < n; ++i) {
          found[i].FromBy = found[i].ToBy = k;
          covered.push_back(found[i]);
        }
      });
      const double length = LengthOf(p);
      if (covered.empty()) {
        keep(p, length, path_no);
        p.X0 = piece.X;
        p.Y0 = piece.Y;
        continue;
      }
      std::sort(
          covered.begin(), covered.end(),
          [](const TCovered& a, const TCovered& b) { return a.From < b.From; });
      // Stretches that meet or overlap are one; a gap narrower than the
      // tolerance is no gap.
      const double joined = length > 0 ? 2 * kOverlapTolerance / length : 1;
      double at = 0;  // where the part kept next starts
      double at_x = p.X0;
      double at_y = p.Y0;
      for (std::size_t i = 0; i < covered.size();) {
        TCovered run = covered[i++];
        while (i < covered.size() && covered[i].From <= run.To + joined) {
          if (covered[i].To > run.To) {
            run.To = covered[i].To;
            run.SnapTo = covered[i].SnapTo;
            run.ToX = covered[i].ToX;
            run.ToY = covered[i].ToY;
            run.ToBy = covered[i].ToBy;
          }
          ++i;
        }
        if (run.To <= at) continue;
        if (run.From > at) {
          double x = run.FromX;
          double y = run.FromY;
          if (!run.SnapFrom) PointAt(p, run.From, x, y);
          if (!SameXY(at_x, at_y, x, y))
            keep(Part(p, at_x, at_y, x, y), length * (run.From - at), path_no);
        } else if (at == 0) {
          // The piece's own start now lies on the piece that covers it.
          split_at(run.FromBy, p.X0, p.Y0);
        }
        removed += length * (std::min(run.To, 1.0) - std::max(run.From, at));
        at = run.To;
        if (run.SnapTo) {
          at_x = run.ToX;
          at_y = run.ToY;
        } else {
          PointAt(p, run.To, at_x, at_y);
          if (at >= 1) split_at(run.ToBy, piece.X, piece.Y);
        }
      }
      if (at < 1 && !SameXY(at_x, at_y, piece.X, piece.Y))
        keep(Part(p, at_x, at_y, piece.X, piece.Y), length * (1 - at), path_no);
      p.X0 = piece.X;
      p.Y0 = piece.Y;
    }
  }

  // The kept pieces as paths, each split where asked.
  std::sort(splits.begin(), splits.end(), [](const TSplit& a, const TSplit& b) {
    return a.Kept != b.Kept ? a.Kept < b.Kept : a.At < b.At;
  });
  std::vector<TPath> out;
  std::size_t next_split = 0;
  for (std::uint32_t k = 0; k < kept.size(); ++k) {
    const TKept& piece = kept[k];
    if (k == 0 || kept[k - 1].Run != piece.Run) {
      out.emplace_back();
      out.back().Layer = paths[piece.Path].Layer;
      out.back().StartX = piece.Span.X0;
      out.back().StartY = piece.Span.Y0;
    }
    TPath& path = out.back();
    double x = piece.Span.X0;
    double y = piece.Span.Y0;
    for (; next_split < splits.size() && splits[next_split].Kept == k;
         ++next_split) {
      const TSplit& split = splits[next_split];
      if (SameXY(x, y, split.X, split.Y)) continue;
      TPathPiece part = piece.Span.Piece;
      part.X = split.X;
      part.Y = split.Y;
      path.Pieces.push_back(part);
      x = split.X;
      y = split.Y;
    }
    if (!SameXY(x, y, piece.Span.Piece.X, piece.Span.Piece.Y) ||
        IsFullCircle(piece.Span)) {
      path.Pieces.push_back(piece.Span.Piece);
    }
  }
  paths = std::move(out);
  return removed;
}

}  // namespace kerflow
