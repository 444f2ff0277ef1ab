// Drawings made to break the conversion: curves too long or too wild to
// fit, block references that multiply, names in other cases and code
// pages, drawings cut off or ordered oddly. Each is cut as drawn, refused
// with a message, or reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "convert/cut_order/layer_names.h"
#include "convert/geometry/curve_fit.h"
#include "tests/convert/convert_fixture.h"
#include "tests/convert/program_cuts.h"

namespace kerflow::testing {
namespace {

TConvertParams Full() {
  TConvertParams p = MachineParams();
  p.FullGeometry = true;
  return p;
}

TConvertParams CutOrder(bool full_geometry) {
  TConvertParams p = MachineParams();
  p.CutOrder = true;
  p.FullGeometry = full_geometry;
  return p;
}

std::string Drawing(std::string_view blocks, std::string_view entities) {
  return PairsText("0 SECTION|2 BLOCKS") + PairsText(blocks) +
         PairsText("0 ENDSEC|0 SECTION|2 ENTITIES") + PairsText(entities) +
         PairsText("0 ENDSEC|0 EOF");
}

// An LWPOLYLINE of `count` vertices 1 mm apart along X.
std::string LongLwPolyline(int count) {
  std::string pairs = "0 LWPOLYLINE|8 0";
  for (int i = 0; i < count; ++i)
    pairs += "|10 " + std::to_string(i) + "|20 " + (i % 2 ? "1" : "0");
  return pairs;
}

bool SameSkipped(const TSkippedGeometry& a, const TSkippedGeometry& b) {
  return std::tie(a.Splines, a.Ellipses, a.Inserts, a.Extruded, a.ClosedFlagged,
                  a.FitFramePolylines, a.UndefinedBlocks, a.UnusableSplines,
                  a.FrameOnlyPolylines) ==
         std::tie(b.Splines, b.Ellipses, b.Inserts, b.Extruded, b.ClosedFlagged,
                  b.FitFramePolylines, b.UndefinedBlocks, b.UnusableSplines,
                  b.FrameOnlyPolylines);
}

// A cut as a key that does not depend on the direction it is cut in.
using CutKey = std::tuple<bool, double, double, double, double, double, double>;
std::vector<CutKey> CutSet(const std::vector<std::string>& lines) {
  std::vector<CutKey> keys;
  for (TCut c : ProgramCuts(lines)) {
    if (c.Arc && c.Clockwise) {
      std::swap(c.X0, c.X1);
      std::swap(c.Y0, c.Y1);
    }
    if (!c.Arc && std::tie(c.X1, c.Y1) < std::tie(c.X0, c.Y0)) {
      std::swap(c.X0, c.X1);
      std::swap(c.Y0, c.Y1);
    }
    keys.emplace_back(c.Arc, c.X0, c.Y0, c.X1, c.Y1, c.Arc ? c.CX : 0,
                      c.Arc ? c.CY : 0);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// A degree-3 SPLINE through `count` control points 1 mm apart, alternately
// at y = +50 and y = -50 (its knots left for the reader to make).
std::string ZigzagSpline(int count) {
  std::string pairs = "0 SPLINE|70 8|71 3";
  for (int i = 0; i < count; ++i) {
    pairs += "|10 " + std::to_string(i) + "|20 " + (i % 2 ? "-50" : "50");
  }
  return pairs;
}

TEST(LongCurves, ALongSplineIsCutAlongItsWholeLength) {
  Conversion c;
  Convert(EntitiesDxf(ZigzagSpline(7000)), c, Full());
  ASSERT_FALSE(c.failed);
  const std::vector<TCut> cuts = ProgramCuts(c.lines);
  ASSERT_FALSE(cuts.empty());
  // The curve turns every millimetre along X: no cut may run across it.
  double reached = 0;
  for (const TCut& cut : cuts) {
    EXPECT_LE(std::fabs(cut.X1 - cut.X0), 2.0)
        << "a cut from x " << cut.X0 << " to " << cut.X1;
    reached = std::max(reached, std::max(cut.X0, cut.X1));
  }
  // A clamped spline ends on its last control point.
  EXPECT_DOUBLE_EQ(cuts.back().X1, 6999);
  EXPECT_DOUBLE_EQ(cuts.back().Y1, -50);
}

// A curve that wiggles far finer than any budget of biarcs can follow.
class WildCurve final : public PlaneCurve {
 public:
  void Eval(double t, TVec2& point, TVec2& derivative) const override {
    point = {100 * t, std::sin(1e7 * t)};
    derivative = {100, 1e7 * std::cos(1e7 * t)};
  }
};

TEST(LongCurves, ACurveThatCannotBeFollowedIsRefusedNotCutOff) {
  const WildCurve curve;
  TPath path;
  bool refused = false;
  try {
    TVec2 end, unused;
    curve.Eval(1, end, unused);
    AppendCurve(curve, 0, 1, end, path);
  } catch (...) {
    refused = true;
  }
  if (refused) return;
  // Not refused: then every piece must follow the curve. Its points lie
  // on the curve only where a piece of length 0.02 or less can reach.
  TVec2 from{path.StartX, path.StartY};
  for (const TPathPiece& piece : path.Pieces) {
    const TVec2 to{piece.X, piece.Y};
    EXPECT_LE(Length(to - from), 0.5) << "a piece cuts across the curve";
    from = to;
  }
}

TEST(BlockExpansion, TheLimitWeighsThePointsOfWhatIsCopied) {
  // Few references, each a long polyline: refused before anything is cut.
  const struct {
    const char* name;
    std::string insert;
  } cases[] = {
      {"INSERT array of 30 x 20",
       "0 INSERT|2 COMB|70 30|71 20|44 1|45 1|10 0|20 0"},
      {"MINSERT of 2000 x 2000", "0 MINSERT|2 COMB|70 2000|71 2000|44 1|45 1"},
  };
  for (const auto& c : cases) {
    Conversion conv;
    Convert(Drawing("0 BLOCK|2 COMB|10 0|20 0|" + LongLwPolyline(10000) +
                        "|0 ENDBLK",
                    c.insert),
            conv, Full());
    EXPECT_TRUE(conv.failed) << c.name;
    ASSERT_EQ(conv.desktop.messages.size(), 1u) << c.name;
    EXPECT_EQ(conv.desktop.messages[0].text.rfind(
                  "Слишком много вставок блоков в файле *.dxf", 0),
              0u)
        << c.name;
    EXPECT_LT(conv.lines.size(), 100u) << c.name;
  }
}

TEST(BlockExpansion, BlockNamesMatchWithoutRegardToCase) {
  for (const char* reference : {"door", "Door", "DOOR"}) {
    Conversion conv;
    Convert(Drawing("0 BLOCK|2 DOOR|10 0|20 0|0 LINE|10 0|20 0|11 10|21 0|"
                    "0 ENDBLK",
                    std::string("0 INSERT|2 ") + reference + "|10 5|20 5"),
            conv, Full());
    ASSERT_FALSE(conv.failed) << reference;
    const std::vector<TCut> cuts = ProgramCuts(conv.lines);
    ASSERT_EQ(cuts.size(), 1u) << reference;
    EXPECT_EQ(cuts[0].X1, 15) << reference;
    EXPECT_FALSE(conv.report.Skipped.Any()) << reference;
  }
}

// A drawing whose block definitions come after the entities that place
// them: the references are expanded at the end.
TEST(BlockExpansion, BlocksAfterTheEntitiesAreExpanded) {
  const std::string dxf = PairsText(
      "0 SECTION|2 ENTITIES|0 INSERT|2 TAB|10 100|20 0|"
      "0 LINE|10 0|20 0|11 1|21 0|0 ENDSEC|"
      "0 SECTION|2 BLOCKS|0 BLOCK|2 TAB|10 0|20 0|"
      "0 LINE|10 0|20 0|11 0|21 10|0 ENDBLK|0 ENDSEC|0 EOF");
  for (const bool cut_order : {false, true}) {
    Conversion conv;
    Convert(dxf, conv, cut_order ? CutOrder(true) : Full());
    ASSERT_FALSE(conv.failed);
    const std::vector<TCut> cuts = ProgramCuts(conv.lines);
    EXPECT_EQ(cuts.size(), 2u) << "cut order " << cut_order;
    EXPECT_TRUE(
        std::any_of(cuts.begin(), cuts.end(),
                    [](const TCut& c) { return c.X0 == 100 && c.X1 == 100; }))
        << "cut order " << cut_order;
    EXPECT_FALSE(conv.report.Skipped.Any());
  }
}

// What full geometry cannot cut is told, as the standard mode tells what
// it leaves out.
TEST(FullGeometryReport, WhatCannotBeCutIsCountedAndTold) {
  struct Case {
    const char* name;
    const char* entities;
    std::int64_t TSkippedGeometry::*kind;
  };
  const Case cases[] = {
      {"undefined block", "0 INSERT|2 NOWHERE|10 0|20 0",
       &TSkippedGeometry::UndefinedBlocks},
      {"spline of degree 0", "0 SPLINE|71 0|10 0|20 0|10 5|20 5|10 9|20 0",
       &TSkippedGeometry::UnusableSplines},
      {"spline of degree 32", "0 SPLINE|71 32|10 0|20 0|10 5|20 5|10 9|20 0",
       &TSkippedGeometry::UnusableSplines},
      {"spline of one fit point", "0 SPLINE|71 3|11 4|21 4",
       &TSkippedGeometry::UnusableSplines},
      {"fitted polyline of frame points only",
       "0 POLYLINE|70 4|0 VERTEX|70 16|10 0|20 0|0 VERTEX|70 16|10 5|20 5|"
       "0 VERTEX|70 16|10 9|20 0|0 SEQEND",
       &TSkippedGeometry::FrameOnlyPolylines},
  };
  for (const Case& c : cases) {
    for (const TConvertParams& params : {Full(), CutOrder(true)}) {
      Conversion conv;
      Convert(
          EntitiesDxf(std::string("0 LINE|10 0|20 0|11 1|21 0|") + c.entities),
          conv, params);
      ASSERT_FALSE(conv.failed) << c.name;
      EXPECT_EQ(conv.report.Skipped.*c.kind, 1) << c.name;
      ASSERT_EQ(conv.desktop.messages.size(), 1u) << c.name;
      const std::string& text = conv.desktop.messages[0].text;
      EXPECT_EQ(text, SkippedGeometryMessage(conv.report.Skipped)) << c.name;
      // Nothing to switch on: full geometry is on already.
      EXPECT_EQ(text.find("Полная геометрия"), std::string::npos) << c.name;
    }
  }
}

TEST(FullGeometryReport, MinsertIsReadInEveryMode) {
  const std::string dxf =
      Drawing("0 BLOCK|2 B|10 0|20 0|0 LINE|10 0|20 0|11 1|21 0|0 ENDBLK",
              "0 MINSERT|2 B|10 0|20 0|70 3|71 1|44 10|45 0");
  Conversion full;
  Convert(dxf, full, Full());
  ASSERT_FALSE(full.failed);
  EXPECT_EQ(ProgramCuts(full.lines).size(), 3u);
  EXPECT_FALSE(full.report.Skipped.Any());
  // Without full geometry it is left out, and said to be.
  for (const bool cut_order : {false, true}) {
    TConvertParams params = MachineParams();
    params.CutOrder = cut_order;
    Conversion conv;
    Convert(dxf, conv, params);
    ASSERT_FALSE(conv.failed);
    EXPECT_EQ(conv.report.Skipped.Inserts, 1) << "cut order " << cut_order;
  }
}

// A drawing cut off inside its block definitions fails as one cut off
// inside its entities, in every mode.
TEST(Truncated, ADrawingCutOffInsideBlocksFails) {
  const std::string whole =
      Drawing("0 BLOCK|2 B|10 0|20 0|0 LINE|10 0|20 0|11 1|21 0|0 ENDBLK",
              "0 INSERT|2 B|10 0|20 0|0 LINE|10 5|20 5|11 6|21 5");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < whole.size();) {
    const std::size_t end = whole.find('\n', at);
    lines.push_back(whole.substr(at, end - at));
    at = end + 1;
  }
  const auto line_of = [&lines](const char* text) {
    return static_cast<std::size_t>(
        std::find(lines.begin(), lines.end(), text) - lines.begin());
  };
  const std::vector<TConvertParams> modes = {MachineParams(), Full(),
                                             CutOrder(false), CutOrder(true)};
  // Cut after each whole pair from the section's name to its ENDSEC, with
  // and without an EOF marker after it.
  for (std::size_t last = line_of("BLOCKS"); last + 2 < line_of("ENDSEC");
       last += 2) {
    for (const bool eof_marker : {false, true}) {
      std::string dxf;
      for (std::size_t k = 0; k <= last; ++k) dxf += lines[k] + "\n";
      if (eof_marker) dxf += "0\nEOF\n";
      for (std::size_t m = 0; m < modes.size(); ++m) {
        Conversion conv;
        Convert(dxf, conv, modes[m]);
        EXPECT_TRUE(conv.failed) << "mode " << m << " cut after " << last;
        ASSERT_EQ(conv.desktop.messages.size(), 1u)
            << "mode " << m << " cut after " << last;
        EXPECT_EQ(conv.desktop.messages[0].text.rfind(
                      "Файл *.dxf оборван\n\rНомер строки = ", 0),
                  0u)
            << "mode " << m << " cut after " << last;
      }
    }
  }
  // The whole drawing converts.
  for (const TConvertParams& params : modes) {
    Conversion conv;
    Convert(whole, conv, params);
    EXPECT_FALSE(conv.failed);
  }
}

// A BLOCKS section without its ENDSEC is ended by the next section, as
// the standard conversion has always read it: not a drawing cut off.
TEST(Truncated, ASectionAfterUnclosedBlocksIsStillRead) {
  const std::string dxf = PairsText(
      "0 SECTION|2 BLOCKS|0 BLOCK|2 B|10 0|20 0|0 ENDBLK|"
      "0 SECTION|2 ENTITIES|0 LINE|10 0|20 0|11 10|21 0|0 ENDSEC|0 EOF");
  Conversion conv;
  Convert(dxf, conv);
  ASSERT_FALSE(conv.failed);
  EXPECT_EQ(ProgramCuts(conv.lines).size(), 1u);
}

// Cut-ready order alone changes the order only: the same cuts as the
// standard program, placed as it places them, and the same report.
TEST(CutOrderAlone, CutsWhatTheStandardModeCutsAndTellsTheSame) {
  const char* drawings[] = {
      // Lines, an arc, a polyline with a bulge.
      "0 LINE|10 0|20 0|11 50|21 0|0 ARC|10 80|20 20|40 10|50 0|51 180|"
      "0 LWPOLYLINE|70 1|10 10|20 10|42 0.5|10 30|20 10|10 30|20 30|"
      "0 LINE|10 100|20 100|11 120|21 100",
      // A mirrored arc and circle: placed flat, as the standard mode does.
      "0 ARC|10 10|20 5|40 4|50 0|51 90|210 0|220 0|230 -1|"
      "0 CIRCLE|10 40|20 5|40 3|230 -1|0 LINE|10 60|20 0|11 70|21 0",
      // Closed by a flag 70 other than "1": cut open, as the standard mode
      // does.
      "0 LWPOLYLINE|70 129|10 0|20 0|10 20|20 0|10 20|20 20|"
      "0 POLYLINE|70 01|0 VERTEX|10 40|20 0|0 VERTEX|10 60|20 0|"
      "0 VERTEX|10 60|20 20|0 SEQEND",
      // A fitted polyline: cut through all its vertices.
      "0 POLYLINE|70 4|0 VERTEX|70 16|10 0|20 0|0 VERTEX|70 8|10 10|20 10|"
      "0 VERTEX|70 16|10 20|20 0|0 SEQEND",
      // A line missing its start keeps the slots the one before left.
      "0 LINE|10 5|20 5|11 15|21 5|0 LINE|11 30|21 30",
      // Kinds the standard mode leaves out.
      "0 LINE|10 0|20 0|11 9|21 0|0 SPLINE|10 7|20 7|0 ELLIPSE|10 1|"
      "0 INSERT|2 BLK|0 MINSERT|2 B",
  };
  for (const char* entities : drawings) {
    Conversion standard, ordered;
    Convert(EntitiesDxf(entities), standard);
    Convert(EntitiesDxf(entities), ordered, CutOrder(false));
    ASSERT_FALSE(standard.failed) << entities;
    ASSERT_FALSE(ordered.failed) << entities;
    EXPECT_EQ(CutSet(ordered.lines), CutSet(standard.lines)) << entities;
    EXPECT_TRUE(SameSkipped(ordered.report.Skipped, standard.report.Skipped))
        << entities;
    EXPECT_EQ(ordered.report.Skipped.Any(), standard.report.Skipped.Any());
    EXPECT_TRUE(ordered.report.CutOrdered);
  }
}

// Layer names in the drawing's own code page: UTF-8 from AC1021 on,
// "\U+XXXX" escapes in older drawings, either way compared with the
// operator's names in Windows-1251 and without regard to case.
TEST(SkipLayers, NamesAreComparedAsDecodedText) {
  // "Разметка" and "ТЕКСТ" in Windows-1251.
  const std::string marking = "\xD0\xE0\xE7\xEC\xE5\xF2\xEA\xE0";
  const std::string text_upper = "\xD2\xC5\xCA\xD1\xD2";
  const struct {
    const char* name;
    std::string header;
    std::string marking_layer;
    std::string text_layer;
  } cases[] = {
      {"R2013 in UTF-8", "0 SECTION|2 HEADER|9 $ACADVER|1 AC1027|0 ENDSEC|",
       "\xD0\xA0\xD0\xB0\xD0\xB7\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0",
       "\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82"},
      {"R12 with escapes", "0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|",
       "\\U+0420\\U+0430\\U+0437\\U+043C\\U+0435\\U+0442\\U+043A\\U+0430",
       "\\U+0442\\U+0435\\U+043a\\U+0441\\U+0442"},
      {"R12 in Windows-1251", "", marking, "\xF2\xE5\xEA\xF1\xF2"},
  };
  for (const auto& c : cases) {
    const std::string dxf =
        PairsText(c.header) +
        EntitiesDxf("0 LINE|8 " + c.marking_layer +
                    "|10 0|20 0|11 10|21 0|0 LINE|8 " + c.text_layer +
                    "|10 0|20 5|11 10|21 5|0 LINE|8 CUT|10 0|20 9|11 10|21 9");
    for (const bool full : {false, true}) {
      TConvertParams params = CutOrder(full);
      params.SkipLayers = {marking, text_upper};
      Conversion conv;
      Convert(dxf, conv, params);
      ASSERT_FALSE(conv.failed) << c.name;
      const std::vector<TCut> cuts = ProgramCuts(conv.lines);
      ASSERT_EQ(cuts.size(), 1u) << c.name << " full " << full;
      EXPECT_EQ(cuts[0].Y0, 9) << c.name;
    }
    // The names offered to the operator are the same text.
    const TempFile file(dxf);
    const std::vector<std::string> names = DrawingLayerNames(file.path());
    ASSERT_EQ(names.size(), 3u) << c.name;
    EXPECT_EQ(names[0], marking) << c.name;
  }
}

}  // namespace
}  // namespace kerflow::testing
