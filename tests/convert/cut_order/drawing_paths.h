// A drawing's geometry with full geometry, as paths in the file's order:
// the typed entity reader and the path builder, with no program written,
// every point as drawn (as cut-ready order reads it).
#pragma once

#include <string>
#include <vector>

#include "convert/cut_order/cut_order.h"
#include "convert/dxf/pair_cursor.h"
#include "convert/entities/entity_reader.h"
#include "convert/full_geometry/path_builder.h"
#include "platform/null_desktop.h"

namespace kerflow::testing {

inline std::vector<TPath> DrawingPaths(const std::string& dxf_path) {
  PathCollector collected;
  NullDesktop desktop;
  std::int32_t line_no = 0;
  TPairCursor pairs(desktop, line_no);
  DxfTextFile& file = pairs.File();
  if (!file.Open(dxf_path)) return {};
  EntityReader reader(pairs);
  TBlockTable blocks;
  PathBuilder builder(blocks, collected, [] {});
  builder.KeepExact(true);  // as cut-ready order reads the drawing
  try {
    while (!file.AtEnd()) {
      pairs.Next();
      if (pairs.Code() != 0 || pairs.Value() != "SECTION") continue;
      pairs.Next();
      if (pairs.Code() != 2) continue;
      const bool blocks_section = pairs.Value() == "BLOCKS";
      if (!blocks_section && pairs.Value() != "ENTITIES") continue;
      pairs.Next();
      if (blocks_section) {
        reader.ReadBlocks(blocks);
        continue;
      }
      while (!file.AtEnd()) {
        if (pairs.Code() == 0) {
          if (pairs.Value() == "ENDSEC") break;
          reader.ReadEntity(builder);
          continue;
        }
        pairs.Next();
      }
    }
  } catch (const TConvertFailure&) {
  } catch (const TDrawingError&) {
  }
  return std::move(collected.Paths);
}

}  // namespace kerflow::testing
