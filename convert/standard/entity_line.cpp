// LINE: an idle move to its start unless the tool is there, then a cut to
// its end unless the line has no length.
#include "convert/dxf_converter.h"

namespace kerflow {

void DxfConverter::ConvertLine() {
  for (;;) {
    pairs_.Next();
    if (pairs_.Code() == 0) break;
    switch (pairs_.Code()) {
      case 10:
        start_x_ = Coord();
        break;
      case 20:
        start_y_ = Coord();
        break;
      case 11:
        end_x_ = Coord();
        break;
      case 21:
        end_y_ = Coord();
        break;
      case 8:
        NoteLayer();
        break;
      default:
        break;
    }
  }
  writer_.IdleMoveUnlessThere(start_x_, start_y_);
  // The end is compared with the line's own start, not with the tool.
  if (!SamePoint(start_x_, start_y_, end_x_, end_y_)) {
    writer_.WorkLine(end_x_, end_y_);
  }
  desktop_.ProcessMessages();
}

}  // namespace kerflow
