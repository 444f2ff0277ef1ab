// kerflow-cli convert --strict in every mode: exit 3 when the program is
// whole but part of the drawing did not reach it, and the operator's names
// for layers given in UTF-8 on the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/convert/convert_fixture.h"
#include "tests/support/shell_run.h"

namespace kerflow {
namespace {

namespace fs = std::filesystem;
using testing::EntitiesDxf;
using testing::PairsText;
using testing::TempFile;

testing::ShellRun RunCli(const std::vector<std::string>& args,
                         const TempFile& drawing) {
  std::string command = testing::Quoted(KERFLOW_CLI_PATH) + " convert " +
                        testing::Quoted(drawing.path());
  for (const auto& a : args) command += ' ' + testing::Quoted(a);
  return testing::RunShell(fs::path(drawing.path()).parent_path(), command);
}

TEST(CliLeftOut, StrictExitsThreeInEveryModeWhenGeometryIsLeftOut) {
  const struct {
    const char* name;
    const char* entities;
    std::vector<std::string> mode;
  } cases[] = {
      {"undefined block, full geometry",
       "0 INSERT|2 NOWHERE",
       {"--full-geometry"}},
      {"spline of degree 0, full geometry and order",
       "0 SPLINE|71 0|10 0|20 0|10 5|20 5",
       {"--full-geometry", "--cut-order"}},
      {"mirrored arc, cut-ready order alone",
       "0 ARC|10 5|20 5|40 2|50 0|51 90|230 -1",
       {"--cut-order"}},
      {"MINSERT, cut-ready order alone", "0 MINSERT|2 B", {"--cut-order"}},
  };
  for (const auto& c : cases) {
    const TempFile drawing(
        EntitiesDxf(std::string("0 LINE|10 0|20 0|11 9|21 0|") + c.entities));
    std::vector<std::string> args = c.mode;
    testing::ShellRun r = RunCli(args, drawing);
    EXPECT_EQ(r.code, 0) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("В программу не вошла часть чертежа"),
              std::string::npos)
        << c.name << ": " << r.err;
    args.push_back("--strict");
    r = RunCli(args, drawing);
    EXPECT_EQ(r.code, 3) << c.name << ": " << r.err;
  }
}

TEST(CliLeftOut, LayersNamedInUtf8SkipTheDrawingsLayers) {
  // A drawing of version AC1027 writes its names in UTF-8, an older one in
  // its code page or with escapes: the same layer either way.
  const std::string utf8_header =
      "0 SECTION|2 HEADER|9 $ACADVER|1 AC1027|0 ENDSEC|";
  for (const std::string& dxf :
       {PairsText(utf8_header) +
            EntitiesDxf("0 LINE|8 Разметка|10 0|20 0|11 10|21 0|"
                        "0 LINE|8 CUT|10 0|20 9|11 10|21 9"),
        EntitiesDxf("0 LINE|8 \\U+0420\\U+0430\\U+0437\\U+043C\\U+0435\\U+0442"
                    "\\U+043A\\U+0430|10 0|20 0|11 10|21 0|"
                    "0 LINE|8 CUT|10 0|20 9|11 10|21 9")}) {
    const TempFile drawing(dxf);
    const testing::ShellRun r =
        RunCli({"--cut-order", "--skip-layers", "РАЗМЕТКА"}, drawing);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("X10 Y0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("X10 Y9"), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace kerflow
