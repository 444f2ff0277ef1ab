// The layer names offered to the operator: the LAYER table's and the
// entities', each layer once, the header's current layer not among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/cut_order/layer_names.h"
#include "tests/convert/convert_fixture.h"

namespace kerflow {
namespace {

using testing::PairsText;
using testing::TempFile;

TEST(DrawingLayerNames, TableAndEntitiesEachLayerOnce) {
  const TempFile dxf(PairsText(
      "0 SECTION|2 HEADER|9 $CLAYER|8 CURRENT|0 ENDSEC|"
      "0 SECTION|2 TABLES|0 TABLE|2 LAYER|70 2|"
      "0 LAYER|2 0|70 0|62 7|0 LAYER|2 Helper|70 0|0 ENDTAB|0 ENDSEC|"
      "0 SECTION|2 BLOCKS|0 BLOCK|8 0|2 BOLT|0 CIRCLE|8 BoltLayer|40 1|"
      "0 ENDBLK|0 ENDSEC|"
      "0 SECTION|2 ENTITIES|0 LINE|8 HELPER|10 0|0 LINE|8 CUT|10 1|"
      "0 CIRCLE|8 \xCE\xF1\xE5\xE2\xFB\xE5|0 ARC|8 \xCE\xD1\xC5\xC2\xDB\xC5|"
      "0 ENDSEC|0 EOF"));
  const std::vector<std::string> expected = {"0", "Helper", "BoltLayer", "CUT",
                                             "\xCE\xF1\xE5\xE2\xFB\xE5"};
  EXPECT_EQ(DrawingLayerNames(dxf.path()), expected);
}

TEST(DrawingLayerNames, AFileThatCannotBeReadGivesWhatWasRead) {
  EXPECT_TRUE(DrawingLayerNames("no such drawing.dxf").empty());
  // A broken group code ends the reading quietly.
  const TempFile dxf(PairsText("0 SECTION|2 ENTITIES|0 LINE|8 A|x 1|8 B"));
  EXPECT_EQ(DrawingLayerNames(dxf.path()), std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace kerflow
