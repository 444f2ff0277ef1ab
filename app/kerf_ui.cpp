// The window's part of cutting parts to size: the kerf, lead-in and
// lead-out fields under the delays. They take millimetres as the delay
// fields take seconds (a decimal number with "."), refuse what they cannot
// take with a message naming the range, and keep the value last taken. The
// settings file keeps them in [OPTIONS] (platform/settings.h).
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/unit1.h"
#include "platform/cp1251.h"
#include "platform/settings.h"

namespace kerflow {

namespace {

QString LengthRefusal(const char* which, double max, const char* note) {
  return QStringLiteral(
             "Ошибка ввода %1.\n\rВводится число мм по формату x.xx от 0 "
             "до %2%3.")
      .arg(QString::fromUtf8(which))
      .arg(max)
      .arg(QString::fromUtf8(note));
}

std::string ToCp1251(const QString& s) { return Utf8ToCp1251(s.toStdString()); }

}  // namespace

void TForm1::AddKerfControls(QWidget* parent, QGridLayout* inputs,
                             int first_row) {
  const auto add = [&](const char* name, const char* label_name,
                       const QString& caption, const QString& hint,
                       const QString& text, QLabel*& label, QLineEdit*& edit,
                       int row) {
    label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(label_name));
    label->setToolTip(hint);
    edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setToolTip(hint);
    inputs->addWidget(label, row, 0);
    inputs->addWidget(edit, row, 1);
    edit->installEventFilter(this);
  };
  add("KerfEdit", "KerfLabel", QStringLiteral("Ширина реза (мм)"),
      QStringLiteral("Ширина реза (мм): детали режутся в размер, с подводом "
                     "и отводом; 0 - резать по линии чертежа"),
      good_kerf_text_, KerfLabel, KerfEdit, first_row);
  add("LeadInEdit", "LeadInLabel", QStringLiteral("Длина подвода (мм)"),
      QStringLiteral("Длина подвода (мм) от врезки в отходе до контура"),
      good_lead_in_text_, LeadInLabel, LeadInEdit, first_row + 1);
  add("LeadOutEdit", "LeadOutLabel", QStringLiteral("Длина отвода (мм)"),
      QStringLiteral("Длина отвода (мм) в отход; 0 - без отвода"),
      good_lead_out_text_, LeadOutLabel, LeadOutEdit, first_row + 2);
}

TForm1::TLengthField TForm1::LengthField(QLineEdit* edit) {
  if (edit == KerfEdit) {
    return {KerfEdit, &ParseKerfText, &Kerf, &good_kerf_text_, "ширины реза"};
  }
  if (edit == LeadInEdit) {
    return {LeadInEdit, &ParseLeadText, &LeadIn, &good_lead_in_text_,
            "длины подвода"};
  }
  return {LeadOutEdit, &ParseLeadText, &LeadOut, &good_lead_out_text_,
          "длины отвода"};
}

void TForm1::LengthFieldExit(QLineEdit* edit) {
  const TLengthField field = LengthField(edit);
  if (const auto value = field.Parse(ToCp1251(edit->text()))) {
    *field.Value = *value;
    *field.GoodText = edit->text();
    edit->setModified(false);
    UpdateLayersButton();
    return;
  }
  // The field shows the value still in force, for the operator to correct.
  edit->setText(*field.GoodText);
  edit->setModified(false);
  RefuseField(edit, edit == KerfEdit
                        ? LengthRefusal(field.Refusal, kMaxKerf,
                                        "; 0 - резать по линии чертежа")
                        : LengthRefusal(field.Refusal, kMaxLead, ""));
  edit->selectAll();
}

void TForm1::KerfEditExit() { LengthFieldExit(KerfEdit); }
void TForm1::LeadInEditExit() { LengthFieldExit(LeadInEdit); }
void TForm1::LeadOutEditExit() { LengthFieldExit(LeadOutEdit); }

void TForm1::SetLengthField(QLineEdit* edit, const std::string& text) {
  const TLengthField field = LengthField(edit);
  const auto value = field.Parse(text);
  if (!value) return;
  *field.Value = *value;
  *field.GoodText = QString::fromStdString(Cp1251ToUtf8(text));
  edit->setText(*field.GoodText);
  edit->setModified(false);
  UpdateLayersButton();
}

void TForm1::TakeTypedLengths() {
  // As the delays: a value typed but never taken because its field's exit
  // went unnoticed is taken now; a refused one stays refused.
  for (QLineEdit* edit : {KerfEdit, LeadInEdit, LeadOutEdit}) {
    if (!edit->isModified()) continue;
    const TLengthField field = LengthField(edit);
    if (const auto value = field.Parse(ToCp1251(edit->text()))) {
      *field.Value = *value;
      *field.GoodText = edit->text();
      edit->setModified(false);
    }
  }
  UpdateLayersButton();
}

std::string TForm1::LengthText(QLineEdit* edit) {
  const TLengthField field = LengthField(edit);
  const std::string typed = ToCp1251(edit->text());
  return field.Parse(typed) ? typed : ToCp1251(*field.GoodText);
}

void TForm1::UpdateLayersButton() {
  // A kerf cuts in cut-ready order, whose layers may be left out.
  if (LayersButton != nullptr)
    LayersButton->setEnabled(CutOrderBox->isChecked() || Kerf > 0);
}

}  // namespace kerflow
