// Reading a DXF drawing: the text file line by line through one large
// buffer, and the group pairs made of those lines.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace kerflow {

// The drawing as a text file. Lines end at LF or CR LF; a CR anywhere else
// is dropped from the line; a byte 26 (Ctrl-Z) ends the file as the
// physical end does. A line may be of any length.
class DxfTextFile {
 public:
  explicit DxfTextFile(std::size_t buffer_size = std::size_t{1} << 20);
  ~DxfTextFile();
  DxfTextFile(const DxfTextFile&) = delete;
  DxfTextFile& operator=(const DxfTextFile&) = delete;

  // Opens the file for reading from its start. False when it cannot.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  // True when no line is left. A read error is not the end: the next
  // ReadLine then fails.
  bool AtEnd();

  // True when bytes are left in the buffer, so that AtEnd will not refill
  // it (and views of earlier lines stay valid).
  bool HasBufferedBytes() const { return pos_ < len_; }

  // Reads the next line without its line end, with the bytes of code 32 or
  // below trimmed from both ends. The view lasts until the next ReadLine,
  // or the next AtEnd when no bytes are left in the buffer (AtEnd then
  // refills it). False on a read error.
  bool ReadLine(std::string_view& line);

  // Counts the lines left in the file, calling `per_line` once per line.
  // False on a read error.
  template <typename PerLine>
  bool CountLines(std::int64_t& count, PerLine per_line);

 private:
  bool Refill();
  std::string_view Finish(const char* begin, const char* end);

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool no_more_input_ = false;  // physical end or Ctrl-Z reached
  bool error_ = false;
  std::string carry_;    // a line that crosses the buffer's end
  std::string scratch_;  // a line with a CR inside it, without the CR
};

template <typename PerLine>
bool DxfTextFile::CountLines(std::int64_t& count, PerLine per_line) {
  count = 0;
  bool open_line = false;  // bytes seen after the last LF
  while (pos_ < len_ || Refill()) {
    const char* const begin = buffer_.data() + pos_;
    const char* const end = buffer_.data() + len_;
    const std::int64_t lines = std::count(begin, end, '\n');
    for (std::int64_t i = 0; i < lines; ++i) per_line();
    count += lines;
    open_line = end[-1] != '\n';
    pos_ = len_;
  }
  if (error_) return false;
  if (open_line) {
    ++count;
    per_line();
  }
  return true;
}

// Group pairs: a group code line and its value line.
class GroupPairReader {
 public:
  // `line_no` is the number of lines the caller has consumed so far; it is
  // shown when a code line is broken.
  GroupPairReader(DxfTextFile& file, Desktop& desktop,
                  const std::int64_t& line_no);

  // Reads the next pair into `code` and `value` (trimmed; the view lasts
  // until the next call, an AtEnd test of the file in between included). Every
  // way the drawing ends yields code 0 and value "EOF". Returns true when
  // reading failed; the reason has then been shown in a message box.
  bool ReadGroupPair(std::int32_t& code, std::string_view& value);

 private:
  DxfTextFile& file_;
  Desktop& desktop_;
  const std::int64_t& line_no_;
  std::string value_;
};

}  // namespace kerflow
