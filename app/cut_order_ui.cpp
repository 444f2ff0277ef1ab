// The window's part of cut-ready order: the button that offers the
// drawing's layers to leave out, and the line with the figures of the last
// conversion in cut-ready order.
#include <QBoxLayout>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "app/layer_pick.h"
#include "app/unit1.h"
#include "convert/cut_order/layer_names.h"
#include "convert/cut_order/report_text.h"
#include "convert/units.h"
#include "platform/cp1251.h"
#include "platform/settings.h"

namespace kerflow {

void TForm1::AddCutOrderControls(QWidget* parent, QBoxLayout* layout) {
  LayersButton = new QPushButton(QStringLiteral("Слои…"), parent);
  LayersButton->setObjectName(QStringLiteral("LayersButton"));
  LayersButton->setToolTip(
      QStringLiteral("Выбрать слои чертежа, которые не режутся"));
  layout->addWidget(LayersButton);
  UpdateLayersButton();
  connect(CutOrderBox, &QCheckBox::toggled, this,
          [this] { UpdateLayersButton(); });
  connect(LayersButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { LayersButtonClick(); }); });

  CutOrderLabel = new QLabel(parent);
  CutOrderLabel->setObjectName(QStringLiteral("CutOrderLabel"));
  CutOrderLabel->setWordWrap(true);
  CutOrderLabel->hide();
  layout->addWidget(CutOrderLabel);
}

void TForm1::LayersButtonClick() {
  if (Busy()) return;
  QStringList drawing_layers;
  const bool drawing = !DxfFile.empty() &&
                       QFileInfo(QFile::decodeName(DxfFile.c_str())).isFile();
  if (drawing) {
    for (const std::string& name : DrawingLayerNames(DxfFile))
      drawing_layers.push_back(QString::fromStdString(Cp1251ToUtf8(name)));
  }
  QStringList skipped;
  for (const std::string& name : SplitLayerList(skip_layers_))
    skipped.push_back(QString::fromStdString(Cp1251ToUtf8(name)));
  const std::optional<QStringList> picked =
      dialogs_->PickLayers(this, LayerRows(drawing_layers, skipped));
  if (!picked) return;
  std::string list;
  for (const QString& name : *picked) {
    if (!list.empty()) list += ',';
    list += Utf8ToCp1251(name.toStdString());
  }
  skip_layers_ = list;
}

void TForm1::ShowCutOrderFigures(const TConvertReport& report) {
  // The scale a drawing in other units was read at, then the figures of
  // cut-ready order, and those of cutting to size.
  std::string text = UnitsSummary(report.Units);
  std::string warning;
  if (report.CutOrdered) {
    if (!text.empty()) text += '\n';
    text += CutOrderSummary(report.CutOrder);
    if (report.CutOrder.Kerf.Kerf > 0)
      text += '\n' + KerfSummary(report.CutOrder);
    warning = SkippedLayersWarning(report.CutOrder);
  }
  SkippedLayersNote->setText(QString::fromStdString(warning));
  SkippedLayersNote->setVisible(!warning.empty());
  if (text.empty()) {
    CutOrderLabel->hide();
    return;
  }
  CutOrderLabel->setText(QString::fromStdString(text));
  CutOrderLabel->show();
}

}  // namespace kerflow
