/*
 * Replaces a file without a moment when the target is missing or half written. Open makes a
 * uniquely named temporary file in the target's folder and hands out its stream; Commit flushes,
 * syncs and closes it, renames it over the destination and syncs the folder. Every failure goes
 * through Fail, whose Discard closes and deletes the temporary file. WriteFileAtomically runs that
 * sequence for one buffer.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace kerflow {
namespace {

namespace fs = std::filesystem;

std::string WithReason(std::string_view what, int error_number) {
  std::string text(what);
  if (error_number != 0) text += ": " + SystemReason(error_number);
  return text;
}

fs::path FolderOf(const fs::path& target) {
  // A bare name such as "data.ini" has no parent, so the temporary file goes to "." and stays on
  // the target's file system, as a rename needs.
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// Creates a new file beside the target under a name nothing else uses.
// Returns its descriptor, or -1 with errno set.
int CreateBeside(const fs::path& target, std::string& created) {
  // The counter is atomic, so threads of one process never build the same name; the process id and
  // the clock stamp keep other processes apart.
  static std::atomic<unsigned> counter{0};
  const auto stamp =
      std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const fs::path candidate =
        FolderOf(target) /
        (target.filename().string() + ".tmp" + std::to_string(getpid()) + "_" +
         std::to_string(stamp) + "_" + std::to_string(counter++));
    const int fd = ::open(candidate.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL makes the open fail with EEXIST rather than reuse an existing file. Only that error
    // moves on to the next counter value; any other error ends the search at once. After 1000
    // collisions the result is -1 with errno EEXIST.
    if (fd >= 0 || errno != EEXIST) {
      created = candidate.string();
      return fd;
    }
  }
  return -1;
}

// Makes a rename in `folder` durable; a folder that cannot be synced (some
// file systems refuse) is not an error.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string SystemReason(int error_number) {
  return std::generic_category().message(error_number);
}

bool TAtomicFile::Fail(std::string text, int error_number) {
  error_ = std::move(text);
  error_number_ = error_number;
  Discard();
  return false;
}

bool TAtomicFile::Open(const std::string& target) {
  Discard();
  error_.clear();
  error_number_ = 0;
  const fs::path path(target);
  if (path.filename().empty()) return Fail("не задано имя файла");
  std::error_code ec;
  // A status error, such as a missing target, is ignored: a missing target is allowed, and only a
  // folder or another non-regular file is refused.
  const fs::file_status old = fs::status(path, ec);
  if (fs::is_directory(old)) return Fail("это папка, а не файл");
  if (fs::exists(old) && !fs::is_regular_file(old)) {
    return Fail("это не обычный файл");
  }
  const int fd = CreateBeside(path, temporary_);
  if (fd < 0) {
    const int reason = errno;
    // The path names a file that was never made, so it is cleared before Fail, whose Discard would
    // otherwise unlink it.
    temporary_.clear();
    return Fail(WithReason("нельзя создать файл в этой папке", reason), reason);
  }
  // The new file takes the old one's permissions (best effort).
  if (fs::exists(old)) {
    ::fchmod(fd, static_cast<mode_t>(old.permissions()) & 07777);
  }
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int reason = errno;
    ::close(fd);
    return Fail(WithReason("нельзя создать файл в этой папке", reason), reason);
  }
  target_ = target;
  return true;
}

bool TAtomicFile::Commit(const std::string& final_path) {
  if (file_ == nullptr) return Fail("файл не открыт");
  const std::string destination = final_path.empty() ? target_ : final_path;
  // ferror also catches a failed fwrite made earlier on this stream, whose result
  // WriteFileAtomically does not check.
  const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
  const int write_error = errno;
  if (!written) {
    return Fail(WithReason("ошибка записи", write_error), write_error);
  }
  // EINVAL and EROFS come from file systems that cannot sync and are let through; any other sync
  // error fails the commit.
  if (::fsync(::fileno(file_)) != 0 && errno != EINVAL && errno != EROFS) {
    const int reason = errno;
    return Fail(WithReason("ошибка записи на диск", reason), reason);
  }
  std::FILE* file = file_;
  // The stream is cleared before fclose so that Fail's Discard does not close it twice; Discard
  // still unlinks the temporary file.
  file_ = nullptr;
  if (std::fclose(file) != 0) {
    const int reason = errno;
    return Fail(WithReason("ошибка записи", reason), reason);
  }
  std::error_code ec;
  if (fs::is_directory(destination, ec)) {
    return Fail("это папка, а не файл");
  }
  if (std::rename(temporary_.c_str(), destination.c_str()) != 0) {
    const int reason = errno;
    return Fail(WithReason("нельзя заменить файл", reason), reason);
  }
  // Cleared once the rename has moved the file, so that a later Discard or the destructor does not
  // delete the new target.
  temporary_.clear();
  SyncFolder(FolderOf(fs::path(destination)));
  return true;
}

void TAtomicFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error) {
  TAtomicFile file;
  bool done = file.Open(path);
  if (done) {
    std::fwrite(bytes.data(), 1, bytes.size(), file.Stream());
    done = file.Commit();
  }
  if (!done && error) *error = file.Error();
  return done;
}

}  // namespace kerflow
