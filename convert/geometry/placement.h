// Where an entity's own coordinates land in the drawing: the arbitrary axis
// rule of the DXF format for entities drawn in their object coordinate
// system, and the placements of block references, nested or in arrays.
#pragma once

#include "convert/geometry/vec.h"

namespace kerflow {

// An affine map of space: p' = L p + T, L given by its rows.
struct TPlacement {
  double M[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

  TVec3 Point(TVec3 p) const;
  TVec3 Vector(TVec3 v) const;  // the linear part only
  // This placement after `inner`: the point goes through `inner` first.
  TPlacement After(const TPlacement& inner) const;
  bool IsIdentity() const;
};

// An affine map of the plane: x' = A x + B y + E, y' = C x + D y + F.
struct TPlaneMap {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;

  TVec2 Point(TVec2 p) const {
    return {(A * p.X + B * p.Y) + E, (C * p.X + D * p.Y) + F};
  }
  TVec2 Vector(TVec2 v) const { return {A * v.X + B * v.Y, C * v.X + D * v.Y}; }
  double Det() const { return A * D - B * C; }
  // Angles and length ratios kept (a rotation, a uniform scale, perhaps a
  // mirror): circles stay circles.
  bool IsSimilarity() const;
  bool IsIdentity() const {
    return A == 1 && B == 0 && C == 0 && D == 1 && E == 0 && F == 0;
  }
};

// The object coordinate system of an extrusion direction, by the arbitrary
// axis rule: its axes are the columns of the linear part. (0, 0, 1) gives
// the identity and (0, 0, -1) mirrors x exactly.
TPlacement ObjectCoordinates(TVec3 extrusion);

// A block reference: the block's base point moved to the insertion point,
// scaled, rotated (degrees) and set in the reference's own object
// coordinates. `offset` is an array cell's offset before rotation.
TPlacement InsertPlacement(TVec3 base, TVec3 insertion, TVec3 scale,
                           double rotation_degrees, TVec3 extrusion,
                           TVec2 offset);

// The plane of an entity at `elevation` in the object coordinates of
// `extrusion`, placed by `outer` and seen from above (z dropped).
TPlaneMap PlaneMapOf(const TPlacement& outer, TVec3 extrusion,
                     double elevation);
// Space seen from above after `outer`, for points at height z.
TPlaneMap TopView(const TPlacement& outer, double z);

}  // namespace kerflow
