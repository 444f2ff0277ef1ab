#include "cli/convert_batch.h"

#include <atomic>
#include <exception>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <new>
#include <sstream>
#include <system_error>
#include <thread>

#include "cli/console_desktop.h"
#include "cli/program_file.h"

namespace kerflow {
namespace {

struct TBatchItem {
  bool done = false;
  bool ok = false;
  std::string line;  // the report line, without its end
};

// Console text on one line: line breaks, within a message or between two,
// become "; ".
std::string OneLine(const std::string& messages) {
  std::string line;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const char c = messages[i];
    if (c == '\n') {
      if (i + 1 < messages.size()) line += "; ";
    } else if (c == '\r') {
      continue;
    } else {
      line += c;
    }
  }
  return line;
}

// A failed conversion's message as the console shows it, on one line.
std::string FailureLine(const TConvertResult& result) {
  if (result.Done()) return {};
  std::string text = std::string(kConvertCaption) + ": ";
  for (char c : result.Message) {
    if (c != '\r') text += c;
  }
  return OneLine(text + "\n");
}

TBatchItem ConvertOne(TConvertParams params, const std::string& drawing,
                      const std::string& out_folder) {
  params.DxfPath = drawing;
  const std::string program_file = BatchProgramName(out_folder, drawing);
  // The line tells how the conversion ended; its messages are not shown.
  std::ostringstream messages;
  TBatchItem item;
  std::string result;
  std::size_t blocks = 0;
  try {
    // Each worker has a desktop of its own.
    ConsoleDesktop desktop(messages);
    const TProgramFileResult r =
        ConvertToProgramFile(params, desktop, program_file);
    blocks = r.Blocks;
    item.ok = r.Written;
    const std::string said = FailureLine(r.Conversion);
    if (r.Written) {
      result = "готово: " + program_file;
    } else if (!r.Converted) {
      result = "ошибка: " + (said.empty() ? "преобразование прервано" : said);
      result +=
          r.IncompleteFile.empty()
              ? "; программа не записана: " + r.Error
              : "; программа не записана, готовые кадры в " + r.IncompleteFile;
    } else {
      result = "ошибка: не могу записать " + program_file + ": " + r.Error;
    }
  } catch (const std::bad_alloc&) {
    result = "ошибка: недостаточно памяти; программа не записана";
  } catch (const std::exception& e) {
    result = std::string("ошибка: ") + e.what() + "; программа не записана";
  }
  item.line = drawing + "\t" + std::to_string(blocks) + "\t" + result;
  return item;
}

}  // namespace

std::string BatchProgramName(const std::string& out_folder,
                             const std::string& drawing) {
  return (std::filesystem::path(out_folder) /
          std::filesystem::path(drawing).filename().replace_extension(".iso"))
      .string();
}

int ConvertBatch(const TConvertParams& params,
                 const std::vector<std::string>& drawings,
                 const std::string& out_folder, unsigned jobs) {
  std::vector<TBatchItem> items(drawings.size());
  std::atomic<std::size_t> next{0};
  std::mutex report_mutex;
  std::size_t reported = 0;
  bool all_ok = true;

  auto worker = [&] {
    for (;;) {
      const std::size_t i = next++;
      if (i >= drawings.size()) return;
      TBatchItem item = ConvertOne(params, drawings[i], out_folder);
      const std::lock_guard<std::mutex> lock(report_mutex);
      items[i] = std::move(item);
      items[i].done = true;
      // Lines go out in the order given, each as soon as it can.
      while (reported < items.size() && items[reported].done) {
        std::cerr << items[reported].line << '\n' << std::flush;
        all_ok = all_ok && items[reported].ok;
        items[reported].line.clear();
        ++reported;
      }
    }
  };

  if (jobs < 1) jobs = 1;
  if (jobs > drawings.size()) jobs = static_cast<unsigned>(drawings.size());
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < jobs; ++t) {
    try {
      threads.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // fewer workers than asked for: the others do the rest
    }
  }
  worker();
  for (std::thread& thread : threads) thread.join();
  return all_ok ? 0 : 1;
}

}  // namespace kerflow
