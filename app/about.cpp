/*
 * Builds the about dialog TForm12 and holds the main window's two help commands. The dialog has a
 * centred read-only text page and a second page with a painted picture; the second page's tab is
 * hidden at creation, and a double-click on the bold title label shows or hides it again through
 * the dialog's event filter. ShellErrorText turns the error codes of TDialogs::OpenDocument into
 * message lines. The instructions command checks the file itself, then asks the dialogs seam to
 * open it and builds its warning from that code; the about command shows the dialog modally.
 */
#include "app/about.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/unit1.h"

namespace kerflow {

namespace {

// The picture of the second page: a cutting head over a plate, the jet
// cutting a curved kerf.
QPixmap AboutPicture() {
  // The size matches Image1's fixed 137 by 161, so setScaledContents shows the picture without
  // stretching it.
  QPixmap pixmap(137, 161);
  pixmap.fill(QColor(245, 245, 245));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The plate.
  p.setPen(QPen(QColor(70, 70, 80), 1));
  p.setBrush(QColor(150, 155, 165));
  // Top face of the plate as a parallelogram, with a darker front face and left side below it, so
  // the plate reads as a slab 8 pixels thick.
  p.drawPolygon(QPolygon(
      {QPoint(6, 122), QPoint(104, 122), QPoint(131, 142), QPoint(33, 142)}));
  p.setBrush(QColor(110, 115, 125));
  p.drawPolygon(QPolygon(
      {QPoint(33, 142), QPoint(131, 142), QPoint(131, 150), QPoint(33, 150)}));
  p.drawPolygon(QPolygon(
      {QPoint(6, 122), QPoint(33, 142), QPoint(33, 150), QPoint(6, 130)}));
  // The kerf already cut.
  QPainterPath kerf;
  kerf.moveTo(22, 128);
  // The cut ends at (70,132), where the jet's tip and the sparks meet, so the kerf appears to run
  // out from under the jet.
  kerf.cubicTo(40, 138, 60, 124, 70, 132);
  p.setPen(QPen(QColor(30, 30, 30), 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(kerf);
  // The head and its torch.
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.setBrush(QColor(0, 0, 128));
  p.drawRect(50, 10, 40, 38);
  p.setBrush(QColor(192, 192, 192));
  p.drawRect(62, 48, 16, 40);
  p.setBrush(QColor(170, 120, 40));
  p.drawPolygon(QPolygon(
      {QPoint(62, 88), QPoint(78, 88), QPoint(73, 102), QPoint(67, 102)}));
  // The jet and its sparks.
  QLinearGradient flame(70, 102, 70, 132);
  flame.setColorAt(0, QColor(120, 180, 255));
  flame.setColorAt(1, QColor(255, 240, 200));
  p.setPen(Qt::NoPen);
  p.setBrush(flame);
  p.drawPolygon(QPolygon(
      {QPoint(67, 102), QPoint(73, 102), QPoint(71, 132), QPoint(69, 132)}));
  p.setPen(QPen(QColor(255, 140, 0), 1));
  // Seven sparks fan out from the jet's tip; i = 0 ends at (78,128), i = 1 at (83,133), i = 3 at
  // (93,125) and i = 6 at (108,122).
  for (int i = 0; i < 7; ++i)
    p.drawLine(70, 132, 78 + i * 5, 128 + (i % 3) * 6 - i);
  p.setPen(QColor(255, 255, 0));
  // The label sits in the head's rectangle, inset 4 pixels from its top, in the yellow pen set
  // just above.
  p.drawText(QRect(50, 14, 40, 30), Qt::AlignCenter, QStringLiteral("ЧПУ"));
  return pixmap;
}

// Every label on the second page wraps, so the long licence line fits beside the picture; `bold`
// is used only for the group's name.
QLabel* MakeInfoLabel(QWidget* parent, const QString& text, bool bold = false) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

}  // namespace

// CustomizeWindowHint with only WindowTitleHint keeps the title but not the default title-bar
// buttons, so the dialog is closed with BitBtn1 or Esc.
TForm12::TForm12(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Form12"));
  setWindowTitle(QStringLiteral("         ИНФОРМАЦИЯ  К  РАЗМЫШЛЕНИЮ"));
  setFixedSize(421, 270);
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // Stretch 1 gives the tabs all the height that the fixed 41-pixel bottom panel leaves.
  layout->addWidget(PageControl1, 1);

  TabSheet2 = new QWidget;
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  auto* page2 = new QVBoxLayout(TabSheet2);
  page2->setContentsMargins(4, 4, 4, 4);
  StaticText1 = new QLabel(
      QStringLiteral("KERFLOW: от чертежа к программе резки"), TabSheet2);
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  StaticText1->setAlignment(Qt::AlignCenter);
  QFont bold = StaticText1->font();
  bold.setBold(true);
  StaticText1->setFont(bold);
  // QLabel has no double-click signal, so the dialog watches the label's events in eventFilter to
  // toggle the second tab.
  StaticText1->installEventFilter(this);
  page2->addWidget(StaticText1);
  Memo1 = new QTextEdit(TabSheet2);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  // No wrapping keeps each line of the list below on one line, centred as a whole.
  Memo1->setLineWrapMode(QTextEdit::NoWrap);
  QPalette memo = Memo1->palette();
  memo.setColor(QPalette::Base, QColor(192, 220, 192));
  memo.setColor(QPalette::Text, QColor(0, 0, 128));
  Memo1->setPalette(memo);
  const QStringList lines = {
      QString(),
      QStringLiteral("Программа конвертации (перекодировки)"),
      QStringLiteral("AutoCAD-х файлов формата DXF в"),
      QStringLiteral("формат ISO-файлов (G-коды)."),
      QStringLiteral("Версия 1.3.2"),
      QStringLiteral("Выводит на экран чертеж, масштабирует его."),
      QString(),
      QStringLiteral("Разработка: группа KERFLOW"),
      QStringLiteral("Замечания и пожелания передавайте"),
      QStringLiteral("через технолога участка резки."),
  };
  // The empty strings at the start and middle of the list become blank lines in the text.
  Memo1->setPlainText(lines.join('\n'));
  QTextCursor cursor(Memo1->document());
  // Selecting the whole document and merging the format centres every block, not only the one the
  // cursor is in.
  cursor.select(QTextCursor::Document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cursor.mergeBlockFormat(centred);
  page2->addWidget(Memo1, 1);
  PageControl1->addTab(TabSheet2, QStringLiteral("О программе"));

  TabSheet3 = new QWidget;
  TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
  auto* page3 = new QVBoxLayout(TabSheet3);
  page3->setContentsMargins(0, 0, 0, 0);
  Panel2 = new QFrame(TabSheet3);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setAutoFillBackground(true);
  QPalette light = Panel2->palette();
  light.setColor(QPalette::Window, QColor(245, 245, 245));
  Panel2->setPalette(light);
  page3->addWidget(Panel2);
  auto* panel2 = new QHBoxLayout(Panel2);
  Image1 = new QLabel(Panel2);
  Image1->setObjectName(QStringLiteral("Image1"));
  // The fixed size equals the pixmap's, and AlignTop keeps the picture at the top when the text
  // column is taller.
  Image1->setFixedSize(137, 161);
  Image1->setPixmap(AboutPicture());
  Image1->setScaledContents(true);
  panel2->addWidget(Image1, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->addWidget(
      MakeInfoLabel(Panel2, QStringLiteral("Группа KERFLOW"), true));
  texts->addWidget(MakeInfoLabel(
      Panel2, QStringLiteral("Подготовка управляющих программ для машин "
                             "газовой и плазменной резки.")));
  texts->addWidget(MakeInfoLabel(
      Panel2, QStringLiteral("Связь: через технолога участка резки.")));
  // The stretch pushes the licence notice to the bottom of the page, below the group's lines.
  texts->addStretch(1);
  texts->addWidget(MakeInfoLabel(
      Panel2, QStringLiteral("Программа распространяется вместе с "
                             "исходными текстами; её копирование и "
                             "изменение разрешены с сохранением этого "
                             "уведомления.")));
  panel2->addLayout(texts, 1);
  PageControl1->addTab(TabSheet3, QStringLiteral("О ..."));
  // FormCreate sets the first page again after hiding the second tab.
  PageControl1->setCurrentWidget(TabSheet2);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(41);
  Panel1->setAutoFillBackground(true);
  QPalette silver = Panel1->palette();
  silver.setColor(QPalette::Window, QColor(192, 192, 192));
  Panel1->setPalette(silver);
  auto* bottom = new QHBoxLayout(Panel1);
  bottom->setContentsMargins(6, 6, 6, 6);
  bottom->addStretch(1);
  BitBtn1 = new QPushButton(QStringLiteral("Закрыть"), Panel1);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setToolTip(QStringLiteral("Закрыть окно с информацией ..."));
  QFont button_font = BitBtn1->font();
  button_font.setBold(true);
  BitBtn1->setFont(button_font);
  // Closing rejects the dialog; SpeedButton4Click ignores what exec returns.
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  bottom->addWidget(BitBtn1);
  bottom->addStretch(1);
  layout->addWidget(Panel1);

  // Runs last, when every page and widget exists, since it looks up TabSheet3 in PageControl1.
  FormCreate();
}

void TForm12::FormCreate() {
  // Only a double-click on StaticText1 makes this tab visible again.
  PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), false);
  PageControl1->setCurrentWidget(TabSheet2);
}

bool TForm12::TabSheet3Visible() const {
  return PageControl1->isTabVisible(PageControl1->indexOf(TabSheet3));
}

// Each double-click flips the tab's current visibility, so two double-clicks leave it as it was.
void TForm12::StaticText1DblClick() {
  PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3),
                              !TabSheet3Visible());
}

// The event is not consumed: after the toggle it still goes to the base class's filter.
bool TForm12::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StaticText1 && event->type() == QEvent::MouseButtonDblClick)
    StaticText1DblClick();
  return QDialog::eventFilter(watched, event);
}

// Codes without a case, such as 1 or 4, give an empty string; SpeedButton3Click then shows only
// the line with the file name.
QString ShellErrorText(int code) {
  switch (code) {
    case 0:
      return QStringLiteral(
          "Системе не хватает памяти,\n\rвыполняемый файл испорчен или\n\r"
          "произошло ошибочное перераспределение памяти.");
    case 2:
      return QStringLiteral("Файл не найден.");
    case 3:
      return QStringLiteral("Путь не найден.");
    case 5:
      return QStringLiteral(
          "Была попытка динамически связаться с задачей,\n\rбыла ошибка "
          "многопроцессорного выполнения или\n\rошибка защиты сети.");
    case 6:
      return QStringLiteral(
          "Библиотека требует отдельных сегментов данных\n\rдля каждой "
          "задачи.");
    case 8:
      return QStringLiteral("Недостаточно памяти для запуска приложения.");
    case 10:
      return QStringLiteral("Ошибочная версия WINDOWS.");
    case 11:
      return QStringLiteral(
          "Ошибочный выполняемый файл,\n\rили это не приложение Windows,\n\r"
          "или ошибка в *.exe файле.");
    case 12:
      return QStringLiteral("Приложение спроектированно для другой OS.");
    case 13:
      return QStringLiteral("Приложение спроектированно для MS-DOS.");
    case 14:
      return QStringLiteral("Неизвестный тип выполняемого файла.");
    case 15:
      return QStringLiteral(
          "Попытка запустить приложение, работающее на более ранных версиях "
          "Windows.");
    case 16:
      return QStringLiteral(
          "Попытка запустить второй экземпляр приложения,\n\rсодержащего "
          "сегменты данных, не помеченные \"только для чтения\".");
    case 19:
      return QStringLiteral("Попытка запустить архивированный файл.");
    case 20:
      return QStringLiteral(
          "Ошибочный файл одной из DLL, требуемой для приложения.");
    case 21:
      return QStringLiteral(
          "Приложение требует 32-битного расширения Windows.");
    case 26:
      return QStringLiteral("Нарушение прав доступа.");
    case 27:
      return QStringLiteral(
          "Файл, связанный с указанной операцией, не полный или ошибочный.");
    case 28:
      return QStringLiteral(
          "Транзакция DDE не может быть выполнена из-за нехватки времени.");
    case 29:
      return QStringLiteral("Транзакция DDE закончилась ошибкой.");
    case 30:
      return QStringLiteral(
          "Транзакция DDE не может быть выполнена, поскольку выполняется "
          "другая транзакция DDE.");
    case 31:
      return QStringLiteral(
          "Нет приложения, связанного с файлом указанного типа, или нет "
          "файла, связанного с указанной операцией.");
    case 32:
      return QStringLiteral("Не найдена библиотека DDL.");
    default:
      return QString();
  }
}

// ---------------------------------------------------------------- commands
// The main window's help commands.

void TForm1::SpeedButton3Click() {
  // A command still running blocks this one.
  if (Busy()) return;
  // The stored name is a narrow string, so it is decoded with the local file name encoding before
  // Qt uses it.
  const QString path = QFile::decodeName(places_.InstructionsFile.c_str());
  const QString shown = QDir::toNativeSeparators(path);
  // A missing file is reported here with its own message before the opener is asked to open it.
  if (!QFileInfo::exists(path)) {
    MessageBox(
        QStringLiteral("Файл\n\r") + shown + QStringLiteral("\n\rне найден."),
        QStringLiteral("Внимание"), kMbExclamationOk);
    return;
  }
  const int result = dialogs_->OpenDocument(path);
  // TDialogs::OpenDocument returns more than 32 on success; any lower value is an error code.
  if (result > 32) return;
  QString text = QStringLiteral("Ошибка при открытии файла :\n\r") + shown;
  const QString reason = ShellErrorText(result);
  if (!reason.isEmpty()) text += QStringLiteral("\n\r") + reason;
  MessageBox(text, QStringLiteral("Внимание"), kMbExclamationOk);
}

void TForm1::SpeedButton4Click() {
  if (Busy()) return;
  // The dialog lives on the stack and exec blocks until it is closed.
  TForm12 about(this);
  about.exec();
}

// A double-click on Label3 shows the same about dialog as the button.
void TForm1::Label3DblClick() { SpeedButton4Click(); }

}  // namespace kerflow
