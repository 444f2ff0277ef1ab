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
  // Text and caption as shown; flags 48 (exclamation, OK) or 36 (question,
  // Yes and No). Returns 1 (OK), 6 (Yes) or 7 (No).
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
  // The layers cut-ready order leaves out, picked from the rows; nothing
  // when the operator cancelled.
  virtual std::optional<QStringList> PickLayers(QWidget* owner,
                                                const QList<TLayerRow>& rows);
};

// Message texts are written with LF CR line breaks; the desktop shows each
// such pair (and any lone CR or LF) as one line break.
QString MessageTextForDisplay(const QString& text);

}  // namespace kerflow
