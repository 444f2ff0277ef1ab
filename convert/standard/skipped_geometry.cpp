// What the standard conversion leaves out: counted while the drawing is
// read, told to the operator once the program is written, so that nothing
// is discovered missing on the cutting table.
#include <cmath>
#include <string>

#include "convert/dxf/dxf_number.h"
#include "convert/dxf_converter.h"
#include "convert/geometry/vec.h"

namespace kerflow {
namespace {

void AddLine(std::string& text, const char* kind, std::int64_t count) {
  if (count == 0) return;
  text += "\n\r  ";
  text += kind;
  text += ": ";
  text += std::to_string(count);
}

}  // namespace

std::string SkippedGeometryMessage(const TSkippedGeometry& skipped) {
  std::string text = "В программу не вошла часть чертежа:";
  AddLine(text, "сплайны (SPLINE)", skipped.Splines);
  AddLine(text, "эллипсы (ELLIPSE)", skipped.Ellipses);
  AddLine(text, "вставки блоков (INSERT)", skipped.Inserts);
  AddLine(text,
          "дуги, окружности и полилинии с зеркальным или наклонным "
          "направлением выдавливания",
          skipped.Extruded);
  AddLine(text, "полилинии, замкнутые флагом 70, отличным от \"1\"",
          skipped.ClosedFlagged);
  AddLine(text, "сглаженные полилинии (вырезаны по управляющим точкам)",
          skipped.FitFramePolylines);
  AddLine(text, "вставки блоков, которых нет в чертеже",
          skipped.UndefinedBlocks);
  AddLine(text,
          "сплайны, по которым нельзя построить кривую (степень меньше 1 "
          "или больше 31, меньше двух точек)",
          skipped.UnusableSplines);
  AddLine(text, "сглаженные полилинии без вершин на кривой",
          skipped.FrameOnlyPolylines);
  if (skipped.AnyForFullGeometry()) {
    text +=
        "\n\rЧтобы вырезать их, включите \"Полная геометрия\" "
        "(kerflow-cli convert --full-geometry).";
  }
  return text;
}

void DxfConverter::CountSkippedEntity() {
  TSkippedGeometry& s = report_.Skipped;
  if (pairs_.Value() == "SPLINE") {
    ++s.Splines;
  } else if (pairs_.Value() == "ELLIPSE") {
    ++s.Ellipses;
  } else if (pairs_.Value() == "INSERT" || pairs_.Value() == "MINSERT") {
    ++s.Inserts;
  }
}

void DxfConverter::StartEntityNotes() {
  extrusion_x_ = 0;
  extrusion_y_ = 0;
  extrusion_z_ = 1;
  closed_by_other_flag_ = false;
  has_frame_vertices_ = false;
}

void DxfConverter::NoteExtrusionGroup() {
  // Read for the report only: a value that is not a number changes
  // nothing here, as the standard conversion does not look at it.
  double v = 0;
  if (!ParseDxfNumber(pairs_.Value(), v)) return;
  if (pairs_.Code() == 210) extrusion_x_ = v;
  if (pairs_.Code() == 220) extrusion_y_ = v;
  if (pairs_.Code() == 230) extrusion_z_ = v;
}

void DxfConverter::NotePolylineFlag() {
  std::int32_t flags = 0;
  if (ParseGroupCode(pairs_.Value(), flags) && (flags & 1) != 0 &&
      pairs_.Value() != "1") {
    closed_by_other_flag_ = true;
  }
}

void DxfConverter::NoteVertexFlag() {
  std::int32_t flags = 0;
  // A frame control point of a fitted polyline is not on the curve.
  if (ParseGroupCode(pairs_.Value(), flags) && (flags & 16) != 0) {
    has_frame_vertices_ = true;
  }
}

void DxfConverter::CountEntityNotes() {
  TSkippedGeometry& s = report_.Skipped;
  // The drawing's plane seen from below (mirrored) or tilted: the standard
  // conversion places such an entity as if it lay flat.
  // Judged on the direction as a unit vector, however long it was written.
  constexpr double kFlat = 1e-9;
  const TVec3 n = UnitDirection({extrusion_x_, extrusion_y_, extrusion_z_});
  if (n.Z <= 0 || std::fabs(n.X) > kFlat || std::fabs(n.Y) > kFlat) {
    ++s.Extruded;
  }
  if (closed_by_other_flag_) ++s.ClosedFlagged;
  if (has_frame_vertices_) ++s.FitFramePolylines;
}

}  // namespace kerflow
