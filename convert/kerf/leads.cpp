#include "convert/kerf/leads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kerflow {
namespace {

// Nearer than half the kerf by more than this touches a part (mm).
constexpr double kTouch = 1e-6;

struct TStart {
  std::size_t Piece = 0;  // split at its midpoint
  double X = 0, Y = 0;    // the start
  double Tx = 0, Ty = 0;  // the direction of travel there
  double Nx = 0, Ny = 0;  // towards the scrap
  int Rank = 0;           // lower is better
  double Length = 0;
};

// Whether a straight run from (x, y) along (ux, uy) for `length` keeps half
// the kerf from every part, and, with `pierce`, whether its far end keeps
// half the kerf and half the run besides.
bool Fits(const TLeadRoom& room, double x, double y, double ux, double uy,
          double length, bool pierce) {
  if (length <= 0) return false;
  std::uint32_t piece = 0;
  // The pierce first: where it fails, as in most small holes, no run is
  // sampled.
  const double clear = room.HalfKerf + length / 2;
  if (pierce && room.Drawn->Nearest(x + ux * length, y + uy * length, clear,
                                    piece) < clear - kTouch)
    return false;
  const double step = std::max(room.HalfKerf / 4, 1e-3);
  const int steps =
      static_cast<int>(std::clamp(std::ceil(length / step), 1.0, 4096.0));
  for (int k = 1; k <= steps; ++k) {
    const double t = length * k / steps;
    if (room.Drawn->Nearest(x + ux * t, y + uy * t, room.HalfKerf, piece) <
        room.HalfKerf - kTouch)
      return false;
  }
  return true;
}

// Whether a quarter arc of length `length`, from a pierce behind the start
// and out in the scrap to the start, where it meets the path tangent to
// it, keeps half the kerf from every part, its pierce half the kerf and
// half the length besides. Gives the pierce and the arc.
bool ArcFits(const TLeadRoom& room, const TStart& s, double length,
             bool scrap_left, double& px, double& py, TPathPiece& arc) {
  const double r = 2 * length / kTwoPi * 2;  // a quarter turn of `length`
  const double cx = s.X + s.Nx * r, cy = s.Y + s.Ny * r;
  px = cx - s.Tx * r;
  py = cy - s.Ty * r;
  std::uint32_t piece = 0;
  const double clear = room.HalfKerf + length / 2;
  if (room.Drawn->Nearest(px, py, clear, piece) < clear - kTouch) return false;
  arc = TPathPiece{};
  arc.X = s.X;
  arc.Y = s.Y;
  arc.Arc = true;
  arc.CenterX = cx;
  arc.CenterY = cy;
  arc.Clockwise = !scrap_left;
  const TSpan span{px, py, arc};
  const double step = std::max(room.HalfKerf / 4, 1e-3);
  const int steps =
      static_cast<int>(std::clamp(std::ceil(length / step), 1.0, 4096.0));
  // The start too: on a path that comes too near a neighbour no lead
  // begins.
  for (int k = 0; k <= steps; ++k) {
    double x = 0, y = 0;
    PointAlong(span, static_cast<double>(k) / steps, x, y);
    if (room.Drawn->Nearest(x, y, room.HalfKerf, piece) <
        room.HalfKerf - kTouch)
      return false;
  }
  return true;
}

std::vector<TStart> StartsOf(const std::vector<TSpan>& spans, bool scrap_left,
                             double half_kerf) {
  std::vector<TStart> starts;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    TStart s;
    s.Piece = i;
    PointAlong(spans[i], 0.5, s.X, s.Y);
    DirectionAlong(spans[i], 0.5, s.Tx, s.Ty);
    s.Nx = scrap_left ? -s.Ty : s.Ty;
    s.Ny = scrap_left ? s.Tx : -s.Tx;
    s.Length = LengthOf(spans[i]);
    // A convex corner turned at half the kerf, then a straight stretch.
    const bool corner =
        spans[i].Piece.Arc &&
        std::fabs(RadiusOf(spans[i]) - half_kerf) <= 1e-6 * (1 + half_kerf);
    s.Rank = corner ? 0 : spans[i].Piece.Arc ? 2 : 1;
    starts.push_back(s);
  }
  std::stable_sort(starts.begin(), starts.end(),
                   [](const TStart& a, const TStart& b) {
                     if (a.Rank != b.Rank) return a.Rank < b.Rank;
                     return a.Length > b.Length;
                   });
  return starts;
}

// The loop run from the middle of one piece round to it again.
TPath BegunAt(const TPath& loop, const std::vector<TSpan>& spans,
              const TStart& start) {
  TPath out;
  out.Layer = loop.Layer;
  out.StartX = start.X;
  out.StartY = start.Y;
  const TSpan& split = spans[start.Piece];
  if (IsFullCircle(split)) {
    // Two halves: a whole circle inside a longer run would read as a
    // piece that cuts nothing.
    TPathPiece half = split.Piece;
    half.X = 2 * half.CenterX - start.X;
    half.Y = 2 * half.CenterY - start.Y;
    out.Pieces.push_back(half);
    half.X = start.X;
    half.Y = start.Y;
    out.Pieces.push_back(half);
    return out;
  }
  out.Pieces.push_back(PartOf(split, 0.5, 1).Piece);
  for (std::size_t k = 1; k < spans.size(); ++k)
    out.Pieces.push_back(spans[(start.Piece + k) % spans.size()].Piece);
  TPathPiece first_half = PartOf(split, 0, 0.5).Piece;
  first_half.X = start.X;
  first_half.Y = start.Y;
  out.Pieces.push_back(first_half);
  return out;
}

// The point inside the loop, and outside every part lying in the hole,
// farthest from both, found on a grid that is refined about the best point.
bool FarthestInside(const TPath& loop, const std::vector<TSpan>& spans,
                    const TLeadRoom& room, double& px, double& py) {
  if (spans.size() == 1 && spans[0].Piece.Arc && room.Inside.empty()) {
    px = spans[0].Piece.CenterX;
    py = spans[0].Piece.CenterY;
    return true;
  }
  TBox box{loop.StartX, loop.StartY, loop.StartX, loop.StartY};
  for (const TSpan& s : spans) ExtendBox(box, s);
  // Measured from the loop itself, which runs half the kerf from the
  // hole's edge, and from the parts' drawn edges less half the kerf.
  const double reach = Norm(box.MaxX - box.MinX, box.MaxY - box.MinY);
  auto in_a_part = [&room](double x, double y) {
    for (const auto& [first, last] : room.Inside) {
      int crossings = 0;
      for (std::uint32_t k = first; k < last; ++k)
        crossings += RayCrossings(room.Drawn->Span(k), x, y);
      if (crossings % 2 == 1) return true;
    }
    return false;
  };
  double cx = (box.MinX + box.MaxX) / 2, cy = (box.MinY + box.MaxY) / 2;
  double w = (box.MaxX - box.MinX) / 2, h = (box.MaxY - box.MinY) / 2;
  double best = -1;
  constexpr int kSide = 10;
  for (int round = 0; round < 6; ++round) {
    double bx = cx, by = cy;
    for (int i = 0; i <= kSide; ++i) {
      for (int j = 0; j <= kSide; ++j) {
        const double x = cx - w + 2 * w * i / kSide;
        const double y = cy - h + 2 * h * j / kSide;
        int crossings = 0;
        for (const TSpan& s : spans) crossings += RayCrossings(s, x, y);
        if (crossings % 2 == 0 || in_a_part(x, y)) continue;
        double d = reach;
        for (const TSpan& s : spans) d = std::min(d, DistanceTo(s, x, y));
        for (const auto& [first, last] : room.Inside) {
          for (std::uint32_t k = first; k < last; ++k)
            d = std::min(d,
                         DistanceTo(room.Drawn->Span(k), x, y) - room.HalfKerf);
        }
        if (d > best) {
          best = d;
          bx = x;
          by = y;
        }
      }
    }
    if (best < 0) return false;
    cx = bx;
    cy = by;
    w /= 4;
    h /= 4;
  }
  px = cx;
  py = cy;
  return true;
}

TPathPiece LineTo(double x, double y) {
  TPathPiece p;
  p.X = x;
  p.Y = y;
  return p;
}

}  // namespace

TPath WithLeads(const TPath& loop, bool scrap_left, bool hole,
                const TLeadRoom& room) {
  const std::vector<TSpan> spans = PathSpans(loop);
  std::vector<TStart> starts = StartsOf(spans, scrap_left, room.HalfKerf);
  // A long contour of many short pieces: its best candidates suffice.
  if (starts.size() > 64) starts.resize(64);
  const TStart* chosen = nullptr;
  TPathPiece lead_arc;  // the lead-in, when an arc
  double lead = room.LeadIn;
  double px = 0, py = 0;  // the pierce
  // A part may take a shorter lead-in; a hole too small for the set one
  // is pierced at its point farthest from the edge.
  const double shortest = hole ? room.LeadIn : room.LeadIn / 4;
  for (double length = room.LeadIn;
       length > 0 && !chosen && length >= shortest - 1e-12; length /= 2) {
    for (const TStart& s : starts) {
      // An arc that meets the path tangent to it leaves no mark where it
      // joins; a straight lead-in where the arc does not fit.
      if (ArcFits(room, s, length, scrap_left, px, py, lead_arc)) {
        chosen = &s;
        lead = length;
        break;
      }
      lead_arc.Arc = false;
      if (Fits(room, s.X, s.Y, s.Nx, s.Ny, length, true)) {
        chosen = &s;
        lead = length;
        px = s.X + s.Nx * length;
        py = s.Y + s.Ny * length;
        break;
      }
    }
  }
  if (!chosen && hole && room.LeadIn > 0 &&
      FarthestInside(loop, spans, room, px, py)) {
    // To the nearest start reached without touching the part, or else the
    // nearest start.
    const TStart* nearest = nullptr;
    double nearest_d = 0, fit_d = 0;
    for (const TStart& s : starts) {
      const double d = Norm(s.X - px, s.Y - py);
      if (!nearest || d < nearest_d) {
        nearest = &s;
        nearest_d = d;
      }
      if ((!chosen || d < fit_d) &&
          (d == 0 ||
           Fits(room, s.X, s.Y, (px - s.X) / d, (py - s.Y) / d, d, false))) {
        chosen = &s;
        fit_d = d;
      }
    }
    if (!chosen) {
      chosen = nearest;
      fit_d = nearest_d;
    }
    lead = fit_d;
  }
  if (!chosen) {
    // Nowhere to lead in from: pierce on the path.
    chosen = &starts.front();
    lead = 0;
  }
  TPath out = BegunAt(loop, spans, *chosen);
  if (lead > 0) {
    TPath with_lead;
    with_lead.Layer = out.Layer;
    with_lead.StartX = px;
    with_lead.StartY = py;
    with_lead.Pieces.reserve(out.Pieces.size() + 2);
    with_lead.Pieces.push_back(lead_arc.Arc ? lead_arc
                                            : LineTo(out.StartX, out.StartY));
    with_lead.Pieces.insert(with_lead.Pieces.end(), out.Pieces.begin(),
                            out.Pieces.end());
    out = std::move(with_lead);
  }
  // Out into the scrap, forward at 45 degrees where it fits, else square.
  const TStart& s = *chosen;
  const double diag = std::sqrt(0.5);
  const double ways[2][2] = {{(s.Nx + s.Tx) * diag, (s.Ny + s.Ty) * diag},
                             {s.Nx, s.Ny}};
  for (double length = room.LeadOut;
       length > 0 && length >= room.LeadOut / 4 - 1e-12; length /= 2) {
    for (const auto& way : ways) {
      if (Fits(room, s.X, s.Y, way[0], way[1], length, false)) {
        out.Pieces.push_back(
            LineTo(s.X + way[0] * length, s.Y + way[1] * length));
        return out;
      }
    }
  }
  return out;
}

}  // namespace kerflow
