// Points and vectors of the drawing's plane and space, in double.
#pragma once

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

}  // namespace kerflow
