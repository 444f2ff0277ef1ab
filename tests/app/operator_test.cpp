// The window as the operator drives it, with real keys and clicks: edits
// that were not saved are asked about however the text would be lost,
// fields refuse what they cannot take, a failed or a new open never leaves
// a stale or half picture to work on, an aborted trace says so, and
// looking into the drawing leaves the keyboard with the program text.
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "app/preview_zoom.h"
#include "app/splash.h"
#include "platform/cp1251.h"
#include "window_harness.h"

using namespace kerflow;
using namespace kerflow::window_test;

namespace {

const QString kSaveQuestion =
    QStringLiteral("Сохранить изменения в программе?");
const QString kExitQuestion =
    QStringLiteral("Действительно хотите завершить работу?");

// The window shown and active, with a program opened from a text file and
// typed into in edit mode, as the operator does: a click on
// "Редактировать", a click into the text, keys.
void OpenAndEdit(TWindow& w) {
  TForm1& f = *w.form;
  f.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&f));
  WriteAll(w.File("part.iso"), kProgram);
  w.script->OpenNames.push_back(w.File("part.iso"));
  QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
  QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
  QVERIFY(!f.ProgramEdited());
  QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
  QVERIFY(f.SpeedButton1->isChecked());
  QTRY_VERIFY(f.RichEdit1->hasFocus());
  QTest::keyClick(f.RichEdit1, Qt::Key_End);
  QTest::keyClicks(f.RichEdit1, QStringLiteral(" X5"));
  QVERIFY(f.RichEdit1->toPlainText().startsWith(QStringLiteral("N1 G90 X5")));
  QVERIFY(f.ProgramEdited());
  w.script->Messages.clear();
}

int Asked(const TWindow& w, const QString& text) {
  int n = 0;
  for (const auto& m : w.script->Messages) n += m.Text == text;
  return n;
}

// A drawing big enough that its trace runs many event pumps.
QByteArray LongProgram() {
  QByteArray program = "N1 G90\r\nN2 M3\r\n";
  for (int i = 0; i < 100000; ++i)
    program += "N" + QByteArray::number(i + 3) + " G1 X" +
               QByteArray::number(i % 100) + " Y" + QByteArray::number(i % 7) +
               "\r\n";
  return program;
}

bool HasPureBlack(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      if ((line[x] & 0xFFFFFF) == 0) return true;
  }
  return false;
}

}  // namespace

class TestOperator : public QObject {
  Q_OBJECT

 private slots:
  // ------------------------------------------------------------ unsaved

  void escWhileTypingIsNoExit() {
    TWindow w;
    TForm1& f = *w.form;
    OpenAndEdit(w);
    // Esc then Enter while typing used to answer the exit question.
    QTest::keyClick(f.RichEdit1, Qt::Key_Escape);
    QTest::keyClick(f.RichEdit1, Qt::Key_Return);
    QVERIFY(w.script->Messages.empty());
    QVERIFY(f.isVisible());
    QCOMPARE(f.RichEdit1->blockCount(), 8);  // Enter split the line
  }

  void closeBoxAsksAboutEditsAndCancelKeepsThem() {
    TWindow w;
    TForm1& f = *w.form;
    OpenAndEdit(w);
    const QString edited = f.RichEdit1->toPlainText();
    w.script->Answers = {kIdCancel};
    QVERIFY(!f.close());
    QCOMPARE(int(w.script->Messages.size()), 1);
    QCOMPARE(w.script->Messages[0].Text, kSaveQuestion);
    QCOMPARE(w.script->Messages[0].Flags, kMbQuestionYesNoCancel);
    QVERIFY(f.isVisible());
    QCOMPARE(f.RichEdit1->toPlainText(), edited);
    QVERIFY(f.ProgramEdited());
    // Нет: the window closes without writing anything.
    w.script->Answers = {kIdNo};
    QVERIFY(f.close());
    QVERIFY(!f.isVisible());
    QVERIFY(w.script->SaveSpecs.empty());
  }

  void exitAndEscAskOnlyAboutTheEdits() {
    TWindow w;
    TForm1& f = *w.form;
    OpenAndEdit(w);
    // The exit button: the save question stands for the exit question.
    w.script->Answers = {kIdCancel};
    QTest::mouseClick(f.BitBtn2, Qt::LeftButton);
    QCOMPARE(Asked(w, kSaveQuestion), 1);
    QCOMPARE(Asked(w, kExitQuestion), 0);
    QVERIFY(f.isVisible());
    // Esc out of the text (edit mode left): the same question; Да saves
    // through the save dialog and then closes, asking nothing more.
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    QVERIFY(!f.SpeedButton1->isChecked());
    f.CheckBox1->setFocus();
    QTRY_VERIFY(f.CheckBox1->hasFocus());
    w.script->Answers = {kIdYes};
    w.script->SaveNames.push_back(w.File("saved.iso"));
    QTest::keyClick(&f, Qt::Key_Escape);
    QCOMPARE(Asked(w, kSaveQuestion), 2);
    QCOMPARE(Asked(w, kExitQuestion), 0);
    QCOMPARE(int(w.script->Messages.size()), 2);
    QVERIFY(!f.isVisible());
    QVERIFY(ReadAll(w.File("saved.iso")).startsWith("N1 G90 X5\r\nN2 G0"));
  }

  void savingFailsOrIsCancelledAndTheWindowStays() {
    TWindow w;
    TForm1& f = *w.form;
    OpenAndEdit(w);
    // Да, then the save dialog cancelled: nothing is lost.
    w.script->Answers = {kIdYes};
    QVERIFY(!f.close());
    QVERIFY(f.isVisible());
    QVERIFY(f.ProgramEdited());
    // Saved by the save command: no question any more.
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    w.script->SaveNames.push_back(w.File("saved.iso"));
    w.script->Answers = {kIdYes};
    QTest::mouseClick(f.BitBtn4, Qt::LeftButton);
    QVERIFY(QFile::exists(w.File("saved.iso")));
    QVERIFY(!f.ProgramEdited());
    w.script->Messages.clear();
    QVERIFY(f.close());
    QVERIFY(w.script->Messages.empty());
  }

  void openingAnotherFileAsksAboutTheEdits() {
    TWindow w;
    TForm1& f = *w.form;
    OpenAndEdit(w);
    const QString edited = f.RichEdit1->toPlainText();
    WriteAll(w.File("other.iso"), "N1 G90\r\nN2 G1 X7 Y7 F600\r\nN3 M30\r\n");
    // Отмена: the edited text stays, the file is not opened.
    w.script->Answers = {kIdCancel};
    w.script->OpenNames.push_back(w.File("other.iso"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(Asked(w, kSaveQuestion), 1);
    QCOMPARE(f.RichEdit1->toPlainText(), edited);
    QCOMPARE(f.Label1->text(), w.File("part.iso"));
    // Нет: the other file replaces the edits, and is itself unedited.
    w.script->Answers = {kIdNo};
    w.script->OpenNames.push_back(w.File("other.iso"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(Asked(w, kSaveQuestion), 2);
    QVERIFY(f.RichEdit1->toPlainText().contains(QStringLiteral("X7 Y7")));
    QVERIFY(!f.ProgramEdited());
    // Without edits, opening asks nothing.
    w.script->OpenNames.push_back(w.File("part.iso"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(Asked(w, kSaveQuestion), 2);
    QVERIFY(f.RichEdit1->toPlainText().startsWith(QStringLiteral("N1 G90\n")));
  }

  // ------------------------------------------------------------ fields

  void fieldsRefuseWhatTheyCannotTake_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString idle = QStringLiteral(
        "Ошибка ввода скорости холостого хода.\n\rВводится целое число мм/мин "
        "от 1 до 60000 (можно с пробелами: 6 000).");
    const QString work = QStringLiteral(
        "Ошибка ввода скорости рабочего хода.\n\rВводится целое число мм/мин "
        "от 1 до 60000 (можно с пробелами: 6 000).");
    const QString on = QStringLiteral(
        "Ошибка ввода времени входа струи.\n\rВводится число секунд по "
        "формату x.xx от 0 до 60.");
    const QString off = QStringLiteral(
        "Ошибка ввода времени выхода струи.\n\rВводится число секунд по "
        "формату x.xx от 0 до 60.");
    QTest::newRow("idle letters") << "SpinEdit4"
                                  << "abc" << idle;
    QTest::newRow("idle too fast") << "SpinEdit4"
                                   << "99999" << idle;
    QTest::newRow("idle zero") << "SpinEdit4"
                               << "0" << idle;
    QTest::newRow("work badly grouped") << "SpinEdit3"
                                        << "6 00" << work;
    QTest::newRow("work fraction") << "SpinEdit3"
                                   << "1.5" << work;
    QTest::newRow("delay negative") << "Edit1"
                                    << "-1" << on;
    QTest::newRow("delay too long") << "Edit1"
                                    << "999" << on;
    QTest::newRow("delay comma") << "Edit2"
                                 << "1,5" << off;
  }
  void fieldsRefuseWhatTheyCannotTake() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TWindow w;
    TForm1& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QWidget* input = f.findChild<QWidget*>(field);
    QVERIFY(input);
    QLineEdit* edit = qobject_cast<QLineEdit*>(input);
    if (!edit) edit = static_cast<TSpinEdit*>(input)->lineEdit();
    const QString before = edit->text();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(input->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);
    QWidget* other =
        input == f.Edit2 ? static_cast<QWidget*>(f.Edit1) : f.Edit2;
    QTest::mouseClick(other, Qt::LeftButton);  // leave the field
    QCOMPARE(int(w.script->Messages.size()), 1);
    QCOMPARE(w.script->Messages[0].Text, message);
    QCOMPARE(w.script->Messages[0].Caption, QStringLiteral("Внимание"));
    QCOMPARE(w.script->Messages[0].Flags, 48);
    // The field shows the value still in force and has the focus back.
    QCOMPARE(edit->text(), before);
    QTRY_VERIFY(input->hasFocus());
    // The program is written with the values in force.
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    const QString program = f.RichEdit1->toPlainText();
    QVERIFY(program.contains(QRegularExpression(QStringLiteral(" F6000\\b"))));
    QVERIFY(program.contains(QRegularExpression(QStringLiteral(" F600\\b"))));
    QVERIFY(program.contains(QStringLiteral(" G4 P4320")));
    QVERIFY(program.contains(QStringLiteral(" G4 P1230")));
  }

  void groupedSpeedIsTakenAndRefusedTextNeverReachesTheFile() {
    TWindow w;
    TForm1& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.SpinEdit3->lineEdit(), Qt::LeftButton);
    f.SpinEdit3->lineEdit()->selectAll();
    QTest::keyClicks(f.SpinEdit3->lineEdit(), QStringLiteral("1 250"));
    QTest::mouseClick(f.Edit1, Qt::LeftButton);
    QVERIFY(w.script->Messages.empty());
    QCOMPARE(TForm1Probe::WorkSpeed(f), 1250);
    // Texts typed and never left: the close box ends the run with them in
    // the fields.
    f.Edit1->selectAll();
    QTest::keyClicks(f.Edit1, QStringLiteral("1,5"));
    f.SpinEdit4->lineEdit()->setText(QStringLiteral("99999"));
    QVERIFY(f.close());
    w.form.reset();
    const QByteArray ini = ReadAll(w.File("Parvolin.ini"));
    QVERIFY2(ini.contains("SpeedWork=1250"), ini.constData());
    QVERIFY2(ini.contains("SpeedFree=6000"), ini.constData());
    QVERIFY2(ini.contains("TimeInJet=4.32"), ini.constData());
  }

  // ------------------------------------------------------------ opening

  void failedConversionPutsTheEarlierProgramBack() {
    TWindow w;
    TForm1& f = *w.form;
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    const QString program = f.RichEdit1->toPlainText();
    const QImage picture = f.Image1->Picture().copy();
    const QString size = f.Label3->text();
    const QString time = f.Label7->text();
    // While the message of the cut-off drawing is up, the earlier drawing
    // and figures no longer pass for the new file's.
    bool greyed = false, black_on_screen = true, labels_greyed = false;
    QString named;
    w.script->OnMessage = [&](const TShownMessage&) {
      greyed = !f.Image1->isEnabled();
      black_on_screen = HasPureBlack(f.Image1->grab().toImage());
      labels_greyed = !f.Label3->isEnabled() && !f.Label7->isEnabled();
      named = f.Label1->text();
    };
    w.script->OpenNames.push_back(Fixture("cut_off.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(int(w.script->Messages.size()), 1);
    QVERIFY(w.script->Messages[0].Text.startsWith(
        QStringLiteral("Файл *.dxf оборван")));
    QVERIFY(greyed);
    QVERIFY(!black_on_screen);
    QVERIFY(labels_greyed);
    QCOMPARE(named, QDir::toNativeSeparators(Fixture("cut_off.dxf")));
    // Afterwards the earlier program is back whole, with its drawing,
    // figures and name: no half program to save, trace or refresh.
    QCOMPARE(f.RichEdit1->toPlainText(), program);
    QVERIFY(program.endsWith(QStringLiteral(" M30")));
    QCOMPARE(f.Label1->text(), QDir::toNativeSeparators(Fixture("plate.dxf")));
    QCOMPARE(f.Image1->Picture(), picture);
    QVERIFY(f.Image1->isEnabled());
    QCOMPARE(f.Label3->text(), size);
    QCOMPARE(f.Label7->text(), time);
    QVERIFY(f.Label3->isEnabled());
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    QVERIFY(HasPureBlack(f.Image1->grab().toImage()));
    w.script->SaveNames.push_back(w.File("saved.iso"));
    w.script->Answers = {kIdYes};
    QTest::mouseClick(f.BitBtn4, Qt::LeftButton);
    QCOMPARE(
        QString::fromLatin1(ReadAll(w.File("saved.iso"))),
        QString(program).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) +
            QStringLiteral("\r\n"));
  }

  // A drawing opened in place of another: the earlier line table is freed
  // before the new program is made, so that a large drawing opened twice
  // never stands twice in memory; a failed open makes it again.
  void aNewOpenFreesTheEarlierTableFirst() {
    TWindow w;
    TForm1& f = *w.form;
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    const std::int32_t rows = TForm1Probe::LineTableCount(f);
    QVERIFY(rows > 1);
    // A drawing with a spline: its message comes once it is converted,
    // before it is traced.
    WriteAll(w.File("spline.dxf"),
             "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n1\n11\n20\n21\n"
             "1\n0\nSPLINE\n70\n8\n0\nENDSEC\n0\nEOF\n");
    std::size_t held = 0;
    w.script->OnMessage = [&](const TShownMessage&) {
      held = TForm1Probe::HeldTableRows(f);
    };
    w.script->OpenNames.push_back(w.File("spline.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(int(w.script->Messages.size()), 1);
    QVERIFY2(held <= 1, qPrintable(QString::number(held)));
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    // Failed, the open puts the earlier table back, made again.
    const std::int32_t spline_rows = TForm1Probe::LineTableCount(f);
    w.script->OpenNames.push_back(Fixture("cut_off.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(TForm1Probe::LineTableCount(f), spline_rows);
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    QVERIFY(rows != spline_rows);
  }

  // A large program waits on the disk while another file is opened, and
  // comes back whole when the open fails.
  void aLargeProgramWaitsOnTheDiskWhileAnotherIsOpened() {
    TWindow w;
    TForm1& f = *w.form;
    const QByteArray program = LongProgram();
    WriteAll(w.File("long.iso"), program);
    w.script->OpenNames.push_back(w.File("long.iso"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    const std::int32_t rows = TForm1Probe::LineTableCount(f);
    QVERIFY(rows > 0);
    const QString aside = QString::fromStdString(f.TraceFilePath() + ".text");
    bool on_disk = false;
    std::size_t lines_in_memory = 0;
    w.script->OnMessage = [&](const TShownMessage&) {
      on_disk = QFile::exists(aside);
      lines_in_memory = TForm1Probe::Lines(f).LineCount();
    };
    w.script->OpenNames.push_back(Fixture("cut_off.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(int(w.script->Messages.size()), 1);
    QVERIFY(on_disk);
    QVERIFY(lines_in_memory < 100);  // the cut-off drawing's blocks only
    QCOMPARE(QByteArray::fromStdString(TForm1Probe::Lines(f).TextWithCrLf()),
             program);
    QCOMPARE(TForm1Probe::LineTableCount(f), rows);
    QVERIFY(!QFile::exists(aside));
  }

  void newOpenGreysTheDrawingWhileItConverts() {
    TWindow w;
    TForm1& f = *w.form;
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QVERIFY(f.Image1->isEnabled());
    WriteAll(w.File("long.iso"), LongProgram());
    bool seen = false, greyed = false;
    QTimer watcher;
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, &f, [&] {
      if (!SplashForm || !SplashForm->isVisible()) return;
      seen = true;
      greyed = !f.Image1->isEnabled() && !f.Label3->isEnabled() &&
               !HasPureBlack(f.Image1->grab().toImage());
      watcher.stop();
    });
    watcher.start();
    w.script->OpenNames.push_back(w.File("long.iso"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY(greyed);
    QVERIFY(f.Image1->isEnabled());
    QVERIFY(f.Label3->isEnabled());
  }

  void emptyDrawingSaysNothingWasConverted() {
    TWindow w;
    TForm1& f = *w.form;
    WriteAll(w.File("empty.dxf"),
             "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n"
             "  0\r\nEOF\r\n");
    w.script->OpenNames.push_back(w.File("empty.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QVERIFY(w.Shown(QStringLiteral("В чертеже не найдено ничего для резки:\n\r"
                                   "программа не содержит ни одного "
                                   "перемещения."),
                    QStringLiteral("Внимание"), 48));
    QCOMPARE(int(w.script->Messages.size()), 1);
    // A drawing with something to cut says nothing of the kind.
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(int(w.script->Messages.size()), 1);
  }

  // ------------------------------------------------------------ abort

  void abortedTraceSaysSoInItsLabels_data() {
    QTest::addColumn<bool>("by_key");
    QTest::newRow("Прервать") << false;
    QTest::newRow("Esc") << true;
  }
  void abortedTraceSaysSoInItsLabels() {
    QFETCH(bool, by_key);
    TWindow w;
    TForm1& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    WriteAll(w.File("long.iso"), LongProgram());
    bool aborted = false;
    QTimer aborter;
    aborter.setInterval(0);
    connect(&aborter, &QTimer::timeout, &f, [&] {
      if (!SplashForm || !SplashForm->isVisible()) return;
      if (by_key) {
        QWidget* active = QApplication::activeWindow();
        QTest::keyClick(active ? active : &f, Qt::Key_Escape);
      } else {
        QTest::mouseClick(SplashForm->Panel2, Qt::LeftButton);
      }
      aborted = true;
      aborter.stop();
    });
    aborter.start();
    w.script->OpenNames.push_back(w.File("long.iso"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QVERIFY(aborted);
    QVERIFY(w.script->Messages.empty());  // Esc asked nothing: no exit
    QVERIFY(f.isVisible());
    QVERIFY(TForm1Probe::LineTableCount(f) < 100000);
    QVERIFY2(f.Label3->text().endsWith(QStringLiteral(" (прервано)")),
             qPrintable(f.Label3->text()));
    QVERIFY2(f.Label7->text().endsWith(QStringLiteral(" (прервано)")),
             qPrintable(f.Label7->text()));
    // A whole trace says nothing of the kind.
    QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
    QVERIFY(!f.Label3->text().contains(QStringLiteral("прервано")));
    QVERIFY(!f.Label7->text().contains(QStringLiteral("прервано")));
  }

  // ------------------------------------------------------------ focus

  void lookingIntoTheDrawingKeepsTheKeysOnTheText() {
    TWindow w;
    TForm1& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QTest::mouseClick(f.RichEdit1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, 3));
    QTRY_VERIFY(f.RichEdit1->hasFocus());
    TImage1* image = f.Image1;
    const QPointF at(image->width() / 2.0, image->height() / 2.0);
    QWheelEvent wheel(at, image->mapToGlobal(at), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(image, &wheel);
    QVERIFY(f.Zoom().Zoomed());
    // A pan with the middle button, then "Вписать".
    const QPoint from = at.toPoint();
    QTest::mousePress(image, Qt::MiddleButton, Qt::NoModifier, from);
    QTest::mouseMove(image, from + QPoint(30, 20));
    QTest::mouseRelease(image, Qt::MiddleButton, Qt::NoModifier,
                        from + QPoint(30, 20));
    QVERIFY(f.RichEdit1->hasFocus());
    auto* fit = image->findChild<QToolButton*>(QStringLiteral("FitButton"));
    QVERIFY(fit && fit->isVisible());
    QTest::mouseClick(fit, Qt::LeftButton);
    QVERIFY(!f.Zoom().Zoomed());
    QVERIFY(f.RichEdit1->hasFocus());
    // The arrows still move the caret.
    const std::int64_t line = f.RichEdit1->Caret().Line;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(f.RichEdit1->Caret().Line, line + 1);
  }

  void editsAfterTheTraceSayThatObnovitIsNeeded() {
    TWindow w;
    TForm1& f = *w.form;
    OpenAndEdit(w);
    // A line inserted: the red highlight follows the old numbering until
    // the next trace, and the window says so.
    QTest::keyClick(f.RichEdit1, Qt::Key_Return);
    QVERIFY(f.RetraceNote->isVisible());
    QVERIFY(f.RetraceNote->text().contains(QStringLiteral("«Обновить»")));
    QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
    QVERIFY(!f.RetraceNote->isVisible());
    // Edited again, then a failed open puts the edited text back, and the
    // note with it.
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    QTest::keyClicks(f.RichEdit1, QStringLiteral("Q7"));
    QVERIFY(f.RetraceNote->isVisible());
    w.script->Answers = {kIdNo};
    w.script->OpenNames.push_back(Fixture("cut_off.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QVERIFY(f.RichEdit1->toPlainText().contains(QStringLiteral("Q7")));
    QVERIFY(f.RetraceNote->isVisible());
    QVERIFY(f.ProgramEdited());
  }

  // ------------------------------------------------------------ presets

  void presetChosenChangedAndSaved() {
    TWindow w(false);
    const QByteArray steel =
        QByteArray::fromStdString(Utf8ToCp1251("Сталь 10 мм, плазма 85 А"));
    WriteAll(w.File("Parvolin.ini"), "[PRESETS]\r\n" + steel +
                                         "=450;1.5;0.5;2.2;5;3\r\n"
                                         "Alu=1200;0.5;0.2;;;\r\n");
    w.form->show();
    TForm1& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(f.PresetBox->count(), 3);
    QCOMPARE(f.PresetBox->currentIndex(), 0);  // no preset
    // Chosen from the list with the keyboard: the fields are filled.
    f.PresetBox->setFocus();
    QTRY_VERIFY(f.PresetBox->hasFocus());
    QTest::keyClick(f.PresetBox, Qt::Key_Down);
    QCOMPARE(f.PresetBox->currentText(),
             QStringLiteral("Сталь 10 мм, плазма 85 А"));
    QCOMPARE(f.SpinEdit3->text(), QStringLiteral("450"));
    QCOMPARE(f.Edit1->text(), QStringLiteral("1.5"));
    QCOMPARE(f.Edit2->text(), QStringLiteral("0.5"));
    QCOMPARE(TForm1Probe::WorkSpeed(f), 450);
    QVERIFY(!f.PresetChangedLabel->isVisible());
    // A field edited afterwards: "(изменено)" beside the name; typed back
    // as it was, the note goes.
    QTest::mouseClick(f.Edit1, Qt::LeftButton);
    f.Edit1->selectAll();
    QTest::keyClicks(f.Edit1, QStringLiteral("2"));
    QVERIFY(f.PresetChangedLabel->isVisible());
    QCOMPARE(f.PresetChangedLabel->text(), QStringLiteral("(изменено)"));
    f.Edit1->selectAll();
    QTest::keyClicks(f.Edit1, QStringLiteral("1.50"));
    QVERIFY(!f.PresetChangedLabel->isVisible());
    f.Edit1->selectAll();
    QTest::keyClicks(f.Edit1, QStringLiteral("2"));
    QTest::mouseClick(f.Edit2, Qt::LeftButton);  // leave it
    QCOMPARE(TForm1Probe::JetOnDelay(f), 2.0);
    // Saved as a preset of its own with one button (and a name).
    w.script->TextAnswers.push_back(QStringLiteral("Сталь 10, медленно"));
    QTest::mouseClick(f.PresetSaveButton, Qt::LeftButton);
    QCOMPARE(int(w.script->TextAsked.size()), 1);
    QCOMPARE(f.PresetBox->count(), 4);
    QCOMPARE(f.PresetBox->currentText(), QStringLiteral("Сталь 10, медленно"));
    QVERIFY(!f.PresetChangedLabel->isVisible());
    const QByteArray ini = ReadAll(w.File("Parvolin.ini"));
    QVERIFY2(ini.contains(QByteArray::fromStdString(
                 Utf8ToCp1251("Сталь 10, медленно=450;2;0.5;2.2;5;3"))),
             ini.constData());
    QVERIFY(ini.contains(steel + "=450;1.5;0.5;2.2;5;3"));
    // The next program is written with the preset's values.
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    const QString program = f.RichEdit1->toPlainText();
    QVERIFY(program.contains(QStringLiteral(" F450")));
    QVERIFY(program.contains(QStringLiteral(" G4 P2000")));
    QVERIFY(program.contains(QStringLiteral(" G4 P500")));
    // The empty entry leaves the fields as they stand.
    f.PresetBox->setFocus();
    QTest::keyClick(f.PresetBox, Qt::Key_Home);
    QCOMPARE(f.PresetBox->currentText(), QStringLiteral("(без набора)"));
    QCOMPARE(f.SpinEdit3->text(), QStringLiteral("450"));
    QVERIFY(!f.PresetChangedLabel->isVisible());
  }

  // ------------------------------------------------------------ small

  void dialogsSpeakRussianAndNumbersStayLocaleFree() {
    TWindow w;
    TForm1& f = *w.form;
    // What Qt's file dialogs show of a file: its size and its type.
    WriteAll(w.File("part.dxf"), QByteArray(3 * 1024, ' '));
    QString type, size;
    QTimer::singleShot(0, [&] {
      auto* dialog =
          qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      auto* files = dialog->findChild<QFileSystemModel*>();
      QAbstractItemModel* list = dialog->proxyModel();
      if (list == nullptr) list = files;  // the dialog's own list
      if (files != nullptr) {
        const QString name = w.File("part.dxf");
        const bool read = QTest::qWaitFor([&] {
          return !files->data(files->index(name, 1)).toString().isEmpty();
        });
        const QModelIndex shown =
            list == files
                ? files->index(name)
                : static_cast<QAbstractProxyModel*>(list)->mapFromSource(
                      files->index(name));
        if (read) {
          size = list->data(shown.siblingAtColumn(1)).toString();
          type = list->data(shown.siblingAtColumn(2)).toString();
        }
      }
      dialog->reject();
    });
    TFileDialogSpec spec;
    spec.Folder = w.folder;
    spec.Filters = {QStringLiteral("Файлы AutoCad (*.dxf)")};
    TDialogs().OpenFile(&f, spec);
    QCOMPARE(size, QStringLiteral("3,0 КБ"));
    QCOMPARE(type, QStringLiteral("Векторное изображение DXF"));
    // Numbers typed keep "." whatever the dialogs speak.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.Edit1, Qt::LeftButton);
    f.Edit1->selectAll();
    QTest::keyClicks(f.Edit1, QStringLiteral("2.5"));
    QTest::mouseClick(f.Edit2, Qt::LeftButton);
    QVERIFY(w.script->Messages.empty());
    QCOMPARE(TForm1Probe::JetOnDelay(f), 2.5);
  }

  void dialogsStartInTheLastFolderUsed() {
    TWindow w;
    TForm1& f = *w.form;
    QDir(w.folder).mkpath(QStringLiteral("jobs/today"));
    const QString folder = w.File("jobs/today");
    WriteAll(folder + "/part.iso", kProgram);
    w.script->OpenNames.push_back(folder + "/part.iso");
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QTest::mouseClick(f.BitBtn4, Qt::LeftButton);  // cancelled
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);  // cancelled
    QCOMPARE(w.script->OpenSpecs[0].Folder, w.folder);
    QCOMPARE(w.script->SaveSpecs[0].Folder, folder);
    QCOMPARE(w.script->OpenSpecs[1].Folder, folder);
  }

  void exitButtonLooksDisabledWhileItIs() {
    TWindow w;
    TForm1& f = *w.form;
    const QImage enabled = f.BitBtn2->grab().toImage();
    TForm1Probe::SetBusy(f, true);
    const QImage disabled = f.BitBtn2->grab().toImage();
    TForm1Probe::SetBusy(f, false);
    auto reds = [](const QImage& image) {
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          n += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
      return n;
    };
    QVERIFY(reds(enabled) > 10);
    QCOMPARE(reds(disabled), 0);
  }
};

QTEST_MAIN(TestOperator)
#include "operator_test.moc"
