// CIRCLE and ARC become one counter-clockwise arc block each; POINT only
// positions the machine.
#include <cmath>

#include "convert/dxf_converter.h"
#include "convert/geometry/angles.h"

namespace kerflow {

void DxfConverter::ConvertCircle() {
  StartEntityNotes();
  double cx = 0;
  double cy = 0;
  double radius = DefaultRadius();
  for (;;) {
    pairs_.Next();
    if (pairs_.Code() == 0) break;
    switch (pairs_.Code()) {
      case 10:
        cx = Coord();
        break;
      case 20:
        cy = Coord();
        break;
      case 40:
        radius = Coord();
        break;
      case 210:
      case 220:
      case 230:
        NoteExtrusionGroup();
        break;
      case 8:
        NoteLayer();
        break;
      default:
        break;
    }
  }
  // The circle starts and ends at its point of angle 0. Whether the tool is
  // there is asked of the sum before rounding.
  const double sum = cx + radius;
  const double sx = Computed(Grid(sum));
  const double sy = Grid(cy);
  if (!writer_.AtCurrentPosition(sum, cy)) writer_.IdleMove(sx, sy);
  writer_.WorkArc(sx, sy, cx, cy, false);
  CountEntityNotes();
  desktop_.ProcessMessages();
}

void DxfConverter::ConvertArc() {
  StartEntityNotes();
  double cx = 0;
  double cy = 0;
  double radius = DefaultRadius();
  double start_angle = 0;
  double end_angle = 0;
  for (;;) {
    pairs_.Next();
    if (pairs_.Code() == 0) break;
    switch (pairs_.Code()) {
      case 10:
        cx = Coord();
        break;
      case 20:
        cy = Coord();
        break;
      case 40:
        radius = Coord();
        break;
      case 50:
        start_angle = pairs_.Number();
        break;
      case 51:
        end_angle = pairs_.Number();
        break;
      case 210:
      case 220:
      case 230:
        NoteExtrusionGroup();
        break;
      case 8:
        NoteLayer();
        break;
      default:
        break;
    }
  }
  const double a1 = Radians(start_angle);
  const double a2 = Radians(end_angle);
  // Each product is a double before the centre is added.
  const double sdx = radius * std::cos(a1);
  const double sdy = radius * std::sin(a1);
  const double edx = radius * std::cos(a2);
  const double edy = radius * std::sin(a2);
  start_x_ = Computed(Grid(cx + sdx));
  start_y_ = Computed(Grid(cy + sdy));
  end_x_ = Computed(Grid(cx + edx));
  end_y_ = Computed(Grid(cy + edy));
  writer_.IdleMoveUnlessThere(start_x_, start_y_);
  // Always counter-clockwise from start to end, whatever the angles.
  writer_.WorkArc(end_x_, end_y_, cx, cy, false);
  CountEntityNotes();
  desktop_.ProcessMessages();
}

void DxfConverter::ConvertPoint() {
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
      default:
        break;
    }
  }
  writer_.IdleMoveUnlessThere(start_x_, start_y_);
  desktop_.ProcessMessages();
}

}  // namespace kerflow
