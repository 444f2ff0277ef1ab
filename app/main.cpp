// Start-up of the desktop program.
//
// Hidden switches for automated runs (not for the operator):
//   --open FILE        open FILE as the open command does, once shown
//   --screenshot PNG   after that, save a picture of the window and quit
//   --report           after that, print the seconds taken and quit
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/translations.h"
#include "app/unit1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The application's title; the window keeps its own caption unchanged.
  QApplication::setApplicationName(QStringLiteral("KERFLOW"));
  kerflow::InstallRussianQtTranslations(app);

  QString open_file;
  QString screenshot;
  bool report = false;
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--open") && i + 1 < args.size())
      open_file = args[++i];
    else if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size())
      screenshot = args[++i];
    else if (args[i] == QLatin1String("--report"))
      report = true;
  }

  kerflow::TForm1 form;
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
      if (!screenshot.isEmpty()) form.grab().save(screenshot);
      if (report) std::printf("open_seconds=%.3f\n", seconds);
      if (!screenshot.isEmpty() || report) {
        std::fflush(stdout);
        QApplication::exit(0);
      }
    });
  }
  return app.exec();
}
