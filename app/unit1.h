// The main window: the program text, the drawing, the parameter inputs and
// every command of the operator.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSpinBox>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/dialogs.h"
#include "convert/convert_dxf.h"
#include "platform/file_places.h"
#include "platform/machine_settings.h"
#include "platform/settings.h"
#include "preview/line_table_index.h"
#include "preview/preview_fields.h"
#include "preview/shown_picture.h"
#include "trace/line_table.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kerflow {

class TImage1;
class TQtCanvas;
class TQtDesktop;
class TProgramBuffer;
class TProgramView;
class TPreviewZoom;

// A spin field whose value is the integer in its text (a text that is not an
// integer counts as the lower limit); the text may run outside the limits
// while the operator types, and is brought inside when the field is left.
// A speed field: whole millimetres per minute, typed with or without spaces
// between digit groups. While the operator types, the text may be anything;
// a text the field cannot take is refused when it is left, and the field's
// value stays the last one it took.
class TSpinEdit final : public QSpinBox {
  Q_OBJECT
 public:
  using QSpinBox::lineEdit;  // the text the operator types
  using QSpinBox::QSpinBox;
  // The speed in the text, or nothing when the field cannot take it.
  std::optional<std::int32_t> Typed() const;
  // The speed in the text when the field can take it, else the last one
  // it took.
  std::int32_t Value() const;

 protected:
  QValidator::State validate(QString& text, int& pos) const override;
  void fixup(QString& text) const override;
  int valueFromText(const QString& text) const override;
};

// The window owns the preview's fields (LineTable, LineTableCount,
// TraceDrawn, HighlightLine, HighlightContour, FollowSelection) as its own
// private state and lends them to the core.
class TForm1 final : public QMainWindow, private TPreviewFields {
  Q_OBJECT
 public:
  // `program_folder` is where the settings, the trace file, the line dump
  // and the instructions lie, with its trailing separator; empty means the
  // places of the executable's copy: beside it when that folder can be
  // written, else in the user's own folders (platform/file_places.h).
  explicit TForm1(const QString& program_folder = QString(),
                  QWidget* parent = nullptr);
  ~TForm1() override;

  // The seam of message boxes and file dialogs (owned by the window).
  void SetDialogs(std::unique_ptr<TDialogs> dialogs);
  TDialogs& Dialogs() { return *dialogs_; }

  const QString& ProgramFolder() const { return program_folder_; }
  const TFilePlaces& Places() const { return places_; }
  // This window's own trace file: no other window shares it.
  const std::string& TraceFilePath() const { return trace_file_; }
  // True while a conversion or a trace runs.
  bool Busy() const { return busy_ > 0; }

  // Opens a file as the open command does after its dialog (for automated
  // runs of the whole road; the operator goes through BitBtn1Click). Asks
  // about unsaved edits first, as the open command does.
  void OpenFile(const QString& file_name);

  // Whether the program text holds edits of the operator's that were not
  // saved.
  bool ProgramEdited() const { return program_edited_; }

  // What a guarded command puts back when it fails.
  enum class TKeep {
    kNothing,
    kPicture,         // the drawing, its labels and its line table
    kPictureAndText,  // also the program text, which the command replaces
  };
  // Runs a command. An exception it lets out (memory running out, above
  // all) ends in a message instead of ending the program, and what `keep`
  // names is put back as it was before the command.
  void Guarded(const std::function<void()>& command,
               TKeep keep = TKeep::kNothing);

  // Controls, named as the operator's documentation names them.
  QFrame* Panel1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QPushButton* BitBtn4 = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QPushButton* SpeedButton2 = nullptr;
  QPushButton* SpeedButton3 = nullptr;
  QPushButton* SpeedButton4 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Image2 = nullptr;
  QLabel* Image3 = nullptr;
  QLabel* Label2 = nullptr;
  TSpinEdit* SpinEdit4 = nullptr;
  QLabel* Label4 = nullptr;
  TSpinEdit* SpinEdit3 = nullptr;
  QLabel* Label5 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* Label6 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  // The operator's options beyond the standard conversion, off by default.
  QCheckBox* FullGeometryBox = nullptr;
  QCheckBox* CutOrderBox = nullptr;
  QCheckBox* UnitsBox = nullptr;  // drawings in other units scaled to mm
  // Cut-ready order: the layers to leave out, and the figures of the last
  // conversion in that order (cut_order_ui.cpp).
  QPushButton* LayersButton = nullptr;
  QLabel* CutOrderLabel = nullptr;
  void LayersButtonClick();
  // Material presets (presets_ui.cpp): the list beside the speed fields,
  // the note that a field was changed after the choice, and the button that
  // saves the fields as a preset.
  QComboBox* PresetBox = nullptr;
  QLabel* PresetChangedLabel = nullptr;
  QPushButton* PresetSaveButton = nullptr;
  void PresetBoxChoose(int index);
  void PresetSaveButtonClick();
  // Parts to size (kerf_ui.cpp): the kerf and the lengths of the lead-in
  // and the lead-out, in millimetres, under the delays. A kerf above 0
  // cuts in cut-ready order.
  QLabel* KerfLabel = nullptr;
  QLineEdit* KerfEdit = nullptr;
  QLabel* LeadInLabel = nullptr;
  QLineEdit* LeadInEdit = nullptr;
  QLabel* LeadOutLabel = nullptr;
  QLineEdit* LeadOutEdit = nullptr;
  void KerfEditExit();
  void LeadInEditExit();
  void LeadOutEditExit();
  // Shown in red when the skipped layers leave out most of the drawing.
  QLabel* SkippedLayersNote = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label7 = nullptr;
  // Shown while the text holds edits made after the last trace.
  QLabel* RetraceNote = nullptr;
  TProgramView* RichEdit1 = nullptr;
  QFrame* ImagePanel = nullptr;  // the white panel under the drawing
  TImage1* Image1 = nullptr;

  // Commands.
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn4Click();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void Label1DblClick();
  void Label3DblClick();
  void RichEdit1SelectionChange();
  void Image1MouseDown(int x, int y);
  // A click on the drawing at whatever scale it is shown.
  void PickOnDrawing(const TPointerAt& at);
  // The picture the window shows, as highlight and pick see it.
  TShownPicture ShownPicture();
  TPreviewZoom& Zoom() { return *zoom_; }
  void BitBtn2MouseMove();
  void Panel1MouseMove();
  void Edit1Exit();
  void Edit2Exit();
  void SpinEdit4Exit();
  void SpinEdit3Exit();
  // Esc: aborts a running operation, else is the exit button; never while
  // the operator types in edit mode.
  void EscapePressed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Esc reaching the window itself (while another window of the program is
  // the active one, its shortcut does not fire).
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend struct TForm1Probe;  // the tests look inside

  void AddCutOrderControls(QWidget* parent, QBoxLayout* layout);
  void AddPresetControls(QWidget* parent, QBoxLayout* layout);
  void AddKerfControls(QWidget* parent, QGridLayout* inputs, int first_row);
  // A length field of parts to size: its parser, the value in force and
  // the text it was last taken from.
  struct TLengthField {
    QLineEdit* Edit;
    std::optional<double> (*Parse)(std::string_view);
    double* Value;
    QString* GoodText;
    const char* Refusal;
  };
  TLengthField LengthField(QLineEdit* edit);
  void LengthFieldExit(QLineEdit* edit);
  void SetLengthField(QLineEdit* edit, const std::string& text);
  void TakeTypedLengths();
  // The length field's text as the settings file keeps it: the text in
  // force, never one the field would refuse.
  std::string LengthText(QLineEdit* edit);
  void UpdateLayersButton();
  void FillPresetBox(const QString& current);
  void NotePresetChange();
  void ShowCutOrderFigures(const TConvertReport& report);

  // The long operations; ConvertDxf tells how the conversion ended.
  kerflow::TConvertResult ConvertDxf();
  void TraceProgram();

  // What the inspection and editing commands work with.
  TQtDesktop& QtDesktop() { return *desktop_; }
  TQtCanvas& ImageCanvas() { return *canvas_; }
  TProgramBuffer& ProgramLines();
  TPreviewFields& PreviewFields();
  int MessageBox(const QString& text, const QString& caption, int flags);

  void OpenFileUnguarded(const QString& file_name);
  // Asks whether to save unsaved edits (Да / Нет / Отмена) and saves on
  // Да. True when the caller may go on and drop the text.
  bool SettleUnsavedEdits();
  // The save dialog and the writing; `confirm` asks before writing, as the
  // save command does. True when the text was written.
  bool SaveProgram(bool confirm);
  // Greys the drawing and its labels while they no longer belong to the
  // file named, and brings them back.
  void SetPictureCurrent(bool current);
  void BuildWindow();
  void ReadSettingsFile();
  void WriteSettingsFile();
  void SetBusy(bool busy);
  void RestoreFocus();
  const TLineTableIndex* LineIndex();  // null while it is being made
  void DropLineIndex();

  // What a guarded command has put aside, to be put back if it fails: the
  // line table when a trace is about to replace it, the program text when
  // an open is about to replace it. Moved, never copied, so that a large
  // drawing's table and text are not held twice over.
  struct TPutAside;
  TPutAside* put_aside_ = nullptr;  // while a guarded command runs
  void PutTableAside();
  void PutTextAside();
  // The rows of line tables held now, the one in use and any put aside.
  std::size_t HeldTableRows() const;
  // What a guard puts back when a command undoes itself.
  struct TEarlierState;
  // Thrown by a guarded command that failed and has told the operator so:
  // the guard puts back what was put aside, without a message of its own.
  struct TUndone {};
  void PutBack(TEarlierState& earlier, TPutAside& aside);
  void RefuseField(QWidget* field, const QString& message);
  void RefuseSpeed(TSpinEdit* field, const QString& message);
  void TakeTypedDelays();

  // Private state, in this order, after the preview's fields above.
  std::string DxfFile;  // the drawing being converted
  std::int32_t DxfLineNo = 0;
  bool ExitNormalShown = false;
  bool ExitHoverShown = false;
  std::int32_t IdleSpeed = 0;
  std::int32_t WorkSpeed = 0;
  double JetOnDelay = 0;
  double JetOffDelay = 0;
  std::string JetOnWord;
  std::string JetOffWord;

  // The machine settings as the window holds them now.
  TMachineSettings MachineSettings() const;

  // Parts to size, in mm, as the fields last took them.
  double Kerf = 0;
  double LeadIn = 3;
  double LeadOut = 1;
  QString good_kerf_text_ = QStringLiteral("0");
  QString good_lead_in_text_ = QStringLiteral("3");
  QString good_lead_out_text_ = QStringLiteral("1");

  std::string skip_layers_;  // layers never cut in cut-ready order, "A,B"
  std::optional<TPreset> chosen_preset_;  // the preset the fields came from
  QString program_folder_;
  TFilePlaces places_;
  std::string trace_file_;
  std::unique_ptr<TDialogs> dialogs_;
  TDialogs* dialogs_ref_ = nullptr;  // what the desktop reaches
  std::unique_ptr<TQtDesktop> desktop_;
  std::unique_ptr<TQtCanvas> canvas_;
  TPreviewZoom* zoom_ = nullptr;  // owned by Image1
  // The look-up aid of the line table, made on a worker after each trace;
  // the table stays as it is until the next trace, which waits for it.
  TLineTableIndex line_index_;
  std::future<void> line_index_job_;
  int busy_ = 0;
  bool program_edited_ = false;  // edits of the operator's, not saved
  bool edits_settled_ = false;   // asked about them on the way out
  QString last_folder_;          // where the last file was opened or saved
  // The delay texts last taken, written to the settings file in place of
  // a text the field refused.
  QString good_on_text_;
  QString good_off_text_;
  QPointer<QWidget> focus_before_busy_;  // where the focus was at the start
  bool active_before_busy_ = false;      // and whether the window was active
  bool shown_once_ = false;
  bool destroyed_ = false;
};

}  // namespace kerflow
