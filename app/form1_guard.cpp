// The window's guard around its commands: whatever a command lets out, the
// operator gets a message and the window goes on. Memory running out while
// a large drawing is opened is the case this is for: the drawing, the
// labels and the program text from before the command are put back.
#include <QFile>
#include <QLabel>
#include <exception>
#include <new>
#include <optional>

#include "platform/program_buffer.h"
#include "app/program_view.h"
#include "app/qt_desktop.h"
#include "app/unit1.h"

namespace kerflow {

// What the operator saw before a command that replaces the drawing: the
// picture (shared, not copied, until it is drawn on), the labels and the
// file they belong to.
struct TForm1::TEarlierState {
  QImage picture;
  QString size_label, time_label;
  bool labels_shown = false;
  std::int32_t trace_drawn = 0;
  QString file_label;
  std::string dxf_file;
  bool retrace_note = false;
};

struct TForm1::TPutAside {
  bool table_aside = false;
  TLineTable table;
  std::int32_t count = 0;
  bool text_aside = false;
  TProgramBuffer text;
  bool text_edited = false;
};

void TForm1::PutTableAside() {
  if (put_aside_ == nullptr || put_aside_->table_aside) return;
  DropLineIndex();  // the aid made over the table is done first
  put_aside_->table = std::move(LineTable);
  put_aside_->count = LineTableCount;
  put_aside_->table_aside = true;
  // No scan reads the table while it is aside: it holds no rows.
  LineTable.Create(1);
  LineTableCount = 0;
}

void TForm1::PutTextAside() {
  if (put_aside_ == nullptr || put_aside_->text_aside) return;
  std::swap(put_aside_->text, ProgramLines());
  put_aside_->text_aside = true;
  put_aside_->text_edited = program_edited_;
  program_edited_ = false;
  RichEdit1->TextReplaced();
}

void TForm1::Guarded(const std::function<void()>& command, TKeep keep) {
  QString text;
  {
    std::optional<TEarlierState> earlier;
    bool told = false;  // the command told its failure itself
    TPutAside aside;
    // A command guarded inside another (run from an event pump) leaves the
    // outer one's place for what is put aside as it found it.
    struct TAsideScope {
      TForm1& form;
      TPutAside* const outer;
      ~TAsideScope() { form.put_aside_ = outer; }
    } scope{*this, put_aside_};
    try {
      if (keep != TKeep::kNothing && put_aside_ == nullptr) {
        earlier.emplace(TEarlierState{Image1->Picture(), Label3->text(),
                                      Label7->text(), Label3->isVisible(),
                                      TraceDrawn, Label1->text(), DxfFile,
                                      RetraceNote->isVisible()});
        put_aside_ = &aside;
      }
      command();
      return;
    } catch (const TUndone&) {
      told = true;
    } catch (const std::bad_alloc&) {
      text = QStringLiteral("Недостаточно памяти для этой команды.");
    } catch (const std::exception& e) {
      text = QStringLiteral("Команда прервана ошибкой:\n\r") +
             QString::fromLocal8Bit(e.what());
    }
    put_aside_ = scope.outer;
    // Put back what was there; the memory of the failed attempt is free
    // again by now.
    try {
      if (earlier) {
        PutBack(*earlier, aside);
        if (!told)
          text +=
              QStringLiteral("\n\rПрежний чертёж и текст программы оставлены.");
      }
    } catch (const std::exception&) {
      LineTable.Create(1);
      LineTableCount = 0;
      ProgramLines().Clear();
      RichEdit1->TextReplaced();
      text += QStringLiteral("\n\rТекст программы очищен.");
    }
  }
  if (RichEdit1->isHidden()) RichEdit1->show();
  if (!Busy()) {
    SetBusy(true);  // the commands again as a finished command leaves them
    SetBusy(false);
  }
  if (!text.isEmpty())
    MessageBox(text, QStringLiteral("Ошибка"), kMbExclamationOk);
}

void TForm1::PutBack(TEarlierState& earlier, TPutAside& aside) {
  HighlightLine = 0;
  HighlightContour = 0;
  if (aside.table_aside) {
    DropLineIndex();
    LineTable = std::move(aside.table);
    LineTableCount = aside.count;
  }
  TraceDrawn = earlier.trace_drawn;
  Image1->Picture() = earlier.picture;
  Image1->update();
  Label3->setText(earlier.size_label);
  Label7->setText(earlier.time_label);
  Label3->setVisible(earlier.labels_shown);
  Label7->setVisible(earlier.labels_shown);
  Label1->setText(earlier.file_label);
  RetraceNote->setVisible(earlier.retrace_note);
  DxfFile = earlier.dxf_file;
  SetPictureCurrent(true);
  if (aside.text_aside) {
    std::swap(aside.text, ProgramLines());
    program_edited_ = aside.text_edited;
    RichEdit1->TextReplaced();
  }
}

}  // namespace kerflow
