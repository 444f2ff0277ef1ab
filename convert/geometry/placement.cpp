/*
 * Builds affine placements of space and combines them. The arbitrary axis rule turns an extrusion
 * into object coordinates. Block references layer scale, rotation, array offset and a base shift
 * inside those coordinates. TopView fixes z to give a plane map. After composes right to left, so
 * the inner map acts on the point first.
 */
#include "convert/geometry/placement.h"

#include <cmath>

#include "convert/geometry/angles.h"

namespace kerflow {
namespace {

TVec3 Unit(TVec3 v) { return UnitDirection(v); }

// Each argument becomes one column of the matrix: x, y and z form the linear part, and t is the
// translation.
TPlacement FromColumns(TVec3 x, TVec3 y, TVec3 z, TVec3 t) {
  TPlacement p;
  const TVec3 cols[4] = {x, y, z, t};
  for (int c = 0; c < 4; ++c) {
    p.M[0][c] = cols[c].X;
    p.M[1][c] = cols[c].Y;
    p.M[2][c] = cols[c].Z;
  }
  return p;
}

}  // namespace

TVec3 TPlacement::Point(TVec3 p) const {
  return {((M[0][0] * p.X + M[0][1] * p.Y) + M[0][2] * p.Z) + M[0][3],
          ((M[1][0] * p.X + M[1][1] * p.Y) + M[1][2] * p.Z) + M[1][3],
          ((M[2][0] * p.X + M[2][1] * p.Y) + M[2][2] * p.Z) + M[2][3]};
}

TVec3 TPlacement::Vector(TVec3 v) const {
  return {(M[0][0] * v.X + M[0][1] * v.Y) + M[0][2] * v.Z,
          (M[1][0] * v.X + M[1][1] * v.Y) + M[1][2] * v.Z,
          (M[2][0] * v.X + M[2][1] * v.Y) + M[2][2] * v.Z};
}

TPlacement TPlacement::After(const TPlacement& inner) const {
  TPlacement r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      double s = (M[i][0] * inner.M[0][j] + M[i][1] * inner.M[1][j]) +
                 M[i][2] * inner.M[2][j];
      // Only the translation column adds the outer translation; linear columns just pass the
      // inner's linear part through the outer's.
      if (j == 3) s += M[i][3];
      r.M[i][j] = s;
    }
  }
  return r;
}

bool TPlacement::IsIdentity() const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      if (M[i][j] != (i == j ? 1 : 0)) return false;
  return true;
}

// The columns (A, C) and (B, D) must be square to each other and of equal squared length, within a
// relative 1e-12; a zero first column fails.
bool TPlaneMap::IsSimilarity() const {
  const double xx = A * A + C * C;
  const double yy = B * B + D * D;
  const double xy = A * B + C * D;
  return xx > 0 && std::fabs(xy) <= 1e-12 * xx &&
         std::fabs(xx - yy) <= 1e-12 * xx;
}

TPlacement ObjectCoordinates(TVec3 extrusion) {
  // The exact default direction skips normalisation, so the identity comes back with no rounding.
  if (extrusion.X == 0 && extrusion.Y == 0 && extrusion.Z == 1) return {};
  const TVec3 n = Unit(extrusion);
  if (Length(n) == 0) return {};  // no direction: taken as the plain one
  constexpr double kNearPole = 1.0 / 64;
  const TVec3 world_y{0, 1, 0};
  const TVec3 world_z{0, 0, 1};
  // Within 1/64 of the world z axis, x is taken from world y, else from world z; for (0, 0, -1)
  // this gives x = (-1, 0, 0) and y = (0, 1, 0).
  const TVec3 ax = Unit(std::fabs(n.X) < kNearPole && std::fabs(n.Y) < kNearPole
                            ? Cross(world_y, n)
                            : Cross(world_z, n));
  const TVec3 ay = Unit(Cross(n, ax));
  return FromColumns(ax, ay, n, {});
}

TPlacement InsertPlacement(TVec3 base, TVec3 insertion, TVec3 scale,
                           double rotation_degrees, TVec3 extrusion,
                           TVec2 offset) {
  const double a = Radians(rotation_degrees);
  // A zero rotation takes cos 1 and sin 0 exactly instead of rounded values.
  const double c = rotation_degrees == 0 ? 1 : std::cos(a);
  const double s = rotation_degrees == 0 ? 0 : std::sin(a);
  // Rotation after scale, in the reference's object coordinates.
  const TVec3 x{c * scale.X, s * scale.X, 0};
  const TVec3 y{-s * scale.Y, c * scale.Y, 0};
  const TVec3 z{0, 0, scale.Z};
  // The array cell offset is rotated with the axes but not scaled.
  const TVec3 cell{c * offset.X - s * offset.Y, s * offset.X + c * offset.Y, 0};
  TPlacement local = FromColumns(x, y, z, insertion + cell);
  // Subtracting L base from the translation lands the base point on insertion + cell.
  const TVec3 shifted = local.Vector(base);
  for (int i = 0; i < 3; ++i) {
    const double b = i == 0 ? shifted.X : i == 1 ? shifted.Y : shifted.Z;
    local.M[i][3] -= b;
  }
  return ObjectCoordinates(extrusion).After(local);
}

TPlaneMap PlaneMapOf(const TPlacement& outer, TVec3 extrusion,
                     double elevation) {
  // The entity's object coordinates act first, then outer; z is then fixed at the elevation.
  return TopView(outer.After(ObjectCoordinates(extrusion)), elevation);
}

TPlaneMap TopView(const TPlacement& p, double z) {
  TPlaneMap m;
  m.A = p.M[0][0];
  m.B = p.M[0][1];
  // Height enters only the translation: the third column times z joins E and F, and the z row is
  // dropped.
  m.E = p.M[0][2] * z + p.M[0][3];
  m.C = p.M[1][0];
  m.D = p.M[1][1];
  m.F = p.M[1][2] * z + p.M[1][3];
  return m;
}

}  // namespace kerflow
