// The main window on the offscreen platform, with the operator's answers
// scripted.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <memory>

#include "app/about.h"
#include "app/splash.h"
#include "platform/atomic_file.h"
#include "window_harness.h"

using namespace kerflow;
using namespace kerflow::window_test;

// Each private slot is one QtTest case run by QTEST_MAIN. Every case builds its own TWindow from
// the harness. It then reads what the form showed the operator from the script's recorded
// Messages, OpenSpecs, SaveSpecs and OpenedDocuments, and feeds the operator's part through
// OpenNames, SaveNames and Answers.
class TestForm1 : public QObject {
  Q_OBJECT

 private slots:
  // Checks the window as it first comes up. The table pairs each command button with its object
  // name, text, tooltip and whether it shows before any file is loaded. Only open, instructions,
  // author and exit are visible at start; refresh, save, edit and mark wait for a program.
  void startLayout() {
    TWindow w;
    TForm1& f = *w.form;
    QCOMPARE(f.windowTitle(),
             QStringLiteral("Просмотр и подготовка файлов для резки"));
    struct {
      QPushButton* button;
      const char* name;
      QString text;
      QString hint;
      bool visible;
    } const buttons[] = {
        {f.BitBtn1, "BitBtn1", "Открыть файл",
         "Открыть файл *.dxf для просмотра и перекодировки в ISO", true},
        {f.BitBtn3, "BitBtn3", "Обновить", "Обновить рисунок на экране", false},
        {f.BitBtn4, "BitBtn4", "Сохранить",
         "Записать управляющую программу в файл", false},
        {f.SpeedButton1, "SpeedButton1", "Редактировать",
         "Редактировать траекторию движения", false},
        {f.SpeedButton2, "SpeedButton2", "Пометить", "Пронумеровать контуры",
         false},
        {f.SpeedButton3, "SpeedButton3", "Инструкция", "", true},
        {f.SpeedButton4, "SpeedButton4", "Автор", "", true},
        {f.BitBtn2, "BitBtn2", "Выход",
         "Выйти из программы (закрыть приложение)", true},
    };
    for (const auto& b : buttons) {
      QCOMPARE(b.button->objectName(), QString::fromLatin1(b.name));
      QCOMPARE(b.button->text(), b.text);
      QCOMPARE(b.button->toolTip(), b.hint);
      QCOMPARE(b.button->isVisible(), b.visible);
    }
    // Edit and mark are toggle buttons. Later cases depend on their checked state:
    // saveRefusedInEditMode checks the edit button, and refreshReleasesModeButtonsAndRetraces
    // checks both.
    QVERIFY(f.SpeedButton1->isCheckable());
    QVERIFY(f.SpeedButton2->isCheckable());
    QVERIFY(f.Label1->text().isEmpty());
    QVERIFY(!f.Label3->isVisible());
    QVERIFY(!f.Label7->isVisible());
    QVERIFY(!f.Image2->isVisible());
    QVERIFY(!f.Image3->isVisible());
    QCOMPARE(f.CheckBox1->text(), QStringLiteral("Холостой ход"));
    QCOMPARE(f.CheckBox1->toolTip(), QStringLiteral("Показывать холостой ход"));
    QVERIFY(!f.CheckBox1->isChecked());
    QVERIFY(f.RichEdit1->isReadOnly());
    QVERIFY(f.RichEdit1->isVisible());
    QCOMPARE(f.RichEdit1->palette().color(QPalette::Base),
             QColor(192, 192, 192));
    QCOMPARE(f.RichEdit1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(f.RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(f.RichEdit1->toPlainText().isEmpty());
    // The idle speed field takes 1 to 60000 in steps of 100. settingsKeepTypedTextsAndForeignKeys
    // and leavingFieldsRunsExitHandlers both depend on 60000 being its top.
    QCOMPARE(f.SpinEdit4->minimum(), 1);
    QCOMPARE(f.SpinEdit4->maximum(), 60000);
    QCOMPARE(f.SpinEdit4->singleStep(), 100);
    QCOMPARE(f.SpinEdit3->singleStep(), 10);
    QCOMPARE(f.Label2->text(),
             QStringLiteral("Скорость холостого хода (мм/мин)"));
    QCOMPARE(f.Label4->text(),
             QStringLiteral("Скорость рабочего хода (мм/мин)"));
    QCOMPARE(f.Label5->text(),
             QStringLiteral("Задержка перед рабочим ходом (сек)"));
    QCOMPARE(f.Label6->text(),
             QStringLiteral("Задержка перед холостым ходом (сек)"));
    // Each input field shares its tooltip with the label beside it.
    QCOMPARE(f.SpinEdit4->toolTip(), f.Label2->text());
    QCOMPARE(f.Edit2->toolTip(), f.Label6->text());
    // At start the caret follows the selection, nothing is traced yet, and the line table already
    // holds one row.
    QCOMPARE(TForm1Probe::FollowSelection(f), 1);
    QCOMPARE(TForm1Probe::TraceDrawn(f), 0);
    QCOMPARE(TForm1Probe::LineTable(f).RowCount(), std::size_t{1});
    // The exit button sits right of every other command.
    QVERIFY(f.BitBtn2->geometry().left() > f.SpeedButton4->geometry().right());
  }

  // With no settings file the window starts on built-in defaults and writes Parvolin.ini only once
  // it goes away, as the file check before and after Restart shows. The restarted window reads the
  // same values back, so a first run and a second run agree, and neither raises a message.
  void firstAndSecondStart() {
#ifndef KERFLOW_HAVE_SETTINGS
    QSKIP("the settings module is not built yet");
#endif
    TWindow w;
    TForm1& f = *w.form;
    QCOMPARE(f.SpinEdit4->text(), QStringLiteral("6000"));
    QCOMPARE(f.SpinEdit3->text(), QStringLiteral("600"));
    QCOMPARE(f.Edit1->text(), QStringLiteral("4.32"));
    QCOMPARE(f.Edit2->text(), QStringLiteral("1.23"));
    QCOMPARE(TForm1Probe::JetOnWord(f), std::string(" M3"));
    QCOMPARE(TForm1Probe::JetOffWord(f), std::string(" M5"));
    QCOMPARE(TForm1Probe::JetOnDelay(f), 4.32);
    QVERIFY(!QFile::exists(w.File("Parvolin.ini")));
    w.Restart();
    QVERIFY(QFile::exists(w.File("Parvolin.ini")));
    TForm1& g = *w.form;
    QCOMPARE(g.SpinEdit4->text(), QStringLiteral("6000"));
    QCOMPARE(g.SpinEdit3->text(), QStringLiteral("600"));
    QCOMPARE(g.Edit1->text(), QStringLiteral("4.32"));
    QCOMPARE(g.Edit2->text(), QStringLiteral("1.23"));
    // The jet words keep their blank: the next program is the same.
    QCOMPARE(TForm1Probe::JetOnWord(g), std::string(" M3"));
    QCOMPARE(TForm1Probe::JetOffWord(g), std::string(" M5"));
    QVERIFY(w.script->Messages.empty());
  }

  // The ini file is written by hand before the form is shown. The case then checks what the window
  // reads from it and what it writes back when it closes.
  void settingsKeepTypedTextsAndForeignKeys() {
#ifndef KERFLOW_HAVE_SETTINGS
    QSKIP("the settings module is not built yet");
#endif
    TWindow w(false);
    WriteAll(
        w.File("Parvolin.ini"),
        "[SPEED]\r\nSpeedFree=70000\r\nSpeedWork= 250 \r\nTimeInJet=0.5\r\n"
        "Other=kept\r\n[INOUTJET]\r\nInJet= M7 \r\n[MINE]\r\nx=1\r\n");
    w.form->show();
    TForm1& f = *w.form;
    // 70000 lies above the field's top of 60000. The field shows 60000 while IdleSpeed keeps the
    // 70000 read, and it is the field's 60000 that goes back to the file.
    QCOMPARE(f.SpinEdit4->text(), QStringLiteral("60000"));
    QCOMPARE(TForm1Probe::IdleSpeed(f), 70000);  // kept as read
    // Blanks round a value are dropped: " 250 " becomes 250 here and " M7 " becomes M7 two lines
    // down.
    QCOMPARE(f.SpinEdit3->text(), QStringLiteral("250"));
    QCOMPARE(f.Edit1->text(), QStringLiteral("0.5"));
    QCOMPARE(TForm1Probe::JetOnWord(f), std::string("M7"));
    f.Edit1->setText(QStringLiteral("0.75"));  // stored as typed
    // A text the field cannot take never reaches the file: the last value
    // the field took does.
    f.Edit2->setText(QStringLiteral("abc"));
    // Closing and destroying the form is what writes the file, so the file is only read back after
    // reset.
    w.form->close();
    w.form.reset();
    const QByteArray ini = ReadAll(w.File("Parvolin.ini"));
    // Keys and sections the window does not use, Other inside [SPEED] and all of [MINE], are
    // carried through the rewrite.
    QVERIFY2(ini.contains("Other=kept"), ini.constData());
    QVERIFY(ini.contains("[MINE]"));
    QVERIFY(ini.contains("SpeedFree=60000"));
    QVERIFY(ini.contains("TimeInJet=0.75"));
    // The file gave no TimeOutJet and Edit2's "abc" was refused, so the default 1.23 is what gets
    // written.
    QVERIFY2(ini.contains("TimeOutJet=1.23"), ini.constData());
  }

  // The save at close fails because the folder path now names a regular file. Exactly one message
  // appears, and its text starts with the settings-write prefix.
  void settingsWriteFailureIsReported() {
#ifndef KERFLOW_HAVE_SETTINGS
    QSKIP("the settings module is not built yet");
#endif
    TWindow w;
    // The program folder vanishes under a regular file of the same name.
    const QString folder = w.folder;
    QVERIFY(QDir(folder).removeRecursively());
    // w.folder ends in a separator, so chopped(1) is the folder's own path, and it is created here
    // as a plain file.
    WriteAll(folder.chopped(1), "not a folder");
    w.form->close();
    QCOMPARE(int(w.script->Messages.size()), 1);
    QVERIFY(w.script->Messages[0].Text.startsWith(
        QStringLiteral("Не могу записать файл настроек :\n\r")));
    QCOMPARE(w.script->Messages[0].Flags, 48);
    // The stray file is removed so that nothing is left behind the case.
    QFile::remove(folder.chopped(1));
  }

  // Calls the exit handlers directly, with no focus change. A comma decimal is refused with one
  // message, the delay keeps its value, and the field is set back to the text in force. A dot
  // decimal is then taken.
  void delayInputRefusesComma() {
    TWindow w;
    TForm1& f = *w.form;
    const double before = TForm1Probe::JetOnDelay(f);
    f.Edit1->setText(QStringLiteral("1,5"));
    f.Edit1Exit();
    QCOMPARE(int(w.script->Messages.size()), 1);
    QCOMPARE(
        w.script->Messages[0].Text,
        QStringLiteral("Ошибка ввода времени входа струи.\n\rВводится число "
                       "секунд по формату x.xx от 0 до 60."));
    QCOMPARE(w.script->Messages[0].Caption, QStringLiteral("Внимание"));
    QCOMPARE(w.script->Messages[0].Flags, 48);
    QCOMPARE(TForm1Probe::JetOnDelay(f), before);
    QCOMPARE(f.Edit1->text(), QStringLiteral("4.32"));  // the value in force
    f.Edit1->setText(QStringLiteral("1.5"));
    f.Edit1Exit();
    QCOMPARE(TForm1Probe::JetOnDelay(f), 1.5);
    // Edit2 has its own message, which names the jet exit. It is checked as the last message
    // shown.
    f.Edit2->setText(QStringLiteral("x"));
    f.Edit2Exit();
    QCOMPARE(
        w.script->Messages.back().Text,
        QStringLiteral("Ошибка ввода времени выхода струи.\n\rВводится число "
                       "секунд по формату x.xx от 0 до 60."));
  }

  // Here the handlers run through real focus changes, so the window must be active first.
  // qWaitForWindowActive and QTRY_VERIFY wait for the offscreen platform to deliver activation and
  // focus.
  void leavingFieldsRunsExitHandlers() {
    TWindow w;
    TForm1& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.Edit1->setFocus();
    QTRY_VERIFY(f.Edit1->hasFocus());
    f.Edit1->setText(QStringLiteral("1,5"));
    f.Edit2->setFocus();  // leave Edit1
    QCOMPARE(int(w.script->Messages.size()), 1);
    QVERIFY(f.Edit1->hasFocus());  // the focus went back
    // A spin field: the handler sees the typed value; one beyond the limits
    // is refused, never clamped, and the field keeps the value it had.
    f.Edit1->setText(QStringLiteral("2"));
    // Moving to SpinEdit4 leaves Edit1 holding "2", which is taken as 2.0.
    f.SpinEdit4->setFocus();
    QTRY_VERIFY(f.SpinEdit4->hasFocus());
    QCOMPARE(TForm1Probe::JetOnDelay(f), 2.0);
    f.SpinEdit4->lineEdit()->selectAll();
    // 70000 is typed as keys, above the field's top of 60000. The text shows it unclamped until
    // the field is left.
    QTest::keyClicks(f.SpinEdit4->lineEdit(), QStringLiteral("70000"));
    QCOMPARE(f.SpinEdit4->text(), QStringLiteral("70000"));
    f.Edit2->setFocus();
    // Leaving the field refuses 70000 with a second message. Idle speed, text and value all stay
    // 6000, and the focus returns to the field.
    QCOMPARE(int(w.script->Messages.size()), 2);
    QCOMPARE(TForm1Probe::IdleSpeed(f), 6000);
    QCOMPARE(f.SpinEdit4->text(), QStringLiteral("6000"));
    QCOMPARE(f.SpinEdit4->Value(), 6000);
    QVERIFY(f.SpinEdit4->hasFocus());
    f.SpinEdit4->lineEdit()->selectAll();
    // "7 500" with a blank inside is read as 7500 and raises no message.
    QTest::keyClicks(f.SpinEdit4->lineEdit(), QStringLiteral("7 500"));
    f.SpinEdit3->setFocus();
    QTRY_VERIFY(f.SpinEdit3->hasFocus());
    QCOMPARE(TForm1Probe::IdleSpeed(f), 7500);
    QCOMPARE(int(w.script->Messages.size()), 2);
    f.SpinEdit3->lineEdit()->selectAll();
    // Letters in the work speed field are refused with a third message, and the field falls back
    // to 600.
    QTest::keyClicks(f.SpinEdit3->lineEdit(), QStringLiteral("abc"));
    f.Edit2->setFocus();
    QCOMPARE(int(w.script->Messages.size()), 3);
    QCOMPARE(TForm1Probe::WorkSpeed(f), 600);
    QCOMPARE(f.SpinEdit3->text(), QStringLiteral("600"));
  }

  // No file name is scripted, so the open dialog comes back empty. The case only checks that the
  // dialog was asked for once and that the typed 1.5 is already in force.
  void clickingACommandLeavesTheField() {
    TWindow w;
    TForm1& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.Edit1->setFocus();
    QTRY_VERIFY(f.Edit1->hasFocus());
    f.Edit1->selectAll();
    QTest::keyClicks(f.Edit1, QStringLiteral("1.5"));
    // The open command sees the delay just typed.
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(int(w.script->OpenSpecs.size()), 1);
    QCOMPARE(TForm1Probe::JetOnDelay(f), 1.5);
  }

  void delayFieldTakesTheValueAfterARefusal() {
    // Typed and left as the operator does: the comma is refused, the next
    // values of both fields are taken and reach the program.
    TWindow w;
    TForm1& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // Clicks the field to focus it as an operator would, waits for the focus to arrive, then
    // replaces the whole text by typing.
    auto type_into = [&](QLineEdit* field, const QString& text) {
      QTest::mouseClick(field, Qt::LeftButton);
      QTRY_VERIFY(field->hasFocus());
      field->selectAll();
      QTest::keyClicks(field, text);
    };
    type_into(f.Edit1, QStringLiteral("1,5"));
    QTest::mouseClick(f.Edit2, Qt::LeftButton);  // leave it
    QCOMPARE(int(w.script->Messages.size()), 1);
    // After the refusal the focus goes back to Edit1 and the window stays active, so typing can go
    // on.
    QTRY_VERIFY(f.Edit1->hasFocus());
    QVERIFY(f.isActiveWindow());
    type_into(f.Edit1, QStringLiteral("2.5"));
    type_into(f.Edit2, QStringLiteral("0.75"));
    QCOMPARE(TForm1Probe::JetOnDelay(f), 2.5);
    // Edit2's 0.75 is only taken once Edit2 is left, here by clicking into the idle speed field.
    QTest::mouseClick(f.SpinEdit4->lineEdit(), Qt::LeftButton);  // leave Edit2
    QCOMPARE(TForm1Probe::JetOffDelay(f), 0.75);
    QCOMPARE(int(w.script->Messages.size()), 1);
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    const QString text = f.RichEdit1->toPlainText();
    // The delays reach the program in milliseconds: 2.5 s gives G4 P2500 and 0.75 s gives G4 P750.
    QVERIFY(text.contains(QStringLiteral(" G4 P2500")));
    QVERIFY(text.contains(QStringLiteral(" G4 P750")));
  }

  void typedDelayIsTakenEvenWhenItsExitWentUnnoticed() {
    // A value typed into a field whose exit never came (focus events lost
    // by the desktop) still reaches the next conversion; a refused text
    // leaves the old value.
    TWindow w;
    TForm1& f = *w.form;
    f.Edit1->setText(QStringLiteral("4"));
    // setText clears a line edit's modified flag, so the flag is set again to make the text look
    // typed by the operator.
    f.Edit1->setModified(true);
    f.Edit2->setText(QStringLiteral("1,5"));
    f.Edit2->setModified(true);
    const double old_off = TForm1Probe::JetOffDelay(f);
    // OpenFile is called straight away, with no exit handler run. The 4 is taken, which gives G4
    // P4000 in the program, while "1,5" is refused and the old off delay stays.
    f.OpenFile(Fixture("plate.dxf"));
    QCOMPARE(TForm1Probe::JetOnDelay(f), 4.0);
    QCOMPARE(TForm1Probe::JetOffDelay(f), old_off);
    QVERIFY(f.RichEdit1->toPlainText().contains(QStringLiteral(" G4 P4000")));
  }

  void focusReturnsAfterRefreshAndMarkMode() {
    TWindow w;
    TForm1& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    // After a load and trace the focus lands on the program text.
    QTRY_VERIFY(f.RichEdit1->hasFocus());
    // "Обновить" clicked: the focus comes back to the program text, not to
    // the idle speed field, whose text a keystroke would overwrite.
    QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
    QVERIFY(!f.SpinEdit4->hasFocus());
    QTRY_VERIFY(f.RichEdit1->hasFocus());
    const QString idle = f.SpinEdit4->text();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    QCOMPARE(f.SpinEdit4->text(), idle);
    // Into mark mode and out again (which traces anew): the same.
    QTest::mouseClick(f.SpeedButton2, Qt::LeftButton);
    QVERIFY(f.SpeedButton2->isChecked());
    QTest::mouseClick(f.SpeedButton2, Qt::LeftButton);
    QVERIFY(!f.SpeedButton2->isChecked());
    QVERIFY(!f.SpinEdit4->hasFocus());
    QTRY_VERIFY(f.RichEdit1->hasFocus());
    // A field the operator had keeps the focus through a trace.
    f.Edit2->setFocus();
    QTRY_VERIFY(f.Edit2->hasFocus());
    // The refresh is called directly here, and the focus the operator gave to Edit2 must survive
    // it.
    f.BitBtn3Click();
    QTRY_VERIFY(f.Edit2->hasFocus());
  }

  // No file name is scripted, so the dialog returns nothing. The spec it was given is checked:
  // title, program folder, two filters with the drawing filter selected at index 1, and the
  // default suffix. The window stays as it was.
  void openCancelChangesNothing() {
    TWindow w;
    TForm1& f = *w.form;
    f.BitBtn1Click();
    QCOMPARE(int(w.script->OpenSpecs.size()), 1);
    const TFileDialogSpec& spec = w.script->OpenSpecs[0];
    QCOMPARE(spec.Title, QStringLiteral("Выберите файл для рисования"));
    QCOMPARE(spec.Folder, w.folder);
    QCOMPARE(spec.Filters.size(), 2);
    QVERIFY(spec.Filters[1].contains(QStringLiteral("*.dxf")));
    QCOMPARE(spec.SelectedFilter, 1);
    QCOMPARE(spec.DefaultSuffix, QStringLiteral("iso"));
    QVERIFY(f.Label1->text().isEmpty());
    QVERIFY(w.script->Messages.empty());
    QVERIFY(!f.BitBtn3->isVisible());
  }

  // A file that is not a drawing is loaded as it stands and then traced. Once a program is
  // present, the refresh, save, edit and mark buttons show, along with both labels, and the origin
  // marker is drawn in red.
  void openTextFileLoadsAndTraces() {
    TWindow w;
    TForm1& f = *w.form;
    const QString name = w.File("part.iso");
    WriteAll(name, kProgram);
    w.script->OpenNames.push_back(name);
    f.BitBtn1Click();
    QCOMPARE(f.Label1->text(), name);
    // The shown text is the file with its CRs removed and no trailing line break, 7 lines in all.
    QCOMPARE(f.RichEdit1->toPlainText(),
             QString::fromLatin1(kProgram).remove('\r').chopped(1));
    QCOMPARE(TForm1Probe::Lines(f).LineCount(), std::size_t{7});
    QVERIFY(f.RichEdit1->isVisible());
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    for (QWidget* shown :
         {static_cast<QWidget*>(f.BitBtn3), static_cast<QWidget*>(f.BitBtn4),
          static_cast<QWidget*>(f.SpeedButton1),
          static_cast<QWidget*>(f.SpeedButton2),
          static_cast<QWidget*>(f.Label3), static_cast<QWidget*>(f.Label7)})
      QVERIFY(shown->isVisible());
    QVERIFY(f.Image1->isVisible());
    QVERIFY(w.ImageHasColour(qRgb(255, 0, 0)));  // the origin marker
  }

  // A missing file still sets the name label and leaves the program text visible. The message
  // joins the fixed text and the file name.
  void openUnreadableTextFileReports() {
    TWindow w;
    const QString name = w.File("missing.txt");
    w.script->OpenNames.push_back(name);
    w.form->BitBtn1Click();
    QVERIFY(w.Shown(QStringLiteral("Не могу открыть файл\n\r") + name,
                    QStringLiteral("Внимание"), 48));
    QCOMPARE(w.form->Label1->text(), name);
    QVERIFY(w.form->RichEdit1->isVisible());
  }

  // The rows marked true must be taken for drawings: .dxf in any letter case. A folder named with
  // .dxf does not count, since only the file's own suffix matters.
  void dxfIsChosenByExtensionInAnyCase_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("converted");
    QTest::newRow("upper") << "PART.DXF" << true;
    QTest::newRow("lower") << "part.dxf" << true;
    QTest::newRow("mixed") << "part.Dxf" << true;
    QTest::newRow("txt") << "part.txt" << false;
    QTest::newRow("iso") << "part.iso" << false;
    QTest::newRow("none") << "part" << false;
    QTest::newRow("dotted folder") << "dir.dxf/part" << false;
  }
  void dxfIsChosenByExtensionInAnyCase() {
    QFETCH(QString, name);
    QFETCH(bool, converted);
    TWindow w;
    // mkpath makes the dotted folder for the last row; for the other rows this path is the program
    // folder itself.
    QDir(w.folder).mkpath(QFileInfo(w.File(name)).path());
    // Program text under every name: loaded as text it shows unchanged,
    // taken for a drawing it never does.
    WriteAll(w.File(name), "N1 G1 X1 Y1\r\n");
    w.script->OpenNames.push_back(w.File(name));
    w.form->BitBtn1Click();
    // A file taken for a drawing goes through the conversion, so the line written to it never
    // shows unchanged.
    QCOMPARE(w.form->RichEdit1->toPlainText() == QStringLiteral("N1 G1 X1 Y1"),
             !converted);
  }

  // The converted program ends with M30, and the trace fills more than four table rows and draws
  // in black. The window's trace file is named inside its folder, starting with _Parvolin. and
  // ending in .$$$, and it is removed when the window closes.
  void openDxfConvertsAndDraws() {
#if !defined(KERFLOW_HAVE_CONVERT) || !defined(KERFLOW_HAVE_TRACE)
    QSKIP("the conversion or the trace is not built yet");
#endif
    TWindow w;
    TForm1& f = *w.form;
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    f.BitBtn1Click();
    // On failure the first message text is printed to explain why.
    QVERIFY2(
        w.script->Messages.empty(),
        qPrintable(w.script->Messages.empty() ? QString()
                                              : w.script->Messages[0].Text));
    QVERIFY(TForm1Probe::Lines(f).LineCount() > 10);
    QVERIFY(f.RichEdit1->toPlainText().contains(QStringLiteral("M30")));
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    QVERIFY(TForm1Probe::LineTableCount(f) > 4);
    QVERIFY(f.Label3->isVisible());
    QVERIFY(!f.Label3->text().isEmpty());
    QVERIFY(!f.Label7->text().isEmpty());
    QVERIFY(w.ImageHasColour(qRgb(0, 0, 0)));
    // The window's own trace file lies in its folder and goes at the end.
    const QString trace = QFile::decodeName(f.TraceFilePath().c_str());
    QVERIFY(trace.startsWith(w.folder + QStringLiteral("_Parvolin.")));
    QVERIFY(trace.endsWith(QStringLiteral(".$$$")));
    QVERIFY(QFileInfo(trace).size() > 0);
    w.form->close();
    QVERIFY(!QFile::exists(trace));
  }

  // Two windows started from one folder: each traces into a file of its
  // own, and closing one leaves the other's drawing and file alone.
  void twoWindowsNeverShareATraceFile() {
#if !defined(KERFLOW_HAVE_CONVERT) || !defined(KERFLOW_HAVE_TRACE)
    QSKIP("the conversion or the trace is not built yet");
#endif
    TWindow first;
    TWindow second(true);
    // The second window is rebuilt over the first one's folder. Both share a program folder, yet
    // each must get its own trace file name.
    second.form.reset();
    second.folder = first.folder;  // the same program folder
    second.Create();
    QVERIFY(first.form->TraceFilePath() != second.form->TraceFilePath());
    WriteAll(first.File("a.txt"), "N1 G90 F600\r\nN2 G1 X10 Y0\r\n");
    WriteAll(first.File("b.txt"),
             "N1 G90 F600\r\nN2 G1 X10 Y0\r\nN3 G1 X10 Y10\r\n"
             "N4 G1 X0 Y10\r\n");
    first.form->OpenFile(first.File("a.txt"));
    second.form->OpenFile(first.File("b.txt"));
    const QString first_trace =
        QFile::decodeName(first.form->TraceFilePath().c_str());
    const QString second_trace =
        QFile::decodeName(second.form->TraceFilePath().c_str());
    QCOMPARE(QFileInfo(first_trace).size(), 69);  // one record
    // b.txt has three G1 moves and a.txt one, so the second trace is three times the size of the
    // first.
    QCOMPARE(QFileInfo(second_trace).size(), 3 * 69);
    second.form->close();
    QVERIFY(!QFile::exists(second_trace));
    // Closing the second window deletes only its own file; the first file keeps its size.
    QCOMPARE(QFileInfo(first_trace).size(), 69);
    first.form->BitBtn3Click();  // a refresh still finds its own trace
    // A refresh rebuilds the table from the first window's own trace: one move gives one row.
    QCOMPARE(TForm1Probe::LineTableCount(*first.form), 1);
  }

  void badDxfKeepsOldDrawing() {
#if !defined(KERFLOW_HAVE_CONVERT) || !defined(KERFLOW_HAVE_TRACE)
    QSKIP("the conversion or the trace is not built yet");
#endif
    TWindow w;
    TForm1& f = *w.form;
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    f.BitBtn1Click();
    const QImage before = f.Image1->Picture().copy();
    const QString size = f.Label3->text();
    const std::int32_t rows = TForm1Probe::LineTableCount(f);
    bool busy_during_message = false;
    bool closed_during_message = true;
    // The hook runs while the error message is up, so it sees the window in the middle of the
    // conversion. The window is busy, refuses to close, and refuses the open command, so OpenSpecs
    // stays at two.
    w.script->OnMessage = [&](const TShownMessage&) {
      busy_during_message = f.Busy();
      f.close();  // ignored while the conversion runs
      closed_during_message = !f.isVisible();
      f.BitBtn1Click();  // ignored too: no dialog
    };
    w.script->OpenNames.push_back(Fixture("bad.dxf"));
    f.BitBtn1Click();
    QVERIFY(w.Shown(
        QStringLiteral("Нарушен формат файла *.dxf\n\rНомер строки = 4"),
        QStringLiteral("Внимание"), 48));
    QVERIFY(busy_during_message);
    QVERIFY(!closed_during_message);
    QCOMPARE(int(w.script->OpenSpecs.size()), 2);
    QVERIFY(f.isVisible());
    QCOMPARE(f.Image1->Picture(), before);
    QCOMPARE(f.Label3->text(), size);
    QCOMPARE(TForm1Probe::LineTableCount(f), rows);
    // The program drawn before is back with its drawing, so the caret
    // follows it on the drawing again.
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    QVERIFY(f.RichEdit1->isVisible());
    QVERIFY(f.BitBtn1->isEnabled());
  }

  void abortPanelAnswersDuringConversion() {
    TWindow w;
    TForm1& f = *w.form;
    // A drawing big enough to take many event pumps.
    QByteArray dxf = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    // 40000 LINE entities on a grid 200 wide. Each one ends half a unit to the right of and above
    // its start, e.g. i = 201 runs from (1, 1) to (1.5, 1.5).
    for (int i = 0; i < 40000; ++i) {
      const QByteArray x = QByteArray::number(i % 200);
      const QByteArray y = QByteArray::number(i / 200);
      dxf += "  0\r\nLINE\r\n 10\r\n" + x + "\r\n 20\r\n" + y + "\r\n 11\r\n" +
             x + ".5\r\n 21\r\n" + y + ".5\r\n";
    }
    dxf += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    WriteAll(w.File("big.dxf"), dxf);
    QStringList jobs_aborted;
    QTimer clicker;
    clicker.setInterval(0);
    // Fires on each event pump. The first time the progress window is visible and Panel2Tag() is
    // false, it records the job label and clicks the abort panel. It then stops, so the trace that
    // follows runs with nobody clicking.
    connect(&clicker, &QTimer::timeout, &f, [&] {
      if (!SplashForm || !SplashForm->isVisible() || SplashForm->Panel2Tag())
        return;
      jobs_aborted << SplashForm->Label4->text();
      QTest::mouseClick(SplashForm->Panel2, Qt::LeftButton);
      QVERIFY(!SplashForm->isVisible());
      clicker.stop();  // only the conversion is aborted
    });
    clicker.start();
    w.script->OpenNames.push_back(w.File("big.dxf"));
    f.BitBtn1Click();
    // Exactly one job was aborted, and it was the conversion.
    QCOMPARE(jobs_aborted, QStringList{QStringLiteral("создания файла")});
    QVERIFY(w.script->Messages.empty());
    // The program ends properly (the conversion looks at the request
    // between sections), and the trace that followed ran in a fresh window
    // that nobody aborted: every segment has its row.
    const QString text = f.RichEdit1->toPlainText();
    QVERIFY(text.endsWith(QStringLiteral(" M30")));
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    QVERIFY(TForm1Probe::LineTableCount(f) >= 40000);
    // No progress window is left once the open command returns.
    QVERIFY(SplashForm == nullptr);
    QVERIFY(f.BitBtn1->isEnabled());
  }

  void abortPanelStopsTheTrace() {
    TWindow w;
    TForm1& f = *w.form;
    QByteArray program = "N1 G90\r\nN2 M3\r\n";
    // 100000 G1 moves follow the two header lines, 100002 lines in all.
    for (int i = 0; i < 100000; ++i)
      program += "N" + QByteArray::number(i + 3) + " G1 X" +
                 QByteArray::number(i % 100) + " Y" +
                 QByteArray::number(i % 7) + "\r\n";
    WriteAll(w.File("big.iso"), program);
    bool clicked = false;
    QTimer clicker;
    clicker.setInterval(0);
    connect(&clicker, &QTimer::timeout, &f, [&] {
      if (!SplashForm || !SplashForm->isVisible()) return;
      QTest::mouseClick(SplashForm->Panel2, Qt::LeftButton);
      clicked = true;
      clicker.stop();
    });
    clicker.start();
    w.script->OpenNames.push_back(w.File("big.iso"));
    f.BitBtn1Click();
    QVERIFY(clicked);
    QVERIFY(w.script->Messages.empty());
    // The aborted trace fills fewer rows than there are moves, while the program text stays whole:
    // all 100002 lines are in both the buffer and the editor.
    QVERIFY(TForm1Probe::LineTableCount(f) < 100000);
    QCOMPARE(TForm1Probe::Lines(f).LineCount(), std::size_t{100002});
    QCOMPARE(f.RichEdit1->blockCount(), 100002);
    QVERIFY(f.RichEdit1->isVisible());
    QVERIFY(f.Image1->isVisible());
    QVERIFY(f.BitBtn1->isEnabled());
  }

  void convertedTextIsShownWhileItIsTraced() {
    TWindow w;
    TForm1& f = *w.form;
    QByteArray drawing = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    // 20000 LINE entities, each one unit long along X, on rows y = 0 to 6.
    for (int i = 0; i < 20000; ++i)
      drawing += "  0\r\nLINE\r\n 10\r\n" + QByteArray::number(i % 100) +
                 "\r\n 20\r\n" + QByteArray::number(i % 7) + "\r\n 11\r\n" +
                 QByteArray::number(i % 100 + 1) + "\r\n 21\r\n" +
                 QByteArray::number(i % 7) + "\r\n";
    drawing += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    WriteAll(w.File("lines.dxf"), drawing);
    // Looked at while the trace's progress window is up.
    bool seen = false, shown = false;
    qsizetype lines = 0;
    QTimer watcher;
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, &f, [&] {
      // Waits for the progress window whose label names the trace job. It then records whether the
      // program text is already shown and how many lines it holds.
      if (!SplashForm || !SplashForm->isVisible() ||
          SplashForm->Label4->text() != QStringLiteral("рассчет"))
        return;
      seen = true;
      shown = f.RichEdit1->isVisible();
      lines = f.RichEdit1->blockCount();
      watcher.stop();
    });
    watcher.start();
    w.script->OpenNames.push_back(w.File("lines.dxf"));
    f.BitBtn1Click();
    QVERIFY(seen);
    QVERIFY(shown);
    // The editor already held the whole converted program while the trace ran, more than 40000
    // lines for 20000 segments.
    QCOMPARE(lines, qsizetype(TForm1Probe::Lines(f).LineCount()));
    QVERIFY(lines > 40000);
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
  }

  // With busy set, every command button is disabled. The exit command and close both do nothing,
  // as shown by no message despite a queued answer and by the window staying up.
  void busyWindowRefusesCommandsAndClose() {
    TWindow w;
    TForm1& f = *w.form;
    TForm1Probe::SetBusy(f, true);
    for (QPushButton* b :
         {f.BitBtn1, f.BitBtn2, f.BitBtn3, f.BitBtn4, f.SpeedButton1,
          f.SpeedButton2, f.SpeedButton3, f.SpeedButton4})
      QVERIFY(!b->isEnabled());
    // An answer is queued so that an exit prompt, were it shown, would be recorded.
    w.script->Answers.push_back(6);
    f.BitBtn2Click();
    QVERIFY(w.script->Messages.empty());
    f.close();
    QVERIFY(f.isVisible());
    TForm1Probe::SetBusy(f, false);
    QVERIFY(f.BitBtn1->isEnabled());
    QVERIFY(f.BitBtn2->isEnabled());
  }

  // Both mode buttons are checked and TraceDrawn is cleared by hand. The refresh must uncheck both
  // buttons and trace again, which sets TraceDrawn back to 1.
  void refreshReleasesModeButtonsAndRetraces() {
    TWindow w;
    TForm1& f = *w.form;
    WriteAll(w.File("p.txt"), kProgram);
    w.script->OpenNames.push_back(w.File("p.txt"));
    f.BitBtn1Click();
    f.SpeedButton1->setChecked(true);
    f.SpeedButton2->setChecked(true);
    TForm1Probe::TraceDrawn(f) = 0;
    f.BitBtn3Click();
    QVERIFY(!f.SpeedButton1->isChecked());
    QVERIFY(!f.SpeedButton2->isChecked());
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
  }

  void exitAsksFirst() {
    TWindow w;
    TForm1& f = *w.form;
    // The first answer, 7, leaves the window open after the prompt. The second, 6, answers the
    // prompt raised by Esc, and the window closes.
    w.script->Answers = {7, 6};
    f.BitBtn2Click();
    QCOMPARE(int(w.script->Messages.size()), 1);
    QCOMPARE(w.script->Messages[0].Text,
             QStringLiteral("Действительно хотите завершить работу?"));
    QCOMPARE(w.script->Messages[0].Caption,
             QStringLiteral("Подтвердите завершение"));
    QCOMPARE(w.script->Messages[0].Flags, 36);
    QVERIFY(f.isVisible());
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_Escape);  // Esc is the exit button
    QCOMPARE(int(w.script->Messages.size()), 2);
    QVERIFY(!f.isVisible());
  }

  // Closing by the window's own close box skips the exit prompt.
  void closeBoxAsksNothing() {
    TWindow w;
    w.form->close();
    QVERIFY(!w.form->isVisible());
    QVERIFY(w.script->Messages.empty());
  }

  // Both exit images start loaded. A move over the exit button switches to the hover image, a move
  // onto the name label keeps it, and only a move over the tool bar's free area switches back.
  void exitButtonHover() {
    TWindow w;
    TForm1& f = *w.form;
    QVERIFY(TForm1Probe::ExitNormalShown(f));
    QVERIFY(TForm1Probe::ExitHoverShown(f));
    // Builds a move event with no buttons at pos in the widget's own coordinates and delivers it
    // directly to that widget.
    auto move = [](QWidget* widget, QPoint pos) {
      QMouseEvent event(QEvent::MouseMove, QPointF(pos),
                        QPointF(widget->mapToGlobal(pos)), Qt::NoButton,
                        Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(widget, &event);
    };
    move(f.BitBtn2, f.BitBtn2->rect().center());
    QVERIFY(!TForm1Probe::ExitNormalShown(f));
    QVERIFY(TForm1Probe::ExitHoverShown(f));
    QCOMPARE(f.BitBtn2->icon().pixmap(16, 16).toImage().size(), QSize(16, 16));
    // The free area of the tool bar, between the name label and the exit.
    const QPoint free_spot(f.BitBtn2->geometry().left() - 4,
                           f.Panel1->height() / 2);
    // The spot 4 pixels left of the exit button and half way down the panel must hit no child;
    // otherwise the move would not be over free area.
    QVERIFY(f.Panel1->childAt(free_spot) == nullptr);
    move(f.Label1, QPoint(1, 1));  // the name label is not free area
    QVERIFY(TForm1Probe::ExitHoverShown(f));
    move(f.Panel1, free_spot);
    QVERIFY(TForm1Probe::ExitNormalShown(f));
    QVERIFY(!TForm1Probe::ExitHoverShown(f));
  }

  // ------------------------------------------------------------ saving

  void saveRefusedInEditMode() {
    // In edit mode the save is refused with an error message, and no save dialog opens.
    TWindow w;
    w.form->SpeedButton1->setChecked(true);
    w.form->BitBtn4Click();
    QCOMPARE(int(w.script->Messages.size()), 1);
    QCOMPARE(
        w.script->Messages[0].Text,
        QStringLiteral("Отмените редактирование.\n\rЗатем сохраните файл."));
    QCOMPARE(w.script->Messages[0].Caption, QStringLiteral("Ошибка"));
    QVERIFY(w.script->SaveSpecs.empty());
  }

  void saveCancelledOrNamelessOrDeclined() {
    TWindow w;
    TForm1& f = *w.form;
    // No name is scripted, so the save dialog is cancelled and nothing is said.
    f.BitBtn4Click();  // cancel
    QVERIFY(w.script->Messages.empty());
    QCOMPARE(int(w.script->SaveSpecs.size()), 1);
    const TFileDialogSpec& spec = w.script->SaveSpecs[0];
    QCOMPARE(spec.Title, QStringLiteral("Сохранить как текстовый файл"));
    QCOMPARE(spec.Folder, w.folder);
    QVERIFY(spec.DefaultSuffix.isEmpty());
    QCOMPARE(spec.Filters.size(), 2);
    QVERIFY(spec.Filters[0].startsWith(QStringLiteral("Text Files (*.TXT)")));
    QVERIFY(spec.Filters[1].startsWith(QStringLiteral("Все файлы")));

    // An empty name is reported.
    w.script->SaveNames.push_back(QString());
    f.BitBtn4Click();
    QVERIFY(w.Shown(QStringLiteral("Имя файла не задано"),
                    QStringLiteral("Внимание"), 48));

    const QString name = w.File("out");
    w.script->SaveNames.push_back(name);
    // A real name, but the write prompt is answered 7, so the file is never created.
    w.script->Answers.push_back(7);
    f.BitBtn4Click();
    QVERIFY(w.Shown(QStringLiteral("Вы желаете текст\n\rзаписать в файл\n\r") +
                        name + QStringLiteral(" ?"),
                    QStringLiteral("Подтвердите запись в файл"), 36));
    QVERIFY(!QFile::exists(name));
  }

  // Opens a file whose first line holds non-ASCII bytes, adds a hand edit, and saves over a longer
  // old file. The result must be exactly the window text encoded as bytes, each line ending in
  // CRLF, with nothing of the old contents left.
  void saveWritesWindowTextAsCp1251WithCrLf() {
    TWindow w;
    TForm1& f = *w.form;
    WriteAll(w.File("p.txt"),
             "N1 G90 (\xCF\xEB\xE0\xF1\xF2\xE8\xED\xE0)\nN2 M30");
    w.script->OpenNames.push_back(w.File("p.txt"));
    f.BitBtn1Click();
    // An edit by hand is saved as the window holds it.
    f.RichEdit1->setReadOnly(false);
    f.RichEdit1->appendPlainText(QStringLiteral("N3 (ручная правка)"));
    f.RichEdit1->setReadOnly(true);
    const QString name = w.File("out");  // no extension is added
    // The old contents are longer than the new text, so any leftover tail would show in the
    // comparison.
    WriteAll(name, "old contents that are longer than the new ones ........");
    w.script->SaveNames.push_back(name);
    w.script->Answers.push_back(6);
    f.BitBtn4Click();
    QCOMPARE(ReadAll(name),
             QByteArray(
                 "N1 G90 (\xCF\xEB\xE0\xF1\xF2\xE8\xED\xE0)\r\nN2 M30\r\n"
                 "N3 (\xF0\xF3\xF7\xED\xE0\xFF \xEF\xF0\xE0\xE2\xEA\xE0)\r\n"));
    QCOMPARE(int(w.script->Messages.size()), 1);
    // The focus returns to the program text whenever the window is active, and the text stays
    // read-only.
    QVERIFY(f.RichEdit1->hasFocus() || !f.isActiveWindow());
    QVERIFY(f.RichEdit1->isReadOnly());
  }

  void editedByKeysAndSavedRoundTrip() {
    TWindow w;
    TForm1& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    WriteAll(w.File("p.iso"), kProgram);
    w.script->OpenNames.push_back(w.File("p.iso"));
    f.BitBtn1Click();
    // Edit mode makes the text writable and gives it the focus.
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);  // edit mode
    QVERIFY(!f.RichEdit1->isReadOnly());
    QVERIFY(f.RichEdit1->hasFocus());
    // Line 5 "N5 G1 X10 Y10" becomes "N5 G1 X12 Y10", a comment line is
    // added after it, two characters taken away are given back by undo.
    f.RichEdit1->SetCaret({4, 8});
    QTest::keyClick(f.RichEdit1, Qt::Key_Delete);
    QTest::keyClicks(f.RichEdit1, QStringLiteral("2"));
    QTest::keyClick(f.RichEdit1, Qt::Key_End);
    QTest::keyClick(f.RichEdit1, Qt::Key_Return);
    for (const QChar c : QStringLiteral("(Рез)")) {
      // Each character goes as a key press with no key code, carrying only its text.
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(f.RichEdit1, &key);
    }
    QTest::keyClick(f.RichEdit1, Qt::Key_Backspace);
    QTest::keyClick(f.RichEdit1, Qt::Key_Backspace);
    QTest::keyClick(f.RichEdit1, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(f.RichEdit1, Qt::Key_Z, Qt::ControlModifier);
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);  // edit mode off
    const QString name = w.File("saved.iso");
    w.script->SaveNames.push_back(name);
    w.script->Answers.push_back(6);
    f.BitBtn4Click();
    QCOMPARE(ReadAll(name),
             QByteArray("N1 G90\r\nN2 G0 X0 Y0\r\nN3 M3\r\nN4 G1 X10 Y0 "
                        "F600\r\nN5 G1 X12 Y10\r\n(\xD0\xE5\xE7)\r\n"
                        "N6 M5\r\nN7 M30\r\n"));
    // Opened again, the saved file shows the same text.
    const QString shown = f.RichEdit1->toPlainText();
    // Reopening the saved file must give the same shown text, so the save's encoding and line ends
    // read back unchanged.
    w.script->OpenNames.push_back(name);
    f.BitBtn1Click();
    QCOMPARE(f.RichEdit1->toPlainText(), shown);
  }

  void saveFailureReportsAndKeepsState() {
    TWindow w;
    TForm1& f = *w.form;
    WriteAll(w.File("p.txt"), kProgram);
    w.script->OpenNames.push_back(w.File("p.txt"));
    f.BitBtn1Click();
    WriteAll(w.File("plain"), "a regular file");
    // plain is a regular file, so this path cannot be created, and the failure carries ENOTDIR.
    const QString name = w.File("plain/out.txt");  // a path through a file
    w.script->SaveNames.push_back(name);
    w.script->Answers.push_back(6);
    const QString text = f.RichEdit1->toPlainText();
    f.BitBtn4Click();
    // The prescribed message, then the system's reason.
    QVERIFY(
        w.Shown(QStringLiteral("Не могу открыть файл :\n\r") + name +
                    QStringLiteral("\n\rнельзя создать файл в этой папке: ") +
                    QString::fromStdString(SystemReason(ENOTDIR)),
                QStringLiteral("Внимание"), 48));
    // The program text, the drawing and the blocking file are all left as they were.
    QCOMPARE(f.RichEdit1->toPlainText(), text);
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    QCOMPARE(ReadAll(w.File("plain")), QByteArray("a regular file"));
  }

  // ------------------------------------------------------------ help

  void instructionsNotFound() {
    TWindow w;
    w.form->SpeedButton3Click();
    const QString path = w.File("KERFLOW.DOC");
    QCOMPARE(int(w.script->Messages.size()), 1);
    QCOMPARE(w.script->Messages[0].Text, QStringLiteral("Файл\n\r") + path +
                                             QStringLiteral("\n\rне найден."));
    QCOMPARE(w.script->Messages[0].Caption, QStringLiteral("Внимание"));
    QCOMPARE(w.script->Messages[0].Flags, 48);
    QVERIFY(w.script->OpenedDocuments.empty());
  }

  // Each row scripts the document opener's return code and the expected message, with %1 standing
  // for the document path. 42 expects no message, while 0, 1, 2 and 31 each give their own text.
  void instructionsOpenerResults_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");  // empty: no message
    QTest::newRow("success") << 42 << QString();
    QTest::newRow("code 1")
        << 1 << QStringLiteral("Ошибка при открытии файла :\n\r%1");
    QTest::newRow("code 31")
        << 31
        << QStringLiteral(
               "Ошибка при открытии файла :\n\r%1\n\rНет приложения, "
               "связанного с файлом указанного типа, или нет файла, "
               "связанного с указанной операцией.");
    QTest::newRow("code 0")
        << 0
        << QStringLiteral(
               "Ошибка при открытии файла :\n\r%1\n\rСистеме не хватает "
               "памяти,\n\rвыполняемый файл испорчен или\n\rпроизошло "
               "ошибочное перераспределение памяти.");
    QTest::newRow("code 2")
        << 2
        << QStringLiteral(
               "Ошибка при открытии файла :\n\r%1\n\rФайл не найден.");
  }
  void instructionsOpenerResults() {
    QFETCH(int, code);
    QFETCH(QString, expected);
    TWindow w;
    // A document is written so that the file check passes and the opener is reached.
    WriteAll(w.File("KERFLOW.DOC"), "{\\rtf1 }");
    w.script->DocumentResult = code;
    w.form->SpeedButton3Click();
    QCOMPARE(int(w.script->OpenedDocuments.size()), 1);
    QCOMPARE(w.script->OpenedDocuments[0], w.File("KERFLOW.DOC"));
    if (expected.isEmpty()) {
      QVERIFY(w.script->Messages.empty());
    } else {
      QCOMPARE(int(w.script->Messages.size()), 1);
      QCOMPARE(w.script->Messages[0].Text, expected.arg(w.File("KERFLOW.DOC")));
      QCOMPARE(w.script->Messages[0].Caption, QStringLiteral("Внимание"));
    }
  }

  void aboutWindowFromButtonAndSizeLabel() {
    TWindow w;
    TForm1& f = *w.form;
    int seen = 0;
    bool tab_hidden_each_time = true;
    // Runs while the modal about window is up. It must find that window active, with tab sheet 3
    // hidden on arrival. A double click on the static text shows the tab, and the window's button
    // then closes it.
    auto inspect = [&] {
      auto* about = qobject_cast<TForm12*>(QApplication::activeModalWidget());
      QVERIFY(about);
      ++seen;
      if (about->TabSheet3Visible()) tab_hidden_each_time = false;
      QCOMPARE(about->windowTitle(),
               QStringLiteral("         ИНФОРМАЦИЯ  К  РАЗМЫШЛЕНИЮ"));
      about->StaticText1DblClick();  // shown now; the next window hides it
      QVERIFY(about->TabSheet3Visible());
      about->BitBtn1->click();
    };
    // The single shot fires inside the modal loop of the next call, so inspect acts on the open
    // about window. It is queued again before the size label's double click.
    QTimer::singleShot(0, &f, inspect);
    f.SpeedButton4Click();
    QTimer::singleShot(0, &f, inspect);
    f.Label3DblClick();
    QCOMPARE(seen, 2);
    // The tab shown in the first about window is hidden again in the second.
    QVERIFY(tab_hidden_each_time);
  }
};

// QTEST_MAIN builds the QApplication and runs every slot. The moc include supplies the Q_OBJECT
// code for a class defined in a .cpp file.
QTEST_MAIN(TestForm1)
#include "form1_test.moc"
