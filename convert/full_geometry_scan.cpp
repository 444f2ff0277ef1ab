// The conversion with the operator's full geometry: the BLOCKS section is
// read into block definitions, the ENTITIES section is streamed through
// the typed entity reader, and every entity becomes paths that the path
// writer turns into blocks. The header, the trailer, the progress window
// and the failure exit are those of the standard conversion.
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
  GeometryScan(sink, true);
}

namespace {

// The entity kinds of the standard conversion only; the others are counted
// as left out, so that the operator is told of them.
class StandardKinds final : public EntityConsumer {
 public:
  StandardKinds(EntityConsumer& next, TSkippedGeometry& skipped)
      : next_(next), skipped_(skipped) {}
  void Line(const TLineEntity& e) override { next_.Line(e); }
  void Arc(const TArcEntity& e) override { next_.Arc(e); }
  void Polyline(const TPolylineEntity& e) override { next_.Polyline(e); }
  void Ellipse(const TEllipseEntity&) override { ++skipped_.Ellipses; }
  void Spline(const TSplineEntity&) override { ++skipped_.Splines; }
  void Insert(const TInsertEntity&) override { ++skipped_.Inserts; }

 private:
  EntityConsumer& next_;
  TSkippedGeometry& skipped_;
};

}  // namespace

void DxfConverter::GeometryScan(PathSink& sink, bool all_kinds) {
  ConverterPairs pairs(*this);
  EntityReader reader(pairs);
  TBlockTable blocks;
  PathBuilder all(blocks, sink, [this] { desktop_.ProcessMessages(); });
  all.KeepExact(params_.CutOrder);
  StandardKinds standard(all, report_.Skipped);
  EntityConsumer& builder =
      all_kinds ? static_cast<EntityConsumer&>(all) : standard;
  try {
    while (NextSection()) {
      const bool blocks_section = value_ == "BLOCKS";
      if (!blocks_section && value_ != "ENTITIES") continue;
      NextPair();
      pairs.Take();
      if (blocks_section) {
        reader.ReadBlocks(blocks);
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
  } catch (const TDrawingError& error) {
    desktop_.MessageBox(error.Text, "Внимание", kMbExclamationOk);
    throw Failed{};
  }
}

}  // namespace kerflow
