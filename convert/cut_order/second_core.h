// Work handed to the second core where the result is a pure function of its
// input, so that the program is the same whichever thread made it: a job run
// beside the caller, and a producer that makes batches ahead of the one
// consuming them. Where no thread can be started, the work runs on the
// caller's thread instead.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace kerflow {

// Runs `job` on a thread of its own; Wait gives its result (or throws what
// it threw). Without a thread, the job runs in Wait.
template <typename Result>
class Beside {
 public:
  explicit Beside(std::function<Result()> job) : job_(std::move(job)) {
    try {
      future_ = std::async(std::launch::async, job_);
    } catch (const std::system_error&) {
      // No thread to be had: run in Wait.
    }
  }
  // A job still running when the caller unwinds is waited for.
  ~Beside() {
    if (future_.valid()) future_.wait();
  }
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;

  Result Wait() {
    if (future_.valid()) return future_.get();
    return job_();
  }

 private:
  std::function<Result()> job_;
  std::future<Result> future_;
};

// Batches made in order by `fill` on a thread of their own, at most
// `ahead` of them waiting for the consumer. `fill(batch)` makes the next
// batch into a reused one and returns false once there are none left; the
// consumer takes them with Next in the same order. Without a thread, Next
// calls `fill` itself.
template <typename Batch>
class BatchPipe {
 public:
  BatchPipe(std::function<bool(Batch&)> fill, std::size_t ahead)
      : fill_(std::move(fill)), ahead_(ahead) {
    try {
      thread_ = std::thread([this] { Produce(); });
    } catch (const std::system_error&) {
      // No thread to be had: Next fills each batch itself.
    }
  }
  ~BatchPipe() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  BatchPipe(const BatchPipe&) = delete;
  BatchPipe& operator=(const BatchPipe&) = delete;

  // The next batch into `batch` (whose storage goes back to the producer);
  // false once every batch is taken.
  bool Next(Batch& batch) {
    if (!thread_.joinable()) return fill_(batch);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || done_; });
    if (ready_.empty()) {
      if (failure_) std::rethrow_exception(failure_);
      return false;
    }
    std::swap(batch, ready_.front());
    spare_.push_back(std::move(ready_.front()));
    ready_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return true;
  }

 private:
  void Produce() {
    try {
      for (;;) {
        Batch batch;
        {
          std::unique_lock<std::mutex> lock(mutex_);
          changed_.wait(lock,
                        [this] { return stop_ || ready_.size() < ahead_; });
          if (stop_) break;
          if (!spare_.empty()) {
            batch = std::move(spare_.back());
            spare_.pop_back();
          }
        }
        const bool more = fill_(batch);
        if (!more) break;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          ready_.push_back(std::move(batch));
        }
        changed_.notify_all();
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
  }

  std::function<bool(Batch&)> fill_;
  std::size_t ahead_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;
  std::deque<Batch> spare_;
  bool stop_ = false;
  bool done_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once the rest stands
};

}  // namespace kerflow
