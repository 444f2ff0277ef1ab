// LWPOLYLINE: each vertex is a run of groups opened by its group 10; the
// entity ends at the next code 0, which stays the current pair.
#include "convert/dxf_converter.h"

namespace kerflow {

void DxfConverter::ConvertLwPolyline() {
  StartPolylineState();
  StartEntityNotes();
  pairs_.Next();
  while (!pairs_.AtEnd()) {
    if (pairs_.Code() == 0) {
      CountEntityNotes();
      if (poly_closed_) {
        end_x_ = first_vertex_x_;
        end_y_ = first_vertex_y_;
      }
      if (await_first_vertex_) return;
      EmitSpan({start_x_, start_y_, span_start_bulge_}, end_x_, end_y_, true);
      return;
    }
    if (pairs_.Code() == 70) NotePolylineFlag();
    if (pairs_.Code() == 210 || pairs_.Code() == 220 || pairs_.Code() == 230)
      NoteExtrusionGroup();
    if (pairs_.Code() == 8) NoteLayer();
    if (pairs_.Code() == 70 && pairs_.Value() == "1") poly_closed_ = true;
    if (pairs_.Code() == 10) {
      ReadLwVertex();
      continue;
    }
    pairs_.Next();
  }
  // The file ended inside the entity: no closing span.
}

void DxfConverter::ReadLwVertexGroups() {
  span_end_bulge_ = 0;
  end_x_ = Coord();
  for (;;) {
    pairs_.Next();
    if (pairs_.Code() == 0 || pairs_.Code() == 10) return;
    switch (pairs_.Code()) {
      case 20:
        end_y_ = Coord();
        break;
      case 42:
        span_end_bulge_ = pairs_.Number();
        break;
      case 210:
      case 220:
      case 230:
        NoteExtrusionGroup();
        break;
      default:
        break;
    }
  }
}

void DxfConverter::ReadLwVertex() {
  ReadLwVertexGroups();
  if (TakeFirstVertex() && pairs_.Code() == 10) ReadLwVertexGroups();
  EmitSpan({start_x_, start_y_, span_start_bulge_}, end_x_, end_y_, false);
  desktop_.ProcessMessages();
  start_x_ = end_x_;
  start_y_ = end_y_;
  span_start_bulge_ = span_end_bulge_;
}

}  // namespace kerflow
