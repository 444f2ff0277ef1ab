/*
 * Opens a file to be written over in place: a regular file keeps its bytes and reports how many,
 * so that the caller can cut the leftover with CutFileTo; any other kind is reopened as by fopen
 * "w+b".
 */
#include "platform/rewritten_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kerflow {

std::FILE* OpenForRewrite(const std::string& path, std::int64_t& stale_bytes) {
  stale_bytes = 0;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return std::fopen(path.c_str(), "w+b");
  }
  std::FILE* file = ::fdopen(fd, "r+b");
  if (file == nullptr) {
    // close may change errno, so the fdopen failure's reason is kept and restored.
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return nullptr;
  }
  stale_bytes = static_cast<std::int64_t>(status.st_size);
  return file;
}

bool CutFileTo(std::FILE* file, std::int64_t size) {
  if (std::fflush(file) != 0) return false;
  return ::ftruncate(::fileno(file), static_cast<off_t>(size)) == 0;
}

}  // namespace kerflow
