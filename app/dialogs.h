// Everything the windows ask of the operator or of the desktop around them:
// message boxes, file dialogs and opening a document with its application.
// The window goes through this seam only, so the tests can answer for the
// operator.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "app/layer_pick.h"

class QWidget;

namespace kerflow {

// The question whether to save unsaved edits: question icon with Yes, No
// and Cancel (Yes the default, Esc is Cancel); Cancel answers 2.
inline constexpr int kMbQuestionYesNoCancel = 35;
inline constexpr int kIdCancel = 2;

struct TFileDialogSpec {
  QString Title;
  QString Folder;          // initial folder
  QStringList Filters;     // "description (patterns)" entries
  int SelectedFilter = 0;  // index into Filters
  QString DefaultSuffix;   // appended to a name typed without extension
};

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // Text and caption as shown; flags 48 (exclamation, OK), 36 (question,
  // Yes and No) or 35 (question, Yes, No and Cancel). Returns 1 (OK),
  // 6 (Yes), 7 (No) or 2 (Cancel).
  virtual int MessageBox(QWidget* owner, const QString& text,
                         const QString& caption, int flags);
  // The chosen file's full name, or nothing when the operator cancelled.
  virtual std::optional<QString> OpenFile(QWidget* owner,
                                          const TFileDialogSpec& spec);
  virtual std::optional<QString> SaveFile(QWidget* owner,
                                          const TFileDialogSpec& spec);
  // Asks the desktop to open the document with its associated application.
  // Returns a number greater than 32 on success, otherwise an error code
  // from 0 to 32 in the sense of the classic shell codes (2 file not found,
  // 3 path not found, 31 no application associated, ...).
  virtual int OpenDocument(const QString& path);
  // A line of text the operator types (a preset's name, say), starting
  // from `text`; nothing when the operator cancelled.
  virtual std::optional<QString> AskText(QWidget* owner, const QString& title,
                                         const QString& label,
                                         const QString& text);
  // The layers cut-ready order leaves out, picked from the rows; nothing
  // when the operator cancelled.
  virtual std::optional<QStringList> PickLayers(QWidget* owner,
                                                const QList<TLayerRow>& rows);
};

// The dialogs of an automated run, where nobody is at the screen: each
// message goes to standard error and is answered with its default button
// (OK, or Yes); file and layer dialogs are cancelled.
class TUnattendedDialogs final : public TDialogs {
 public:
  int MessageBox(QWidget* owner, const QString& text, const QString& caption,
                 int flags) override;
  std::optional<QString> OpenFile(QWidget* owner,
                                  const TFileDialogSpec& spec) override;
  std::optional<QString> SaveFile(QWidget* owner,
                                  const TFileDialogSpec& spec) override;
  std::optional<QStringList> PickLayers(QWidget* owner,
                                        const QList<TLayerRow>& rows) override;
  std::optional<QString> AskText(QWidget* owner, const QString& title,
                                 const QString& label,
                                 const QString& text) override;
};

// The answer a message box gives when its default button is taken.
int DefaultAnswer(int flags);

// A file's size as the file dialogs show it: "512 байт", "3,0 КБ",
// "1,5 МБ".
QString RussianFileSize(qint64 bytes);

// Message texts are written with LF CR line breaks; the desktop shows each
// such pair (and any lone CR or LF) as one line break.
QString MessageTextForDisplay(const QString& text);

}  // namespace kerflow
