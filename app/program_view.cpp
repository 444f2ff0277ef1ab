/*
 * Implements the program text box as a scroll area that paints only the buffer lines in sight and
 * keeps a caret and an anchor whose span is the selection. Text crosses the Qt boundary through
 * ToQString and ToCp1251, so the buffer holds bytes and Qt sees QStrings. Key presses go first to
 * MoveByKey, then to EditByKey; mouse events and the context menu also end in SetCaret or the
 * commands. Every text change goes through ReplaceSelection, which records a TTextEdit, and
 * ApplyEdit, which does the change; undo and redo move those records between two stacks. The
 * vertical scroll bar counts whole lines, while the horizontal one counts pixels.
 */
#include "app/program_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/cp1251.h"
#include "platform/line_ends.h"

namespace kerflow {

namespace {

// Used for every drawn line and for all text handed out, going from the buffer's bytes to a
// QString by way of UTF-8.
QString ToQString(std::string_view cp1251) {
  return QString::fromStdString(Cp1251ToUtf8(cp1251));
}

// The reverse of ToQString, for text coming in from Qt (typing, paste, setPlainText), so it
// reaches the buffer as the same kind of bytes it is drawn from.
std::string ToCp1251(const QString& text) {
  return Utf8ToCp1251(text.toStdString());
}

// Line ends of any kind as LF, the separator of the program view's edits:
// the lines as a text file is split into them, each ended by LF but the
// last when the text does not end with a line end.
std::string WithLfBreaks(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  ForEachTextLine(bytes, [&out](std::string_view line) {
    out.append(line);
    out += '\n';
  });
  // Every line got an LF above, and the last LF is taken back when the input did not end with a
  // line end: "G1\r\nG2" gives "G1\nG2", while "G1\r\n" gives "G1\n".
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r')
    out.pop_back();
  return out;
}

// Word bytes for double-click and Ctrl+arrow moves: ASCII letters and digits, underscore, dot and
// minus, so "-12.5" is one word, plus the high bytes tested here.
bool IsWordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0xC0 || u == 0xA8 || u == 0xB8 || (c >= '0' && c <= '9') ||
         (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         c == '.' || c == '-';
}

}  // namespace

TProgramView::TProgramView(QWidget* parent)
    : QAbstractScrollArea(parent), lines_(std::make_unique<TProgramBuffer>()) {
  // StrongFocus lets both a click and Tab give the view its keys. Input methods are off, and typed
  // characters come from each key event's text in EditByKey.
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  // Each timeout only flips the caret's visibility, so half the flash time makes one full
  // show-and-hide period. The interval is never below 100 ms.
  blink_.setInterval(std::max(100, QApplication::cursorFlashTime() / 2));
  connect(&blink_, &QTimer::timeout, this, [this] {
    caret_shown_ = !caret_shown_;
    viewport()->update();
  });
  // The line height and the character advance must be known before the scroll ranges, which are
  // counted in them.
  UpdateMetrics();
}

TProgramView::~TProgramView() = default;

// ---------------------------------------------------------------- text

void TProgramView::TextReplaced() {
  // The history goes because its recorded positions refer to the replaced lines. Caret and anchor
  // are set equal, so nothing stays selected.
  caret_ = anchor_ = TTextPos{};
  wanted_column_ = -1;
  undo_.clear();
  redo_.clear();
  last_edit_typing_ = false;
  // The ranges are taken from the new line count and longest line before both bars go back to the
  // top-left.
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

void TProgramView::setReadOnly(bool read_only) {
  read_only_ = read_only;
  viewport()->update();
}

QString TProgramView::toPlainText() const {
  // An empty buffer gives -1 here and an empty string. Otherwise the text runs from the start to
  // the end of the last line.
  const auto last = static_cast<std::int64_t>(lines_->LineCount()) - 1;
  if (last < 0) return {};
  return ToQString(lines_->TextBetween({0, 0}, {last, LineLength(last)}));
}

void TProgramView::setPlainText(const QString& text) {
  // Unlike an operator's edit, this emits no textChanged, and TextReplaced clears the undo
  // history.
  lines_->SetText(ToCp1251(text));
  TextReplaced();
}

void TProgramView::appendPlainText(const QString& text) {
  // Line ends are made LF first so that the split below sees each line once. Each piece becomes
  // its own appended line, so "a\n" appends "a" and then an empty line. The caret and the history
  // are left as they were.
  const std::string bytes = WithLfBreaks(ToCp1251(text));
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = bytes.find('\n', start);
    lines_->Append(std::string_view(bytes).substr(
        start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  UpdateScrollBars();
  viewport()->update();
}

int TProgramView::blockCount() const {
  // Never below 1, so a box with no lines still counts one block.
  return std::max<int>(1, static_cast<int>(lines_->LineCount()));
}

std::int64_t TProgramView::LastLine() const {
  // The index of the last line, and 0 also for an empty buffer, so the caret arithmetic never goes
  // negative.
  return std::max<std::int64_t>(
      0, static_cast<std::int64_t>(lines_->LineCount()) - 1);
}

std::int64_t TProgramView::LineLength(std::int64_t line) const {
  // Lines out of range read as empty, so callers may ask for line -1 or one past the end.
  if (line < 0 || line >= static_cast<std::int64_t>(lines_->LineCount()))
    return 0;
  return static_cast<std::int64_t>(
      lines_->Line(static_cast<std::size_t>(line)).size());
}

QString TProgramView::SelectedText() const {
  if (!HasSelection()) return {};
  // The two ends are passed as they stand, whichever of them comes first.
  return ToQString(lines_->TextBetween(caret_, anchor_));
}

// ---------------------------------------------------------------- caret

void TProgramView::SetCaret(TTextPos pos, bool select) {
  // The old ends are kept so that CaretMoved emits selectionChanged only for a real change.
  const TTextPos old_caret = caret_;
  const TTextPos old_anchor = anchor_;
  caret_ = lines_->Clamp(pos);
  if (!select) anchor_ = caret_;
  CaretMoved(old_caret, old_anchor);
}

void TProgramView::CaretMoved(TTextPos old_caret, TTextPos old_anchor) {
  // Any move shows the caret at once and starts the blink period over.
  RestartBlink();
  viewport()->update();
  if (caret_ != old_caret || anchor_ != old_anchor) emit selectionChanged();
}

void TProgramView::RestartBlink() {
  caret_shown_ = true;
  // Without focus the timer is not started; focusOutEvent stops it, and paintEvent draws no caret
  // then.
  if (hasFocus()) blink_.start();
}

std::int64_t TProgramView::FirstVisibleLine() const {
  // The vertical bar counts in whole lines, so its value is the index of the top line.
  return verticalScrollBar()->value();
}

int TProgramView::VisibleLines() const {
  // Only whole lines count here. The value is at least 1, so page moves and scroll ranges never
  // use 0.
  return std::max(1, viewport()->height() / LineHeight());
}

void TProgramView::EnsureCaretVisible() {
  QScrollBar* vertical = verticalScrollBar();
  const std::int64_t first = vertical->value();
  const int visible = VisibleLines();
  // Scrolls by the least amount needed. A caret above the view becomes the top line, and one below
  // it becomes the bottom line.
  if (caret_.Line < first)
    vertical->setValue(static_cast<int>(caret_.Line));
  else if (caret_.Line >= first + visible)
    vertical->setValue(static_cast<int>(caret_.Line - visible + 1));
  QScrollBar* horizontal = horizontalScrollBar();
  const int x = ColumnX(caret_.Column);
  const int width = viewport()->width();
  // Horizontally, four characters of margin are left on the side the caret enters from. With a
  // step of 8, a caret at x 100 and a bar at 200, the bar goes to 68.
  if (x < horizontal->value())
    horizontal->setValue(std::max(0, x - 4 * CharStep()));
  else if (x + CharStep() > horizontal->value() + width)
    horizontal->setValue(x + 4 * CharStep() - width);
}

int TProgramView::ColumnX(std::int64_t column) const {
  // The column times the fractional advance, rounded once: an advance of 7.8 at column 10 gives
  // 78, where whole-pixel steps would give 80.
  const qreal x = static_cast<qreal>(column) * char_advance_;
  // A line of a junk file may be longer than any scroll range.
  if (x >= static_cast<qreal>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(std::llround(x));
}

std::int64_t TProgramView::ColumnAt(int x) const {
  // The inverse of ColumnX, rounded to the nearest column, so a click past the middle of a
  // character lands after it. A negative x reads as column 0.
  return std::llround(static_cast<qreal>(std::max(0, x)) / char_advance_);
}

int TProgramView::CharStep() const {
  return static_cast<int>(std::ceil(char_advance_));
}

TTextPos TProgramView::PosAt(QPoint p) const {
  // The row comes from y and the top line. A y above the viewport reads as the top line.
  const std::int64_t line =
      verticalScrollBar()->value() +
      static_cast<std::int64_t>(std::max(0, p.y()) / LineHeight());
  // The 2 is the left margin that paintEvent draws the text at.
  const int x = p.x() + horizontalScrollBar()->value() - 2;
  // Clamp moves clicks past the last line or past a line end onto the nearest valid position.
  return lines_->Clamp({line, ColumnAt(x)});
}

// ---------------------------------------------------------------- look

void TProgramView::UpdateMetrics() {
  // The height is at least 1 because VisibleLines and PosAt divide by it; the advance is at least
  // 1.0 for ColumnAt's division.
  const QFontMetrics metrics(font());
  line_height_ = std::max(1, metrics.height());
  // The width of '0' is taken as every character's width, as in a monospace font.
  char_advance_ = std::max<qreal>(
      1.0, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0')));
  ascent_ = metrics.ascent();
  UpdateScrollBars();
}

void TProgramView::changeEvent(QEvent* event) {
  // A font change moves every column and line, so the metrics and ranges are counted again.
  if (event->type() == QEvent::FontChange) UpdateMetrics();
  QAbstractScrollArea::changeEvent(event);
}

void TProgramView::UpdateScrollBars() {
  const auto lines = static_cast<std::int64_t>(lines_->LineCount());
  const int visible = VisibleLines();
  QScrollBar* vertical = verticalScrollBar();
  // Scrolling stops when the last line reaches the bottom: 100 lines with 30 in sight give a
  // maximum of 70.
  vertical->setRange(
      0, static_cast<int>(std::max<std::int64_t>(0, lines - visible)));
  vertical->setPageStep(visible);
  vertical->setSingleStep(1);
  QScrollBar* horizontal = horizontalScrollBar();
  // Two columns past the longest line leave room for the caret after its last character.
  const int text_width =
      ColumnX(static_cast<std::int64_t>(lines_->LongestLine()) + 2);
  horizontal->setRange(0, std::max(0, text_width - viewport()->width()));
  horizontal->setPageStep(viewport()->width());
  horizontal->setSingleStep(CharStep());
}

void TProgramView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// paintEvent reads the scroll values itself, so scrolling only needs a repaint and does no pixel
// shift.
void TProgramView::scrollContentsBy(int, int) { viewport()->update(); }

void TProgramView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
  painter.setFont(font());
  const std::int64_t first = verticalScrollBar()->value();
  const int left = 2 - horizontalScrollBar()->value();
  const auto count = static_cast<std::int64_t>(lines_->LineCount());
  // One line past the whole visible ones, so that a partly shown bottom line is drawn; the count
  // is capped at the line count.
  const std::int64_t last =
      std::min<std::int64_t>(count, first + VisibleLines() + 1);
  // The selection's ends in order, so that from is never after to.
  const TTextPos from = std::min(caret_, anchor_);
  const TTextPos to = std::max(caret_, anchor_);
  const QColor text_color = pal.color(QPalette::Text);
  for (std::int64_t line = first; line < last; ++line) {
    const int top = static_cast<int>(line - first) * LineHeight();
    const std::string_view bytes = lines_->Line(static_cast<std::size_t>(line));
    const auto length = static_cast<std::int64_t>(bytes.size());
    painter.setPen(text_color);
    painter.drawText(left, top + ascent_, ToQString(bytes));
    // Lines outside the selection, and every line when nothing is selected, get no highlight.
    if (from == to || line < from.Line || line > to.Line) continue;
    // The selected part of this line, line end included when it is selected.
    const std::int64_t s = line == from.Line ? from.Column : 0;
    const std::int64_t e = line == to.Line ? to.Column : length;
    // On every selected line but the last, the box runs half a character past the text to show
    // that the line end is selected.
    const int extra = line == to.Line ? 0 : CharStep() / 2;
    const QRect box(left + ColumnX(s), top, ColumnX(e) - ColumnX(s) + extra,
                    LineHeight());
    painter.fillRect(box, pal.color(QPalette::Highlight));
    painter.setPen(pal.color(QPalette::HighlightedText));
    // The selected characters over their own unselected drawing, at the
    // same fractional position.
    painter.drawText(
        QPointF(left + static_cast<qreal>(s) * char_advance_, top + ascent_),
        ToQString(bytes.substr(static_cast<std::size_t>(s),
                               static_cast<std::size_t>(e - s))));
  }
  // The caret is a 2-pixel bar, drawn only with focus, in the shown half of the blink, and on a
  // drawn row.
  if (hasFocus() && caret_shown_ && caret_.Line >= first &&
      caret_.Line < first + VisibleLines() + 1) {
    const int x = left + ColumnX(caret_.Column);
    const int top = static_cast<int>(caret_.Line - first) * LineHeight();
    painter.fillRect(QRect(x, top, 2, LineHeight()), text_color);
  }
}

void TProgramView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartBlink();
  viewport()->update();
}

void TProgramView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  blink_.stop();
  viewport()->update();
}

// ---------------------------------------------------------------- keys

bool TProgramView::MoveByKey(QKeyEvent* event) {
  // Each entry pairs the platform's move with its selecting form, so the Shift variants and word
  // keys follow QKeySequence, not fixed keys.
  struct TMove {
    QKeySequence::StandardKey Move;
    QKeySequence::StandardKey Select;
    int Kind;
  };
  enum {
    kLeft,
    kRight,
    kUp,
    kDown,
    kPageUp,
    kPageDown,
    kHome,
    kEnd,
    kTop,
    kBottom,
    kWordLeft,
    kWordRight
  };
  static const TMove kMoves[] = {
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
       kLeft},
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, kRight},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, kUp},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, kDown},
      {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage,
       kPageUp},
      {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, kPageDown},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, kHome},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, kEnd},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
       kTop},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument,
       kBottom},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord,
       kWordLeft},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, kWordRight},
  };
  // The first matching entry handles the key. No match returns false so that EditByKey may try it.
  for (const TMove& move : kMoves) {
    const bool select = event->matches(move.Select);
    if (!select && !event->matches(move.Move)) continue;
    TTextPos pos = caret_;
    const bool vertical = move.Kind == kUp || move.Kind == kDown ||
                          move.Kind == kPageUp || move.Kind == kPageDown;
    // Entering up or down remembers the column, and later vertical moves aim at it through shorter
    // lines. At column 40, moving up to a 10-character line clamps to 10, and moving up again to a
    // long line returns to 40.
    if (vertical && wanted_column_ < 0) wanted_column_ = caret_.Column;
    const std::int64_t page = VisibleLines();
    switch (move.Kind) {
      case kLeft:
        // Without Shift, Left on a selection collapses it to its start, and Right collapses it to
        // its end, without stepping.
        if (!select && HasSelection()) {
          pos = SelectionStart();
        } else if (pos.Column > 0) {
          --pos.Column;
        } else if (pos.Line > 0) {
          --pos.Line;
          pos.Column = LineLength(pos.Line);
        }
        break;
      case kRight:
        if (!select && HasSelection()) {
          pos = std::max(caret_, anchor_);
        } else if (pos.Column < LineLength(pos.Line)) {
          ++pos.Column;
        } else if (pos.Line < LastLine()) {
          ++pos.Line;
          pos.Column = 0;
        }
        break;
      case kUp:
        // Vertical moves may leave the range here; they are clamped below.
        pos.Line -= 1;
        break;
      case kDown:
        pos.Line += 1;
        break;
      case kPageUp:
        pos.Line -= page;
        break;
      case kPageDown:
        pos.Line += page;
        break;
      case kHome:
        pos.Column = 0;
        break;
      case kEnd:
        pos.Column = LineLength(pos.Line);
        break;
      case kTop:
        pos = {0, 0};
        break;
      case kBottom:
        pos = {LastLine(), LineLength(LastLine())};
        break;
      case kWordLeft: {
        // At column 0 a word move left only steps to the end of the line above.
        if (pos.Column == 0) {
          if (pos.Line > 0) pos = {pos.Line - 1, LineLength(pos.Line - 1)};
          break;
        }
        const std::string_view text =
            lines_->Line(static_cast<std::size_t>(pos.Line));
        std::int64_t c = pos.Column;
        while (c > 0 && !IsWordByte(text[static_cast<std::size_t>(c - 1)])) --c;
        while (c > 0 && IsWordByte(text[static_cast<std::size_t>(c - 1)])) --c;
        pos.Column = c;
        break;
      }
      case kWordRight: {
        const std::int64_t length = LineLength(pos.Line);
        if (pos.Column >= length) {
          if (pos.Line < LastLine()) pos = {pos.Line + 1, 0};
          break;
        }
        const std::string_view text =
            lines_->Line(static_cast<std::size_t>(pos.Line));
        std::int64_t c = pos.Column;
        while (c < length && IsWordByte(text[static_cast<std::size_t>(c)])) ++c;
        while (c < length && !IsWordByte(text[static_cast<std::size_t>(c)]))
          ++c;
        pos.Column = c;
        break;
      }
    }
    if (vertical) {
      pos.Line = std::clamp<std::int64_t>(pos.Line, 0, LastLine());
      pos.Column = wanted_column_;
      // Page moves scroll the view by the same page, so the caret keeps its place on screen rather
      // than being pushed to an edge.
      if (move.Kind == kPageUp || move.Kind == kPageDown) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() +
                      static_cast<int>(move.Kind == kPageUp ? -page : page));
      }
    } else {
      // Any move other than up or down forgets the remembered column.
      wanted_column_ = -1;
    }
    SetCaret(pos, select);
    EnsureCaretVisible();
    return true;
  }
  return false;
}

bool TProgramView::EditByKey(QKeyEvent* event) {
  // Copy and Select All work even when read-only. In read-only mode every other key returns false
  // and goes to the base class.
  if (event->matches(QKeySequence::Copy)) {
    copy();
    return true;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
    return true;
  }
  if (read_only_) return false;
  if (event->matches(QKeySequence::Cut)) {
    cut();
    return true;
  }
  if (event->matches(QKeySequence::Paste)) {
    paste();
    return true;
  }
  if (event->matches(QKeySequence::Undo)) {
    undo();
    return true;
  }
  // Ctrl+Y redoes on every desktop, as the operator's other tools do.
  if (event->matches(QKeySequence::Redo) ||
      (event->key() == Qt::Key_Y &&
       event->modifiers() == Qt::ControlModifier)) {
    redo();
    return true;
  }
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Enter puts the LF separator in place of the selection.
    ReplaceSelection("\n");
    return true;
  }
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    // Without a selection, the one character is made a selection through the anchor, so
    // ReplaceSelection removes it as one history step.
    if (!HasSelection()) {
      // Take one character (or the line end) before or after the caret.
      TTextPos other = caret_;
      if (key == Qt::Key_Backspace) {
        if (other.Column > 0)
          --other.Column;
        else if (other.Line > 0)
          other = {other.Line - 1, LineLength(other.Line - 1)};
      } else {
        if (other.Column < LineLength(other.Line))
          ++other.Column;
        else if (other.Line < LastLine())
          other = {other.Line + 1, 0};
      }
      // Backspace at the very start, or Delete at the very end, has nothing to take.
      if (other == caret_) return true;
      anchor_ = other;
    }
    ReplaceSelection({});
    return true;
  }
  const QString text = event->text();
  // Empty text, unprintable characters and Ctrl or Alt chords are not typed. Only a one-character
  // text counts as typing that may merge.
  if (text.isEmpty() || !text.at(0).isPrint() ||
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return false;
  ReplaceSelection(ToCp1251(text), text.size() == 1);
  return true;
}

void TProgramView::keyPressEvent(QKeyEvent* event) {
  // Moves are tried first, then edits; anything else goes to the base class.
  if (MoveByKey(event) || EditByKey(event)) {
    event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// ---------------------------------------------------------------- mouse

void TProgramView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  // A click forgets the column kept for up and down moves. Shift+click extends the selection from
  // the anchor.
  wanted_column_ = -1;
  selecting_ = true;
  SetCaret(PosAt(event->position().toPoint()),
           (event->modifiers() & Qt::ShiftModifier) != 0);
}

void TProgramView::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint p = event->position().toPoint();
  // Beyond the edges the view scrolls along.
  TTextPos pos = PosAt(p);
  // Above or below the viewport, the line taken is one past the visible edge. EnsureCaretVisible
  // then scrolls to it, so each move event there scrolls one line.
  if (p.y() < 0) pos.Line = std::max<std::int64_t>(0, FirstVisibleLine() - 1);
  if (p.y() > viewport()->height())
    pos.Line = std::min(LastLine(), FirstVisibleLine() + VisibleLines());
  SetCaret(lines_->Clamp(pos), true);
  EnsureCaretVisible();
}

void TProgramView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) selecting_ = false;
  event->accept();
}

void TProgramView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const TTextPos at = PosAt(event->position().toPoint());
  // An empty buffer has no line to read, so this returns before Line is called.
  if (lines_->LineCount() == 0) return;
  const std::string_view text = lines_->Line(static_cast<std::size_t>(at.Line));
  std::int64_t start = at.Column;
  std::int64_t end = at.Column;
  const auto length = static_cast<std::int64_t>(text.size());
  // Grows both ways over word bytes from the clicked column. On a non-word byte, start equals end
  // and nothing is selected.
  while (start > 0 && IsWordByte(text[static_cast<std::size_t>(start - 1)]))
    --start;
  while (end < length && IsWordByte(text[static_cast<std::size_t>(end)])) ++end;
  const TTextPos old_caret = caret_;
  const TTextPos old_anchor = anchor_;
  anchor_ = {at.Line, start};
  caret_ = {at.Line, end};
  selecting_ = false;
  CaretMoved(old_caret, old_anchor);
}

void TProgramView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  // Read-only mode greys out the editing actions. Copy follows the selection, and Select All is
  // always enabled.
  const bool editable = !read_only_;
  menu.addAction(QStringLiteral("Отменить"), this, &TProgramView::undo)
      ->setEnabled(editable && CanUndo());
  menu.addAction(QStringLiteral("Повторить"), this, &TProgramView::redo)
      ->setEnabled(editable && CanRedo());
  menu.addSeparator();
  menu.addAction(QStringLiteral("Вырезать"), this, &TProgramView::cut)
      ->setEnabled(editable && HasSelection());
  menu.addAction(QStringLiteral("Копировать"), this, &TProgramView::copy)
      ->setEnabled(HasSelection());
  menu.addAction(QStringLiteral("Вставить"), this, &TProgramView::paste)
      ->setEnabled(editable);
  menu.addSeparator();
  menu.addAction(QStringLiteral("Выделить всё"), this,
                 &TProgramView::selectAll);
  // exec blocks until the menu closes, so the menu on the stack outlives the choice.
  menu.exec(event->globalPos());
}

// ---------------------------------------------------------------- commands

void TProgramView::copy() {
  if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void TProgramView::cut() {
  if (read_only_ || !HasSelection()) return;
  copy();
  ReplaceSelection({});
}

void TProgramView::paste() {
  if (read_only_) return;
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return;
  // Pasted text is changed to LF line ends first, so CRLF text gives the same lines as typed text.
  // Paste is not typing, so it never merges.
  ReplaceSelection(WithLfBreaks(ToCp1251(data->text())));
}

void TProgramView::selectAll() {
  const TTextPos old_caret = caret_;
  const TTextPos old_anchor = anchor_;
  anchor_ = {0, 0};
  caret_ = {LastLine(), LineLength(LastLine())};
  CaretMoved(old_caret, old_anchor);
}

void TProgramView::ReplaceSelection(const std::string& bytes, bool typing) {
  TTextEdit edit;
  // Records all that undo needs: the start, the removed and inserted bytes, and both ends as they
  // were before.
  edit.From = lines_->Clamp(SelectionStart());
  edit.Removed = lines_->TextBetween(caret_, anchor_);
  edit.Inserted = bytes;
  edit.CaretBefore = caret_;
  edit.AnchorBefore = anchor_;
  // When nothing is removed and nothing is inserted, no history step is made.
  if (edit.Removed.empty() && edit.Inserted.empty()) return;
  // Characters typed one after another are undone together.
  TTextEdit* last = undo_.empty() ? nullptr : &undo_.back();
  const bool merge = typing && last_edit_typing_ && last &&
                     edit.Removed.empty() && last->Removed.empty() &&
                     EndOfInserted(last->From, last->Inserted) == edit.From &&
                     last->Inserted.find('\n') == std::string::npos;
  // The edit is applied before the merge; last is only extended, and undo_ is not grown while it
  // is used.
  ApplyEdit(edit, false);
  if (merge)
    last->Inserted += bytes;
  else
    undo_.push_back(std::move(edit));
  // A new edit drops the steps that could have been redone.
  redo_.clear();
  last_edit_typing_ = typing;
}

void TProgramView::ApplyEdit(const TTextEdit& edit, bool undoing) {
  const TTextPos old_caret = caret_;
  const TTextPos old_anchor = anchor_;
  if (!undoing) {
    // Forward, the span from From to the end of the removed text is replaced. Both ends go to the
    // position that Replace returns.
    const TTextPos to = EndOfInserted(edit.From, edit.Removed);
    caret_ = anchor_ = lines_->Replace(edit.From, to, edit.Inserted);
  } else {
    // Backward, the inserted span is swapped back for the removed text. Caret and anchor are
    // restored as they were before the edit, clamped to the buffer.
    const TTextPos to = EndOfInserted(edit.From, edit.Inserted);
    lines_->Replace(edit.From, to, edit.Removed);
    caret_ = lines_->Clamp(edit.CaretBefore);
    anchor_ = lines_->Clamp(edit.AnchorBefore);
  }
  wanted_column_ = -1;
  UpdateScrollBars();
  EnsureCaretVisible();
  // Emitted for undo and redo too, not only for new edits.
  emit textChanged();
  CaretMoved(old_caret, old_anchor);
}

void TProgramView::undo() {
  if (read_only_ || undo_.empty()) return;
  // The same record moves between the stacks, and redo replays it forward.
  TTextEdit edit = std::move(undo_.back());
  undo_.pop_back();
  ApplyEdit(edit, true);
  redo_.push_back(std::move(edit));
  // After undo or redo, the next typed character starts a new step.
  last_edit_typing_ = false;
}

void TProgramView::redo() {
  if (read_only_ || redo_.empty()) return;
  TTextEdit edit = std::move(redo_.back());
  redo_.pop_back();
  ApplyEdit(edit, false);
  undo_.push_back(std::move(edit));
  last_edit_typing_ = false;
}

}  // namespace kerflow
