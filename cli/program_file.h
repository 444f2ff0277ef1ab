// The converted program written out as the conversion appends it, and the
// rule for a program file: the complete program goes under its name,
// atomically; an incomplete one never does, but lies beside it under
// NAME.incomplete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "convert/convert_dxf.h"
#include "platform/desktop.h"

namespace kerflow {

// The program text written out block by block, CR LF after each: nothing
// of the drawing or the program is kept in memory. Only the last line can
// be read back.
class TStreamedProgram final : public ProgramText {
 public:
  explicit TStreamedProgram(std::FILE* out) : out_(out) {}
  ~TStreamedProgram() override { Flush(); }
  std::size_t LineCount() const override { return count_; }
  std::string_view Line(std::size_t index) const override {
    if (index + 1 != count_) return {};
    if (last_flushed_) return last_;
    return std::string_view(buffer_).substr(last_begin_, last_size_);
  }
  void Append(std::string_view line) override;
  void Clear() override {
    count_ = 0;
    last_.clear();
    last_flushed_ = true;
  }
  // Writes out what is buffered; false once a write has failed.
  bool Flush();

 private:
  static constexpr std::size_t kFlushAt = std::size_t{1} << 16;
  std::FILE* out_;
  std::string buffer_;
  std::size_t count_ = 0;
  // The last line: in the buffer until it is written out, then a copy.
  std::size_t last_begin_ = 0;
  std::size_t last_size_ = 0;
  bool last_flushed_ = true;
  std::string last_;
  bool failed_ = false;
};

// The name an incomplete program is kept under.
std::string IncompleteName(const std::string& program_file);

struct TProgramFileResult {
  bool Opened = false;         // a file could be made beside the target
  int OpenErrorNumber = 0;     // the system's reason when not
  bool Converted = false;      // the conversion completed
  TConvertResult Conversion;   // how it ended
  bool Written = false;        // the complete program is in its file
  std::size_t Blocks = 0;      // blocks (lines) of the program made
  std::string IncompleteFile;  // where the blocks of a failure went, if any
  std::string Error;           // why a file could not be written (UTF-8)
  TConvertReport Report;       // what the conversion tells besides
};

// Converts into the file `program_file`. A completed program replaces the
// file atomically. A failed conversion leaves the file as it was (absent,
// or the earlier file byte for byte) and puts the blocks made so far into
// IncompleteName(program_file).
TProgramFileResult ConvertToProgramFile(const TConvertParams& params,
                                        Desktop& desktop,
                                        const std::string& program_file);

}  // namespace kerflow
