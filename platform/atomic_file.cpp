#include "platform/atomic_file.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kerflow {
namespace {

namespace fs = std::filesystem;

// A name beside the target that nothing else uses.
fs::path TemporaryPathBeside(const fs::path& folder, const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  const auto stamp =
      std::chrono::steady_clock::now().time_since_epoch().count();
  std::error_code ec;
  for (;;) {
    fs::path candidate =
        folder / (target.filename().string() + ".tmp" + std::to_string(stamp) +
                  "_" + std::to_string(counter++));
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error) {
  const fs::path target(path);
  std::error_code ec;
  if (target.filename().empty()) return Fail(error, "не задано имя файла");
  const fs::file_status old = fs::status(target, ec);
  if (fs::is_directory(old)) return Fail(error, "это папка, а не файл");
  if (fs::exists(old) && !fs::is_regular_file(old)) {
    return Fail(error, "это не обычный файл");
  }
  const fs::path folder =
      target.has_parent_path() ? target.parent_path() : fs::path(".");
  const fs::path temporary = TemporaryPathBeside(folder, target);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(error, "нельзя создать файл в этой папке");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    out.close();
    if (out.fail()) {
      fs::remove(temporary, ec);
      return Fail(error, "ошибка записи");
    }
  }
  if (fs::exists(old)) {
    fs::permissions(temporary, old.permissions(), ec);  // best effort
    ec.clear();
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return Fail(error, "нельзя заменить файл: " + ec.message());
  }
  return true;
}

}  // namespace kerflow
