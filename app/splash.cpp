/*
 * Builds the frameless, stay-on-top progress window (a gauge, five text lines and a red abort
 * panel) and the two objects that drive it from outside. TSplashProgress owns one form: it creates
 * it, points the global SplashForm at it, passes the job's lines and gauge values through, and
 * deletes it at the end. The form reduces gauge values to whole steps, records an abort as
 * Panel2's tag, and can be dragged by its body. TSplashOutOfSight briefly hides whatever form
 * SplashForm names and shows it again only if that tag is still 0.
 */
#include "app/splash.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace kerflow {

// Set by TSplashProgress's constructor; the form's destructor clears it only while it still names
// that form, so a newer form's pointer is never wiped.
TSplashForm* SplashForm = nullptr;

namespace {

constexpr int kGaugeSteps = 1000;  // the gauge's own resolution

QLabel* MakeLine(QWidget* parent, const QString& text, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSize(14);
  label->setFont(font);
  label->setStyleSheet(
      QStringLiteral("color: rgb(255,255,0); background: black;"));
  return label;
}

}  // namespace

TSplashForm::TSplashForm(QWidget* parent)
    : QFrame(parent,
             Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("SplashForm"));
  // close() in Panel2Click must only hide the form: TSplashProgress deletes form_ itself, and
  // deleting on close would leave form_ dangling and deleted twice.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(299, 239);
  setStyleSheet(QStringLiteral("TSplashForm { background: black; }"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAutoFillBackground(true);
  Panel1->setPalette(pal);
  outer->addWidget(Panel1);

  auto* layout = new QVBoxLayout(Panel1);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(2);

  Gauge1 = new QProgressBar(Panel1);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setTextVisible(false);
  Gauge1->setRange(0, kGaugeSteps);
  Gauge1->setValue(0);
  Gauge1->setFixedHeight(16);
  Gauge1->setStyleSheet(QStringLiteral(
      "QProgressBar { background: black; border: 1px solid rgb(128,0,0); }"
      "QProgressBar::chunk { background: rgb(255,0,0); }"));
  // Hidden until SetGaugeVisible(true).
  Gauge1->hide();
  layout->addWidget(Gauge1);
  layout->addStretch(1);

  Label3 = MakeLine(Panel1, QStringLiteral("Подождите,"), "Label3");
  Label2 = MakeLine(Panel1, QStringLiteral("пожалуйста"), "Label2");
  Label1 = MakeLine(Panel1, QStringLiteral("Идёт процесс"), "Label1");
  Label4 = MakeLine(Panel1, QString(), "Label4");
  Label5 = MakeLine(Panel1, QString(), "Label5");
  for (QLabel* label : {Label3, Label2, Label1, Label4, Label5})
    layout->addWidget(label);
  layout->addStretch(1);

  Panel2 = new QLabel(QStringLiteral("Прервать"), Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setAlignment(Qt::AlignCenter);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2->setLineWidth(2);
  Panel2->setFixedHeight(34);
  Panel2->setCursor(Qt::PointingHandCursor);
  QFont font = Panel2->font();
  font.setBold(true);
  font.setPointSize(13);
  Panel2->setFont(font);
  Panel2->setStyleSheet(
      QStringLiteral("QLabel { background: rgb(255,0,0); color: white;"
                     " border: 2px inset rgb(128,0,0); }"));
  layout->addWidget(Panel2);

  // All of these filters feed eventFilter. Presses on the body, labels and gauge start a drag,
  // while Panel2's filter turns a release inside it into an abort.
  Panel1->installEventFilter(this);
  Panel2->installEventFilter(this);
  for (QLabel* label : {Label1, Label2, Label3, Label4, Label5})
    label->installEventFilter(this);
  Gauge1->installEventFilter(this);

  // Centred on the screen.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

TSplashForm::~TSplashForm() {
  if (SplashForm == this) SplashForm = nullptr;
}

void TSplashForm::SetGaugeMax(std::int64_t max) {
  gauge_max_ = max;
  UpdateGauge();
}

void TSplashForm::SetGaugePos(std::int64_t pos) {
  gauge_pos_ = pos;
  UpdateGauge();
}

// Example: max 200 and pos 50 give part 0.25 and 250 steps. Any pos at or beyond max gives 1000
// steps, and a max or pos of 0 or less gives 0.
void TSplashForm::UpdateGauge() {
  // The bar has a few hundred pixels: it is touched only when its drawn
  // length changes, so a call per line costs nothing.
  int steps = 0;
  if (gauge_max_ > 0 && gauge_pos_ > 0) {
    const long double part = static_cast<long double>(gauge_pos_) /
                             static_cast<long double>(gauge_max_);
    steps = part >= 1 ? kGaugeSteps : static_cast<int>(part * kGaugeSteps);
  }
  // shown_steps_ starts at -1, so the first call always sets the bar, even to 0.
  if (steps == shown_steps_) return;
  shown_steps_ = steps;
  Gauge1->setValue(steps);
}

void TSplashForm::Panel2Click() {
  // The tag never returns to 0 for this form: AbortTag reports it to the job, and
  // TSplashOutOfSight will not bring the window back.
  panel2_tag_ = 1;
  close();  // only hides the window; the job destroys it
}

void TSplashForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Panel2Click();
    return;
  }
  QFrame::keyPressEvent(event);
}

void TSplashForm::Panel1MouseDown(const QPoint& global) {
  // The borderless window is moved by its body.
  if (QWindow* window = windowHandle(); window && window->startSystemMove())
    return;
  // Used where the window system cannot move the window itself: the press's offset from the frame
  // corner is kept, and MouseMove follows it until release.
  dragging_ = true;
  drag_offset_ = global - frameGeometry().topLeft();
}

bool TSplashForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel2) {
    // A click counts only when the release lands inside Panel2, so dragging off it cancels; both
    // press and release are swallowed.
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (Panel2->rect().contains(mouse->position().toPoint())) Panel2Click();
      return true;
    }
    if (event->type() == QEvent::MouseButtonPress) return true;
    return false;
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton)
        Panel1MouseDown(mouse->globalPosition().toPoint());
      // The press is consumed even for other buttons, so the labels and gauge never act on it.
      return true;
    }
    case QEvent::MouseMove:
      if (dragging_) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        move(mouse->globalPosition().toPoint() - drag_offset_);
        return true;
      }
      return false;
    case QEvent::MouseButtonRelease:
      // Release is passed on, so the watched widget still sees it.
      dragging_ = false;
      return false;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- messages

TSplashOutOfSight::TSplashOutOfSight() {
  // Only a visible form is hidden and remembered. QPointer becomes null if the form is deleted
  // while the box is up, so the destructor then shows nothing.
  if (SplashForm != nullptr && SplashForm->isVisible()) {
    hidden_ = SplashForm;
    SplashForm->hide();
  }
}

TSplashOutOfSight::~TSplashOutOfSight() {
  if (hidden_ && hidden_->Panel2Tag() == 0) {
    hidden_->show();
    // raise() puts it back above the main window, as a stay-on-top window is expected to be.
    hidden_->raise();
  }
}

// ---------------------------------------------------------------- for the core

TSplashProgress::TSplashProgress() : form_(new TSplashForm) {
  // Overwrites any earlier value, so SplashForm names the newest form.
  SplashForm = form_;
}

TSplashProgress::~TSplashProgress() {
  form_->hide();
  delete form_;
}

void TSplashProgress::SetJobLines(std::string_view line4,
                                  std::string_view line5) {
  form_->Label4->setText(
      QString::fromUtf8(line4.data(), static_cast<qsizetype>(line4.size())));
  form_->Label5->setText(
      QString::fromUtf8(line5.data(), static_cast<qsizetype>(line5.size())));
}

void TSplashProgress::ShowNow() {
  form_->show();
  form_->raise();
  // repaint() paints at once instead of queueing an update, so the window is drawn before control
  // returns to the job.
  form_->repaint();
}

void TSplashProgress::SetGaugeMax(std::int64_t max) { form_->SetGaugeMax(max); }

void TSplashProgress::SetGaugePos(std::int64_t pos) { form_->SetGaugePos(pos); }

void TSplashProgress::SetGaugeVisible(bool visible) {
  form_->Gauge1->setVisible(visible);
}

int TSplashProgress::AbortTag() const { return form_->Panel2Tag(); }

void TSplashProgress::Hide() { form_->hide(); }

}  // namespace kerflow
