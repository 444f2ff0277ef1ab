// Measures of one path piece together with its start point: its sweep and
// length, its reverse, its bounds, its distance to a point and how often a
// ray from a point crosses it.
#pragma once

#include <cmath>
#include <vector>

#include "convert/geometry/path.h"

namespace kerflow {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// The angle into [0, 2 pi): fmod(a, 2 pi), moved up by 2 pi below 0. An
// angle already less than 2 pi either way is its own fmod (fmod is exact),
// and is not divided.
inline double Turn(double a) {
  if (!(std::fabs(a) < kTwoPi)) a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// The straight distance between two points.
inline double Distance(double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  return std::sqrt(dx * dx + dy * dy);
}

// A piece with the point it starts from.
struct TSpan {
  double X0 = 0;
  double Y0 = 0;
  TPathPiece Piece;
};

// Visits each piece of the path with the point it starts from.
template <typename Visit>
void ForEachSpan(const TPath& path, Visit visit) {
  TSpan span;
  span.X0 = path.StartX;
  span.Y0 = path.StartY;
  for (const auto& piece : path.Pieces) {
    span.Piece = piece;
    visit(span);
    span.X0 = piece.X;
    span.Y0 = piece.Y;
  }
}

// The path's pieces, each with the point it starts from.
inline std::vector<TSpan> PathSpans(const TPath& path) {
  std::vector<TSpan> spans;
  spans.reserve(path.Pieces.size());
  ForEachSpan(path, [&spans](const TSpan& s) { spans.push_back(s); });
  return spans;
}

// An arc whose end is exactly its start is a full circle.
inline bool IsFullCircle(const TSpan& s) {
  return s.Piece.Arc && s.Piece.X == s.X0 && s.Piece.Y == s.Y0;
}

// Arcs only: the radius, measured at the arc's end.
double RadiusOf(const TSpan& s);
// Arcs only: the angle turned through, in (0, 2 pi].
double SweepOf(const TSpan& s);
// Arcs only: the direction from the centre to the start, as an angle.
double StartAngle(const TSpan& s);
// SweepOf, given the arc's StartAngle: the same figure, one angle fewer.
double SweepFrom(const TSpan& s, double start_angle);
// Arcs only: the direction from the centre to the end, as an angle.
double EndAngle(const TSpan& s);
// SweepOf, given the arc's StartAngle and EndAngle.
double SweepBetween(const TSpan& s, double start_angle, double end_angle);
// The length cut along the piece.
double LengthOf(const TSpan& s);
// The same piece run from its end to its start; an arc turns the other way.
TSpan Reversed(const TSpan& s);
// A point on the piece halfway along it.
void MidpointOf(const TSpan& s, double& x, double& y);

struct TBox {
  double MinX = 0;
  double MinY = 0;
  double MaxX = 0;
  double MaxY = 0;
  bool Contains(const TBox& inner, double tolerance) const {
    return inner.MinX >= MinX - tolerance && inner.MaxX <= MaxX + tolerance &&
           inner.MinY >= MinY - tolerance && inner.MaxY <= MaxY + tolerance;
  }
};

// Grows the box (already holding the span's start) over the whole span.
void ExtendBox(TBox& box, const TSpan& s);
// The same, given an arc's StartAngle and SweepOf.
void ExtendBoxSwept(TBox& box, const TSpan& s, double start_angle,
                    double sweep);

// The signed area the span adds to a closed outline's area: positive for
// counter-clockwise outlines.
double SignedAreaTerm(const TSpan& s);

// The shortest distance from (px, py) to the piece.
double DistanceTo(const TSpan& s, double px, double py);
// The same, given an arc's StartAngle and SweepOf.
double DistanceToSwept(const TSpan& s, double px, double py, double start_angle,
                       double sweep);

// How often the ray from (px, py) towards +x crosses the piece, counted so
// that the sum over a closed outline is odd exactly when the point lies
// inside: a point of the outline at the ray's height counts as above it.
int RayCrossings(const TSpan& s, double px, double py);

}  // namespace kerflow
