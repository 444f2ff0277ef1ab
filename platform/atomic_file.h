// Replacing a file the operator cares about without ever losing it: the new
// contents go to a temporary file in the same folder, are flushed and synced
// to the disk, and are then renamed over the target; the folder is synced
// after the rename, so that a power cut leaves either the old file or the
// new one. A failure leaves the old file as it was.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kerflow {

// Returns false on failure and, when `error` is given, says why (UTF-8):
// what went wrong, followed by the system's reason where there is one.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);

// The system's text for an error number (thread-safe).
std::string SystemReason(int error_number);

// A file written in pieces and put in place at the end, atomically: for
// writers that stream what they make. Nothing appears under the target's
// name before Commit; a file left uncommitted is removed by the destructor.
class TAtomicFile {
 public:
  TAtomicFile() = default;
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;
  ~TAtomicFile() { Discard(); }

  // Creates the temporary file beside `target`. False (with the reason in
  // Error()) when the target is a folder or another non-regular file, or
  // when no file can be made in its folder.
  bool Open(const std::string& target);
  // Where to write; null before Open and after Commit or Discard.
  std::FILE* Stream() const { return file_; }
  // Flushes, syncs, closes and renames the file over `final_path` (the
  // target of Open unless another path in the same folder is given), then
  // syncs the folder. False (with the reason) when any step fails; the
  // temporary file is then removed and `final_path` is left as it was.
  bool Commit(const std::string& final_path = {});
  // Removes the temporary file; the target is left as it was.
  void Discard();
  // The temporary file's name while it is open; empty otherwise.
  const std::string& TemporaryPath() const { return temporary_; }
  const std::string& Error() const { return error_; }
  // The system's error number behind Error(); 0 when it was not the system.
  int ErrorNumber() const { return error_number_; }

 private:
  bool Fail(std::string text, int error_number = 0);

  std::string target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  std::string error_;
  int error_number_ = 0;
};

}  // namespace kerflow
