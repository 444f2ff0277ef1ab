// Turns a DXF drawing into the program text for the cutting machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/convert_result.h"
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
  // A drawing that declares inches, feet, centimetres and so on ($INSUNITS)
  // is scaled to millimetres; otherwise its numbers are millimetres, as
  // ever, and the operator is told of the unit it declares.
  bool DrawingUnits = false;
  // Parts to size: the kerf (mm) the path is moved by, half to each side,
  // into the scrap, with a lead-in from a pierce in the scrap and a
  // lead-out back into it. 0 leaves the path on the drawn line; a kerf
  // above 0 cuts in cut-ready order.
  double Kerf = 0;
  double LeadIn = 3;   // mm
  double LeadOut = 1;  // mm, 0 for none
  bool CutsInOrder() const { return CutOrder || Kerf > 0; }
  // Whether the conversion itself tells, once it has succeeded, of the unit
  // the drawing declares and of what it left out. False leaves both to the
  // caller, who finds them in the report (the window asks whether to scale
  // a drawing in inches, and converts it again).
  bool TellAtEnd = true;
};

// Cuttable geometry a conversion left out, by kind. The first kinds are
// those the standard conversion leaves to full geometry; the last ones no
// mode can cut.
struct TSkippedGeometry {
  std::int64_t Splines = 0;
  std::int64_t Ellipses = 0;
  std::int64_t Inserts = 0;            // INSERT (and MINSERT) references
  std::int64_t Extruded = 0;           // mirrored or tilted extrusion direction
  std::int64_t ClosedFlagged = 0;      // polylines closed by a flag 70 not "1"
  std::int64_t FitFramePolylines = 0;  // fitted 2D polylines with frame points
  std::int64_t UndefinedBlocks = 0;    // references to blocks not defined
  std::int64_t UnusableSplines = 0;    // degree out of range, too few points
  std::int64_t FrameOnlyPolylines = 0;  // fitted polylines: frame points only
  bool AnyForFullGeometry() const {
    return Splines + Ellipses + Inserts + Extruded + ClosedFlagged +
               FitFramePolylines !=
           0;
  }
  bool Any() const {
    return AnyForFullGeometry() ||
           UndefinedBlocks + UnusableSplines + FrameOnlyPolylines != 0;
  }
};

// A place in the drawing (mm) the report names.
struct TKerfSpot {
  double X = 0;
  double Y = 0;
};

// What cutting parts to size did: the kerf, the contours moved outward
// (parts) and inward (holes), and what the torch cannot make as drawn.
struct TKerfReport {
  double Kerf = 0;  // mm; 0 when the path stays on the drawn line
  std::int64_t Parts = 0;
  std::int64_t Holes = 0;
  std::vector<TKerfSpot> SmallHoles;    // smaller than the kerf, not cut
  std::vector<TKerfSpot> NarrowSlots;   // narrower than the kerf, left in
  std::vector<TKerfSpot> SmallFillets;  // inner arcs below half the kerf
  std::vector<TKerfSpot> CloseParts;    // parts closer than the kerf
  // Parts not compared with every neighbour: the search for close parts
  // stops after so many looks, or once so many pairs are found.
  std::int64_t ClosePartsUnchecked = 0;
  std::vector<TKerfSpot> Unmoved;  // too fine to move: cut on the drawn line
  // Too crowded to move: cut on the drawn line once the looks at drawn
  // pieces near the moved contours are spent.
  std::vector<TKerfSpot> Crowded;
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
  // Pieces kept as drawn, not checked for overlaps: where very many pieces
  // crowd one place, the search for overlaps stops after so many looks.
  std::int64_t OverlapsUnchecked = 0;
  TKerfReport Kerf;  // cutting to size, when the kerf is set
  // What the operator's skipped layers left out: each skipped layer that
  // holds geometry, named as first drawn, with the length of its pieces
  // (mm, as drawn), in the order the layers are first met.
  struct TSkippedLayer {
    std::string Name;  // Windows-1251
    double CutLength = 0;
  };
  std::vector<TSkippedLayer> SkippedLayers;
  double DrawnLength = 0;  // mm, the pieces on the layers kept, as drawn
  double SkippedLength() const {
    double sum = 0;
    for (const TSkippedLayer& layer : SkippedLayers) sum += layer.CutLength;
    return sum;
  }
};

// The unit the drawing declares ($INSUNITS in its HEADER section), the
// scale the conversion applied and the size of what it cut.
struct TUnitsReport {
  std::int32_t InsUnits = 0;      // as declared; 0 when absent
  double MillimetresPerUnit = 1;  // of a declared unit other than mm, else 1
  double Scale = 1;      // applied to the drawing's numbers: 1, or the above
  double CutWidth = 0;   // mm, the extents of the program's cuts
  double CutHeight = 0;  // mm
  // A unit other than millimetres is declared.
  bool Declared() const { return MillimetresPerUnit != 1; }
  // ... and the drawing's numbers were nevertheless taken as millimetres.
  bool LeftUnscaled() const { return Declared() && Scale == 1; }
};

// What a conversion tells its caller besides the program.
struct TConvertReport {
  TSkippedGeometry Skipped;
  bool CutOrdered = false;  // CutOrder below is filled
  TCutOrderReport CutOrder;
  TUnitsReport Units;
};

// The operator's message about what a conversion left out (caption
// "Внимание", flags 48): each kind with its count, and, for the kinds full
// geometry cuts, how to include them.
std::string SkippedGeometryMessage(const TSkippedGeometry& skipped);

// Appends the program's blocks to `program` (which the caller has emptied).
// A result other than kDone is a failure: its message has been shown, and
// the text is incomplete and must not be traced. An abort by the operator
// is not a failure: the program ends with its trailer. Sets `TraceDrawn`
// to 0 while it runs and counts the drawing's lines consumed in
// `DxfLineNo`.
TConvertResult ConvertDxf(const TConvertParams& params, Desktop& desktop,
                          ProgramText& program, std::int32_t& TraceDrawn,
                          std::int32_t& DxfLineNo,
                          TConvertReport* report = nullptr);

}  // namespace kerflow
