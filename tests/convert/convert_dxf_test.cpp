// The conversion driver and the program format: header, numbering, feed
// words, jet sequences, trailer, sections, failures, abort and progress;
// LINE, CIRCLE, ARC and POINT.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "convert/convert_dxf.h"
#include "platform/program_lines.h"
#include "tests/convert/convert_fixture.h"

namespace kerflow {
namespace {

using testing::Conversion;
using testing::EntitiesDxf;
using testing::MachineParams;
using testing::PairsText;
using testing::RecordedMessage;
using testing::SplitBlocks;

const std::vector<std::string> kHeader = {
    "N1 G17 G40 G21 G71 G90 G94 G49 G61 F6000", "N2 S1000"};

// Joins blocks with '|' to match the compact body in BodyCase. No lines give "", and a single line
// comes back without a separator.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) {
    if (!s.empty()) s += '|';
    s += l;
  }
  return s;
}

struct BodyCase {
  const char* name;
  const char* entities;  // compact pairs inside one ENTITIES section
  const char* body;      // the blocks after the header, joined by '|'
};

// Converts each case afresh and checks that there is no failure, no message, a header whose F word
// comes from params.IdleSpeed, then the body. An ASSERT failure returns from this helper, so the
// cases after it are not run.
void ExpectBodies(const BodyCase* begin, const BodyCase* end,
                  const TConvertParams& params = MachineParams()) {
  for (const BodyCase* c = begin; c != end; ++c) {
    Conversion conv;
    Convert(EntitiesDxf(c->entities), conv, params);
    EXPECT_FALSE(conv.failed) << c->name;
    EXPECT_TRUE(conv.desktop.messages.empty()) << c->name;
    ASSERT_GE(conv.lines.size(), 2u) << c->name;
    EXPECT_EQ(conv.lines[0], "N1 G17 G40 G21 G71 G90 G94 G49 G61 F" +
                                 std::to_string(params.IdleSpeed))
        << c->name;
    EXPECT_EQ(conv.lines[1], "N2 S1000") << c->name;
    EXPECT_EQ(Joined(conv.body), c->body) << c->name;
  }
}

// One LINE from (10, 10) to (20, 10) gives ten lines in all. They are: rapid to its start at the
// idle feed, jet on, the jet-on dwell in milliseconds, the cut at the cutting feed, the jet-off
// dwell, jet off, rapid back to the origin, then M30.
TEST(ConvertLine, WorkedExampleGivesExactlyTenLines) {
  Conversion conv;
  Convert(EntitiesDxf("0 LINE|8 0|10 10.0|20 10.0|30 0.0|11 20.0|21 10.0|"
                      "31 0.0"),
          conv);
  ASSERT_FALSE(conv.failed);
  const std::vector<std::string> expected = {
      "N1 G17 G40 G21 G71 G90 G94 G49 G61 F6000",
      "N2 S1000",
      "N3 G1 X10 Y10 F6000",
      "N4 M3",
      "N5 G4 P4320",
      "N6 G1 X20 Y10 F600",
      "N7 G4 P1230",
      "N8 M5",
      "N9 G1 X0 Y0 F6000",
      "N10 M30"};
  EXPECT_EQ(conv.lines, expected);
  EXPECT_TRUE(conv.desktop.messages.empty());
}

// The word is written as given after the separating blank, so " M3" comes out as "N4  M3" with two
// blanks.
TEST(ConvertLine, DefaultJetWordsKeepTheirLeadingBlank) {
  TConvertParams params = MachineParams();
  params.JetOnWord = " M3";
  params.JetOffWord = " M5";
  const BodyCase cases[] = {
      {"default words", "0 LINE|10 10|20 10|11 20|21 10",
       "N3 G1 X10 Y10 F6000|N4  M3|N5 G4 P4320|N6 G1 X20 Y10 F600|"
       "N7 G4 P1230|N8  M5|N9 G1 X0 Y0 F6000|N10 M30"}};
  ExpectBodies(std::begin(cases), std::end(cases), params);
}

// Delays of 0, 0.0049 and -1 write no G4, and empty words write no jet block. Block numbers close
// up, so the cut is N4, straight after the idle move.
TEST(ConvertLine, NoDwellsAndNoWordsWhenDelaysAreTinyAndWordsEmpty) {
  for (double delay : {0.0, 0.0049, -1.0}) {
    TConvertParams params = MachineParams();
    params.JetOnDelay = params.JetOffDelay = delay;
    params.JetOnWord = params.JetOffWord = "";
    const BodyCase cases[] = {
        {"bare", "0 LINE|10 10|20 10|11 20|21 10",
         "N3 G1 X10 Y10 F6000|N4 G1 X20 Y10 F600|N5 G1 X0 Y0 F6000|N6 M30"}};
    ExpectBodies(std::begin(cases), std::end(cases), params);
  }
}

// 0.005 s is written: times 1000 it gives P5, while 0.0049 in the test above writes no dwell.
TEST(ConvertLine, ADelayOf0005StillWritesItsDwell) {
  TConvertParams params = MachineParams();
  params.JetOnDelay = 0.005;
  params.JetOffDelay = 0.005;
  const BodyCase cases[] = {
      {"0.005", "0 LINE|10 10|20 10|11 20|21 10",
       "N3 G1 X10 Y10 F6000|N4 M3|N5 G4 P5|N6 G1 X20 Y10 F600|N7 G4 P5|"
       "N8 M5|N9 G1 X0 Y0 F6000|N10 M30"}};
  ExpectBodies(std::begin(cases), std::end(cases), params);
}

// A cut starting at the origin needs no idle move, and one ending there needs no return. Lines
// whose ends meet within 0.005 form one contour: no dwells or jet words between them, and no feed
// word on the second. Coordinates keep two decimals, rounded half to even: 0.125 gives 0.12 and
// 0.375 gives 0.38. A line shorter than 0.005 writes only the move to its start. A LINE missing
// groups 10 and 20 keeps the previous LINE's start.
TEST(ConvertLine, ProgramRules) {
  const BodyCase cases[] = {
      {"first line from the origin lights the jet before its cut",
       "0 LINE|10 0|20 0|11 10|21 0",
       "N3 M3|N4 G4 P4320|N5 G1 X10 Y0 F600|N6 G4 P1230|N7 M5|"
       "N8 G1 X0 Y0 F6000|N9 M30"},
      {"last cut ending at the origin: no return, but the jet is put out",
       "0 LINE|10 10|20 0|11 0|21 0",
       "N3 G1 X10 Y0 F6000|N4 M3|N5 G4 P4320|N6 G1 X0 Y0 F600|N7 G4 P1230|"
       "N8 M5|N9 M30"},
      {"joined lines are cut without idle moves or feed words",
       "0 LINE|10 10|20 10|11 20|21 10|0 LINE|10 20|20 10|11 20|21 30",
       "N3 G1 X10 Y10 F6000|N4 M3|N5 G4 P4320|N6 G1 X20 Y10 F600|"
       "N7 G1 X20 Y30|N8 G4 P1230|N9 M5|N10 G1 X0 Y0 F6000|N11 M30"},
      {"a joint within 0.005 before rounding",
       "0 LINE|10 10|20 10|11 20.004|21 10|0 LINE|10 19.996|20 10.001|11 30|"
       "21 10",
       "N3 G1 X10 Y10 F6000|N4 M3|N5 G4 P4320|N6 G1 X20 Y10 F600|"
       "N7 G1 X30 Y10|N8 G4 P1230|N9 M5|N10 G1 X0 Y0 F6000|N11 M30"},
      {"separate lines switch the jet off and on between them",
       "0 LINE|10 1|20 1|11 2|21 1|0 LINE|10 5|20 5|11 6|21 5",
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X2 Y1 F600|N7 G4 P1230|"
       "N8 M5|N9 G1 X5 Y5 F6000|N10 M3|N11 G4 P4320|N12 G1 X6 Y5 F600|"
       "N13 G4 P1230|N14 M5|N15 G1 X0 Y0 F6000|N16 M30"},
      {"coordinates rounded half to even and written short",
       "0 LINE|10 0.125|20 0.375|11 7.5|21 100.00",
       "N3 G1 X0.12 Y0.38 F6000|N4 M3|N5 G4 P4320|N6 G1 X7.5 Y100 F600|"
       "N7 G4 P1230|N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"rounding starts from the parsed double",
       "0 LINE|10 9.525|20 3.175|11 -0.001|21 -12.345",
       "N3 G1 X9.53 Y3.17 F6000|N4 M3|N5 G4 P4320|N6 G1 X0 Y-12.35 F600|"
       "N7 G4 P1230|N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"a line of zero length writes only the idle move",
       "0 LINE|10 5|20 5|11 5.004|21 5",
       "N3 G1 X5 Y5 F6000|N4 G1 X0 Y0|N5 M30"},
      {"the entity point slots keep their values between entities",
       "0 LINE|10 10|20 10|11 20|21 10|0 LINE|11 30|21 10",
       "N3 G1 X10 Y10 F6000|N4 M3|N5 G4 P4320|N6 G1 X20 Y10 F600|"
       "N7 G4 P1230|N8 M5|N9 G1 X10 Y10 F6000|N10 M3|N11 G4 P4320|"
       "N12 G1 X30 Y10 F600|N13 G4 P1230|N14 M5|N15 G1 X0 Y0 F6000|N16 M30"},
      {"a LINE with no groups at all is a point at the origin", "0 LINE",
       "N3 M30"},
      {"other groups, case of names and unknown entities",
       "0 TEXT|10 50|20 50|1 HELLO|0 line|10 1|20 1|11 2|21 2|0 DIMENSION|"
       "10 7|20 7|0 HATCH|10 1|0 spline|0 ATTRIB|10 3|20 3",
       "N3 M30"},
  };
  // A LINE with no groups starts and ends at the origin, where the tool already is, so only the
  // trailer follows. Entity names are matched by case, so "line" and "spline" are skipped like
  // TEXT, DIMENSION, HATCH and ATTRIB.
  ExpectBodies(std::begin(cases), std::end(cases));
}

// Only ENTITIES sections are cut, each in file order. A section name must come in group 2;
// otherwise its pairs are skipped one by one. Reading stops at a code 0 EOF and at a Ctrl-Z byte,
// so the points after them are never converted.
TEST(ConvertDxf, SectionsAndTheirEnds) {
  const struct {
    const char* name;
    std::string text;
    const char* body;
  } cases[] = {
      {"no ENTITIES section",
       PairsText("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 EOF"),
       "N3 M30"},
      {"empty ENTITIES section", EntitiesDxf(""), "N3 M30"},
      {"entities of BLOCKS produce nothing",
       PairsText("0 SECTION|2 BLOCKS|0 BLOCK|2 B|0 LINE|10 1|20 1|11 2|21 2|"
                 "0 ENDBLK|0 ENDSEC") +
           EntitiesDxf("0 POINT|10 5|20 5"),
       "N3 G1 X5 Y5 F6000|N4 G1 X0 Y0|N5 M30"},
      {"two ENTITIES sections are both converted in file order",
       PairsText("0 SECTION|2 ENTITIES|0 POINT|10 1|20 1|0 ENDSEC|"
                 "0 SECTION|2 ENTITIES|0 POINT|10 2|20 2|0 ENDSEC|0 EOF"),
       "N3 G1 X1 Y1 F6000|N4 G1 X2 Y2|N5 G1 X0 Y0|N6 M30"},
      {"a section name that is not group 2 is skipped pair by pair",
       PairsText("0 SECTION|1 ENTITIES|0 LINE|10 1|20 1|11 2|21 1|0 ENDSEC|"
                 "0 EOF"),
       "N3 M30"},
      {"pairs after a code 0 EOF are not read",
       PairsText("0 EOF") + EntitiesDxf("0 POINT|10 1|20 1"), "N3 M30"},
      {"CR LF drawing",
       [] {
         // Puts a CR before each LF, so every line of the drawing ends in CR LF.
         std::string t = EntitiesDxf("0 POINT|10 4|20 4");
         std::string crlf;
         for (char c : t) {
           if (c == '\n') crlf += '\r';
           crlf += c;
         }
         return crlf;
       }(),
       "N3 G1 X4 Y4 F6000|N4 G1 X0 Y0|N5 M30"},
      {"Ctrl-Z ends the drawing",
       PairsText("0 SECTION|2 ENTITIES|0 POINT|10 4|20 4|0 ENDSEC") + "\x1a" +
           PairsText("0 SECTION|2 ENTITIES|0 POINT|10 8|20 8"),
       "N3 G1 X4 Y4 F6000|N4 G1 X0 Y0|N5 M30"},
  };
  for (const auto& c : cases) {
    Conversion conv;
    Convert(c.text, conv);
    EXPECT_FALSE(conv.failed) << c.name;
    EXPECT_TRUE(conv.desktop.messages.empty()) << c.name;
    EXPECT_EQ(Joined(conv.body), c.body) << c.name;
  }
}

// The final 0 POINT pair is read, but the end of the file is seen first, so the drawing counts as
// cut off. The first point's idle move stays, with no return and no M30.
TEST(ConvertDxf, TheLastPairOfTheFileIsNotDispatched) {
  // The file ends with the pair that names the entity: the end test comes
  // before the entity loop looks at it, and the drawing is cut off.
  Conversion conv;
  Convert(PairsText("0 SECTION|2 ENTITIES|0 POINT|10 3|20 3|0 POINT"), conv);
  EXPECT_TRUE(conv.failed);
  EXPECT_EQ(Joined(conv.body), "N3 G1 X3 Y3 F6000");
}

// A drawing that ends inside its ENTITIES section was cut off (a half-copied
// file): its program is incomplete and must not pass for the whole drawing.
// The blocks so far stay, no trailer follows, and the line number is that
// of the last line read.
TEST(ConvertDxf, ADrawingCutOffInsideEntitiesFails) {
  struct Case {
    const char* name;
    std::string text;
    const char* body;
    int line_no;
  };
  const Case cases[] = {
      {"EOF marker inside ENTITIES",
       PairsText("0 SECTION|2 ENTITIES|0 LINE|10 1|20 1|11 2|21 1|0 LINE|"
                 "10 2|20 1|11 3|21 1|0 EOF"),
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X2 Y1 F600|N7 G1 X3 Y1", 26},
      {"EOF marker with more lines after it",
       PairsText("0 SECTION|2 ENTITIES|0 POINT|10 1|20 1|0 EOF|0 ENDSEC"),
       "N3 G1 X1 Y1 F6000", 12},
      {"no EOF marker and no ENDSEC",
       PairsText("0 SECTION|2 ENTITIES|0 LINE|10 1|20 1|11 2|21 1|0 LINE|10 "
                 "2"),
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X2 Y1 F600", 20},
      {"file ends inside a polyline",
       PairsText("0 SECTION|2 ENTITIES|0 POLYLINE|70 0|0 VERTEX|10 1|20 1|"
                 "0 VERTEX|10 5|20 1"),
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X5 Y1 F600", 24},
  };
  for (const auto& c : cases) {
    Conversion conv;
    Convert(c.text, conv);
    EXPECT_TRUE(conv.failed) << c.name;
    ASSERT_EQ(conv.desktop.messages.size(), 1u) << c.name;
    EXPECT_EQ(
        conv.desktop.messages[0].text,
        "Файл *.dxf оборван\n\rНомер строки = " + std::to_string(c.line_no))
        << c.name;
    EXPECT_EQ(conv.desktop.messages[0].caption, "Внимание") << c.name;
    EXPECT_EQ(conv.desktop.messages[0].flags, 48) << c.name;
    EXPECT_EQ(Joined(conv.body), c.body) << c.name;
    EXPECT_EQ(conv.dxf_line_no, c.line_no) << c.name;
  }
}

// A drawing with no ENTITIES section at all, or whose ENDSEC is its very
// last pair, is whole.
TEST(ConvertDxf, AWholeDrawingWithoutEofMarkerIsNotCutOff) {
  struct Case {
    const char* name;
    std::string text;
    const char* body;
  };
  // Neither has an EOF pair. Ending right after ENDSEC, or holding no ENTITIES section, is still a
  // whole drawing with its return and trailer.
  const Case cases[] = {
      {"no ENTITIES section", PairsText("0 SECTION|2 HEADER|0 ENDSEC"),
       "N3 M30"},
      {"ENDSEC is the last pair",
       PairsText("0 SECTION|2 ENTITIES|0 POINT|10 1|20 1|0 ENDSEC"),
       "N3 G1 X1 Y1 F6000|N4 G1 X0 Y0|N5 M30"},
  };
  for (const auto& c : cases) {
    Conversion conv;
    Convert(c.text, conv);
    EXPECT_FALSE(conv.failed) << c.name;
    EXPECT_TRUE(conv.desktop.messages.empty()) << c.name;
    EXPECT_EQ(Joined(conv.body), c.body) << c.name;
  }
}

// EntitiesDxf wraps the entities in SECTION, ENTITIES, ENDSEC and EOF pairs: 9 pairs, 18 lines.
// The count of those lines sets the gauge's maximum, and the gauge ends full.
TEST(ConvertDxf, ProgressWindowLinesCountAndState) {
  Conversion conv;
  const std::string text = EntitiesDxf("0 LINE|10 1|20 1|11 2|21 1");
  Convert(text, conv);
  ASSERT_FALSE(conv.failed);
  const auto& p = *conv.desktop.progress;
  EXPECT_EQ(conv.desktop.windows_created, 1);
  EXPECT_EQ(p.line4, "создания файла");
  EXPECT_EQ(p.line5, "в G-кодах");
  EXPECT_TRUE(p.shown);
  EXPECT_TRUE(p.gauge_visible);
  EXPECT_EQ(p.gauge_max, 18);  // 9 pairs, 18 lines
  EXPECT_EQ(p.gauge_pos, 18);
  EXPECT_TRUE(p.hidden);
  EXPECT_TRUE(p.destroyed);
  EXPECT_EQ(conv.dxf_line_no, 18);
  EXPECT_EQ(conv.trace_drawn, 0);
  // Once per line of the count, once after it, once before each of the two
  // pairs the section scan reads itself, once after the LINE and once at
  // the end.
  EXPECT_EQ(conv.desktop.pumps, 18 + 1 + 2 + 1 + 1);
}

// Counting pumps once per line and once after, then once before each of the SECTION and ENTITIES
// pairs, so lines + 3 lands in the first POINT. That section is finished with both of its points,
// and the second section is skipped. The return and M30 still close the program, and it counts as
// no failure.
TEST(ConvertDxf, AbortEndsAfterTheCurrentSectionWithATrailer) {
  const std::string text = PairsText(
      "0 SECTION|2 ENTITIES|0 POINT|10 1|20 1|0 POINT|10 2|20 2|"
      "0 ENDSEC|0 SECTION|2 ENTITIES|0 POINT|10 3|20 3|0 ENDSEC|"
      "0 EOF");
  // Two lines per pair, so 16 pairs give 32.
  const auto lines = std::count(text.begin(), text.end(), '\n');
  Conversion conv;
  // The request arrives during the first POINT of the first section.
  conv.desktop.abort_after_pumps = lines + 3;
  Convert(text, conv);
  EXPECT_FALSE(conv.failed);
  EXPECT_TRUE(conv.desktop.messages.empty());
  EXPECT_EQ(Joined(conv.body),
            "N3 G1 X1 Y1 F6000|N4 G1 X2 Y2|N5 G1 X0 Y0|"
            "N6 M30");
  EXPECT_TRUE(conv.desktop.progress->destroyed);
}

// With 0 pumps allowed, the abort is there before any pair is read, and only the header and
// trailer are written.
TEST(ConvertDxf, AbortBeforeTheFirstPairGivesTheBareProgram) {
  Conversion conv;
  conv.desktop.abort_after_pumps = 0;
  Convert(EntitiesDxf("0 POINT|10 1|20 1"), conv);
  EXPECT_FALSE(conv.failed);
  EXPECT_EQ(Joined(conv.body), "N3 M30");
}

TEST(ConvertDxf, MissingFileShowsItsNameAndWritesNothing) {
  TConvertParams params = MachineParams();
  params.DxfPath = "no-such-folder-kerflow/drawing.dxf";
  testing::RecordingDesktop desktop;
  ProgramLines program;
  std::int32_t trace_drawn = 7;
  std::int32_t line_no = 0;
  const TConvertResult result =
      ConvertDxf(params, desktop, program, trace_drawn, line_no);
  EXPECT_EQ(result.Status, TConvertStatus::kCannotOpen);
  EXPECT_EQ(result.LineNo, 0);
  EXPECT_EQ(program.LineCount(), 0u);
  EXPECT_EQ(desktop.windows_created, 0);
  const std::vector<RecordedMessage> expected = {
      {"Не могу открыть файл\n\rno-such-folder-kerflow/drawing.dxf", "Внимание",
       48}};
  EXPECT_EQ(desktop.messages, expected);
}

// The dwell is written in milliseconds, and 1e306 s times 1000 lies beyond the largest double. The
// check comes before any block or window is made. When both delays are too long, the jet-on delay
// is the one named.
TEST(ConvertDxf, ADwellTooLongForItsWordStopsBeforeTheFirstBlock) {
  // Seconds whose milliseconds lie beyond the doubles would be written as
  // "G4 Pinf", which no controller reads.
  const struct {
    double on;
    double off;
    const char* message;
  } cases[] = {
      {1e306, 1.23, "Слишком большая задержка перед рабочим ходом"},
      {4.32, 1e306, "Слишком большая задержка перед холостым ходом"},
      {1.7976931348623157e308, 1e306,
       "Слишком большая задержка перед рабочим ходом"},
  };
  for (const auto& c : cases) {
    TConvertParams params = MachineParams();
    params.JetOnDelay = c.on;
    params.JetOffDelay = c.off;
    Conversion conv;
    Convert(EntitiesDxf("0 LINE|10 10|20 10|11 20|21 10"), conv, params);
    EXPECT_TRUE(conv.failed) << c.on << " " << c.off;
    EXPECT_TRUE(conv.lines.empty()) << c.on << " " << c.off;
    EXPECT_EQ(conv.desktop.windows_created, 0);
    const std::vector<RecordedMessage> expected = {{c.message, "Внимание", 48}};
    EXPECT_EQ(conv.desktop.messages, expected);
  }
  // A dwell that is never written does not matter, and the largest one that
  // fits is written in full.
  TConvertParams params = MachineParams();
  // -1e306 is below 0.005, so its dwell is never written and never checked. 1e305 s gives 1e308
  // ms, still finite, written with all 309 digits after "N6 G4 P", which is 7 characters. With no
  // jet-on dwell the body has 7 blocks, and the jet-off dwell is body[3].
  params.JetOnDelay = -1e306;
  params.JetOffDelay = 1e305;
  Conversion conv;
  Convert(EntitiesDxf("0 LINE|10 10|20 10|11 20|21 10"), conv, params);
  EXPECT_FALSE(conv.failed);
  EXPECT_TRUE(conv.desktop.messages.empty());
  ASSERT_EQ(conv.body.size(), 7u);
  EXPECT_EQ(conv.body[1], "N4 M3");
  EXPECT_EQ(conv.body[3].substr(0, 12), "N6 G4 P10000");
  EXPECT_EQ(conv.body[3].size(), 7u + 309u);
}

TEST(ConvertDxf, BrokenCodeLineKeepsThePartialProgramWithoutTrailer) {
  Conversion conv;
  Convert(PairsText("0 SECTION|2 ENTITIES|0 LINE|10 1|20 1|11 2|21 1|0 LINE|"
                    "10 5") +
              "x5\n5\n0\nENDSEC\n",
          conv);
  EXPECT_TRUE(conv.failed);
  EXPECT_EQ(Joined(conv.body),
            "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|"
            "N6 G1 X2 Y1 F600");
  const std::vector<RecordedMessage> expected = {
      {"Нарушен формат файла *.dxf\n\rНомер строки = 18", "Внимание", 48}};
  EXPECT_EQ(conv.desktop.messages, expected);
  EXPECT_TRUE(conv.desktop.progress->hidden);
  EXPECT_TRUE(conv.desktop.progress->destroyed);
}

TEST(ConvertDxf, AValueThatIsNotANumberStopsWithItsLineNumber) {
  const char* const bad_values[] = {"1e400", "-1e400", "nan", "inf",
                                    "0x10",  "1,5",    "",    "abc",
                                    "1.2.3", "--1",    "1e",  "12 5"};
  const struct {
    const char* name;
    const char* before;  // compact pairs in front of the bad value
    const char* code;    // the group that holds it
    const char* after;
    const char* body;  // what was written before the failure
    int line;          // the bad value's line in the file
  } places[] = {
      {"LINE start x", "0 LINE", "10", "20 1|11 2|21 1", "", 8},
      {"LINE end y", "0 POINT|10 3|20 3|0 LINE|10 1|20 1|11 2", "21", "",
       "N3 G1 X3 Y3 F6000", 20},
      {"CIRCLE radius", "0 CIRCLE|10 1|20 1", "40", "", "", 12},
      {"ARC start angle", "0 ARC|10 1|20 1|40 2", "50", "51 90", "", 14},
      {"ARC end angle", "0 ARC|10 1|20 1|40 2|50 0", "51", "", "", 16},
      {"POINT y", "0 POINT|10 1", "20", "", "", 10},
      {"POLYLINE vertex bulge",
       "0 POLYLINE|66 1|0 VERTEX|10 1|20 1|0 VERTEX|10 4|20 1", "42",
       "0 SEQEND", "", 22},
      {"LWPOLYLINE second x", "0 LWPOLYLINE|90 2|10 1|20 1", "10", "20 5", "",
       14},
      {"LWPOLYLINE bulge", "0 LWPOLYLINE|90 2|10 1|20 1", "42", "10 5|20 5", "",
       14},
  };
  for (const auto& place : places) {
    for (const char* bad : bad_values) {
      std::string entities =
          std::string(place.before) + "|" + place.code + " " + bad;
      if (*place.after) entities += std::string("|") + place.after;
      Conversion conv;
      Convert(EntitiesDxf(entities), conv);
      const std::string what = std::string(place.name) + " = \"" + bad + "\"";
      EXPECT_TRUE(conv.failed) << what;
      EXPECT_EQ(Joined(conv.body), place.body) << what;
      const std::vector<RecordedMessage> expected = {
          {"Неверное число в файле *.dxf\n\rНомер строки = " +
               std::to_string(place.line),
           "Внимание", 48}};
      EXPECT_EQ(conv.desktop.messages, expected) << what;
      ASSERT_TRUE(conv.desktop.progress) << what;
      EXPECT_TRUE(conv.desktop.progress->hidden) << what;
      EXPECT_TRUE(conv.desktop.progress->destroyed) << what;
    }
  }
}

// Each value parses, but the point built from them does not fit, as with 1.7e308 + 1.7e308 for the
// circle's start x. The entity is finished by the next pair, so the line named is that pair's
// value line: 14, the ENDSEC after the circle's group 40. No block is written before the failure.
TEST(ConvertDxf, AComputedPointBeyondTheDoublesStopsWithItsLineNumber) {
  const struct {
    const char* name;
    const char* entities;
    int line;  // the last line read when the point was computed
  } cases[] = {
      {"circle start", "0 CIRCLE|10 1.7e308|20 0|40 1.7e308", 14},
      {"arc end", "0 ARC|10 0|20 -1.7e308|40 1.7e308|50 0|51 270", 18},
      {"bulge centre", "0 LWPOLYLINE|10 -1e308|20 0|42 0.5|10 1e308|20 0", 18},
      {"polyline vertex centre",
       "0 POLYLINE|0 VERTEX|10 0|20 -1.5e308|42 -3|0 VERTEX|10 0|20 1.5e308|"
       "0 SEQEND",
       22},
  };
  for (const auto& c : cases) {
    Conversion conv;
    Convert(EntitiesDxf(c.entities), conv);
    EXPECT_TRUE(conv.failed) << c.name;
    EXPECT_TRUE(conv.body.empty()) << c.name;
    const std::vector<RecordedMessage> expected = {
        {"Слишком большая координата в файле *.dxf\n\rНомер строки = " +
             std::to_string(c.line),
         "Внимание", 48}};
    EXPECT_EQ(conv.desktop.messages, expected) << c.name;
    EXPECT_TRUE(conv.desktop.progress->destroyed) << c.name;
  }
}

// The caller decides from the result: each failure has a status of its
// own, names the line its message names, and carries the message exactly
// as the operator was shown it, the only message of a failed conversion.
TEST(ConvertDxf, EveryFailureReturnsItsStatusLineAndMessage) {
  // full lets the self-inserting block reach its check, and slow makes only the jet-off dwell too
  // long.
  TConvertParams full = MachineParams();
  full.FullGeometry = true;
  TConvertParams slow = MachineParams();
  slow.JetOffDelay = 1e306;
  const struct {
    const char* name;
    std::string text;
    TConvertParams params;
    TConvertStatus status;
    std::int64_t line;  // -1: any line, as the message names it
  } cases[] = {
      {"a whole drawing", EntitiesDxf("0 POINT|10 1|20 1"), MachineParams(),
       TConvertStatus::kDone, 0},
      {"a broken code line",
       PairsText("0 SECTION|2 ENTITIES|0 POINT|10 5") + "x5\n5\n",
       MachineParams(), TConvertStatus::kBrokenFormat, 8},
      {"a value that is no number", EntitiesDxf("0 POINT|10 1|20 abc"),
       MachineParams(), TConvertStatus::kBadNumber, 10},
      {"a point beyond the doubles",
       EntitiesDxf("0 CIRCLE|10 1.7e308|20 0|40 1.7e308"), MachineParams(),
       TConvertStatus::kTooLarge, 14},
      {"a drawing cut off",
       PairsText("0 SECTION|2 ENTITIES|0 POINT|10 1|20 1|0 POINT|10 2"),
       MachineParams(), TConvertStatus::kTruncated, 16},
      {"a block that inserts itself",
       PairsText("0 SECTION|2 BLOCKS|0 BLOCK|2 S|0 INSERT|2 S|0 ENDBLK|"
                 "0 ENDSEC|0 SECTION|2 ENTITIES|0 INSERT|2 S|0 ENDSEC|0 EOF"),
       full, TConvertStatus::kCannotCut, -1},
      {"a dwell too long", EntitiesDxf("0 POINT|10 1|20 1"), slow,
       TConvertStatus::kDelayTooLong, 0},
  };
  for (const auto& c : cases) {
    Conversion conv;
    Convert(c.text, conv, c.params);
    EXPECT_EQ(conv.result.Status, c.status) << c.name;
    if (c.status == TConvertStatus::kDone) {
      EXPECT_TRUE(conv.result.Message.empty()) << c.name;
      EXPECT_EQ(conv.result.LineNo, 0) << c.name;
      continue;
    }
    const std::vector<RecordedMessage> shown = {
        {conv.result.Message, "Внимание", 48}};
    EXPECT_EQ(conv.desktop.messages, shown) << c.name;
    if (c.line >= 0) {
      EXPECT_EQ(conv.result.LineNo, c.line) << c.name;
    } else {
      EXPECT_GT(conv.result.LineNo, 0) << c.name;
    }
    const std::string named =
        c.line == 0 ? std::string()
                    : "Номер строки = " + std::to_string(conv.result.LineNo);
    EXPECT_EQ(conv.result.Message.substr(
                  conv.result.Message.size() -
                  std::min(named.size(), conv.result.Message.size())),
              named)
        << c.name;
  }
}

// "+1." reads as 1, ".5" as 0.5 and "1E1" as 10. "1e-400" underflows to 0 without failing, unlike
// "1e400". Groups 30, 39 and 62 are never read, so their values may be anything.
TEST(ConvertDxf, NumbersInEveryAcceptedForm) {
  const BodyCase cases[] = {
      {"sign, missing digits around the point, exponent, underflow",
       "0 LINE|10 +1.|20 .5|11 1E1|21 1e-400",
       "N3 G1 X1 Y0.5 F6000|N4 M3|N5 G4 P4320|N6 G1 X10 Y0 F600|N7 G4 P1230|"
       "N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"values of groups nobody reads are never parsed",
       "0 LINE|30 nan|10 1|20 1|11 2|21 1|39 1,5|62 x",
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X2 Y1 F600|N7 G4 P1230|"
       "N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
  };
  ExpectBodies(std::begin(cases), std::end(cases));
}

// The outer conversion's first pump starts a second conversion, and inner_calls keeps that to
// once. The second one returns kBusy with one message, no window and no blocks, and the outer
// conversion finishes unchanged. Afterwards, even after a failed conversion, a new one runs
// normally.
TEST(ConvertDxf, ASecondConversionCannotStartWhileOneRuns) {
  testing::TempFile inner_file(EntitiesDxf("0 POINT|10 9|20 9"));
  Conversion conv;
  int inner_calls = 0;
  TConvertResult inner_result;
  ProgramLines inner_program;
  testing::RecordingDesktop inner_desktop;
  conv.desktop.on_pump = [&](std::int64_t) {
    if (inner_calls++ > 0) return;
    TConvertParams params = MachineParams();
    params.DxfPath = inner_file.path();
    std::int32_t trace_drawn = 0, line_no = 0;
    inner_result =
        ConvertDxf(params, inner_desktop, inner_program, trace_drawn, line_no);
  };
  Convert(EntitiesDxf("0 POINT|10 1|20 1"), conv);
  EXPECT_FALSE(conv.failed);
  EXPECT_EQ(Joined(conv.body), "N3 G1 X1 Y1 F6000|N4 G1 X0 Y0|N5 M30");
  EXPECT_EQ(inner_result.Status, TConvertStatus::kBusy);
  EXPECT_EQ(inner_program.LineCount(), 0u);
  EXPECT_EQ(inner_desktop.windows_created, 0);
  ASSERT_EQ(inner_desktop.messages.size(), 1u);
  EXPECT_EQ(inner_desktop.messages[0].caption, "Внимание");
  EXPECT_EQ(inner_desktop.messages[0].flags, 48);

  // Once it has ended, failed or not, the next conversion runs.
  Conversion failed;
  Convert(EntitiesDxf("0 POINT|10 x"), failed);
  EXPECT_TRUE(failed.failed);
  Conversion next;
  Convert(EntitiesDxf("0 POINT|10 1|20 1"), next);
  EXPECT_FALSE(next.failed);
  EXPECT_EQ(Joined(next.body), "N3 G1 X1 Y1 F6000|N4 G1 X0 Y0|N5 M30");
}

TEST(ConvertCircleArcPoint, WorkedExamples) {
  const BodyCase cases[] = {
      {"circle", "0 CIRCLE|8 0|10 50|20 50|30 0|40 10",
       "N3 G1 X60 Y50 F6000|N4 M3|N5 G4 P4320|N6 G3 X60 Y50 I50 J50 F600|"
       "N7 G4 P1230|N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"circle without radius has radius 1", "0 CIRCLE|10 5|20 5",
       "N3 G1 X6 Y5 F6000|N4 M3|N5 G4 P4320|N6 G3 X6 Y5 I5 J5 F600|"
       "N7 G4 P1230|N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"circle starting and ending at the origin", "0 CIRCLE|10 -10|20 0|40 10",
       "N3 M3|N4 G4 P4320|N5 G3 X0 Y0 I-10 J0 F600|N6 G4 P1230|N7 M5|N8 M30"},
      {"circle leaves the point slots alone",
       "0 POINT|10 3|20 4|0 CIRCLE|10 1|20 1|40 1|0 POINT|10 7",
       "N3 G1 X3 Y4 F6000|N4 G1 X2 Y1|N5 M3|N6 G4 P4320|"
       "N7 G3 X2 Y1 I1 J1 F600|N8 G4 P1230|N9 M5|N10 G1 X7 Y4 F6000|"
       "N11 G1 X0 Y0|N12 M30"},
      {"arc 0 to 90", "0 ARC|10 0|20 0|40 10|50 0|51 90",
       "N3 G1 X10 Y0 F6000|N4 M3|N5 G4 P4320|N6 G3 X0 Y10 I0 J0 F600|"
       "N7 G4 P1230|N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"arc 90 to 0 is three quarters of a turn",
       "0 ARC|10 0|20 0|40 10|50 90|51 0",
       "N3 G1 X0 Y10 F6000|N4 M3|N5 G4 P4320|N6 G3 X10 Y0 I0 J0 F600|"
       "N7 G4 P1230|N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"arc 0 to 360 ends where it starts", "0 ARC|10 0|20 0|40 10|50 0|51 360",
       "N3 G1 X10 Y0 F6000|N4 M3|N5 G4 P4320|N6 G3 X10 Y0 I0 J0 F600|"
       "N7 G4 P1230|N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"arc with defaults is a point at angle 0 of a unit circle", "0 ARC",
       "N3 G1 X1 Y0 F6000|N4 M3|N5 G4 P4320|N6 G3 X1 Y0 I0 J0 F600|"
       "N7 G4 P1230|N8 M5|N9 G1 X0 Y0 F6000|N10 M30"},
      {"chained arcs: no idle move, no jet words, no feed",
       "0 ARC|10 0|20 0|40 10|50 0|51 90|0 ARC|10 0|20 20|40 10|50 270|51 180",
       "N3 G1 X10 Y0 F6000|N4 M3|N5 G4 P4320|N6 G3 X0 Y10 I0 J0 F600|"
       "N7 G3 X-10 Y20 I0 J20|N8 G4 P1230|N9 M5|N10 G1 X0 Y0 F6000|N11 M30"},
      {"negative and large angles, rounded ends",
       "0 ARC|10 1.5|20 -2.25|40 3.333|50 -45|51 405",
       "N3 G1 X3.85 Y-4.6 F6000|N4 M3|N5 G4 P4320|"
       "N6 G3 X3.85 Y0.1 I1.5 J-2.25 F600|N7 G4 P1230|N8 M5|"
       "N9 G1 X0 Y0 F6000|N10 M30"},
      {"point at the current position writes nothing",
       "0 POINT|10 0|20 0|0 POINT|10 1|20 1|0 POINT|10 1|20 1",
       "N3 G1 X1 Y1 F6000|N4 G1 X0 Y0|N5 M30"},
      {"point after a cut, then a line from it",
       "0 LINE|10 1|20 1|11 2|21 1|0 POINT|10 5|20 5|0 LINE|10 5|20 5|11 6|"
       "21 5",
       "N3 G1 X1 Y1 F6000|N4 M3|N5 G4 P4320|N6 G1 X2 Y1 F600|N7 G4 P1230|"
       "N8 M5|N9 G1 X5 Y5 F6000|N10 M3|N11 G4 P4320|N12 G1 X6 Y5 F600|"
       "N13 G4 P1230|N14 M5|N15 G1 X0 Y0 F6000|N16 M30"},
      {"point without 20 keeps the previous start y",
       "0 LINE|10 10|20 20|11 30|21 40|0 POINT|10 5",
       "N3 G1 X10 Y20 F6000|N4 M3|N5 G4 P4320|N6 G1 X30 Y40 F600|"
       "N7 G4 P1230|N8 M5|N9 G1 X5 Y20 F6000|N10 G1 X0 Y0|N11 M30"},
      {"point without 20 at the start has y 0", "0 POINT|10 7",
       "N3 G1 X7 Y0 F6000|N4 G1 X0 Y0|N5 M30"},
  };
  // In the chained arcs, 270 degrees around (0, 20) is (0, 10), where the first arc ended, so the
  // second joins the contour without jet words.
  ExpectBodies(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace kerflow

namespace kerflow {
namespace {

// Cuttable geometry the standard conversion leaves out is counted by kind,
// and the operator is told once, after the program is complete. Text,
// dimensions and hatches are not cut and not told.
TEST(ConvertDxf, SkippedGeometryIsCountedByKind) {
  struct Case {
    const char* name;
    const char* entities;
    TSkippedGeometry expected;
  };
  // The expected counts are, in order: Splines, Ellipses, Inserts, Extruded, ClosedFlagged,
  // FitFramePolylines. MINSERT counts with INSERT, giving 2. An extrusion other than (0, 0, 1)
  // counts whether flipped or tilted, and TEXT, DIMENSION and HATCH are not counted.
  const Case cases[] = {
      {"kinds not converted",
       "0 SPLINE|10 7|20 7|0 ELLIPSE|10 1|0 INSERT|2 BLK|0 MINSERT|2 B|"
       "0 SPLINE|0 TEXT|0 DIMENSION|0 HATCH",
       {2, 1, 2, 0, 0, 0}},
      {"mirrored arc and circle, tilted lwpolyline after its vertices",
       "0 ARC|10 1|20 1|40 1|50 0|51 90|210 0|220 0|230 -1|"
       "0 CIRCLE|10 5|20 5|40 1|230 -1.0|"
       "0 LWPOLYLINE|10 0|20 0|10 1|20 0|210 0.5|220 0|230 0.866",
       {0, 0, 0, 3, 0, 0}},
      {"extrusion (0, 0, 1) written out is flat",
       "0 CIRCLE|10 5|20 5|40 1|210 0|220 0|230 1|"
       "0 POLYLINE|210 0.0|220 0.0|230 1.0|0 VERTEX|10 0|20 0|0 SEQEND",
       {0, 0, 0, 0, 0, 0}},
      {"closed by a flag 70 other than 1",
       "0 LWPOLYLINE|70 129|10 0|20 0|10 1|20 0|"
       "0 POLYLINE|70 01|0 VERTEX|10 0|20 0|0 SEQEND|"
       "0 LWPOLYLINE|70 128|10 0|20 0|0 LWPOLYLINE|70 1|10 0|20 0",
       {0, 0, 0, 0, 2, 0}},
      {"fitted polyline with frame control points",
       "0 POLYLINE|70 4|0 VERTEX|70 16|10 0|20 0|0 VERTEX|70 8|10 1|20 1|"
       "0 VERTEX|70 16|10 2|20 0|0 SEQEND",
       {0, 0, 0, 0, 0, 1}},
      {"a value the standard conversion ignores may be anything",
       "0 CIRCLE|10 5|20 5|40 1|230 x|0 POLYLINE|70 z|0 SEQEND",
       {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Conversion conv;
    Convert(EntitiesDxf(c.entities), conv);
    EXPECT_FALSE(conv.failed) << c.name;
    const TSkippedGeometry& got = conv.report.Skipped;
    EXPECT_EQ(got.Splines, c.expected.Splines) << c.name;
    EXPECT_EQ(got.Ellipses, c.expected.Ellipses) << c.name;
    EXPECT_EQ(got.Inserts, c.expected.Inserts) << c.name;
    EXPECT_EQ(got.Extruded, c.expected.Extruded) << c.name;
    EXPECT_EQ(got.ClosedFlagged, c.expected.ClosedFlagged) << c.name;
    EXPECT_EQ(got.FitFramePolylines, c.expected.FitFramePolylines) << c.name;
    // Exactly one message is expected when any count is nonzero, and none otherwise.
    EXPECT_EQ(conv.desktop.messages.size(), got.Any() ? 1u : 0u) << c.name;
  }
}

// Two SPLINEs, one INSERT and an ARC with extrusion z -1 each get a line with their count in the
// single message. The message ends by naming the option that cuts them.
TEST(ConvertDxf, SkippedGeometryMessageNamesEachKindAndTheWayIn) {
  Conversion conv;
  Convert(EntitiesDxf("0 LINE|10 1|20 1|11 2|21 1|0 SPLINE|0 SPLINE|"
                      "0 INSERT|0 ARC|10 1|20 1|40 1|51 90|230 -1"),
          conv);
  ASSERT_FALSE(conv.failed);
  // The program is whole: the message comes after its last block.
  EXPECT_EQ(conv.lines.back(), "N11 M30");
  ASSERT_EQ(conv.desktop.messages.size(), 1u);
  EXPECT_EQ(conv.desktop.messages[0].caption, "Внимание");
  EXPECT_EQ(conv.desktop.messages[0].flags, 48);
  EXPECT_EQ(conv.desktop.messages[0].text,
            "В программу не вошла часть чертежа:\n\r"
            "  сплайны (SPLINE): 2\n\r"
            "  вставки блоков (INSERT): 1\n\r"
            "  дуги, окружности и полилинии с зеркальным или наклонным "
            "направлением выдавливания: 1\n\r"
            "Чтобы вырезать их, включите \"Полная геометрия\" "
            "(kerflow-cli convert --full-geometry).");
}

}  // namespace
}  // namespace kerflow
