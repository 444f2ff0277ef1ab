// POLYLINE and LWPOLYLINE: the worked examples, the bulge thresholds, the
// closing span, and the same figure written both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/convert/convert_fixture.h"

namespace kerflow {
namespace {

using testing::Conversion;
using testing::EntitiesDxf;
using testing::PairsText;

// Puts '|' between lines but not after the last one, so an empty list gives an empty string, and
// the result matches the expected bodies below.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) {
    if (!s.empty()) s += '|';
    s += l;
  }
  return s;
}

// Converts the entities wrapped in a full drawing, requires that nothing failed and returns the
// written body as one '|'-joined string.
std::string Body(const std::string& entities) {
  Conversion conv;
  Convert(EntitiesDxf(entities), conv);
  EXPECT_FALSE(conv.failed) << entities;
  // Only the note on what was left out (a polyline closed by another flag,
  // frame points) may be told.
  for (const auto& m : conv.desktop.messages) {
    EXPECT_EQ(m.text, SkippedGeometryMessage(conv.report.Skipped)) << entities;
  }
  return Joined(conv.body);
}

// Coordinates and bulge are kept as text so that each spelling, such as 1.0 against 1 or 01
// against 1, reaches the reader as written.
struct Vertex {
  const char* x;
  const char* y;
  const char* bulge;  // nullptr: no group 42
};

// The same figure as an R12 POLYLINE with VERTEX entities and SEQEND ...
std::string AsPolyline(const std::vector<Vertex>& vs, const char* flag) {
  // The header carries 66 1, saying vertices follow, and a zero point; group 70 is written only
  // when a flag is given.
  std::string s = "0 POLYLINE|8 PART|66 1|10 0.0|20 0.0|30 0.0";
  if (flag) s += std::string("|70 ") + flag;
  for (const auto& v : vs) {
    // Each vertex is its own entity on layer PART with Z 0.
    s += std::string("|0 VERTEX|8 PART|10 ") + v.x + "|20 " + v.y + "|30 0.0";
    if (v.bulge) s += std::string("|42 ") + v.bulge;
  }
  return s + "|0 SEQEND|8 PART";
}

// ... and as an LWPOLYLINE.
std::string AsLwPolyline(const std::vector<Vertex>& vs, const char* flag) {
  std::string s = "0 LWPOLYLINE|5 2F|100 AcDbEntity|8 PART|100 AcDbPolyline";
  // Group 90 holds the vertex count and 43 a constant width; the vertices then follow as 10 and 20
  // pairs inside the one entity.
  s += "|90 " + std::to_string(vs.size());
  if (flag) s += std::string("|70 ") + flag;
  s += "|43 0.0";
  for (const auto& v : vs) {
    s += std::string("|10 ") + v.x + "|20 " + v.y;
    if (v.bulge) s += std::string("|42 ") + v.bulge;
  }
  return s;
}

// A square from (10, 10) to (60, 60) whose second vertex has bulge 1, so the span from (60, 10) to
// (60, 60) is a counter-clockwise semicircle about their midpoint.
const std::vector<Vertex> kExampleA = {{"10", "10", nullptr},
                                       {"60", "10", "1"},
                                       {"60", "60", nullptr},
                                       {"10", "60", nullptr}};
// Centres are absolute: I60 J35 is the midpoint of the semicircle's ends. The move to the start
// runs at F6000, M3 and a 4320 ms dwell open the cut at F600, and a 1230 ms dwell, M5 and the
// return to the origin end it; flag 1 adds the closing N9 back to (10, 10).
const char kExampleABody[] =
    "N3 G1 X10 Y10 F6000|N4 M3|N5 G4 P4320|N6 G1 X60 Y10 F600|"
    "N7 G3 X60 Y60 I60 J35|N8 G1 X10 Y60|N9 G1 X10 Y10|"
    "N10 G4 P1230|N11 M5|N12 G1 X0 Y0 F6000|N13 M30";

// An open figure with two bulged spans: the expected body shows a counter-clockwise arc and then a
// clockwise arc, both about (25, 25), and no closing span because no flag is given.
const std::vector<Vertex> kExampleB = {{"10", "10", "0.41421356237309503"},
                                       {"40", "10", "-2.414213562373095"},
                                       {"40", "40", nullptr},
                                       {"10", "40", nullptr}};
const char kExampleBBody[] =
    "N3 G1 X10 Y10 F6000|N4 M3|N5 G4 P4320|N6 G3 X40 Y10 I25 J25 F600|"
    "N7 G2 X40 Y40 I25 J25|N8 G1 X10 Y40|"
    "N9 G4 P1230|N10 M5|N11 G1 X0 Y0 F6000|N12 M30";

TEST(Polyline, WorkedExampleA) {
  EXPECT_EQ(Body(AsPolyline(kExampleA, "1")), kExampleABody);
}

TEST(Polyline, WorkedExampleB) {
  EXPECT_EQ(Body(AsPolyline(kExampleB, nullptr)), kExampleBBody);
}

// Written inline on layer 0, with the bulge after its vertex pair, this LWPOLYLINE must give
// exactly the blocks of the POLYLINE form.
TEST(LwPolyline, WorkedExampleIsExampleA) {
  EXPECT_EQ(Body("0 LWPOLYLINE|8 0|90 4|70 1|10 10|20 10|10 60|20 10|42 1|"
                 "10 60|20 60|10 10|20 60"),
            kExampleABody);
  EXPECT_EQ(Body(AsLwPolyline(kExampleB, nullptr)), kExampleBBody);
}

// A cut from the origin that ends at (100, 100): the jet-on word, its dwell
// and 16 cuts, so that the polyline starts with the jet on and BlockNo 20.
std::string CutTo100() {
  // Fifteen unit lines along the x axis, each starting where the last one ended, then one from
  // (15, 0) to (100, 100).
  std::string s;
  for (int i = 0; i < 15; ++i) {
    s += "0 LINE|10 " + std::to_string(i) + "|20 0|11 " +
         std::to_string(i + 1) + "|21 0|";
  }
  return s + "0 LINE|10 15|20 0|11 100|21 100|";
}

TEST(Polyline, WorkedExampleCKeepsTheClosingSemicircleCentreUnrounded) {
  // Both spans are semicircles between (20, 20) and (30.01, 20), whose midpoint x is 25.005: the
  // first writes it rounded as I25.01, the closing one unrounded as I25.005.
  const std::vector<Vertex> vs = {{"20", "20", "1"}, {"30.01", "20", "1"}};
  const std::string tail =
      "N21 G4 P1230|N22 M5|N23 G1 X20 Y20 F6000|N24 M3|N25 G4 P4320|"
      "N26 G3 X30.01 Y20 I25.01 J20 F600|N27 G3 X20 Y20 I25.005 J20|"
      "N28 G4 P1230|N29 M5|N30 G1 X0 Y0 F6000|N31 M30";
  // Each form must produce the same tail after the run of lines.
  for (const std::string& poly : {AsPolyline(vs, "1"), AsLwPolyline(vs, "1")}) {
    const std::string body = Body(CutTo100() + poly);
    // The polyline starts away from (100, 100), so from N21 on the jet is switched off, the head
    // moves to (20, 20) and the jet is switched on again.
    const auto at = body.find("N21 ");
    ASSERT_NE(at, std::string::npos) << poly;
    EXPECT_TRUE(body.find("N20 G1 X100 Y100|") != std::string::npos) << body;
    EXPECT_EQ(body.substr(at), tail) << poly;
  }
}

// A span from (0, 0) to (10, 0) follows a lead-in line ending at (0, 0), so it is cut with the jet
// on as block N7. Bulges up to 0.000001 in size give a straight G1, 0.000002 gives an arc whose
// centre is 1250000 away, a bulge above 1 in size puts the centre on the other side (2 against
// 0.5), and the sign picks G3 or G2.
TEST(Polyline, BulgeThresholdsOnASpanCutWithTheJetOn) {
  const struct {
    const char* bulge;
    const char* block;  // the span's block, number 7
  } cases[] = {
      {"0.0000009", "N7 G1 X10 Y0"},
      {"0.000001", "N7 G1 X10 Y0"},
      {"-0.000001", "N7 G1 X10 Y0"},
      {"0.000002", "N7 G3 X10 Y0 I5 J1250000"},
      {"-0.000002", "N7 G2 X10 Y0 I5 J-1250000"},
      {"-0.5", "N7 G2 X10 Y0 I5 J-3.75"},
      {"0.5", "N7 G3 X10 Y0 I5 J3.75"},
      {"2", "N7 G3 X10 Y0 I5 J-3.75"},
      {"-2", "N7 G2 X10 Y0 I5 J3.75"},
      {"0.9999995", "N7 G3 X10 Y0 I5 J0"},
      {"1.0", "N7 G3 X10 Y0 I5 J0"},
      {"1.000001", "N7 G3 X10 Y0 I5 J0"},
      {"-1", "N7 G2 X10 Y0 I5 J0"},
  };
  for (const auto& c : cases) {
    const std::vector<Vertex> vs = {{"0", "0", c.bulge}, {"10", "0", nullptr}};
    for (const std::string& poly :
         {AsPolyline(vs, nullptr), AsLwPolyline(vs, nullptr)}) {
      Conversion conv;
      Convert(EntitiesDxf("0 LINE|10 -10|20 0|11 0|21 0|" + poly), conv);
      ASSERT_FALSE(conv.failed);
      // Line index k holds block N(k+1): index 5 is the lead-in cut and index 7 is the dwell that
      // follows the span.
      ASSERT_GE(conv.lines.size(), 8u);
      EXPECT_EQ(conv.lines[5], "N6 G1 X0 Y0 F600");
      EXPECT_EQ(conv.lines[6], c.block) << c.bulge << " in " << poly;
      EXPECT_EQ(conv.lines[7], "N8 G4 P1230") << c.bulge;
    }
  }
}

// Near 1, 0.9999995 and 1.000001 still count as a semicircle and keep the unrounded midpoint,
// while 0.999999 and 1.0000011 fall outside and go through the general formula.
TEST(Polyline, OnlyAClosingSemicircleKeepsItsCentreUnrounded) {
  // The closing span from (30.01, 20) to (20, 20): the midpoint is 25.005.
  const struct {
    const char* bulge;
    const char* block;
  } cases[] = {
      {"1", "G3 X20 Y20 I25.005 J20"},
      {"1.0", "G3 X20 Y20 I25.005 J20"},
      {"0.9999995", "G3 X20 Y20 I25.005 J20"},
      {"1.000001", "G3 X20 Y20 I25.005 J20"},
      {"-1", "G2 X20 Y20 I25.005 J20"},
      // The general formula rounds its centre.
      {"0.999999", "G3 X20 Y20 I25.01 J20"},
      {"1.0000011", "G3 X20 Y20 I25.01 J20"},
  };
  for (const auto& c : cases) {
    const std::vector<Vertex> vs = {{"20", "20", "1"},
                                    {"30.01", "20", c.bulge}};
    for (const std::string& poly :
         {AsPolyline(vs, "1"), AsLwPolyline(vs, "1")}) {
      Conversion conv;
      Convert(EntitiesDxf(poly), conv);
      ASSERT_GE(conv.lines.size(), 8u);
      // The first span, from (20, 20) with bulge 1, writes its centre rounded to 25.01.
      EXPECT_EQ(conv.lines[5], "N6 G3 X30.01 Y20 I25.01 J20 F600");
      EXPECT_EQ(conv.lines[6], std::string("N7 ") + c.block) << c.bulge;
    }
  }
}

// A named figure, its vertices, its closing flag text or nullptr for none, and the whole expected
// body.
struct FigureCase {
  const char* name;
  std::vector<Vertex> vertices;
  const char* flag;
  const char* body;
};

// Every case is run as a POLYLINE and as an LWPOLYLINE; both must give the
// same blocks.
TEST(Polyline, SpansAndTheirEndsBothWays) {
  // A straight span shorter than 0.005 still leaves the head at its start, but a bulged one writes
  // nothing at all. Neither 129 nor 01 closes the figure, though 129 has its low bit set and 01
  // reads as 1; of the three spellings, only 1 closes it. An open polyline ignores its last
  // vertex's bulge, and a closed one uses it for the closing span.
  const FigureCase cases[] = {
      {"a straight span too short to cut still moves to its start",
       {{"5", "5", nullptr}, {"5.004", "5", nullptr}},
       nullptr,
       "N3 G1 X5 Y5 F6000|N4 G1 X0 Y0|N5 M30"},
      {"a bulged span too short to cut writes nothing",
       {{"5", "5", "0.5"}, {"5.004", "5", "0.5"}},
       "1",
       "N3 M30"},
      {"closing span shaped by the last vertex's bulge",
       {{"0", "0", nullptr}, {"10", "0", "1"}},
       "1",
       "N3 M3|N4 G4 P4320|N5 G1 X10 Y0 F600|N6 G3 X0 Y0 I5 J0|N7 G4 P1230|N8 "
       "M5|N9 M30"},
      {"closing clockwise arc of the general formula",
       {{"0", "0", nullptr}, {"10", "0", "-0.5"}},
       "1",
       "N3 M3|N4 G4 P4320|N5 G1 X10 Y0 F600|N6 G2 X0 Y0 I5 J3.75|N7 G4 "
       "P1230|N8 M5|N9 M30"},
      {"flag 129 leaves it open",
       {{"0", "0", nullptr}, {"10", "0", nullptr}, {"10", "10", nullptr}},
       "129",
       "N3 M3|N4 G4 P4320|N5 G1 X10 Y0 F600|N6 G1 X10 Y10|N7 G4 P1230|N8 M5|N9 "
       "G1 X0 Y0 F6000|N10 M30"},
      {"flag 1 closes it",
       {{"0", "0", nullptr}, {"10", "0", nullptr}, {"10", "10", nullptr}},
       "1",
       "N3 M3|N4 G4 P4320|N5 G1 X10 Y0 F600|N6 G1 X10 Y10|N7 G1 X0 Y0|N8 G4 "
       "P1230|N9 M5|N10 M30"},
      {"flag 01 is not 1",
       {{"0", "0", nullptr}, {"10", "0", nullptr}, {"10", "10", nullptr}},
       "01",
       "N3 M3|N4 G4 P4320|N5 G1 X10 Y0 F600|N6 G1 X10 Y10|N7 G4 P1230|N8 M5|N9 "
       "G1 X0 Y0 F6000|N10 M30"},
      {"a single vertex moves there and no further",
       {{"5", "5", "0.5"}},
       "1",
       "N3 G1 X5 Y5 F6000|N4 G1 X0 Y0|N5 M30"},
      {"the final span of an open polyline has no length",
       {{"1", "1", nullptr}, {"2", "1", "0.5"}},
       nullptr,
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X2 Y1 F600|N7 G4 P1230|"
       "N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Body(AsPolyline(c.vertices, c.flag)), c.body) << c.name;
    EXPECT_EQ(Body(AsLwPolyline(c.vertices, c.flag)), c.body) << c.name;
  }
}

TEST(Polyline, TheSameFigureBothWaysGivesTheSameBlocks) {
  // The figures mix bulges on both sides of 1, one next to the straight threshold (0.0000005) and
  // one just past -1; each figure is run open and closed.
  const std::vector<std::vector<Vertex>> figures = {
      kExampleA,
      kExampleB,
      {{"-12.5", "3.25", "0.2"},
       {"40.125", "3.25", "-0.7"},
       {"40.125", "33.3", "1"},
       {"15", "45.55", "-1.6"},
       {"-12.5", "33.3", nullptr}},
      {{"100", "100", "-0.41421356237309503"},
       {"150", "100", "0.0000005"},
       {"150", "150", "-1.000001"},
       {"100", "150", "3.5"}},
  };
  for (const auto& f : figures) {
    for (const char* flag : {static_cast<const char*>(nullptr), "1"}) {
      const std::string poly = Body(AsPolyline(f, flag));
      EXPECT_EQ(poly, Body(AsLwPolyline(f, flag)));
      // Two in a row, the second continuing where the first ended.
      EXPECT_EQ(Body(AsPolyline(f, flag) + "|" + AsPolyline(f, flag)),
                Body(AsLwPolyline(f, flag) + "|" + AsLwPolyline(f, flag)));
    }
  }
}

// An empty SEQEND and one with groups both hand over to the next entity, a missing 10 or 20 keeps
// the coordinate read before it even across entities, and vertex flags, widths and Z play no part.
TEST(Polyline, ReaderRulesOfPolyline) {
  const struct {
    const char* name;
    const char* entities;
    const char* body;
  } cases[] = {
      {"the pair after SEQEND is the next entity when SEQEND has no groups",
       "0 POLYLINE|0 VERTEX|10 5|20 5|0 SEQEND|0 LINE|10 5|20 5|11 6|21 5",
       "N3 G1 X5 Y5 F6000|N4 M3|N5 G4 P4320|N6 G1 X6 Y5 F600|N7 G4 P1230|"
       "N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"the entity after a SEQEND with groups",
       "0 POLYLINE|0 VERTEX|10 5|20 5|0 SEQEND|8 0|0 LINE|10 5|20 5|11 6|21 5",
       "N3 G1 X5 Y5 F6000|N4 M3|N5 G4 P4320|N6 G1 X6 Y5 F600|N7 G4 P1230|"
       "N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"no VERTEX writes nothing", "0 POLYLINE|70 1|0 SEQEND|0 POINT|10 1|20 1",
       "N3 G1 X1 Y1 F6000|N4 G1 X0 Y0|N5 M30"},
      {"a vertex without 10 keeps the x before it",
       "0 POLYLINE|0 VERTEX|10 10|20 10|0 VERTEX|20 30|0 SEQEND",
       "N3 G1 X10 Y10 F6000|N4 M3|N5 G4 P4320|N6 G1 X10 Y30 F600|"
       "N7 G4 P1230|N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"a first vertex without 10 keeps the previous entity's end x",
       "0 LINE|10 1|20 1|11 2|21 3|0 POLYLINE|0 VERTEX|20 5|0 VERTEX|10 7|"
       "20 5|0 SEQEND",
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X2 Y3 F600|N7 G4 P1230|"
       "N8 M5|N9 G1 X2 Y5 F6000|N10 M3|N11 G4 P4320|N12 G1 X7 Y5 F600|"
       "N13 G4 P1230|N14 M5|N15 G1 X0 Y0 F6000|N16 M30"},
      {"vertex flags, widths and Z are ignored",
       "0 POLYLINE|66 1|70 8|0 VERTEX|10 1|20 1|30 9|40 2|41 2|70 16|"
       "0 VERTEX|10 2|20 1|30 -4|70 32|0 SEQEND",
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X2 Y1 F600|N7 G4 P1230|"
       "N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"an lwpolyline vertex without 20 keeps the y before it",
       "0 LWPOLYLINE|10 10|20 10|10 20",
       "N3 G1 X10 Y10 F6000|N4 M3|N5 G4 P4320|N6 G1 X20 Y10 F600|"
       "N7 G4 P1230|N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"lwpolyline group 70 after the first vertex is not looked at",
       "0 LWPOLYLINE|10 0|20 0|70 1|10 10|20 0|10 10|20 10",
       "N3 M3|N4 G4 P4320|N5 G1 X10 Y0 F600|N6 G1 X10 Y10|N7 G4 P1230|N8 M5|N9 "
       "G1 X0 Y0 F6000|N10 M30"},
      {"an lwpolyline without group 10 writes nothing",
       "0 LWPOLYLINE|90 0|70 1|0 POINT|10 1|20 1",
       "N3 G1 X1 Y1 F6000|N4 G1 X0 Y0|N5 M30"},
      {"the first vertex of a polyline closes back to its own first vertex",
       "0 LWPOLYLINE|70 1|10 1|20 1|10 2|20 1|0 LWPOLYLINE|70 1|10 1|20 1|"
       "10 1|20 2",
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X2 Y1 F600|N7 G1 X1 Y1|"
       "N8 G1 X1 Y2|N9 G1 X1 Y1|N10 G4 P1230|N11 M5|N12 G1 X0 Y0 F6000|"
       "N13 M30"},
      {"a closing flag met after the first vertex closes to (0, 0), not to "
       "an earlier polyline's first vertex",
       "0 LWPOLYLINE|70 1|10 1|20 1|10 2|20 1|0 POLYLINE|0 VERTEX|10 5|20 5|"
       "0 VERTEX|10 6|20 5|0 POLYLINE|70 1|0 VERTEX|10 7|20 5|0 SEQEND",
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X2 Y1 F600|N7 G1 X1 Y1|N8 G4 "
       "P1230|N9 M5|N10 G1 X5 Y5 F6000|N11 M3|N12 G4 P4320|N13 G1 X6 Y5 "
       "F600|N14 G1 X7 Y5|N15 G1 X0 Y0|N16 G4 P1230|N17 M5|N18 M30"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.entities), c.body) << c.name;
}

TEST(Polyline, FileEndingInsideThePolylines) {
  // A file that ends inside ENTITIES was cut off: the blocks so far stay,
  // without the trailer.
  const struct {
    const char* name;
    std::string text;
    const char* body;
    bool cut_off;
  } cases[] = {
      {"POLYLINE without SEQEND runs to the end of the file",
       PairsText("0 SECTION|2 ENTITIES|0 POLYLINE|0 VERTEX|10 1|20 1|"
                 "0 VERTEX|10 2|20 1"),
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X2 Y1 F600", true},
      {"POLYLINE takes later VERTEX entities when SEQEND is missing",
       PairsText("0 SECTION|2 ENTITIES|0 POLYLINE|0 VERTEX|10 1|20 1|"
                 "0 ENDSEC|0 SECTION|2 ENTITIES|0 VERTEX|10 2|20 1|0 SEQEND|"
                 "0 ENDSEC|0 EOF"),
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X2 Y1 F600|N7 G4 P1230|"
       "N8 M5|N9 G1 X0 Y0 F6000|N10 M30",
       false},
      {"LWPOLYLINE at the end of the file gets no closing span",
       PairsText("0 SECTION|2 ENTITIES|0 LWPOLYLINE|70 1|10 1|20 1|10 2|"
                 "20 1|10 2|20 2"),
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X2 Y1 F600|"
       "N7 G1 X2 Y2",
       true},
  };
  for (const auto& c : cases) {
    Conversion conv;
    Convert(c.text, conv);
    // failed is expected exactly when the file stops before EOF; the second case ends properly,
    // because a POLYLINE without SEQEND keeps taking VERTEX entities from a later ENTITIES
    // section.
    EXPECT_EQ(conv.failed, c.cut_off) << c.name;
    EXPECT_EQ(Joined(conv.body), c.body) << c.name;
  }
}

}  // namespace
}  // namespace kerflow
