// The part's size in the window, with real key and mouse events: the label,
// the fit and the line table measure the cuts themselves, whatever the
// working speed field says when Обновить is pressed.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "window_harness.h"

using namespace kerflow;
using namespace kerflow::window_test;

namespace {

// A part from (10, 0) to (50, 20): a cut along the bottom, a half circle
// bulging to x = 50 and back along the top and the left side. Its cuts run
// at F600; the moves to and from it at F6000.
const QByteArray kRoundedPart =
    "N1 G90\r\nN2 G1 X10 Y0 F6000\r\nN3 M3\r\nN4 G1 X40 Y0 F600\r\n"
    "N5 G3 X40 Y20 I40 J10\r\nN6 G1 X10 Y20\r\nN7 G1 X10 Y0\r\nN8 M5\r\n"
    "N9 G1 X0 Y0 F6000\r\nN10 M30\r\n";

}  // namespace

class TestPartSize : public QObject {
  Q_OBJECT

 private slots:
  void theCutsAreMeasuredWhateverTheWorkingSpeed() {
#if !defined(KERFLOW_HAVE_TRACE)
    QSKIP("the trace is not built yet");
#endif
    TWindow w;
    TForm1& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    WriteAll(w.File("part.nc"), kRoundedPart);
    w.script->OpenNames.push_back(w.File("part.nc"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    const QString size = QStringLiteral("Размеры детали в мм : 40 x 20");
    QCOMPARE(f.Label3->text(), size);
    // The fit puts the part's left edge (x = 10), not the origin, at the
    // drawing's left: the left side (line 7) is drawn in pixel column 0.
    const auto left_side = [&] {
      const TLineTable& table = TForm1Probe::LineTable(f);
      for (std::int32_t i = 1; i <= TForm1Probe::LineTableCount(f); ++i)
        if (table[static_cast<std::size_t>(i)].LineNo == 7)
          return table[static_cast<std::size_t>(i)].X2;
      return -1;
    };
    QCOMPARE(left_side(), 0);

    // The operator types another working speed, leaves the field and
    // refreshes.
    f.SpinEdit3->setFocus();
    QTRY_VERIFY(f.SpinEdit3->hasFocus());
    QTest::keyClick(f.SpinEdit3, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.SpinEdit3, QStringLiteral("700"));
    QTest::keyClick(f.SpinEdit3, Qt::Key_Tab);
    QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
    QCOMPARE(TForm1Probe::WorkSpeed(f), 700);
    QCOMPARE(f.Label3->text(), size);
    QCOMPARE(left_side(), 0);
  }
};

QTEST_MAIN(TestPartSize)
#include "part_size_test.moc"
