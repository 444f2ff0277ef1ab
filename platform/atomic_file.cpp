#include "platform/atomic_file.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kerflow {
namespace {

namespace fs = std::filesystem;

std::string TemporaryNameBeside(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  const auto stamp =
      std::chrono::steady_clock::now().time_since_epoch().count();
  return target.filename().string() + ".tmp" + std::to_string(stamp) + "_" +
         std::to_string(counter++);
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
  if (fs::is_directory(target, ec)) {
    return Fail(error, "это папка, а не файл");
  }
  const fs::path folder =
      target.has_parent_path() ? target.parent_path() : fs::path(".");
  const fs::path temporary = folder / TemporaryNameBeside(target);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(error, "нельзя создать файл в этой папке");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temporary, ec);
      return Fail(error, "ошибка записи");
    }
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
