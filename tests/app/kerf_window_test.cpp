// Parts to size in the window, driven with real keys and clicks: the kerf
// and lead fields refuse what they cannot take and are kept in the settings
// file and the presets, a kerf cuts in cut-ready order and its report is
// shown; a drawing in inches is offered scaling for this conversion; skipped
// layers that leave out most of the drawing are told in red. The leads of a
// program cut to size are drawn in their own colour, and at zoom "Рез"
// shows the kerf as a band about the path.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QWheelEvent>

#include "app/preview_zoom.h"
#include "platform/cp1251.h"
#include "preview/lead_rows.h"
#include "window_harness.h"

using namespace kerflow;
using namespace kerflow::window_test;

namespace {

// Types into a field as the operator does, and leaves it for another.
void TypeAndLeave(QLineEdit* field, const QString& text, QWidget* next) {
  QTest::mouseClick(field, Qt::LeftButton);
  QTRY_VERIFY(field->hasFocus());
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::mouseClick(next, Qt::LeftButton);
}

void ShowActive(TForm1& f) {
  f.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&f));
}

const QByteArray kInchDrawing =
    "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n1\n11\n2\n21\n1\n"
    "0\nSPLINE\n70\n8\n0\nENDSEC\n0\nEOF\n";

// A square of 10 mm on layer CUT, and what the layer HELPER adds.
QByteArray LayeredDrawing(double helper_length) {
  QByteArray d = "0\nSECTION\n2\nENTITIES\n";
  const auto line = [&](const char* layer, double x0, double y0, double x1,
                        double y1) {
    d += "0\nLINE\n8\n" + QByteArray(layer) + "\n10\n" +
         QByteArray::number(x0) + "\n20\n" + QByteArray::number(y0) + "\n11\n" +
         QByteArray::number(x1) + "\n21\n" + QByteArray::number(y1) + "\n";
  };
  line("CUT", 0, 0, 10, 0);
  line("CUT", 10, 0, 10, 10);
  line("CUT", 10, 10, 0, 10);
  line("CUT", 0, 10, 0, 0);
  line("HELPER", 0, 50, helper_length, 50);
  d += "0\nENDSEC\n0\nEOF\n";
  return d;
}

// Pixels of `colour` in a picture.
int CountColour(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
  return n;
}

// Pixels that are not the white of the background.
int CountInk(const QImage& image) {
  return image.width() * image.height() -
         CountColour(image, qRgb(255, 255, 255));
}

const QRgb kLead = QRgb(kPixelLead);

}  // namespace

class TestKerfWindow : public QObject {
  Q_OBJECT

 private slots:
  void lengthFieldsRefuseWhatTheyCannotTake_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString kerf = QStringLiteral(
        "Ошибка ввода ширины реза.\n\rВводится число мм по формату x.xx от 0 "
        "до 20; 0 - резать по линии чертежа.");
    const QString in = QStringLiteral(
        "Ошибка ввода длины подвода.\n\rВводится число мм по формату x.xx от "
        "0 до 100.");
    const QString out = QStringLiteral(
        "Ошибка ввода длины отвода.\n\rВводится число мм по формату x.xx от "
        "0 до 100.");
    QTest::newRow("kerf too wide") << "KerfEdit"
                                   << "20.5" << kerf;
    QTest::newRow("kerf negative") << "KerfEdit"
                                   << "-1" << kerf;
    QTest::newRow("kerf comma") << "KerfEdit"
                                << "1,5" << kerf;
    QTest::newRow("lead-in letters") << "LeadInEdit"
                                     << "abc" << in;
    QTest::newRow("lead-in too long") << "LeadInEdit"
                                      << "101" << in;
    QTest::newRow("lead-out negative") << "LeadOutEdit"
                                       << "-0.5" << out;
  }
  void lengthFieldsRefuseWhatTheyCannotTake() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TWindow w;
    TForm1& f = *w.form;
    ShowActive(f);
    auto* edit = f.findChild<QLineEdit*>(field);
    QVERIFY(edit);
    const QString before = edit->text();
    TypeAndLeave(edit, typed, f.Edit1);
    QCOMPARE(int(w.script->Messages.size()), 1);
    QCOMPARE(w.script->Messages[0].Text, message);
    QCOMPARE(w.script->Messages[0].Caption, QStringLiteral("Внимание"));
    QCOMPARE(w.script->Messages[0].Flags, 48);
    QCOMPARE(edit->text(), before);
    QTRY_VERIFY(edit->hasFocus());
    // The program is the standard one: no kerf was taken.
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QVERIFY(!f.CutOrderLabel->isVisible());
    // A refused text never reaches the settings file.
    edit->setText(typed);
    QVERIFY(f.close());
    w.form.reset();
    QVERIFY(!ReadAll(w.File("Parvolin.ini")).contains(typed.toUtf8()));
  }

  void aKerfCutsToSizeTellsItsFiguresAndIsKept() {
    TWindow w;
    TForm1& f = *w.form;
    ShowActive(f);
    QCOMPARE(f.KerfEdit->text(), QStringLiteral("0"));
    QCOMPARE(f.LeadInEdit->text(), QStringLiteral("3"));
    QCOMPARE(f.LeadOutEdit->text(), QStringLiteral("1"));
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    const QString standard = f.RichEdit1->toPlainText();
    QVERIFY(!f.CutOrderLabel->isVisible());
    QVERIFY(!f.LayersButton->isEnabled());

    // "1.5" typed with decimals, as the delays are: cut-ready order comes
    // on with it.
    TypeAndLeave(f.KerfEdit, QStringLiteral("1.5"), f.LeadOutEdit);
    QVERIFY(w.script->Messages.empty());
    QVERIFY(f.LayersButton->isEnabled());
    QVERIFY(!f.CutOrderBox->isChecked());
    TypeAndLeave(f.LeadOutEdit, QStringLiteral("0"), f.Edit1);
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    const QString sized = f.RichEdit1->toPlainText();
    QVERIFY(sized != standard);
    // The outer corners turn on arcs of half the kerf.
    QVERIFY(sized.contains(QStringLiteral(" G2")) ||
            sized.contains(QStringLiteral(" G3")));
    QVERIFY(f.CutOrderLabel->isVisible());
    const QString figures = f.CutOrderLabel->text();
    QVERIFY2(figures.contains(QStringLiteral("Ширина реза: 1.5 мм")),
             qPrintable(figures));
    QVERIFY(figures.contains(QStringLiteral("Контуров: ")));

    // Kept in the settings file and read at the next start.
    w.Restart();
    const QByteArray ini = ReadAll(w.File("Parvolin.ini"));
    QVERIFY2(ini.contains("[OPTIONS]"), ini.constData());
    QVERIFY(ini.contains("Kerf=1.5\r\n"));
    QVERIFY(ini.contains("LeadIn=3\r\n"));
    QVERIFY(ini.contains("LeadOut=0\r\n"));
    QCOMPARE(w.form->KerfEdit->text(), QStringLiteral("1.5"));
    QCOMPARE(w.form->LeadOutEdit->text(), QStringLiteral("0"));
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    w.form->BitBtn1Click();
    QCOMPARE(w.form->RichEdit1->toPlainText(), sized);

    // Back to 0: the drawn line, the standard program.
    ShowActive(*w.form);
    TypeAndLeave(w.form->KerfEdit, QStringLiteral("0"), w.form->Edit1);
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    w.form->BitBtn1Click();
    QCOMPARE(w.form->RichEdit1->toPlainText(), standard);
  }

  void leadsAreDrawnInTheirColourWhenCutToSize() {
    TWindow w;
    TForm1& f = *w.form;
    ShowActive(f);
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    QVERIFY(!w.ImageHasColour(kLead));

    TypeAndLeave(f.KerfEdit, QStringLiteral("1.5"), f.Edit1);
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    const int leads = CountColour(f.Image1->Picture(), kLead);
    QVERIFY(leads > 0);
    // Each lead is the first move after a jet-on word or the last before a
    // jet-off word, dwells aside.
    const auto& rows = TForm1Probe::LeadRows(f);
    const QStringList lines = f.RichEdit1->toPlainText().split('\n');
    const auto next_word = [&](qsizetype from, int step) {
      for (qsizetype i = from + step; i >= 0 && i < lines.size(); i += step)
        if (!lines[i].contains(QStringLiteral(" G4 "))) return lines[i];
      return QString();
    };
    int lead_rows = 0;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      if (!rows[r]) continue;
      ++lead_rows;
      const qsizetype line = TForm1Probe::LineTable(f)[r].LineNo - 1;
      QVERIFY(line > 0 && line + 1 < lines.size());
      QVERIFY2(next_word(line, -1).endsWith(QStringLiteral(" M3")) ||
                   next_word(line, 1).endsWith(QStringLiteral(" M5")),
               qPrintable(lines[line]));
    }
    QVERIFY(lead_rows > 0);

    // A contour picked on the drawing goes red; with the caret moved on, its
    // leads come back in their colour, not black.
    const QImage& picture = f.Image1->Picture();
    QPoint on_lead;
    for (int y = 0; y < picture.height() && on_lead.isNull(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if ((picture.pixel(x, y) & 0xFFFFFF) == (kLead & 0xFFFFFF)) {
          on_lead = QPoint(x, y);
          break;
        }
    QTest::mouseClick(f.Image1, Qt::LeftButton, Qt::NoModifier, on_lead);
    QVERIFY(TForm1Probe::HighlightContour(f) > 0);
    QVERIFY(CountColour(f.Image1->Picture(), kLead) < leads);
    // The caret goes to the first line, which draws nothing: the picked
    // contour goes back to its colours.
    f.RichEdit1->setFocus();
    QTest::keyClick(f.RichEdit1, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(TForm1Probe::HighlightContour(f), 0);
    QCOMPARE(TForm1Probe::HighlightLine(f), 1);
    QCOMPARE(CountColour(f.Image1->Picture(), kLead), leads);

    // Zoomed, the leads keep their colour; "Рез" lays the kerf under the
    // path, which covers more of the picture.
    auto* band =
        f.Image1->findChild<QCheckBox*>(QStringLiteral("KerfBandSwitch"));
    QVERIFY(band);
    QVERIFY(!band->isVisible());
    const QPointF at = QPointF(on_lead);
    QWheelEvent wheel(at, f.Image1->mapToGlobal(at), QPoint(),
                      QPoint(0, 120 * 8), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.Image1, &wheel);
    QVERIFY(f.Zoom().Zoomed());
    f.Zoom().RenderNow();
    const QImage& zoomed = f.Image1->ZoomedPicture();
    QVERIFY(CountColour(zoomed, kLead) > 0);
    const int ink = CountInk(zoomed);
    QVERIFY(band->isVisible());
    QVERIFY(!band->isChecked());
    QTest::mouseClick(band, Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, band->height() / 2));
    QVERIFY(band->isChecked());
    f.Zoom().RenderNow();
    QVERIFY(CountColour(zoomed, QRgb(kPixelBand)) > 0);
    QVERIFY2(
        CountInk(zoomed) > 2 * ink,
        qPrintable(QStringLiteral("%1 %2").arg(ink).arg(CountInk(zoomed))));
  }

  void aZoomWithoutKerfOffersNoBand() {
    TWindow w;
    TForm1& f = *w.form;
    ShowActive(f);
    w.script->OpenNames.push_back(Fixture("plate.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    f.Zoom().ZoomAbout(4.0, 100, 100);
    QVERIFY(f.Zoom().Zoomed());
    auto* band =
        f.Image1->findChild<QCheckBox*>(QStringLiteral("KerfBandSwitch"));
    QVERIFY(band);
    QVERIFY(!band->isVisible());
    band->setChecked(true);
    f.Zoom().RenderNow();
    QCOMPARE(CountColour(f.Image1->ZoomedPicture(), QRgb(kPixelBand)), 0);
  }

  void presetsFillTheKerfAndLeadsWhereTheyGiveThem() {
    TWindow w(false);
    WriteAll(
        w.File("Parvolin.ini"),
        "[PRESETS]\r\nSteel=450;1.5;0.5;2.2;5;3\r\nAlu=1200;0.5;0.2;;;\r\n");
    w.form->show();
    TForm1& f = *w.form;
    ShowActive(f);
    f.PresetBox->setFocus();
    QTRY_VERIFY(f.PresetBox->hasFocus());
    QTest::keyClick(f.PresetBox, Qt::Key_Down);
    QCOMPARE(f.PresetBox->currentText(), QStringLiteral("Steel"));
    QCOMPARE(f.KerfEdit->text(), QStringLiteral("2.2"));
    QCOMPARE(f.LeadInEdit->text(), QStringLiteral("5"));
    QCOMPARE(f.LeadOutEdit->text(), QStringLiteral("3"));
    QVERIFY(!f.PresetChangedLabel->isVisible());
    QTest::mouseClick(f.KerfEdit, Qt::LeftButton);
    f.KerfEdit->selectAll();
    QTest::keyClicks(f.KerfEdit, QStringLiteral("2"));
    QVERIFY(f.PresetChangedLabel->isVisible());
    QTest::keyClicks(f.KerfEdit, QStringLiteral(".20"));
    QVERIFY(!f.PresetChangedLabel->isVisible());
    // A preset without them leaves the kerf and the leads as they stand,
    // and a change there is no change of the preset.
    f.PresetBox->setFocus();
    QTest::keyClick(f.PresetBox, Qt::Key_Down);
    QCOMPARE(f.PresetBox->currentText(), QStringLiteral("Alu"));
    QCOMPARE(f.SpinEdit3->text(), QStringLiteral("1200"));
    QCOMPARE(f.KerfEdit->text(), QStringLiteral("2.20"));
    TypeAndLeave(f.KerfEdit, QStringLiteral("1"), f.Edit1);
    QVERIFY(!f.PresetChangedLabel->isVisible());
    // Saved from the fields: the kerf and the leads with them.
    w.script->TextAnswers.push_back(QStringLiteral("Alu 1"));
    QTest::mouseClick(f.PresetSaveButton, Qt::LeftButton);
    const QByteArray ini = ReadAll(w.File("Parvolin.ini"));
    QVERIFY2(ini.contains("Alu 1=1200;0.5;0.2;1;5;3\r\n"), ini.constData());
  }

  void aDrawingInInchesIsOfferedScalingForThisConversion() {
    TWindow w;
    TForm1& f = *w.form;
    WriteAll(w.File("inch.dxf"), kInchDrawing);
    // Да: scaled, told once with what it left out, the option unchanged.
    w.script->Answers = {kIdYes};
    w.script->OpenNames.push_back(w.File("inch.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(int(w.script->Messages.size()), 2);
    const TShownMessage& asked = w.script->Messages[0];
    QCOMPARE(asked.Flags, kMbQuestionYesNo);
    QCOMPARE(asked.Caption, QStringLiteral("Единицы чертежа"));
    QVERIFY(asked.Text.contains(QStringLiteral("дюймы")));
    QVERIFY(asked.Text.contains(QStringLiteral("1 x 0")));
    QVERIFY(asked.Text.contains(QStringLiteral("25.4 x 0")));
    QVERIFY(asked.Text.endsWith(
        QStringLiteral("Масштабировать чертёж в миллиметры?")));
    QVERIFY(w.script->Messages[1].Text.contains(QStringLiteral("SPLINE")));
    QVERIFY(f.RichEdit1->toPlainText().contains(QStringLiteral("X50.8 Y25.4")));
    QCOMPARE(TForm1Probe::TraceDrawn(f), 1);
    QVERIFY(f.CutOrderLabel->text().contains(QStringLiteral("масштаб 25.4")));
    QVERIFY(!f.UnitsBox->isChecked());
    // Нет: the numbers as millimetres.
    w.script->Messages.clear();
    w.script->Answers = {kIdNo};
    w.script->OpenNames.push_back(w.File("inch.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(int(w.script->Messages.size()), 2);
    QVERIFY(f.RichEdit1->toPlainText().contains(QStringLiteral("X2 Y1")));
    QVERIFY(f.CutOrderLabel->text().contains(QStringLiteral("без пересчёта")));
    w.Restart();
    QVERIFY(!ReadAll(w.File("Parvolin.ini")).contains("Units="));
    // With "Единицы чертежа" ticked nothing is asked; the scale is told.
    w.form->UnitsBox->setChecked(true);
    w.script->Messages.clear();
    w.script->OpenNames.push_back(w.File("inch.dxf"));
    w.form->BitBtn1Click();
    QCOMPARE(int(w.script->Messages.size()), 2);
    QCOMPARE(w.script->Messages[0].Flags, kMbExclamationOk);
    QVERIFY(w.script->Messages[0].Text.contains(QStringLiteral("пересчитан")));
  }

  void skippedLayersThatLeaveOutMostAreToldInRed() {
    TWindow w(false);
    WriteAll(w.File("Parvolin.ini"),
             "[OPTIONS]\r\nCutOrder=1\r\nSkipLayers=helper\r\n");
    WriteAll(w.File("some.dxf"), LayeredDrawing(30));
    WriteAll(w.File("most.dxf"), LayeredDrawing(50));
    w.form->show();
    TForm1& f = *w.form;
    w.script->OpenNames.push_back(w.File("some.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QVERIFY(!f.SkippedLayersNote->isVisible());
    w.script->OpenNames.push_back(w.File("most.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QVERIFY(f.SkippedLayersNote->isVisible());
    QCOMPARE(f.SkippedLayersNote->text(),
             QStringLiteral("Пропущенные слои оставили без резки больше "
                            "половины чертежа (0.050 м из 0.090 м): HELPER "
                            "(0.050 м)"));
    QCOMPARE(f.SkippedLayersNote->palette().color(QPalette::WindowText),
             QColor(200, 0, 0));
    // Nothing left: said so.
    WriteAll(w.File("none.dxf"),
             "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nHelper\n10\n0\n20\n0\n11\n"
             "5\n21\n0\n0\nENDSEC\n0\nEOF\n");
    w.script->OpenNames.push_back(w.File("none.dxf"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.SkippedLayersNote->text(),
             QStringLiteral("Пропущенные слои не оставили ничего для резки: "
                            "Helper (0.005 м)"));
    // A program text has no layers: the note goes.
    WriteAll(w.File("part.iso"), kProgram);
    w.script->OpenNames.push_back(w.File("part.iso"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QVERIFY(!f.SkippedLayersNote->isVisible());
  }
};

QTEST_MAIN(TestKerfWindow)
#include "kerf_window_test.moc"
