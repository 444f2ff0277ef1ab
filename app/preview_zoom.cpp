/*
 * Shows a zoomed and panned view of the traced drawing over the image widget. StartTrace empties
 * the segment store and hands it to the tracer; TraceDone records the extents, kerf and the fit
 * view. Until the view leaves the fit, the widget shows the trace's own picture. Wheel turns,
 * drags and Home, caught by the event filter, change view_, switch to the zoomed picture and queue
 * one render that draws the stored segments into it. Clicks go to hooks_.PickAt; nothing zooms
 * before a TraceDone with a rebuilt table.
 */
#include "app/preview_zoom.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/qt_desktop.h"
#include "preview/contour_marks.h"
#include "preview/drawing.h"

namespace kerflow {

namespace {

// Measured as the sum of the x and y distances from the press point.
constexpr double kDragStart = 3.0;  // pixels a press moves before it drags
// Both limits are multiples of the fit scale at the widget's present size.
constexpr double kMaxZoom = 1e5;    // times the fit
constexpr double kMinZoom = 1.0 / 16;

}  // namespace

// Parented to the image, so this object goes away with it; the Fit button and the band switch are
// its children, hidden until the view is zoomed.
TPreviewZoom::TPreviewZoom(TImage1* image, THooks hooks)
    : QObject(image), image_(image), hooks_(std::move(hooks)) {
  image_->installEventFilter(this);
  // Looking into the drawing never takes the keyboard from the program
  // text, whose caret the arrows keep moving.
  image_->setFocusPolicy(Qt::NoFocus);
  fit_button_ = new QToolButton(image_);
  fit_button_->setObjectName(QStringLiteral("FitButton"));
  fit_button_->setText(QStringLiteral("Вписать"));
  fit_button_->setToolTip(QStringLiteral("Показать чертёж целиком"));
  fit_button_->setFocusPolicy(Qt::NoFocus);
  fit_button_->move(6, 6);
  fit_button_->hide();
  connect(fit_button_, &QToolButton::clicked, this, [this] { FitToWindow(); });
  band_switch_ = new QCheckBox(QStringLiteral("Рез"), image_);
  band_switch_->setObjectName(QStringLiteral("KerfBandSwitch"));
  band_switch_->setToolTip(
      QStringLiteral("Показать ширину реза вокруг пути резака"));
  band_switch_->setFocusPolicy(Qt::NoFocus);
  band_switch_->setAutoFillBackground(true);
  band_switch_->hide();
  connect(band_switch_, &QCheckBox::toggled, this, [this] {
    if (zoomed_) ScheduleRender();
  });
}

TSegmentStore* TPreviewZoom::StartTrace() {
  store_.Clear();
  has_scene_ = false;
  marks_ = false;
  ShowZoomed(false);
  return &store_;
}

void TPreviewZoom::TraceDone(bool table_rebuilt, const TExtents& extents,
                             bool show_idle, double kerf) {
  has_scene_ = table_rebuilt;
  // A negative kerf counts as none, which also keeps the band switch hidden.
  kerf_ = kerf > 0 ? kerf : 0.0;
  extents_ = extents;
  show_idle_ = show_idle;
  marks_ = false;
  drawn_size_ = image_->Picture().size();
  image_->ZoomedPicture() = QImage();
  ShowZoomed(false);
  // Without a rebuilt table the store is not a scene: zoom, pan and picks stay off.
  if (!has_scene_) return;
  view_ = FitFor(drawn_size_);
  // The window was resized while the trace ran.
  if (image_->size() != drawn_size_) FitToWindow();
}

TZoomedPicture* TPreviewZoom::ShownZoom() {
  if (!has_scene_ || !zoomed_) return nullptr;
  QImage& picture = image_->ZoomedPicture();
  shown_.Store = &store_;
  shown_.View = view_;
  // The stride is in 32-bit pixels, matching the Format_RGB32 picture RenderNow makes.
  shown_.Area =
      TPixelArea{reinterpret_cast<std::uint32_t*>(picture.bits()),
                 picture.width(), picture.height(), picture.bytesPerLine() / 4};
  shown_.ShowIdle = show_idle_;
  shown_.BandWidth = band_switch_->isChecked() ? kerf_ : 0.0;
  shown_.RedrawComing = render_pending_;
  return &shown_;
}

void TPreviewZoom::ZoomRepainted() { image_->update(); }

TZoomView TPreviewZoom::FitFor(QSize size) const {
  return FitView(ComputeViewFit(extents_, size.width(), size.height()));
}

void TPreviewZoom::ShowZoomed(bool zoomed) {
  zoomed_ = zoomed;
  image_->ShowZoomedPicture(zoomed);
  fit_button_->setVisible(zoomed);
  // The band needs a kerf to show.
  band_switch_->setVisible(zoomed && kerf_ > 0);
  if (zoomed) {
    fit_button_->raise();
    band_switch_->move(fit_button_->x() + fit_button_->sizeHint().width() + 6,
                       fit_button_->y() + 2);
    band_switch_->adjustSize();
    band_switch_->raise();
  }
}

void TPreviewZoom::FitToWindow() {
  if (!has_scene_) return;
  view_ = FitFor(image_->size());
  // At the size the trace drew for, its own picture is the fit.
  const bool zoomed = image_->size() != drawn_size_;
  ShowZoomed(zoomed);
  if (zoomed) ScheduleRender();
}

void TPreviewZoom::ZoomAbout(double factor, double x, double y) {
  if (!has_scene_) return;
  const double fit_k = FitFor(image_->size()).K;
  // E.g. with a fit K of 2 the range is 0.125 to 200000; a K of 150000 doubled clamps to 200000, a
  // factor of about 1.33.
  const double k =
      std::clamp(view_.K * factor, fit_k * kMinZoom, fit_k * kMaxZoom);
  // Even a factor of 1 switches to the zoomed picture and renders it.
  view_ = ZoomedAbout(view_, k / view_.K, x, y);
  ShowZoomed(true);
  ScheduleRender();
}

void TPreviewZoom::PanBy(double dx, double dy) {
  if (!has_scene_) return;
  view_ = Panned(view_, dx, dy);
  ShowZoomed(true);
  ScheduleRender();
}

void TPreviewZoom::ScheduleRender() {
  // Wheel turns and drags come faster than a big drawing is drawn: one
  // drawing for all that came meanwhile.
  if (render_pending_) return;
  render_pending_ = true;
  // The zero timer fires after the events now queued; a direct RenderNow meanwhile clears the
  // flag, so this draws nothing twice.
  QTimer::singleShot(0, this, [this] {
    if (render_pending_) RenderNow();
  });
}

void TPreviewZoom::RenderNow() {
  // Cleared first, so ShownZoom reports no redraw coming and a request made later queues a new
  // render.
  render_pending_ = false;
  if (!has_scene_ || !zoomed_) return;
  QElapsedTimer timer;
  timer.start();
  QImage& picture = image_->ZoomedPicture();
  const QSize size = image_->size().expandedTo(QSize(1, 1));
  // The buffer is made again only when the size changes; a widget of zero size still gets one
  // pixel.
  if (picture.size() != size) picture = QImage(size, QImage::Format_RGB32);
  TPictureCanvas canvas(picture);
  // The origin marker lies under the drawing, as in the fit.
  DrawOriginMarker(view_, extents_.Any, canvas);
  // Not null here: the scene and the zoomed state were checked above.
  TZoomedPicture& shown = *ShownZoom();
  const TZoomScene scene = SceneOf(shown, hooks_.Fields());
  DrawZoomed(scene, shown.View, shown.Area);
  shown.DrawnLine = scene.HighlightLine;
  shown.DrawnContour = scene.HighlightContour;
  // Numbers only after MarksWritten; StartTrace and TraceDone turn them off again.
  if (marks_) WriteContourNumbers(scene, view_, canvas);
  last_render_ms_ = timer.nsecsElapsed() / 1e6;
  image_->update();
}

void TPreviewZoom::MarksWritten() {
  marks_ = true;
  if (zoomed_) ScheduleRender();
}

bool TPreviewZoom::eventFilter(QObject* watched, QEvent* event) {
  if (watched != image_) return false;
  switch (event->type()) {
    case QEvent::Resize:
      // A resize fits the drawing into the new size.
      if (has_scene_ && !hooks_.Busy()) FitToWindow();
      // Not consumed, so the image still handles its own resize.
      return false;
    case QEvent::Wheel: {
      if (!has_scene_ || hooks_.Busy()) return false;
      const auto* wheel = static_cast<QWheelEvent*>(event);
      // One wheel notch is 120 units: 1.25 times in, 0.8 times out; finer wheels give fractions. A
      // turn with no vertical part is swallowed.
      const double steps = wheel->angleDelta().y() / 120.0;
      if (steps == 0.0) return true;
      const QPointF at = wheel->position();
      ZoomAbout(std::pow(1.25, steps), at.x(), at.y());
      return true;
    }
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Home && has_scene_) {
        FitToWindow();
        return true;
      }
      return false;
    case QEvent::MouseButtonPress: {
      if (hooks_.Busy()) return false;
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Middle and right presses start a possible drag even without a scene; PanBy then does
      // nothing.
      if (mouse->button() == Qt::MiddleButton ||
          mouse->button() == Qt::RightButton) {
        // A drag pans; a press let go where it was is a click.
        dragging_ = true;
        dragged_ = false;
        press_at_ = drag_from_ = mouse->position();
        return true;
      }
      // Unconsumed, so the image's own handling picks in the fit picture.
      if (!zoomed_ || !has_scene_) return false;  // the fit picks itself
      const QPointF at = mouse->position();
      hooks_.PickAt(
          TPointerAt{at.x(), at.y(), ScreenPixel(at.x()), ScreenPixel(at.y())});
      return true;
    }
    case QEvent::MouseMove: {
      if (!dragging_) return false;
      const QPointF at = static_cast<QMouseEvent*>(event)->position();
      const QPointF delta = at - drag_from_;
      if (!dragged_ &&
          std::abs(at.x() - press_at_.x()) + std::abs(at.y() - press_at_.y()) <
              kDragStart)
        return true;
      dragged_ = true;
      drag_from_ = at;
      PanBy(delta.x(), delta.y());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (!dragging_ || (mouse->button() != Qt::MiddleButton &&
                         mouse->button() != Qt::RightButton))
        return false;
      dragging_ = false;
      // A middle or right press let go without dragging picks at the press point, as a left click
      // would.
      if (dragged_ || hooks_.Busy()) return true;
      hooks_.PickAt(TPointerAt{press_at_.x(), press_at_.y(),
                               ScreenPixel(press_at_.x()),
                               ScreenPixel(press_at_.y())});
      return true;
    }
    default:
      return false;
  }
}

}  // namespace kerflow
