/*
 * Carries trace records between the tracing thread and a file thread through a ring of blocks. On
 * the writing side the caller fills the current block, Submit publishes it and takes the next
 * empty one, and the thread fwrites each full block and hands it back empty; after a short write
 * it keeps errno and whether the first unwritten record was a chord, and writes nothing more. On
 * the reading side the thread waits for the first Next, then freads whole records ahead into empty
 * blocks and ends with an empty block, Failed if a read gave no whole record.
 */
#include "trace/record_pipe.h"

#include <cerrno>

#include "trace/motion_step.h"

namespace kerflow {

namespace {

void SizeBlocks(TRecordRing& ring, std::size_t records_per_block,
                bool with_chords) {
  for (TRecordBlock& block : ring) {
    block.Bytes.resize(records_per_block * kMotionStepSize);
    // Only writer blocks carry per-record chord flags; the reader passes false and never touches
    // Chords.
    if (with_chords) block.Chords.resize(records_per_block);
  }
}

}  // namespace

TRecordWriter::TRecordWriter(std::FILE* file, std::size_t records_per_block)
    : file_(file),
      // The writing thread keeps up easily: it sleeps until half the ring
      // waits for it.
      ring_(1, TRecordRing::kBlocks / 2) {
  SizeBlocks(ring_, records_per_block, true);
  // Taking the first empty block here keeps Current() valid from construction on.
  current_ = ring_.WaitEmpty();
  current_->Size = 0;
  thread_ = std::thread([this] { Run(); });
}

TRecordWriter::~TRecordWriter() {
  // A partly filled block is still published so the thread writes it before Stop ends it.
  if (current_ != nullptr && current_->Size > 0) ring_.PublishFull();
  current_ = nullptr;
  ring_.Stop();  // the thread writes what is left, then ends
  thread_.join();
}

void TRecordWriter::Submit() {
  ring_.PublishFull();
  current_ = ring_.WaitEmpty();
  current_->Size = 0;
}

void TRecordWriter::Drain() {
  if (current_->Size > 0) Submit();
  ring_.WaitDrained();
}

void TRecordWriter::Run() {
  while (TRecordBlock* block = ring_.WaitFull()) {
    // After a failure blocks are still released unwritten, so the caller's Submit and Drain never
    // wait for ever.
    if (!failed_.load(std::memory_order_relaxed) && block->Size > 0) {
      errno = 0;
      const std::size_t written =
          std::fwrite(block->Bytes.data(), 1, block->Size, file_);
      written_ += static_cast<std::int64_t>(written);
      if (written != block->Size) {
        error_number_ = errno;
        // written is short of Size here, so this index names the record cut off: 100 of 138 bytes
        // gives index 1, the second record.
        failed_chord_ = block->Chords[written / kMotionStepSize] != 0;
        failed_.store(true, std::memory_order_release);
      }
    }
    ring_.ReleaseEmpty();
  }
}

TRecordReader::TRecordReader(std::FILE* file, std::int64_t records,
                             std::size_t records_per_block)
    : file_(file),
      left_(records),
      // The reading thread runs ahead: once the ring is full it sleeps until
      // half of it is free.
      ring_(TRecordRing::kBlocks / 2, 1) {
  SizeBlocks(ring_, records_per_block, false);
  thread_ = std::thread([this] { Run(); });
}

TRecordReader::~TRecordReader() {
  {
    std::lock_guard<std::mutex> lock(start_mutex_);
    stopped_ = true;
  }
  start_changed_.notify_all();
  ring_.Stop();
  thread_.join();
}

const TRecordBlock& TRecordReader::Next() {
  if (!started_) {
    {
      std::lock_guard<std::mutex> lock(start_mutex_);
      started_ = true;
    }
    start_changed_.notify_all();
  }
  if (current_ != nullptr) {
    current_ = nullptr;
    ring_.ReleaseEmpty();
  }
  if (finished_) return end_;
  TRecordBlock* block = ring_.WaitFull();
  if (block == nullptr || block->Size == 0) {
    finished_ = true;
    // Size 0 without Failed is the ordinary end after `records` records.
    end_.Failed = block != nullptr && block->Failed;
    if (block != nullptr) ring_.ReleaseEmpty();
    return end_;
  }
  current_ = block;
  return *current_;
}

void TRecordReader::Run() {
  {
    std::unique_lock<std::mutex> lock(start_mutex_);
    // Nothing is read until Next is first called or the reader is destroyed.
    start_changed_.wait(lock, [this] { return started_ || stopped_; });
    if (stopped_) return;
  }
  for (;;) {
    TRecordBlock* block = ring_.WaitEmpty();
    if (block == nullptr) return;
    block->Size = 0;
    block->Failed = false;
    if (left_ <= 0) {  // the end: an empty block
      ring_.PublishFull();
      return;
    }
    std::size_t want = block->Bytes.size();
    const auto left_bytes = static_cast<std::uint64_t>(left_) * kMotionStepSize;
    // The last block asks only for the records left: 3 left reads 207 bytes.
    if (left_bytes < want) want = static_cast<std::size_t>(left_bytes);
    errno = 0;
    const std::size_t got = std::fread(block->Bytes.data(), 1, want, file_);
    // A piece of a record is no record.
    block->Size = got - got % kMotionStepSize;
    left_ -= static_cast<std::int64_t>(block->Size / kMotionStepSize);
    if (block->Size == 0) {
      block->Failed = true;
      // ferror tells a read error from end of file; at end of file ErrorNumber stays 0.
      block->ErrorNumber = std::ferror(file_) ? errno : 0;
      ring_.PublishFull();
      return;
    }
    ring_.PublishFull();
  }
}

}  // namespace kerflow
