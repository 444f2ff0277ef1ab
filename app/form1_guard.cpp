// The window's guard around its commands: whatever a command lets out, the
// operator gets a message and the window goes on. Memory running out while
// a large drawing is opened is the case this is for: the drawing, the
// labels and the program text from before the command are put back.
#include <QFile>
#include <QLabel>
#include <exception>
#include <new>
#include <optional>

#include "app/program_buffer.h"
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
  bool table_freed = false;  // freed, not kept: see PutTableAside
  TLineTable table;
  std::int32_t count = 0;
  bool text_aside = false;
  TProgramBuffer text;
  bool text_edited = false;
};

void TForm1::PutTableAside() {
  if (put_aside_ == nullptr || put_aside_->table_aside) return;
  DropLineIndex();  // the aid made over the table is done first
  put_aside_->table_aside = true;
  if (put_aside_->text_aside) {
    // A new program is traced in place of the old one: the old table is
    // freed before the new one is made, so that a large drawing opened
    // again never stands twice in memory. Should the command fail, the
    // table is made again from the old text (PutBack).
    put_aside_->table_freed = true;
    LineTable = TLineTable{};
  } else {
    put_aside_->table = std::move(LineTable);
    put_aside_->count = LineTableCount;
  }
  // No scan reads the table while it is aside: it holds no rows.
  LineTable.Create(1);
  LineTableCount = 0;
}

std::size_t TForm1::HeldTableRows() const {
  return LineTable.RowCount() +
         (put_aside_ != nullptr ? put_aside_->table.RowCount() : 0);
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
  DropLineIndex();
  if (aside.table_aside && !aside.table_freed) {
    LineTable = std::move(aside.table);
    LineTableCount = aside.count;
  }
  if (aside.text_aside) {
    std::swap(aside.text, ProgramLines());
    // The failed command's text goes now, before anything is made again.
    aside.text = TProgramBuffer{};
    program_edited_ = aside.text_edited;
    RichEdit1->TextReplaced();
  }
  if (aside.table_freed) {
    // The earlier table was freed for the new one: it is made again from
    // the earlier text, now that the failed attempt's memory is free. The
    // picture and the labels are put back as they were below.
    LineTable = TLineTable{};
    LineTable.Create(1);
    LineTableCount = 0;
    if (earlier.trace_drawn != 0) TraceProgram();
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
}

}  // namespace kerflow
