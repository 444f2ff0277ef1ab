#include "app/unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "app/preview_zoom.h"
#include "app/program_view.h"
#include "app/qt_desktop.h"
#include "app/splash.h"
#include "convert/convert_dxf.h"
#include "convert/units.h"
#include "platform/atomic_file.h"
#include "platform/cp1251.h"
#include "platform/settings.h"
#include "preview/trace_program.h"
#include "trace/trace_file.h"

namespace kerflow {

namespace {

constexpr int kSpinMin = TMachineSettings::kMinSpeed;
constexpr int kSpinMax = TMachineSettings::kMaxSpeed;

std::string ToStd(const QString& s) { return s.toStdString(); }
QString FromStd(const std::string& s) { return QString::fromStdString(s); }

// A file name as the file system takes it.
std::string NativePath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// A tag no other window has: the process, and the window's number in it
// after the first.
std::string WindowTag() {
  static int windows = 0;
  const int number = ++windows;
  return number == 1 ? ProcessTag()
                     : ProcessTag() + "-" + std::to_string(number);
}

// The speed in a speed field's text within its limits, or nothing. The
// desktop's group separators (no-break spaces) count as spaces.
std::optional<std::int32_t> ParseSpeedField(QString text, int min, int max) {
  text.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
  const auto value = ParseSpeedInput(text.toStdString());
  if (!value || *value < min || *value > max) return std::nullopt;
  return value;
}

// Whether a program moves at all: a block with a coordinate word. The first
// such block comes right after the header, so the look ends there.
bool ProgramMoves(const ProgramText& program) {
  for (std::size_t i = 0; i < program.LineCount(); ++i) {
    const std::string_view line = program.Line(i);
    if (line.find('X') != std::string_view::npos ||
        line.find('Y') != std::string_view::npos)
      return true;
  }
  return false;
}

// The texts of the refusals: what the field takes, and in which range.
QString SpeedRefusal(const char* which) {
  return QStringLiteral(
             "Ошибка ввода скорости %1.\n\rВводится целое число "
             "мм/мин от %2 до %3 (можно с пробелами: 6 000).")
      .arg(QString::fromUtf8(which))
      .arg(TMachineSettings::kMinSpeed)
      .arg(TMachineSettings::kMaxSpeed);
}

QString DelayRefusal(const char* which) {
  return QStringLiteral(
             "Ошибка ввода времени %1 струи.\n\rВводится число "
             "секунд по формату x.xx от %2 до %3.")
      .arg(QString::fromUtf8(which))
      .arg(TMachineSettings::kMinDelay)
      .arg(TMachineSettings::kMaxDelay);
}

// The exit button's two pictures: a door, grey when the mouse is away and
// red with an arrow leaving it when the mouse is over the button.
QPixmap ExitPicture(bool hover) {
  const int w = hover ? 16 : 15;
  QPixmap pixmap(w, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor frame = hover ? QColor(160, 0, 0) : QColor(90, 90, 90);
  const QColor leaf = hover ? QColor(255, 80, 80) : QColor(170, 170, 170);
  p.setPen(frame);
  p.setBrush(Qt::NoBrush);
  p.drawRect(1, 1, 8, 13);
  p.setBrush(leaf);
  p.drawPolygon(
      QPolygon({QPoint(1, 1), QPoint(6, 3), QPoint(6, 15), QPoint(1, 14)}));
  p.setPen(hover ? QColor(255, 0, 0) : QColor(60, 60, 60));
  p.drawPoint(5, 8);
  if (hover) {
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawLine(9, 8, 15, 8);
    p.drawLine(12, 5, 15, 8);
    p.drawLine(12, 11, 15, 8);
  }
  return pixmap;
}

// The open file's name: the middle of a long path gives way, never its
// end, which names the file.
class TPathLabel final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(
        area, Qt::AlignLeft | Qt::AlignVCenter,
        fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
  }
};

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

}  // namespace

// ---------------------------------------------------------------- spin field

std::optional<std::int32_t> TSpinEdit::Typed() const {
  return ParseSpeedField(text(), minimum(), maximum());
}

std::int32_t TSpinEdit::Value() const { return Typed().value_or(value()); }

QValidator::State TSpinEdit::validate(QString& text, int&) const {
  // Anything may be typed; what cannot be taken is refused when the field
  // is left.
  return ParseSpeedField(text, minimum(), maximum()) ? QValidator::Acceptable
                                                     : QValidator::Intermediate;
}

void TSpinEdit::fixup(QString&) const {
  // Left as typed: the field then goes back to the last value it took.
}

int TSpinEdit::valueFromText(const QString& text) const {
  return ParseSpeedField(text, minimum(), maximum()).value_or(value());
}

// ---------------------------------------------------------------- window

TForm1::TForm1(const QString& program_folder, QWidget* parent)
    : QMainWindow(parent),
      program_folder_(program_folder.isEmpty()
                          ? QCoreApplication::applicationDirPath() + "/"
                          : program_folder),
      dialogs_(std::make_unique<TDialogs>()) {
  if (!program_folder_.endsWith('/')) program_folder_ += '/';
  // A folder given by the caller holds everything; the executable's own
  // folder does so only for a copy whose folder can be written.
  places_ = program_folder.isEmpty()
                ? PlacesForExecutable(NativePath(program_folder_))
                : PlacesBeside(NativePath(program_folder_));
  trace_file_ = places_.ScratchFolder + TraceFileNameFor(WindowTag());
  dialogs_ref_ = dialogs_.get();
  desktop_ = std::make_unique<TQtDesktop>(dialogs_ref_, this);
  BuildWindow();
  canvas_ = std::make_unique<TQtCanvas>(Image1);
  TPreviewZoom::THooks hooks;
  hooks.Fields = [this]() -> TPreviewFields& { return PreviewFields(); };
  hooks.Busy = [this] { return Busy(); };
  // Picks through the zoom are guarded as Image1's own clicks are.
  hooks.PickAt = [this](const TPointerAt& at) {
    if (!Busy()) Guarded([this, at] { PickOnDrawing(at); });
  };
  zoom_ = new TPreviewZoom(Image1, std::move(hooks));

  connect(BitBtn1, &QPushButton::clicked, this,
          [this] { Guarded([this] { BitBtn1Click(); }); });
  connect(BitBtn2, &QPushButton::clicked, this,
          [this] { Guarded([this] { BitBtn2Click(); }); });
  connect(BitBtn3, &QPushButton::clicked, this,
          [this] { Guarded([this] { BitBtn3Click(); }); });
  connect(BitBtn4, &QPushButton::clicked, this,
          [this] { Guarded([this] { BitBtn4Click(); }); });
  connect(SpeedButton1, &QPushButton::clicked, this,
          [this] { Guarded([this] { SpeedButton1Click(); }); });
  connect(SpeedButton2, &QPushButton::clicked, this,
          [this] { Guarded([this] { SpeedButton2Click(); }); });
  connect(SpeedButton3, &QPushButton::clicked, this,
          [this] { Guarded([this] { SpeedButton3Click(); }); });
  connect(SpeedButton4, &QPushButton::clicked, this,
          [this] { Guarded([this] { SpeedButton4Click(); }); });
  connect(RichEdit1, &TProgramView::selectionChanged, this, [this] {
    if (!Busy()) Guarded([this] { RichEdit1SelectionChange(); });
  });
  connect(Image1, &TImage1::MouseDown, this, [this](int x, int y) {
    if (!Busy()) Guarded([this, x, y] { Image1MouseDown(x, y); });
  });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [this] { EscapePressed(); });
  connect(RichEdit1, &TProgramView::textChanged, this, [this] {
    program_edited_ = true;
    // The drawing, its highlights and its picks follow the text as
    // it was traced, with its old line numbers, until a new trace.
    if (TraceDrawn != 0) RetraceNote->show();
  });

  for (QObject* watched : std::initializer_list<QObject*>{
           BitBtn2, Panel1, Label1, Label3, Edit1, Edit2, SpinEdit4, SpinEdit3})
    watched->installEventFilter(this);

  FormCreate();
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::SetDialogs(std::unique_ptr<TDialogs> dialogs) {
  dialogs_ = std::move(dialogs);
  dialogs_ref_ = dialogs_.get();
}

void TForm1::BuildWindow() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Просмотр и подготовка файлов для резки"));

  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("Central"));
  setCentralWidget(central);
  auto* main_layout = new QVBoxLayout(central);
  main_layout->setContentsMargins(0, 0, 0, 0);
  main_layout->setSpacing(0);

  // The tool bar.
  Panel1 = new QFrame(central);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setMouseTracking(true);
  auto* bar = new QHBoxLayout(Panel1);
  bar->setContentsMargins(4, 3, 4, 3);
  bar->setSpacing(4);
  BitBtn1 = MakeButton(
      Panel1, "BitBtn1", QStringLiteral("Открыть файл"),
      QStringLiteral("Открыть файл *.dxf для просмотра и перекодировки в ISO"));
  BitBtn3 = MakeButton(Panel1, "BitBtn3", QStringLiteral("Обновить"),
                       QStringLiteral("Обновить рисунок на экране"));
  BitBtn4 = MakeButton(Panel1, "BitBtn4", QStringLiteral("Сохранить"),
                       QStringLiteral("Записать управляющую программу в файл"));
  SpeedButton1 =
      MakeButton(Panel1, "SpeedButton1", QStringLiteral("Редактировать"),
                 QStringLiteral("Редактировать траекторию движения"));
  SpeedButton1->setCheckable(true);
  SpeedButton2 = MakeButton(Panel1, "SpeedButton2", QStringLiteral("Пометить"),
                            QStringLiteral("Пронумеровать контуры"));
  SpeedButton2->setCheckable(true);
  SpeedButton3 =
      MakeButton(Panel1, "SpeedButton3", QStringLiteral("Инструкция"), {});
  SpeedButton4 =
      MakeButton(Panel1, "SpeedButton4", QStringLiteral("Автор"), {});
  BitBtn2 =
      MakeButton(Panel1, "BitBtn2", QStringLiteral("Выход"),
                 QStringLiteral("Выйти из программы (закрыть приложение)"));
  // Red while it can be pressed, grey while it cannot.
  BitBtn2->setStyleSheet(
      QStringLiteral("QPushButton { color: rgb(255,0,0); font-weight: bold; }"
                     "QPushButton:disabled { color: rgb(150,150,150); }"));
  BitBtn2->setMouseTracking(true);
  Label1 = new TPathLabel(Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Label1->setTextInteractionFlags(Qt::NoTextInteraction);
  Image2 = MakeLabel(Panel1, "Image2", QString());
  Image2->setPixmap(ExitPicture(false));
  Image2->hide();
  Image3 = MakeLabel(Panel1, "Image3", QString());
  Image3->setPixmap(ExitPicture(true));
  Image3->hide();
  for (QWidget* w :
       {static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(BitBtn3),
        static_cast<QWidget*>(BitBtn4), static_cast<QWidget*>(SpeedButton1),
        static_cast<QWidget*>(SpeedButton2),
        static_cast<QWidget*>(SpeedButton3),
        static_cast<QWidget*>(SpeedButton4)})
    bar->addWidget(w);
  bar->addSpacing(12);
  bar->addWidget(Label1, 1);
  bar->addSpacing(12);
  bar->addWidget(BitBtn2);
  main_layout->addWidget(Panel1);

  // Below the tool bar: the drawing on the left, the inputs and the program
  // text on the right.
  auto* body = new QWidget(central);
  body->setObjectName(QStringLiteral("Body"));
  auto* body_layout = new QHBoxLayout(body);
  body_layout->setContentsMargins(0, 0, 0, 0);
  body_layout->setSpacing(2);
  main_layout->addWidget(body, 1);

  ImagePanel = new QFrame(body);
  ImagePanel->setObjectName(QStringLiteral("ImagePanel"));
  ImagePanel->setAutoFillBackground(true);
  QPalette white = ImagePanel->palette();
  white.setColor(QPalette::Window, Qt::white);
  ImagePanel->setPalette(white);
  auto* image_layout = new QVBoxLayout(ImagePanel);
  image_layout->setContentsMargins(0, 0, 0, 0);
  Image1 = new TImage1(ImagePanel);
  Image1->setObjectName(QStringLiteral("Image1"));
  image_layout->addWidget(Image1);
  body_layout->addWidget(ImagePanel, 1);

  auto* right = new QFrame(body);
  right->setObjectName(QStringLiteral("RightPanel"));
  right->setFixedWidth(360);
  auto* right_layout = new QVBoxLayout(right);
  right_layout->setContentsMargins(4, 4, 4, 4);
  right_layout->setSpacing(4);
  body_layout->addWidget(right);

  auto* inputs = new QGridLayout;
  inputs->setHorizontalSpacing(6);
  inputs->setVerticalSpacing(3);
  const QString idle_text = QStringLiteral("Скорость холостого хода (мм/мин)");
  const QString work_text = QStringLiteral("Скорость рабочего хода (мм/мин)");
  const QString on_text = QStringLiteral("Задержка перед рабочим ходом (сек)");
  const QString off_text =
      QStringLiteral("Задержка перед холостым ходом (сек)");
  Label2 = MakeLabel(right, "Label2", idle_text);
  Label4 = MakeLabel(right, "Label4", work_text);
  Label5 = MakeLabel(right, "Label5", on_text);
  Label6 = MakeLabel(right, "Label6", off_text);
  Label2->setToolTip(idle_text);
  Label4->setToolTip(work_text);
  Label5->setToolTip(on_text);
  Label6->setToolTip(off_text);
  SpinEdit4 = new TSpinEdit(right);
  SpinEdit4->setObjectName(QStringLiteral("SpinEdit4"));
  SpinEdit4->setRange(kSpinMin, kSpinMax);
  SpinEdit4->setSingleStep(100);
  SpinEdit4->setValue(10000);
  SpinEdit4->setToolTip(idle_text);
  SpinEdit3 = new TSpinEdit(right);
  SpinEdit3->setObjectName(QStringLiteral("SpinEdit3"));
  SpinEdit3->setRange(kSpinMin, kSpinMax);
  SpinEdit3->setSingleStep(10);
  SpinEdit3->setValue(100);
  SpinEdit3->setToolTip(work_text);
  for (TSpinEdit* spin : {SpinEdit4, SpinEdit3}) {
    spin->setLocale(QLocale::c());
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    spin->setKeyboardTracking(false);
    spin->setMinimumWidth(90);
  }
  Edit1 = new QLineEdit(QStringLiteral("5.125"), right);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setToolTip(on_text);
  Edit2 = new QLineEdit(QStringLiteral("5.125"), right);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setToolTip(off_text);
  inputs->addWidget(Label2, 0, 0);
  inputs->addWidget(SpinEdit4, 0, 1);
  inputs->addWidget(Label4, 1, 0);
  inputs->addWidget(SpinEdit3, 1, 1);
  inputs->addWidget(Label5, 2, 0);
  inputs->addWidget(Edit1, 2, 1);
  inputs->addWidget(Label6, 3, 0);
  inputs->addWidget(Edit2, 3, 1);
  AddKerfControls(right, inputs, 4);
  inputs->setColumnStretch(0, 1);
  right_layout->addLayout(inputs);
  AddPresetControls(right, right_layout);

  CheckBox1 = new QCheckBox(QStringLiteral("Холостой ход"), right);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setToolTip(QStringLiteral("Показывать холостой ход"));
  CheckBox1->setChecked(false);
  right_layout->addWidget(CheckBox1);

  FullGeometryBox = new QCheckBox(QStringLiteral("Полная геометрия"), right);
  FullGeometryBox->setObjectName(QStringLiteral("FullGeometryBox"));
  FullGeometryBox->setToolTip(
      QStringLiteral("Резать и сплайны, эллипсы, вставки блоков, зеркальные "
                     "дуги и сглаженные полилинии"));
  right_layout->addWidget(FullGeometryBox);
  CutOrderBox = new QCheckBox(QStringLiteral("Порядок резки"), right);
  CutOrderBox->setObjectName(QStringLiteral("CutOrderBox"));
  CutOrderBox->setToolTip(
      QStringLiteral("Собрать контуры из кусков, резать отверстия до деталей, "
                     "сократить холостой ход"));
  right_layout->addWidget(CutOrderBox);
  UnitsBox = new QCheckBox(QStringLiteral("Единицы чертежа"), right);
  UnitsBox->setObjectName(QStringLiteral("UnitsBox"));
  UnitsBox->setToolTip(
      QStringLiteral("Пересчитать в миллиметры чертёж, заданный в дюймах или "
                     "других единицах ($INSUNITS)"));
  right_layout->addWidget(UnitsBox);
  AddCutOrderControls(right, right_layout);
  SkippedLayersNote = MakeLabel(right, "SkippedLayersNote", QString());
  SkippedLayersNote->setWordWrap(true);
  SkippedLayersNote->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
  SkippedLayersNote->hide();
  right_layout->addWidget(SkippedLayersNote);

  Label3 = MakeLabel(right, "Label3", QString());
  Label7 = MakeLabel(right, "Label7", QString());
  QFont bold = Label3->font();
  bold.setBold(true);
  Label3->setFont(bold);
  Label7->setFont(bold);
  // Long figures go on to a second line rather than being cut off.
  Label3->setWordWrap(true);
  Label7->setWordWrap(true);
  Label3->hide();
  Label7->hide();
  right_layout->addWidget(Label3);
  right_layout->addWidget(Label7);
  RetraceNote = MakeLabel(
      right, "RetraceNote",
      QStringLiteral("Текст изменён: рисунок и подсветка строк — по прежнему "
                     "тексту до нажатия «Обновить»."));
  RetraceNote->setWordWrap(true);
  RetraceNote->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
  RetraceNote->hide();
  right_layout->addWidget(RetraceNote);

  // The text box sits in a holder of its own, so that hiding it while it
  // fills leaves the inputs where they are.
  auto* text_holder = new QWidget(right);
  text_holder->setObjectName(QStringLiteral("RichEdit1Holder"));
  auto* text_layout = new QVBoxLayout(text_holder);
  text_layout->setContentsMargins(0, 0, 0, 0);
  RichEdit1 = new TProgramView(text_holder);
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  RichEdit1->setReadOnly(true);
  RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEdit1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QPalette silver = RichEdit1->palette();
  silver.setColor(QPalette::Base, QColor(192, 192, 192));
  silver.setColor(QPalette::Text, Qt::black);
  RichEdit1->setPalette(silver);
  text_layout->addWidget(RichEdit1);
  right_layout->addWidget(text_holder, 1);

  BitBtn3->hide();
  BitBtn4->hide();
  SpeedButton1->hide();
  SpeedButton2->hide();
}

// ---------------------------------------------------------------- life

void TForm1::FormCreate() {
  // Every number is read and written with "." whatever the desktop's
  // regional settings say: the core parses and formats without the locale,
  // and the speed fields have the C locale of their own. Qt's dialogs speak
  // Russian, file sizes and types included.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  LineTable.Create(1);
  HighlightLine = 0;
  HighlightContour = 0;
  TraceDrawn = 0;
  Label1->setText(QString());
  last_folder_ = QFile::decodeName(places_.DialogFolder.c_str());
}

void TForm1::FormShow() {
  FollowSelection = 1;
  ExitNormalShown = true;
  ExitHoverShown = true;
  BitBtn2->setIcon(QIcon(Image2->pixmap()));
  ReadSettingsFile();
}

void TForm1::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  DropLineIndex();
  LineTable.Clear();
  LineTableCount = 0;
  // A window that was never shown never read the settings: its inputs hold
  // placeholders that must not replace the operator's values.
  if (shown_once_) WriteSettingsFile();
  DeleteTraceFile(trace_file_);
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_once_) {
    shown_once_ = true;
    FormShow();
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A running conversion or trace is never cut off by closing the window.
  if (Busy()) {
    event->ignore();
    return;
  }
  // Edits not saved are asked about, however the window is closed.
  if (!edits_settled_ && !SettleUnsavedEdits()) {
    event->ignore();
    return;
  }
  event->accept();
  FormDestroy();
}

// ---------------------------------------------------------------- settings

void TForm1::ReadSettingsFile() {
  const TSettings s = ReadSettings(places_.SettingsFile);
  IdleSpeed = s.IdleSpeed;
  SpinEdit4->setValue(std::clamp(s.IdleSpeed, kSpinMin, kSpinMax));
  WorkSpeed = s.WorkSpeed;
  SpinEdit3->setValue(std::clamp(s.WorkSpeed, kSpinMin, kSpinMax));
  JetOnDelay = s.JetOnDelay;
  good_on_text_ = FromStd(Cp1251ToUtf8(s.JetOnDelayText));
  Edit1->setText(good_on_text_);
  JetOffDelay = s.JetOffDelay;
  good_off_text_ = FromStd(Cp1251ToUtf8(s.JetOffDelayText));
  Edit2->setText(good_off_text_);
  JetOnWord = s.JetOnWord;
  JetOffWord = s.JetOffWord;
  FillPresetBox(QString());
  FullGeometryBox->setChecked(s.FullGeometry);
  CutOrderBox->setChecked(s.CutOrder);
  UnitsBox->setChecked(s.DrawingUnits);
  skip_layers_ = s.SkipLayers;
  SetLengthField(KerfEdit, s.KerfText);
  SetLengthField(LeadInEdit, s.LeadInText);
  SetLengthField(LeadOutEdit, s.LeadOutText);
}

void TForm1::WriteSettingsFile() {
  TSettings s;
  s.IdleSpeed = SpinEdit4->Value();
  s.WorkSpeed = SpinEdit3->Value();
  // A text the field would refuse never reaches the file: the last one it
  // took does.
  const auto delay_text = [](QLineEdit* field, const QString& good) {
    const std::string typed = Utf8ToCp1251(ToStd(field->text()));
    return ParseDelayInput(typed) ? typed : Utf8ToCp1251(ToStd(good));
  };
  s.JetOnDelayText = delay_text(Edit1, good_on_text_);
  s.JetOnDelay = JetOnDelay;
  s.JetOffDelayText = delay_text(Edit2, good_off_text_);
  s.JetOffDelay = JetOffDelay;
  s.JetOnWord = JetOnWord;
  s.JetOffWord = JetOffWord;
  s.FullGeometry = FullGeometryBox->isChecked();
  s.CutOrder = CutOrderBox->isChecked();
  s.DrawingUnits = UnitsBox->isChecked();
  s.SkipLayers = skip_layers_;
  s.KerfText = LengthText(KerfEdit);
  s.LeadInText = LengthText(LeadInEdit);
  s.LeadOutText = LengthText(LeadOutEdit);
  const QString path = QFile::decodeName(places_.SettingsFile.c_str());
  std::string error;
  // A user's own settings folder is made at the first write.
  const std::string folder =
      places_.SettingsFile.substr(0, places_.SettingsFile.rfind('/') + 1);
  if (!MakeFolder(folder, &error) ||
      !WriteSettings(places_.SettingsFile, s, &error)) {
    MessageBox(QStringLiteral("Не могу записать файл настроек :\n\r") +
                   QDir::toNativeSeparators(path) + QStringLiteral("\n\r") +
                   FromStd(error),
               QStringLiteral("Внимание"), kMbExclamationOk);
  }
}

void TForm1::Edit1Exit() {
  if (const auto value = ParseDelayInput(Utf8ToCp1251(ToStd(Edit1->text())))) {
    JetOnDelay = *value;
    good_on_text_ = Edit1->text();
    Edit1->setModified(false);
    return;
  }
  // The field shows the value still in force, for the operator to correct.
  Edit1->setText(good_on_text_);
  Edit1->setModified(false);
  RefuseField(Edit1, DelayRefusal("входа"));
  Edit1->selectAll();
}

void TForm1::Edit2Exit() {
  if (const auto value = ParseDelayInput(Utf8ToCp1251(ToStd(Edit2->text())))) {
    JetOffDelay = *value;
    good_off_text_ = Edit2->text();
    Edit2->setModified(false);
    return;
  }
  Edit2->setText(good_off_text_);
  Edit2->setModified(false);
  RefuseField(Edit2, DelayRefusal("выхода"));
  Edit2->selectAll();
}

void TForm1::RefuseField(QWidget* field, const QString& message) {
  MessageBox(message, QStringLiteral("Внимание"), kMbExclamationOk);
  // Without a window manager to hand it back, the window may stay inactive
  // once the message is gone; focus changes in an inactive window send no
  // focus events, so the fields' next exits would go unnoticed.
  activateWindow();
  field->setFocus(Qt::OtherFocusReason);
}

void TForm1::RefuseSpeed(TSpinEdit* field, const QString& message) {
  // The field shows the value still in force, for the operator to correct.
  field->lineEdit()->setText(QString::number(field->value()));
  RefuseField(field, message);
  field->selectAll();
}

void TForm1::TakeTypedDelays() {
  // A value typed but never taken because its field's exit went unnoticed
  // is taken when the conversion starts; a refused one stays refused.
  for (QLineEdit* field : {Edit1, Edit2}) {
    if (!field->isModified()) continue;
    if (const auto value =
            ParseDelayInput(Utf8ToCp1251(ToStd(field->text())))) {
      (field == Edit1 ? JetOnDelay : JetOffDelay) = *value;
      (field == Edit1 ? good_on_text_ : good_off_text_) = field->text();
      field->setModified(false);
    }
  }
}

void TForm1::SpinEdit4Exit() {
  if (const auto value = SpinEdit4->Typed()) {
    IdleSpeed = *value;
    return;
  }
  RefuseSpeed(SpinEdit4, SpeedRefusal("холостого хода"));
}

void TForm1::SpinEdit3Exit() {
  if (const auto value = SpinEdit3->Typed()) {
    WorkSpeed = *value;
    return;
  }
  RefuseSpeed(SpinEdit3, SpeedRefusal("рабочего хода"));
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    EscapePressed();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TForm1::EscapePressed() {
  if (Busy()) {
    // As a click on "Прервать".
    if (SplashForm != nullptr) SplashForm->Panel2Click();
    return;
  }
  // Typing in edit mode: Esc is not the way out of the window.
  if (!RichEdit1->isReadOnly() && RichEdit1->hasFocus()) return;
  Guarded([this] { BitBtn2Click(); });
}

// ---------------------------------------------------------------- events

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusOut: {
      // Leaving a field for another control of the window; switching to
      // another window or a menu is not leaving it.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason ||
          reason == Qt::PopupFocusReason)
        break;
      if (watched == Edit1)
        Guarded([this] { Edit1Exit(); });
      else if (watched == Edit2)
        Guarded([this] { Edit2Exit(); });
      else if (watched == SpinEdit4)
        Guarded([this] { SpinEdit4Exit(); });
      else if (watched == SpinEdit3)
        Guarded([this] { SpinEdit3Exit(); });
      else if (watched == KerfEdit || watched == LeadInEdit ||
               watched == LeadOutEdit)
        Guarded([this, watched] {
          LengthFieldExit(static_cast<QLineEdit*>(watched));
        });
      break;
    }
    case QEvent::MouseMove:
      if (watched == BitBtn2) {
        BitBtn2MouseMove();
      } else if (watched == Panel1) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!Panel1->childAt(mouse->position().toPoint())) Panel1MouseMove();
      }
      break;
    case QEvent::MouseButtonDblClick:
      if (Busy()) break;
      if (watched == Label1)
        Guarded([this] { Label1DblClick(); });
      else if (watched == Label3)
        Guarded([this] { Label3DblClick(); });
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::BitBtn2MouseMove() {
  if (ExitNormalShown) {
    ExitHoverShown = true;
    ExitNormalShown = false;
    BitBtn2->setIcon(QIcon(Image3->pixmap()));
  }
}

void TForm1::Panel1MouseMove() {
  if (ExitHoverShown) {
    ExitHoverShown = false;
    ExitNormalShown = true;
    BitBtn2->setIcon(QIcon(Image2->pixmap()));
  }
}

// ---------------------------------------------------------------- busy

void TForm1::SetBusy(bool busy) {
  if (busy) {
    if (busy_++ > 0) return;
  } else {
    if (--busy_ > 0) return;
    // On the way out of a failure memory may still be short: the command's
    // guard enables the commands once it has put the earlier state back.
    if (std::uncaught_exceptions() > 0) return;
  }
  const bool enabled = !busy;
  const std::initializer_list<QWidget*> commands = {
      BitBtn1,      BitBtn2,      BitBtn3,      BitBtn4,
      SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4};
  if (busy) {
    // A command button that keeps the focus while it is disabled hands it
    // to the next field, whose text the next keystroke would overwrite.
    focus_before_busy_ = QApplication::focusWidget();
    active_before_busy_ = isActiveWindow();
    if (std::find(commands.begin(), commands.end(), focus_before_busy_) !=
        commands.end()) {
      focus_before_busy_ = nullptr;
      QApplication::focusWidget()->clearFocus();
    }
  }
  for (QWidget* w : commands) w->setEnabled(enabled);
  if (!busy) RestoreFocus();
}

void TForm1::RestoreFocus() {
  // The progress windows took the activation; without a window manager to
  // hand it back, focus changes in this window would send no focus events,
  // and the fields' exits would go unnoticed.
  if (active_before_busy_ && isVisible() && !isActiveWindow()) activateWindow();
  // Back where the operator had it, or to the program text.
  QWidget* target = focus_before_busy_;
  focus_before_busy_ = nullptr;
  if (!target || !target->isVisible() || !target->isEnabled())
    target = RichEdit1;
  if (target->isVisible() && !target->hasFocus())
    target->setFocus(Qt::OtherFocusReason);
}

namespace {
class TBusyScope {
 public:
  explicit TBusyScope(std::function<void(bool)> set) : set_(std::move(set)) {
    set_(true);
  }
  ~TBusyScope() { set_(false); }

 private:
  std::function<void(bool)> set_;
};
}  // namespace

int TForm1::MessageBox(const QString& text, const QString& caption, int flags) {
  return dialogs_->MessageBox(this, text, caption, flags);
}

TMachineSettings TForm1::MachineSettings() const {
  TMachineSettings m;
  m.IdleSpeed = IdleSpeed;
  m.WorkSpeed = WorkSpeed;
  m.JetOnDelay = JetOnDelay;
  m.JetOffDelay = JetOffDelay;
  m.JetOnWord = JetOnWord;
  m.JetOffWord = JetOffWord;
  return m;
}

TProgramBuffer& TForm1::ProgramLines() { return RichEdit1->Lines(); }

const TLineTableIndex* TForm1::LineIndex() {
  if (!line_index_job_.valid() || line_index_job_.wait_for(std::chrono::seconds(
                                      0)) != std::future_status::ready)
    return nullptr;
  return &line_index_;
}

void TForm1::DropLineIndex() {
  if (line_index_job_.valid()) line_index_job_.wait();
  line_index_job_ = {};
  line_index_.Clear();
}

TPreviewFields& TForm1::PreviewFields() { return *this; }

// ---------------------------------------------------------------- operations

kerflow::TConvertResult TForm1::ConvertDxf() {
  TBusyScope busy([this](bool b) { SetBusy(b); });
  IdleSpeed = SpinEdit4->Value();
  WorkSpeed = SpinEdit3->Value();
  TakeTypedDelays();
  TakeTypedLengths();
  TConvertParams params;
  static_cast<TMachineSettings&>(params) = MachineSettings();
  params.DxfPath = DxfFile;
  params.FullGeometry = FullGeometryBox->isChecked();
  params.CutOrder = CutOrderBox->isChecked();
  params.DrawingUnits = UnitsBox->isChecked();
  params.SkipLayers = SplitLayerList(skip_layers_);
  params.Kerf = Kerf;
  params.LeadIn = LeadIn;
  params.LeadOut = LeadOut;
  // The window tells of the drawing's units and of what was left out
  // itself, so that a drawing in inches can be converted again, scaled,
  // without everything being told twice.
  params.TellAtEnd = false;
  TConvertReport report;
  kerflow::TConvertResult result = kerflow::ConvertDxf(
      params, *desktop_, ProgramLines(), TraceDrawn, DxfLineNo, &report);
  if (result.Done() && report.Units.LeftUnscaled()) {
    // Scaled for this drawing only: "Единицы чертежа" stays the
    // operator's standing choice.
    if (MessageBox(FromStd(UnitsQuestion(report.Units)),
                   QStringLiteral("Единицы чертежа"),
                   kMbQuestionYesNo) == kIdYes) {
      params.DrawingUnits = true;
      ProgramLines().Clear();
      RichEdit1->TextReplaced();
      report = TConvertReport{};
      result = kerflow::ConvertDxf(params, *desktop_, ProgramLines(),
                                   TraceDrawn, DxfLineNo, &report);
    }
  } else if (result.Done() && report.Units.Declared()) {
    MessageBox(FromStd(UnitsMessage(report.Units)), QStringLiteral("Внимание"),
               kMbExclamationOk);
  }
  if (result.Done() && report.Skipped.Any()) {
    MessageBox(FromStd(SkippedGeometryMessage(report.Skipped)),
               QStringLiteral("Внимание"), kMbExclamationOk);
  }
  ShowCutOrderFigures(report);
  RichEdit1->TextReplaced();
  return result;
}

void TForm1::TraceProgram() {
  TBusyScope busy([this](bool b) { SetBusy(b); });
  TTraceParams params;
  MakeFolder(places_.ScratchFolder);  // a failure shows when it is created
  params.ProgramFolder = places_.ScratchFolder;
  params.TraceFilePath = trace_file_;
  params.WorkSpeed = WorkSpeed;
  params.ShowIdle = CheckBox1->isChecked();
  // A program cut to size shows its leads in their own colour.
  params.ShowLeads = Kerf > 0;
  params.JetOnWord = JetOnWord;
  params.JetOffWord = JetOffWord;
  // The segments are kept for looking into the drawing at any zoom.
  params.RecordCopy = zoom_->StartTrace();
  DropLineIndex();  // the table is about to change
  PutTableAside();
  TPreviewFields& fields = PreviewFields();
  TTraceView view;
  kerflow::TraceProgram(params, ProgramLines(), *desktop_, *canvas_, fields,
                        view);
  zoom_->TraceDone(view.LabelsSet, view.Extents, params.ShowIdle, Kerf);
  // A pass over millions of rows: the window is ready before it is done,
  // and the look-ups go row by row until then.
  line_index_job_ = std::async(
      std::launch::async,
      [this, rows = LineTableCount] { line_index_.Build(LineTable, rows); });
  if (view.LabelsSet) {
    // Figures of a trace the operator stopped are figures of part of the
    // program only, and say so.
    const QString aborted =
        view.Aborted ? QStringLiteral(" (прервано)") : QString();
    Label3->setText(FromStd(view.SizeLabel) + aborted);
    Label7->setText(FromStd(view.TimeLabel) + aborted);
    Label3->show();
    Label7->show();
    RetraceNote->hide();
  }
  SetPictureCurrent(true);
  if (view.CommandsShown) {
    BitBtn3->show();
    BitBtn4->show();
    SpeedButton1->show();
    SpeedButton2->show();
  }
}

// ---------------------------------------------------------------- commands

void TForm1::BitBtn1Click() {
  if (Busy()) return;
  TFileDialogSpec spec;
  spec.Title = QStringLiteral("Выберите файл для рисования");
  spec.Folder = last_folder_;
  spec.Filters = {QStringLiteral("Файлы TXT (*.txt)"),
                  QStringLiteral("Файлы AutoCad (*.dxf)")};
  spec.SelectedFilter = 1;
  spec.DefaultSuffix = QStringLiteral("iso");
  const std::optional<QString> chosen = dialogs_->OpenFile(this, spec);
  if (!chosen) return;
  last_folder_ = QFileInfo(*chosen).absolutePath();
  OpenFile(*chosen);
}

void TForm1::OpenFile(const QString& file_name) {
  if (Busy() || !SettleUnsavedEdits()) return;
  Guarded([&] { OpenFileUnguarded(file_name); }, TKeep::kPictureAndText);
}

bool TForm1::SettleUnsavedEdits() {
  if (!program_edited_) return true;
  switch (MessageBox(QStringLiteral("Сохранить изменения в программе?"),
                     QStringLiteral("Программа изменена"),
                     kMbQuestionYesNoCancel)) {
    case kIdYes:
      return SaveProgram(false);
    case kIdNo:
      return true;
    default:
      return false;
  }
}

void TForm1::SetPictureCurrent(bool current) {
  Image1->setEnabled(current);
  Label3->setEnabled(current);
  Label7->setEnabled(current);
}

void TForm1::OpenFileUnguarded(const QString& file_name) {
  if (Busy()) return;
  TBusyScope busy([this](bool b) { SetBusy(b); });
  Label1->setText(QDir::toNativeSeparators(file_name));
  // The drawing and its figures are of the file before until the new one
  // is drawn.
  SetPictureCurrent(false);
  RetraceNote->hide();
  const QString suffix = QFileInfo(file_name).suffix();
  const QString extension = QFileInfo(file_name).fileName().contains('.')
                                ? "." + suffix.toUpper()
                                : QString();
  if (extension == QStringLiteral(".DXF")) {
    if (RichEdit1->isVisible()) RichEdit1->hide();
    PutTextAside();
    // The old table goes with the old text, before the new program is made.
    PutTableAside();
    ProgramLines().Clear();
    RichEdit1->TextReplaced();
    DxfFile = NativePath(file_name);
    const bool converted = ConvertDxf().Done();
    // The program is shown as soon as it is converted, while it is traced.
    if (RichEdit1->isHidden()) RichEdit1->show();
    // A failed conversion has told why; what it wrote is no program (cut
    // off, perhaps, with the jet on), so the drawing, figures and program
    // from before come back rather than something to save or trace.
    if (!converted) throw TUndone{};
    if (!ProgramMoves(ProgramLines()))
      MessageBox(QStringLiteral("В чертеже не найдено ничего для резки:\n\r"
                                "программа не содержит ни одного перемещения."),
                 QStringLiteral("Внимание"), kMbExclamationOk);
    TraceProgram();
    return;
  }
  try {
    if (RichEdit1->isVisible()) RichEdit1->hide();
    std::ifstream in(NativePath(file_name), std::ios::binary);
    if (!in) throw std::runtime_error("cannot open");
    std::string bytes((std::istreambuf_iterator<char>(in)),
                      std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read");
    PutTextAside();
    ProgramLines().SetText(bytes);
    // The figures of a drawing's conversion belong to no program text.
    SkippedLayersNote->hide();
    RichEdit1->TextReplaced();
    if (RichEdit1->isHidden()) RichEdit1->show();
    TraceProgram();
  } catch (const std::exception&) {
    RichEdit1->TextReplaced();
    if (RichEdit1->isHidden()) RichEdit1->show();
    SetPictureCurrent(true);
    MessageBox(QStringLiteral("Не могу открыть файл\n\r") + Label1->text(),
               QStringLiteral("Внимание"), kMbExclamationOk);
  }
}

void TForm1::BitBtn3Click() {
  if (Busy()) return;
  // Releasing the mode buttons from here does not run their handlers.
  SpeedButton1->setChecked(false);
  SpeedButton2->setChecked(false);
  Guarded([this] { TraceProgram(); }, TKeep::kPicture);
}

void TForm1::BitBtn2Click() {
  if (Busy()) return;
  if (program_edited_) {
    // The question about the edits is the only one: its Отмена stays.
    if (!SettleUnsavedEdits()) return;
    edits_settled_ = true;
    close();
    edits_settled_ = false;
    return;
  }
  if (MessageBox(QStringLiteral("Действительно хотите завершить работу?"),
                 QStringLiteral("Подтвердите завершение"),
                 kMbQuestionYesNo) == kIdYes)
    close();
}

void TForm1::BitBtn4Click() {
  if (Busy()) return;
  if (SpeedButton1->isChecked()) {
    MessageBox(
        QStringLiteral("Отмените редактирование.\n\rЗатем сохраните файл."),
        QStringLiteral("Ошибка"), kMbExclamationOk);
    return;
  }
  SaveProgram(true);
}

bool TForm1::SaveProgram(bool confirm) {
  TFileDialogSpec spec;
  spec.Title = QStringLiteral("Сохранить как текстовый файл");
  spec.Folder = last_folder_;
  spec.Filters = {QStringLiteral("Text Files (*.TXT)"),
                  QStringLiteral("Все файлы (*.*)")};
  spec.SelectedFilter = 0;
  const std::optional<QString> chosen = dialogs_->SaveFile(this, spec);
  if (!chosen) return false;
  if (chosen->isEmpty()) {
    MessageBox(QStringLiteral("Имя файла не задано"),
               QStringLiteral("Внимание"), kMbExclamationOk);
    return false;
  }
  last_folder_ = QFileInfo(*chosen).absolutePath();
  const QString shown = QDir::toNativeSeparators(*chosen);
  if (confirm &&
      MessageBox(QStringLiteral("Вы желаете текст\n\rзаписать в файл\n\r") +
                     shown + QStringLiteral(" ?"),
                 QStringLiteral("Подтвердите запись в файл"),
                 kMbQuestionYesNo) != kIdYes) {
    RichEdit1->setFocus(Qt::OtherFocusReason);
    return false;
  }
  // The old file is replaced only once the new one is complete.
  std::string error;
  if (!WriteFileAtomically(NativePath(*chosen), ProgramLines().TextWithCrLf(),
                           &error)) {
    MessageBox(QStringLiteral("Не могу открыть файл :\n\r") + shown +
                   QStringLiteral("\n\r") + FromStd(error),
               QStringLiteral("Внимание"), kMbExclamationOk);
    return false;
  }
  program_edited_ = false;
  RichEdit1->setFocus(Qt::OtherFocusReason);
  return true;
}

}  // namespace kerflow
