// The window on an X server with a window manager, as an operator has it:
// the manager keeps a stay-on-top window above the others, so a message box
// under the progress window would sit unseen while the whole window waits
// for its answer. Run through with_window_manager.sh; skipped where no such
// display can be started.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/program_view.h"
#include "app/splash.h"
#include "app/unit1.h"

using namespace kerflow;

namespace {

QString Fixture(const char* name) {
  return QStringLiteral(KERFLOW_APP_FIXTURES "/") + QString::fromLatin1(name);
}

void SkipWithoutWindowManager() {
  const QString why = qEnvironmentVariable("KERFLOW_NO_WINDOW_MANAGER");
  if (!why.isEmpty())
    QSKIP(
        qPrintable(QStringLiteral("no display with a window manager: ") + why));
}

// The part of `box` that the screen shows as the box itself draws it.
double ShareSeen(QWidget* box, const QImage& screen) {
  const QImage own =
      box->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint origin = box->mapToGlobal(QPoint(0, 0));
  int same = 0, all = 0;
  for (int y = 0; y < own.height(); ++y)
    for (int x = 0; x < own.width(); ++x) {
      const QPoint p = origin + QPoint(x, y);
      if (!screen.valid(p)) continue;
      ++all;
      same += (screen.pixel(p) & 0xFFFFFF) == (own.pixel(x, y) & 0xFFFFFF);
    }
  return all == 0 ? 0.0 : double(same) / all;
}

}  // namespace

class TestWindowManager : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SkipWithoutWindowManager(); }

  void messageShowsAboveTheProgressWindow() {
    QTemporaryDir dir;
    TForm1 form(dir.path() + "/");  // the real message boxes
    form.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The conversion of a cut-off drawing stops with a message while its
    // progress window is up. Looked at on the screen until the box shows
    // whole (or three seconds have passed), then answered with Enter.
    double seen = 0.0;
    bool boxed = false;
    QImage screen;
    QElapsedTimer since_box;
    QTimer looker;
    looker.setInterval(50);
    connect(&looker, &QTimer::timeout, &form, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      if (!boxed) {
        boxed = true;
        since_box.start();
      }
      screen = QGuiApplication::primaryScreen()
                   ->grabWindow(0)
                   .toImage()
                   .convertToFormat(QImage::Format_RGB32);
      seen = ShareSeen(box, screen);
      if (seen < 0.95 && since_box.elapsed() < 3000) return;
      looker.stop();
      screen.save(QStringLiteral(KERFLOW_SCREENSHOT_DIR
                                 "/app_message_above_progress.png"));
      box->button(QMessageBox::Ok)->click();
    });
    looker.start();
    form.OpenFile(Fixture("cut_off.dxf"));
    QVERIFY(boxed);
    QVERIFY2(seen >= 0.95, qPrintable(QString::number(seen)));
    QVERIFY(SplashForm == nullptr);
    QVERIFY(form.BitBtn1->isEnabled());
  }

  void escAbortsTheProgressWindowWhereverTheFocusIs() {
    // With a window manager the progress window takes the activation:
    // Esc pressed there aborts as "Прервать" does.
    QTemporaryDir dir;
    TForm1 form(dir.path() + "/");
    form.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QByteArray program = "N1 G90\r\nN2 M3\r\n";
    for (int i = 0; i < 200000; ++i)
      program += "N" + QByteArray::number(i + 3) + " G1 X" +
                 QByteArray::number(i % 100) + " Y" +
                 QByteArray::number(i % 7) + "\r\n";
    QFile file(dir.filePath(QStringLiteral("long.iso")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(program);
    file.close();
    bool pressed = false;
    QTimer presser;
    presser.setInterval(20);
    connect(&presser, &QTimer::timeout, &form, [&] {
      if (!SplashForm || !SplashForm->isVisible()) return;
      QWidget* active = QApplication::activeWindow();
      QTest::keyClick(active ? active : &form, Qt::Key_Escape);
      pressed = true;
      presser.stop();
    });
    presser.start();
    form.OpenFile(file.fileName());
    QVERIFY(pressed);
    QVERIFY(form.isVisible());
    QVERIFY2(form.Label3->text().endsWith(QStringLiteral(" (прервано)")),
             qPrintable(form.Label3->text()));
  }

  void ctrlYRedoes() {
    // Ctrl+Y is redo on the operator's desktop too, whatever the desktop's
    // own key bindings say.
    QTemporaryDir dir;
    TForm1 form(dir.path() + "/");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.RichEdit1->setPlainText(QStringLiteral("N1 G90"));
    form.RichEdit1->setReadOnly(false);
    form.RichEdit1->SetCaret({0, 6});
    QTest::keyClicks(form.RichEdit1, QStringLiteral(" X5"));
    QCOMPARE(form.RichEdit1->toPlainText(), QStringLiteral("N1 G90 X5"));
    QTest::keyClick(form.RichEdit1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.RichEdit1->toPlainText(), QStringLiteral("N1 G90"));
    QTest::keyClick(form.RichEdit1, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(form.RichEdit1->toPlainText(), QStringLiteral("N1 G90 X5"));
  }
};

QTEST_MAIN(TestWindowManager)
#include "window_manager_test.moc"
