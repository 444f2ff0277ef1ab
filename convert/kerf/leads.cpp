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
  std::size_t Piece = 0;  // split at `At`
  double At = 0.5;        // the fraction along it
  double X = 0, Y = 0;    // the start
  double Tx = 0, Ty = 0;  // the direction of travel there
  double Nx = 0, Ny = 0;  // towards the scrap
  int Rank = 0;           // lower is better
  double Length = 0;
  bool Placed = false;  // X to Ny worked out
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
  const PointsAlong along(span);
  for (int k = 0; k <= steps; ++k) {
    double x = 0, y = 0;
    along.At(static_cast<double>(k) / steps, x, y);
    if (room.Drawn->Nearest(x, y, room.HalfKerf, piece) <
        room.HalfKerf - kTouch)
      return false;
  }
  return true;
}

// The start's point and directions, from its piece and fraction.
void Place(const std::vector<TSpan>& spans, bool scrap_left, TStart& s) {
  PointAndDirectionAlong(spans[s.Piece], s.At, s.X, s.Y, s.Tx, s.Ty);
  s.Nx = scrap_left ? -s.Ty : s.Ty;
  s.Ny = scrap_left ? s.Tx : -s.Tx;
  s.Placed = true;
}

// The start at fraction `at` of piece `i`.
TStart StartAt(const std::vector<TSpan>& spans, std::size_t i, double at,
               bool scrap_left) {
  TStart s;
  s.Piece = i;
  s.At = at;
  Place(spans, scrap_left, s);
  s.Length = LengthOf(spans[i]);
  return s;
}

// Every piece's middle as a start, best first; placed only once tried.
std::vector<TStart> StartsOf(const std::vector<TSpan>& spans,
                             double half_kerf) {
  std::vector<TStart> starts;
  starts.reserve(spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    TStart s;
    s.Piece = i;
    s.At = 0.5;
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

// The loop run from the start on one piece round to it again.
TPath BegunAt(const TPath& loop, const std::vector<TSpan>& spans,
              const TStart& start) {
  TPath out;
  out.Layer = loop.Layer;
  out.Pieces.reserve(spans.size() + 1);  // a piece may be split in two
  const TSpan& split = spans[start.Piece];
  if (!IsFullCircle(split) && (start.At <= 0 || start.At >= 1)) {
    // At a joint: no piece is split, so none is left without length.
    const std::size_t first =
        start.At <= 0 ? start.Piece : (start.Piece + 1) % spans.size();
    out.StartX = spans[first].X0;
    out.StartY = spans[first].Y0;
    for (std::size_t k = 0; k < spans.size(); ++k)
      out.Pieces.push_back(spans[(first + k) % spans.size()].Piece);
    return out;
  }
  out.StartX = start.X;
  out.StartY = start.Y;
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
  out.Pieces.push_back(PartOf(split, start.At, 1).Piece);
  for (std::size_t k = 1; k < spans.size(); ++k)
    out.Pieces.push_back(spans[(start.Piece + k) % spans.size()].Piece);
  TPathPiece first_half = PartOf(split, 0, start.At).Piece;
  first_half.X = start.X;
  first_half.Y = start.Y;
  out.Pieces.push_back(first_half);
  return out;
}

// How near the farthest point is found (mm): half the program's grid.
constexpr double kFarthestPrecision = 0.005;
// At most this many cells are measured in the search for it, and at most
// this many pieces in all: a hole with thousands of parts lying in it is
// searched more coarsely.
constexpr int kFarthestCells = 200000;
constexpr std::uint64_t kFarthestMeasures = std::uint64_t{1} << 24;

// How far (x, y) lies inside the loop and outside every part lying in the
// hole grown by half the kerf: the distance to the nearer of their edges,
// negative outside that room. Moving a point changes it no more than the
// point moves.
double RoomAt(const std::vector<TSpan>& spans, const TLeadRoom& room, double x,
              double y) {
  int crossings = 0;
  double d = -1;
  for (const TSpan& s : spans) {
    crossings += RayCrossings(s, x, y);
    const double to = DistanceTo(s, x, y);
    if (d < 0 || to < d) d = to;
  }
  if (crossings % 2 == 0) d = -d;
  for (const auto& [first, last] : room.Inside) {
    int part_crossings = 0;
    double to_part = -1;
    for (std::uint32_t k = first; k < last; ++k) {
      part_crossings += RayCrossings(room.Drawn->Span(k), x, y);
      const double to = DistanceTo(room.Drawn->Span(k), x, y);
      if (to_part < 0 || to < to_part) to_part = to;
    }
    if (to_part < 0) continue;
    if (part_crossings % 2 == 1) to_part = -to_part;
    d = std::min(d, to_part - room.HalfKerf);
  }
  return d;
}

// The point inside the loop, and outside every part lying in the hole,
// farthest from both. Square cells are taken best first by how far a point
// of theirs could lie (their centre's room and half their diagonal) and
// quartered, until none could beat the best point found by more than the
// precision: the thinnest pocket of the room is not missed.
bool FarthestInside(const TPath& loop, const std::vector<TSpan>& spans,
                    const TLeadRoom& room, double& px, double& py) {
  if (spans.size() == 1 && spans[0].Piece.Arc && room.Inside.empty()) {
    px = spans[0].Piece.CenterX;
    py = spans[0].Piece.CenterY;
    return true;
  }
  TBox box{loop.StartX, loop.StartY, loop.StartX, loop.StartY};
  for (const TSpan& s : spans) ExtendBox(box, s);
  const double w = box.MaxX - box.MinX, h = box.MaxY - box.MinY;
  const double size = std::min(w, h);
  if (!(size > 0)) return false;
  struct TCell {
    double X, Y, Half, Room, Bound;
  };
  const auto cell = [&](double x, double y, double half) {
    const double d = RoomAt(spans, room, x, y);
    return TCell{x, y, half, d, d + half * std::sqrt(2.0)};
  };
  const auto lower_bound = [](const TCell& a, const TCell& b) {
    return a.Bound < b.Bound;
  };
  std::uint64_t per_cell = spans.size();
  for (const auto& [first, last] : room.Inside) per_cell += last - first;
  const int most_cells = static_cast<int>(std::min<std::uint64_t>(
      kFarthestCells,
      std::max<std::uint64_t>(1024, kFarthestMeasures / per_cell)));
  std::vector<TCell> queue;  // a heap, best bound first
  for (double x = box.MinX; x < box.MaxX; x += size) {
    for (double y = box.MinY; y < box.MaxY; y += size) {
      queue.push_back(cell(x + size / 2, y + size / 2, size / 2));
    }
  }
  std::make_heap(queue.begin(), queue.end(), lower_bound);
  TCell best = cell((box.MinX + box.MaxX) / 2, (box.MinY + box.MaxY) / 2, 0);
  int measured = static_cast<int>(queue.size());
  while (!queue.empty() && measured < most_cells) {
    std::pop_heap(queue.begin(), queue.end(), lower_bound);
    const TCell c = queue.back();
    queue.pop_back();
    if (c.Room > best.Room) best = c;
    if (c.Bound - best.Room <= kFarthestPrecision) continue;
    // No point of it has room: a ring of scrap narrower than the kerf
    // round a hole of a hundred metres is not searched to the micron.
    if (c.Bound <= 0) continue;
    const double q = c.Half / 2;
    for (const double dx : {-q, q}) {
      for (const double dy : {-q, q}) {
        queue.push_back(cell(c.X + dx, c.Y + dy, q));
        std::push_heap(queue.begin(), queue.end(), lower_bound);
        ++measured;
      }
    }
  }
  // Counted with the looks near the drawn parts, which bound the whole.
  room.Drawn->AddLooks(static_cast<std::uint64_t>(measured) * per_cell);
  if (!(best.Room > 0)) return false;
  px = best.X;
  py = best.Y;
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
  std::vector<TStart> starts = StartsOf(spans, room.HalfKerf);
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
    for (TStart& s : starts) {
      if (!s.Placed) Place(spans, scrap_left, s);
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
  std::vector<TStart> nearest;  // to a pierce far inside a small hole
  if (!chosen && hole && room.LeadIn > 0 &&
      FarthestInside(loop, spans, room, px, py)) {
    // To the nearest point of the loop reached without touching a part, or
    // else the nearest point. Each start's Length is here its distance
    // from the pierce.
    // A piece whose middle is as near (a round hole pierced at its
    // centre) is begun there, as every other contour.
    for (std::size_t i = 0; i < spans.size(); ++i) {
      TStart at =
          StartAt(spans, i, NearestFraction(spans[i], px, py), scrap_left);
      TStart middle = StartAt(spans, i, 0.5, scrap_left);
      at.Length = Norm(at.X - px, at.Y - py);
      middle.Length = Norm(middle.X - px, middle.Y - py);
      nearest.push_back(middle.Length <= at.Length + kTouch ? middle : at);
    }
    std::stable_sort(
        nearest.begin(), nearest.end(),
        [](const TStart& a, const TStart& b) { return a.Length < b.Length; });
    if (nearest.size() > 64) nearest.resize(64);
    for (const TStart& s : nearest) {
      const double d = s.Length;
      if (d == 0 ||
          Fits(room, s.X, s.Y, (px - s.X) / d, (py - s.Y) / d, d, false)) {
        chosen = &s;
        break;
      }
    }
    if (!chosen) chosen = &nearest.front();
    lead = chosen->Length;
  }
  if (!chosen) {
    // Nowhere to lead in from: pierce on the path.
    if (!starts.front().Placed) Place(spans, scrap_left, starts.front());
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
