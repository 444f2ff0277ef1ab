/*
 * Builds the rows of the layer dialog from the drawing's layer names and the skipped names, and
 * shows them as a check list whose ticked names come back on OK. SameLayer, Holds and LayerRows
 * share one test of sameness: SameLayerName on the CP1251 forms of both names.
 */
#include "app/layer_pick.h"

#include "app/dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "convert/cut_order/layer_filter.h"
#include "platform/cp1251.h"

namespace kerflow {
namespace {

bool SameLayer(const QString& a, const QString& b) {
  return SameLayerName(Utf8ToCp1251(a.toStdString()),
                       Utf8ToCp1251(b.toStdString()));
}

// A linear scan, so building the rows grows with the square of the layer count.
bool Holds(const QList<TLayerRow>& rows, const QString& name) {
  for (const TLayerRow& row : rows) {
    if (SameLayer(row.Name, name)) return true;
  }
  return false;
}

}  // namespace

QList<TLayerRow> LayerRows(const QStringList& drawing_layers,
                           const QStringList& skipped) {
  QList<TLayerRow> rows;
  for (const QString& name : drawing_layers) {
    // A second spelling of a listed layer is dropped; the first spelling seen names the row and is
    // what the dialog returns.
    if (Holds(rows, name)) continue;
    TLayerRow row{name, false};
    for (const QString& s : skipped)
      row.Skipped = row.Skipped || SameLayer(s, name);
    rows.push_back(row);
  }
  // Skipped names the drawing lacks stay as ticked rows, so they are not lost on OK; blank ones
  // are left out. E.g. drawing {A, B} and skipped {B, C, " "} give A unticked, B ticked, C ticked.
  for (const QString& s : skipped) {
    if (!s.trimmed().isEmpty() && !Holds(rows, s)) rows.push_back({s, true});
  }
  return rows;
}

std::optional<QStringList> RunLayerPickDialog(QWidget* owner,
                                              const QList<TLayerRow>& rows) {
  QDialog dialog(owner);
  dialog.setWindowTitle(QStringLiteral("Слои чертежа"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("Отмеченные слои не режутся:")));
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("LayerList"));
  // Rows tall enough for the whole check box and a gap between two boxes:
  // the list's own rows are as tall as the text, which cuts the boxes off.
  const int row_height =
      std::max(list->fontMetrics().height(),
               list->style()->pixelMetric(QStyle::PM_IndicatorHeight)) +
      6;
  for (const TLayerRow& row : rows) {
    auto* item = new QListWidgetItem(row.Name, list);
    // Only enabled and checkable: a row can be ticked but not selected or edited.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(row.Skipped ? Qt::Checked : Qt::Unchecked);
    // E.g. a 16-pixel font and a 13-pixel indicator give 22-pixel rows.
    item->setSizeHint(QSize(0, row_height));
  }
  layout->addWidget(list);
  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog,
                   &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog,
                   &QDialog::reject);
  layout->addWidget(buttons);
  // Cancel gives nullopt, while OK with nothing ticked gives an empty list; the list belongs to
  // the dialog, which lives until return.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  QStringList picked;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->checkState() == Qt::Checked)
      picked.push_back(list->item(i)->text());
  }
  return picked;
}

std::optional<QStringList> TDialogs::PickLayers(QWidget* owner,
                                                const QList<TLayerRow>& rows) {
  return RunLayerPickDialog(owner, rows);
}

}  // namespace kerflow
