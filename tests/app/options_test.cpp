// The operator's conversion options in the window, and what the window says
// about geometry a standard conversion leaves out.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "form1_probe.h"
#include "scripted_dialogs.h"
#include "window_harness.h"

using namespace kerflow;

namespace {

// A window with a folder of its own and a scripted operator; shown once the
// test has laid its files there.
struct TOptionsWindow : window_test::TWindow {
  TOptionsWindow() : TWindow(TNotYet{}) {}
  void Write(const char* name, const QByteArray& bytes) const {
    window_test::WriteAll(File(QString::fromLatin1(name)), bytes);
  }
  QByteArray Read(const char* name) const {
    return window_test::ReadAll(File(QString::fromLatin1(name)));
  }
};

std::string WholeProgram(TForm1& form) {
  return TForm1Probe::Lines(form).TextWithCrLf();
}

}  // namespace

class TestOptions : public QObject {
  Q_OBJECT

 private slots:
  void optionsAreOffAtFirstStartAndLeaveTheFileStandard() {
    TOptionsWindow w;
    w.Open();
    QVERIFY(!w.form->FullGeometryBox->isChecked());
    QVERIFY(!w.form->CutOrderBox->isChecked());
    w.Close();
    QVERIFY(!w.Read("Parvolin.ini").contains("OPTIONS"));
  }

  void optionsAreKeptInTheSettingsFile() {
    TOptionsWindow w;
    w.Write("Parvolin.ini",
            "[OPTIONS]\r\nFullGeometry=1\r\nSkipLayers=HELPER,DIM\r\n");
    w.Open();
    QVERIFY(w.form->FullGeometryBox->isChecked());
    QVERIFY(!w.form->CutOrderBox->isChecked());
    w.form->FullGeometryBox->setChecked(false);
    w.form->CutOrderBox->setChecked(true);
    w.Close();
    const QByteArray ini = w.Read("Parvolin.ini");
    QVERIFY2(ini.contains("FullGeometry=0\r\n"), ini.constData());
    QVERIFY(ini.contains("CutOrder=1\r\n"));
    QVERIFY(ini.contains("SkipLayers=HELPER,DIM\r\n"));
  }

  // A drawing in inches: told as read, then, with "Единицы чертежа"
  // ticked, cut at 25.4 times its numbers, and the choice kept.
  void aDrawingInInchesIsScaledWhenTheOperatorSaysSo() {
    TOptionsWindow w;
    w.Write("inch.dxf",
            "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n1\n11\n2\n21\n1\n"
            "0\nENDSEC\n0\nEOF\n");
    w.Open();
    QVERIFY(!w.form->UnitsBox->isChecked());
    w.script->OpenNames.push_back(w.File("inch.dxf"));
    w.form->BitBtn1Click();
    QCOMPARE(int(w.script->Messages.size()), 1);
    QVERIFY(w.script->Messages[0].Text.contains(QStringLiteral("дюймы")));
    QVERIFY(WholeProgram(*w.form).find("X2 Y1") != std::string::npos);

    w.form->UnitsBox->setChecked(true);
    w.script->OpenNames.push_back(w.File("inch.dxf"));
    w.form->BitBtn1Click();
    QVERIFY(WholeProgram(*w.form).find("X50.8 Y25.4") != std::string::npos);
    QVERIFY(w.form->CutOrderLabel->text().contains(QStringLiteral("25.4")));
    w.Close();
    QVERIFY(w.Read("Parvolin.ini").contains("Units=drawing\r\n"));
    w.Open();
    QVERIFY(w.form->UnitsBox->isChecked());
  }

  // Told once, after the conversion and before the trace, with the
  // program still converted, traced and drawn.
  void leftOutGeometryIsToldBeforeTheTrace() {
    TOptionsWindow w;
    w.Write("part.dxf",
            "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n1\n11\n20\n21\n1\n"
            "0\nSPLINE\n70\n8\n0\nELLIPSE\n10\n0\n0\nENDSEC\n0\nEOF\n");
    w.Open();
    int drawn_when_told = -1;
    w.script->OnMessage = [&](const TShownMessage&) {
      drawn_when_told = TForm1Probe::TraceDrawn(*w.form);
    };
    w.script->OpenNames.push_back(w.File("part.dxf"));
    w.form->BitBtn1Click();
    QCOMPARE(int(w.script->Messages.size()), 1);
    const TShownMessage& told = w.script->Messages[0];
    QCOMPARE(told.Caption, QStringLiteral("Внимание"));
    QCOMPARE(told.Flags, 48);
    QVERIFY(told.Text.contains(QStringLiteral("сплайны (SPLINE): 1")));
    QVERIFY(told.Text.contains(QStringLiteral("эллипсы (ELLIPSE): 1")));
    QCOMPARE(drawn_when_told, 0);
    QCOMPARE(TForm1Probe::TraceDrawn(*w.form), 1);
    QVERIFY(TForm1Probe::LineTableCount(*w.form) > 0);
  }
};

QTEST_MAIN(TestOptions)
#include "options_test.moc"
