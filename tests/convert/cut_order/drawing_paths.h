// A drawing's geometry with full geometry, as paths in the file's order:
// the typed entity reader and the path builder, with no program written,
// every point as drawn (as cut-ready order reads it).
#pragma once

#include <string>
#include <vector>

#include "convert/cut_order/cut_order.h"
#include "convert/dxf/dxf_number.h"
#include "convert/dxf/dxf_reader.h"
#include "convert/entities/entity_reader.h"
#include "convert/full_geometry/path_builder.h"
#include "platform/null_desktop.h"

namespace kerflow::testing {

class FilePairs final : public PairSource {
 public:
  explicit FilePairs(DxfTextFile& file)
      : file_(file), reader_(file, desktop_, line_no_) {}
  void Next() override {
    std::string_view value;
    if (reader_.ReadGroupPair(Code, value)) throw Broken{};
    line_no_ += 2;
    Value = value;
  }
  double Number() override {
    double v = 0;
    if (!ParseDxfNumber(Value, v)) throw Broken{};
    return v;
  }
  bool AtEnd() override { return file_.AtEnd(); }
  std::int64_t LineNo() const override { return line_no_; }
  void Pump() override {}
  struct Broken {};

 private:
  DxfTextFile& file_;
  NullDesktop desktop_;
  std::int64_t line_no_ = 0;
  GroupPairReader reader_;
};

inline std::vector<TPath> DrawingPaths(const std::string& dxf_path) {
  PathCollector collected;
  DxfTextFile file;
  if (!file.Open(dxf_path)) return {};
  FilePairs pairs(file);
  EntityReader reader(pairs);
  TBlockTable blocks;
  PathBuilder builder(blocks, collected, [] {});
  builder.KeepExact(true);  // as cut-ready order reads the drawing
  try {
    while (!file.AtEnd()) {
      pairs.Next();
      if (pairs.Code != 0 || pairs.Value != "SECTION") continue;
      pairs.Next();
      if (pairs.Code != 2) continue;
      const bool blocks_section = pairs.Value == "BLOCKS";
      if (!blocks_section && pairs.Value != "ENTITIES") continue;
      pairs.Next();
      if (blocks_section) {
        reader.ReadBlocks(blocks);
        continue;
      }
      while (!file.AtEnd()) {
        if (pairs.Code == 0) {
          if (pairs.Value == "ENDSEC") break;
          reader.ReadEntity(builder);
          continue;
        }
        pairs.Next();
      }
    }
  } catch (const FilePairs::Broken&) {
  } catch (const TDrawingError&) {
  }
  return std::move(collected.Paths);
}

}  // namespace kerflow::testing
