// The operator picks the layers that cut-ready order leaves out: a small
// dialog listing the drawing's layers with check boxes.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace kerflow {

// The rows of the dialog: the drawing's layers in their order, then the
// skipped layers the drawing does not hold, so that none is lost; a row is
// checked when its layer is skipped (names compared without regard to
// case).
struct TLayerRow {
  QString Name;
  bool Skipped = false;
};
QList<TLayerRow> LayerRows(const QStringList& drawing_layers,
                           const QStringList& skipped);

// Shows the dialog; the checked names, or nothing when the operator
// cancelled.
std::optional<QStringList> RunLayerPickDialog(QWidget* owner,
                                              const QList<TLayerRow>& rows);

}  // namespace kerflow
