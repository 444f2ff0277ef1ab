// Points and vectors of the drawing's plane and space, in double.
#pragma once

#include <algorithm>
#include <cmath>

namespace kerflow {

struct TVec2 {
  double X = 0;
  double Y = 0;
};

inline TVec2 operator+(TVec2 a, TVec2 b) { return {a.X + b.X, a.Y + b.Y}; }
inline TVec2 operator-(TVec2 a, TVec2 b) { return {a.X - b.X, a.Y - b.Y}; }
inline TVec2 operator*(double s, TVec2 a) { return {s * a.X, s * a.Y}; }
inline double Dot(TVec2 a, TVec2 b) { return a.X * b.X + a.Y * b.Y; }
inline double Cross(TVec2 a, TVec2 b) { return a.X * b.Y - a.Y * b.X; }
inline double Length(TVec2 a) { return std::sqrt(a.X * a.X + a.Y * a.Y); }
// The vector turned a quarter counter-clockwise.
inline TVec2 Left(TVec2 a) { return {-a.Y, a.X}; }

struct TVec3 {
  double X = 0;
  double Y = 0;
  double Z = 0;
};

inline TVec3 operator+(TVec3 a, TVec3 b) {
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
inline TVec3 operator-(TVec3 a, TVec3 b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
inline TVec3 operator*(double s, TVec3 a) {
  return {s * a.X, s * a.Y, s * a.Z};
}
inline TVec3 Cross(TVec3 a, TVec3 b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
inline double Length(TVec3 a) {
  return std::sqrt(a.X * a.X + a.Y * a.Y + a.Z * a.Z);
}

// The direction of a as a unit vector (the zero vector stays zero). Where
// the squares of its components would overflow or vanish, a is first
// divided by its largest component: (1e300, 1e300, 1e300) and (1e-200, 0,
// 1e-200) keep their ways.
inline TVec3 UnitDirection(TVec3 a) {
  const double length = Length(a);
  if (length > 1e-150 && length < 1e150) return (1 / length) * a;
  const double largest =
      std::max({std::fabs(a.X), std::fabs(a.Y), std::fabs(a.Z)});
  if (!(largest > 0) || !std::isfinite(largest)) return a;
  const TVec3 scaled{a.X / largest, a.Y / largest, a.Z / largest};
  return (1 / Length(scaled)) * scaled;
}

}  // namespace kerflow
