// The window's guard around its commands: whatever a command lets out, the
// operator gets a message and the window goes on. Memory running out while
// a large drawing is opened is the case this is for: the drawing, the
// labels and the program text from before the command are put back.
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <exception>
#include <new>
#include <optional>

#include "app/qt_desktop.h"
#include "app/unit1.h"

namespace kerflow {

namespace {

// What the operator saw before a command that replaces the drawing.
struct TEarlierPicture {
  std::string text;  // the program text, each line followed by CR LF
  QImage picture;    // shared with the window until it is drawn on
  QString size_label, time_label;
  bool labels_shown = false;
  TLineTable table;
  std::int32_t count = 0;
  std::int32_t trace_drawn = 0;
};

}  // namespace

void TForm1::Guarded(const std::function<void()>& command, bool keeps_picture) {
  QString text;
  {
    std::optional<TEarlierPicture> earlier;
    try {
      if (keeps_picture) {
        earlier.emplace(TEarlierPicture{lines_->TextWithCrLf(),
                                        Image1->Picture(), Label3->text(),
                                        Label7->text(), Label3->isVisible(),
                                        LineTable, LineTableCount, TraceDrawn});
      }
      command();
      return;
    } catch (const std::bad_alloc&) {
      text = QStringLiteral("Недостаточно памяти для этой команды.");
    } catch (const std::exception& e) {
      text = QStringLiteral("Команда прервана ошибкой:\n\r") +
             QString::fromLocal8Bit(e.what());
    }
    // Put back what was there; the memory of the failed attempt is free
    // again by now.
    try {
      if (earlier) {
        HighlightLine = 0;
        HighlightContour = 0;
        LineTable = std::move(earlier->table);
        LineTableCount = earlier->count;
        TraceDrawn = earlier->trace_drawn;
        Image1->Picture() = earlier->picture;
        Image1->update();
        Label3->setText(earlier->size_label);
        Label7->setText(earlier->time_label);
        Label3->setVisible(earlier->labels_shown);
        Label7->setVisible(earlier->labels_shown);
        lines_->SetText(earlier->text);
        lines_->Flush();
        text +=
            QStringLiteral("\n\rПрежний чертёж и текст программы оставлены.");
      }
    } catch (const std::exception&) {
      LineTable.Create(1);
      LineTableCount = 0;
      lines_->Clear();
      lines_->Flush();
      text += QStringLiteral("\n\rТекст программы очищен.");
    }
  }
  if (RichEdit1->isHidden()) RichEdit1->show();
  if (!Busy()) {
    SetBusy(true);  // the commands again as a finished command leaves them
    SetBusy(false);
  }
  MessageBox(text, QStringLiteral("Ошибка"), kMbExclamationOk);
}

}  // namespace kerflow
