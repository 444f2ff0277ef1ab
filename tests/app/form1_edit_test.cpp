// The inspection and editing commands in the main window, offscreen.
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <memory>
#include <vector>
#include "app/program_view.h"

#include "app/qt_desktop.h"
#include "app/unit1.h"

namespace kerflow {

// Reaches the window's private state, as the tests of the window do.
struct TForm1Probe {
  static void LoadTable(TForm1& form, const std::vector<TLineRow>& rows) {
    form.LineTable.Clear();
    form.LineTable.Create(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      form.LineTable[i + 1] = rows[i];
    form.LineTableCount = static_cast<std::int32_t>(rows.size());
    form.TraceDrawn = 1;
    form.HighlightLine = 0;
    form.HighlightContour = 0;
    form.FollowSelection = 1;
  }
  static std::int32_t HighlightLine(const TForm1& form) {
    return form.HighlightLine;
  }
  static std::int32_t HighlightContour(const TForm1& form) {
    return form.HighlightContour;
  }
  static const TLineTable& Table(const TForm1& form) { return form.LineTable; }
  static std::int32_t Count(const TForm1& form) { return form.LineTableCount; }
};

namespace {

struct TShown {
  QString Text;
  QString Caption;
  int Flags = 0;
};

// The operator's side of the dialogs: every message is recorded and
// answered with OK.
class TRecordingDialogs final : public TDialogs {
 public:
  explicit TRecordingDialogs(std::vector<TShown>& shown) : shown_(shown) {}
  int MessageBox(QWidget*, const QString& text, const QString& caption,
                 int flags) override {
    shown_.push_back({text, caption, flags});
    return kIdOk;
  }

 private:
  std::vector<TShown>& shown_;
};

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// Program lines: 1-2 header, 3 idle move, 4 jet on, 5-6 contour 1,
// 7 jet off, 8 idle move, 9 jet on, 10-11 contour 2, 12 end.
const std::vector<TLineRow> kRows = {
    {0, 0, 10, 10, 0, 3},        {10, 10, 100, 10, 1, 5},
    {100, 10, 100, 80, 1, 6},    {100, 80, 150, 80, 0, 8},
    {150, 80, 150, 150, 2, 10},  {150, 150, 250, 150, 2, 11},
    {250, 150, 250, 200, 2, 11}, {250, 200, 260, 200, 2, 11},
    {260, 200, 270, 200, 2, 11}, {270, 200, 280, 200, 2, 11},
    {280, 200, 290, 200, 2, 11}, {290, 200, 299, 200, 2, 11},
};

}  // namespace

class Form1EditTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    shown_.clear();
    form_ = std::make_unique<TForm1>(dir_.path() + "/");
    form_->SetDialogs(std::make_unique<TRecordingDialogs>(shown_));
    form_->resize(1000, 700);
    form_->show();
    QStringList lines;
    for (int i = 1; i <= 12; ++i) lines << QStringLiteral("N%1").arg(i);
    form_->RichEdit1->setPlainText(lines.join('\n'));
    form_->Image1->Picture() = QImage(320, 240, QImage::Format_RGB32);
    form_->Image1->Picture().fill(kWhite);
    TForm1Probe::LoadTable(*form_, kRows);
  }
  void cleanup() { form_.reset(); }

  void caretMoveTurnsTheLinesSegmentsRed() {
    MoveCaretToLine(6);
    const QImage& picture = form_->Image1->Picture();
    QCOMPARE(picture.pixel(100, 40), kRed);   // line 6: (100,10)-(100,80)
    QCOMPARE(picture.pixel(50, 10), kWhite);  // line 5 untouched
    QCOMPARE(TForm1Probe::HighlightLine(*form_), 6);

    MoveCaretToLine(5);
    QCOMPARE(picture.pixel(100, 40), kBlack);  // back to its colour
    QCOMPARE(picture.pixel(50, 10), kRed);
  }

  void arrowKeysInTheReadOnlyTextAreFollowedOnTheDrawing() {
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QVERIFY(form_->RichEdit1->isReadOnly());
    MoveCaretToLine(5);
    form_->RichEdit1->setFocus();
    QTRY_VERIFY(form_->RichEdit1->hasFocus());
    const QImage& picture = form_->Image1->Picture();
    struct TStep {
      Qt::Key key;
      Qt::KeyboardModifiers mods;
      int line;        // the caret's line after the key, 1-based
      QPoint red;      // a pixel of that line's segments, red now
      QPoint not_red;  // a pixel of the line red before, black again
    };
    const TStep steps[] = {
        {Qt::Key_Down, Qt::NoModifier, 6, {100, 40}, {50, 10}},
        {Qt::Key_Up, Qt::NoModifier, 5, {50, 10}, {100, 40}},
        {Qt::Key_End, Qt::ControlModifier, 12, {-1, -1}, {50, 10}},
        {Qt::Key_PageUp, Qt::NoModifier, 1, {-1, -1}, {-1, -1}},
        {Qt::Key_Down, Qt::ShiftModifier, 1, {-1, -1}, {-1, -1}},
    };
    for (const TStep& step : steps) {
      QTest::keyClick(form_->RichEdit1, step.key, step.mods);
      QCOMPARE(form_->RichEdit1->SelectionStart().Line + 1,
               std::int64_t{step.line});
      QCOMPARE(TForm1Probe::HighlightLine(*form_), step.line);
      if (step.red.x() >= 0) QCOMPARE(picture.pixel(step.red), kRed);
      if (step.not_red.x() >= 0) QCOMPARE(picture.pixel(step.not_red), kBlack);
    }
  }

  void clickPutsTheCaretOnTheContoursFirstBlock() {
    // A later segment of contour 2 (line 11).
    QTest::mouseClick(form_->Image1, Qt::LeftButton, Qt::NoModifier,
                      QPoint(200, 150));
    const TTextPos caret = form_->RichEdit1->Caret();
    QCOMPARE(caret.Line, 9);  // line 10, 0-based
    QCOMPARE(caret.Column, 0);
    QVERIFY(!form_->RichEdit1->HasSelection());
    QCOMPARE(TForm1Probe::HighlightContour(*form_), 2);
    QCOMPARE(TForm1Probe::HighlightLine(*form_), 0);
    const QImage& picture = form_->Image1->Picture();
    QCOMPARE(picture.pixel(150, 100), kRed);  // the contour's first segment
    QCOMPARE(picture.pixel(295, 200), kRed);  // and its last

    // The caret the click placed does not take the contour away; the
    // operator's next caret move does.
    MoveCaretToLine(6);
    QCOMPARE(TForm1Probe::HighlightContour(*form_), 0);
    QCOMPARE(picture.pixel(150, 100), kBlack);
    QCOMPARE(picture.pixel(100, 40), kRed);
  }

  void clickOnALineBeyondTheEditedTextKeepsACaret() {
    form_->RichEdit1->setPlainText(QStringLiteral("N1\nN2\nN3"));
    QTest::mouseClick(form_->Image1, Qt::LeftButton, Qt::NoModifier,
                      QPoint(200, 150));
    QCOMPARE(form_->RichEdit1->Caret().Line, 2);
  }

  // The whole road: a program opened as text, traced, drawn; then a caret
  // move and a click on the drawing as the operator makes them.
  void tracedProgramFollowsCaretAndClick() {
#ifndef KERFLOW_HAVE_TRACE
    QSKIP("the trace is not built yet");
#endif
    // Line 2 an idle move; lines 4-13 a staircase of ten cuts (contour 1).
    QByteArray program = "N1 G90\r\nN2 G0 X10 Y10\r\nN3 M3\r\n";
    double x = 10, y = 10;
    for (int k = 0; k < 10; ++k) {
      (k % 2 == 0 ? x : y) += 10;
      program += QStringLiteral("N%1 G1 X%2 Y%3 F600\r\n")
                     .arg(4 + k)
                     .arg(x)
                     .arg(y)
                     .toLatin1();
    }
    program += "N14 M5\r\nN15 G0 X0 Y0\r\nN16 M30\r\n";
    const QString path = dir_.path() + "/stairs.iso";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(program);
    file.close();
    form_->OpenFile(path);
    QVERIFY(shown_.empty());
    const TLineTable& table = TForm1Probe::Table(*form_);
    QCOMPARE(TForm1Probe::Count(*form_), 12);
    auto middle = [&](std::size_t row) {
      const TLineRow& r = table[row];
      return QPoint((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
    };
    const QImage& picture = form_->Image1->Picture();
    QCOMPARE(table[4].LineNo, 6);
    QCOMPARE(picture.pixel(middle(4)), kBlack);

    MoveCaretToLine(6);
    QCOMPARE(picture.pixel(middle(4)), kRed);
    QCOMPARE(picture.pixel(middle(5)), kBlack);

    // A click on the eighth cut lands on the contour's first block.
    QTest::mouseClick(form_->Image1, Qt::LeftButton, Qt::NoModifier, middle(9));
    QCOMPARE(form_->RichEdit1->Caret().Line, 3);
    for (std::size_t row = 2; row <= 11; ++row) {
      QCOMPARE(picture.pixel(middle(row)), kRed);
    }
  }

  void refreshInEditModeLeavesTheTextEditable() {
    form_->SpeedButton1->click();  // edit mode on
    form_->BitBtn3->click();       // refresh: both buttons up, a new trace
    QVERIFY(!form_->SpeedButton1->isChecked());
    QVERIFY(!form_->RichEdit1->isReadOnly());
    QCOMPARE(Background(), QColor(255, 255, 255));
    // Edit mode counts as off: mark mode is allowed.
    form_->SpeedButton2->click();
    QVERIFY(form_->SpeedButton2->isChecked());
    QVERIFY(shown_.empty());
  }

  void leavingMarkModeTracesAgain() {
    form_->SpeedButton2->click();  // numbers drawn
    QCOMPARE(TForm1Probe::Count(*form_), 12);
    form_->SpeedButton2->click();  // a new trace of the text "N1".."N12"
    QVERIFY(!form_->SpeedButton2->isChecked());
#ifdef KERFLOW_HAVE_TRACE
    QCOMPARE(TForm1Probe::Count(*form_), 0);
#endif
    QVERIFY(shown_.empty());
  }

  void doubleClickOnTheFileNameDumpsTheTable() {
    QTest::mouseDClick(form_->Label1, Qt::LeftButton);
    QFile dump(dir_.path() + "/_Lines.txt");
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QByteArray bytes = dump.readAll();
    QCOMPARE(bytes.size(), 12 * 62);
    QCOMPARE(bytes.left(62),
             QByteArray("         0         0        10        10         0"
                        "         3\r\n"));
    QVERIFY(shown_.empty());
  }

  void editModeOnAndOff() {
    form_->SpeedButton1->click();
    QVERIFY(form_->SpeedButton1->isChecked());
    QVERIFY(!form_->RichEdit1->isReadOnly());
    QCOMPARE(Background(), QColor(255, 255, 255));
    form_->SpeedButton1->click();
    QVERIFY(form_->RichEdit1->isReadOnly());
    QCOMPARE(Background(), QColor(192, 192, 192));
    QVERIFY(shown_.empty());
  }

  void editRefusedInMarkMode() {
    form_->SpeedButton2->setChecked(true);  // mark mode on
    form_->SpeedButton1->click();
    QCOMPARE(shown_.size(), std::size_t{1});
    QCOMPARE(shown_[0].Text,
             QStringLiteral("Нельзя одновременно редактировать и помечать."
                            "\n\rОтмените режим \"Пометить\"."));
    QCOMPARE(shown_[0].Caption, QStringLiteral("Ошибка"));
    QCOMPARE(shown_[0].Flags, 48);
    QVERIFY(!form_->SpeedButton1->isChecked());
    QVERIFY(form_->RichEdit1->isReadOnly());
    QCOMPARE(Background(), QColor(192, 192, 192));
  }

  void markModeWritesNumbersAndIsRefusedInEditMode() {
    const QImage before = form_->Image1->Picture().copy();
    form_->SpeedButton1->click();  // edit mode on
    form_->SpeedButton2->click();
    QCOMPARE(shown_.size(), std::size_t{1});
    QCOMPARE(shown_[0].Text,
             QStringLiteral("Нельзя одновременно помечать и редактировать."
                            "\n\rОтмените редактирование."));
    QCOMPARE(shown_[0].Caption, QStringLiteral("Ошибка"));
    QCOMPARE(shown_[0].Flags, 48);
    QVERIFY(!form_->SpeedButton2->isChecked());
    QCOMPARE(form_->Image1->Picture(), before);

    form_->SpeedButton1->click();  // edit mode off
    form_->SpeedButton2->click();  // mark mode on: numbers drawn
    QVERIFY(form_->SpeedButton2->isChecked());
    QVERIFY(form_->Image1->Picture() != before);
    QCOMPARE(shown_.size(), std::size_t{1});
  }

 private:
  void MoveCaretToLine(int line) { form_->RichEdit1->SetCaret({line - 1, 0}); }
  QColor Background() const {
    return form_->RichEdit1->palette().color(QPalette::Base);
  }

  QTemporaryDir dir_;
  std::vector<TShown> shown_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace kerflow

QTEST_MAIN(kerflow::Form1EditTest)
#include "form1_edit_test.moc"
