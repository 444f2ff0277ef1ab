#include "convert/full_geometry/path_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

#include "convert/geometry/angles.h"
#include "convert/geometry/bulge.h"
#include "convert/geometry/conic.h"
#include "convert/geometry/curve_fit.h"
#include "convert/geometry/spline.h"
#include "convert/program_writer.h"

namespace kerflow {
namespace {

TVec2 XY(TVec3 p) { return {p.X, p.Y}; }

TPathPiece Straight(TVec2 to) {
  TPathPiece piece;
  piece.X = to.X;
  piece.Y = to.Y;
  return piece;
}

TPathPiece ArcPiece(TVec2 to, TVec2 centre, bool clockwise) {
  TPathPiece piece = Straight(to);
  piece.Arc = true;
  piece.CenterX = centre.X;
  piece.CenterY = centre.Y;
  piece.Clockwise = clockwise;
  return piece;
}

bool Finite(double v) { return std::isfinite(v); }

// Cut-ready order joins points within hundredths of a millimetre; a
// thousand kilometres out, a drawing is no sheet and its points would
// crowd the joining's index. Such a drawing is refused.
constexpr double kFarthestJoined = 1e9;  // mm

bool Near(double v, double limit) { return v >= -limit && v <= limit; }

// " at line N" in the style of the conversion's other messages.
std::string AtLine(std::int64_t line_no) {
  return " в файле *.dxf\n\rНомер строки = " + std::to_string(line_no);
}

// A block name goes into a message only when it is plain ASCII: the
// drawing's own code page is not known here.
std::string Quoted(const std::string& name) {
  const bool plain =
      !name.empty() && std::all_of(name.begin(), name.end(),
                                   [](char c) { return c >= 32 && c < 127; });
  return plain ? " \"" + name + "\"" : "";
}

// Runs `place`, which fits curves to the entity; a curve that cannot be
// followed within the tolerance is refused with the entity's line.
template <class Place>
void FittingCurves(const TEntityCommon& common, Place&& place) {
  try {
    place();
  } catch (const TCurveNotFitted& refused) {
    throw TDrawingError{
        (refused.TooFar ? "Слишком большая координата"
                        : "Кривую нельзя вырезать с точностью 0.02 мм") +
            AtLine(common.LineNo),
        common.LineNo};
  }
}

// What an entity weighs against the expansion limit: the points it is
// made of, so that a block of a long polyline copied many times is
// refused as surely as many copies of a line.
double Size(const TEntity& entity) {
  if (const auto* p = std::get_if<TPolylineEntity>(&entity))
    return static_cast<double>(std::max<std::size_t>(p->Vertices.size(), 1));
  if (const auto* s = std::get_if<TSplineEntity>(&entity)) {
    return static_cast<double>(std::max<std::size_t>(
        s->ControlPoints.size() + s->FitPoints.size(), 1));
  }
  return 1;
}

// An array without spacing would cut the same contour again: one cell.
std::int64_t Columns(const TInsertEntity& e) {
  return e.ColumnSpacing == 0 ? 1 : std::max<std::int32_t>(e.Columns, 1);
}
std::int64_t Rows(const TInsertEntity& e) {
  return e.RowSpacing == 0 ? 1 : std::max<std::int32_t>(e.Rows, 1);
}

}  // namespace

PathBuilder::PathBuilder(const TBlockTable& blocks, PathSink& sink,
                         std::function<void()> pump, TSkippedGeometry* left_out)
    : blocks_(blocks),
      sink_(sink),
      left_out_(left_out != nullptr ? *left_out : uncounted_),
      pump_(std::move(pump)) {}

void PathBuilder::SetScale(double scale) {
  scale_ = scale;
  frame_.Placement = {};
  for (int i = 0; i < 3; ++i) frame_.Placement.M[i][i] = scale;
}

double PathBuilder::Rounded(double v) const { return RoundCoord(scale_ * v); }

bool PathBuilder::PlainScale(const TPlaneMap& map) const {
  return frame_.Plain && map.A == scale_ && map.B == 0 && map.C == 0 &&
         map.D == scale_ && map.E == 0 && map.F == 0;
}

TPath PathBuilder::StartPath(const TEntityCommon& common, TVec2 start) const {
  TPath path;
  path.StartX = start.X;
  path.StartY = start.Y;
  path.Layer = frame_.Layer != nullptr && common.Layer == "0" ? *frame_.Layer
                                                              : common.Layer;
  return path;
}

void PathBuilder::Emit(TPath&& path, const TEntityCommon& common) {
  const double limit =
      exact_ ? kFarthestJoined : std::numeric_limits<double>::max();
  bool finite = Near(path.StartX, limit) && Near(path.StartY, limit);
  for (const TPathPiece& p : path.Pieces) {
    finite = finite && Near(p.X, limit) && Near(p.Y, limit) &&
             Near(p.CenterX, limit) && Near(p.CenterY, limit);
  }
  if (!finite) {
    throw TDrawingError{"Слишком большая координата" + AtLine(common.LineNo),
                        common.LineNo};
  }
  sink_.Path(std::move(path));
}

void PathBuilder::Line(const TLineEntity& e) {
  TVec2 a, b;
  if (frame_.Plain && !exact_) {
    // The drawing's own lines: rounded as they are read, as ever.
    a = {Rounded(e.Start.X), Rounded(e.Start.Y)};
    b = {Rounded(e.End.X), Rounded(e.End.Y)};
  } else {
    a = XY(frame_.Placement.Point(e.Start));
    b = XY(frame_.Placement.Point(e.End));
  }
  TPath path = StartPath(e.Common, a);
  path.Pieces.push_back(Straight(b));
  Emit(std::move(path), e.Common);
}

void PathBuilder::Arc(const TArcEntity& e) {
  FittingCurves(e.Common, [&] { PlaceArc(e); });
}

void PathBuilder::PlaceArc(const TArcEntity& e) {
  TPlaneMap map = PlaneMapOf(frame_.Placement, e.Common.Extrusion, e.Centre.Z);
  double cx = e.Centre.X;
  double cy = e.Centre.Y;
  double r = e.Radius;
  if (PlainScale(map) && !exact_) {
    cx = Rounded(cx);
    cy = Rounded(cy);
    r = Rounded(r);
    map = {};  // the rounded numbers are millimetres already
  }
  if (!(r > 0)) return;
  const TConic conic{map.Point({cx, cy}), map.Vector({r, 0}),
                     map.Vector({0, r})};
  if (e.Circle) {
    // From the point of angle 0 once round.
    const TVec2 start = conic.At(0);
    TPath path = StartPath(e.Common, start);
    AppendConicArc(conic, 0, kTwoPi, start, path);
    Emit(std::move(path), e.Common);
    return;
  }
  // Counter-clockwise from the start angle to the end angle; equal angles,
  // or angles a whole turn apart, make the full circle from the start, as
  // in the standard conversion.
  double sweep = std::fmod(e.EndAngle - e.StartAngle, 360.0);
  if (!Finite(sweep)) return;
  if (sweep <= 0) sweep += 360;
  const double a1 = Radians(e.StartAngle);
  const TVec2 start = conic.At(a1);
  const TVec2 end = sweep == 360 ? start : conic.At(Radians(e.EndAngle));
  TPath path = StartPath(e.Common, start);
  AppendConicArc(conic, a1, a1 + Radians(sweep), end, path);
  Emit(std::move(path), e.Common);
}

void PathBuilder::Polyline(const TPolylineEntity& e) {
  FittingCurves(e.Common, [&] { PlacePolyline(e); });
}

void PathBuilder::PlacePolyline(const TPolylineEntity& e) {
  if (e.IsMesh()) return;
  // Frame control points of a spline-fitted polyline are not on the curve.
  vertices_.clear();
  for (const TVertex& v : e.Vertices)
    if (e.Lightweight || (v.Flags & 16) == 0) vertices_.push_back(v);
  if (vertices_.empty()) {
    // Only the frame of a fitted polyline: no point of the curve is known.
    if (!e.Vertices.empty()) ++left_out_.FrameOnlyPolylines;
    return;
  }
  if (e.Is3d()) {
    TPath path =
        StartPath(e.Common, XY(frame_.Placement.Point(vertices_[0].Point)));
    for (std::size_t i = 1; i < vertices_.size(); ++i)
      path.Pieces.push_back(
          Straight(XY(frame_.Placement.Point(vertices_[i].Point))));
    if (e.Closed() && vertices_.size() > 1)
      path.Pieces.push_back(Straight({path.StartX, path.StartY}));
    Emit(std::move(path), e.Common);
    return;
  }
  TPath path;
  PlanePolyline(e, path);
  Emit(std::move(path), e.Common);
}

void PathBuilder::PlanePolyline(const TPolylineEntity& e, TPath& path) {
  const TPlaneMap map =
      PlaneMapOf(frame_.Placement, e.Common.Extrusion, e.Elevation);
  const bool plain = PlainScale(map);
  const bool similar = map.IsSimilarity();
  const bool mirrored = map.Det() < 0;
  auto place = [&](const TVertex& v) -> TVec2 {
    if (plain && !exact_) return {Rounded(v.Point.X), Rounded(v.Point.Y)};
    return map.Point({v.Point.X, v.Point.Y});
  };
  path = StartPath(e.Common, place(vertices_[0]));
  const std::size_t n = vertices_.size();
  const std::size_t spans = e.Closed() && n > 1 ? n : n - 1;
  for (std::size_t i = 0; i < spans; ++i) {
    const TVertex& from = vertices_[i];
    const TVertex& to = vertices_[(i + 1) % n];
    const TVec2 p1 = place(from);
    const TVec2 p2 = place(to);
    const double b = from.Bulge;
    if (BulgeIsStraight(b) || !Finite(b)) {
      path.Pieces.push_back(Straight(p2));
      continue;
    }
    if (similar) {
      // Angles are kept: the span stays an arc with the same bulge, which
      // turns the other way when mirrored.
      if (p1.X == p2.X && p1.Y == p2.Y) continue;
      const double bulge = mirrored ? -b : b;
      path.Pieces.push_back(
          ArcPiece(p2, BulgeArcCentre(p1, p2, bulge), bulge < 0));
      continue;
    }
    // Stretched: the span's arc becomes part of an ellipse.
    const TVec2 q1{from.Point.X, from.Point.Y};
    const TVec2 q2{to.Point.X, to.Point.Y};
    if (q1.X == q2.X && q1.Y == q2.Y) continue;
    const TVec2 c = BulgeArcCentre(q1, q2, b);
    const double r = Length(q1 - c);
    double t0 = std::atan2(q1.Y - c.Y, q1.X - c.X);
    double sweep = 4 * std::atan(b);
    TConic conic{map.Point(c), map.Vector({r, 0}), map.Vector({0, r})};
    if (sweep < 0) {
      // Clockwise: the same points with the parameter running the other way.
      conic.V = -1 * conic.V;
      t0 = -t0;
      sweep = -sweep;
    }
    AppendConicArc(conic, t0, t0 + sweep, p2, path);
  }
}

void PathBuilder::Ellipse(const TEllipseEntity& e) {
  FittingCurves(e.Common, [&] { PlaceEllipse(e); });
}

void PathBuilder::PlaceEllipse(const TEllipseEntity& e) {
  TVec3 n = UnitDirection(e.Common.Extrusion);
  if (Length(n) == 0) n = {0, 0, 1};
  const TVec3 minor = e.Ratio * Cross(n, e.MajorAxis);
  const TPlacement& p = frame_.Placement;
  const TConic conic{XY(p.Point(e.Centre)), XY(p.Vector(e.MajorAxis)),
                     XY(p.Vector(minor))};
  // Parameters far beyond a turn are taken modulo a turn first, or their
  // difference and the points between them would be lost in the rounding.
  // Equal parameters make the whole ellipse, as equal angles make the whole
  // circle of an ARC.
  const double t0 = WithinATurn(e.StartParam);
  const double t1 = WithinATurn(e.EndParam);
  double span = std::fmod(t1 - t0, kTwoPi);
  if (!Finite(span)) return;
  if (span < 0) span += kTwoPi;
  const bool full = span < 1e-12 || span > kTwoPi - 1e-12;
  if (full) span = kTwoPi;
  const TVec2 start = conic.At(t0);
  const TVec2 end = full ? start : conic.At(t1);
  TPath path = StartPath(e.Common, start);
  AppendConicArc(conic, t0, t0 + span, end, path);
  Emit(std::move(path), e.Common);
}

void PathBuilder::Spline(const TSplineEntity& e) {
  FittingCurves(e.Common, [&] { PlaceSpline(e); });
}

void PathBuilder::PlaceSpline(const TSplineEntity& e) {
  const TPlacement& p = frame_.Placement;
  if (e.ControlPoints.size() >= 2) {
    TNurbs nurbs;
    nurbs.Degree = e.Degree;
    nurbs.Knots = e.Knots;
    nurbs.Weights = e.Weights;
    nurbs.Points.reserve(e.ControlPoints.size());
    for (const TVec3& cp : e.ControlPoints)
      nurbs.Points.push_back(XY(p.Point(cp)));
    // Flag 2: periodic, a closed loop whatever its knots.
    const bool periodic = (e.Flags & 2) != 0;
    if (!MakeUsable(nurbs, periodic)) {
      ++left_out_.UnusableSplines;
      return;
    }
    TPath path = StartPath(e.Common, NurbsStart(nurbs));
    AppendNurbs(nurbs, (e.Flags & 1) != 0 || periodic, path);
    Emit(std::move(path), e.Common);
    return;
  }
  if (e.FitPoints.size() < 2) {
    ++left_out_.UnusableSplines;
    return;
  }
  const bool tangents = e.HasStartTangent && e.HasEndTangent;
  const auto pieces =
      FitPointCubic(e.FitPoints, tangents ? &e.StartTangent : nullptr,
                    tangents ? &e.EndTangent : nullptr);
  if (pieces.empty()) {
    ++left_out_.UnusableSplines;
    return;
  }
  TPath path = StartPath(e.Common, XY(p.Point(pieces[0].P0)));
  for (const THermitePiece& h : pieces) {
    AppendHermite({XY(p.Point(h.P0)), XY(p.Point(h.P1)), XY(p.Vector(h.D0)),
                   XY(p.Vector(h.D1))},
                  path);
  }
  Emit(std::move(path), e.Common);
}

double PathBuilder::Copies(const TBlockDef& block, int depth) {
  if (depth > kMaxBlockDepth) return 0;  // the expansion stops there anyway
  const auto known = copies_.find(&block);
  if (known != copies_.end()) return known->second;
  copies_[&block] = 0;  // while it is counted: a cycle adds nothing
  double total = 0;
  for (const TEntity& entity : block.Entities) {
    total += Size(entity);
    if (const auto* insert = std::get_if<TInsertEntity>(&entity)) {
      const auto found = blocks_.find(BlockKey(insert->Block));
      if (found != blocks_.end()) {
        total += static_cast<double>(Columns(*insert) * Rows(*insert)) *
                 Copies(found->second, depth + 1);
      }
    }
  }
  copies_[&block] = total;
  return total;
}

void PathBuilder::Insert(const TInsertEntity& e) {
  const std::string key = BlockKey(e.Block);
  const auto found = blocks_.find(key);
  if (found == blocks_.end()) {
    // Its definition may follow in a BLOCKS section after the entities:
    // a reference of the drawing itself waits for the end of the drawing.
    if (open_blocks_.empty() && !late_ && waiting_.size() < kMaxWaiting) {
      waiting_.push_back(e);
    } else {
      ++left_out_.UndefinedBlocks;  // an external or missing block
    }
    return;
  }
  const TBlockDef& block = found->second;
  for (const std::string* open : open_blocks_) {
    if (*open == key) {
      throw TDrawingError{"Блок" + Quoted(e.Block) + " вставляет сам себя" +
                              AtLine(e.Common.LineNo),
                          e.Common.LineNo};
    }
  }
  if (static_cast<int>(open_blocks_.size()) >= kMaxBlockDepth) {
    throw TDrawingError{"Вложенность блоков больше " +
                            std::to_string(kMaxBlockDepth) +
                            AtLine(e.Common.LineNo),
                        e.Common.LineNo};
  }
  const std::int64_t columns = Columns(e);
  const std::int64_t rows = Rows(e);
  if (open_blocks_.empty()) {
    expanded_ += static_cast<double>(columns * rows) * Copies(block, 0);
    if (!(expanded_ <= static_cast<double>(kMaxExpandedSize))) {
      throw TDrawingError{
          "Слишком много вставок блоков" + AtLine(e.Common.LineNo),
          e.Common.LineNo};
    }
  }

  const Frame outer = frame_;
  const std::string& layer = outer.Layer != nullptr && e.Common.Layer == "0"
                                 ? *outer.Layer
                                 : e.Common.Layer;
  const std::string layer_copy = layer;  // the record may be reused
  open_blocks_.push_back(&found->first);
  for (std::int64_t row = 0; row < rows; ++row) {
    for (std::int64_t column = 0; column < columns; ++column) {
      const TVec2 offset{static_cast<double>(column) * e.ColumnSpacing,
                         static_cast<double>(row) * e.RowSpacing};
      frame_.Placement = outer.Placement.After(
          InsertPlacement(block.Base, e.Point, e.Scale, e.Rotation,
                          e.Common.Extrusion, offset));
      frame_.Plain = false;
      frame_.Layer = &layer_copy;
      for (const TEntity& entity : block.Entities) {
        std::visit(
            [this](const auto& record) {
              using T = std::decay_t<decltype(record)>;
              if constexpr (std::is_same_v<T, TLineEntity>) Line(record);
              if constexpr (std::is_same_v<T, TArcEntity>) Arc(record);
              if constexpr (std::is_same_v<T, TPolylineEntity>)
                Polyline(record);
              if constexpr (std::is_same_v<T, TEllipseEntity>) Ellipse(record);
              if constexpr (std::is_same_v<T, TSplineEntity>) Spline(record);
              if constexpr (std::is_same_v<T, TInsertEntity>) Insert(record);
            },
            entity);
      }
      pump_();
    }
  }
  open_blocks_.pop_back();
  frame_ = outer;
}

void PathBuilder::ExpandLateReferences() {
  late_ = true;
  copies_.clear();  // blocks defined since may have changed the counts
  std::vector<TInsertEntity> waiting;
  waiting.swap(waiting_);
  for (const TInsertEntity& e : waiting) {
    Insert(e);
    pump_();
  }
}

}  // namespace kerflow
