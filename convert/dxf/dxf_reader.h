// Reading a DXF drawing: the text file line by line through one large
// buffer, and the group pairs made of those lines.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/dxf/line_feed.h"

namespace kerflow {

// The drawing as a text file. Lines end at LF or CR LF; a CR anywhere else
// is dropped from the line; a byte 26 (Ctrl-Z) ends the file as the
// physical end does. A line may be of any length. The lines are split on a
// thread of their own (see LineFeed), started by the first AtEnd or
// ReadLine after Open.
class DxfTextFile {
 public:
  explicit DxfTextFile(std::size_t buffer_size = std::size_t{1} << 18);
  ~DxfTextFile();
  DxfTextFile(const DxfTextFile&) = delete;
  DxfTextFile& operator=(const DxfTextFile&) = delete;

  // Opens the file for reading from its start. False when it cannot.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  // True when no line is left. A read error is not the end: the next
  // ReadLine then fails.
  bool AtEnd() { return !LineAhead() && !error_; }

  // True when lines are left in the buffer, so that AtEnd will not refill
  // it (and views of earlier lines stay valid).
  bool HasBufferedBytes() const { return next_ < line_count_; }

  // Reads the next line without its line end, with the bytes of code 32 or
  // below trimmed from both ends. The view lasts until the next ReadLine,
  // or the next AtEnd when no bytes are left in the buffer (AtEnd then
  // refills it). False on a read error.
  bool ReadLine(std::string_view& line) {
    if (!LineAhead()) {
      line = {};
      last_line_ = nullptr;
      return !error_;
    }
    last_line_ = lines_ + next_++;
    line = std::string_view(bytes_ + last_line_->Begin, last_line_->Size);
    return true;
  }

  // The line last read by ReadLine as a DXF number (see ParseDxfNumber),
  // when the reading thread has parsed it already: true, with `is_number`
  // and `value` set. False when it has not; the caller parses it then.
  bool LastLineNumber(bool& is_number, double& value) const;
  // The same for the line as a group code (see ParseGroupCode).
  bool LastLineCode(bool& is_code, std::int32_t& code) const;

  // Counts the lines left in the file, calling `per_line` once per line.
  // False on a read error. Only before the first AtEnd or ReadLine.
  template <typename PerLine>
  bool CountLines(std::int64_t& count, PerLine per_line);

 private:
  // True when a line is left; takes the next chunk when this one is read.
  bool LineAhead() { return next_ < line_count_ || NextChunk(); }
  bool NextChunk();

  std::FILE* file_ = nullptr;
  std::size_t buffer_size_;
  bool error_ = false;  // a read failed
  // The lines, from the reading thread.
  std::unique_ptr<LineFeed> feed_;
  const TLineChunk* chunk_ = nullptr;
  const TFeedLine* lines_ = nullptr;  // chunk_'s lines and bytes
  const char* bytes_ = nullptr;
  std::size_t line_count_ = 0;
  std::size_t next_ = 0;  // the next line in chunk_
  const TFeedLine* last_line_ = nullptr;
};

template <typename PerLine>
bool DxfTextFile::CountLines(std::int64_t& count, PerLine per_line) {
  // The file is read and counted on a thread of its own; the per-line step
  // follows the count block by block.
  count = 0;
  if (file_ == nullptr) return true;
  LineCounter counter(file_, buffer_size_);
  std::int64_t lines = 0;
  while (counter.More(lines)) {
    for (std::int64_t i = 0; i < lines; ++i) per_line();
    count += lines;
  }
  if (counter.ReadError()) error_ = true;
  return !error_;
}

// How reading a group pair went.
enum class TPairRead {
  kRead,        // the pair is read (every way the drawing ends reads "EOF")
  kBrokenCode,  // the code line is no group code, or could not be read
  kReadError,   // the value line could not be read
};

// Group pairs: a group code line and its value line.
class GroupPairReader {
 public:
  explicit GroupPairReader(DxfTextFile& file);

  // Reads the next pair into `code` and `value` (trimmed; the view lasts
  // until the next call, an AtEnd test of the file in between included). Every
  // way the drawing ends yields code 0 and value "EOF".
  TPairRead ReadGroupPair(std::int32_t& code, std::string_view& value);

  // The value of the last pair as a DXF number, as ParseDxfNumber gives it:
  // true when it is one.
  bool ValueNumber(std::string_view value, double& number) const;

 private:
  DxfTextFile& file_;
  std::string value_;
  bool value_is_last_line_ = false;  // the value is the last line read
};

}  // namespace kerflow
