#include "app/qt_desktop.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/dialogs.h"
#include "app/splash.h"
#include "platform/cp1251.h"
#include "preview/raster_line.h"

namespace kerflow {

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRgb ToRgb(TColor color) {
  return qRgb((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

constexpr auto kPumpInterval = std::chrono::milliseconds(8);

// Qt's event processing (its painting above all) runs AVX code that may
// leave the upper halves of the vector registers in use. The core's loops
// are compiled for SSE, and on x86 every SSE instruction then pays for
// mixing the two: the conversion and the trace ran two to three times
// slower inside the window than in kerflow-cli. Clearing the upper halves
// after each pump removes the penalty.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx"))) void ClearUpperHalves() {
  __builtin_ia32_vzeroupper();
}
void AfterEvents() {
  static const bool has_avx = __builtin_cpu_supports("avx");
  if (has_avx) ClearUpperHalves();
}
#else
void AfterEvents() {}
#endif

}  // namespace

// ---------------------------------------------------------------- desktop

TQtDesktop::TQtDesktop(TDialogs*& dialogs, QWidget* owner)
    : dialogs_(dialogs), owner_(owner) {}

int TQtDesktop::MessageBox(std::string_view text, std::string_view caption,
                           int flags) {
  TSplashOutOfSight out_of_sight;
  return dialogs_->MessageBox(owner_, FromUtf8(text), FromUtf8(caption), flags);
}

void TQtDesktop::ProcessMessages() {
  // Even the clock is read only at every 16th call.
  if (!calls_.Due()) return;
  // The loop that calls here was started by a handler under Qt's event
  // dispatch, which may have left the upper halves in use too.
  AfterEvents();
  const auto now = std::chrono::steady_clock::now();
  if (now - last_pump_ < kPumpInterval) return;
  last_pump_ = now;
  QCoreApplication::processEvents();
  AfterEvents();
}

void TQtDesktop::ProcessMessagesNow() {
  last_pump_ = std::chrono::steady_clock::now();
  QCoreApplication::processEvents();
  AfterEvents();
}

std::unique_ptr<ProgressWindow> TQtDesktop::CreateProgressWindow() {
  return std::make_unique<TSplashProgress>();
}

// ---------------------------------------------------------------- picture

TImage1::TImage1(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage1::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QImage& shown = zoomed_shown_ ? zoomed_ : picture_;
  if (!shown.isNull()) painter.drawImage(0, 0, shown);
  // A drawing that no longer belongs to the file named is greyed.
  if (!isEnabled()) painter.fillRect(rect(), QColor(255, 255, 255, 200));
}

void TImage1::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  emit MouseDown(p.x(), p.y());
}

// ---------------------------------------------------------------- canvas

int TQtCanvas::Width() const {
  const QWidget* area = image_->parentWidget();
  return area ? area->contentsRect().width() : image_->width();
}

int TQtCanvas::Height() const {
  const QWidget* area = image_->parentWidget();
  return area ? area->contentsRect().height() : image_->height();
}

QImage& TQtCanvas::Bitmap() {
  QImage& picture = image_->Picture();
  if (picture.isNull()) RemovePicture();
  return picture;
}

void TQtCanvas::Changed() {
  if (image_->isVisible()) image_->update();
}

void TQtCanvas::RemovePicture() {
  QImage& picture = image_->Picture();
  picture =
      QImage(std::max(1, Width()), std::max(1, Height()), QImage::Format_RGB32);
  picture.fill(Qt::white);
  Changed();
}

void TBitmapCanvas::FillRect(int left, int top, int right, int bottom) {
  QImage& picture = Bitmap();
  const QRect r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))
                      .intersected(picture.rect());
  if (r.isEmpty()) return;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    std::fill(line + r.left(), line + r.right() + 1, qRgb(255, 255, 255));
  }
  Changed();
}

void TBitmapCanvas::LineTo(int x, int y) {
  QImage& picture = Bitmap();
  const int x0 = pen_x_;
  const int y0 = pen_y_;
  pen_x_ = x;
  pen_y_ = y;
  const QRgb color = ToRgb(pen_);
  const int w = picture.width();
  const int h = picture.height();
  uchar* bits = picture.bits();
  const qsizetype stride = picture.bytesPerLine();
  RasterLine(x0, y0, x, y, w, h, [&](std::int64_t px, std::int64_t py) {
    if (px >= 0 && px < w && py >= 0 && py < h)
      reinterpret_cast<QRgb*>(bits + py * stride)[px] = color;
  });
  Changed();
}

void TBitmapCanvas::Ellipse(int left, int top, int right, int bottom) {
  QImage& picture = Bitmap();
  QPainter painter(&picture);
  painter.setPen(QPen(QColor(ToRgb(pen_)), 0));
  painter.setBrush(Qt::white);
  // The ellipse lies inside [left, right) x [top, bottom).
  painter.drawEllipse(QRect(left, top, std::max(0, right - left - 1),
                            std::max(0, bottom - top - 1)));
  Changed();
}

void TBitmapCanvas::TextOut(int x, int y, std::string_view text) {
  QImage& picture = Bitmap();
  QPainter painter(&picture);
  const QString s = QString::fromUtf8(Cp1251ToUtf8(text));
  const QFontMetrics metrics(painter.font());
  const QRect box(x, y, metrics.horizontalAdvance(s), metrics.height());
  painter.fillRect(box, Qt::white);
  painter.setPen(Qt::black);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, s);
  Changed();
}

void TQtCanvas::Hide() { image_->hide(); }

void TQtCanvas::Show() {
  image_->show();
  image_->update();
}

}  // namespace kerflow
