// Cut-ready order: the drawing's paths are gathered as they are read, the
// skipped layers left out, the pieces joined and ordered, and then the
// paths are written. The header, the trailer, the progress window and the
// failure exit are those of the standard conversion.
#include <utility>
#include <vector>

#include "convert/cut_order/cut_order.h"
#include "convert/dxf_converter.h"
#include "convert/full_geometry/path_writer.h"

namespace kerflow {

void DxfConverter::CutOrderScan() {
  PathCollector collected;
  GeometryScan(collected, params_.FullGeometry);
  std::vector<TPath> ordered =
      OrderForCutting(std::move(collected.Paths), params_.SkipLayers,
                      report_.CutOrder, [this] { desktop_.ProcessMessages(); });
  report_.CutOrdered = true;
  PathWriter writer(writer_);
  for (TPath& path : ordered) writer.Path(std::move(path));
}

}  // namespace kerflow
