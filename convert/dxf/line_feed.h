// The lines of a drawing, read, split and trimmed on a thread of their own
// while the converter works on the lines before them: one core reads the
// file while another writes the program.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/block_ring.h"

namespace kerflow {

// One line of a chunk: its trimmed text (a CR inside it already dropped)
// and, parsed ahead, the group code of a line that stands where a code line
// is expected, or the DXF number of one that stands where a value is.
struct TFeedLine {
  std::size_t Begin = 0;  // in the chunk's bytes
  std::size_t Size = 0;
  double Number = 0;
  std::int32_t Code = 0;
  enum : std::uint8_t {
    kNotParsed,
    kNumber,
    kNotNumber,
    kCode,
    kNotCode
  } Parsed = kNotParsed;
};

// Consecutive whole lines of the file.
struct TLineChunk {
  std::vector<char> Bytes;
  std::vector<TFeedLine> Lines;
  bool Last = false;           // no line follows this chunk's lines
  bool ReadError = false;      // reading failed after these lines
  std::exception_ptr Failure;  // memory ran out while splitting
};

// Reads an open file from where it stands to its end (the physical end or
// a byte 26, Ctrl-Z) on a thread started by the constructor. Lines end at
// LF or CR LF; a CR elsewhere is dropped; bytes of code 32 or below are
// trimmed from both ends.
class LineFeed {
 public:
  // `block_size` bytes are read at a time; a chunk holds at least one block
  // (more when a line is longer).
  LineFeed(std::FILE* file, std::size_t block_size);
  ~LineFeed();  // stops and joins the thread; the file stays open
  LineFeed(const LineFeed&) = delete;
  LineFeed& operator=(const LineFeed&) = delete;

  // The next chunk in file order. The chunks handed out by this call and
  // the one before stay valid until the call after next. Call no more once
  // a chunk marked Last has been handed out.
  const TLineChunk& Next();

 private:
  // The reader keeps the last two chunks it took; two more are filled
  // ahead of it.
  static constexpr std::size_t kChunks = 4;
  static constexpr int kKept = 2;

  void Run();
  void Fill(TLineChunk& chunk);
  void Split(TLineChunk& chunk, std::size_t end, bool final_line);

  std::FILE* file_;
  std::size_t block_size_;
  // The reading thread wakes the reader for each chunk and is woken for
  // each chunk given back.
  TBlockRing<TLineChunk, kChunks> ring_{1, 1};
  int kept_ = 0;             // chunks the reader holds
  std::vector<char> carry_;  // a line begun in the last block
  bool input_done_ = false;  // physical end, Ctrl-Z or a read error
  bool value_next_ = false;  // the next line stands where a value does
  std::thread thread_;
};

// Counts the lines of an open file from where it stands to its end (the
// physical end or a Ctrl-Z) on a thread started by the constructor, block
// by block, so that the caller can follow the count as it grows. A last
// line without a line end counts.
class LineCounter {
 public:
  LineCounter(std::FILE* file, std::size_t block_size);
  ~LineCounter();  // stops and joins the thread; the file stays open
  LineCounter(const LineCounter&) = delete;
  LineCounter& operator=(const LineCounter&) = delete;

  // Waits for lines counted since the last call and gives their number.
  // False once the count is complete and all of it has been given.
  bool More(std::int64_t& lines);
  // The count stopped at a failed read. Valid once More gave false.
  bool ReadError() const { return read_error_; }

 private:
  void Run();

  std::FILE* file_;
  std::size_t block_size_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t counted_ = 0;
  std::int64_t given_ = 0;
  bool done_ = false;
  bool read_error_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace kerflow
