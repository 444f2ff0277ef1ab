// Blocks of trace records on their way between the thread that traces and a
// thread of the trace file's own, which writes them out or reads them back
// a few blocks ahead: one core computes the records while another copies
// them through the page cache.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/block_ring.h"

namespace kerflow {

struct TRecordBlock {
  std::vector<unsigned char> Bytes;  // whole records, Size bytes of them
  std::size_t Size = 0;
  std::vector<std::uint8_t> Chords;  // writing: per record, an arc chord
  bool Failed = false;  // reading: the read failed after these records
  int ErrorNumber = 0;  // the system's reason for that failure, if any
};

using TRecordRing = TBlockRing<TRecordBlock>;

// Writes the blocks handed to it, in order, on a thread of its own. After
// a refused write it writes nothing more and remembers whether the first
// record that did not reach the file was an arc chord.
class TRecordWriter {
 public:
  TRecordWriter(std::FILE* file, std::size_t records_per_block);
  ~TRecordWriter();  // writes what was handed over, then stops

  // The block being filled on the caller's side (never nullptr).
  TRecordBlock& Current() { return *current_; }
  // Hands the current block over and takes the next empty one.
  void Submit();
  // Hands the current block over and waits until all is written.
  void Drain();
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  bool FailedRecordIsChord() const { return failed_chord_; }
  // The system's reason for the failed write (errno), once Failed().
  int ErrorNumber() const { return error_number_; }
  // Bytes that reached the file; final once all is written or Failed().
  std::int64_t BytesWritten() const { return written_; }

 private:
  void Run();

  std::FILE* file_;
  TRecordRing ring_;
  TRecordBlock* current_ = nullptr;
  std::int64_t written_ = 0;  // set before failed_ and before each drain
  std::atomic<bool> failed_{false};
  bool failed_chord_ = false;  // set before failed_
  int error_number_ = 0;       // set before failed_
  std::thread thread_;
};

// Reads `records` records from where the file stands, block by block, on a
// thread of its own, from the first call of Next on: the first block is read
// when it is first asked for, as a reader without a thread would read it,
// and the blocks after it ahead. A read that gives no whole record ends the
// blocks with Failed set.
class TRecordReader {
 public:
  TRecordReader(std::FILE* file, std::int64_t records,
                std::size_t records_per_block);
  ~TRecordReader();

  // The next block; its Size is 0 at the end (or with Failed set, after a
  // failed read). Gives back the block handed out before.
  const TRecordBlock& Next();

 private:
  void Run();

  std::FILE* file_;
  std::int64_t left_;  // records not yet read from the file
  TRecordRing ring_;
  TRecordBlock* current_ = nullptr;
  TRecordBlock end_;  // what Next gives after the last block
  bool finished_ = false;
  std::mutex start_mutex_;
  std::condition_variable start_changed_;
  bool started_ = false;  // Next has been called
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace kerflow
