// LWPOLYLINE: each vertex is a run of groups opened by its group 10; the
// entity ends at the next code 0, which stays the current pair.
#include "convert/dxf_converter.h"

namespace kerflow {

void DxfConverter::ConvertLwPolyline() {
  StartPolylineState();
  StartEntityNotes();
  NextPair();
  while (!file_.AtEnd()) {
    if (code_ == 0) {
      CountEntityNotes();
      if (poly_closed_) {
        end_x_ = first_vertex_x_;
        end_y_ = first_vertex_y_;
      }
      if (await_first_vertex_) return;
      EmitSpan({start_x_, start_y_, span_start_bulge_}, end_x_, end_y_, true);
      return;
    }
    if (code_ == 70) NotePolylineFlag();
    if (code_ == 210 || code_ == 220 || code_ == 230) NoteExtrusionGroup();
    if (code_ == 8) NoteLayer();
    if (code_ == 70 && value_ == "1") poly_closed_ = true;
    if (code_ == 10) {
      ReadLwVertex();
      continue;
    }
    NextPair();
  }
  // The file ended inside the entity: no closing span.
}

void DxfConverter::ReadLwVertexGroups() {
  span_end_bulge_ = 0;
  end_x_ = Coord();
  for (;;) {
    NextPair();
    if (code_ == 0 || code_ == 10) return;
    switch (code_) {
      case 20:
        end_y_ = Coord();
        break;
      case 42:
        span_end_bulge_ = Number();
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
  if (TakeFirstVertex() && code_ == 10) ReadLwVertexGroups();
  EmitSpan({start_x_, start_y_, span_start_bulge_}, end_x_, end_y_, false);
  desktop_.ProcessMessages();
  start_x_ = end_x_;
  start_y_ = end_y_;
  span_start_bulge_ = span_end_bulge_;
}

}  // namespace kerflow
