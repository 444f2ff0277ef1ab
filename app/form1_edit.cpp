// The inspection and editing commands of the main window: the selection
// highlight, contour picking, edit mode, mark mode and the line table dump.
// Each reads its inputs from the widgets, calls the core and shows the
// result. The scans ask for pending events before every row of the line
// table; they reach the window's event pump through a sparse pump, so that
// a table of millions of rows is not slowed down by a clock read per row.
#include <QColor>
#include <QFile>
#include <QPalette>
#include <QPushButton>

#include "app/preview_zoom.h"
#include "app/program_view.h"
#include "app/qt_desktop.h"
#include "app/unit1.h"
#include "edit/edit.h"
#include "preview/preview.h"

namespace kerflow {

namespace {

// The program text window as contour picking moves its caret.
class TRichEditCaret final : public TextCaret {
 public:
  explicit TRichEditCaret(TProgramView* edit) : edit_(edit) {}
  std::int64_t LineCount() const override { return edit_->blockCount(); }
  void PutCaretAtLineStart(std::int64_t line) override {
    edit_->SetCaret({line, 0});
    edit_->EnsureCaretVisible();
    edit_->setFocus();
  }

 private:
  TProgramView* edit_;
};

void SetTextWindowLook(TProgramView* edit, bool editable) {
  edit->setReadOnly(!editable);
  const TColor color = editable ? kEditableBackground : kReadOnlyBackground;
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, QColor((color >> 16) & 0xFF,
                                          (color >> 8) & 0xFF, color & 0xFF));
  edit->setPalette(palette);
}

}  // namespace

void TForm1::RichEdit1SelectionChange() {
  TSparsePump pump(QtDesktop());
  HighlightCaretLine(RichEdit1->SelectionStart().Line, pump, ShownPicture(),
                     PreviewFields());
}

void TForm1::Image1MouseDown(int x, int y) {
  PickOnDrawing(
      TPointerAt{static_cast<double>(x), static_cast<double>(y), x, y});
}

void TForm1::PickOnDrawing(const TPointerAt& at) {
  TRichEditCaret caret(RichEdit1);
  TSparsePump pump(QtDesktop());
  PickContour(at, pump, ShownPicture(), PreviewFields(), caret);
}

TShownPicture TForm1::ShownPicture() {
  return TShownPicture{ImageCanvas(), LineIndex(), zoom_};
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
      TPreviewFields& fields = PreviewFields();
      TSparsePump pump(QtDesktop());
      WriteContourNumbers(pump, ImageCanvas(), fields);
      zoom_->MarksWritten();
      break;
    }
    case TMarkModeStep::kEnd:
      TraceProgram();
      break;
  }
}

void TForm1::Label1DblClick() {
  TPreviewFields& fields = PreviewFields();
  TSparsePump pump(QtDesktop());
  // A user's own folder for the dump is made at the first dump.
  MakeFolder(Places().DumpFolder);  // a failure shows when it is created
  DumpLineTable(Places().DumpFolder, pump, fields);
}

}  // namespace kerflow
