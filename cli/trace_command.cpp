// kerflow-cli trace: traces a program file as the window does after opening
// it, and prints the size and time labels; on request also the line table,
// an SVG picture of the drawing and a JSON account for scripts.
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/console_desktop.h"
#include "cli/loaded_program.h"
#include "cli/option_value.h"
#include "cli/scratch_file.h"
#include "edit/line_dump.h"
#include "platform/cp1251.h"
#include "platform/file_places.h"
#include "platform/null_desktop.h"
#include "platform/program_lines.h"
#include "platform/settings.h"
#include "preview/recording_canvas.h"
#include "preview/trace_program.h"
#include "trace/motion_step.h"
#include "trace/trace_file.h"

namespace kerflow {
namespace {

// Printed to standard output on -h or --help, after which the command ends with exit code 0 and
// ignores any other arguments.
constexpr const char* kHelp =
    "Использование: kerflow-cli trace ПРОГРАММА [параметры]\n"
    "\n"
    "Рассчитывает траекторию программы (текст в кодировке Windows-1251),\n"
    "как окно программы после открытия файла, и печатает размеры детали\n"
    "и приблизительное время работы.\n"
    "\n"
    "Параметры:\n"
    "  --work N           рабочая подача, мм/мин (по умолчанию 600): "
    "начальная\n"
    "                     подача и правило габаритов детали\n"
    "  --idle-shown       показывать холостой ход (флажок «Холостой ход»)\n"
    "  --settings ФАЙЛ    файл настроек \"Parvolin.ini\": рабочая подача и\n"
    "                     слова включения и выключения струи\n"
    "  --jet-on-word СЛОВО   слово включения струи (кроме M3 и M03)\n"
    "  --jet-off-word СЛОВО  слово выключения струи (кроме M5 и M05)\n"
    "  --size ШxВ         размер области рисования в пикселях (по умолчанию\n"
    "                     800x600)\n"
    "  --trace-file ПУТЬ  файл траектории (остаётся после работы); по\n"
    "                     умолчанию у каждого запуска свой файл\n"
    "                     \"_Parvolin.<номер процесса>.$$$\" в папке "
    "kerflow-cli\n"
    "                     (установленной программы - в ~/.cache/kerflow или\n"
    "                     $XDG_RUNTIME_DIR/kerflow), удаляется по окончании\n"
    "                     работы, также при ошибке и по сигналу\n"
    "  --lines ПУТЬ       записать таблицу отрезков в формате \"_Lines.txt\"\n"
    "  --svg ПУТЬ         записать рисунок детали в формате SVG\n"
    "  --json             вывести записи траектории, надписи, габариты и\n"
    "                     таблицу отрезков в формате JSON\n"
    "  -h, --help         показать эту справку\n"
    "\n"
    "Значение параметра можно писать и через \"=\": --size=1024x768.\n"
    "\n"
    "Коды завершения: 0 - успешно; 1 - расчёт или запись не удались;\n"
    "2 - неверная командная строка или файл программы не открывается.\n";

// What the command line asks for. An empty path means that output was not asked for. An unset work
// speed is filled in later by MergeParams from the settings file, or as 600.
struct Options {
  std::string program;
  std::optional<std::int32_t> work;  // the settings file's, or 600
  bool idle_shown = false;
  std::string settings_file;
  std::optional<std::string> jet_on_word;
  std::optional<std::string> jet_off_word;
  int width = 800;
  int height = 600;
  std::string trace_file;
  std::string lines;
  std::string svg;
  bool json = false;
};

// Every command-line error ends here: the reason and a pointer to the help go to standard error,
// and the exit code is 2.
int WrongUsage(const std::string& text) {
  std::cerr << "kerflow-cli trace: " << text << "\n"
            << "Справка: kerflow-cli trace --help\n";
  return 2;
}

// Succeeds only when the whole text is one number that fits in T. An empty text, a leading '+' or
// space, trailing characters ("12a") or an overflow all return false.
template <typename T>
bool ParseInt(std::string_view text, T& value) {
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

// Splits at the first 'x' or 'X': "1024x768" gives 1024 and 768, while "800x" fails because its
// height is empty. Width may already be written when the height fails, but the caller then stops
// with a wrong-usage exit.
bool ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  return ParseInt(text.substr(0, x), width) &&
         ParseInt(text.substr(x + 1), height) && width >= 1 &&
         width <= 100000 && height >= 1 && height <= 100000;
}

// JSON pieces.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

// JSON has no infinity or NaN, so those become null. Otherwise to_chars writes the shortest text
// that reads back as the same double, independent of the locale; 64 characters is ample for any
// double.
std::string Number(double value) {
  if (!std::isfinite(value)) return "null";
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Writes one JSON object to `out`. Records are read back from the trace file, so it must run after
// the trace. Returns false only when that file could not be read to a clean end; the JSON is still
// complete in that case.
bool WriteJson(std::ostream& out, const Options& options,
               const TTraceView& view, const TLineTable& table,
               std::int32_t count, const std::string& trace_path) {
  out << "{\n  \"program\": " << Quoted(options.program) << ",\n"
      << "  \"size_label\": " << Quoted(view.SizeLabel) << ",\n"
      << "  \"time_label\": " << Quoted(view.TimeLabel) << ",\n"
      << "  \"extents\": ";
  if (view.Extents.Any) {
    out << "{\"min_x\": " << Number(view.Extents.MinX)
        << ", \"min_y\": " << Number(view.Extents.MinY)
        << ", \"max_x\": " << Number(view.Extents.MaxX)
        << ", \"max_y\": " << Number(view.Extents.MaxY) << "},\n";
  } else {
    out << "null,\n";
  }
  out << "  \"run_time\": " << Number(view.RunTime) << ",\n"
      << "  \"records\": [";
  std::ifstream in(trace_path, std::ios::binary);
  TMotionStep step;
  bool first = true;
  // Each record is read as raw bytes of kMotionStepSize, and the loop stops at the first short or
  // failed read.
  while (in.read(reinterpret_cast<char*>(&step), kMotionStepSize)) {
    out << (first ? "\n" : ",\n") << "    {\"block\": " << step.BlockNumber
        << ", \"contour\": " << step.Contour << ", \"line\": " << step.LineNo
        << ", \"jet\": " << int{step.Jet} << ", \"start\": ["
        << Number(step.StartX) << ", " << Number(step.StartY) << "], \"end\": ["
        << Number(step.EndX) << ", " << Number(step.EndY)
        << "], \"start_speed\": " << Number(step.StartSpeed)
        << ", \"speed\": " << Number(step.Speed)
        << ", \"end_speed\": " << Number(step.EndSpeed) << "}";
    first = false;
  }
  // A clean end leaves eof set with nothing read. A trailing partial record leaves gcount above
  // zero, and a file that never opened fails without eof, so both count as a read failure.
  const bool read_ok = in.eof() && in.gcount() == 0;
  // With no records the array closes on the same line as "[]".
  out << (first ? "],\n" : "\n  ],\n");
  out << "  \"line_table_count\": " << count << ",\n  \"line_table\": [";
  // Only rows 1 through count are written, so an empty table gives "[]".
  for (std::int32_t i = 1; i <= count; ++i) {
    const TLineRow& r = table[static_cast<std::size_t>(i)];
    out << (i == 1 ? "\n" : ",\n") << "    [" << r.X1 << ", " << r.Y1 << ", "
        << r.X2 << ", " << r.Y2 << ", " << r.Contour << ", " << r.LineNo << "]";
  }
  out << (count == 0 ? "]\n}\n" : "\n  ]\n}\n");
  return read_ok;
}

// Reads the command line into `options`. An exit code when the command ends
// here: after the help, or on a wrong command line.
std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
  // Arguments are taken in order and help wins at once. Bare flags are matched before the test for
  // a leading '-'.
  bool have_program = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return 0;
    }
    if (arg == "--idle-shown") {
      options.idle_shown = true;
      continue;
    }
    if (arg == "--json") {
      options.json = true;
      continue;
    }
    // Anything not starting with '-', and a lone "-", is the program path; only one is allowed.
    if (arg.size() < 2 || arg.front() != '-') {
      if (have_program)
        return WrongUsage("лишний аргумент " + std::string(arg));
      options.program = std::string(arg);
      have_program = true;
      continue;
    }
    // An option with a value: "--name value" or "--name=value".
    const TOptionValue option = SplitOption(arg);
    const std::string_view name = option.name;
    // The name is checked before any value is taken, so an unknown option is refused without
    // consuming the next argument.
    if (name != "--work" && name != "--size" && name != "--trace-file" &&
        name != "--lines" && name != "--svg" && name != "--settings" &&
        name != "--jet-on-word" && name != "--jet-off-word") {
      return WrongUsage("неизвестный параметр " + std::string(arg));
    }
    const auto taken = TakeOptionValue(option, argc, argv, i);
    if (!taken) return WrongUsage(MissingValueText(name));
    const std::string_view value = *taken;
    const std::string bad_value = BadValueText(name, value);
    if (name == "--work") {
      std::int32_t work = 0;
      // The work speed must lie between 1 and 60000 mm/min.
      if (!ParseInt(value, work) || work < 1 || work > 60000) {
        return WrongUsage(bad_value + " (целое от 1 до 60000)");
      }
      options.work = work;
    } else if (name == "--jet-on-word") {
      // The jet words are stored in Windows-1251, the encoding the help gives for program text,
      // while the command line supplies UTF-8.
      options.jet_on_word = Utf8ToCp1251(value);
    } else if (name == "--jet-off-word") {
      options.jet_off_word = Utf8ToCp1251(value);
    } else if (name == "--settings") {
      if (value.empty()) return WrongUsage(bad_value);
      options.settings_file = std::string(value);
    } else if (name == "--size") {
      if (!ParseSize(value, options.width, options.height)) {
        return WrongUsage(bad_value + " (ШxВ в пикселях, например 800x600)");
      }
    } else {
      // An empty path would read as "not asked for", so it is refused for --trace-file, --lines
      // and --svg alike.
      if (value.empty()) return WrongUsage(bad_value);
      (name == "--trace-file" ? options.trace_file
       : name == "--lines"    ? options.lines
                              : options.svg) = std::string(value);
    }
  }
  if (!have_program) return WrongUsage("не указана программа");
  std::error_code ec;
  // The error_code keeps this from throwing; a path that cannot be examined counts as no file.
  if (!std::filesystem::is_regular_file(options.program, ec)) {
    return WrongUsage("нет такого файла: " + options.program);
  }
  return std::nullopt;
}

// The settings file named, read into `settings` (the defaults without
// one). An exit code when the file is not there.
std::optional<int> ReadSettingsFile(const Options& options,
                                    TSettings& settings) {
  // Without a settings file the caller's defaults stay untouched and nothing is read.
  if (options.settings_file.empty()) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(options.settings_file, ec)) {
    return WrongUsage("нет файла настроек: " + options.settings_file);
  }
  settings = ReadSettings(options.settings_file);
  return std::nullopt;
}

// The trace's parameters: each value the command line gives over the
// settings file's; the work speed without either is 600.
TTraceParams MergeParams(const Options& options, const TSettings& settings) {
  // For example, with no --work but a settings file, the file's speed passes through ClampSpeed.
  // With neither, the speed is 600 regardless of the settings defaults. The jet words prefer the
  // command line, then the settings.
  TTraceParams params;
  params.WorkSpeed = options.work.value_or(
      options.settings_file.empty() ? 600 : ClampSpeed(settings.WorkSpeed));
  params.ShowIdle = options.idle_shown;
  params.JetOnWord = options.jet_on_word.value_or(settings.JetOnWord);
  params.JetOffWord = options.jet_off_word.value_or(settings.JetOffWord);
  return params;
}

// Traces the program and writes what was asked for; the exit code.
int Run(const Options& options, TTraceParams params) {
  // The program is loaded first and fails with code 2. The SVG file is opened before tracing, so a
  // bad path fails early with 1.
  ConsoleDesktop desktop(std::cerr);
  LoadedProgram program;
  if (!program.Load(options.program)) {
    desktop.MessageBox("Не могу открыть файл\n\r" + options.program, "Внимание",
                       kMbExclamationOk);
    return 2;
  }

  // svg_out is declared before canvas, so the canvas is destroyed first and never outlives the
  // stream it writes to.
  std::ofstream svg_out;
  std::unique_ptr<Canvas> canvas;
  TSvgCanvas* svg = nullptr;
  if (!options.svg.empty()) {
    svg_out.open(options.svg, std::ios::binary | std::ios::trunc);
    if (!svg_out) {
      desktop.MessageBox("Не могу создать файл\n\r" + options.svg, "Внимание",
                         kMbExclamationOk);
      return 1;
    }
    auto svg_canvas =
        std::make_unique<TSvgCanvas>(svg_out, options.width, options.height);
    svg = svg_canvas.get();
    canvas = std::move(svg_canvas);
  } else {
    canvas = std::make_unique<NullCanvas>(options.width, options.height);
  }

  // A trace file of this run's own, unless one is named.
  std::unique_ptr<TScratchTraceFile> scratch;
  // scratch lives until Run returns, so the file still exists when WriteJson reads it back and is
  // removed only afterwards.
  if (options.trace_file.empty()) {
    const TFilePlaces places = PlacesForExecutable(ExecutableFolder());
    // The return value is not checked; a missing folder shows up when the scratch file is created.
    MakeFolder(places.ScratchFolder);  // a failure shows when it is created
    scratch = std::make_unique<TScratchTraceFile>(places.ScratchFolder);
    params.ProgramFolder = places.ScratchFolder;
    params.TraceFilePath = scratch->Path();
  } else {
    params.TraceFilePath = options.trace_file;
  }
  TPreviewFields fields;
  fields.LineTable.Create(1);  // one all-zero row before any trace
  fields.FollowSelection = 1;
  TTraceView view;
  TraceProgram(params, program, desktop, *canvas, fields, view);
  // An incomplete trace ends with 1 before any output is written, though an SVG file already
  // opened stays behind.
  if (!view.Completed) return 1;

  // A read failure during the trace still yields every output, but the exit code becomes 1.
  int code = view.ReadFailed ? 1 : 0;
  if (svg != nullptr && !svg->Finish()) {
    desktop.MessageBox("Не могу записать в файл \n\r" + options.svg, "Ошибка",
                       kMbExclamationOk);
    code = 1;
  }
  if (!options.lines.empty() &&
      !DumpLineTableTo(options.lines, desktop, fields)) {
    code = 1;
  }
  if (options.json) {
    // The JSON reads the trace file back, so the message names that file when the read falls
    // short.
    if (!WriteJson(std::cout, options, view, fields.LineTable,
                   fields.LineTableCount, view.TraceFilePath)) {
      desktop.MessageBox("Не могу прочитать файл :\n\r" + view.TraceFilePath,
                         "Ошибка", kMbExclamationOk);
      code = 1;
    }
  } else {
    // Without --json only the two labels are printed, each on its own line.
    std::cout << view.SizeLabel << "\n" << view.TimeLabel << "\n";
  }
  std::cout.flush();
  return code;
}

}  // namespace

int RunTraceCommand(int argc, char** argv) {
  // The classic locale keeps integers in the JSON and the labels' output free of digit grouping,
  // whatever the user's locale.
  std::cout.imbue(std::locale::classic());
  Options options;
  // Each step that ends the command returns its own exit code; otherwise the run's code is
  // returned.
  if (const auto exit = ParseOptions(argc, argv, options)) return *exit;
  TSettings settings;
  if (const auto exit = ReadSettingsFile(options, settings)) return *exit;
  return Run(options, MergeParams(options, settings));
}

}  // namespace kerflow
