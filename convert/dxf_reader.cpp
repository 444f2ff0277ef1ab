#include "convert/dxf_reader.h"

#include <cstring>

#include "convert/dxf_number.h"

namespace kerflow {

DxfTextFile::DxfTextFile(std::size_t buffer_size) : buffer_(buffer_size) {}

DxfTextFile::~DxfTextFile() { Close(); }

bool DxfTextFile::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  // We read in large blocks of our own; the stream's buffer would only copy.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  pos_ = len_ = 0;
  no_more_input_ = false;
  error_ = false;
  return true;
}

void DxfTextFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  pos_ = len_ = 0;
  no_more_input_ = true;
}

bool DxfTextFile::Refill() {
  pos_ = len_ = 0;
  if (no_more_input_ || file_ == nullptr) return false;
  std::size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (n == 0) {
    if (std::ferror(file_)) error_ = true;
    no_more_input_ = true;
    return false;
  }
  if (const void* eof_mark = std::memchr(buffer_.data(), 26, n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(eof_mark) -
                                 buffer_.data());
    no_more_input_ = true;
  }
  len_ = n;
  return n > 0;
}

bool DxfTextFile::AtEnd() {
  if (pos_ < len_) return false;
  if (Refill()) return false;
  return !error_;
}

namespace {

// The LF that ends the line starting at p, or nullptr. Lines of a drawing
// are mostly a few bytes long: a plain loop finds their end sooner than a
// call of memchr, which takes over for long lines.
const char* FindLineEnd(const char* p, const char* end) {
  const char* const short_end = end - p > 64 ? p + 64 : end;
  for (; p != short_end; ++p) {
    if (*p == '\n') return p;
  }
  if (p == end) return nullptr;
  return static_cast<const char*>(
      std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

bool HasCr(const char* p, const char* end) {
  for (; p != end; ++p) {
    if (*p == '\r') return true;
  }
  return false;
}

}  // namespace

std::string_view DxfTextFile::Finish(const char* begin, const char* end) {
  while (begin != end && static_cast<unsigned char>(*begin) <= 32) ++begin;
  while (end != begin && static_cast<unsigned char>(end[-1]) <= 32) --end;
  const std::size_t size = static_cast<std::size_t>(end - begin);
  if (!HasCr(begin, end)) return std::string_view(begin, size);
  // A CR that does not end the line is dropped from it.
  scratch_.clear();
  for (const char* p = begin; p != end; ++p) {
    if (*p != '\r') scratch_ += *p;
  }
  return scratch_;
}

bool DxfTextFile::ReadLine(std::string_view& line) {
  line = {};
  if (error_) return false;
  const char* start = buffer_.data() + pos_;
  const std::size_t left = len_ - pos_;
  if (const char* end = FindLineEnd(start, start + left)) {
    pos_ += static_cast<std::size_t>(end - start) + 1;
    line = Finish(start, end);
    return true;
  }
  // The line goes on beyond the buffer: gather it piece by piece.
  carry_.assign(start, left);
  pos_ = len_;
  while (Refill()) {
    const char* data = buffer_.data();
    if (const void* lf = std::memchr(data, '\n', len_)) {
      const char* end = static_cast<const char*>(lf);
      carry_.append(data, end);
      pos_ = static_cast<std::size_t>(end - data) + 1;
      line = Finish(carry_.data(), carry_.data() + carry_.size());
      return true;
    }
    carry_.append(data, len_);
    pos_ = len_;
  }
  if (error_) return false;
  line = Finish(carry_.data(), carry_.data() + carry_.size());
  return true;
}

GroupPairReader::GroupPairReader(DxfTextFile& file, Desktop& desktop,
                                 const std::int64_t& line_no)
    : file_(file), desktop_(desktop), line_no_(line_no) {
  value_.reserve(256);
}

bool GroupPairReader::ReadGroupPair(std::int32_t& code,
                                    std::string_view& value) {
  code = 0;
  value = {};
  if (file_.AtEnd()) {
    value = "EOF";
    return false;
  }
  std::string_view line;
  const bool line_read = file_.ReadLine(line);
  if (line_read && line == "EOF") {
    value = "EOF";
    return false;
  }
  if (!line_read || !ParseGroupCode(line, code)) {
    std::string text = "Нарушен формат файла *.dxf\n\rНомер строки = ";
    text += std::to_string(line_no_);
    desktop_.MessageBox(text, "Внимание", kMbExclamationOk);
    return true;
  }
  // The code line stays the value when the file ends right after it. The
  // end test may refill the buffer the line lies in: keep a copy first.
  if (!file_.HasBufferedBytes()) {
    value_.assign(line);
    line = value_;
  }
  if (!file_.AtEnd()) {
    if (!file_.ReadLine(line)) {
      desktop_.MessageBox("Не могу прочитать файл", "Внимание",
                          kMbExclamationOk);
      return true;
    }
  }
  if (code == 0 && line.empty()) {
    value = "EOF";
    return false;
  }
  // The caller tests for the end before it looks at the value; a value in
  // the buffer survives that test unless the buffer has to be refilled.
  if (!file_.HasBufferedBytes() && line.data() != value_.data()) {
    value_.assign(line);
    line = value_;
  }
  value = line;
  return false;
}

}  // namespace kerflow
