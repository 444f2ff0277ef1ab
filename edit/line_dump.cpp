#include "edit/line_dump.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <system_error>

#include "preview/table_scan.h"

namespace kerflow {

namespace {

constexpr int kFieldWidth = 10;

// A decimal integer right-aligned in a field of ten characters; a wider
// value is written whole.
void AppendField(std::int32_t value, std::string& out) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto length = static_cast<int>(end - digits);
  if (length < kFieldWidth) out.append(kFieldWidth - length, ' ');
  out.append(digits, end);
}

// The message, then the system's reason (when it gave one) on its own line.
std::string WithReason(std::string text, int error_number) {
  if (error_number != 0) {
    text += "\n\r" + std::generic_category().message(error_number);
  }
  return text;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool DumpLineTable(std::string_view program_folder, Desktop& desktop,
                   const TPreviewFields& fields) {
  std::string path(program_folder);
  path += kLineDumpName;
  return DumpLineTableTo(path, desktop, fields);
}

bool DumpLineTableTo(const std::string& path, Desktop& desktop,
                     const TPreviewFields& fields) {
  // Binary mode: the line ends are CR LF on every system.
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    desktop.MessageBox(WithReason("Не могу создать файл\n\r" + path, errno),
                       "Внимание", kMbExclamationOk);
    return false;
  }
  auto write_failed = [&] {
    const int reason = errno;
    desktop.MessageBox(
        WithReason("Не могу записать в файл \n\r" + path, reason), "Ошибка",
        kMbExclamationOk);
    return false;
  };

  static constexpr std::int32_t TLineRow::*kColumns[] = {
      &TLineRow::X1, &TLineRow::Y1,      &TLineRow::X2,
      &TLineRow::Y2, &TLineRow::Contour, &TLineRow::LineNo};
  std::string line;
  for (std::int64_t i = 1;; ++i) {
    // The bounds are read again after every pump: a new trace run meanwhile
    // may have replaced the table.
    if (i > edit_scan::LiveRowCount(fields)) break;
    line.clear();
    bool table_shrank = false;
    for (const auto column : kColumns) {
      desktop.ProcessMessages();
      if (i > edit_scan::LiveRowCount(fields)) {
        table_shrank = true;
        break;
      }
      AppendField(fields.LineTable[static_cast<std::size_t>(i)].*column, line);
    }
    if (table_shrank) break;
    line.append("\r\n");
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size()) {
      return write_failed();
    }
  }
  // The rows are only written once they have left the stream's buffer; a
  // failure there is a failure to write, not one of closing.
  errno = 0;
  if (std::fflush(file.get()) != 0) return write_failed();
  return true;
}

}  // namespace kerflow
