// The main window's preview fields, owned by the test: as a fresh window
// has them, or with a traced program already drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/preview_fields.h"
#include "trace/line_table.h"

namespace kerflow::testing {

// The fields of a fresh main window.
struct WindowFields : TPreviewFields {
  WindowFields() { FollowSelection = 1; }
  WindowFields(const WindowFields&) = delete;
  TPreviewFields& View = *this;
};

// The fields with a traced program already drawn.
struct Preview : WindowFields {
  TPreviewFields& fields = *this;

  explicit Preview(const std::vector<TLineRow>& rows) {
    TraceDrawn = 1;
    Load(rows);
  }

  // What a new trace does to the fields.
  void Load(const std::vector<TLineRow>& rows) {
    LineTable.Clear();
    LineTable.Create(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) LineTable[i + 1] = rows[i];
    LineTableCount = static_cast<std::int32_t>(rows.size());
    HighlightLine = 0;
    HighlightContour = 0;
  }
};

}  // namespace kerflow::testing
