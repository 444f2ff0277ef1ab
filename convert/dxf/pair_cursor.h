// The drawing's group pairs as a conversion walks them: the current pair,
// the lines consumed so far, the progress gauge that follows them, and the
// failure exit (TConvertFailure) when a pair or a number cannot be read.
// The standard handlers and the typed entity reader walk the same cursor.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/convert_result.h"
#include "convert/dxf/dxf_reader.h"
#include "platform/desktop.h"

namespace kerflow {

class TPairCursor {
 public:
  // `dxf_line_no` follows the lines consumed, held within 32 bits for the
  // window. `buffer_size` is the size of the drawing's read buffer; only
  // tests choose a small one.
  TPairCursor(Desktop& desktop, std::int32_t& dxf_line_no,
              std::size_t buffer_size = std::size_t{1} << 18)
      : desktop_(desktop),
        dxf_line_no_(dxf_line_no),
        file_(buffer_size),
        reader_(file_) {}

  // The drawing's text file: opened, counted and closed by the conversion.
  DxfTextFile& File() { return file_; }
  // The lines are counted from the file's start again.
  void Restart() {
    line_no_ = 0;
    dxf_line_no_ = 0;
  }
  // The gauge that follows the lines consumed, or none.
  void FollowWith(ProgressWindow* gauge) { gauge_ = gauge; }

  // Reads the next pair into the current pair and counts its two lines.
  void Next() {
    const TPairRead read = reader_.ReadGroupPair(code_, value_);
    if (read != TPairRead::kRead) FailUnread(read);
    line_no_ += 2;
    dxf_line_no_ =
        static_cast<std::int32_t>(line_no_ < INT_MAX ? line_no_ : INT_MAX);
    if (gauge_ != nullptr) gauge_->SetGaugePos(line_no_);
  }
  std::int32_t Code() const { return code_; }
  // Valid until the next Next, an AtEnd test in between included.
  std::string_view Value() const { return value_; }
  // The current value as a number; a value that is not one is reported
  // with its line number and ends the conversion.
  double Number() {
    double v = 0;
    if (!reader_.ValueNumber(value_, v)) FailBadNumber();
    return v;
  }
  bool AtEnd() { return file_.AtEnd(); }
  // The lines consumed so far: the current value's line.
  std::int64_t LineNo() const { return line_no_; }
  // Lets the desktop process pending events.
  void Pump() { desktop_.ProcessMessages(); }

 private:
  [[noreturn]] void FailUnread(TPairRead read) const;
  [[noreturn]] void FailBadNumber() const;

  Desktop& desktop_;
  std::int32_t& dxf_line_no_;
  std::int64_t line_no_ = 0;  // dxf_line_no_ without its 32-bit limit
  DxfTextFile file_;
  GroupPairReader reader_;
  ProgressWindow* gauge_ = nullptr;
  std::int32_t code_ = 0;
  std::string_view value_;
};

}  // namespace kerflow
