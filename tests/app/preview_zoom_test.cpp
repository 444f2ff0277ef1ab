// Looking into the drawing with real wheel, mouse and key events: zoom about
// the pointer, pan by dragging, a pick at zoom, the caret's line at zoom,
// contour numbers and the origin marker at the view's scale, Home back to
// the fit and a resize that refits.
#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

#include "app/preview_zoom.h"
#include "app/program_view.h"
#include "window_harness.h"

using namespace kerflow;
using namespace kerflow::window_test;

namespace {

// A square hole of 10 mm at (20, 10) (contour 1, lines 4 to 7), then a
// plate 100 x 50 mm from the origin (contour 2, lines 11 to 14).
const QByteArray kPlate =
    "N1 G90\r\nN2 G0 X20 Y10\r\nN3 M3\r\nN4 G1 X30 Y10 F600\r\n"
    "N5 G1 X30 Y20\r\nN6 G1 X20 Y20\r\nN7 G1 X20 Y10\r\nN8 M5\r\n"
    "N9 G0 X0 Y0\r\nN10 M3\r\nN11 G1 X100 Y0\r\nN12 G1 X100 Y50\r\n"
    "N13 G1 X0 Y50\r\nN14 G1 X0 Y0\r\nN15 M5\r\nN16 M30\r\n";

void Wheel(QWidget* widget, QPointF at, int steps) {
  QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(),
                    QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
}

QPoint Pixel(const TZoomView& view, double x, double y) {
  return QPoint(qRound(view.ScreenX(x)), qRound(view.ScreenY(y)));
}

// The colour a zoomed picture shows at a point, looking one pixel around
// it (a line's pixels may lie half a pixel off the exact point).
bool ColourNear(const QImage& picture, QPoint at, QRgb colour) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const QPoint p = at + QPoint(dx, dy);
      if (picture.valid(p) &&
          (picture.pixel(p) & 0xFFFFFF) == (colour & 0xFFFFFF))
        return true;
    }
  return false;
}

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);

}  // namespace

class TestPreviewZoom : public QObject {
  Q_OBJECT

 private:
  TWindow* w_ = nullptr;
  TForm1& Form() { return *w_->form; }
  TPreviewZoom& Zoom() { return Form().Zoom(); }
  const QImage& Zoomed() { return Form().Image1->ZoomedPicture(); }

  void Open(TWindow& w) {
    w_ = &w;
    Form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Form()));
    WriteAll(w.File("plate.iso"), kPlate);
    w.script->OpenNames.push_back(w.File("plate.iso"));
    Form().BitBtn1Click();
    QCOMPARE(TForm1Probe::TraceDrawn(Form()), 1);
    QVERIFY(!Zoom().Zoomed());
    QVERIFY(!Form().Image1->ZoomedPictureShown());
  }

 private slots:
  void wheelZoomsAboutThePointerAndAClickPicksAtZoom() {
    TWindow w;
    Open(w);
    TImage1* image = Form().Image1;
    const TZoomView fit = Zoom().View();
    // The hole's middle, under the pointer, stays there.
    const QPointF at(fit.ScreenX(25), fit.ScreenY(15));
    Wheel(image, at, 3);
    QVERIFY(Zoom().Zoomed());
    QVERIFY(image->findChild<QToolButton*>(QStringLiteral("FitButton"))
                ->isVisible());
    QCOMPARE(Zoom().View().K, fit.K * std::pow(1.25, 3));
    QVERIFY(std::abs(Zoom().View().WorldX(at.x()) - 25) < 1e-9);
    QVERIFY(std::abs(Zoom().View().WorldY(at.y()) - 15) < 1e-9);
    QTRY_VERIFY(!Zoomed().isNull() && Form().Image1->ZoomedPictureShown());
    const TZoomView view = Zoom().View();
    QVERIFY(ColourNear(Zoomed(), Pixel(view, 25, 10), kBlack));  // hole bottom
    QVERIFY(!ColourNear(Zoomed(), Pixel(view, 25, 12), kBlack));

    // A click a pixel below the hole's bottom side picks the hole: the caret
    // goes to its first block (line 4), the side turns red.
    const QPoint near_side = Pixel(view, 25, 10) + QPoint(0, 1);
    QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, near_side);
    QCOMPARE(TForm1Probe::HighlightContour(Form()), 1);
    QCOMPARE(Form().RichEdit1->Caret().Line, std::int64_t{3});
    QVERIFY(ColourNear(Zoomed(), Pixel(view, 25, 10), kRed));
    QVERIFY(ColourNear(Zoomed(), Pixel(view, 20, 15), kRed));
    // The fitted picture follows too, with the trace's own pixels.
    QVERIFY(w.ImageHasColour(kRed));

    // The caret moved by the keys: the hole goes black, line 5 red.
    Form().RichEdit1->setFocus();
    QTest::keyClick(Form().RichEdit1, Qt::Key_Down);
    QCOMPARE(TForm1Probe::HighlightLine(Form()), 5);
    QCOMPARE(TForm1Probe::HighlightContour(Form()), 0);
    QVERIFY(ColourNear(Zoomed(), Pixel(view, 30, 15), kRed));
    QVERIFY(ColourNear(Zoomed(), Pixel(view, 25, 10), kBlack));
    QVERIFY(!ColourNear(Zoomed(), Pixel(view, 25, 10), kRed));

    // A click far from every segment picks nothing and takes the line's red
    // away.
    QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier,
                      Pixel(view, 25, 15));
    QCOMPARE(TForm1Probe::HighlightContour(Form()), 0);
    QCOMPARE(TForm1Probe::HighlightLine(Form()), 0);
    QVERIFY(!ColourNear(Zoomed(), Pixel(view, 30, 15), kRed));
  }

  void dragPansAndHomeOrTheButtonGoBackToTheFit() {
    TWindow w;
    Open(w);
    TImage1* image = Form().Image1;
    const TZoomView fit = Zoom().View();
    Wheel(image, QPointF(fit.ScreenX(25), fit.ScreenY(15)), 4);
    const TZoomView before = Zoom().View();
    // A drag with the middle button moves the drawing with the pointer.
    const QPoint from = Pixel(before, 25, 15);
    QTest::mousePress(image, Qt::MiddleButton, Qt::NoModifier, from);
    QTest::mouseMove(image, from + QPoint(20, 10));
    QTest::mouseMove(image, from + QPoint(40, 25));
    QTest::mouseRelease(image, Qt::MiddleButton, Qt::NoModifier,
                        from + QPoint(40, 25));
    const TZoomView panned = Zoom().View();
    QCOMPARE(panned.K, before.K);
    QCOMPARE(panned.ScreenX(25), before.ScreenX(25) + 40);
    QCOMPARE(panned.ScreenY(15), before.ScreenY(15) + 25);
    QCOMPARE(TForm1Probe::HighlightContour(Form()), 0);  // a drag picks nothing
    QTRY_VERIFY(ColourNear(Zoomed(), Pixel(panned, 25, 10), kBlack));
    // A right button let go where it went down is a click: it picks.
    QTest::mouseClick(image, Qt::RightButton, Qt::NoModifier,
                      Pixel(panned, 20, 15));
    QCOMPARE(TForm1Probe::HighlightContour(Form()), 1);
    // Home on the drawing: the trace's fit again.
    image->setFocus();
    QTest::keyClick(image, Qt::Key_Home);
    QVERIFY(!Zoom().Zoomed());
    QVERIFY(!image->ZoomedPictureShown());
    QCOMPARE(Zoom().View().K, fit.K);
    // The button does the same.
    Wheel(image, QPointF(100, 100), -2);
    QVERIFY(Zoom().Zoomed());
    auto* button = image->findChild<QToolButton*>(QStringLiteral("FitButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!Zoom().Zoomed());
    QVERIFY(!button->isVisible());
  }

  void numbersAndOriginAtTheViewsScaleAndAResizeRefits() {
    TWindow w;
    Open(w);
    TImage1* image = Form().Image1;
    const TZoomView fit = Zoom().View();
    // About the origin, which stays at the drawing's lower left.
    Wheel(image, QPointF(fit.ScreenX(0), fit.ScreenY(0)), 2);
    QTRY_VERIFY(!Zoomed().isNull());
    Zoom().RenderNow();
    const TZoomView view = Zoom().View();
    // The origin's red rings, at the view's scale.
    bool ring = false;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        ring |= ColourNear(Zoomed(), Pixel(view, 0, 0) + QPoint(dx, dy), kRed);
    QVERIFY(ring);
    // Mark mode: "1" is written 8 pixels above the start of the hole's first
    // segment, "2" above the plate's, at the origin.
    QTest::mouseClick(Form().SpeedButton2, Qt::LeftButton);
    QVERIFY(Form().SpeedButton2->isChecked());
    QTRY_VERIFY(Zoom().Zoomed());
    Zoom().RenderNow();
    auto inked = [&](QPoint start) {
      int ink = 0;
      for (int y = start.y() - 8; y < start.y() + 7; ++y)
        for (int x = start.x(); x < start.x() + 8; ++x)
          if (Zoomed().valid(x, y) && qGray(Zoomed().pixel(x, y)) < 200) ++ink;
      return ink;
    };
    QVERIFY(inked(Pixel(view, 20, 10)) > 3);
    QVERIFY(inked(Pixel(view, 0, 0)) > 3);
    QCOMPARE(inked(Pixel(view, 40, 30)), 0);  // nothing where no contour starts
    // Leaving mark mode traces anew: back at the fit, no numbers.
    QTest::mouseClick(Form().SpeedButton2, Qt::LeftButton);
    QVERIFY(!Zoom().Zoomed());

    // A resize fits the drawing into the new size, from the kept segments.
    const QSize old_size = image->size();
    Form().resize(Form().width() - 300, Form().height() - 200);
    QTRY_VERIFY(image->size() != old_size);
    QTRY_VERIFY(Zoom().Zoomed());
    const TZoomView refit = Zoom().View();
    QVERIFY(refit.K < fit.K);
    QTRY_VERIFY(Zoomed().size() == image->size());
    QVERIFY(ColourNear(Zoomed(), Pixel(refit, 50, 0), kBlack));
    QVERIFY(ColourNear(Zoomed(), Pixel(refit, 100, 25), kBlack));
    // Refresh draws at the new size: the trace's own fit again.
    QTest::mouseClick(Form().BitBtn3, Qt::LeftButton);
    QVERIFY(!Zoom().Zoomed());
    QCOMPARE(Form().Image1->Picture().size(), image->size());
  }
};

QTEST_MAIN(TestPreviewZoom)
#include "preview_zoom_test.moc"
