// Turns a DXF drawing into the program text for the cutting machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/machine_settings.h"

namespace kerflow {

// What the conversion reads from the main window: the machine settings and
// the drawing's file name, as shown in Label1.
struct TConvertParams : TMachineSettings {
  std::string DxfPath;

  // The operator's options beyond the standard conversion, all off by
  // default; while they are off the program is the standard one.
  bool FullGeometry = false;  // SPLINE, ELLIPSE, INSERT, extrusion, fitting
  bool CutOrder = false;      // pieces joined into contours, cut-ready order
  std::vector<std::string> SkipLayers;  // never cut in cut-ready order
};

// Cuttable geometry the standard conversion left out, by kind.
struct TSkippedGeometry {
  std::int64_t Splines = 0;
  std::int64_t Ellipses = 0;
  std::int64_t Inserts = 0;            // INSERT (and MINSERT) references
  std::int64_t Extruded = 0;           // mirrored or tilted extrusion direction
  std::int64_t ClosedFlagged = 0;      // polylines closed by a flag 70 not "1"
  std::int64_t FitFramePolylines = 0;  // fitted 2D polylines with frame points
  bool Any() const {
    return Splines + Ellipses + Inserts + Extruded + ClosedFlagged +
               FitFramePolylines !=
           0;
  }
};

// The figures of a conversion in cut-ready order.
struct TCutOrderReport {
  std::int64_t Contours = 0;
  std::int64_t Pierces = 0;
  double CutLength = 0;            // mm
  double IdleTravel = 0;           // mm
  double FileOrderIdleTravel = 0;  // mm, the same pieces in the file's order
  std::int64_t Specks = 0;         // chains too short to cut (0.1 mm), left out
  double OverlapLength = 0;        // mm drawn over pieces already cut, left out
};

// What a conversion tells its caller besides the program.
struct TConvertReport {
  TSkippedGeometry Skipped;  // standard mode only
  bool CutOrdered = false;   // CutOrder below is filled
  TCutOrderReport CutOrder;
};

// The operator's message about what a standard conversion left out
// (caption "Внимание", flags 48): each kind with its count, and how to
// include them.
std::string SkippedGeometryMessage(const TSkippedGeometry& skipped);

// Appends the program's blocks to `program` (which the caller has emptied).
// Returns true when the conversion failed: its message has been shown and
// the text is incomplete and must not be traced. An abort by the operator
// is not a failure: the program ends with its trailer. Sets `TraceDrawn`
// to 0 while it runs and counts the drawing's lines consumed in
// `DxfLineNo`.
bool ConvertDxf(const TConvertParams& params, Desktop& desktop,
                ProgramText& program, std::int32_t& TraceDrawn,
                std::int32_t& DxfLineNo, TConvertReport* report = nullptr);

}  // namespace kerflow
