// The trace file "_Parvolin.$$$": the motion trace as fixed-size records,
// written in sequence, finalised by position and read back in sequence.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "trace/motion_step.h"
#include "trace/record_pipe.h"

namespace kerflow {

inline constexpr const char* kTraceFileName = "_Parvolin.$$$";

// The trace file of one process among several working in one folder:
// "_Parvolin." + tag + ".$$$", so that no two runs share a file.
inline std::string TraceFileNameFor(const std::string& tag) {
  std::string name = kTraceFileName;
  return name.insert(name.size() - 3, tag + ".");
}

// The folder (with its trailing separator) followed by the file name.
std::string TraceFilePath(const std::string& program_folder);

// Deletes the trace file if it exists (at the end of the program).
void DeleteTraceFile(const std::string& path);

class TTraceFile final : public TRecordSink {
 public:
  enum class TFinalise { kDone, kEmpty, kFailed };
  enum class TRead { kRecord, kEnd, kFailed };

  TTraceFile() = default;
  TTraceFile(const TTraceFile&) = delete;
  TTraceFile& operator=(const TTraceFile&) = delete;
  ~TTraceFile() override;

  // Creates the file at `path`, replacing any earlier one: what this trace
  // does not write over is cut away before the file is read or closed.
  bool Create(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }

  // Writes `step` as the next record. Records are buffered and written on
  // a thread of the file's own; a failure may show on a later append or at
  // Finalise. Finalise takes the last record back into TraceStep.
  bool Append(const TMotionStep& step) override;
  bool AppendChord(const TMotionStep& step) override;
  std::int64_t AppendedCount() const { return appended_; }
  // Of those, the dwells (Speed below 0): records the drawing gives no row.
  std::int64_t AppendedDwellCount() const { return dwells_appended_; }
  // A buffered write was refused; the first record that did not reach the
  // file was an arc chord or not.
  bool WriteFailed() const;
  bool FailedRecordIsChord() const;

  // Rewrites the last record with EndSpeed 0 and the first with
  // StartSpeed 0, so that the motion starts and ends at standstill.
  // kEmpty when there is no record to act on.
  TFinalise Finalise();

  // Positions on record 0 and gives the record count (file size in
  // records). False when the file cannot be measured or positioned.
  bool StartReadBack(std::int64_t& record_count);
  // True once every record counted by StartReadBack has been read.
  bool AtEnd() const { return read_left_ <= 0; }
  // Reads the next record into TraceStep.
  TRead ReadNext();
  // Steps to the next record and leaves it where it lies (LastRecordRead),
  // without the copy into TraceStep: for a reader of millions of records
  // that takes only a few fields.
  TRead ReadNextInPlace();
  // The record last read, as it lies in the file: a reader that takes its
  // fields from here does not wait for the copy into TraceStep to settle.
  const unsigned char* LastRecordRead() const { return last_read_; }

  // Closes the file; errors are ignored.
  void Close();

  // The system's reason for the last failure of Create, a write, the
  // finalisation or a read; empty when the system gave none.
  std::string FailureReason() const;

  TMotionStep TraceStep{};  // the record buffer of every read and write

 private:
  bool FlushWrites();
  bool AppendRecord(const TMotionStep& step, bool chord);

  // Takes a refusal found by the writing thread over as our own.
  void TakeWriteFailure();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::int64_t appended_ = 0;
  std::int64_t dwells_appended_ = 0;
  // Bytes of an earlier trace not yet cut away (see OpenForRewrite).
  std::int64_t stale_bytes_ = 0;
  // Records are written and read back on a thread of the file's own.
  std::unique_ptr<TRecordWriter> writer_;
  std::unique_ptr<TRecordReader> reader_;
  unsigned char* last_record_ = nullptr;  // the last record appended
  const TRecordBlock* read_block_ = nullptr;
  std::size_t read_pos_ = 0;  // next byte in read_block_
  const unsigned char* last_read_ = nullptr;
  std::int64_t read_left_ = 0;  // records not yet read back
  bool write_failed_ = false;
  bool failed_chord_ = false;
  int error_number_ = 0;  // errno of the last failure
  bool reading_ = false;  // the read-back has begun
};

}  // namespace kerflow
