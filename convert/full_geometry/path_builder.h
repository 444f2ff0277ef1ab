// The consumer of full geometry: every entity becomes paths of straight
// and circular pieces in drawing coordinates, block references expanded in
// place. The paths go to a sink in the entity order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "convert/entities/dxf_entities.h"
#include "convert/entities/entity_reader.h"
#include "convert/geometry/path.h"
#include "convert/geometry/placement.h"

namespace kerflow {

// A drawing that cannot be cut as it stands: the text for the operator.
struct TDrawingError {
  std::string Text;
};

// Deepest nesting of block references that is expanded.
inline constexpr int kMaxBlockDepth = 32;
// Most entity copies that block references may make in one drawing.
inline constexpr std::int64_t kMaxExpandedEntities = 5'000'000;

class PathBuilder final : public EntityConsumer {
 public:
  // `pump` lets the desktop process events while references expand.
  PathBuilder(const TBlockTable& blocks, PathSink& sink,
              std::function<void()> pump);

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

 private:
  // Where the entities being read land: the drawing itself, or a cell of
  // a block reference.
  struct Frame {
    TPlacement Placement;
    bool Plain = true;  // the identity: the drawing's own entities
    const std::string* Layer = nullptr;  // the reference's, for layer "0"
  };

  TPath StartPath(const TEntityCommon& common, TVec2 start) const;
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
  std::function<void()> pump_;
  Frame frame_;
  bool exact_ = false;
  std::vector<const std::string*> open_blocks_;  // being expanded
  double expanded_ = 0;  // entity copies made by references so far
  std::unordered_map<const TBlockDef*, double> copies_;
  std::vector<TVertex> vertices_;
};

}  // namespace kerflow
