// Cut-ready order: the drawing's paths are gathered as they are read, the
// skipped layers left out, the pieces joined and ordered, and then the
// paths are written. The header, the trailer, the progress window and the
// failure exit are those of the standard conversion.
#include <utility>
#include <vector>

#include "convert/cut_order/cut_order.h"
#include "convert/cut_order/layer_names.h"
#include "convert/dxf_converter.h"
#include "convert/full_geometry/path_writer.h"

namespace kerflow {

void DxfConverter::CutOrderScan() {
  std::vector<TPath> paths;
  if (params_.FullGeometry) {
    PathCollector collected;
    GeometryScan(collected);
    paths = std::move(collected.Paths);
  } else {
    // Only the order changes: the standard conversion's own cuts, placed
    // as it places them and with its report of what it leaves out.
    StandardCuts cuts;
    cuts_ = &cuts;
    writer_.RecordMovesTo(&cuts);
    SectionScan();
    cuts.Finish();
    writer_.RecordMovesTo(nullptr);
    cuts_ = nullptr;
    writer_.CurX = writer_.CurY = 0;
    paths = std::move(cuts.Paths);
  }
  if (!params_.SkipLayers.empty()) {
    // The layers as the operator names them: decoded from the drawing's
    // own code page.
    const TDrawingText text = DrawingTextOf(params_.DxfPath);
    for (TPath& path : paths) path.Layer = LayerNameCp1251(path.Layer, text);
  }
  std::vector<TPath> ordered = OrderForCutting(
      std::move(paths), params_.SkipLayers, report_.CutOrder,
      [this] { desktop_.ProcessMessages(); },
      TKerfOptions{params_.Kerf, params_.LeadIn, params_.LeadOut});
  report_.CutOrdered = true;
  PathWriter writer(writer_);
  for (TPath& path : ordered) {
    writer.Path(std::move(path));
    path = TPath{};  // written: let go
  }
}

}  // namespace kerflow
