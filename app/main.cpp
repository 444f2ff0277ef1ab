// Start-up of the desktop program. `kerflow FILE` opens FILE once the window
// is shown, as the open command does (the desktop entry passes the file the
// operator chose in the file manager).
//
// Hidden switches for automated runs (not for the operator):
//   --open FILE        open FILE as the open command does, once shown
//   --again            after the first open, open the same file again (the
//                      old drawing is replaced by the same one)
//   --zoom FACTOR      after that, redraw the whole drawing from the kept
//                      segments, then zoom it by FACTOR about a drawn point
//                      near its middle, as the mouse wheel does
//   --measure          after that, and half a second of events, time a
//                      caret move (the Down key in the program text) and a
//                      click on the drawing
//   --screenshot PNG   after that, save a picture of the window and quit
//   --report           after that, print the seconds taken (and what
//                      --zoom and --measure timed) and quit
// With --open, --screenshot or --report nobody is at the screen: each
// message goes to standard error and is answered with its default button.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "app/preview_zoom.h"
#include "app/program_view.h"
#include "app/qt_desktop.h"
#include "app/translations.h"
#include "app/unit1.h"

namespace {

double MsSince(const QElapsedTimer& timer) {
  return timer.nsecsElapsed() / 1e6;
}

// A black pixel of the drawing near its middle, where a click meets a
// contour; the middle itself when there is none.
QPoint DrawnPixelNearMiddle(const QImage& picture) {
  const QPoint middle(picture.width() / 2, picture.height() / 2);
  for (int r = 0; r < std::max(picture.width(), picture.height()); ++r)
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        const QPoint p = middle + QPoint(dx, dy);
        if (picture.valid(p) && picture.pixel(p) == qRgb(0, 0, 0)) return p;
      }
  return middle;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The application's title; the window keeps its own caption unchanged.
  QApplication::setApplicationName(QStringLiteral("KERFLOW"));
  kerflow::InstallRussianQtTranslations(app);

  QString open_file;
  QString screenshot;
  double zoom = 0.0;
  bool measure = false;
  bool report = false;
  bool again = false;
  bool automated = false;
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--open") && i + 1 < args.size())
      open_file = args[++i], automated = true;
    else if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size())
      screenshot = args[++i], automated = true;
    else if (args[i] == QLatin1String("--zoom") && i + 1 < args.size())
      zoom = args[++i].toDouble();
    else if (args[i] == QLatin1String("--measure"))
      measure = true;
    else if (args[i] == QLatin1String("--report"))
      report = automated = true;
    else if (args[i] == QLatin1String("--again"))
      again = true;
    else if (!args[i].startsWith(QLatin1String("--")) && open_file.isEmpty())
      open_file = args[i];
  }

  kerflow::TForm1 form;
  if (automated)
    form.SetDialogs(std::make_unique<kerflow::TUnattendedDialogs>());
  // Without a window manager "maximised" means nothing: take the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    form.setGeometry(screen->availableGeometry());
  form.showMaximized();

  if (!open_file.isEmpty() || !screenshot.isEmpty() || report) {
    QTimer::singleShot(200, &form, [&] {
      QElapsedTimer timer;
      timer.start();
      if (!open_file.isEmpty())
        form.OpenFile(QDir::current().absoluteFilePath(open_file));
      const double seconds = timer.nsecsElapsed() / 1e9;
      QApplication::processEvents();
      double again_seconds = -1;
      if (again && !open_file.isEmpty()) {
        timer.restart();
        form.OpenFile(QDir::current().absoluteFilePath(open_file));
        again_seconds = timer.nsecsElapsed() / 1e9;
        QApplication::processEvents();
      }
      double caret_ms = -1, click_ms = -1, zoom_ms = -1;
      if (measure) {
        // A moment for what the window finishes after the open (the table's
        // look-up aid is made on a worker), as an operator's first keystroke
        // comes later anyway.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500) {
          QApplication::processEvents(QEventLoop::AllEvents, 50);
          QThread::msleep(10);
        }
        kerflow::TProgramView* text = form.RichEdit1;
        text->SetCaret(
            {static_cast<std::int64_t>(text->Lines().LineCount() / 2), 0});
        text->setFocus();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        timer.restart();
        QApplication::sendEvent(text, &down);
        caret_ms = MsSince(timer);
        const QPoint at = DrawnPixelNearMiddle(form.Image1->Picture());
        QMouseEvent press(QEvent::MouseButtonPress, at,
                          form.Image1->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        timer.restart();
        QApplication::sendEvent(form.Image1, &press);
        click_ms = MsSince(timer);
      }
      double all_ms = -1;
      if (zoom > 0) {
        // The whole drawing redrawn from the kept segments (every segment in
        // sight), then the view zoomed about a drawn point.
        kerflow::TPreviewZoom& view = form.Zoom();
        const QPoint at = DrawnPixelNearMiddle(form.Image1->Picture());
        view.ZoomAbout(1.0, at.x(), at.y());
        view.RenderNow();
        all_ms = view.LastRenderMs();
        view.ZoomAbout(zoom, at.x(), at.y());
        view.RenderNow();
        zoom_ms = view.LastRenderMs();
      }
      QApplication::processEvents();
      if (!screenshot.isEmpty()) form.grab().save(screenshot);
      if (report) {
        std::printf("open_seconds=%.3f\n", seconds);
        if (again_seconds >= 0)
          std::printf("open_again_seconds=%.3f\n", again_seconds);
        if (measure)
          std::printf("caret_ms=%.1f click_ms=%.1f\n", caret_ms, click_ms);
        if (zoom > 0)
          std::printf("redraw_all_ms=%.1f zoom_redraw_ms=%.1f\n", all_ms,
                      zoom_ms);
      }
      if (!screenshot.isEmpty() || report) {
        std::fflush(stdout);
        QApplication::exit(0);
      }
    });
  }
  return app.exec();
}
