/*
 * Implements the dialogs seam with Qt widgets, giving every answer as a classic numeric code, and
 * its unattended variant that answers without showing anything. TDialogs::MessageBox picks buttons
 * and icon from the flags and maps the button pressed to 1, 6, 7 or 2; TUnattendedDialogs writes
 * the message to standard error and returns DefaultAnswer. Both send text through
 * MessageTextForDisplay first. OpenFile and SaveFile share RunFileDialog, whose proxy model shows
 * file sizes through RussianFileSize. OpenDocument runs xdg-open and turns its exit status into
 * the shell error codes that ShellErrorText explains.
 */
#include "app/dialogs.h"

#include "platform/desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <cstdio>

namespace kerflow {

// Example: "a\n\rb" and "a\r\nb" each become "a\nb", but "a\n\nb" keeps both breaks because a pair
// counts only when its two characters differ.
QString MessageTextForDisplay(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\n' || c == u'\r') {
      // One break for LF CR, CR LF, or a lone LF or CR.
      if (i + 1 < text.size() && text[i + 1] != c &&
          (text[i + 1] == u'\n' || text[i + 1] == u'\r'))
        ++i;
      out += u'\n';
    } else {
      out += c;
    }
  }
  return out;
}

int TDialogs::MessageBox(QWidget* owner, const QString& text,
                         const QString& caption, int flags) {
  QMessageBox box(owner);
  box.setWindowTitle(caption);
  box.setText(MessageTextForDisplay(text));
  // Esc and the title-bar close both give Cancel, so any answer other than Yes or No returns
  // kIdCancel.
  if (flags == kMbQuestionYesNoCancel) {
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No |
                           QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    const int answer = box.exec();
    return answer == QMessageBox::Yes  ? 6
           : answer == QMessageBox::No ? 7
                                       : kIdCancel;
  }
  // With flags 36, Esc answers No, so this box returns only 6 or 7.
  if (flags == 36) {
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    return box.exec() == QMessageBox::Yes ? 6 : 7;
  }
  // Every other flags value, 48 included, gets a warning box with OK and returns 1.
  box.setIcon(QMessageBox::Warning);
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return 1;
}

int DefaultAnswer(int flags) {
  return flags == 36 || flags == kMbQuestionYesNoCancel ? 6 : 1;
}

int TUnattendedDialogs::MessageBox(QWidget*, const QString& text,
                                   const QString& caption, int flags) {
  const int answer = DefaultAnswer(flags);
  // Breaks become spaces, so each message takes exactly one line on standard error.
  const QString shown = MessageTextForDisplay(text).replace(u'\n', u' ');
  std::fprintf(stderr, "%s: %s [%s]\n", caption.toUtf8().constData(),
               shown.toUtf8().constData(), answer == 6 ? "Да" : "OK");
  std::fflush(stderr);
  return answer;
}

std::optional<QString> TUnattendedDialogs::OpenFile(QWidget*,
                                                    const TFileDialogSpec&) {
  return std::nullopt;
}

std::optional<QString> TUnattendedDialogs::SaveFile(QWidget*,
                                                    const TFileDialogSpec&) {
  return std::nullopt;
}

std::optional<QString> TUnattendedDialogs::AskText(QWidget*, const QString&,
                                                   const QString&,
                                                   const QString&) {
  return std::nullopt;
}

std::optional<QString> TDialogs::AskText(QWidget* owner, const QString& title,
                                         const QString& label,
                                         const QString& text) {
  QInputDialog dialog(owner);
  dialog.setWindowTitle(title);
  dialog.setLabelText(label);
  dialog.setTextValue(text);
  dialog.setOkButtonText(QStringLiteral("OK"));
  dialog.setCancelButtonText(QStringLiteral("Отмена"));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

std::optional<QStringList> TUnattendedDialogs::PickLayers(
    QWidget*, const QList<TLayerRow>&) {
  return std::nullopt;
}

namespace {

// The file dialog's list with the sizes in Russian units, as the rest of
// the dialog speaks (Qt writes "KiB" whatever the language).
class TRussianSizes final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Column 1 of a QFileSystemModel holds the size; folders and every other column keep the base
  // model's text.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() == 1) {
      const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
      const QModelIndex source = mapToSource(index);
      if (files != nullptr && !files->isDir(source))
        return RussianFileSize(files->size(source));
    }
    return QIdentityProxyModel::data(index, role);
  }
};

}  // namespace

QString RussianFileSize(qint64 bytes) {
  // Below 1024 the exact count is shown, for example 1023 gives "1023 байт".
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" байт");
  static const char* const kUnits[] = {"КБ", "МБ", "ГБ", "ТБ"};
  double amount = double(bytes) / 1024;
  int unit = 0;
  // The unit stops at ТБ, so 2048 TB shows as "2048,0 ТБ"; 1536 bytes gives 1,5 and "1,5 КБ".
  while (amount >= 1024 && unit < 3) {
    amount /= 1024;
    ++unit;
  }
  return QString::number(amount, 'f', 1).replace(u'.', u',') + u' ' +
         QString::fromUtf8(kUnits[unit]);
}

static std::optional<QString> RunFileDialog(QWidget* owner,
                                            const TFileDialogSpec& spec,
                                            QFileDialog::AcceptMode mode) {
  QFileDialog dialog(owner, spec.Title, spec.Folder);
  dialog.setAcceptMode(mode);
  // The proxy is parented to the dialog and is deleted with it.
  dialog.setProxyModel(new TRussianSizes(&dialog));
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  // The confirmation of every save is the window's own question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilters(spec.Filters);
  // An index outside the filter list is ignored and the dialog's own first filter stays selected.
  if (spec.SelectedFilter >= 0 && spec.SelectedFilter < spec.Filters.size())
    dialog.selectNameFilter(spec.Filters[spec.SelectedFilter]);
  if (!spec.DefaultSuffix.isEmpty())
    dialog.setDefaultSuffix(spec.DefaultSuffix);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  // An accepted dialog with no file selected yields an empty string, not nullopt.
  return files.isEmpty() ? QString() : files.first();
}

std::optional<QString> TDialogs::OpenFile(QWidget* owner,
                                          const TFileDialogSpec& spec) {
  return RunFileDialog(owner, spec, QFileDialog::AcceptOpen);
}

std::optional<QString> TDialogs::SaveFile(QWidget* owner,
                                          const TFileDialogSpec& spec) {
  return RunFileDialog(owner, spec, QFileDialog::AcceptSave);
}

int TDialogs::OpenDocument(const QString& path) {
  // Any value above 32 means success to callers; 42 is the one this method returns.
  constexpr int kSuccess = 42;
  // The folder is checked before the file, so a missing folder gives 3 rather than 2.
  if (!QFileInfo(path).dir().exists()) return 3;
  if (!QFileInfo::exists(path)) return 2;
  // The desktop's opener tells by its exit status what went wrong: 0 done,
  // 2 the file is missing, 3 no tool to open it, 4 the action failed.
  auto* opener = new QProcess(QCoreApplication::instance());
  opener->setProgram(QStringLiteral("xdg-open"));
  opener->setArguments({path});
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  opener->start();
  // If xdg-open does not start within 3 seconds, Qt's own desktop services are tried, and a
  // refusal there counts as no associated application.
  if (!opener->waitForStarted(3000)) {
    delete opener;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? kSuccess : 31;
  }
  // Some openers stay until the application they started ends; one that
  // is still running after a moment has found its application. It is left
  // to end on its own.
  if (!opener->waitForFinished(1500)) {
    QObject::connect(opener, &QProcess::finished, opener,
                     &QObject::deleteLater);
    return kSuccess;
  }
  const bool normal = opener->exitStatus() == QProcess::NormalExit;
  const int code = opener->exitCode();
  delete opener;
  // An opener that crashed is reported as 31.
  if (!normal) return 31;
  switch (code) {
    case 0:
      return kSuccess;
    case 2:
      return 2;
    case 3:
      return 31;
    case 4:
      return 31;
    default:
      // Unlisted exit codes give 1, for which ShellErrorText has no text.
      return 1;
  }
}

}  // namespace kerflow
