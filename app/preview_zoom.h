// Looking into the drawing: the mouse wheel zooms about the pointer, the
// middle or right button drags it, the fit button (or Home, sent to the
// drawing) goes back to the fit, and a resize fits the drawing into the new
// size. The fit drawn by the trace stays the first view and what the line table
// holds; any other view is drawn from the trace's segments kept in memory, with
// the caret's line, the picked contour, the contour numbers and the origin
// marker at its own scale.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <functional>

#include "preview/preview_fields.h"
#include "preview/segment_store.h"
#include "preview/shown_picture.h"
#include "preview/zoomed_preview.h"
#include "trace/extents_time.h"

class QCheckBox;
class QToolButton;

namespace kerflow {

class TImage1;

class TPreviewZoom final : public QObject, public ZoomedPictureHost {
  Q_OBJECT
 public:
  struct THooks {
    std::function<TPreviewFields&()> Fields;  // the window's preview fields
    std::function<bool()> Busy;               // an operation runs
    // A click on the drawing that the fit does not take itself (a zoomed
    // view's, or any view's middle or right button let go where pressed).
    std::function<void(const TPointerAt& at)> PickAt;
  };

  TPreviewZoom(TImage1* image, THooks hooks);

  // A trace begins: the segments of the last one are dropped and the new
  // ones are kept here.
  TSegmentStore* StartTrace();
  // The trace ended; `table_rebuilt` when it drew and made a new line table.
  // `kerf` (mm) is what the program was cut to size with, 0 for none: the
  // "Рез" switch draws it as a band about the path at zoom.
  void TraceDone(bool table_rebuilt, const TExtents& extents, bool show_idle,
                 double kerf = 0.0);
  // The zoomed picture shown now, for highlight and pick; null at the fit.
  TZoomedPicture* ShownZoom() override;
  void ZoomRepainted() override;
  // Mark mode wrote its contour numbers.
  void MarksWritten();

  // Whether a view other than the trace's fit is shown.
  bool Zoomed() const { return zoomed_; }
  const TZoomView& View() const { return view_; }
  // Back to the fit of the drawing area's size now.
  void FitToWindow();
  // Enlarges the view by `factor` about (x, y) of the drawing area.
  void ZoomAbout(double factor, double x, double y);
  void PanBy(double dx, double dy);
  // Draws a view now (the window draws it when it next can); the time the
  // last drawing took, in milliseconds.
  void RenderNow();
  double LastRenderMs() const { return last_render_ms_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TZoomView FitFor(QSize size) const;
  void ScheduleRender();
  void ShowZoomed(bool zoomed);
  void DrawOverlay();  // origin marker and contour numbers

  TImage1* image_;
  THooks hooks_;
  QToolButton* fit_button_ = nullptr;
  QCheckBox* band_switch_ = nullptr;  // "Рез", off until the operator asks
  double kerf_ = 0.0;
  TSegmentStore store_;
  bool has_scene_ = false;
  TExtents extents_;
  bool show_idle_ = false;
  bool marks_ = false;
  QSize drawn_size_;  // the trace's bitmap
  TZoomView view_;
  bool zoomed_ = false;
  bool render_pending_ = false;
  TZoomedPicture shown_;  // as ShownZoom last gave it, with its red runs
  double last_render_ms_ = 0.0;
  // A drag with the middle or right button.
  bool dragging_ = false;
  bool dragged_ = false;
  QPointF drag_from_;
  QPointF press_at_;
};

}  // namespace kerflow
