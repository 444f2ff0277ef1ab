// The consumer of full geometry: every entity becomes paths of straight
// and circular pieces in drawing coordinates, block references expanded in
// place. The paths go to a sink in the entity order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "convert/convert_dxf.h"
#include "convert/entities/dxf_entities.h"
#include "convert/entities/entity_reader.h"
#include "convert/geometry/path.h"
#include "convert/geometry/placement.h"

namespace kerflow {

// A drawing that cannot be cut as it stands: the text for the operator and
// the drawing's line it names.
struct TDrawingError {
  std::string Text;
  std::int64_t LineNo = 0;
};

// Deepest nesting of block references that is expanded.
inline constexpr int kMaxBlockDepth = 32;
// Most that block references may copy in one drawing, weighed in points:
// a vertex of a polyline, a control or fit point of a spline, one for any
// other entity.
inline constexpr std::int64_t kMaxExpandedSize = 5'000'000;
// References to blocks not yet defined kept for a BLOCKS section after the
// entities; any more are reported as undefined.
inline constexpr std::size_t kMaxWaiting = 100'000;

class PathBuilder final : public EntityConsumer {
 public:
  // `pump` lets the desktop process events while references expand; what
  // cannot be cut is counted in `left_out` when it is given.
  PathBuilder(const TBlockTable& blocks, PathSink& sink,
              std::function<void()> pump, TSkippedGeometry* left_out = nullptr);

  // The drawing's numbers are multiplied by `scale` (millimetres per unit
  // of the drawing); set before the first entity.
  void SetScale(double scale);

  // The drawing's own lines, arcs and polylines are rounded as they are
  // read, as the standard conversion rounds them, unless `exact` is set:
  // then every point stays as drawn, so that pieces that meet in the
  // drawing can be joined before anything is rounded.
  void KeepExact(bool exact) { exact_ = exact; }

  void Line(const TLineEntity& e) override;
  void Arc(const TArcEntity& e) override;
  void Polyline(const TPolylineEntity& e) override;
  void Ellipse(const TEllipseEntity& e) override;
  void Spline(const TSplineEntity& e) override;
  void Insert(const TInsertEntity& e) override;
  // Once the whole drawing is read: the references whose blocks were
  // defined after them are expanded (their paths come last), the others
  // counted as undefined.
  void ExpandLateReferences();

 private:
  // Where the entities being read land: the drawing itself, or a cell of
  // a block reference.
  struct Frame {
    TPlacement Placement;
    bool Plain = true;  // the identity: the drawing's own entities
    const std::string* Layer = nullptr;  // the reference's, for layer "0"
  };

  // The entities as paths; the public methods above refuse a curve that
  // cannot be fitted.
  void PlaceArc(const TArcEntity& e);
  void PlacePolyline(const TPolylineEntity& e);
  void PlaceEllipse(const TEllipseEntity& e);
  void PlaceSpline(const TSplineEntity& e);

  TPath StartPath(const TEntityCommon& common, TVec2 start) const;
  // A plane map of the drawing's own entities that only scales: its
  // coordinates are rounded as they are read, as in the standard mode.
  bool PlainScale(const TPlaneMap& map) const;
  // A number of the drawing's own, in millimetres and rounded.
  double Rounded(double v) const;
  // Hands the path on; a path with a coordinate that is not a finite
  // number stops the conversion.
  void Emit(TPath&& path, const TEntityCommon& common);
  void PlanePolyline(const TPolylineEntity& e, TPath& path);
  // The entity copies one reference to the block makes, nested references
  // included (counted once per block, so that a drawing whose references
  // multiply beyond measure is refused before it expands).
  double Copies(const TBlockDef& block, int depth);

  const TBlockTable& blocks_;
  PathSink& sink_;
  TSkippedGeometry uncounted_;
  TSkippedGeometry& left_out_;
  std::function<void()> pump_;
  Frame frame_;
  double scale_ = 1;
  bool exact_ = false;
  std::vector<const std::string*> open_blocks_;  // being expanded
  double expanded_ = 0;  // entity copies made by references so far
  std::unordered_map<const TBlockDef*, double> copies_;
  std::vector<TVertex> vertices_;
  std::vector<TInsertEntity> waiting_;  // references to blocks not yet read
  bool late_ = false;                   // the drawing has been read
};

}  // namespace kerflow
