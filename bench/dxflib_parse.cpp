// dxflib reading a drawing and nothing else: every entity of the kinds the
// converter knows is handed to an adapter that only counts it. Built by
// bench/floor_table.sh against Debian's libdxflib-dev, for the table only.
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cstdio>

namespace {

class Counter : public DL_CreationAdapter {
 public:
  void addLine(const DL_LineData&) override { ++entities; }
  void addArc(const DL_ArcData&) override { ++entities; }
  void addCircle(const DL_CircleData&) override { ++entities; }
  void addPoint(const DL_PointData&) override { ++entities; }
  void addPolyline(const DL_PolylineData&) override { ++entities; }
  void addVertex(const DL_VertexData&) override { ++vertices; }
  long entities = 0;
  long vertices = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Counter counter;
  DL_Dxf dxf;
  if (!dxf.in(argv[1], &counter)) return 1;
  std::printf("%ld entities, %ld vertices\n", counter.entities,
              counter.vertices);
  return 0;
}
