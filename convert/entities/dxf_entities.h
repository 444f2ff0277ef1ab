// The drawing's entities as typed records, as the entity reader hands them
// to a consumer. Coordinates are the numbers of the file, unrounded.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "convert/geometry/vec.h"

namespace kerflow {

// What every entity has.
struct TEntityCommon {
  std::string Layer = "0";   // group 8
  TVec3 Extrusion{0, 0, 1};  // groups 210, 220, 230
  std::int64_t LineNo = 0;   // the line of the entity's name
};

struct TLineEntity {
  TEntityCommon Common;
  TVec3 Start;  // 10, 20, 30
  TVec3 End;    // 11, 21, 31
};

// CIRCLE, and ARC with its angles; the centre in object coordinates.
struct TArcEntity {
  TEntityCommon Common;
  bool Circle = false;
  TVec3 Centre;
  double Radius = 1;      // 40
  double StartAngle = 0;  // 50, degrees
  double EndAngle = 0;    // 51, degrees
};

struct TVertex {
  TVec3 Point;             // 10, 20, 30
  double Bulge = 0;        // 42
  std::int32_t Flags = 0;  // 70
};

// POLYLINE with its VERTEX entities, or LWPOLYLINE.
struct TPolylineEntity {
  TEntityCommon Common;
  bool Lightweight = false;
  std::int32_t Flags = 0;  // 70
  double Elevation = 0;    // 38 (LWPOLYLINE), 30 (POLYLINE)
  std::vector<TVertex> Vertices;

  bool Closed() const { return (Flags & 1) != 0; }
  bool Is3d() const { return !Lightweight && (Flags & 8) != 0; }
  bool IsMesh() const { return !Lightweight && (Flags & (16 | 64)) != 0; }
};

struct TEllipseEntity {
  TEntityCommon Common;
  TVec3 Centre;                         // 10, 20, 30
  TVec3 MajorAxis;                      // 11, 21, 31, from the centre
  double Ratio = 1;                     // 40, minor to major
  double StartParam = 0;                // 41
  double EndParam = 6.283185307179586;  // 42
};

struct TSplineEntity {
  TEntityCommon Common;
  std::int32_t Flags = 0;            // 70: 1 closed, 2 periodic, 4 rational
  std::int32_t Degree = 3;           // 71
  std::vector<double> Knots;         // 40
  std::vector<double> Weights;       // 41
  std::vector<TVec3> ControlPoints;  // 10, 20, 30
  std::vector<TVec3> FitPoints;      // 11, 21, 31
  bool HasStartTangent = false;
  bool HasEndTangent = false;
  TVec3 StartTangent;  // 12, 22, 32
  TVec3 EndTangent;    // 13, 23, 33
};

// INSERT, one cell or a whole array.
struct TInsertEntity {
  TEntityCommon Common;
  std::string Block;         // 2
  TVec3 Point;               // 10, 20, 30 in object coordinates
  TVec3 Scale{1, 1, 1};      // 41, 42, 43
  double Rotation = 0;       // 50, degrees
  std::int32_t Columns = 1;  // 70
  std::int32_t Rows = 1;     // 71
  double ColumnSpacing = 0;  // 44
  double RowSpacing = 0;     // 45
};

using TEntity = std::variant<TLineEntity, TArcEntity, TPolylineEntity,
                             TEllipseEntity, TSplineEntity, TInsertEntity>;

// A block definition of the BLOCKS section.
struct TBlockDef {
  TVec3 Base;  // 10, 20, 30
  std::vector<TEntity> Entities;
};

// Receives each finished entity. The records are the reader's own and
// last only for the call.
class EntityConsumer {
 public:
  virtual ~EntityConsumer() = default;
  virtual void Line(const TLineEntity& e) = 0;
  virtual void Arc(const TArcEntity& e) = 0;
  virtual void Polyline(const TPolylineEntity& e) = 0;
  virtual void Ellipse(const TEllipseEntity& e) = 0;
  virtual void Spline(const TSplineEntity& e) = 0;
  virtual void Insert(const TInsertEntity& e) = 0;
};

}  // namespace kerflow
