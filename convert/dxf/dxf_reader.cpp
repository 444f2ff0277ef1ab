#include "convert/dxf/dxf_reader.h"

#include <cstring>

#include "convert/dxf/dxf_number.h"

namespace kerflow {

DxfTextFile::DxfTextFile(std::size_t buffer_size)
    : buffer_size_(buffer_size > 0 ? buffer_size : 1) {}

DxfTextFile::~DxfTextFile() { Close(); }

bool DxfTextFile::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  // We read in large blocks of our own; the stream's buffer would only copy.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  error_ = false;
  return true;
}

void DxfTextFile::Close() {
  feed_.reset();  // the reading thread ends before its file is closed
  chunk_ = nullptr;
  lines_ = nullptr;
  bytes_ = nullptr;
  line_count_ = 0;
  next_ = 0;
  last_line_ = nullptr;
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool DxfTextFile::NextChunk() {
  if (file_ == nullptr) return false;
  if (feed_ == nullptr) feed_ = std::make_unique<LineFeed>(file_, buffer_size_);
  for (;;) {
    if (chunk_ != nullptr && chunk_->Last) {
      if (chunk_->Failure) std::rethrow_exception(chunk_->Failure);
      error_ = chunk_->ReadError;
      return false;
    }
    chunk_ = &feed_->Next();
    lines_ = chunk_->Lines.data();
    bytes_ = chunk_->Bytes.data();
    line_count_ = chunk_->Lines.size();
    next_ = 0;
    if (chunk_->Failure) std::rethrow_exception(chunk_->Failure);
    if (line_count_ > 0) return true;
  }
}

bool DxfTextFile::LastLineNumber(bool& is_number, double& value) const {
  if (last_line_ == nullptr) return false;
  if (last_line_->Parsed != TFeedLine::kNumber &&
      last_line_->Parsed != TFeedLine::kNotNumber) {
    return false;
  }
  is_number = last_line_->Parsed == TFeedLine::kNumber;
  value = last_line_->Number;
  return true;
}

bool DxfTextFile::LastLineCode(bool& is_code, std::int32_t& code) const {
  if (last_line_ == nullptr) return false;
  if (last_line_->Parsed != TFeedLine::kCode &&
      last_line_->Parsed != TFeedLine::kNotCode) {
    return false;
  }
  is_code = last_line_->Parsed == TFeedLine::kCode;
  code = last_line_->Code;
  return true;
}

GroupPairReader::GroupPairReader(DxfTextFile& file) : file_(file) {
  value_.reserve(256);
}

TPairRead GroupPairReader::ReadGroupPair(std::int32_t& code,
                                         std::string_view& value) {
  code = 0;
  value = {};
  value_is_last_line_ = false;
  if (file_.AtEnd()) {
    value = "EOF";
    return TPairRead::kRead;
  }
  std::string_view line;
  const bool line_read = file_.ReadLine(line);
  if (line_read && line == "EOF") {
    value = "EOF";
    return TPairRead::kRead;
  }
  bool is_code = false;
  if (line_read && !file_.LastLineCode(is_code, code)) {
    is_code = ParseGroupCode(line, code);
  }
  if (!line_read || !is_code) return TPairRead::kBrokenCode;
  // The code line stays the value when the file ends right after it. The
  // end test may refill the buffer the line lies in: keep a copy first.
  if (!file_.HasBufferedBytes()) {
    value_.assign(line);
    line = value_;
  }
  if (!file_.AtEnd()) {
    if (!file_.ReadLine(line)) return TPairRead::kReadError;
  }
  if (code == 0 && line.empty()) {
    value = "EOF";
    return TPairRead::kRead;
  }
  // The caller tests for the end before it looks at the value; a value in
  // the buffer survives that test unless the buffer has to be refilled.
  if (!file_.HasBufferedBytes() && line.data() != value_.data()) {
    value_.assign(line);
    line = value_;
  }
  value = line;
  value_is_last_line_ = true;
  return TPairRead::kRead;
}

bool GroupPairReader::ValueNumber(std::string_view value,
                                  double& number) const {
  bool is_number = false;
  if (value_is_last_line_ && file_.LastLineNumber(is_number, number)) {
    return is_number;
  }
  return ParseDxfNumber(value, number);
}

}  // namespace kerflow
