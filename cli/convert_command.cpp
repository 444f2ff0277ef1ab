// kerflow-cli convert: the drawing's program to standard output or a file.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/commands.h"
#include "cli/console_desktop.h"
#include "cli/option_value.h"
#include "convert/convert_dxf.h"
#include "convert/dxf_number.h"
#include "platform/cp1251.h"
#include "platform/settings.h"

namespace kerflow {
namespace {

constexpr const char* kConvertHelp =
    "Использование: kerflow-cli convert ЧЕРТЁЖ.dxf [-o ПРОГРАММА] "
    "[параметры]\n"
    "\n"
    "Преобразует чертёж DXF в программу для машины термической резки.\n"
    "Программа выводится в стандартный вывод или в файл (-o) в кодировке\n"
    "Windows-1251 с концами строк CR LF; сообщения выводятся в стандартный\n"
    "поток ошибок.\n"
    "\n"
    "Параметры:\n"
    "  -o, --output ФАЙЛ      записать программу в файл\n"
    "  --settings ФАЙЛ        взять параметры из файла настроек "
    "(Parvolin.ini)\n"
    "  --idle-speed N         скорость холостого хода, мм/мин (1..60000;\n"
    "                         по умолчанию 6000)\n"
    "  --work-speed N         скорость рабочего хода, мм/мин (1..60000;\n"
    "                         по умолчанию 600)\n"
    "  --jet-on-delay СЕК     задержка перед рабочим ходом, сек "
    "(по умолчанию 4.32)\n"
    "  --jet-off-delay СЕК    задержка перед холостым ходом, сек "
    "(по умолчанию 1.23)\n"
    "  --jet-on-word СЛОВО    слово включения струи (по умолчанию \" M3\")\n"
    "  --jet-off-word СЛОВО   слово выключения струи (по умолчанию \" M5\")\n"
    "                         (слова струи пишутся в программу в кодировке\n"
    "                         Windows-1251)\n"
    "  -h, --help             показать эту справку\n"
    "\n"
    "Параметры командной строки важнее файла настроек. Слово струи пишется\n"
    "в кадр как есть; пустое слово кадра не даёт. Задержка не больше\n"
    "0.005 сек кадра выдержки не даёт.\n"
    "\n"
    "Код завершения: 0 - программа готова; 1 - преобразование прервано\n"
    "ошибкой (выведены кадры, готовые к этому моменту; прежний файл -o\n"
    "незаконченной программой не заменяется); 2 - неверный параметр или\n"
    "нет файла.\n";

// The program text written out block by block as the conversion appends
// it: nothing of the drawing or the program is kept in memory. Only the
// last line can be read back.
class StreamedProgram final : public ProgramText {
 public:
  explicit StreamedProgram(std::FILE* out) : out_(out) {}
  std::size_t LineCount() const override { return count_; }
  std::string_view Line(std::size_t index) const override {
    if (index + 1 != count_) return {};
    if (last_flushed_) return last_;
    return std::string_view(buffer_).substr(last_begin_, last_size_);
  }
  ~StreamedProgram() override { Flush(); }
  void Append(std::string_view line) override {
    ++count_;
    last_begin_ = buffer_.size();
    last_size_ = line.size();
    last_flushed_ = false;
    buffer_.append(line);
    buffer_.append("\r\n", 2);
    if (buffer_.size() >= kFlushAt) Flush();
  }
  // Writes out what is buffered; false once a write has failed.
  bool Flush() {
    if (!buffer_.empty()) {
      if (!last_flushed_) {
        last_.assign(buffer_, last_begin_, last_size_);
        last_flushed_ = true;
      }
      if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) !=
          buffer_.size()) {
        failed_ = true;
      }
    }
    buffer_.clear();
    return !failed_;
  }
  void Clear() override {
    count_ = 0;
    last_.clear();
    last_flushed_ = true;
  }

 private:
  static constexpr std::size_t kFlushAt = std::size_t{1} << 16;
  std::FILE* out_;
  std::string buffer_;
  std::size_t count_ = 0;
  // The last line: in the buffer until it is written out, then a copy.
  std::size_t last_begin_ = 0;
  std::size_t last_size_ = 0;
  bool last_flushed_ = true;
  std::string last_;
  bool failed_ = false;
};

int WrongUsage(const std::string& text) {
  std::cerr << "kerflow-cli convert: " << text << "\n"
            << "Справка: kerflow-cli convert --help\n";
  return 2;
}

std::optional<std::int32_t> ParseSpeed(std::string_view text) {
  std::int32_t v = 0;
  if (!ParseGroupCode(text, v) || v < 1 || v > 60000) return std::nullopt;
  return v;
}

std::optional<double> ParseDelay(std::string_view text) {
  double v = 0;
  if (!ParseDxfNumber(text, v)) return std::nullopt;
  return v;
}

std::int32_t SpinLimited(std::int32_t v) {
  return v < 1 ? 1 : (v > 60000 ? 60000 : v);
}

}  // namespace

int RunConvertCommand(int argc, char** argv) {
  std::string drawing;
  std::string output;
  std::string settings_file;
  std::optional<std::int32_t> idle_speed, work_speed;
  std::optional<double> jet_on_delay, jet_off_delay;
  std::optional<std::string> jet_on_word, jet_off_word;

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kConvertHelp;
      return 0;
    }
    const TOptionValue option = SplitOption(arg);
    const std::string_view name = option.name;
    const bool is_option = name == "-o" || name == "--output" ||
                           name == "--settings" || name == "--idle-speed" ||
                           name == "--work-speed" || name == "--jet-on-delay" ||
                           name == "--jet-off-delay" ||
                           name == "--jet-on-word" || name == "--jet-off-word";
    if (!is_option) {
      if (arg.size() > 1 && arg[0] == '-') {
        return WrongUsage("неизвестный параметр " + std::string(arg));
      }
      if (!drawing.empty()) {
        return WrongUsage("лишний аргумент " + std::string(arg));
      }
      drawing = std::string(arg);
      continue;
    }
    const auto taken = TakeOptionValue(option, argc, argv, i);
    if (!taken) return WrongUsage(MissingValueText(name));
    const std::string_view value = *taken;
    const std::string bad_value = BadValueText(name, value);
    if (name == "-o" || name == "--output") {
      if (value.empty()) return WrongUsage(bad_value);
      output = std::string(value);
    } else if (name == "--settings") {
      if (value.empty()) return WrongUsage(bad_value);
      settings_file = std::string(value);
    } else if (name == "--idle-speed") {
      idle_speed = ParseSpeed(value);
      if (!idle_speed) return WrongUsage(bad_value + " (целое от 1 до 60000)");
    } else if (name == "--work-speed") {
      work_speed = ParseSpeed(value);
      if (!work_speed) return WrongUsage(bad_value + " (целое от 1 до 60000)");
    } else if (name == "--jet-on-delay") {
      jet_on_delay = ParseDelay(value);
      if (!jet_on_delay) return WrongUsage(bad_value + " (число секунд x.xx)");
    } else if (name == "--jet-off-delay") {
      jet_off_delay = ParseDelay(value);
      if (!jet_off_delay) return WrongUsage(bad_value + " (число секунд x.xx)");
    } else if (name == "--jet-on-word") {
      // The command line speaks UTF-8; the program text is Windows-1251.
      jet_on_word = Utf8ToCp1251(value);
    } else if (name == "--jet-off-word") {
      jet_off_word = Utf8ToCp1251(value);
    }
  }
  if (drawing.empty()) return WrongUsage("не указан чертёж");

  std::error_code ec;
  if (!std::filesystem::is_regular_file(drawing, ec)) {
    return WrongUsage("нет такого файла: " + drawing);
  }

  TConvertParams params;
  params.DxfPath = drawing;
  if (!settings_file.empty()) {
    if (!std::filesystem::is_regular_file(settings_file, ec)) {
      return WrongUsage("нет файла настроек: " + settings_file);
    }
    const TSettings s = ReadSettings(settings_file);
    // The window's spin fields hold the speeds within their limits.
    params.IdleSpeed = SpinLimited(s.IdleSpeed);
    params.WorkSpeed = SpinLimited(s.WorkSpeed);
    params.JetOnDelay = s.JetOnDelay;
    params.JetOffDelay = s.JetOffDelay;
    params.JetOnWord = s.JetOnWord;
    params.JetOffWord = s.JetOffWord;
  }
  if (idle_speed) params.IdleSpeed = *idle_speed;
  if (work_speed) params.WorkSpeed = *work_speed;
  if (jet_on_delay) params.JetOnDelay = *jet_on_delay;
  if (jet_off_delay) params.JetOffDelay = *jet_off_delay;
  if (jet_on_word) params.JetOnWord = *jet_on_word;
  if (jet_off_word) params.JetOffWord = *jet_off_word;

  // A file is written beside its target and renamed over it at the end, so
  // that an old program is never left half overwritten.
  std::FILE* out = stdout;
  std::string temp;
  const bool earlier_file =
      !output.empty() && std::filesystem::is_regular_file(output, ec);
  const bool replace_file =
      !output.empty() && (!std::filesystem::exists(output, ec) ||
                          std::filesystem::is_regular_file(output, ec));
  if (!output.empty() && !replace_file) {
    // A device or a pipe (/dev/null, a FIFO) is written as it is.
    out = std::fopen(output.c_str(), "wb");
    if (out == nullptr) {
      return WrongUsage("не могу открыть " + output + ": " +
                        std::strerror(errno));
    }
  } else if (replace_file) {
    temp = output + ".kerflow-part";
    out = std::fopen(temp.c_str(), "wb");
    if (out == nullptr) {
      return WrongUsage("не могу создать файл " + output + ": " +
                        std::strerror(errno));
    }
  }

  ConsoleDesktop desktop(std::cerr);
  StreamedProgram program(out);
  std::int32_t trace_drawn = 0;
  std::int32_t line_no = 0;
  const bool failed =
      ConvertDxf(params, desktop, program, trace_drawn, line_no);

  bool written = program.Flush() && std::fflush(out) == 0;
  if (out != stdout) written = std::fclose(out) == 0 && written;
  if (!temp.empty()) {
    if (failed && earlier_file) {
      // An incomplete program never replaces the operator's earlier file;
      // where there was none, the blocks converted so far are written.
      std::filesystem::remove(temp, ec);
      std::cerr << "kerflow-cli convert: программа не записана в " << output
                << "\n";
      return 1;
    }
    if (written) {
      std::filesystem::rename(temp, output, ec);
      written = !ec;
    }
    if (!written) std::filesystem::remove(temp, ec);
  }
  if (!written) {
    std::cerr << "kerflow-cli convert: не могу записать программу"
              << (output.empty() ? std::string() : " в " + output) << "\n";
    return 1;
  }
  return failed ? 1 : 0;
}

}  // namespace kerflow
