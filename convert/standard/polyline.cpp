// POLYLINE with its VERTEX entities and SEQEND, converted span by span as
// the vertices are read: no vertex list is built.
#include "convert/dxf_converter.h"

namespace kerflow {

void DxfConverter::StartPolylineState() {
  poly_closed_ = false;
  await_first_vertex_ = true;
  first_vertex_x_ = 0;
  first_vertex_y_ = 0;
}

void DxfConverter::ConvertPolyline() {
  StartPolylineState();
  StartEntityNotes();
  pairs_.Next();
  while (!pairs_.AtEnd()) {
    if (pairs_.Code() == 0 && pairs_.Value() == "SEQEND") {
      EndPolyline();
      CountEntityNotes();
      pairs_.Next();
      return;
    }
    if (pairs_.Code() == 70) NotePolylineFlag();
    if (pairs_.Code() == 210 || pairs_.Code() == 220 || pairs_.Code() == 230)
      NoteExtrusionGroup();
    if (pairs_.Code() == 8) NoteLayer();
    if (pairs_.Code() == 70 && pairs_.Value() == "1") {
      poly_closed_ = true;
    } else if (pairs_.Code() == 0 && pairs_.Value() == "VERTEX") {
      ReadPolylineVertex();
      continue;
    }
    pairs_.Next();
  }
  CountEntityNotes();
  // The file ended inside the polyline: the reader yields the end once more.
  pairs_.Next();
}

void DxfConverter::ReadPolylineVertexGroups() {
  for (;;) {
    pairs_.Next();
    if (pairs_.Code() == 0) return;
    switch (pairs_.Code()) {
      case 10:
        end_x_ = Coord();
        break;
      case 20:
        end_y_ = Coord();
        break;
      case 42:
        span_end_bulge_ = pairs_.Number();
        break;
      case 70:
        NoteVertexFlag();
        break;
      default:
        break;
    }
  }
}

// The first vertex of a polyline only starts its first span (and, for a
// closed one, is kept for the closing span). True when the vertex just read
// was that one.
bool DxfConverter::TakeFirstVertex() {
  if (!await_first_vertex_) return false;
  await_first_vertex_ = false;
  if (poly_closed_) {
    first_vertex_x_ = end_x_;
    first_vertex_y_ = end_y_;
  }
  start_x_ = end_x_;
  start_y_ = end_y_;
  span_start_bulge_ = span_end_bulge_;
  span_end_bulge_ = 0;
  return true;
}

void DxfConverter::ReadPolylineVertex() {
  span_end_bulge_ = 0;
  ReadPolylineVertexGroups();
  if (TakeFirstVertex() && pairs_.Code() == 0 && pairs_.Value() == "VERTEX")
    ReadPolylineVertexGroups();
  EmitSpan({start_x_, start_y_, span_start_bulge_}, end_x_, end_y_, false);
  desktop_.ProcessMessages();
  start_x_ = end_x_;
  start_y_ = end_y_;
  span_start_bulge_ = span_end_bulge_;
}

void DxfConverter::EndPolyline() {
  if (poly_closed_) {
    end_x_ = first_vertex_x_;
    end_y_ = first_vertex_y_;
  }
  if (await_first_vertex_) return;
  EmitSpan({start_x_, start_y_, span_start_bulge_}, end_x_, end_y_, true);
}

}  // namespace kerflow
