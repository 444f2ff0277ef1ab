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

// The converter's own pair reading, progress and messages, as the entity
// reader asks for them.
class ConverterPairs final : public PairSource {
 public:
  explicit ConverterPairs(DxfConverter& converter) : c_(converter) { Take(); }
  void Next() override {
    c_.NextPair();
    Take();
  }
  double Number() override { return c_.Number(); }
  bool AtEnd() override { return c_.file_.AtEnd(); }
  std::int64_t LineNo() const override { return c_.line_no_; }
  void Pump() override { c_.desktop_.ProcessMessages(); }
  // After the converter read a pair itself.
  void Take() {
    Code = c_.code_;
    Value = c_.value_;
  }

 private:
  DxfConverter& c_;
};

void DxfConverter::FullGeometryScan() {
  PathWriter sink(writer_);
  GeometryScan(sink);
}

void DxfConverter::GeometryScan(PathSink& sink) {
  ConverterPairs pairs(*this);
  EntityReader reader(pairs);
  TBlockTable blocks;
  PathBuilder builder(
      blocks, sink, [this] { desktop_.ProcessMessages(); }, &report_.Skipped);
  builder.KeepExact(params_.CutsInOrder());
  try {
    while (NextSection()) {
      in_header_ = value_ == "HEADER" && !units_fixed_;
      const bool blocks_section = value_ == "BLOCKS";
      if (!blocks_section && value_ != "ENTITIES") continue;
      FixUnits();
      builder.SetScale(units_scale_);
      NextPair();
      pairs.Take();
      if (blocks_section) {
        reader.ReadBlocks(blocks);
        // Cut off inside BLOCKS: as inside ENTITIES.
        if (code_ != 0 || value_ != "ENDSEC") FailTruncated();
        continue;
      }
      while (!file_.AtEnd()) {
        if (pairs.Code == 0) {
          if (pairs.Value == "ENDSEC") break;
          if (pairs.Value == "EOF") FailTruncated();
          reader.ReadEntity(builder);
          continue;
        }
        pairs.Next();
      }
      // Cut off inside ENTITIES: as in the standard conversion.
      if (code_ != 0 || value_ != "ENDSEC") FailTruncated();
    }
    builder.ExpandLateReferences();
  } catch (const TDrawingError& error) {
    desktop_.MessageBox(error.Text, "Внимание", kMbExclamationOk);
    throw Failed{};
  }
}

}  // namespace kerflow
