// The conversion with the operator's full geometry: the BLOCKS section is
// read into block definitions, the ENTITIES section is streamed through
// the typed entity reader, and every entity becomes paths that the path
// writer turns into blocks; references to blocks defined only after the
// entities are expanded at the end. The header, the trailer, the progress
// window and the failure exit are those of the standard conversion.
#include <utility>

#include "convert/dxf_converter.h"
#include "convert/entities/entity_reader.h"
#include "convert/full_geometry/path_builder.h"
#include "convert/full_geometry/path_writer.h"

namespace kerflow {

void DxfConverter::FullGeometryScan() {
  PathWriter sink(writer_);
  GeometryScan(sink);
}

void DxfConverter::GeometryScan(PathSink& sink) {
  EntityReader reader(pairs_);
  TBlockTable blocks;
  PathBuilder builder(
      blocks, sink, [this] { desktop_.ProcessMessages(); }, &report_.Skipped);
  builder.KeepExact(params_.CutsInOrder());
  try {
    while (NextSection()) {
      in_header_ = pairs_.Value() == "HEADER" && !units_fixed_;
      const bool blocks_section = pairs_.Value() == "BLOCKS";
      if (!blocks_section && pairs_.Value() != "ENTITIES") continue;
      FixUnits();
      builder.SetScale(units_scale_);
      pairs_.Next();
      if (blocks_section) {
        reader.ReadBlocks(blocks);
        // Cut off inside BLOCKS: as inside ENTITIES.
        if (pairs_.Code() != 0 || pairs_.Value() != "ENDSEC") FailTruncated();
        continue;
      }
      while (!pairs_.AtEnd()) {
        if (pairs_.Code() == 0) {
          if (pairs_.Value() == "ENDSEC") break;
          if (pairs_.Value() == "EOF") FailTruncated();
          reader.ReadEntity(builder);
          continue;
        }
        pairs_.Next();
      }
      // Cut off inside ENTITIES: as in the standard conversion.
      if (pairs_.Code() != 0 || pairs_.Value() != "ENDSEC") FailTruncated();
    }
    builder.ExpandLateReferences();
  } catch (const TDrawingError& error) {
    throw TConvertFailure{
        {TConvertStatus::kCannotCut, error.Text, error.LineNo}};
  }
}

}  // namespace kerflow
