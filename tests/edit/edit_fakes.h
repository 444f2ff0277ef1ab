// Recording fakes of the drawing and the text caret, and the window's
// preview fields with a small drawn program; the recording desktop is the
// shared one of tests/support.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop.h"
#include "preview/preview_fields.h"
#include "preview/text_caret.h"
#include "tests/support/recording_desktop.h"
#include "trace/line_table.h"

namespace kerflow::edit_test {

// One thing that happened on the drawing.
struct CanvasOp {
  enum Kind { kLine, kHide, kShow, kText } kind = kLine;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  TColor color = 0;
  std::string text;
};

class RecordingCanvas final : public Canvas {
 public:
  void RemovePicture() override {}
  int Width() const override { return 500; }
  int Height() const override { return 500; }
  void FillRect(int, int, int, int) override {}
  void SetPenColor(TColor color) override { pen_ = color; }
  void MoveTo(int x, int y) override {
    x_ = x;
    y_ = y;
  }
  void LineTo(int x, int y) override {
    ops.push_back({CanvasOp::kLine, x_, y_, x, y, pen_, std::string()});
    x_ = x;
    y_ = y;
  }
  void Ellipse(int, int, int, int) override {}
  void TextOut(int x, int y, std::string_view text) override {
    ops.push_back({CanvasOp::kText, x, y, 0, 0, 0, std::string(text)});
  }
  void Hide() override {
    ops.push_back({CanvasOp::kHide, 0, 0, 0, 0, 0, std::string()});
    ++hidden;
  }
  void Show() override {
    ops.push_back({CanvasOp::kShow, 0, 0, 0, 0, 0, std::string()});
    --hidden;
  }

  std::vector<CanvasOp> ops;
  int hidden = 0;  // hides not yet followed by a show

 private:
  TColor pen_ = clBlack;
  int x_ = 0, y_ = 0;
};

// The text window: records where the caret was put and what the window's
// follow flag said at that moment; may react like the real window does.
class FakeCaret final : public TextCaret {
 public:
  explicit FakeCaret(std::int64_t lines = 1000) : lines_(lines) {}
  std::int64_t LineCount() const override { return lines_; }
  void PutCaretAtLineStart(std::int64_t line) override {
    placed.push_back(line);
    if (on_place) on_place(line);
  }
  std::vector<std::int64_t> placed;
  std::function<void(std::int64_t)> on_place;

 private:
  std::int64_t lines_;
};

// The window's fields with a traced program already drawn.
struct Preview : TPreviewFields {
  TPreviewFields& fields = *this;

  explicit Preview(const std::vector<TLineRow>& rows) {
    TraceDrawn = 1;
    FollowSelection = 1;
    Load(rows);
  }
  Preview(const Preview&) = delete;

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

// A drawn program: an idle move, contour 1 (a straight move and an arc of
// three chords), an idle move, contour 2 (two straight moves), an idle move,
// contour 3 (an arc of three chords). Lines without rows (header, jet words,
// dwells) lie between.
inline std::vector<TLineRow> SampleRows() {
  return {
      {0, 100, 10, 100, 0, 3},    // 1 idle
      {10, 100, 20, 100, 1, 5},   // 2 contour 1, line 5
      {20, 100, 25, 105, 1, 6},   // 3 contour 1, line 6 (arc chords)
      {25, 105, 25, 110, 1, 6},   // 4
      {25, 110, 20, 115, 1, 6},   // 5
      {20, 115, 40, 115, 0, 8},   // 6 idle
      {40, 115, 40, 130, 2, 10},  // 7 contour 2, line 10
      {40, 130, 50, 130, 2, 11},  // 8 contour 2, line 11
      {50, 130, 60, 140, 0, 13},  // 9 idle
      {60, 140, 65, 145, 3, 15},  // 10 contour 3, line 15 (arc chords)
      {65, 145, 70, 140, 3, 15},  // 11
      {70, 140, 75, 145, 3, 15},  // 12
  };
}

using RowColor = std::pair<int, TColor>;  // 1-based row, pen colour

// The segments drawn, as rows of `rows` (0 when no row has those points).
inline std::vector<RowColor> RowsDrawn(const std::vector<CanvasOp>& ops,
                                       const std::vector<TLineRow>& rows) {
  std::vector<RowColor> drawn;
  for (const CanvasOp& op : ops) {
    if (op.kind != CanvasOp::kLine) continue;
    int found = 0;
    for (std::size_t i = 0; i < rows.size() && found == 0; ++i) {
      const TLineRow& r = rows[i];
      if (r.X1 == op.x1 && r.Y1 == op.y1 && r.X2 == op.x2 && r.Y2 == op.y2) {
        found = static_cast<int>(i + 1);
      }
    }
    drawn.emplace_back(found, op.color);
  }
  return drawn;
}

// The colour each row shows at the end (last drawn wins); rows never drawn
// keep `initial`.
inline std::map<int, TColor> FinalColors(const std::vector<CanvasOp>& ops,
                                         const std::vector<TLineRow>& rows,
                                         const std::map<int, TColor>& initial) {
  std::map<int, TColor> colors = initial;
  for (const auto& [row, color] : RowsDrawn(ops, rows)) colors[row] = color;
  return colors;
}

// The colours the sample shows right after its trace.
inline std::map<int, TColor> NormalColors(const std::vector<TLineRow>& rows) {
  std::map<int, TColor> colors;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    colors[static_cast<int>(i + 1)] = rows[i].Contour > 0 ? clBlack : clBlue;
  }
  return colors;
}

}  // namespace kerflow::edit_test
