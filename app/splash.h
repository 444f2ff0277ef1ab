// The progress window that a conversion or a trace puts up while it works:
// it asks the operator to wait, shows a gauge and offers the abort panel.
#pragma once

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <cstdint>

#include "platform/desktop.h"

class QLabel;
class QProgressBar;

namespace kerflow {

class TSplashForm final : public QFrame {
  Q_OBJECT
 public:
  explicit TSplashForm(QWidget* parent = nullptr);
  ~TSplashForm() override;

  QFrame* Panel1 = nullptr;  // the black body, dragged by the mouse
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;  // first line of the job's name
  QLabel* Label5 = nullptr;  // second line of the job's name
  QProgressBar* Gauge1 = nullptr;
  QLabel* Panel2 = nullptr;  // "Прервать"

  // The abort request, the tag of Panel2: 0 at creation, 1 once clicked.
  int Panel2Tag() const { return panel2_tag_; }

  void SetGaugeMax(std::int64_t max);
  void SetGaugePos(std::int64_t pos);
  std::int64_t GaugeMax() const { return gauge_max_; }
  std::int64_t GaugePos() const { return gauge_pos_; }

  void Panel2Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Esc asks to abort, as a click on "Прервать" does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Panel1MouseDown(const QPoint& global);
  void UpdateGauge();

  int panel2_tag_ = 0;
  std::int64_t gauge_max_ = 100;
  std::int64_t gauge_pos_ = 0;
  int shown_steps_ = -1;
  bool dragging_ = false;
  QPoint drag_offset_;
};

// The window that is showing now, while a job runs; none between jobs.
extern TSplashForm* SplashForm;

// Keeps the progress window out of sight while a message box is up: a
// window manager keeps the stay-on-top progress window above the box,
// which would then sit unseen beneath it with the whole window waiting for
// its answer. The progress window comes back afterwards unless its job was
// aborted meanwhile.
class TSplashOutOfSight {
 public:
  TSplashOutOfSight();
  ~TSplashOutOfSight();
  TSplashOutOfSight(const TSplashOutOfSight&) = delete;
  TSplashOutOfSight& operator=(const TSplashOutOfSight&) = delete;

 private:
  QPointer<TSplashForm> hidden_;
};

// The progress window as the core sees it.
class TSplashProgress final : public ProgressWindow {
 public:
  TSplashProgress();
  ~TSplashProgress() override;
  void SetJobLines(std::string_view line4, std::string_view line5) override;
  void ShowNow() override;
  void SetGaugeMax(std::int64_t max) override;
  void SetGaugePos(std::int64_t pos) override;
  void SetGaugeVisible(bool visible) override;
  int AbortTag() const override;
  void Hide() override;

 private:
  TSplashForm* form_;
};

}  // namespace kerflow
