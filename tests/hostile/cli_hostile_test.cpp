// Hostile drawings and programs through kerflow-cli, as a shop's scripts
// run it: every case ends with its exact message, exit status and output.
#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "tests/hostile/hostile_support.h"

namespace kerflow::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHeader1 = "N1 G17 G40 G21 G71 G90 G94 G49 G61 F6000";
constexpr const char* kHeader2 = "N2 S1000";
const std::string kEntities = "0\nSECTION\n2\nENTITIES\n";
const std::string kEnd = "0\nENDSEC\n0\nEOF\n";
constexpr std::size_t kTenMegabytes = 10u << 20;

const std::string kBadFormatAt0 =
    "Внимание: Нарушен формат файла *.dxf\nНомер строки = 0\n";
const std::string kBadFormatAt6 =
    "Внимание: Нарушен формат файла *.dxf\nНомер строки = 6\n";
std::string CutOffAt(int line) {
  return "Внимание: Файл *.dxf оборван\nНомер строки = " +
         std::to_string(line) + "\n";
}
const std::string kBadNumberAt8 =
    "Внимание: Неверное число в файле *.dxf\nНомер строки = 8\n";

std::string LineWithX(const std::string& x) {
  return kEntities + "0\nLINE\n10\n" + x + "\n20\n0\n11\n5\n21\n5\n" + kEnd;
}

// The sentinel of the binary form, then binary group codes and values.
std::string BinaryDxf() {
  static constexpr char kBytes[] =
      "AutoCAD Binary DXF\r\n\x1a\0\0\x02SECTION\0\x02\x02HEADER";
  return std::string(kBytes, sizeof kBytes - 1);
}

std::string RandomBytes() {
  std::mt19937 engine(20261212);  // the same bytes on every machine
  std::string bytes(64 * 1024, '\0');
  for (char& c : bytes) c = static_cast<char>(engine() & 0xFF);
  return bytes;
}

struct ConvertCase {
  const char* name;
  std::function<std::string()> drawing;
  int code;
  std::string err;
  std::vector<std::string> program;  // the whole standard output
};

std::vector<ConvertCase> ConvertCases() {
  const std::vector<std::string> header = {kHeader1, kHeader2};
  auto with_header = [&](std::vector<std::string> body) {
    body.insert(body.begin(), header.begin(), header.end());
    return body;
  };
  const auto one_line_1_1_to_2_2 = with_header(
      {"N3 G1 X1 Y1 F6000", "N4  M3", "N5 G4 P4320", "N6 G1 X2 Y2 F600",
       "N7 G4 P1230", "N8  M5", "N9 G1 X0 Y0 F6000", "N10 M30"});
  return {
      // Nothing to read is a drawing without entities.
      {"empty file", [] { return std::string(); }, 0, "",
       with_header({"N3 M30"})},
      // The binary form's first line is not a group code.
      {"binary DXF", BinaryDxf, 1, kBadFormatAt0, header},
      {"random bytes named .dxf", RandomBytes, 1, kBadFormatAt0, header},
      // A drawing cut off inside ENTITIES (a half-copied file): what was
      // read is converted, then the conversion fails without a trailer, so
      // the incomplete program cannot pass for the whole. A code line
      // without its value keeps its own text as the value.
      {"cut off in the middle of a pair",
       [] { return kEntities + "0\nLINE\n10\n"; }, 1, CutOffAt(10),
       with_header({"N3 G1 X10 Y0 F6000", "N4  M3", "N5 G4 P4320",
                    "N6 G1 X0 Y0 F600"})},
      {"cut off in the middle of an entity",
       [] { return kEntities + "0\nLINE\n10\n1\n20\n2\n11\n5\n"; }, 1,
       CutOffAt(14),
       with_header(
           {"N3 G1 X1 Y2 F6000", "N4  M3", "N5 G4 P4320", "N6 G1 X5 Y0 F600"})},
      {"cut off in the middle of a polyline",
       [] {
         return kEntities +
                "0\nPOLYLINE\n66\n1\n0\nVERTEX\n10\n1\n20\n1\n0\nVERTEX\n10\n5"
                "\n20\n";
       },
       1, CutOffAt(24),
       with_header({"N3 G1 X1 Y1 F6000", "N4  M3", "N5 G4 P4320",
                    "N6 G1 X5 Y20 F600"})},
      // 4294967306 is 10 modulo 2^32: it must not pass for an X.
      {"group code 4294967306",
       [] { return kEntities + "0\nLINE\n4294967306\n1\n" + kEnd; }, 1,
       kBadFormatAt6, header},
      {"group code 2147483648",
       [] { return kEntities + "0\nLINE\n2147483648\n1\n" + kEnd; }, 1,
       kBadFormatAt6, header},
      {"group code -2147483649",
       [] { return kEntities + "0\nLINE\n-2147483649\n1\n" + kEnd; }, 1,
       kBadFormatAt6, header},
      {"number 1e400", [] { return LineWithX("1e400"); }, 1, kBadNumberAt8,
       header},
      {"number nan", [] { return LineWithX("nan"); }, 1, kBadNumberAt8, header},
      {"number -inf", [] { return LineWithX("-inf"); }, 1, kBadNumberAt8,
       header},
      {"number 0x10", [] { return LineWithX("0x10"); }, 1, kBadNumberAt8,
       header},
      {"number 1,5", [] { return LineWithX("1,5"); }, 1, kBadNumberAt8, header},
      {"a value line of 10 MB",
       [] {
         return kEntities + "0\nLINE\n999\n" + std::string(kTenMegabytes, 'x') +
                "\n10\n1\n20\n1\n11\n2\n21\n2\n" + kEnd;
       },
       0, "", one_line_1_1_to_2_2},
      {"a group code line of 10 MB",
       [] {
         return kEntities + "0\nPOINT\n" + std::string(kTenMegabytes, '0') +
                "10\n4\n20\n3\n" + kEnd;
       },
       0, "", with_header({"N3 G1 X4 Y3 F6000", "N4 G1 X0 Y0", "N5 M30"})},
      {"a number of 10 MB",
       [] {
         return kEntities + "0\nPOINT\n10\n0." +
                std::string(kTenMegabytes, '0') + "1\n20\n3\n" + kEnd;
       },
       0, "", with_header({"N3 G1 X0 Y3 F6000", "N4 G1 X0 Y0", "N5 M30"})},
      // Without SEQEND the polyline reads on to the end of the file: the
      // LINE after it is taken as pairs of the polyline and gives nothing,
      // and the section's ENDSEC is swallowed too, so the drawing reads as
      // cut off rather than converting without its LINE.
      {"polyline without SEQEND",
       [] {
         return kEntities +
                "0\nPOLYLINE\n0\nVERTEX\n10\n1\n20\n1\n0\nVERTEX\n10\n5\n20\n1"
                "\n0\nLINE\n10\n7\n20\n7\n11\n8\n21\n8\n" +
                kEnd;
       },
       1, CutOffAt(34),
       with_header(
           {"N3 G1 X1 Y1 F6000", "N4  M3", "N5 G4 P4320", "N6 G1 X5 Y1 F600"})},
      {"arcs of radius 0",
       [] {
         return kEntities +
                "0\nARC\n10\n5\n20\n5\n40\n0\n50\n0\n51\n90\n0\nCIRCLE\n10\n1\n"
                "20\n1\n40\n0\n" +
                kEnd;
       },
       0, "",
       with_header({"N3 G1 X5 Y5 F6000", "N4  M3", "N5 G4 P4320",
                    "N6 G3 X5 Y5 I5 J5 F600", "N7 G4 P1230", "N8  M5",
                    "N9 G1 X1 Y1 F6000", "N10  M3", "N11 G4 P4320",
                    "N12 G3 X1 Y1 I1 J1 F600", "N13 G4 P1230", "N14  M5",
                    "N15 G1 X0 Y0 F6000", "N16 M30"})},
      {"arcs of radius 1e12",
       [] {
         return kEntities +
                "0\nARC\n10\n5\n20\n5\n40\n1e12\n50\n0\n51\n90\n0\nCIRCLE\n10\n"
                "1\n20\n1\n40\n1e12\n" +
                kEnd;
       },
       0, "",
       with_header({"N3 G1 X1000000000005 Y5 F6000", "N4  M3", "N5 G4 P4320",
                    "N6 G3 X5 Y1000000000005 I5 J5 F600", "N7 G4 P1230",
                    "N8  M5", "N9 G1 X1000000000001 Y1 F6000", "N10  M3",
                    "N11 G4 P4320", "N12 G3 X1000000000001 Y1 I1 J1 F600",
                    "N13 G4 P1230", "N14  M5", "N15 G1 X0 Y0 F6000",
                    "N16 M30"})},
  };
}

void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

class CliHostileDrawings : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(CliHostileDrawings, EndWithTheirMessageAndStatus) {
  const ConvertCase& c = GetParam();
  TempFolder folder;
  const std::string drawing = folder.File("drawing.dxf");
  WriteBytes(drawing, c.drawing());
  const CliResult r = RunCli(folder, "convert " + Quote(drawing));
  EXPECT_EQ(r.code, c.code);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, CrLfText(c.program));

  // Into a file: a complete program replaces the old file; an incomplete
  // one leaves it as it was and goes beside it, under NAME.incomplete.
  const std::string target = folder.File("part.nc");
  const std::string old_program = CrLfText({kHeader1, "N2 M30"});
  WriteBytes(target, old_program);
  const CliResult to_file =
      RunCli(folder, "convert " + Quote(drawing) + " -o " + Quote(target));
  EXPECT_EQ(to_file.code, c.code);
  EXPECT_EQ(to_file.out, "");
  if (c.code == 0) {
    EXPECT_EQ(to_file.err, c.err);
    EXPECT_EQ(ReadBytes(target), CrLfText(c.program));
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"drawing.dxf", "part.nc"}));
  } else {
    const std::string incomplete = target + ".incomplete";
    EXPECT_EQ(to_file.err,
              c.err + "kerflow-cli convert: программа не записана в " + target +
                  "; кадры, готовые к этому моменту, записаны в " + incomplete +
                  "\n");
    EXPECT_EQ(ReadBytes(target), old_program);
    EXPECT_EQ(ReadBytes(incomplete), CrLfText(c.program));
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"drawing.dxf", "part.nc",
                                        "part.nc.incomplete"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CliHostileDrawings,
                         ::testing::ValuesIn(ConvertCases()),
                         [](const ::testing::TestParamInfo<ConvertCase>& info) {
                           std::string name;
                           for (char ch : std::string(info.param.name)) {
                             name +=
                                 std::isalnum(static_cast<unsigned char>(ch))
                                     ? ch
                                     : '_';
                           }
                           return name;
                         });

// A million vertices in one polyline: converted whole, block by block.
TEST(CliHostile, MillionVerticesInOnePolyline) {
  TempFolder folder;
  const std::string drawing = folder.File("million.dxf");
  {
    std::string text = kEntities + "0\nPOLYLINE\n70\n1\n";
    text.reserve(40u << 20);
    for (int i = 0; i < 1000000; ++i) {
      text += "0\nVERTEX\n10\n" + std::to_string(i % 1000) + "\n20\n" +
              std::to_string(i / 1000) + "\n";
    }
    text += "0\nSEQEND\n" + kEnd;
    WriteBytes(drawing, text);
  }
  const std::string target = folder.File("million.nc");
  const CliResult r =
      RunCli(folder, "convert " + Quote(drawing) + " -o " + Quote(target));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  const std::string program = ReadBytes(target);
  // The first vertex is the origin, so the cut starts there without an
  // idle move, after the jet-on word and dwell: 999999 spans and the
  // closing span, which ends at the origin, so no return block follows,
  // only the jet-off dwell and word.
  std::size_t lines = 0;
  for (char c : program) lines += c == '\n';
  EXPECT_EQ(lines, 2u + 2u + 999999u + 1u + 2u + 1u);
  const std::string head = CrLfText(
      {kHeader1, kHeader2, "N3  M3", "N4 G4 P4320", "N5 G1 X1 Y0 F600"});
  EXPECT_EQ(program.substr(0, head.size()), head);
  const std::string tail =
      CrLfText({"N1000003 G1 X999 Y999", "N1000004 G1 X0 Y0",
                "N1000005 G4 P1230", "N1000006  M5", "N1000007 M30"});
  ASSERT_GE(program.size(), tail.size());
  EXPECT_EQ(program.substr(program.size() - tail.size()), tail);
}

// Writing the program fails part way (a full disk): the old file stays.
TEST(CliHostile, FailedWriteOfTheProgramKeepsTheOldFile) {
  TempFolder folder;
  const std::string drawing = folder.File("lines.dxf");
  std::string text = kEntities;
  for (int i = 1; i <= 500; ++i) {
    const std::string v = std::to_string(i);
    text += "0\nLINE\n10\n" + v + "\n20\n0\n11\n" + v + "\n21\n50\n";
  }
  WriteBytes(drawing, text + kEnd);
  const std::string target = folder.File("part.nc");
  WriteBytes(target, "the earlier program\r\n");
  const CliResult r =
      RunCli(folder, "convert " + Quote(drawing) + " -o " + Quote(target),
             ShellFileSizeLimit());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "kerflow-cli convert: не могу записать программу в " +
                       target + ": ошибка записи: " + SystemReason(EFBIG) +
                       "\n");
  EXPECT_EQ(ReadBytes(target), "the earlier program\r\n");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"lines.dxf", "part.nc"}));
}

// Save targets that cannot be written.
TEST(CliHostile, ProgramTargetsThatCannotBeWritten) {
  TempFolder folder;
  const std::string drawing = folder.File("d.dxf");
  WriteBytes(drawing, kEntities + "0\nPOINT\n10\n4\n20\n3\n" + kEnd);
  WriteBytes(folder.File("plain"), "a regular file");
  fs::create_directory(folder.File("folder"));
  WriteBytes(folder.File("folder/inside"), "kept");

  const std::string through_file = folder.File("plain/part.nc");
  CliResult r = RunCli(
      folder, "convert " + Quote(drawing) + " -o " + Quote(through_file));
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "kerflow-cli convert: не могу создать файл " + through_file +
                       ": Not a directory\nСправка: kerflow-cli convert "
                       "--help\n");

  const std::string missing = folder.File("missing/part.nc");
  r = RunCli(folder, "convert " + Quote(drawing) + " -o " + Quote(missing));
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "kerflow-cli convert: не могу создать файл " + missing +
                       ": No such file or directory\nСправка: kerflow-cli "
                       "convert --help\n");

  // A folder is no regular file: it is opened as a device would be.
  const std::string a_folder = folder.File("folder");
  r = RunCli(folder, "convert " + Quote(drawing) + " -o " + Quote(a_folder));
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "kerflow-cli convert: не могу открыть " + a_folder +
                       ": Is a directory\nСправка: kerflow-cli convert "
                       "--help\n");
  EXPECT_EQ(ReadBytes(folder.File("folder/inside")), "kept");
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{"d.dxf", "folder", "plain"}));
  EXPECT_EQ(ReadBytes(folder.File("plain")), "a regular file");
}

// A drawing that is a folder, or missing, is refused before any work.
TEST(CliHostile, DrawingThatIsNoFile) {
  TempFolder folder;
  for (const std::string& path :
       {folder.path().string(), folder.File("missing.dxf")}) {
    const CliResult r = RunCli(folder, "convert " + Quote(path));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kerflow-cli convert: нет такого файла: " + path +
                         "\nСправка: kerflow-cli convert --help\n");
  }
}

// ---------------------------------------------------------------- programs

struct TraceCase {
  const char* name;
  std::function<std::string()> program;
  int code;
  std::string err;
  std::string out;  // the two labels
};

std::string Zeros(std::size_t n) { return std::string(n, '0'); }

// A whole number written out in all its digits.
std::string Whole(double value) {
  char text[400];
  return std::string(text, std::to_chars(text, text + sizeof text, value,
                                         std::chars_format::fixed, 0)
                               .ptr);
}

std::vector<TraceCase> TraceCases() {
  return {
      // A feed of 0 never ends a move: such moves add no time.
      {"feed 0",
       [] {
         return CrLfText({"N1 G90 F0", "N2 G1 X10 Y10", "N3 M3",
                          "N4 G1 X20 Y10", "N5 G3 X20 Y10 I15 J10", "N6 M5",
                          "N7 M30"});
       },
       0, "",
       "Размеры детали в мм : 10 x 10\n"
       "Приблизительное время работы 0 сек.\n"},
      // 1e300 written out in digits (the reader takes no exponent): the
      // time overflows and is shown as not determined; the cuts span
      // 2e300 by 1e300 mm, and the size says so.
      {"coordinates of 1e300",
       [] {
         const std::string big = "1" + Zeros(300);
         return CrLfText({"N1 G90 F6000", "N2 G1 X" + big + " Y-" + big,
                          "N3 M3", "N4 G3 X0 Y0 I" + big + " J0",
                          "N5 G1 X-" + big + " Y0", "N6 M30"});
       },
       0, "",
       "Размеры детали в мм : " + Whole(2e300) + " x " + Whole(1e300) +
           "\n"
           "Приблизительное время работы не определено\n"},
      // A number beyond a double's range reads as 0, like any malformed one:
      // the cut runs from the origin to (0, 5).
      {"coordinate beyond a double",
       [] {
         return CrLfText({"N1 G90 F6000", "N2 M3",
                          "N3 G1 X1" + Zeros(400) + " Y5", "N4 M30"});
       },
       0, "",
       "Размеры детали в мм : 0 x 5\n"
       "Приблизительное время работы 0 сек.\n"},
      // Lines longer than 255 characters are read whole: the words after
      // the 255th character count.
      {"lines longer than 255 characters",
       [] {
         return CrLfText(
             {"N1 G90 F6000", "N2 G1 (" + std::string(300, 'z') + ") X10 Y20",
              "N3" + std::string(250, ' ') + "M3 G1 X30 Y30 F600",
              "N4 G1 X" + std::string(300, '0') + "40 Y30", "N5 M30"});
       },
       0, "",  // the cuts from (10, 20) to (30, 30) and on to (40, 30)
       "Размеры детали в мм : 30 x 10\n"
       "Приблизительное время работы 3 сек.\n"},
      {"arc of radius 0",
       [] {
         return CrLfText({"N1 G90 F6000", "N2 G1 X5 Y5", "N3 M3",
                          "N4 G3 X5 Y5 I5 J5 F600", "N5 M30"});
       },
       0, "",  // the arc is a point, and it is measured
       "Размеры детали в мм : 0 x 0\n"
       "Приблизительное время работы 0 сек.\n"},
      {"empty program", [] { return std::string(); }, 0, "",
       "Размеры детали не определены\n"
       "Приблизительное время работы 0 сек.\n"},
      {"random bytes", RandomBytes, 0, "",
       "Размеры детали в мм : 4 x 69\n"
       "Приблизительное время работы 30 сек.\n"},
  };
}

void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

class CliHostilePrograms : public ::testing::TestWithParam<TraceCase> {};

TEST_P(CliHostilePrograms, EndWithTheirLabelsAndStatus) {
  const TraceCase& c = GetParam();
  TempFolder folder;
  const std::string program = folder.File("part.nc");
  WriteBytes(program, c.program());
  const std::string trace = folder.File("trace.bin");
  const CliResult r = RunCli(
      folder, "trace " + Quote(program) + " --trace-file " + Quote(trace));
  EXPECT_EQ(r.code, c.code);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, c.out);
  // The trace file is a whole number of 69-byte records.
  ASSERT_TRUE(fs::exists(trace));
  EXPECT_EQ(fs::file_size(trace) % 69, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, CliHostilePrograms,
                         ::testing::ValuesIn(TraceCases()),
                         [](const ::testing::TestParamInfo<TraceCase>& info) {
                           std::string name;
                           for (char ch : std::string(info.param.name)) {
                             name +=
                                 std::isalnum(static_cast<unsigned char>(ch))
                                     ? ch
                                     : '_';
                           }
                           return name;
                         });

// Places the trace file and the line dump cannot be made: a path through a
// regular file, a missing folder, a folder in place of the file.
TEST(CliHostile, TraceFilesThatCannotBeMade) {
  TempFolder folder;
  const std::string program = folder.File("part.nc");
  WriteBytes(program, CrLfText({"N1 G90 F6000", "N2 G1 X10 Y10", "N3 M30"}));
  WriteBytes(folder.File("plain"), "a regular file");
  fs::create_directory(folder.File("folder"));
  for (const auto& [place, reason] :
       {std::pair{folder.File("plain/t.bin"), ENOTDIR},
        std::pair{folder.File("missing/t.bin"), ENOENT},
        std::pair{folder.File("folder"), EISDIR}}) {
    // The message, the path, and the system's reason.
    const std::string said = "Внимание: Не могу создать файл\n" + place + "\n" +
                             SystemReason(reason) + "\n";
    CliResult r = RunCli(
        folder, "trace " + Quote(program) + " --trace-file " + Quote(place));
    EXPECT_EQ(r.code, 1) << place;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, said);

    r = RunCli(folder, "trace " + Quote(program) + " --trace-file " +
                           Quote(folder.File("t.bin")) + " --lines " +
                           Quote(place));
    EXPECT_EQ(r.code, 1) << place;
    EXPECT_EQ(r.err, said);
  }
  EXPECT_EQ(ReadBytes(folder.File("plain")), "a regular file");
  EXPECT_TRUE(fs::is_empty(folder.File("folder")));
}

// The trace file cannot grow (a full disk): the run ends with its message.
TEST(CliHostile, TraceFileThatCannotGrow) {
  TempFolder folder;
  const std::string program = folder.File("part.nc");
  std::vector<std::string> lines = {"N1 G90 F6000"};
  for (int i = 1; i <= 200; ++i) {
    std::string line = "N";
    line += std::to_string(i + 1);
    line += " G1 X" + std::to_string(i) + " Y" + std::to_string(i % 7);
    lines.push_back(line);
  }
  WriteBytes(program, CrLfText(lines));
  const std::string trace = folder.File("t.bin");
  CliResult r = RunCli(
      folder, "trace " + Quote(program) + " --trace-file " + Quote(trace),
      ShellFileSizeLimit());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Ошибка: Не могу записать в файл \n" + trace + "\n" +
                       SystemReason(EFBIG) + "\n");

  // A circle of a kilometre's radius: its chords overflow the limit.
  WriteBytes(program, CrLfText({"N1 G90 F6000", "N2 G1 X1000000 Y0", "N3 M3",
                                "N4 G3 X1000000 Y0 I0 J0", "N5 M30"}));
  r = RunCli(folder,
             "trace " + Quote(program) + " --trace-file " + Quote(trace),
             ShellFileSizeLimit());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Ошибка: Не могу записать дугу в файл \n" + trace + "\n" +
                       SystemReason(EFBIG) + "\n");
}

}  // namespace
}  // namespace kerflow::testing
