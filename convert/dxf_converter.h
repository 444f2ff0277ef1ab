// The state of one conversion and its entity handlers. Used by ConvertDxf;
// the handlers live in files named for the entities they convert.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "convert/convert_dxf.h"
#include "convert/dxf/pair_cursor.h"
#include "convert/geometry/path.h"
#include "convert/program_writer.h"
#include "convert/standard/standard_cuts.h"
#include "platform/desktop.h"

namespace kerflow {

// A polyline vertex: X and Y rounded to 0.01, the bulge as read. The bulge
// shapes the span that starts at this vertex.
struct TPolyVertex {
  double X = 0;
  double Y = 0;
  double Bulge = 0;
};

class DxfConverter {
 public:
  // `buffer_size` is the size of the drawing's read buffer; only tests
  // choose a small one, to put line ends at every place in it.
  DxfConverter(const TConvertParams& params, Desktop& desktop,
               ProgramText& program, std::int32_t& trace_drawn,
               std::int32_t& dxf_line_no,
               std::size_t buffer_size = std::size_t{1} << 18);

  // The whole conversion; a failure's message has been shown.
  TConvertResult Run();
  const TConvertReport& Report() const { return report_; }

  // Writes the span from (start.X, start.Y) to (end_x, end_y), shaped by
  // start.Bulge. `closing` is true only for the span written when the entity
  // ends; it leaves a semicircle's centre unrounded.
  void EmitSpan(const TPolyVertex& start, double end_x, double end_y,
                bool closing);

 private:
  // Reads on to the next section's name: true with the pair (2, name)
  // current; false at the end of the drawing, at "EOF" or when the
  // operator has asked to abort.
  bool NextSection();
  // The current pair is one of the HEADER section: $INSUNITS is noted.
  void NoteHeaderPair();
  // The drawing's unit and the scale of its numbers, fixed as its first
  // ENTITIES or BLOCKS section begins; a HEADER after that counts no more.
  void FixUnits();
  void SectionScan();
  void EntityLoop();
  // The file ended inside ENTITIES or BLOCKS: reported, then the failure
  // exit.
  [[noreturn]] void FailTruncated() const;
  // Reads past a BLOCKS section to its ENDSEC; a drawing cut off before it
  // fails as truncated. True when another section began first, its name
  // now current.
  bool SkipBlocksSection();
  // The operator's full geometry: blocks, splines, ellipses, extrusion
  // directions and fitted polylines (full_geometry/full_geometry_scan.cpp).
  void FullGeometryScan();
  // The drawing's geometry as paths into `sink`, every kind.
  void GeometryScan(PathSink& sink);
  // Cut-ready order (cut_order/cut_order_scan.cpp): the drawing's geometry read
  // whole, joined, ordered and written.
  void CutOrderScan();

  // A coordinate as read, in millimetres (scaled from the drawing's unit
  // when the operator chose so), rounded to 0.01.
  double Coord() {
    return Grid(units_scale_ == 1 ? pairs_.Number()
                                  : Computed(pairs_.Number() * units_scale_));
  }
  // A coordinate on the program's grid. Cut-ready order gathers the
  // standard cuts as drawn, joins them on the drawing's own numbers and
  // rounds them only when it writes them.
  double Grid(double v) const { return cuts_ != nullptr ? v : RoundCoord(v); }
  // The radius of a CIRCLE or ARC without group 40: one unit.
  double DefaultRadius() const {
    return units_scale_ == 1 ? 1 : RoundCoord(units_scale_);
  }
  // A point computed from the drawing's numbers (a circle's or an arc's
  // end, an arc's centre) must be a finite number to be written; one that
  // is not is reported with the line last read and ends the conversion.
  double Computed(double v) const;

  void ConvertLine();
  void ConvertCircle();
  void ConvertArc();
  void ConvertPoint();
  void ConvertPolyline();
  void ReadPolylineVertex();
  void ReadPolylineVertexGroups();
  void EndPolyline();
  void ConvertLwPolyline();
  void ReadLwVertex();
  void ReadLwVertexGroups();

  void StartPolylineState();
  bool TakeFirstVertex();

  // The report of what the standard conversion leaves out: the kinds it
  // does not convert, and what it reads past in the kinds it does.
  void CountSkippedEntity();
  void StartEntityNotes();
  // The current pair is an entity's layer (group 8): kept for the paths of
  // cut-ready order.
  void NoteLayer() {
    if (cuts_ != nullptr) cuts_->Layer(pairs_.Value());
  }
  void NoteExtrusionGroup();  // the current pair is 210, 220 or 230
  void NotePolylineFlag();    // the current pair is a polyline's 70
  void NoteVertexFlag();      // the current pair is a vertex's 70
  void CountEntityNotes();

  const TConvertParams& params_;
  Desktop& desktop_;
  std::int32_t& trace_drawn_;
  std::int32_t& dxf_line_no_;
  TPairCursor pairs_;
  ProgramWriter writer_;
  std::unique_ptr<ProgressWindow> progress_;
  TConvertReport report_;
  // Cut-ready order without full geometry: where the standard cuts go.
  StandardCuts* cuts_ = nullptr;

  // The entity point slots; they keep their values between entities.
  double start_x_ = 0;
  double start_y_ = 0;
  double end_x_ = 0;
  double end_y_ = 0;

  // Reader state of one polyline. SpanStart's X and Y are the start slot,
  // SpanEnd's the end slot.
  bool poly_closed_ = false;
  bool await_first_vertex_ = true;
  double first_vertex_x_ = 0;
  double first_vertex_y_ = 0;
  double span_start_bulge_ = 0;
  double span_end_bulge_ = 0;

  // The drawing's units: the HEADER is read for $INSUNITS as the section
  // scan passes over it, pair by pair as ever.
  bool in_header_ = false;
  bool insunits_next_ = false;  // the variable being read is $INSUNITS
  bool units_fixed_ = false;
  double units_scale_ = 1;  // applied to every coordinate read

  // Notes on the entity being read, for the report.
  double extrusion_x_ = 0;
  double extrusion_y_ = 0;
  double extrusion_z_ = 1;
  bool closed_by_other_flag_ = false;
  bool has_frame_vertices_ = false;
};

}  // namespace kerflow
