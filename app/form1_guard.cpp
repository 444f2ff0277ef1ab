// The window's guard around its commands: whatever a command lets out, the
// operator gets a message and the window goes on. Memory running out while
// a large drawing is opened is the case this is for: the drawing, the
// labels and the program text from before the command are put back.
#include <QFile>
#include <QLabel>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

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
  bool table_freed = false;  // freed, not kept: see PutTableAside
  TLineTable table;
  std::int32_t count = 0;
  bool text_aside = false;
  TProgramBuffer text;
  // A large text is kept in a scratch file rather than in memory while
  // the new one is made; empty while it is in `text`.
  std::string text_file;
  bool text_edited = false;
  TPutAside() = default;
  TPutAside(const TPutAside&) = delete;
  TPutAside& operator=(const TPutAside&) = delete;
  ~TPutAside() {
    if (!text_file.empty()) std::remove(text_file.c_str());
  }
};

namespace {

// Texts of more lines than this are kept aside in a file.
constexpr std::size_t kTextAsideInFileLines = 100000;

// Writes the lines, each followed by CR LF, so that loading the file gives
// them back as they were. False (and nothing kept) when a line holds a
// line break byte of its own or the file cannot be written whole.
bool WriteLinesToFile(const TProgramBuffer& text, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t i = 0; out && i < text.LineCount(); ++i) {
    const std::string_view line = text.Line(i);
    if (line.find_first_of("\r\n") != std::string_view::npos) {
      out.close();
      std::remove(path.c_str());
      return false;
    }
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.write("\r\n", 2);
  }
  out.close();
  if (!out) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}

bool ReadLinesFromFile(const std::string& path, TProgramBuffer& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)),
                    std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  text.SetText(bytes);
  return true;
}

}  // namespace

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
  // A large program waits on the disk: the new one is made in its place
  // in memory, not beside it.
  const std::string file = trace_file_ + ".text";
  if (ProgramLines().LineCount() > kTextAsideInFileLines &&
      WriteLinesToFile(ProgramLines(), file)) {
    put_aside_->text_file = file;
    ProgramLines() = TProgramBuffer{};
  } else {
    std::swap(put_aside_->text, ProgramLines());
  }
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
    if (!aside.text_file.empty() &&
        !ReadLinesFromFile(aside.text_file, ProgramLines()))
      throw std::runtime_error("the earlier program text is lost");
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
