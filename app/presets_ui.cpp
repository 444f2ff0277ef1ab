// The window's material presets: a shop cuts the same few materials every
// day, and a preset fills the working speed, both delays, the kerf and the
// leads at once (the kerf and the leads where it gives them). The list sits
// under the speed and delay fields; a field changed after the choice
// shows "(изменено)" beside the name; one button saves the fields as a
// preset. The presets live in the settings file (platform/settings.h).
#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/unit1.h"
#include "platform/cp1251.h"
#include "platform/settings.h"

namespace kerflow {

namespace {

QString FromCp1251(const std::string& s) {
  return QString::fromStdString(Cp1251ToUtf8(s));
}

std::string ToCp1251(const QString& s) { return Utf8ToCp1251(s.toStdString()); }

}  // namespace

void TForm1::AddPresetControls(QWidget* parent, QBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  PresetBox = new QComboBox(parent);
  PresetBox->setObjectName(QStringLiteral("PresetBox"));
  PresetBox->setToolTip(
      QStringLiteral("Набор для материала: скорость рабочего хода, задержки, "
                     "ширина реза, подвод и отвод"));
  PresetBox->setSizeAdjustPolicy(
      QComboBox::AdjustToMinimumContentsLengthWithIcon);
  PresetBox->setMinimumContentsLength(12);
  PresetChangedLabel = new QLabel(QStringLiteral("(изменено)"), parent);
  PresetChangedLabel->setObjectName(QStringLiteral("PresetChangedLabel"));
  PresetChangedLabel->hide();
  PresetSaveButton =
      new QPushButton(QStringLiteral("Сохранить набор…"), parent);
  PresetSaveButton->setObjectName(QStringLiteral("PresetSaveButton"));
  PresetSaveButton->setToolTip(
      QStringLiteral("Сохранить скорость, задержки, ширину реза, подвод и "
                     "отвод как набор для материала"));
  row->addWidget(PresetBox, 1);
  row->addWidget(PresetChangedLabel);
  row->addWidget(PresetSaveButton);
  layout->addLayout(row);

  connect(PresetBox, &QComboBox::activated, this, [this](int index) {
    if (!Busy()) Guarded([this, index] { PresetBoxChoose(index); });
  });
  connect(PresetSaveButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { PresetSaveButtonClick(); }); });
  for (QLineEdit* field :
       {SpinEdit3->lineEdit(), Edit1, Edit2, KerfEdit, LeadInEdit, LeadOutEdit})
    connect(field, &QLineEdit::textChanged, this,
            [this] { NotePresetChange(); });
}

void TForm1::FillPresetBox(const QString& current) {
  PresetBox->clear();
  // No preset: the fields as they stand.
  PresetBox->addItem(QStringLiteral("(без набора)"));
  for (const TPreset& preset : ReadPresets(places_.SettingsFile))
    PresetBox->addItem(FromCp1251(preset.Name));
  const int at = current.isEmpty() ? -1 : PresetBox->findText(current);
  PresetBox->setCurrentIndex(std::max(0, at));
}

void TForm1::PresetBoxChoose(int index) {
  chosen_preset_.reset();
  if (index > 0) {
    chosen_preset_ =
        FindPreset(places_.SettingsFile, ToCp1251(PresetBox->itemText(index)));
  }
  if (chosen_preset_) {
    const TPreset& p = *chosen_preset_;
    WorkSpeed = p.WorkSpeed;
    SpinEdit3->setValue(p.WorkSpeed);
    JetOnDelay = ParseDelayInput(p.JetOnDelayText).value_or(JetOnDelay);
    good_on_text_ = FromCp1251(p.JetOnDelayText);
    Edit1->setText(good_on_text_);
    Edit1->setModified(false);
    JetOffDelay = ParseDelayInput(p.JetOffDelayText).value_or(JetOffDelay);
    good_off_text_ = FromCp1251(p.JetOffDelayText);
    Edit2->setText(good_off_text_);
    Edit2->setModified(false);
    // The kerf and the leads where the preset gives them.
    SetLengthField(KerfEdit, p.Kerf);
    SetLengthField(LeadInEdit, p.LeadIn);
    SetLengthField(LeadOutEdit, p.LeadOut);
  } else if (index > 0) {
    // Gone from the file, or spoilt there since the list was filled.
    FillPresetBox(QString());
  }
  NotePresetChange();
}

void TForm1::NotePresetChange() {
  if (PresetChangedLabel == nullptr) return;
  bool changed = false;
  if (chosen_preset_) {
    const TPreset& p = *chosen_preset_;
    // A length the preset leaves empty is not the preset's to change.
    const auto length_changed = [](QLineEdit* edit, const std::string& kept,
                                   auto parse) {
      return !kept.empty() && parse(ToCp1251(edit->text())) != parse(kept);
    };
    changed = SpinEdit3->Typed() != p.WorkSpeed ||
              ParseDelayInput(ToCp1251(Edit1->text())) !=
                  ParseDelayInput(p.JetOnDelayText) ||
              ParseDelayInput(ToCp1251(Edit2->text())) !=
                  ParseDelayInput(p.JetOffDelayText) ||
              length_changed(KerfEdit, p.Kerf, ParseKerfText) ||
              length_changed(LeadInEdit, p.LeadIn, ParseLeadText) ||
              length_changed(LeadOutEdit, p.LeadOut, ParseLeadText);
  }
  PresetChangedLabel->setVisible(changed);
}

void TForm1::PresetSaveButtonClick() {
  if (Busy()) return;
  // The values in force: a text a field would refuse is not saved.
  TakeTypedDelays();
  TakeTypedLengths();
  if (const auto speed = SpinEdit3->Typed()) WorkSpeed = *speed;
  const std::optional<QString> typed = dialogs_->AskText(
      this, QStringLiteral("Набор для материала"),
      QStringLiteral("Название набора (например, \"Сталь 10 мм, плазма 85 "
                     "А\"):"),
      chosen_preset_ ? FromCp1251(chosen_preset_->Name) : QString());
  if (!typed) return;
  const QString name = typed->trimmed();
  if (!PresetNameFits(ToCp1251(name))) {
    MessageBox(QStringLiteral("Название набора не годится:\n\rоно не пустое, "
                              "без знака \"=\" и не начинается с \";\" или "
                              "\"[\"."),
               QStringLiteral("Внимание"), kMbExclamationOk);
    return;
  }
  TPreset preset = chosen_preset_.value_or(TPreset{});
  preset.Name = ToCp1251(name);
  preset.WorkSpeed = WorkSpeed;
  preset.JetOnDelayText = ToCp1251(good_on_text_);
  preset.JetOffDelayText = ToCp1251(good_off_text_);
  preset.Kerf = ToCp1251(good_kerf_text_);
  preset.LeadIn = ToCp1251(good_lead_in_text_);
  preset.LeadOut = ToCp1251(good_lead_out_text_);
  std::string error;
  const std::string folder =
      places_.SettingsFile.substr(0, places_.SettingsFile.rfind('/') + 1);
  if (!MakeFolder(folder, &error) ||
      !WritePreset(places_.SettingsFile, preset, &error)) {
    MessageBox(QStringLiteral("Не могу записать файл настроек :\n\r") +
                   QDir::toNativeSeparators(
                       QFile::decodeName(places_.SettingsFile.c_str())) +
                   QStringLiteral("\n\r") + QString::fromStdString(error),
               QStringLiteral("Внимание"), kMbExclamationOk);
    return;
  }
  chosen_preset_ = preset;
  FillPresetBox(name);
  NotePresetChange();
}

}  // namespace kerflow
