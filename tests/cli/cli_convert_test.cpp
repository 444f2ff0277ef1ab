// kerflow-cli convert run as a process: exit status, standard output and
// error, the program file's bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/convert/convert_fixture.h"
#include "tests/support/shell_run.h"

namespace kerflow {
namespace {

namespace fs = std::filesystem;
using testing::EntitiesDxf;
using testing::ReadFileBytes;
using testing::TempFile;

using CliRun = testing::ShellRun;
using testing::Quoted;

// Runs kerflow-cli with the arguments, in the folder of `scratch`.
CliRun RunCli(const std::vector<std::string>& args, const TempFile& scratch) {
  std::string command = Quoted(KERFLOW_CLI_PATH) + " convert";
  for (const auto& a : args) {
    command += ' ';
    command += Quoted(a);
  }
  return testing::RunShell(fs::path(scratch.path()).parent_path(), command);
}

const fs::path kGolden = KERFLOW_CONVERT_GOLDEN_DIR;

TEST(CliConvert, ProgramToStandardOutputWithCrLf) {
  TempFile scratch("");
  const CliRun r =
      RunCli({(kGolden / "bracket" / "drawing.dxf").string()}, scratch);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, ReadFileBytes(kGolden / "bracket" / "expected.iso"));
  EXPECT_EQ(r.err, "");
}

const std::string kClosedFlagTold =
    "Внимание: В программу не вошла часть чертежа:\n"
    "  полилинии, замкнутые флагом 70, отличным от \"1\": 1\n"
    "Чтобы вырезать их, включите \"Полная геометрия\" "
    "(kerflow-cli convert --full-geometry).\n";

TEST(CliConvert, ProgramToAFileReplacingAnOldOne) {
  TempFile scratch("");
  const std::string target =
      (fs::path(scratch.path()).parent_path() / "part.iso").string();
  std::ofstream(target) << "old program\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{
            (kGolden / "r12_polylines" / "drawing.dxf").string(), "-o", target},
        std::vector<std::string>{
            "--output=" + target,
            (kGolden / "r12_polylines" / "drawing.dxf").string()}}) {
    const CliRun r = RunCli(args, scratch);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    // The drawing's polyline closed by flag 129 is left open, and the
    // operator is told so.
    EXPECT_EQ(r.err, kClosedFlagTold);
    EXPECT_EQ(ReadFileBytes(target),
              ReadFileBytes(kGolden / "r12_polylines" / "expected.iso"));
    std::ofstream(target) << "old program\n";
  }
  // Nothing is left beside the program.
  int files = 0;
  for (const auto& e :
       fs::directory_iterator(fs::path(scratch.path()).parent_path())) {
    files += e.path().extension() == ".kerflow-part";
  }
  EXPECT_EQ(files, 0);
}

TEST(CliConvert, ADeviceIsWrittenAsItIs) {
  TempFile scratch("");
  const CliRun r = RunCli(
      {(kGolden / "bracket" / "drawing.dxf").string(), "-o", "/dev/null"},
      scratch);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(CliConvert, OptionsSetTheSixMachineValues) {
  TempFile drawing(EntitiesDxf("0 LINE|10 10|20 10|11 20|21 10"));
  const std::string expected =
      "N1 G17 G40 G21 G71 G90 G94 G49 G61 F7000\r\nN2 S1000\r\n"
      "N3 G1 X10 Y10 F7000\r\nN4 M7\r\nN5 G4 P1500\r\nN6 G1 X20 Y10 F450\r\n"
      "N7 G1 X0 Y0 F7000\r\nN8 M30\r\n";
  const CliRun spaced =
      RunCli({drawing.path(), "--idle-speed", "7000", "--work-speed", "450",
              "--jet-on-delay", "1.5", "--jet-off-delay", "0.005e-1",
              "--jet-on-word", "M7", "--jet-off-word", ""},
             drawing);
  EXPECT_EQ(spaced.code, 0) << spaced.err;
  EXPECT_EQ(spaced.out, expected);
  const CliRun joined =
      RunCli({"--idle-speed=7000", "--work-speed=450", "--jet-on-delay=1.5",
              "--jet-off-delay=0", "--jet-on-word=M7",
              "--jet-off-word=", drawing.path()},
             drawing);
  EXPECT_EQ(joined.code, 0) << joined.err;
  EXPECT_EQ(joined.out, expected);
}

TEST(CliConvert, JetWordsFromTheCommandLineAreWrittenInWindows1251) {
  TempFile drawing(EntitiesDxf("0 LINE|10 10|20 10|11 20|21 10"));
  const CliRun r = RunCli(
      {drawing.path(), "--jet-on-word", "М3 струя", "--jet-off-word", "M5"},
      drawing);
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("\r\nN4 \xcc"
                       "3 \xf1\xf2\xf0\xf3\xff\r\n"),
            std::string::npos);
}

TEST(CliConvert, DefaultsAreThoseOfAFirstStart) {
  TempFile drawing(EntitiesDxf("0 LINE|10 10|20 10|11 20|21 10"));
  const CliRun r = RunCli({drawing.path()}, drawing);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "N1 G17 G40 G21 G71 G90 G94 G49 G61 F6000\r\nN2 S1000\r\n"
            "N3 G1 X10 Y10 F6000\r\nN4  M3\r\nN5 G4 P4320\r\n"
            "N6 G1 X20 Y10 F600\r\nN7 G4 P1230\r\nN8  M5\r\n"
            "N9 G1 X0 Y0 F6000\r\nN10 M30\r\n");
}

// Into a new file, the blocks converted so far are written; an earlier file
// is never replaced by an incomplete program and stays as it was.
TEST(CliConvert, AFailedConversionKeepsItsBlocksApartAndExitsWith1) {
  const struct {
    const char* name;
    std::string text;
    std::string out_tail;
    std::string err;
  } cases[] = {
      {"broken code line", EntitiesDxf("0 POINT|10 1|20 1|0 LINE|x 5"),
       "N3 G1 X1 Y1 F6000\r\n",
       "Внимание: Нарушен формат файла *.dxf\nНомер строки = 12\n"},
      {"a coordinate that is not a number",
       EntitiesDxf("0 POINT|10 1|20 1|0 LINE|10 1e400"),
       "N3 G1 X1 Y1 F6000\r\n",
       "Внимание: Неверное число в файле *.dxf\nНомер строки = 14\n"},
  };
  for (const auto& c : cases) {
    TempFile drawing(c.text);
    const std::string target =
        (fs::path(drawing.path()).parent_path() / "out.iso").string();
    const std::string head =
        "N1 G17 G40 G21 G71 G90 G94 G49 G61 F6000\r\nN2 S1000\r\n";
    const CliRun to_stdout = RunCli({drawing.path()}, drawing);
    EXPECT_EQ(to_stdout.code, 1) << c.name;
    EXPECT_EQ(to_stdout.out, head + c.out_tail) << c.name;
    EXPECT_EQ(to_stdout.err, c.err) << c.name;
    // Into a file: nothing under the requested name, the blocks so far
    // beside it under NAME.incomplete, which the message names.
    const std::string incomplete = target + ".incomplete";
    const std::string said =
        c.err + "kerflow-cli convert: программа не записана в " + target +
        "; кадры, готовые к этому моменту, записаны в " + incomplete + "\n";
    const CliRun to_file = RunCli({drawing.path(), "-o", target}, drawing);
    EXPECT_EQ(to_file.code, 1) << c.name;
    EXPECT_EQ(to_file.out, "") << c.name;
    EXPECT_EQ(to_file.err, said) << c.name;
    EXPECT_FALSE(fs::exists(target)) << c.name;
    EXPECT_EQ(ReadFileBytes(incomplete), head + c.out_tail) << c.name;
    // An earlier program stays byte for byte; the blocks replace an earlier
    // incomplete file.
    std::ofstream(target, std::ios::binary) << "earlier program\r\n";
    std::ofstream(incomplete, std::ios::binary) << "older blocks\r\n";
    const CliRun over_file = RunCli({drawing.path(), "-o", target}, drawing);
    EXPECT_EQ(over_file.code, 1) << c.name;
    EXPECT_EQ(over_file.err, said) << c.name;
    EXPECT_EQ(ReadFileBytes(target), "earlier program\r\n") << c.name;
    EXPECT_EQ(ReadFileBytes(incomplete), head + c.out_tail) << c.name;
    for (const auto& entry :
         fs::directory_iterator(fs::path(target).parent_path())) {
      EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos)
          << c.name << ": a temporary file left behind";
    }
    fs::remove(incomplete);
    fs::remove(target);
  }
}

TEST(CliConvert, WrongCommandLinesExitWith2) {
  TempFile drawing(EntitiesDxf("0 POINT|10 1|20 1"));
  const std::string missing_dir =
      (fs::path(drawing.path()).parent_path() / "no" / "such" / "p.iso")
          .string();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--no-such-option", drawing.path()},
      {drawing.path(), "-o"},
      {drawing.path(), drawing.path()},
      {"missing-drawing-kerflow.dxf"},
      {fs::path(drawing.path()).parent_path().string()},
      {drawing.path(), "--idle-speed", "0"},
      {drawing.path(), "--idle-speed", "60001"},
      {drawing.path(), "--work-speed", "fast"},
      {drawing.path(), "--work-speed", "600.5"},
      {drawing.path(), "--jet-on-delay", "1,5"},
      {drawing.path(), "--jet-off-delay", "nan"},
      {drawing.path(), "--kerf", "20.5"},
      {drawing.path(), "--kerf", "-1"},
      {drawing.path(), "--kerf", "1,5"},
      {drawing.path(), "--lead-in", "abc"},
      {drawing.path(), "--lead-out", "-0.5"},
      {drawing.path(), "--settings", "missing-settings-kerflow.ini"},
      {drawing.path(), "-o", missing_dir},
  };
  for (const auto& args : cases) {
    const CliRun r = RunCli(args, drawing);
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(r.code, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_NE(r.err, "") << shown;
  }
}

TEST(CliConvert, HelpIsInRussianAndNamesEveryOption) {
  TempFile scratch("");
  const CliRun r = RunCli({"--help"}, scratch);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  for (const char* text :
       {"Использование", "--output", "--settings", "--idle-speed",
        "--work-speed", "--jet-on-delay", "--jet-off-delay", "--jet-on-word",
        "--jet-off-word", "--cut-order", "--json", "--units", "--kerf",
        "--lead-in", "--lead-out", "Код завершения"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

TEST(CliConvert, SettingsFileThenOptions) {
  TempFile drawing(EntitiesDxf("0 LINE|10 10|20 10|11 20|21 10"));
  const fs::path ini = fs::path(drawing.path()).parent_path() / "Parvolin.ini";
  std::ofstream(ini) << "[SPEED]\nSpeedFree=70000\nSpeedWork=450\n"
                        "TimeInJet= 1.5 \nTimeOutJet=0\n"
                        "[INOUTJET]\nInJet= M7\nOutJet=M9\n";
  const CliRun r =
      RunCli({drawing.path(), "--settings", ini.string()}, drawing);
  EXPECT_EQ(r.code, 0) << r.err;
  // The idle speed is limited as the window's spin field limits it; the
  // words lose their blanks.
  EXPECT_EQ(r.out,
            "N1 G17 G40 G21 G71 G90 G94 G49 G61 F60000\r\nN2 S1000\r\n"
            "N3 G1 X10 Y10 F60000\r\nN4 M7\r\nN5 G4 P1500\r\n"
            "N6 G1 X20 Y10 F450\r\nN7 M9\r\nN8 G1 X0 Y0 F60000\r\n"
            "N9 M30\r\n");
  const CliRun o = RunCli({drawing.path(), "--settings", ini.string(),
                           "--idle-speed", "5000", "--jet-off-word", " M5"},
                          drawing);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out,
            "N1 G17 G40 G21 G71 G90 G94 G49 G61 F5000\r\nN2 S1000\r\n"
            "N3 G1 X10 Y10 F5000\r\nN4 M7\r\nN5 G4 P1500\r\n"
            "N6 G1 X20 Y10 F450\r\nN7  M5\r\nN8 G1 X0 Y0 F5000\r\n"
            "N9 M30\r\n");
}

// A material preset of the settings file gives the working speed, both
// delays and the kerf; options given beside it are stronger.
TEST(CliConvert, PresetOfTheSettingsFile) {
  TempFile drawing(EntitiesDxf("0 LINE|10 10|20 10|11 20|21 10"));
  const fs::path ini = fs::path(drawing.path()).parent_path() / "Parvolin.ini";
  std::ofstream(ini) << "[SPEED]\nSpeedWork=450\n"
                        "[PRESETS]\n\xD1\xF2\xE0\xEB\xFC 10=800;2.5;0.25;2;;\n";
  const CliRun r = RunCli(
      {drawing.path(), "--settings", ini.string(), "--preset", "Сталь 10"},
      drawing);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "N1 G17 G40 G21 G71 G90 G94 G49 G61 F6000\r\nN2 S1000\r\n"
            "N3 G1 X10 Y10 F6000\r\nN4  M3\r\nN5 G4 P2500\r\n"
            "N6 G1 X20 Y10 F800\r\nN7 G4 P250\r\nN8  M5\r\n"
            "N9 G1 X0 Y0 F6000\r\nN10 M30\r\n");
  // The preset's kerf of 2 mm cuts to size; an open line stays on its line.
  EXPECT_NE(r.err.find("Ширина реза: 2 мм"), std::string::npos) << r.err;
  const CliRun o = RunCli({drawing.path(), "--settings", ini.string(),
                           "--preset", "Сталь 10", "--work-speed", "900"},
                          drawing);
  EXPECT_NE(o.out.find("F900"), std::string::npos) << o.out;
  const CliRun missing =
      RunCli({drawing.path(), "--settings", ini.string(), "--preset", "Медь"},
             drawing);
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("нет набора Медь"), std::string::npos)
      << missing.err;
  const CliRun alone =
      RunCli({drawing.path(), "--preset", "Сталь 10"}, drawing);
  EXPECT_EQ(alone.code, 2);
}

}  // namespace
}  // namespace kerflow

namespace kerflow {
namespace {

// With --strict a script learns that part of the drawing was left out:
// the program is written all the same, and the status is 3.
TEST(CliConvert, StrictExitsWith3WhenGeometryWasLeftOut) {
  TempFile scratch("");
  const std::string target =
      (fs::path(scratch.path()).parent_path() / "strict.iso").string();
  const CliRun r = RunCli({(kGolden / "r12_polylines" / "drawing.dxf").string(),
                           "--strict", "-o", target},
                          scratch);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.err, kClosedFlagTold);
  EXPECT_EQ(ReadFileBytes(target),
            ReadFileBytes(kGolden / "r12_polylines" / "expected.iso"));
  const CliRun whole = RunCli(
      {(kGolden / "bracket" / "drawing.dxf").string(), "--strict"}, scratch);
  EXPECT_EQ(whole.code, 0);
  EXPECT_EQ(whole.err, "");
}

// A drawing in inches: told on standard error with the scale used, scaled
// on request, and a program taken as millimetres is not strictly whole.
TEST(CliConvert, DrawingUnitsAreToldAndScaledOnRequest) {
  const std::string plate =
      "0 LWPOLYLINE|70 1|10 0|20 0|10 6|20 0|10 6|20 5|10 0|20 5";
  TempFile drawing(
      testing::PairsText("0 SECTION|2 HEADER|9 $INSUNITS|70 1|0 ENDSEC") +
      EntitiesDxf(plate));
  TempFile as_read(EntitiesDxf(plate));
  TempFile in_mm(
      EntitiesDxf("0 LWPOLYLINE|70 1|10 0|20 0|10 152.4|20 0|"
                  "10 152.4|20 127|10 0|20 127"));
  const std::string told =
      "Внимание: Чертёж задан не в миллиметрах: единицы чертежа - дюймы "
      "($INSUNITS = 1).\nЧисла чертежа взяты как миллиметры, без "
      "пересчёта.\nРазмеры детали: как прочитано 6 x 5, с пересчётом в "
      "миллиметры 152.4 x 127.\nЧтобы пересчитать чертёж в миллиметры, "
      "выберите единицы чертежа (kerflow-cli convert --units drawing).\n"
      "Единицы чертежа: дюймы ($INSUNITS = 1), масштаб 1 (без пересчёта)\n";
  const std::string scaled_told =
      "Внимание: Чертёж задан не в миллиметрах: единицы чертежа - дюймы "
      "($INSUNITS = 1).\nЧертёж пересчитан в миллиметры с масштабом 25.4.\n"
      "Размеры детали: как прочитано 6 x 5, с пересчётом в миллиметры "
      "152.4 x 127.\nЕдиницы чертежа: дюймы ($INSUNITS = 1), масштаб 25.4\n";
  const CliRun plain = RunCli({as_read.path()}, as_read);
  const CliRun mm = RunCli({in_mm.path()}, in_mm);

  const CliRun r = RunCli({drawing.path()}, drawing);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, plain.out);
  EXPECT_EQ(r.err, told);
  const CliRun strict = RunCli({drawing.path(), "--strict"}, drawing);
  EXPECT_EQ(strict.code, 3);
  EXPECT_EQ(strict.out, plain.out);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{drawing.path(), "--units", "drawing"},
        std::vector<std::string>{"--units=drawing", drawing.path(), "--strict"},
        std::vector<std::string>{drawing.path(), "--full-geometry",
                                 "--units=drawing"}}) {
    const CliRun s = RunCli(args, drawing);
    EXPECT_EQ(s.code, 0) << args[1];
    EXPECT_EQ(s.out, mm.out) << args[1];
    EXPECT_EQ(s.err, scaled_told) << args[1];
  }
  const CliRun json =
      RunCli({drawing.path(), "--units", "drawing", "--json"}, drawing);
  EXPECT_EQ(json.err,
            scaled_told +
                "{\"insunits\":1,\"unit\":\"inch\",\"mm_per_unit\":25.4,"
                "\"scale\":25.4,\"size_read\":[6,5],"
                "\"size_mm\":[152.4,127]}\n");

  // From the settings file, and the command line before it.
  const std::string settings =
      (fs::path(drawing.path()).parent_path() / "Parvolin.ini").string();
  std::ofstream(settings) << "[OPTIONS]\r\nUnits=drawing\r\n";
  const CliRun set = RunCli({drawing.path(), "--settings", settings}, drawing);
  EXPECT_EQ(set.out, mm.out);
  const CliRun over = RunCli(
      {drawing.path(), "--settings", settings, "--units", "mm"}, drawing);
  EXPECT_EQ(over.out, plain.out);

  // A drawing in millimetres says nothing either way.
  const CliRun quiet =
      RunCli({in_mm.path(), "--units", "drawing", "--json", "--strict"}, in_mm);
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, mm.out);

  const CliRun wrong = RunCli({drawing.path(), "--units", "inch"}, drawing);
  EXPECT_EQ(wrong.code, 2);
  EXPECT_EQ(wrong.out, "");
}

// In cut-ready order the figures go to standard error, with --json also
// as one JSON line: a square of four lines drawn backwards is one contour,
// and the layer named in either case is left out.
TEST(CliConvert, CutOrderTellsItsFigures) {
  TempFile drawing(
      EntitiesDxf("0 LINE|8 CUT|10 20|20 10|11 10|21 10|"
                  "0 LINE|8 CUT|10 20|20 20|11 20|21 10|"
                  "0 LINE|8 CUT|10 10|20 20|11 20|21 20|"
                  "0 LINE|8 CUT|10 10|20 10|11 10|21 20|"
                  "0 LINE|8 Helper|10 100|20 100|11 200|21 100"));
  const std::string target =
      (fs::path(drawing.path()).parent_path() / "square.iso").string();
  // The file's order cuts the joined contour from where it was joined to
  // start, (20, 10): out and back.
  const std::string figures =
      "Контуров: 1, врезок: 1, рез: 0.040 м, холостой ход: 0.028 м "
      "(в порядке файла: 0.045 м)\n";
  const CliRun r = RunCli(
      {drawing.path(), "--cut-order", "--skip-layers", "HELPER", "-o", target},
      drawing);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, figures);
  const std::string program = ReadFileBytes(target);
  EXPECT_EQ(program.find("M3\r\n"), program.rfind("M3\r\n"));  // one pierce
  EXPECT_EQ(program.find("X200"), std::string::npos);  // the helper line
  const CliRun json =
      RunCli({drawing.path(), "--cut-order", "--json", "--skip-layers=helper"},
             drawing);
  EXPECT_EQ(json.code, 0);
  ASSERT_EQ(json.err.rfind(figures, 0), 0u);
  const std::string json_start =
      "{\"contours\":1,\"pierces\":1,\"cut_length_m\":0.040,";
  EXPECT_EQ(json.err.substr(figures.size(), json_start.size()), json_start);
  EXPECT_EQ(json.err.back(), '\n');
}

// A kerf turns cut-ready order on: a 10 mm square with a 4 mm hole and a
// 1.5 mm kerf is cut hole first, pierced at the hole's centre, its path
// half the kerf off the drawn line, and the figures of cutting to size
// follow those of the order.
TEST(CliConvert, KerfCutsToSizeAndTellsItsFigures) {
  TempFile drawing(
      EntitiesDxf("0 LINE|10 0|20 0|11 10|21 0|0 LINE|10 10|20 0|11 10|21 10|"
                  "0 LINE|10 10|20 10|11 0|21 10|0 LINE|10 0|20 10|11 0|21 0|"
                  "0 CIRCLE|10 5|20 5|40 2"));
  const CliRun r = RunCli({drawing.path(), "--kerf", "1.5", "--lead-in=3",
                           "--lead-out", "0", "--json"},
                          drawing);
  EXPECT_EQ(r.code, 0) << r.err;
  // The hole's path: a radius of 2 - 0.75 about its centre, from it.
  EXPECT_NE(r.out.find("G1 X5 Y5 F6000\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("G1 X3.75 Y5 F600\r\nN7 G3 X6.25 Y5 I5 J5\r\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("X10.75"), std::string::npos);
  EXPECT_NE(r.out.find("X-0.75"), std::string::npos);
  EXPECT_NE(r.err.find("Ширина реза: 1.5 мм, деталей: 1, отверстий: 1, "
                       "врезок: 2, рез с подводами: "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("{\"kerf_mm\":1.5,\"parts\":1,\"holes\":1,"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace kerflow
