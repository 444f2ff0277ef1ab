// The about window and the texts of the instructions command.
#pragma once

#include <QDialog>

class QLabel;
class QFrame;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace kerflow {

class TForm12 final : public QDialog {
  Q_OBJECT
 public:
  explicit TForm12(QWidget* parent = nullptr);

  QFrame* Panel1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QWidget* TabSheet3 = nullptr;
  QLabel* StaticText1 = nullptr;
  QTextEdit* Memo1 = nullptr;
  QFrame* Panel2 = nullptr;
  QLabel* Image1 = nullptr;

  void FormCreate();
  void StaticText1DblClick();
  // Whether the tab of the second page is shown.
  bool TabSheet3Visible() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// What an error code of the desktop's document opener means, for the
// message of the instructions command; empty for codes without a text.
QString ShellErrorText(int code);

}  // namespace kerflow
