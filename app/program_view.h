// The program text box: a view of our own over the compact program lines.
// It paints only the lines in sight, so a program of millions of lines
// opens as fast as its lines are written. It keeps what the operator does
// with the text: a caret moved by keys and mouse, selection, copy, and in
// edit mode typing, deleting, line splitting, paste, cut, undo and redo.
#pragma once

#include <QAbstractScrollArea>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "platform/program_buffer.h"

namespace kerflow {

class TProgramView final : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TProgramView(QWidget* parent = nullptr);
  ~TProgramView() override;

  // The lines shown. The core appends to them directly; TextReplaced tells
  // the view that they were replaced as a whole.
  TProgramBuffer& Lines() { return *lines_; }
  const TProgramBuffer& Lines() const { return *lines_; }
  // The lines were replaced: caret to the start, history forgotten.
  void TextReplaced();

  bool isReadOnly() const { return read_only_; }
  void setReadOnly(bool read_only);

  // The whole text, lines joined with LF (for small texts and the tests).
  QString toPlainText() const;
  void setPlainText(const QString& text);
  void appendPlainText(const QString& text);
  int blockCount() const;

  // The caret and the other end of the selection (equal when nothing is
  // selected).
  TTextPos Caret() const { return caret_; }
  TTextPos Anchor() const { return anchor_; }
  TTextPos SelectionStart() const { return std::min(caret_, anchor_); }
  bool HasSelection() const { return caret_ != anchor_; }
  QString SelectedText() const;
  // Puts the caret at `pos`; `select` keeps the other end where it was.
  void SetCaret(TTextPos pos, bool select = false);
  // Scrolls so that the caret is in sight.
  void EnsureCaretVisible();
  // The first line in sight.
  std::int64_t FirstVisibleLine() const;

  void copy();
  void cut();
  void paste();
  void undo();
  void redo();
  void selectAll();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

 signals:
  // The caret or the selection changed, whatever caused it.
  void selectionChanged();
  // The operator changed the text.
  void textChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  int LineHeight() const { return line_height_; }
  // The font's own advance of one character, fractional: a monospace font
  // draws column n at n times it, which whole pixels would drift from.
  qreal CharAdvance() const { return char_advance_; }
  // The pixel offset of a column from the left end of the text, and the
  // column nearest to such an offset.
  int ColumnX(std::int64_t column) const;
  std::int64_t ColumnAt(int x) const;
  // One character, rounded up to whole pixels.
  int CharStep() const;
  int VisibleLines() const;
  void UpdateMetrics();
  void UpdateScrollBars();
  TTextPos PosAt(QPoint viewport_point) const;
  std::int64_t LineLength(std::int64_t line) const;
  std::int64_t LastLine() const;
  bool MoveByKey(QKeyEvent* event);
  bool EditByKey(QKeyEvent* event);
  // Replaces the selection by `bytes` (lines joined with LF), as one step
  // of the history; `typing` lets single typed characters merge.
  void ReplaceSelection(const std::string& bytes, bool typing = false);
  void ApplyEdit(const TTextEdit& edit, bool undoing);
  void CaretMoved(TTextPos old_caret, TTextPos old_anchor);
  void RestartBlink();

  std::unique_ptr<TProgramBuffer> lines_;
  TTextPos caret_;
  TTextPos anchor_;
  std::int64_t wanted_column_ = -1;  // kept while moving up and down
  bool read_only_ = true;
  bool selecting_ = false;  // a mouse drag extends the selection
  std::vector<TTextEdit> undo_;
  std::vector<TTextEdit> redo_;
  bool last_edit_typing_ = false;
  int line_height_ = 1;
  qreal char_advance_ = 1.0;
  int ascent_ = 0;
  QTimer blink_;
  bool caret_shown_ = true;
};

}  // namespace kerflow
