/*
 * Writes a converted program through a temporary file that is committed only at the end.
 * TStreamedProgram buffers each line with a CR LF end and sends the buffer out in chunks.
 * ConvertToProgramFile opens the atomic file, registers its temporary path for removal on a
 * signal, runs the conversion into it, then commits it under the program's name or, after a failed
 * conversion, under IncompleteName's name.
 */
#include "cli/program_file.h"

#include "cli/temporary_outputs.h"
#include "platform/atomic_file.h"

namespace kerflow {

void TStreamedProgram::Append(std::string_view line) {
  ++count_;
  // The newest line's place in the buffer is kept so that Flush can copy it into last_ before the
  // buffer is cleared.
  last_begin_ = buffer_.size();
  last_size_ = line.size();
  last_flushed_ = false;
  buffer_.append(line);
  buffer_.append("\r\n", 2);
  if (buffer_.size() >= kFlushAt) Flush();
}

bool TStreamedProgram::Flush() {
  if (!buffer_.empty()) {
    if (!last_flushed_) {
      last_.assign(buffer_, last_begin_, last_size_);
      last_flushed_ = true;
    }
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) !=
        buffer_.size()) {
      // failed_ is never reset, so every later Flush also returns false.
      failed_ = true;
    }
  }
  buffer_.clear();
  return !failed_;
}

std::string IncompleteName(const std::string& program_file) {
  return program_file + ".incomplete";
}

TProgramFileResult ConvertToProgramFile(const TConvertParams& params,
                                        Desktop& desktop,
                                        const std::string& program_file) {
  TProgramFileResult result;
  TAtomicFile file;
  std::string temporary;
  {
    // A signal between the file's making and its registration would
    // leave it behind: it waits until both are done.
    const THeldSignals held;
    if (file.Open(program_file)) {
      temporary = file.TemporaryPath();
      RemoveOnSignal(temporary);
    }
  }
  if (temporary.empty()) {
    result.Error = file.Error();
    result.OpenErrorNumber = file.ErrorNumber();
    return result;
  }
  result.Opened = true;
  // Runs on every return below, so the temporary path is unregistered whether Commit succeeds or
  // not.
  struct Forget {
    const std::string& path;
    ~Forget() { ForgetOnSignal(path); }
  } forget{temporary};
  TStreamedProgram program(file.Stream());
  std::int32_t trace_drawn = 0;
  std::int32_t line_no = 0;
  result.Conversion = ConvertDxf(params, desktop, program, trace_drawn, line_no,
                                 &result.Report);
  const bool failed = !result.Conversion.Done();
  result.Converted = !failed;
  result.Blocks = program.LineCount();
  // A refused write is found again by Commit, with the system's reason.
  program.Flush();
  // A failed conversion still commits, but only to the .incomplete name, so the program file
  // itself stays as it was.
  const std::string destination =
      failed ? IncompleteName(program_file) : program_file;
  if (!file.Commit(destination)) {
    result.Error = file.Error();
    return result;
  }
  if (failed) {
    result.IncompleteFile = destination;
  } else {
    result.Written = true;
  }
  return result;
}

}  // namespace kerflow
