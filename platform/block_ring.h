// A ring of blocks between a thread that fills them and one that drains
// them, in order: one core prepares work while another uses it. The filler
// holds at most one block at a time; the drainer takes blocks one by one
// and gives each back, oldest first, when it no longer needs it, so it may
// keep a few taken blocks valid (the drawing's reader keeps its last two).
//
// A side that has to wait sleeps until it can go on for a while: the filler
// until `empty_batch` blocks are free, the drainer until `full_batch` are
// filled (or the filler waits for the drain or stops). Each side is woken
// only when that moment comes, not for every block, since waking a thread
// costs about as much as handling a block.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace kerflow {

template <typename TBlock, std::size_t Blocks = 8>
class TBlockRing {
 public:
  static constexpr std::size_t kBlocks = Blocks;

  TBlockRing(std::size_t empty_batch, std::size_t full_batch)
      : empty_batch_(empty_batch), full_batch_(full_batch) {}

  // Every block, to be set up before either side begins.
  TBlock* begin() { return blocks_; }
  TBlock* end() { return blocks_ + kBlocks; }

  // The next block to fill; nullptr once the ring is stopped.
  TBlock* WaitEmpty() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!stop_ && filled_ - drained_ == kBlocks) {
      filler_waits_ = true;
      filler_changed_.wait(lock, [this] { return FillerMayGo(); });
      filler_waits_ = false;
    }
    if (stop_) return nullptr;
    return &blocks_[filled_ % kBlocks];
  }

  void PublishFull() {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++filled_;
      wake = drainer_waits_ && DrainerMayGo();
    }
    if (wake) drainer_changed_.notify_one();
  }

  // Takes the next filled block; nullptr once the ring is stopped and
  // nothing filled is left to take. It stays valid until given back.
  TBlock* WaitFull() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!stop_ && taken_ == filled_) {
      drainer_waits_ = true;
      drainer_changed_.wait(lock, [this] { return DrainerMayGo(); });
      drainer_waits_ = false;
    }
    if (taken_ == filled_) return nullptr;
    return &blocks_[taken_++ % kBlocks];
  }

  // Gives back the oldest block taken, to be filled again.
  void ReleaseEmpty() {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++drained_;
      wake = filler_waits_ && (FillerMayGo() || drained_ == filled_);
    }
    if (wake) filler_changed_.notify_one();
  }

  // Waits until every filled block has been drained.
  void WaitDrained() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (drained_ == filled_) return;
    draining_ = true;
    if (drainer_waits_) drainer_changed_.notify_one();
    filler_waits_ = true;
    filler_changed_.wait(lock, [this] { return drained_ == filled_; });
    filler_waits_ = false;
    draining_ = false;
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    filler_changed_.notify_all();
    drainer_changed_.notify_all();
  }

 private:
  bool FillerMayGo() const {
    return stop_ || kBlocks - (filled_ - drained_) >= empty_batch_;
  }
  bool DrainerMayGo() const {
    const std::uint64_t full = filled_ - taken_;
    return stop_ || (full > 0 && (draining_ || full >= full_batch_));
  }

  TBlock blocks_[kBlocks];
  const std::size_t empty_batch_;
  const std::size_t full_batch_;
  std::mutex mutex_;
  std::condition_variable filler_changed_;
  std::condition_variable drainer_changed_;
  std::uint64_t filled_ = 0;
  std::uint64_t taken_ = 0;    // filled blocks the drainer has taken
  std::uint64_t drained_ = 0;  // taken blocks it has given back
  bool filler_waits_ = false;
  bool drainer_waits_ = false;
  bool draining_ = false;  // the filler waits for every block to drain
  bool stop_ = false;
};

}  // namespace kerflow
