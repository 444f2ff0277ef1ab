// The dialog in which the operator picks the layers cut-ready order leaves
// out: its rows, and what it returns when the operator checks a layer.
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "app/layer_pick.h"

using namespace kerflow;

// Checks LayerRows and RunLayerPickDialog. The dialog is modal and the call blocks until it
// closes, so each dialog test first queues a zero-delay single-shot timer. That timer fires inside
// the dialog's own event loop, finds the dialog as the active modal widget, inspects or changes
// its "LayerList" and then accepts or rejects it. A timer queued after the call would never run in
// time.
class LayerPickTest : public QObject {
  Q_OBJECT
 private slots:
  void RowsHoldTheDrawingsLayersAndEverySkippedOne() {
    // Names match regardless of case, Cyrillic included, and a row keeps the drawing's spelling:
    // "Helper" is marked skipped and the later "HELPER" gives no second row. "Осевые" matches
    // "ОСЕВЫЕ", and "DIM", which is skipped but not in the drawing, is added at the end, making 5
    // rows.
    const QList<TLayerRow> rows =
        LayerRows({"0", "Helper", "CUT", "HELPER", "Осевые"},
                  {"helper", "ОСЕВЫЕ", "DIM"});
    QCOMPARE(rows.size(), 5);
    const QStringList names = {"0", "Helper", "CUT", "Осевые", "DIM"};
    const QList<bool> skipped = {false, true, false, true, true};
    for (int i = 0; i < rows.size(); ++i) {
      QCOMPARE(rows[i].Name, names[i]);
      QCOMPARE(rows[i].Skipped, skipped[i]);
    }
  }

  void TheCheckedLayersComeBackOnOk() {
    const QList<TLayerRow> rows = {
        {"0", false}, {"HELPER", true}, {"CUT", false}};
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      auto* list = dialog->findChild<QListWidget*>("LayerList");
      QVERIFY(list != nullptr);
      // A row with Skipped set starts out checked.
      QCOMPARE(list->item(1)->checkState(), Qt::Checked);
      list->item(2)->setCheckState(Qt::Checked);
      dialog->accept();
    });
    const std::optional<QStringList> picked = RunLayerPickDialog(nullptr, rows);
    QVERIFY(picked.has_value());
    // The checked names come back in row order, not in the order they were ticked.
    QCOMPARE(*picked, QStringList({"HELPER", "CUT"}));
  }

  void EveryCheckBoxShowsWhole() {
    // The rows as the dialog lays them out, looked at before it is closed.
    int box = 0;
    QList<QRect> rows;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      if (auto* list = dialog->findChild<QListWidget*>("LayerList")) {
        box = list->style()->pixelMetric(QStyle::PM_IndicatorHeight);
        for (int i = 0; i < list->count(); ++i)
          rows.push_back(list->visualItemRect(list->item(i)));
      }
      dialog->reject();
    });
    RunLayerPickDialog(nullptr,
                       {{"0", false}, {"HELPER", true}, {"CUT", false}});
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < rows.size(); ++i) {
      // Each row must be at least the style's check-indicator height plus 4 px, and no row may
      // overlap the one above it.
      QVERIFY2(rows[i].height() >= box + 4,
               qPrintable(QString::number(rows[i].height())));
      if (i > 0) QVERIFY(rows[i].top() > rows[i - 1].bottom());
    }
  }

  void CancelReturnsNothing() {
    QTimer::singleShot(0, [] {
      if (auto* dialog =
              qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->reject();
    });
    // Cancel gives an empty optional even when a row is checked.
    QVERIFY(!RunLayerPickDialog(nullptr, {{"0", true}}).has_value());
  }
};

QTEST_MAIN(LayerPickTest)
#include "layer_pick_test.moc"
