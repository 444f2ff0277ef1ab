// The inspection and editing commands of the main window: the selection
// highlight, contour picking, edit mode, mark mode and the line table dump.
// Each reads its inputs from the widgets, calls the core and shows the
// result. The scans ask for pending events before every row of the line
// table; they reach the window's event pump through a sparse pump, so that
// a table of millions of rows is not slowed down by a clock read per row.
#include <QColor>
#include <QFile>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/qt_desktop.h"
#include "app/unit1.h"
#include "edit/edit.h"

namespace kerflow {

namespace {

// The program text window as contour picking moves its caret.
class TRichEditCaret final : public TextCaret {
 public:
  explicit TRichEditCaret(QPlainTextEdit* edit) : edit_(edit) {}
  std::int64_t LineCount() const override {
    return edit_->document()->blockCount();
  }
  void PutCaretAtLineStart(std::int64_t line) override {
    QTextDocument* document = edit_->document();
    QTextBlock block = document->findBlockByNumber(static_cast<int>(line));
    if (!block.isValid()) block = document->lastBlock();
    edit_->setTextCursor(QTextCursor(block));
    edit_->ensureCursorVisible();
    edit_->setFocus();
  }

 private:
  QPlainTextEdit* edit_;
};

void SetTextWindowLook(QPlainTextEdit* edit, bool editable) {
  edit->setReadOnly(!editable);
  const TColor color = editable ? kEditableBackground : kReadOnlyBackground;
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, QColor((color >> 16) & 0xFF,
                                          (color >> 8) & 0xFF, color & 0xFF));
  edit->setPalette(palette);
}

}  // namespace

void TForm1::RichEdit1SelectionChange() {
  const QTextCursor cursor = RichEdit1->textCursor();
  const QTextBlock block =
      RichEdit1->document()->findBlock(cursor.selectionStart());
  TPreviewFields fields = PreviewFields();
  TSparsePump pump(QtDesktop());
  HighlightCaretLine(block.blockNumber(), pump, ImageCanvas(), fields);
}

void TForm1::Image1MouseDown(int x, int y) {
  TPreviewFields fields = PreviewFields();
  TRichEditCaret caret(RichEdit1);
  TSparsePump pump(QtDesktop());
  PickContour(x, y, pump, ImageCanvas(), fields, caret);
}

void TForm1::SpeedButton1Click() {
  switch (EditModeClick(SpeedButton1->isChecked(), SpeedButton2->isChecked(),
                        QtDesktop())) {
    case TEditModeStep::kRefused:
      SpeedButton1->setChecked(false);
      break;
    case TEditModeStep::kBegin:
      SetTextWindowLook(RichEdit1, true);
      RichEdit1->setFocus();
      break;
    case TEditModeStep::kEnd:
      SetTextWindowLook(RichEdit1, false);
      break;
  }
}

void TForm1::SpeedButton2Click() {
  switch (MarkModeClick(SpeedButton2->isChecked(), SpeedButton1->isChecked(),
                        QtDesktop())) {
    case TMarkModeStep::kRefused:
      SpeedButton2->setChecked(false);
      break;
    case TMarkModeStep::kBegin: {
      TPreviewFields fields = PreviewFields();
      TSparsePump pump(QtDesktop());
      WriteContourNumbers(pump, ImageCanvas(), fields);
      break;
    }
    case TMarkModeStep::kEnd:
      TraceProgram();
      break;
  }
}

void TForm1::Label1DblClick() {
  TPreviewFields fields = PreviewFields();
  TSparsePump pump(QtDesktop());
  // A user's own folder for the dump is made at the first dump.
  MakeFolder(Places().DumpFolder);  // a failure shows when it is created
  DumpLineTable(Places().DumpFolder, pump, fields);
}

}  // namespace kerflow
