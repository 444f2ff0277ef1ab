// Reads the drawing's entities pair by pair into typed records and hands
// each finished one to a consumer: the reader knows the DXF groups, the
// consumer what the drawing becomes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "convert/dxf/pair_cursor.h"
#include "convert/entities/dxf_entities.h"

namespace kerflow {

// Block definitions by name. Names are compared without regard to the case
// of their Latin letters, as CAD programs compare them: the key is the
// name with those letters in upper case.
using TBlockTable = std::unordered_map<std::string, TBlockDef>;
std::string BlockKey(std::string_view name);

class EntityReader {
 public:
  explicit EntityReader(TPairCursor& pairs) : pairs_(pairs) {}

  // The current pair is a code 0 pair naming an entity. Reads the entity
  // and leaves the code 0 pair after it current (after SEQEND for a
  // POLYLINE); a known entity goes to `consumer` (MINSERT as an INSERT),
  // any other is skipped.
  void ReadEntity(EntityConsumer& consumer);

  // The current pair is the first after (2, "BLOCKS"). Reads the block
  // definitions into `blocks` up to the section's ENDSEC, which stays
  // current. A name defined twice keeps its first definition.
  void ReadBlocks(TBlockTable& blocks);

 private:
  // Reads the next pair; true when it is a group of the entity (not a
  // code 0 pair).
  bool NextGroup();
  // Layer and extrusion; true when the current group was one of them.
  bool CommonGroup(TEntityCommon& common);
  void StartCommon(TEntityCommon& common);
  // The polyline being read, emptied, its common groups started.
  TPolylineEntity& StartPolyline(bool lightweight);
  std::int32_t Integer();
  void SkipEntity();

  void ReadLine(EntityConsumer& consumer);
  void ReadArc(EntityConsumer& consumer, bool circle);
  void ReadLwPolyline(EntityConsumer& consumer);
  void ReadPolyline(EntityConsumer& consumer);
  void ReadVertex();
  void ReadEllipse(EntityConsumer& consumer);
  void ReadSpline(EntityConsumer& consumer);
  void ReadInsert(EntityConsumer& consumer);

  TPairCursor& pairs_;
  // Records reused from entity to entity, so that their lists keep their
  // room.
  TLineEntity line_;
  TArcEntity arc_;
  TPolylineEntity polyline_;
  TEllipseEntity ellipse_;
  TSplineEntity spline_;
  TInsertEntity insert_;
};

}  // namespace kerflow
