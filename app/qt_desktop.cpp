#include "app/qt_desktop.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "app/dialogs.h"
#include "app/splash.h"
#include "platform/cp1251.h"

namespace kerflow {

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRgb ToRgb(TColor color) {
  return qRgb((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

constexpr auto kPumpInterval = std::chrono::milliseconds(8);
constexpr std::size_t kChunkLines = 1 << 15;

}  // namespace

// ---------------------------------------------------------------- desktop

TQtDesktop::TQtDesktop(TDialogs*& dialogs, QWidget* owner)
    : dialogs_(dialogs), owner_(owner) {}

int TQtDesktop::MessageBox(std::string_view text, std::string_view caption,
                           int flags) {
  return dialogs_->MessageBox(owner_, FromUtf8(text), FromUtf8(caption), flags);
}

void TQtDesktop::ProcessMessages() {
  // Even the clock is read only at every 16th call.
  if ((++calls_ & 15) != 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_pump_ < kPumpInterval) return;
  last_pump_ = now;
  QCoreApplication::processEvents();
}

void TQtDesktop::ProcessMessagesNow() {
  last_pump_ = std::chrono::steady_clock::now();
  QCoreApplication::processEvents();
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
  if (!picture_.isNull()) painter.drawImage(0, 0, picture_);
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

void TQtCanvas::FillRect(int left, int top, int right, int bottom) {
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

void TQtCanvas::LineTo(int x, int y) {
  QImage& picture = Bitmap();
  const int x0 = pen_x_;
  const int y0 = pen_y_;
  pen_x_ = x;
  pen_y_ = y;
  const QRgb color = ToRgb(pen_);
  const int w = picture.width();
  const int h = picture.height();
  const long long dx = std::llabs(static_cast<long long>(x) - x0);
  const long long dy = std::llabs(static_cast<long long>(y) - y0);
  constexpr long long kNear = 1 << 16;
  if (dx > kNear || dy > kNear) {
    // Far outside any drawing area: let the painter clip the line.
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(color), 0));
    painter.drawLine(QLineF(x0, y0, x, y));
    Changed();
    return;
  }
  // Bresenham from the start pixel up to, but not including, the end pixel.
  const int sx = x0 < x ? 1 : -1;
  const int sy = y0 < y ? 1 : -1;
  long long err = dx - dy;
  int cx = x0;
  int cy = y0;
  const long long steps = std::max(dx, dy);
  for (long long i = 0; i < steps; ++i) {
    if (cx >= 0 && cx < w && cy >= 0 && cy < h)
      reinterpret_cast<QRgb*>(picture.scanLine(cy))[cx] = color;
    const long long e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      cx += sx;
    }
    if (e2 < dx) {
      err += dx;
      cy += sy;
    }
  }
  Changed();
}

void TQtCanvas::Ellipse(int left, int top, int right, int bottom) {
  QImage& picture = Bitmap();
  QPainter painter(&picture);
  painter.setPen(QPen(QColor(ToRgb(pen_)), 0));
  painter.setBrush(Qt::white);
  // The ellipse lies inside [left, right) x [top, bottom).
  painter.drawEllipse(QRect(left, top, std::max(0, right - left - 1),
                            std::max(0, bottom - top - 1)));
  Changed();
}

void TQtCanvas::TextOut(int x, int y, std::string_view text) {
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

// ---------------------------------------------------------------- text

// The lines shipped to the worker so far are joined with LF, chunk after
// chunk; the worker appends each chunk to its document as it comes.
struct TRichEditLines::TFillJob {
  std::mutex Lock;
  std::condition_variable Ready;
  std::deque<std::string> Chunks;
  bool Done = false;
};

TRichEditLines::TRichEditLines(QPlainTextEdit* edit) : edit_(edit) {
  starts_.push_back(0);
  WatchDocument();
}

TRichEditLines::~TRichEditLines() {
  // A document still being built is nobody's yet; the ones in the widget
  // go with the widget.
  DropFill();
}

void TRichEditLines::DropFill() {
  if (!fill_.valid()) return;
  {
    std::lock_guard lock(job_->Lock);
    job_->Chunks.clear();
    job_->Done = true;
  }
  job_->Ready.notify_one();
  delete fill_.get();
  job_.reset();
}

void TRichEditLines::WatchDocument() {
  QObject::connect(edit_->document(), &QTextDocument::contentsChanged, edit_,
                   [this] { OnContentsChanged(); });
}

void TRichEditLines::OnContentsChanged() {
  if (!filling_) stale_ = true;
}

std::size_t TRichEditLines::LineCount() const {
  SyncFromWidget();
  return starts_.size() - 1;
}

std::string_view TRichEditLines::Line(std::size_t index) const {
  SyncFromWidget();
  return std::string_view(bytes_).substr(starts_[index],
                                         starts_[index + 1] - starts_[index]);
}

void TRichEditLines::Append(std::string_view line) {
  SyncFromWidget();
  bytes_.append(line);
  starts_.push_back(bytes_.size());
  pending_ = true;
  // While streaming, the worker gets the lines in large chunks as they come.
  if (job_ && starts_.size() - 1 - shipped_ >= kChunkLines) ShipLines();
}

void TRichEditLines::Clear() {
  DropFill();
  bytes_.clear();
  starts_.assign(1, 0);
  stale_ = false;
  pending_ = false;
  filling_ = true;
  edit_->clear();
  filling_ = false;
}

void TRichEditLines::SetText(std::string_view text) {
  bytes_.clear();
  starts_.assign(1, 0);
  bytes_.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const std::size_t end = text.find_first_of("\r\n", i);
    const std::size_t stop = end == std::string_view::npos ? n : end;
    bytes_.append(text.substr(i, stop - i));
    starts_.push_back(bytes_.size());
    if (stop == n) break;
    i = stop + 1;
    if (text[stop] == '\r' && i < n && text[i] == '\n') ++i;
  }
  stale_ = false;
  pending_ = true;
}

void TRichEditLines::StartFill() {
  job_ = std::make_shared<TFillJob>();
  shipped_ = 0;
  QThread* gui = QThread::currentThread();
  // A document of a million lines takes seconds to build; nobody else
  // touches it until it is handed to the widget's thread. Fonts and the
  // layout, which shape text, are left to that thread.
  fill_ = std::async(std::launch::async, [job = job_, gui] {
    auto* document = new QTextDocument;
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    for (;;) {
      std::string chunk;
      {
        std::unique_lock lock(job->Lock);
        job->Ready.wait(lock,
                        [&] { return job->Done || !job->Chunks.empty(); });
        if (job->Chunks.empty()) break;
        chunk = std::move(job->Chunks.front());
        job->Chunks.pop_front();
      }
      cursor.insertText(QString::fromUtf8(Cp1251ToUtf8(chunk)));
    }
    document->moveToThread(gui);
    return document;
  });
}

void TRichEditLines::ShipLines() {
  const std::size_t count = starts_.size() - 1;
  if (!job_ || shipped_ == count) return;
  std::string chunk;
  chunk.reserve(starts_[count] - starts_[shipped_] + (count - shipped_));
  for (std::size_t k = shipped_; k < count; ++k) {
    if (k) chunk += '\n';
    chunk.append(bytes_, starts_[k], starts_[k + 1] - starts_[k]);
  }
  shipped_ = count;
  {
    std::lock_guard lock(job_->Lock);
    job_->Chunks.push_back(std::move(chunk));
  }
  job_->Ready.notify_one();
}

void TRichEditLines::StartStreaming() {
  if (fill_.valid()) return;
  StartFill();
  pending_ = true;
}

void TRichEditLines::BeginFill() {
  if (!pending_) return;
  pending_ = false;
  if (!fill_.valid()) StartFill();
  ShipLines();
  {
    std::lock_guard lock(job_->Lock);
    job_->Done = true;
  }
  job_->Ready.notify_one();
}

void TRichEditLines::FinishFill() {
  if (!fill_.valid()) return;
  BeginFill();  // a stream still open ends here
  // The window keeps painting while the last lines go in.
  while (fill_.wait_for(std::chrono::milliseconds(10)) !=
         std::future_status::ready)
    QCoreApplication::processEvents();
  QTextDocument* document = fill_.get();
  job_.reset();
  QTextDocument* old = own_document_;
  document->setParent(edit_);  // goes with the widget
  document->setDefaultFont(edit_->font());
  document->setDocumentLayout(new QPlainTextDocumentLayout(document));
  filling_ = true;
  edit_->setDocument(document);
  filling_ = false;
  own_document_ = document;
  delete old;
  WatchDocument();
  stale_ = false;
}

std::string TRichEditLines::TextWithCrLf() const {
  SyncFromWidget();
  std::string out;
  out.reserve(bytes_.size() + 2 * starts_.size());
  for (std::size_t k = 0; k + 1 < starts_.size(); ++k) {
    out.append(bytes_, starts_[k], starts_[k + 1] - starts_[k]);
    out += "\r\n";
  }
  return out;
}

void TRichEditLines::SyncFromWidget() const {
  if (!stale_) return;
  stale_ = false;
  const QString text = edit_->toPlainText();
  bytes_.clear();
  starts_.assign(1, 0);
  if (text.isEmpty()) return;
  const std::string cp = Utf8ToCp1251(text.toStdString());
  // One line per block of the widget, so a line index is a block number.
  std::size_t i = 0;
  for (;;) {
    const std::size_t end = cp.find('\n', i);
    const std::size_t stop = end == std::string::npos ? cp.size() : end;
    bytes_.append(cp, i, stop - i);
    starts_.push_back(bytes_.size());
    if (end == std::string::npos) break;
    i = end + 1;
  }
}

}  // namespace kerflow
