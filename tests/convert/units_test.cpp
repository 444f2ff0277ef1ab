// The drawing's units: $INSUNITS of the HEADER section told to the
// operator, and, when the operator chooses so, the drawing scaled to
// millimetres in every mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/convert/convert_fixture.h"

namespace kerflow::testing {
namespace {

// A HEADER section declaring `insunits` among other variables, then the
// entities.
std::string DrawingIn(std::string_view insunits, std::string_view entities,
                      std::string_view variable = "$INSUNITS") {
  // $INSUNITS sits among other variables. Passing another name as `variable` keeps the same number
  // of pairs, so a second drawing differs only in whether the unit is recognised.
  return PairsText(
             "0 SECTION|2 HEADER|9 $ACADVER|1 AC1015|9 $EXTMIN|10 0|"
             "20 0|30 0") +
         PairsText("9 " + std::string(variable) + "|70 " +
                   std::string(insunits)) +
         PairsText("9 $MEASUREMENT|70 1|0 ENDSEC") + EntitiesDxf(entities);
}

// Mode starts from the machine's parameters. `drawing_units` is the operator's choice to scale to
// millimetres; `full` and `cut` select the other conversion modes.
TConvertParams Mode(bool drawing_units, bool full = false, bool cut = false) {
  TConvertParams p = MachineParams();
  p.DrawingUnits = drawing_units;
  p.FullGeometry = full;
  p.CutOrder = cut;
  return p;
}

// A plate of 6 x 5 inches.
constexpr const char* kPlate =
    "0 LWPOLYLINE|70 1|10 0|20 0|10 6|20 0|10 6|20 5|10 0|20 5";

// Four conversions are compared: no header, an inch header as read, an inch header scaled, and the
// same plate drawn in millimetres. The plate's 6 x 5 inches times 25.4 gives 152.4 x 127.
TEST(Units, InchesAreToldAndLeftAsReadUnlessTheOperatorScales) {
  Conversion plain, told, scaled, mm;
  Convert(EntitiesDxf(kPlate), plain);
  Convert(DrawingIn("1", kPlate), told);
  Convert(DrawingIn("1", kPlate), scaled, Mode(true));
  Convert(EntitiesDxf("0 LWPOLYLINE|70 1|10 0|20 0|10 152.4|20 0|"
                      "10 152.4|20 127|10 0|20 127"),
          mm);
  // As read: the standard program, and the operator is told.
  EXPECT_FALSE(told.failed);
  // A declared unit alone changes no line of the program when the operator does not scale.
  EXPECT_EQ(told.lines, plain.lines);
  ASSERT_EQ(told.desktop.messages.size(), 1u);
  EXPECT_EQ(told.desktop.messages[0],
            (RecordedMessage{
                "Чертёж задан не в миллиметрах: единицы чертежа - дюймы "
                "($INSUNITS = 1).\n\rЧисла чертежа взяты как миллиметры, без "
                "пересчёта.\n\rРазмеры детали: как прочитано 6 x 5, с "
                "пересчётом в миллиметры 152.4 x 127.\n\rЧтобы пересчитать "
                "чертёж в миллиметры, выберите единицы чертежа (kerflow-cli "
                "convert --units drawing).",
                "Внимание", 48}));
  EXPECT_FALSE(told.desktop.messages[0].progress_open);
  EXPECT_EQ(told.report.Units.InsUnits, 1);
  // The millimetres per unit are reported even while Scale stays 1.
  EXPECT_EQ(told.report.Units.MillimetresPerUnit, 25.4);
  EXPECT_EQ(told.report.Units.Scale, 1);
  EXPECT_TRUE(told.report.Units.LeftUnscaled());
  // Scaled: the plate drawn in millimetres, and the scale is told.
  EXPECT_FALSE(scaled.failed);
  // Scaling must give exactly the program of the plate drawn at 152.4 x 127.
  EXPECT_EQ(scaled.lines, mm.lines);
  ASSERT_EQ(scaled.desktop.messages.size(), 1u);
  EXPECT_EQ(scaled.desktop.messages[0],
            (RecordedMessage{
                "Чертёж задан не в миллиметрах: единицы чертежа - дюймы "
                "($INSUNITS = 1).\n\rЧертёж пересчитан в миллиметры с "
                "масштабом 25.4.\n\rРазмеры детали: как прочитано 6 x 5, с "
                "пересчётом в миллиметры 152.4 x 127.",
                "Внимание", 48}));
  EXPECT_EQ(scaled.report.Units.Scale, 25.4);
  EXPECT_FALSE(scaled.report.Units.LeftUnscaled());
  // The part's size is reported after scaling, in millimetres.
  EXPECT_EQ(scaled.report.Units.CutWidth, 152.4);
  EXPECT_EQ(scaled.report.Units.CutHeight, 127);
  // A drawing in millimetres says nothing.
  EXPECT_TRUE(plain.desktop.messages.empty());
  // With no HEADER section, nothing is declared and no message is shown.
  EXPECT_FALSE(plain.report.Units.Declared());
}

TEST(Units, EachDeclaredUnitScalesByItsMillimetres) {
  struct Case {
    const char* insunits;
    double millimetres;
    const char* name;
  };
  // The table covers each unit code the converter scales, with the name the message must use.
  const Case cases[] = {
      {"1", 25.4, "дюймы"},
      {"2", 304.8, "футы"},
      {"5", 10, "сантиметры"},
      {"6", 1000, "метры"},
      {"8", 0.0000254, "микродюймы"},
      {"9", 0.0254, "милы (тысячные доли дюйма)"},
      {"10", 914.4, "ярды"},
      {"14", 100, "дециметры"},
  };
  Conversion mm;
  Convert(EntitiesDxf("0 LINE|10 20|20 10|11 200|21 100"), mm);
  for (const Case& c : cases) {
    // The line from (20, 10) to (200, 100) mm in the drawing's unit.
    char line[200];
    // %.17g prints enough digits for each double to read back unchanged, so the only difference
    // from the millimetre line is the division and the scaling back.
    std::snprintf(line, sizeof line,
                  "0 LINE|10 %.17g|20 %.17g|11 %.17g|21 %.17g",
                  20 / c.millimetres, 10 / c.millimetres, 200 / c.millimetres,
                  100 / c.millimetres);
    Conversion scaled;
    Convert(DrawingIn(c.insunits, line), scaled, Mode(true));
    // The program lines must match exactly: any rounding left by dividing and multiplying back
    // must vanish in the written numbers.
    EXPECT_EQ(scaled.lines, mm.lines) << c.insunits;
    EXPECT_EQ(scaled.report.Units.Scale, c.millimetres) << c.insunits;
    ASSERT_EQ(scaled.desktop.messages.size(), 1u) << c.insunits;
    // The message must name the unit and quote its code.
    EXPECT_NE(
        scaled.desktop.messages[0].text.find(
            std::string(" - ") + c.name + " ($INSUNITS = " + c.insunits + ")"),
        std::string::npos)
        << scaled.desktop.messages[0].text;
  }
}

TEST(Units, MillimetresNoUnitAndUnitsNotCutInStayMillimetres) {
  Conversion plain;
  Convert(EntitiesDxf(kPlate), plain);
  // Millimetres, none, miles, kilometres, microns, and no number at all.
  for (const char* insunits : {"0", "4", "3", "7", "13", "x"}) {
    // Neither mode may scale or warn for these codes.
    for (const bool drawing_units : {false, true}) {
      Conversion c;
      Convert(DrawingIn(insunits, kPlate), c, Mode(drawing_units));
      EXPECT_EQ(c.lines, plain.lines) << insunits;
      EXPECT_TRUE(c.desktop.messages.empty()) << insunits;
      EXPECT_FALSE(c.report.Units.Declared()) << insunits;
      EXPECT_EQ(c.report.Units.Scale, 1) << insunits;
    }
  }
}

// The header is read twice, once as $INSUNITS and once as $UNITMODE.
TEST(Units, TheHeaderIsReadPairByPairAsEver) {
  // Reading $INSUNITS changes nothing of the scan: the same pairs, pumps
  // and gauge steps as a drawing whose variable has another name.
  for (const bool full : {false, true}) {
    Conversion read, other;
    Convert(DrawingIn("1", kPlate), read, Mode(false, full));
    Convert(DrawingIn("1", kPlate, "$UNITMODE"), other, Mode(false, full));
    EXPECT_EQ(read.lines, other.lines);
    // The scan must be identical: the same line number reached, the same pumps and the same gauge
    // updates.
    EXPECT_EQ(read.dxf_line_no, other.dxf_line_no);
    EXPECT_EQ(read.desktop.pumps, other.desktop.pumps);
    EXPECT_EQ(read.desktop.progress->gauge_pos,
              other.desktop.progress->gauge_pos);
    EXPECT_EQ(read.desktop.progress->gauge_updates,
              other.desktop.progress->gauge_updates);
    // The runs differ only in the message, because just the $INSUNITS drawing declares inches.
    EXPECT_EQ(read.desktop.messages.size(), 1u);
    EXPECT_TRUE(other.desktop.messages.empty());
  }
}

TEST(Units, EveryModeScalesEveryKindOfEntity) {
  // Inches, and the same drawn in millimetres (quarters of an inch, so
  // that no coordinate lies on a half of 0.01 mm).
  const std::string blocks_in =
      "0 SECTION|2 BLOCKS|0 BLOCK|2 B|10 0|20 0|0 LINE|10 0|20 0|11 1|21 0.5|"
      "0 ENDBLK|0 ENDSEC|";
  const std::string blocks_mm =
      "0 SECTION|2 BLOCKS|0 BLOCK|2 B|10 0|20 0|0 LINE|10 0|20 0|11 25.4|"
      "21 12.7|0 ENDBLK|0 ENDSEC|";
  const std::string inches =
      "0 LINE|10 0.25|20 0.5|11 2|21 0.5|"
      "0 CIRCLE|10 3|20 3|40 0.75|"
      "0 ARC|10 5|20 1|40 1.25|50 30|51 200|"
      "0 CIRCLE|10 8|20 8|"
      "0 LWPOLYLINE|70 1|10 1|20 4|42 0.5|10 2.5|20 4|10 2.5|20 5.25|"
      "0 POLYLINE|70 1|0 VERTEX|10 6|20 6|42 -0.3|0 VERTEX|10 7.5|20 6|"
      "0 VERTEX|10 7|20 7|0 SEQEND|"
      "0 ELLIPSE|10 2|20 2|11 1|21 0|40 0.5|"
      "0 INSERT|2 B|10 2|20 1";
  const std::string millimetres =
      "0 LINE|10 6.35|20 12.7|11 50.8|21 12.7|"
      "0 CIRCLE|10 76.2|20 76.2|40 19.05|"
      "0 ARC|10 127|20 25.4|40 31.75|50 30|51 200|"
      "0 CIRCLE|10 203.2|20 203.2|40 25.4|"
      "0 LWPOLYLINE|70 1|10 25.4|20 101.6|42 0.5|10 63.5|20 101.6|10 63.5|"
      "20 133.35|"
      "0 POLYLINE|70 1|0 VERTEX|10 152.4|20 152.4|42 -0.3|0 VERTEX|10 190.5|"
      "20 152.4|0 VERTEX|10 177.8|20 177.8|0 SEQEND|"
      "0 ELLIPSE|10 50.8|20 50.8|11 25.4|21 0|40 0.5|"
      "0 INSERT|2 B|10 50.8|20 25.4";
  // `whole` puts the optional header first, then the BLOCKS section, then the entities and the end
  // of file.
  auto whole = [](const std::string& header, const std::string& blocks,
                  const std::string& entities) {
    return header + PairsText(blocks + "0 SECTION|2 ENTITIES|" + entities +
                              "|0 ENDSEC|0 EOF");
  };
  const std::string header =
      PairsText("0 SECTION|2 HEADER|9 $INSUNITS|70 1|0 ENDSEC");
  // Every combination of full geometry and cut order is checked.
  for (const auto& [full, cut] :
       {std::pair{false, false}, {true, false}, {true, true}, {false, true}}) {
    Conversion scaled, drawn;
    Convert(whole(header, blocks_in, inches), scaled, Mode(true, full, cut));
    Convert(whole("", blocks_mm, millimetres), drawn, Mode(false, full, cut));
    EXPECT_FALSE(scaled.failed) << full << cut;
    // More than 20 lines shows the entities were actually converted and not skipped wholesale.
    EXPECT_GT(scaled.lines.size(), 20u) << full << cut;
    EXPECT_EQ(scaled.lines, drawn.lines) << full << cut;
    EXPECT_EQ(scaled.report.Skipped.Any(), drawn.report.Skipped.Any());
  }
}

// Without scaling, the reported size is the extent of the arcs themselves, not of their end
// points. A circle of radius 1 spans 2 x 2, and an arc from 0° to 90° spans 1 x 1. An arc from 90°
// to 0° runs counterclockwise through 180° and 270°, so it spans 2 x 2. A bulge of -1 between
// (0,0) and (2,0) is a half circle of radius 1, spanning 2 x 1.
TEST(Units, ThePartsSizeFollowsItsArcs) {
  struct Case {
    const char* entities;
    double width, height;
  };
  const Case cases[] = {
      {"0 CIRCLE|10 3|20 3|40 1", 2, 2},
      {"0 ARC|10 3|20 3|40 1|50 0|51 90", 1, 1},
      {"0 ARC|10 3|20 3|40 1|50 90|51 0", 2, 2},
      {"0 ARC|10 3|20 3|40 1|50 45|51 135", 1.42, 0.3},
      {"0 LWPOLYLINE|10 0|20 0|42 -1|10 2|20 0", 2, 1},
  };
  for (const Case& c : cases) {
    Conversion out;
    Convert(DrawingIn("1", c.entities), out);
    EXPECT_NEAR(out.report.Units.CutWidth, c.width, 0.006) << c.entities;
    EXPECT_NEAR(out.report.Units.CutHeight, c.height, 0.006) << c.entities;
  }
}

TEST(Units, ACoordinateTooLargeOnceScaledIsReported) {
  // Code 10 scales by 914.4, and 1e307 times 914.4 exceeds the largest double.
  const std::string dxf = DrawingIn("10", "0 LINE|10 0|20 0|11 1e307|21 0");
  Conversion c;
  Convert(dxf, c, Mode(true));
  EXPECT_TRUE(c.failed);
  ASSERT_EQ(c.desktop.messages.size(), 1u);
  // rfind at position 0 tests that the text begins with this prefix; the line number after it is
  // not checked.
  EXPECT_EQ(
      c.desktop.messages[0].text.rfind(
          "Слишком большая координата в файле *.dxf\n\rНомер строки = ", 0),
      0u);
  // Unscaled, it is a number the program writes.
  Conversion as_read;
  Convert(dxf, as_read);
  EXPECT_FALSE(as_read.failed);
}

}  // namespace
}  // namespace kerflow::testing
