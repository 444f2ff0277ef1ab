// The program text box with real key and mouse events: the caret and the
// selection in the read-only view, the visible caret, copy, and in edit
// mode typing, deleting, splitting lines, paste, cut, undo and redo.
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "app/program_view.h"
#include "platform/cp1251.h"

using namespace kerflow;

namespace {

struct TView {
  TProgramView view;
  explicit TView(int lines = 100) {
    QStringList text;
    for (int i = 1; i <= lines; ++i)
      text << QStringLiteral("N%1 G1 X%2").arg(i).arg(i * 10);
    view.setPlainText(text.join('\n'));
    view.resize(320, 200);
    view.show();
    view.activateWindow();
    view.setFocus();
  }
  TTextPos Caret() const { return view.Caret(); }
  QString Line(int index) const {
    return QString::fromStdString(
        Cp1251ToUtf8(view.Lines().Line(static_cast<std::size_t>(index))));
  }
};

}  // namespace

class TestProgramView : public QObject {
  Q_OBJECT

 private slots:
  void readOnlyCaretFollowsTheKeys() {
    TView t;
    QVERIFY(QTest::qWaitForWindowActive(&t.view));
    QVERIFY(t.view.isReadOnly());
    QSignalSpy changes(&t.view, &TProgramView::selectionChanged);
    const std::int64_t page =
        t.view.viewport()->height() / QFontMetrics(t.view.font()).height();
    struct TStep {
      Qt::Key key;
      Qt::KeyboardModifiers mods;
      TTextPos caret;
    };
    const TStep steps[] = {
        {Qt::Key_Down, Qt::NoModifier, {1, 0}},
        {Qt::Key_Down, Qt::NoModifier, {2, 0}},
        {Qt::Key_Right, Qt::NoModifier, {2, 1}},
        {Qt::Key_End, Qt::NoModifier, {2, 9}},  // "N3 G1 X30"
        {Qt::Key_Up, Qt::NoModifier, {1, 9}},
        {Qt::Key_Home, Qt::NoModifier, {1, 0}},
        {Qt::Key_Left, Qt::NoModifier, {0, 9}},  // to the end of the line above
        {Qt::Key_PageDown, Qt::NoModifier, {page, 9}},
        {Qt::Key_PageUp, Qt::NoModifier, {0, 9}},
        {Qt::Key_End, Qt::ControlModifier, {99, 13}},  // "N100 G1 X1000"
        {Qt::Key_Right, Qt::NoModifier, {99, 13}},
        {Qt::Key_Home, Qt::ControlModifier, {0, 0}},
    };
    QCOMPARE(t.Caret(), (TTextPos{0, 0}));
    int index = 0;
    for (const TStep& step : steps) {
      QTest::keyClick(&t.view, step.key, step.mods);
      QVERIFY2(t.Caret() == step.caret,
               qPrintable(QStringLiteral("step %1: %2:%3")
                              .arg(index)
                              .arg(t.Caret().Line)
                              .arg(t.Caret().Column)));
      ++index;
    }
    QVERIFY(changes.count() >= int(std::size(steps)) - 1);
    // The caret is kept in sight.
    QTest::keyClick(&t.view, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(t.view.FirstVisibleLine() > 0);
    QVERIFY(99 < t.view.FirstVisibleLine() + page);
    // Nothing typed changes a read-only text.
    const QString before = t.view.toPlainText();
    QTest::keyClicks(&t.view, QStringLiteral("X9"));
    QTest::keyClick(&t.view, Qt::Key_Backspace);
    QTest::keyClick(&t.view, Qt::Key_Return);
    QCOMPARE(t.view.toPlainText(), before);
  }

  void shiftSelectsAndCopyTakesTheSelection() {
    TView t;
    QVERIFY(QTest::qWaitForWindowActive(&t.view));
    QTest::keyClick(&t.view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&t.view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&t.view, Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(t.view.HasSelection());
    QCOMPARE(t.view.SelectionStart(), (TTextPos{0, 0}));
    QCOMPARE(t.view.SelectedText(), QStringLiteral("N1 G1 X10\nN2"));
    QApplication::clipboard()->clear();
    QTest::keyClick(&t.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("N1 G1 X10\nN2"));
    // A plain move drops the selection.
    QTest::keyClick(&t.view, Qt::Key_Down);
    QVERIFY(!t.view.HasSelection());
  }

  void mousePutsTheCaretAndDragSelects() {
    TView t;
    QVERIFY(QTest::qWaitForWindowActive(&t.view));
    const QFontMetrics metrics(t.view.font());
    const int h = metrics.height();
    const int w = metrics.horizontalAdvance(QLatin1Char('0'));
    QWidget* port = t.view.viewport();
    // Line 4, between the 3rd and 4th character.
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier,
                      QPoint(2 + 3 * w, 3 * h + h / 2));
    QCOMPARE(t.Caret(), (TTextPos{3, 3}));
    QVERIFY(!t.view.HasSelection());
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(2, h / 2));
    QTest::mouseMove(port, QPoint(2 + 2 * w, 2 * h + h / 2));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier,
                        QPoint(2 + 2 * w, 2 * h + h / 2));
    QCOMPARE(t.view.SelectionStart(), (TTextPos{0, 0}));
    QCOMPARE(t.Caret(), (TTextPos{2, 2}));
    // Shift and a click extend it.
    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(2 + 4 * w, 4 * h + h / 2));
    QCOMPARE(t.view.Anchor(), (TTextPos{0, 0}));
    QCOMPARE(t.Caret(), (TTextPos{4, 4}));
  }

  void theCaretIsDrawnInTheReadOnlyView() {
    TProgramView view;
    view.setPlainText(QStringLiteral("        \n        "));
    QPalette silver = view.palette();
    silver.setColor(QPalette::Base, QColor(192, 192, 192));
    silver.setColor(QPalette::Text, Qt::black);
    view.setPalette(silver);
    view.resize(200, 100);
    view.show();
    view.activateWindow();
    view.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    const QFontMetrics metrics(view.font());
    const int w = metrics.horizontalAdvance(QLatin1Char('0'));
    const int h = metrics.height();
    view.SetCaret({1, 3});
    QImage shot = view.viewport()->grab().toImage();
    const QPoint caret(2 + 3 * w, h + h / 2);
    QCOMPARE(QColor(shot.pixel(caret)), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(caret + QPoint(0, -h))), QColor(192, 192, 192));
    view.SetCaret({0, 3});
    shot = view.viewport()->grab().toImage();
    QCOMPARE(QColor(shot.pixel(caret)), QColor(192, 192, 192));
    QCOMPARE(QColor(shot.pixel(caret + QPoint(0, -h))), QColor(Qt::black));
  }

  void editModeTypingDeletingAndUndo() {
    TView t(3);  // "N1 G1 X10", "N2 G1 X20", "N3 G1 X30"
    QVERIFY(QTest::qWaitForWindowActive(&t.view));
    const QString original = t.view.toPlainText();
    t.view.setReadOnly(false);
    QSignalSpy edits(&t.view, &TProgramView::textChanged);
    QTest::keyClick(&t.view, Qt::Key_End);
    QTest::keyClicks(&t.view, QStringLiteral(" Y5"));
    QCOMPARE(t.Line(0), QStringLiteral("N1 G1 X10 Y5"));
    QTest::keyClick(&t.view, Qt::Key_Backspace);
    QCOMPARE(t.Line(0), QStringLiteral("N1 G1 X10 Y"));
    QTest::keyClick(&t.view, Qt::Key_Home);
    QTest::keyClick(&t.view, Qt::Key_Delete);
    QCOMPARE(t.Line(0), QStringLiteral("1 G1 X10 Y"));
    // Enter splits the line at the caret.
    QTest::keyClick(&t.view, Qt::Key_Right);
    QTest::keyClick(&t.view, Qt::Key_Return);
    QCOMPARE(t.view.blockCount(), 4);
    QCOMPARE(t.Line(0), QStringLiteral("1"));
    QCOMPARE(t.Line(1), QStringLiteral(" G1 X10 Y"));
    QCOMPARE(t.Caret(), (TTextPos{1, 0}));
    // Backspace at a line's start joins it to the line above.
    QTest::keyClick(&t.view, Qt::Key_Backspace);
    QCOMPARE(t.Line(0), QStringLiteral("1 G1 X10 Y"));
    QVERIFY(edits.count() >= 6);
    // Undo takes every step back, the typed characters as one; redo again.
    for (int i = 0; i < 5; ++i)
      QTest::keyClick(&t.view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t.view.toPlainText(), original);
    QVERIFY(!t.view.CanUndo());
    for (int i = 0; i < 5; ++i)
      QTest::keyClick(&t.view, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(t.Line(0), QStringLiteral("1 G1 X10 Y"));
    QCOMPARE(t.view.blockCount(), 3);
  }

  void editModePasteAndCutOfSeveralLines() {
    TView t(3);
    QVERIFY(QTest::qWaitForWindowActive(&t.view));
    t.view.setReadOnly(false);
    QTest::keyClick(&t.view, Qt::Key_Down);  // line 2, start
    QApplication::clipboard()->setText(QStringLiteral("A1\r\nБ2\nC3 "));
    QTest::keyClick(&t.view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(t.view.toPlainText(),
             QStringLiteral("N1 G1 X10\nA1\nБ2\nC3 N2 G1 X20\nN3 G1 X30"));
    QCOMPARE(t.Caret(), (TTextPos{3, 3}));
    // Windows-1251 bytes in the lines.
    QCOMPARE(std::string(t.view.Lines().Line(2)), std::string("\xC1"
                                                              "2"));
    // Select from the caret to the start of line 2 and cut.
    QTest::keyClick(&t.view, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(&t.view, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(&t.view, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(&t.view, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("A1\nБ2\nC3 "));
    QCOMPARE(t.view.toPlainText(),
             QStringLiteral("N1 G1 X10\nN2 G1 X20\nN3 G1 X30"));
    QTest::keyClick(&t.view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t.Line(2), QStringLiteral("Б2"));
    // In the read-only view paste and cut do nothing.
    t.view.setReadOnly(true);
    const QString before = t.view.toPlainText();
    t.view.selectAll();
    QTest::keyClick(&t.view, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(&t.view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(t.view.toPlainText(), before);
  }

  void pasteSplitsAtEveryKindOfLineEnd() {
    TView t(1);
    QVERIFY(QTest::qWaitForWindowActive(&t.view));
    t.view.setReadOnly(false);
    // CR, LF and CR LF each end a line, LF CR is two ends, and a final end
    // leaves the caret at the start of the line after the paste.
    QApplication::clipboard()->setText(QStringLiteral("A\rB\n\rC\r\n"));
    QTest::keyClick(&t.view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(t.view.toPlainText(), QStringLiteral("A\nB\n\nC\nN1 G1 X10"));
    QCOMPARE(t.Caret(), (TTextPos{4, 0}));
  }

  void longLinesScrollSideways() {
    TProgramView view;
    view.setPlainText(QString(400, QLatin1Char('X')) + QStringLiteral("\nN2"));
    view.resize(200, 100);
    view.show();
    QVERIFY(view.horizontalScrollBar()->maximum() > 0);
    view.SetCaret({0, 400});
    view.EnsureCaretVisible();
    QVERIFY(view.horizontalScrollBar()->value() > 0);
  }

  // The window's font draws a fractional advance (about 7.2 px): columns
  // far to the right must still map to the pixels where their characters
  // are drawn, for the caret, a click, a double-click and the scrolling.
  void farColumnsMapToWhereTheCharactersAreDrawn() {
    TProgramView view;
    view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette silver = view.palette();
    silver.setColor(QPalette::Base, QColor(192, 192, 192));
    silver.setColor(QPalette::Text, Qt::black);
    view.setPalette(silver);
    // Line 0: a bar at column 120; line 1: blanks; line 2: "F6000" at
    // column 180 of a 208-character line.
    const QString bar = QString(120, QLatin1Char(' ')) + QLatin1Char('|') +
                        QString(87, QLatin1Char(' '));
    const QString blanks(208, QLatin1Char(' '));
    const QString words =
        QStringLiteral("N9 G1 X1 Y2") + QString(169, QLatin1Char(' ')) +
        QStringLiteral("F6000 Y12345") + QString(16, QLatin1Char(' '));
    QCOMPARE(words.size(), 208);
    view.setPlainText(bar + '\n' + blanks + '\n' + words);
    view.resize(1900, 120);
    view.show();
    view.activateWindow();
    view.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    const QFontMetricsF metrics(view.font());
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('0'));
    const int h = QFontMetrics(view.font()).height();
    QWidget* port = view.viewport();
    QVERIFY2(port->width() > 2 + 210 * advance, "the lines fit the view");

    // Where the bar is drawn (the caret is out of the way, on line 2).
    view.SetCaret({2, 0});
    QImage shot = port->grab().toImage();
    int ink_left = -1;
    int ink_right = -1;
    for (int x = 0; x < shot.width(); ++x) {
      for (int y = 0; y < h; ++y) {
        if (qGray(shot.pixel(x, y)) < 128) {
          if (ink_left < 0) ink_left = x;
          ink_right = x;
          break;
        }
      }
    }
    QVERIFY(ink_left > 0);
    const qreal bar_centre = (ink_left + ink_right + 1) / 2.0;
    QVERIFY2(std::abs(bar_centre - (2 + 120.5 * advance)) < 2,
             "the bar is drawn at the font's own advance");

    // A click on the left half of the bar's cell, on the blank line below,
    // puts the caret before column 120; the right half after it.
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier,
                      QPoint(qRound(bar_centre - advance / 4), h + h / 2));
    QCOMPARE(view.Caret(), (TTextPos{1, 120}));
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier,
                      QPoint(qRound(bar_centre + advance / 4), h + h / 2));
    QCOMPARE(view.Caret(), (TTextPos{1, 121}));

    // The caret at column 120 is drawn at the left edge of the bar's cell.
    view.SetCaret({1, 120});
    shot = port->grab().toImage();
    int caret_left = -1;
    for (int x = 0; x < shot.width() && caret_left < 0; ++x) {
      if (qGray(shot.pixel(x, h + h / 2)) < 128) caret_left = x;
    }
    QVERIFY(caret_left > 0);
    QVERIFY2(std::abs(caret_left - (bar_centre - advance / 2)) <= 1.5,
             qPrintable(QStringLiteral("caret at %1, bar cell from %2")
                            .arg(caret_left)
                            .arg(bar_centre - advance / 2)));

    // A double-click on the first character of "F6000" selects it.
    const qreal f_centre = 2 + metrics.horizontalAdvance(words.left(180)) +
                           metrics.horizontalAdvance(QLatin1Char('F')) / 2;
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier,
                       QPoint(qRound(f_centre), 2 * h + h / 2));
    QCOMPARE(view.SelectedText(), QStringLiteral("F6000"));

    // In a narrow view the end of the line scrolls into sight.
    view.resize(300, 120);
    QApplication::processEvents();
    view.SetCaret({2, 208});
    view.EnsureCaretVisible();
    const int end_x =
        qRound(2 + 208 * advance) - view.horizontalScrollBar()->value();
    QVERIFY2(end_x > 0 && end_x < port->width(),
             qPrintable(QStringLiteral("line end at %1 of %2")
                            .arg(end_x)
                            .arg(port->width())));
    QVERIFY(view.horizontalScrollBar()->maximum() >=
            qRound(210 * advance) - port->width());
  }
};

QTEST_MAIN(TestProgramView)
#include "program_view_test.moc"
