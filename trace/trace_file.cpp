#include "trace/trace_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kerflow {
namespace {

constexpr std::size_t kBufferRecords = 4096;
constexpr std::size_t kBufferBytes = kBufferRecords * kMotionStepSize;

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
  buffered_ = 0;
  read_pos_ = 0;
  read_left_ = 0;
  write_failed_ = false;
  failed_chord_ = false;
  reading_ = false;
  error_number_ = 0;
  errno = 0;
  file_ = std::fopen(path.c_str(), "w+b");
  if (file_ == nullptr) {
    error_number_ = errno;
    return false;
  }
  // Our own buffer does the batching; stdio passes large blocks through.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  buffer_.resize(kBufferBytes);
  chords_.assign(kBufferRecords, false);
  return true;
}

bool TTraceFile::FlushWrites() {
  if (write_failed_ || reading_) return false;
  if (buffered_ > 0) {
    errno = 0;
    const std::size_t written =
        std::fwrite(buffer_.data(), 1, buffered_, file_);
    if (written != buffered_) {
      error_number_ = errno;
      write_failed_ = true;
      failed_chord_ = chords_[written / kMotionStepSize];
    }
    buffered_ = 0;
  }
  return !write_failed_;
}

bool TTraceFile::Append(const TMotionStep& step) {
  return AppendRecord(step, false);
}

bool TTraceFile::AppendChord(const TMotionStep& step) {
  return AppendRecord(step, true);
}

bool TTraceFile::AppendRecord(const TMotionStep& step, bool chord) {
  if (file_ == nullptr || write_failed_) return false;
  TraceStep = step;
  if (buffered_ + kMotionStepSize > buffer_.size() && !FlushWrites()) {
    return false;
  }
  chords_[buffered_ / kMotionStepSize] = chord;
  std::memcpy(buffer_.data() + buffered_, &TraceStep, kMotionStepSize);
  buffered_ += kMotionStepSize;
  ++appended_;
  return true;
}

TTraceFile::TFinalise TTraceFile::Finalise() {
  if (file_ == nullptr) return TFinalise::kFailed;
  if (!FlushWrites()) return TFinalise::kFailed;
  if (appended_ == 0) return TFinalise::kEmpty;
  errno = 0;
  const auto failed = [this] {
    error_number_ = errno;
    return TFinalise::kFailed;
  };
  // The last record again, with EndSpeed 0. TraceStep still holds it.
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
  if (std::fseek(file_, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file_);
  if (size < 0 || std::fseek(file_, 0, SEEK_SET) != 0) return false;
  record_count = static_cast<std::int64_t>(size) /
                 static_cast<std::int64_t>(kMotionStepSize);
  read_left_ = record_count;
  read_pos_ = 0;
  buffered_ = 0;
  reading_ = true;
  return true;
}

TTraceFile::TRead TTraceFile::ReadNext() {
  if (read_left_ <= 0) return TRead::kEnd;
  if (file_ == nullptr) return TRead::kFailed;
  if (read_pos_ == buffered_) {
    std::size_t want = buffer_.size();
    const auto left_bytes =
        static_cast<std::uint64_t>(read_left_) * kMotionStepSize;
    if (left_bytes < want) want = static_cast<std::size_t>(left_bytes);
    errno = 0;
    const std::size_t got = std::fread(buffer_.data(), 1, want, file_);
    read_pos_ = 0;
    buffered_ = got - got % kMotionStepSize;
    if (buffered_ == 0) {
      error_number_ = std::ferror(file_) ? errno : 0;
      read_left_ = 0;
      return TRead::kFailed;
    }
  }
  std::memcpy(&TraceStep, buffer_.data() + read_pos_, kMotionStepSize);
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
    std::fclose(file_);
    file_ = nullptr;
  }
  buffered_ = 0;
  read_pos_ = 0;
  read_left_ = 0;
  reading_ = false;
}

}  // namespace kerflow
