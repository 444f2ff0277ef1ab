#include "trace/trace_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/rewritten_file.h"

namespace kerflow {
namespace {

constexpr std::size_t kBufferRecords = 2048;
// Blocks read back ahead stay small enough to be in the cache when drawn.
constexpr std::size_t kReadBlockRecords = 1024;

// Field by field, each with a move of its own size: a copy of the whole
// record in wide moves straddles the fields just stored one by one, and the
// processor then waits for every one of those stores to reach the cache.
void StoreRecord(const TMotionStep& step, unsigned char* out) {
  std::memcpy(out + 0, &step.BlockNumber, 4);
  std::memcpy(out + 4, &step.Contour, 4);
  std::memcpy(out + 8, &step.LineNo, 4);
  std::memcpy(out + 12, &step.Jet, 1);
  std::memcpy(out + 13, &step.StartX, 8);
  std::memcpy(out + 21, &step.StartY, 8);
  std::memcpy(out + 29, &step.EndX, 8);
  std::memcpy(out + 37, &step.EndY, 8);
  std::memcpy(out + 45, &step.StartSpeed, 8);
  std::memcpy(out + 53, &step.Speed, 8);
  std::memcpy(out + 61, &step.EndSpeed, 8);
}

void LoadRecord(const unsigned char* in, TMotionStep& step) {
  std::memcpy(&step.BlockNumber, in + 0, 4);
  std::memcpy(&step.Contour, in + 4, 4);
  std::memcpy(&step.LineNo, in + 8, 4);
  std::memcpy(&step.Jet, in + 12, 1);
  std::memcpy(&step.StartX, in + 13, 8);
  std::memcpy(&step.StartY, in + 21, 8);
  std::memcpy(&step.EndX, in + 29, 8);
  std::memcpy(&step.EndY, in + 37, 8);
  std::memcpy(&step.StartSpeed, in + 45, 8);
  std::memcpy(&step.Speed, in + 53, 8);
  std::memcpy(&step.EndSpeed, in + 61, 8);
}

}  // namespace

std::string TraceFilePath(const std::string& program_folder) {
  return program_folder + kTraceFileName;
}

void DeleteTraceFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(path), ignored);
}

TTraceFile::~TTraceFile() { Close(); }

bool TTraceFile::Create(const std::string& path) {
  Close();
  path_ = path;
  appended_ = 0;
  dwells_appended_ = 0;
  last_record_ = nullptr;
  read_block_ = nullptr;
  read_pos_ = 0;
  read_left_ = 0;
  write_failed_ = false;
  failed_chord_ = false;
  reading_ = false;
  error_number_ = 0;
  errno = 0;
  // An earlier trace is written over and its tail cut away once the new
  // one is complete (FlushWrites).
  file_ = OpenForRewrite(path, stale_bytes_);
  if (file_ == nullptr) {
    error_number_ = errno;
    return false;
  }
  // Our own blocks do the batching; stdio passes them through.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  writer_ = std::make_unique<TRecordWriter>(file_, kBufferRecords);
  return true;
}

void TTraceFile::TakeWriteFailure() {
  if (!write_failed_ && writer_ != nullptr && writer_->Failed()) {
    write_failed_ = true;
    failed_chord_ = writer_->FailedRecordIsChord();
    error_number_ = writer_->ErrorNumber();
  }
}

bool TTraceFile::WriteFailed() const {
  return write_failed_ || (writer_ != nullptr && writer_->Failed());
}

bool TTraceFile::FailedRecordIsChord() const {
  if (write_failed_) return failed_chord_;
  return writer_ != nullptr && writer_->Failed() &&
         writer_->FailedRecordIsChord();
}

bool TTraceFile::FlushWrites() {
  if (write_failed_ || reading_) return false;
  if (writer_ != nullptr) {
    writer_->Drain();
    TakeWriteFailure();
  }
  if (!write_failed_ && stale_bytes_ > 0) {
    errno = 0;
    if (!CutFileTo(file_, appended_ * kMotionStepSize)) {
      write_failed_ = true;
      error_number_ = errno;
      return false;
    }
    stale_bytes_ = 0;
  }
  return !write_failed_;
}

bool TTraceFile::Append(const TMotionStep& step) {
  if (!AppendRecord(step, false)) return false;
  if (step.Speed < 0) ++dwells_appended_;
  return true;
}

bool TTraceFile::AppendChord(const TMotionStep& step) {
  return AppendRecord(step, true);
}

bool TTraceFile::AppendRecord(const TMotionStep& step, bool chord) {
  if (file_ == nullptr || write_failed_ || writer_ == nullptr) return false;
  if (writer_->Failed()) {
    TakeWriteFailure();
    return false;
  }
  TRecordBlock& block = writer_->Current();
  // The record goes straight into the block; TraceStep is given it back
  // when the file is finalised.
  last_record_ = block.Bytes.data() + block.Size;
  StoreRecord(step, last_record_);
  block.Chords[block.Size / kMotionStepSize] = chord ? 1 : 0;
  block.Size += kMotionStepSize;
  ++appended_;
  if (block.Size == block.Bytes.size()) writer_->Submit();
  return true;
}

TTraceFile::TFinalise TTraceFile::Finalise() {
  if (file_ == nullptr) return TFinalise::kFailed;
  if (!FlushWrites()) return TFinalise::kFailed;
  if (appended_ == 0) return TFinalise::kEmpty;
  // The last record again, with EndSpeed 0. Its block has been written and
  // is not reused before the next append.
  LoadRecord(last_record_, TraceStep);
  errno = 0;
  const auto failed = [this] {
    error_number_ = errno;
    return TFinalise::kFailed;
  };
  const long last = static_cast<long>((appended_ - 1) * kMotionStepSize);
  TraceStep.EndSpeed = 0.0;
  if (std::fseek(file_, last, SEEK_SET) != 0 ||
      std::fwrite(&TraceStep, kMotionStepSize, 1, file_) != 1) {
    return failed();
  }
  // Record 0, read, StartSpeed 0, written back in place.
  if (std::fseek(file_, 0, SEEK_SET) != 0 ||
      std::fread(&TraceStep, kMotionStepSize, 1, file_) != 1) {
    return failed();
  }
  TraceStep.StartSpeed = 0.0;
  if (std::fseek(file_, 0, SEEK_SET) != 0 ||
      std::fwrite(&TraceStep, kMotionStepSize, 1, file_) != 1 ||
      std::fflush(file_) != 0) {
    return failed();
  }
  return TFinalise::kDone;
}

bool TTraceFile::StartReadBack(std::int64_t& record_count) {
  record_count = 0;
  if (file_ == nullptr || (!reading_ && !FlushWrites())) return false;
  writer_.reset();
  reader_.reset();
  read_block_ = nullptr;
  read_pos_ = 0;
  read_left_ = 0;
  reading_ = true;
  if (std::fseek(file_, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file_);
  if (size < 0 || std::fseek(file_, 0, SEEK_SET) != 0) return false;
  record_count = static_cast<std::int64_t>(size) /
                 static_cast<std::int64_t>(kMotionStepSize);
  read_left_ = record_count;
  reader_ =
      std::make_unique<TRecordReader>(file_, record_count, kReadBlockRecords);
  return true;
}

TTraceFile::TRead TTraceFile::ReadNext() {
  const TRead read = ReadNextInPlace();
  if (read == TRead::kRecord) LoadRecord(last_read_, TraceStep);
  return read;
}

TTraceFile::TRead TTraceFile::ReadNextInPlace() {
  if (read_left_ <= 0) return TRead::kEnd;
  if (file_ == nullptr || reader_ == nullptr) return TRead::kFailed;
  if (read_block_ == nullptr || read_pos_ == read_block_->Size) {
    read_block_ = &reader_->Next();
    read_pos_ = 0;
    if (read_block_->Size == 0) {
      error_number_ = read_block_->ErrorNumber;
      read_block_ = nullptr;
      read_left_ = 0;
      return TRead::kFailed;
    }
  }
  last_read_ = read_block_->Bytes.data() + read_pos_;
  read_pos_ += kMotionStepSize;
  --read_left_;
  return TRead::kRecord;
}

std::string TTraceFile::FailureReason() const {
  if (error_number_ == 0) return {};
  return std::generic_category().message(error_number_);
}

void TTraceFile::Close() {
  if (file_ != nullptr) {
    if (!reading_) FlushWrites();
    // After a refused write, no byte of the earlier trace stays behind
    // what did get written.
    if (stale_bytes_ > 0 && writer_ != nullptr && writer_->Failed()) {
      CutFileTo(file_, writer_->BytesWritten());
    }
    stale_bytes_ = 0;
    writer_.reset();  // the threads end before their file is closed
    reader_.reset();
    std::fclose(file_);
    file_ = nullptr;
  }
  read_block_ = nullptr;
  read_pos_ = 0;
  read_left_ = 0;
  reading_ = false;
}

}  // namespace kerflow
