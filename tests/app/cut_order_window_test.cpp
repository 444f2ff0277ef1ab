// Cut-ready order in the window: the layer dialog offered while the option
// is on, the layers picked kept and left out, and the figures of the
// conversion shown under the option boxes.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/unit1.h"
#include "scripted_dialogs.h"
#include "window_harness.h"

using namespace kerflow;

namespace {

// A square of four lines drawn backwards on layer CUT, and a line far off
// on layer Helper.
const char kDrawing[] =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
    "0\nLAYER\n2\nCUT\n0\nLAYER\n2\nHelper\n0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nCUT\n10\n20\n20\n10\n11\n10\n21\n10\n"
    "0\nLINE\n8\nCUT\n10\n20\n20\n20\n11\n20\n21\n10\n"
    "0\nLINE\n8\nCUT\n10\n10\n20\n20\n11\n20\n21\n20\n"
    "0\nLINE\n8\nCUT\n10\n10\n20\n10\n11\n10\n21\n20\n"
    "0\nLINE\n8\nHelper\n10\n100\n20\n100\n11\n200\n21\n100\n"
    "0\nENDSEC\n0\nEOF\n";

// The window's folder and scripted operator, with the drawing laid there.
struct TWindow : window_test::TWindow {
  TWindow() : window_test::TWindow(TNotYet{}) {}
  QString Drawing() const {
    const QString path = File(QStringLiteral("square.dxf"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      file.write(kDrawing);
    return path;
  }
  QByteArray Settings() const {
    return window_test::ReadAll(File(QStringLiteral("Parvolin.ini")));
  }
};

}  // namespace

class TestCutOrderWindow : public QObject {
  Q_OBJECT

 private slots:
  void layersAreOfferedOnlyWhileTheOptionIsOn() {
    TWindow w;
    w.Open();
    QVERIFY(!w.form->LayersButton->isEnabled());
    w.form->CutOrderBox->setChecked(true);
    QVERIFY(w.form->LayersButton->isEnabled());
    w.form->CutOrderBox->setChecked(false);
    QVERIFY(!w.form->LayersButton->isEnabled());
  }

  void figuresShownAndPickedLayersLeftOut() {
    TWindow w;
    w.Open();
    w.form->CutOrderBox->setChecked(true);
    w.form->OpenFile(w.Drawing());
    QVERIFY(w.form->CutOrderLabel->isVisible());
    QVERIFY2(w.form->CutOrderLabel->text().startsWith(
                 QStringLiteral("Контуров: 2, врезок: 2, рез: 0.140 м")),
             qPrintable(w.form->CutOrderLabel->text()));

    w.script->LayerPicks.push_back(QStringList{QStringLiteral("Helper")});
    QTest::mouseClick(w.form->LayersButton, Qt::LeftButton);
    QCOMPARE(w.script->LayerRowsShown.size(), std::size_t{1});
    const QList<TLayerRow>& rows = w.script->LayerRowsShown[0];
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].Name, QStringLiteral("CUT"));
    QCOMPARE(rows[1].Name, QStringLiteral("Helper"));
    QVERIFY(!rows[1].Skipped);

    w.form->OpenFile(w.Drawing());
    QVERIFY2(w.form->CutOrderLabel->text().startsWith(
                 QStringLiteral("Контуров: 1, врезок: 1, рез: 0.040 м")),
             qPrintable(w.form->CutOrderLabel->text()));

    // A cancelled dialog keeps the list; the standard mode shows no figures.
    QTest::mouseClick(w.form->LayersButton, Qt::LeftButton);
    QVERIFY(w.script->LayerRowsShown[1][1].Skipped);
    w.form->CutOrderBox->setChecked(false);
    w.form->OpenFile(w.Drawing());
    QVERIFY(!w.form->CutOrderLabel->isVisible());
    w.form->close();
    QVERIFY2(w.Settings().contains("SkipLayers=Helper\r\n"),
             w.Settings().constData());
  }
};

QTEST_MAIN(TestCutOrderWindow)
#include "cut_order_window_test.moc"
