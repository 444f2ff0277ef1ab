/*
 * Turns the drawing's group pairs into typed entity records. ReadEntity expects an entity's (0,
 * name) pair to be current and picks a reader by that name. Each reader resets its reused member
 * record and takes pairs through NextGroup until the next code 0. It then hands the record to the
 * consumer, leaving the following entity's name current. ReadBlocks walks a BLOCKS section the
 * same way, recording each block's entities into a table keyed by BlockKey. A pair that cannot be
 * read, or a bad number, leaves through the cursor's failure exit.
 */
#include "convert/entities/entity_reader.h"

#include <cmath>

namespace kerflow {
namespace {

// Stores every entity of a block definition.
class BlockRecorder final : public EntityConsumer {
 public:
  explicit BlockRecorder(TBlockDef& block) : block_(block) {}
  // The records passed in are the reader's own and are reset for the next entity, so push_back
  // copies each one into the block.
  void Line(const TLineEntity& e) override { block_.Entities.push_back(e); }
  void Arc(const TArcEntity& e) override { block_.Entities.push_back(e); }
  void Polyline(const TPolylineEntity& e) override {
    block_.Entities.push_back(e);
  }
  void Ellipse(const TEllipseEntity& e) override {
    block_.Entities.push_back(e);
  }
  void Spline(const TSplineEntity& e) override { block_.Entities.push_back(e); }
  void Insert(const TInsertEntity& e) override { block_.Entities.push_back(e); }

 private:
  TBlockDef& block_;
};

}  // namespace

// Only ASCII letters are upper-cased, so "Door" and "DOOR" give the same key; every other byte
// stays as it is.
std::string BlockKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

// False when the new pair has code 0, which begins the next entity or section; the loops below
// then stop with that pair current.
bool EntityReader::NextGroup() {
  pairs_.Next();
  return pairs_.Code() != 0;
}

// Reuses the layer string's storage. LineNo is the line of the entity's name, because the name's
// pair is current when a reader starts.
void EntityReader::StartCommon(TEntityCommon& common) {
  common.Layer.clear();
  common.Layer.push_back('0');
  common.Extrusion = {0, 0, 1};
  common.LineNo = pairs_.LineNo();
}

// Groups that every entity kind shares. True when the current pair was one of them, so the caller
// goes on to the next pair.
bool EntityReader::CommonGroup(TEntityCommon& common) {
  switch (pairs_.Code()) {
    case 8:
      common.Layer.assign(pairs_.Value());
      return true;
    case 210:
      common.Extrusion.X = pairs_.Number();
      return true;
    case 220:
      common.Extrusion.Y = pairs_.Number();
      return true;
    case 230:
      common.Extrusion.Z = pairs_.Number();
      return true;
    default:
      return false;
  }
}

// Flags and counts are read as doubles and clamped to 32 bits. For example, 1e10 gives INT32_MAX
// and -3.7 truncates to -3. A NaN fails the first test and gives INT32_MIN.
std::int32_t EntityReader::Integer() {
  const double v = pairs_.Number();
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

void EntityReader::SkipEntity() {
  while (NextGroup()) {
  }
}

// Precondition: the pair (0, name) is current. Names are matched exactly, case included.
void EntityReader::ReadEntity(EntityConsumer& consumer) {
  const std::string_view name = pairs_.Value();
  if (name == "LINE") {
    ReadLine(consumer);
  } else if (name == "ARC") {
    ReadArc(consumer, false);
  } else if (name == "CIRCLE") {
    ReadArc(consumer, true);
  } else if (name == "LWPOLYLINE") {
    ReadLwPolyline(consumer);
  } else if (name == "POLYLINE") {
    ReadPolyline(consumer);
  } else if (name == "ELLIPSE") {
    ReadEllipse(consumer);
  } else if (name == "SPLINE") {
    ReadSpline(consumer);
  } else if (name == "INSERT" || name == "MINSERT") {
    ReadInsert(consumer);
  } else {
    // Any other kind, including a VERTEX or SEQEND met here, is read past to the next code 0.
    SkipEntity();
  }
  // The desktop processes pending events once per entity.
  pairs_.Pump();
}

void EntityReader::ReadLine(EntityConsumer& consumer) {
  TLineEntity& e = line_;
  StartCommon(e.Common);
  // Each member record is reused between entities, so every field is reset here. Without this, a
  // group missing from this entity would keep the previous entity's value.
  e.Start = e.End = {};
  while (NextGroup()) {
    if (CommonGroup(e.Common)) continue;
    switch (pairs_.Code()) {
      case 10:
        e.Start.X = pairs_.Number();
        break;
      case 20:
        e.Start.Y = pairs_.Number();
        break;
      case 30:
        e.Start.Z = pairs_.Number();
        break;
      case 11:
        e.End.X = pairs_.Number();
        break;
      case 21:
        e.End.Y = pairs_.Number();
        break;
      case 31:
        e.End.Z = pairs_.Number();
        break;
      default:
        break;
    }
  }
  consumer.Line(e);
}

void EntityReader::ReadArc(EntityConsumer& consumer, bool circle) {
  TArcEntity& e = arc_;
  StartCommon(e.Common);
  e.Circle = circle;
  e.Centre = {};
  // A CIRCLE or ARC without group 40 keeps radius 1.
  e.Radius = 1;
  e.StartAngle = e.EndAngle = 0;
  while (NextGroup()) {
    if (CommonGroup(e.Common)) continue;
    switch (pairs_.Code()) {
      case 10:
        e.Centre.X = pairs_.Number();
        break;
      case 20:
        e.Centre.Y = pairs_.Number();
        break;
      case 30:
        e.Centre.Z = pairs_.Number();
        break;
      case 40:
        e.Radius = pairs_.Number();
        break;
      case 50:
        // A CIRCLE keeps both angles at 0 even if the file gives 50 or 51.
        if (!circle) e.StartAngle = pairs_.Number();
        break;
      case 51:
        if (!circle) e.EndAngle = pairs_.Number();
        break;
      default:
        break;
    }
  }
  consumer.Arc(e);
}

TPolylineEntity& EntityReader::StartPolyline(bool lightweight) {
  TPolylineEntity& e = polyline_;
  StartCommon(e.Common);
  e.Lightweight = lightweight;
  e.Flags = 0;
  e.Elevation = 0;
  e.Vertices.clear();
  return e;
}

void EntityReader::ReadLwPolyline(EntityConsumer& consumer) {
  TPolylineEntity& e = StartPolyline(true);
  while (NextGroup()) {
    if (CommonGroup(e.Common)) continue;
    switch (pairs_.Code()) {
      case 70:
        e.Flags = Integer();
        break;
      case 38:
        e.Elevation = pairs_.Number();
        break;
      // Each group 10 begins a new vertex, and 20 and 42 fill the last one; a 20 or 42 seen before
      // any 10 is dropped. Vertex Z stays 0 here, and the elevation comes from 38.
      case 10:
        e.Vertices.emplace_back();
        e.Vertices.back().Point.X = pairs_.Number();
        break;
      case 20:
        if (!e.Vertices.empty()) e.Vertices.back().Point.Y = pairs_.Number();
        break;
      case 42:
        if (!e.Vertices.empty()) e.Vertices.back().Bulge = pairs_.Number();
        break;
      default:
        break;
    }
  }
  consumer.Polyline(e);
}

void EntityReader::ReadPolyline(EntityConsumer& consumer) {
  TPolylineEntity& e = StartPolyline(false);
  while (NextGroup()) {
    if (CommonGroup(e.Common)) continue;
    switch (pairs_.Code()) {
      case 70:
        e.Flags = Integer();
        break;
      case 30:
        e.Elevation = pairs_.Number();
        break;
      default:
        break;
    }
  }
  // The vertices follow as entities of their own, up to SEQEND.
  while (!pairs_.AtEnd() && pairs_.Code() == 0 && pairs_.Value() == "VERTEX")
    ReadVertex();
  // SEQEND's own groups are read past so that the following entity's name is current. Without a
  // SEQEND, the polyline is still handed on with the vertices read so far.
  if (pairs_.Code() == 0 && pairs_.Value() == "SEQEND") SkipEntity();
  consumer.Polyline(e);
}

// Reads one VERTEX's groups into a fresh vertex and appends it to polyline_, the record
// ReadPolyline is filling. The vertex's layer and extrusion groups are not kept.
void EntityReader::ReadVertex() {
  TVertex v;
  while (NextGroup()) {
    switch (pairs_.Code()) {
      case 10:
        v.Point.X = pairs_.Number();
        break;
      case 20:
        v.Point.Y = pairs_.Number();
        break;
      case 30:
        v.Point.Z = pairs_.Number();
        break;
      case 42:
        v.Bulge = pairs_.Number();
        break;
      case 70:
        v.Flags = Integer();
        break;
      default:
        break;
    }
  }
  polyline_.Vertices.push_back(v);
}

void EntityReader::ReadEllipse(EntityConsumer& consumer) {
  TEllipseEntity& e = ellipse_;
  StartCommon(e.Common);
  e.Centre = e.MajorAxis = {};
  e.Ratio = 1;
  e.StartParam = 0;
  // The default end parameter is a full turn, 2π, the same value as the field's initializer.
  e.EndParam = 6.283185307179586;
  while (NextGroup()) {
    if (CommonGroup(e.Common)) continue;
    switch (pairs_.Code()) {
      case 10:
        e.Centre.X = pairs_.Number();
        break;
      case 20:
        e.Centre.Y = pairs_.Number();
        break;
      case 30:
        e.Centre.Z = pairs_.Number();
        break;
      case 11:
        e.MajorAxis.X = pairs_.Number();
        break;
      case 21:
        e.MajorAxis.Y = pairs_.Number();
        break;
      case 31:
        e.MajorAxis.Z = pairs_.Number();
        break;
      case 40:
        e.Ratio = pairs_.Number();
        break;
      case 41:
        e.StartParam = pairs_.Number();
        break;
      case 42:
        e.EndParam = pairs_.Number();
        break;
      default:
        break;
    }
  }
  consumer.Ellipse(e);
}

void EntityReader::ReadSpline(EntityConsumer& consumer) {
  TSplineEntity& e = spline_;
  StartCommon(e.Common);
  e.Flags = 0;
  e.Degree = 3;
  e.Knots.clear();
  e.Weights.clear();
  e.ControlPoints.clear();
  e.FitPoints.clear();
  e.HasStartTangent = e.HasEndTangent = false;
  e.StartTangent = e.EndTangent = {};
  while (NextGroup()) {
    if (CommonGroup(e.Common)) continue;
    auto& cps = e.ControlPoints;
    auto& fps = e.FitPoints;
    switch (pairs_.Code()) {
      case 70:
        e.Flags = Integer();
        break;
      case 71:
        e.Degree = Integer();
        break;
      case 40:
        e.Knots.push_back(pairs_.Number());
        break;
      case 41:
        e.Weights.push_back(pairs_.Number());
        break;
      case 10:
        // emplace_back returns the new point, so group 10 starts a control point and 20 and 30
        // complete the last one. Groups 11, 21 and 31 work the same way for fit points.
        cps.emplace_back().X = pairs_.Number();
        break;
      case 20:
        if (!cps.empty()) cps.back().Y = pairs_.Number();
        break;
      case 30:
        if (!cps.empty()) cps.back().Z = pairs_.Number();
        break;
      case 11:
        fps.emplace_back().X = pairs_.Number();
        break;
      case 21:
        if (!fps.empty()) fps.back().Y = pairs_.Number();
        break;
      case 31:
        if (!fps.empty()) fps.back().Z = pairs_.Number();
        break;
      case 12:
        e.StartTangent.X = pairs_.Number();
        // Only the X group marks a tangent as present; a 22 or 32 on its own sets a coordinate but
        // not the flag.
        e.HasStartTangent = true;
        break;
      case 22:
        e.StartTangent.Y = pairs_.Number();
        break;
      case 32:
        e.StartTangent.Z = pairs_.Number();
        break;
      case 13:
        e.EndTangent.X = pairs_.Number();
        e.HasEndTangent = true;
        break;
      case 23:
        e.EndTangent.Y = pairs_.Number();
        break;
      case 33:
        e.EndTangent.Z = pairs_.Number();
        break;
      default:
        break;
    }
  }
  consumer.Spline(e);
}

// Serves INSERT and MINSERT alike. Without groups 70 and 71 the array is a single cell.
void EntityReader::ReadInsert(EntityConsumer& consumer) {
  TInsertEntity& e = insert_;
  StartCommon(e.Common);
  e.Block.clear();
  e.Point = {};
  e.Scale = {1, 1, 1};
  e.Rotation = 0;
  e.Columns = e.Rows = 1;
  e.ColumnSpacing = e.RowSpacing = 0;
  while (NextGroup()) {
    if (CommonGroup(e.Common)) continue;
    switch (pairs_.Code()) {
      case 2:
        e.Block.assign(pairs_.Value());
        break;
      case 10:
        e.Point.X = pairs_.Number();
        break;
      case 20:
        e.Point.Y = pairs_.Number();
        break;
      case 30:
        e.Point.Z = pairs_.Number();
        break;
      case 41:
        e.Scale.X = pairs_.Number();
        break;
      case 42:
        e.Scale.Y = pairs_.Number();
        break;
      case 43:
        e.Scale.Z = pairs_.Number();
        break;
      case 50:
        e.Rotation = pairs_.Number();
        break;
      case 70:
        e.Columns = Integer();
        break;
      case 71:
        e.Rows = Integer();
        break;
      case 44:
        e.ColumnSpacing = pairs_.Number();
        break;
      case 45:
        e.RowSpacing = pairs_.Number();
        break;
      default:
        break;
    }
  }
  consumer.Insert(e);
}

// Precondition: the cursor stands within a BLOCKS section. Returns with ENDSEC or EOF current, or
// once the file ends.
void EntityReader::ReadBlocks(TBlockTable& blocks) {
  while (!pairs_.AtEnd()) {
    // Pairs outside a BLOCK, and code-0 entities other than BLOCK at this level, are stepped over
    // one pair at a time.
    if (pairs_.Code() != 0) {
      pairs_.Next();
      continue;
    }
    if (pairs_.Value() == "ENDSEC" || pairs_.Value() == "EOF") return;
    if (pairs_.Value() != "BLOCK") {
      pairs_.Next();
      continue;
    }
    std::string name;
    TBlockDef block;
    // The BLOCK's own header groups: the name in 2 and the base point in 10, 20 and 30.
    while (NextGroup()) {
      switch (pairs_.Code()) {
        case 2:
          name.assign(pairs_.Value());
          break;
        case 10:
          block.Base.X = pairs_.Number();
          break;
        case 20:
          block.Base.Y = pairs_.Number();
          break;
        case 30:
          block.Base.Z = pairs_.Number();
          break;
        default:
          break;
      }
    }
    BlockRecorder recorder(block);
    // A block's entities run up to its ENDBLK. An ENDSEC, an EOF or a new BLOCK also ends it, and
    // the block read so far is still stored.
    while (!pairs_.AtEnd() && pairs_.Code() == 0 &&
           pairs_.Value() != "ENDBLK" && pairs_.Value() != "ENDSEC" &&
           pairs_.Value() != "EOF" && pairs_.Value() != "BLOCK") {
      ReadEntity(recorder);
    }
    if (pairs_.Code() == 0 && pairs_.Value() == "ENDBLK") SkipEntity();
    // try_emplace keeps the first definition of a key, so a later block with the same key is
    // dropped. A block without group 2 is stored under an empty key.
    blocks.try_emplace(BlockKey(name), std::move(block));
  }
}

}  // namespace kerflow
