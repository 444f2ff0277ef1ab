#include "convert/dxf/line_feed.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "convert/dxf/dxf_number.h"
#include "platform/blanks.h"
#include "platform/line_ends.h"

namespace kerflow {
namespace {

// The LFs in [p, p + n). Counts kept per byte position in blocks of at most
// 255 rows of 32 bytes cannot overflow, and the compiler turns the inner
// loop into vector compares: many times the speed of a byte-by-byte count.
std::int64_t CountLineFeeds(const char* p, std::size_t n) {
  constexpr std::size_t kWidth = 32;
  constexpr std::size_t kMaxRows = 255;
  std::int64_t count = 0;
  std::size_t i = 0;
  while (n - i >= kWidth) {
    const std::size_t rows = std::min((n - i) / kWidth, kMaxRows);
    unsigned char per_byte[kWidth] = {};
    for (std::size_t r = 0; r < rows; ++r) {
      const char* const row = p + i + r * kWidth;
      for (std::size_t k = 0; k < kWidth; ++k) {
        per_byte[k] =
            static_cast<unsigned char>(per_byte[k] + (row[k] == '\n'));
      }
    }
    i += rows * kWidth;
    for (const unsigned char c : per_byte) count += c;
  }
  for (; i < n; ++i) count += p[i] == '\n';
  return count;
}

}  // namespace

LineFeed::LineFeed(std::FILE* file, std::size_t block_size)
    : file_(file), block_size_(block_size > 0 ? block_size : 1) {
  thread_ = std::thread([this] { Run(); });
}

LineFeed::~LineFeed() {
  ring_.Stop();
  thread_.join();
}

const TLineChunk& LineFeed::Next() {
  if (kept_ == kKept) {
    ring_.ReleaseEmpty();  // the chunk handed out two calls before this one
  } else {
    ++kept_;
  }
  return *ring_.WaitFull();
}

void LineFeed::Run() {
  for (;;) {
    TLineChunk* chunk = ring_.WaitEmpty();
    if (chunk == nullptr) return;
    try {
      Fill(*chunk);
    } catch (...) {
      chunk->Lines.clear();
      chunk->Failure = std::current_exception();
      chunk->Last = true;
    }
    const bool last = chunk->Last;
    ring_.PublishFull();
    if (last) return;
  }
}

void LineFeed::Fill(TLineChunk& chunk) {
  chunk.Lines.clear();
  // Room at once for the lines of a block of short lines, so that the first
  // fill of each chunk does not copy its lines as they grow.
  if (chunk.Lines.capacity() == 0) chunk.Lines.reserve(block_size_ / 6 + 16);
  chunk.Last = false;
  chunk.ReadError = false;
  chunk.Failure = nullptr;
  chunk.Bytes.assign(carry_.begin(), carry_.end());
  carry_.clear();
  for (;;) {
    const std::size_t old = chunk.Bytes.size();
    if (input_done_) {
      // What follows the last LF is the last line.
      if (old > 0) Split(chunk, old, true);
      chunk.Last = true;
      return;
    }
    chunk.Bytes.resize(old + block_size_);
    char* const data = chunk.Bytes.data();
    std::size_t n = std::fread(data + old, 1, block_size_, file_);
    if (n == 0) {
      chunk.Bytes.resize(old);
      input_done_ = true;
      if (std::ferror(file_)) {
        // A line cut short by a failed read is not a line.
        chunk.Bytes.clear();
        chunk.ReadError = true;
        chunk.Last = true;
        return;
      }
      continue;
    }
    if (const void* eof_mark = std::memchr(data + old, 26, n)) {
      n = static_cast<std::size_t>(static_cast<const char*>(eof_mark) -
                                   (data + old));
      input_done_ = true;
    }
    const std::size_t size = old + n;
    chunk.Bytes.resize(size);
    std::size_t line_end = size;  // one past the last LF
    while (line_end > old && data[line_end - 1] != '\n') --line_end;
    if (line_end == old) continue;  // the line goes on beyond this block
    carry_.assign(data + line_end, data + size);
    chunk.Bytes.resize(line_end);
    Split(chunk, line_end, false);
    if (input_done_ && carry_.empty()) chunk.Last = true;
    return;
  }
}

void LineFeed::Split(TLineChunk& chunk, std::size_t end, bool final_line) {
  char* const data = chunk.Bytes.data();
  const char* const stop = data + end;
  char* begin = data;
  for (;;) {
    char* lf = begin + (FindLineEnd<false>(begin, stop) - begin);
    if (lf == stop) {
      if (!final_line) return;
      lf = data + end;  // the last line has no line end
    }
    char* b = begin;
    char* e = lf;
    while (b != e && IsBlankByte(*b)) ++b;
    while (e != b && IsBlankByte(e[-1])) --e;
    // A CR that does not end the line is dropped from it.
    char* out = b;
    while (out != e && *out != '\r') ++out;
    for (const char* p = out; p != e; ++p) {
      if (*p != '\r') *out++ = *p;
    }
    TFeedLine line;
    line.Begin = static_cast<std::size_t>(b - data);
    line.Size = static_cast<std::size_t>(out - b);
    const std::string_view text(b, line.Size);
    // The pairs as the reader will take them: a code line reading "EOF"
    // has no value line after it. Only a guess: the reader parses a line
    // itself when the guess was wrong.
    if (value_next_) {
      double number = 0;
      const bool ok = ParseDxfNumber(text, number);
      line.Parsed = ok ? TFeedLine::kNumber : TFeedLine::kNotNumber;
      line.Number = number;
      value_next_ = false;
    } else if (text != "EOF") {
      std::int32_t code = 0;
      const bool ok = ParseGroupCode(text, code);
      line.Parsed = ok ? TFeedLine::kCode : TFeedLine::kNotCode;
      line.Code = code;
      value_next_ = true;
    }
    chunk.Lines.push_back(line);
    if (lf == stop) return;
    begin = lf + 1;
  }
}

LineCounter::LineCounter(std::FILE* file, std::size_t block_size)
    : file_(file), block_size_(block_size > 0 ? block_size : 1) {
  thread_ = std::thread([this] { Run(); });
}

LineCounter::~LineCounter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool LineCounter::More(std::int64_t& lines) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return done_ || counted_ > given_; });
  lines = counted_ - given_;
  given_ = counted_;
  return lines > 0 || !done_;
}

void LineCounter::Run() {
  std::vector<char> buffer(block_size_);
  bool open_line = false;  // bytes seen after the last LF
  bool error = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) break;
    }
    std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file_);
    if (n == 0) {
      error = std::ferror(file_) != 0;
      break;
    }
    bool eof_mark = false;
    if (const void* mark = std::memchr(buffer.data(), 26, n)) {
      n = static_cast<std::size_t>(static_cast<const char*>(mark) -
                                   buffer.data());
      eof_mark = true;
    }
    if (n > 0) {
      const std::int64_t lines = CountLineFeeds(buffer.data(), n);
      open_line = buffer[n - 1] != '\n';
      {
        std::lock_guard<std::mutex> lock(mutex_);
        counted_ += lines;
      }
      changed_.notify_all();
    }
    if (eof_mark) break;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error && open_line) ++counted_;
    read_error_ = error;
    done_ = true;
  }
  changed_.notify_all();
}

}  // namespace kerflow
