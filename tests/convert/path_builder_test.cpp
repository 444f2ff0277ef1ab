// The paths full geometry hands to its sink, before any rounding: one path
// per curve, pieces joined end to start, and the layers of block contents.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "convert/full_geometry/path_builder.h"

namespace kerflow {
namespace {

class RecordingSink final : public PathSink {
 public:
  void Path(TPath&& path) override { paths.push_back(std::move(path)); }
  std::vector<TPath> paths;
};

TLineEntity LineOn(const char* layer, TVec3 a, TVec3 b) {
  TLineEntity e;
  e.Common.Layer = std::string(layer);
  e.Start = a;
  e.End = b;
  return e;
}

TEST(PathBuilder, BlockContentOnLayerZeroTakesTheReferencesLayer) {
  TBlockTable blocks;
  TBlockDef& block = blocks["B"];
  block.Entities.push_back(LineOn("0", {0, 0, 0}, {1, 0, 0}));
  block.Entities.push_back(LineOn("HOLES", {0, 0, 0}, {0, 1, 0}));
  RecordingSink sink;
  int pumps = 0;
  PathBuilder builder(blocks, sink, [&pumps] { ++pumps; });
  TInsertEntity insert;
  insert.Common.Layer = std::string("PARTS");
  insert.Block = "B";
  insert.Point = {5, 5, 0};
  builder.Insert(insert);
  ASSERT_EQ(sink.paths.size(), 2u);
  EXPECT_EQ(sink.paths[0].Layer, "PARTS");
  EXPECT_EQ(sink.paths[1].Layer, "HOLES");
  EXPECT_EQ(sink.paths[0].StartX, 5);
  EXPECT_EQ(sink.paths[0].Pieces[0].X, 6);
  EXPECT_EQ(pumps, 1);  // once per cell
}

TEST(PathBuilder, OneCurveIsOnePathEndingAtItsEnd) {
  TBlockTable blocks;
  RecordingSink sink;
  PathBuilder builder(blocks, sink, [] {});
  TSplineEntity spline;
  spline.Degree = 3;
  spline.ControlPoints = {{0, 0, 0}, {10, 20, 0}, {30, -20, 0}, {40, 0, 0}};
  builder.Spline(spline);
  TEllipseEntity ellipse;
  ellipse.Centre = {100, 0, 0};
  ellipse.MajorAxis = {0, 30, 0};
  ellipse.Ratio = 0.4;
  ellipse.StartParam = 1;
  ellipse.EndParam = 4;
  builder.Ellipse(ellipse);
  ASSERT_EQ(sink.paths.size(), 2u);
  const TPath& s = sink.paths[0];
  ASSERT_GT(s.Pieces.size(), 2u);
  EXPECT_EQ(s.StartX, 0);
  EXPECT_EQ(s.Pieces.back().X, 40);
  EXPECT_EQ(s.Pieces.back().Y, 0);
  const TPath& e = sink.paths[1];
  // The point at parameter 4: the centre, major axis times cos 4 and the
  // minor axis (ratio times the normal cross the major axis) times sin 4.
  EXPECT_NEAR(e.Pieces.back().X, 100 + 0.4 * -30 * std::sin(4.0), 1e-12);
  EXPECT_NEAR(e.Pieces.back().Y, 30 * std::cos(4.0), 1e-12);
  for (const TPath& path : sink.paths) {
    for (const TPathPiece& piece : path.Pieces) {
      EXPECT_TRUE(std::isfinite(piece.X) && std::isfinite(piece.Y));
    }
  }
}

TEST(PathBuilder, ACoordinateBeyondNumbersStopsWithTheLine) {
  TBlockTable blocks;
  RecordingSink sink;
  PathBuilder builder(blocks, sink, [] {});
  TArcEntity circle;
  circle.Circle = true;
  circle.Common.LineNo = 42;
  circle.Common.Extrusion = {0, 1, 1};  // not the plain plane: no rounding
  circle.Centre = {1e308, 0, 0};
  circle.Radius = 1e308;
  try {
    builder.Arc(circle);
    FAIL() << "no error";
  } catch (const TDrawingError& error) {
    EXPECT_EQ(error.Text,
              "Слишком большая координата в файле *.dxf\n\rНомер строки = 42");
  }
  EXPECT_TRUE(sink.paths.empty());
}

}  // namespace
}  // namespace kerflow
