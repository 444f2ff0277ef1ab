// What a person sees: the window on a real X server (a virtual one in CI)
// with a converted drawing, its labels and its program text, checked on
// the pixels of the screen. The picture is kept for a look by eye.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include "app/program_view.h"

#include "app/preview_zoom.h"
#include "app/program_view.h"
#include "form1_probe.h"
#include "scripted_dialogs.h"

using namespace kerflow;

class TestScreen : public QObject {
  Q_OBJECT

 private slots:
  void convertedDrawingIsOnScreen() {
#if !defined(KERFLOW_HAVE_CONVERT) || !defined(KERFLOW_HAVE_TRACE)
    QSKIP("the conversion or the trace is not built yet");
#endif
    QTemporaryDir dir;
    auto script = std::make_shared<TDialogScript>();
    TForm1 form(dir.path() + "/");
    form.SetDialogs(std::make_unique<TScriptedDialogs>(script));
    form.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    script->OpenNames.push_back(QStringLiteral(KERFLOW_APP_SAMPLE));
    form.BitBtn1Click();
    QVERIFY(script->Messages.empty());
    // The drawing: black cut lines inside the
    // drawing area, on white, once the window has painted them.
    const QRect area(form.Image1->mapToGlobal(QPoint(0, 0)),
                     form.Image1->size());
    QImage screen;
    int black = 0, red = 0, white = 0;
    auto look = [&] {
      screen = QGuiApplication::primaryScreen()
                   ->grabWindow(0)
                   .toImage()
                   .convertToFormat(QImage::Format_RGB32);
      black = red = white = 0;
      int yellow = 0;  // the progress window's texts, until it is gone
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
          const QRgb p = screen.pixel(x, y) & 0xFFFFFF;
          black += p == 0x000000;
          red += p == 0xFF0000;
          white += p == 0xFFFFFF;
          yellow += p == 0xFFFF00;
        }
      return yellow == 0 && black > 200;
    };
    QTRY_VERIFY_WITH_TIMEOUT(look(), 10000);
    screen.save(QStringLiteral(KERFLOW_SCREENSHOT));
    QVERIFY2(black > 200, qPrintable(QString::number(black)));
    Q_UNUSED(red);  // the origin lies outside this drawing
    QVERIFY(white > area.width() * area.height() / 2);
    // The size and time labels and the program text are shown.
    QVERIFY(form.Label3->isVisible());
    QVERIFY2(form.Label3->text().contains(QStringLiteral("100 x 50")),
             qPrintable(form.Label3->text()));
    QVERIFY(form.Label7->isVisible() && !form.Label7->text().isEmpty());
    QVERIFY(form.RichEdit1->isVisible());
    QVERIFY(form.RichEdit1->toPlainText().startsWith(QStringLiteral("N1 G17")));
    QVERIFY(form.BitBtn4->isVisible());
    // The program text box is silver on screen, with dark text on it.
    const QRect text_box(form.RichEdit1->viewport()->mapToGlobal(QPoint(0, 0)),
                         form.RichEdit1->viewport()->size());
    int silver = 0, dark = 0;
    for (int y = text_box.top(); y < text_box.top() + 60; ++y)
      for (int x = text_box.left(); x < text_box.right(); ++x) {
        const QRgb p = screen.pixel(x, y) & 0xFFFFFF;
        silver += p == 0xC0C0C0;
        dark += qGray(p) < 80;
      }
    QVERIFY(silver > 1000);
    QVERIFY(dark > 50);
    form.close();
  }

  void zoomedViewIsOnScreen() {
#if !defined(KERFLOW_HAVE_CONVERT) || !defined(KERFLOW_HAVE_TRACE)
    QSKIP("the conversion or the trace is not built yet");
#endif
    QTemporaryDir dir;
    auto script = std::make_shared<TDialogScript>();
    TForm1 form(dir.path() + "/");
    form.SetDialogs(std::make_unique<TScriptedDialogs>(script));
    form.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    script->OpenNames.push_back(QStringLiteral(KERFLOW_APP_SAMPLE));
    form.BitBtn1Click();
    QVERIFY(script->Messages.empty());
    // Three wheel steps up about the larger hole (centre 40, 35; R 12.5),
    // then a click on its edge picks it.
    const TZoomView fit = form.Zoom().View();
    const QPointF at(fit.ScreenX(40), fit.ScreenY(35));
    QWheelEvent wheel(at, form.Image1->mapToGlobal(at), QPoint(),
                      QPoint(0, 360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.Image1, &wheel);
    QVERIFY(form.Zoom().Zoomed());
    const TZoomView view = form.Zoom().View();
    const QPoint edge(qRound(view.ScreenX(52.5)), qRound(view.ScreenY(35)));
    QTest::mouseClick(form.Image1, Qt::LeftButton, Qt::NoModifier, edge);
    const QPoint origin = form.Image1->mapToGlobal(QPoint(0, 0));
    const QRect area(origin, form.Image1->size());
    const QPoint small_hole(qRound(view.ScreenX(72)), qRound(view.ScreenY(35)));
    QVERIFY(QRect(QPoint(0, 0), area.size()).contains(small_hole));
    QImage screen;
    auto colour_near = [&](QPoint p, QRgb colour) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const QPoint q = origin + p + QPoint(dx, dy);
          if (screen.valid(q) && (screen.pixel(q) & 0xFFFFFF) == colour)
            return true;
        }
      return false;
    };
    auto look = [&] {
      screen = QGuiApplication::primaryScreen()
                   ->grabWindow(0)
                   .toImage()
                   .convertToFormat(QImage::Format_RGB32);
      // The hole, red, at the zoomed scale; the small hole's left edge
      // black.
      return colour_near(edge, 0xFF0000) && colour_near(small_hole, 0x000000);
    };
    QTRY_VERIFY_WITH_TIMEOUT(look(), 10000);
    QString shot = QStringLiteral(KERFLOW_SCREENSHOT);
    shot.replace(QStringLiteral(".png"), QStringLiteral("_zoomed.png"));
    screen.save(shot);
    // The hole is three times as wide as at the fit: 25 mm across.
    const int across = qRound(25 * view.K);
    QVERIFY(std::abs(across - qRound(25 * fit.K * 1.953125)) <= 1);
    QVERIFY(colour_near(
        QPoint(qRound(view.ScreenX(27.5)), qRound(view.ScreenY(35))),
        0xFF0000));
    // The fit button is on screen over the drawing.
    auto* button =
        form.Image1->findChild<QToolButton*>(QStringLiteral("FitButton"));
    QVERIFY(button && button->isVisible());
    QVERIFY(area.contains(button->mapToGlobal(QPoint(0, 0))));
    form.close();
  }
};

QTEST_MAIN(TestScreen)
#include "screen_test.moc"
