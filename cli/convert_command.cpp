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
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/console_desktop.h"
#include "cli/convert_batch.h"
#include "cli/option_value.h"
#include "cli/program_file.h"
#include "cli/temporary_outputs.h"
#include "convert/convert_dxf.h"
#include "convert/cut_order/layer_names.h"
#include "convert/cut_order/report_text.h"
#include "convert/dxf/dxf_number.h"
#include "convert/units.h"
#include "platform/cp1251.h"
#include "platform/settings.h"

namespace kerflow {
namespace {

// Printed to standard output only for -h or --help. It promises the exit codes 0 to 3, the -o/-d
// rules and the .incomplete file that the code below produces, so a change on either side should
// keep the two agreeing.
constexpr const char* kConvertHelp =
    "Использование: kerflow-cli convert ЧЕРТЁЖ.dxf [-o ПРОГРАММА] "
    "[параметры]\n"
    "               kerflow-cli convert -d ПАПКА [-j N] ЧЕРТЁЖ.dxf... "
    "[параметры]\n"
    "\n"
    "Преобразует чертёж DXF в программу для машины термической резки.\n"
    "Программа выводится в стандартный вывод или в файл (-o) в кодировке\n"
    "Windows-1251 с концами строк CR LF; сообщения выводятся в стандартный\n"
    "поток ошибок.\n"
    "\n"
    "Параметры:\n"
    "  -o, --output ФАЙЛ      записать программу в файл\n"
    "  -d, --output-dir ПАПКА записать программы многих чертежей в папку:\n"
    "                         ПАПКА/ИМЯ.iso для каждого ИМЯ.dxf\n"
    "  -j, --jobs N           сколько чертежей преобразовывать одновременно\n"
    "                         (с -d; по умолчанию по числу ядер)\n"
    "  --settings ФАЙЛ        взять параметры из файла настроек "
    "(Parvolin.ini)\n"
    "  --preset ИМЯ           взять скорость рабочего хода, задержки,\n"
    "                         ширину реза и подводы из набора для\n"
    "                         материала ИМЯ файла настроек\n"
    "                         (с --settings; параметры ниже сильнее)\n"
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
    "  --full-geometry        полная геометрия: SPLINE, ELLIPSE, INSERT,\n"
    "                         направление выдавливания, сглаженные и\n"
    "                         замкнутые флагом полилинии\n"
    "  --cut-order            порядок резки: контуры из кусков, отверстия\n"
    "                         до деталей, короткий холостой ход\n"
    "  --skip-layers A,B,...  слои, которые не режутся (в порядке резки)\n"
    "  --units mm|drawing     единицы чертежа: mm - числа чертежа берутся\n"
    "                         как миллиметры (по умолчанию); drawing - "
    "чертёж,\n"
    "                         заданный в других единицах ($INSUNITS: дюймы,\n"
    "                         футы, сантиметры, метры, микродюймы, милы,\n"
    "                         ярды, дециметры), пересчитывается в миллиметры.\n"
    "                         О чертеже не в миллиметрах сообщается всегда,\n"
    "                         с масштабом, по которому он построен\n"
    "  --kerf ММ              ширина реза, мм (0..20; по умолчанию 0 - без\n"
    "                         неё): путь смещается в отход на половину\n"
    "                         ширины реза, детали выходят в размер; больше\n"
    "                         0 - и порядок резки\n"
    "  --lead-in ММ           длина подвода от врезки в отходе, мм\n"
    "                         (0..100; по умолчанию 3)\n"
    "  --lead-out ММ          длина отвода в отход, мм (0..100; по умолчанию\n"
    "                         1; 0 - без отвода)\n"
    "  --json                 итоги порядка резки (контуры, врезки, рез и\n"
    "                         холостой ход) и единицы чертежа не в\n"
    "                         миллиметрах ещё и объектами JSON, по одному\n"
    "                         в строке, в стандартный поток ошибок\n"
    "  --strict               код завершения 3, если часть чертежа не вошла\n"
    "                         в программу или чертёж не в миллиметрах\n"
    "                         построен без пересчёта (без --units drawing)\n"
    "  -h, --help             показать эту справку\n"
    "\n"
    "Параметры командной строки важнее файла настроек. Слово струи пишется\n"
    "в кадр как есть; пустое слово кадра не даёт. Задержка не больше\n"
    "0.005 сек кадра выдержки не даёт.\n"
    "\n"
    "Файл программы (-o, -d) заменяется целиком только готовой программой.\n"
    "Если преобразование прервано ошибкой, файл остаётся прежним (или не\n"
    "появляется), а кадры, готовые к этому моменту, записываются рядом в\n"
    "ФАЙЛ.incomplete. Без -o эти кадры выводятся в стандартный вывод.\n"
    "С -d в поток ошибок выводится по строке на чертёж, в заданном порядке:\n"
    "чертёж, число кадров и итог, через табуляцию.\n"
    "\n"
    "Код завершения: 0 - программа готова (с -d: все программы готовы);\n"
    "1 - преобразование или запись не удались; 2 - неверный параметр или\n"
    "нет файла; 3 - (с --strict) программа готова, но часть чертежа в неё\n"
    "не вошла или чертёж не в миллиметрах не пересчитан.\n";

// Every usage error prints one line naming the fault plus a pointer to the help, and yields status
// 2. Callers return its value at once, so the command stops at the first error it finds.
int WrongUsage(const std::string& text) {
  std::cerr << "kerflow-cli convert: " << text << "\n"
            << "Справка: kerflow-cli convert --help\n";
  return 2;
}

// The scale of a drawing that declares a unit other than millimetres, on
// standard error.
void TellUnits(const TConvertReport& report, bool json) {
  // Nothing is printed unless the report's Units say Declared(). When --json is given, the JSON
  // object follows the plain summary on its own line.
  if (!report.Units.Declared()) return;
  std::cerr << UnitsSummary(report.Units) << "\n";
  if (json) std::cerr << UnitsJson(report.Units) << "\n";
}

// The exit status of a program that was written: 3 with --strict when part
// of the drawing is not in it as drawn.
int WrittenStatus(const TConvertReport& report, bool strict) {
  // Status 3 needs --strict and at least one of two findings: a skipped part of the drawing, or
  // units left unscaled. For example, strict with Skipped.Any() false and LeftUnscaled() true
  // gives 3. Without --strict, a written program always gives 0 here.
  return strict && (report.Skipped.Any() || report.Units.LeftUnscaled()) ? 3
                                                                         : 0;
}

// The figures of a conversion in cut-ready order, on standard error.
void TellCutOrder(const TConvertReport& report, bool json) {
  // Only a conversion that ran in cut order has figures to show. The kerf lines follow only when
  // the kerf used was above zero, so a run with kerf 0 prints the cut-order summary alone.
  if (!report.CutOrdered) return;
  std::cerr << CutOrderSummary(report.CutOrder) << "\n";
  if (json) std::cerr << CutOrderJson(report.CutOrder) << "\n";
  if (report.CutOrder.Kerf.Kerf > 0) {
    std::cerr << KerfSummary(report.CutOrder) << "\n";
    if (json) std::cerr << KerfJson(report.CutOrder) << "\n";
  }
}

// What the command line asks for, as given.
struct TConvertCommandLine {
  // Drawing names in the order given. More than one is accepted only together with -d.
  std::vector<std::string> drawings;
  std::string output;
  std::string output_dir;
  // The optional fields stay empty when their option is absent. This lets MergeParams tell an
  // unset option from one set to its default value, and override the settings file only where the
  // user actually gave a value.
  std::optional<unsigned> jobs;
  std::string settings_file;
  std::optional<std::int32_t> idle_speed, work_speed;
  std::optional<double> jet_on_delay, jet_off_delay;
  std::optional<std::string> jet_on_word, jet_off_word;
  // These flags can only be switched on from the command line; leaving one out keeps whatever the
  // settings file says.
  bool full_geometry = false;
  bool cut_order = false;
  bool strict = false;
  bool json = false;  // the figures of cut-ready order also as JSON
  std::optional<std::string> skip_layers;
  std::optional<bool> drawing_units;
  // Held in Windows-1251, because it is looked up in the settings file that way and converted back
  // to UTF-8 only for the error message.
  std::optional<std::string> preset_name;
  std::optional<double> kerf, lead_in, lead_out;
};

// Reads the command line into `o`. Gives the exit status when the command
// ends here: help shown, or a wrong command line or a missing drawing.
std::optional<int> ParseCommandLine(int argc, char** argv,
                                    TConvertCommandLine& o) {
  // Arguments are read left to right and the first fault returns at once. So "convert --bogus -h"
  // returns 2 and never reaches the help, while "convert -h --bogus" shows the help and returns 0.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kConvertHelp;
      return 0;
    }
    // Bare flags match only their exact spelling. "--json=1" does not match here; it splits into
    // the name "--json", which is not in the option list below, and so it is reported as an
    // unknown parameter.
    if (arg == "--full-geometry") {
      o.full_geometry = true;
      continue;
    }
    if (arg == "--cut-order") {
      o.cut_order = true;
      continue;
    }
    if (arg == "--strict") {
      o.strict = true;
      continue;
    }
    if (arg == "--json") {
      o.json = true;
      continue;
    }
    // Only a "--" argument is split at "=". "-o=x" therefore stays the whole name "-o=x", is not a
    // known option and, starting with '-', is reported as unknown.
    const TOptionValue option = SplitOption(arg);
    const std::string_view name = option.name;
    const bool is_option =
        name == "-o" || name == "--output" || name == "-d" ||
        name == "--output-dir" || name == "-j" || name == "--jobs" ||
        name == "--settings" || name == "--idle-speed" ||
        name == "--work-speed" || name == "--jet-on-delay" ||
        name == "--jet-off-delay" || name == "--jet-on-word" ||
        name == "--jet-off-word" || name == "--skip-layers" ||
        name == "--units" || name == "--preset" || name == "--kerf" ||
        name == "--lead-in" || name == "--lead-out";
    if (!is_option) {
      // A lone "-" has size 1, so it is taken as a drawing name; it must then pass the
      // regular-file check after the loop.
      if (arg.size() > 1 && arg[0] == '-') {
        return WrongUsage("неизвестный параметр " + std::string(arg));
      }
      o.drawings.emplace_back(arg);
      continue;
    }
    // With a separate value, TakeOptionValue moves i past that value. So in "-o -d", the "-d" is
    // taken as the output file name and not as an option.
    const auto taken = TakeOptionValue(option, argc, argv, i);
    if (!taken) return WrongUsage(MissingValueText(name));
    const std::string_view value = *taken;
    // Built once and shared by every branch; each branch appends its own range hint where it has
    // one.
    const std::string bad_value = BadValueText(name, value);
    if (name == "-o" || name == "--output") {
      // Rejects an empty value such as "--output=", which would otherwise leave the output unset
      // and silently fall back to standard output.
      if (value.empty()) return WrongUsage(bad_value);
      o.output = std::string(value);
    } else if (name == "-d" || name == "--output-dir") {
      if (value.empty()) return WrongUsage(bad_value);
      o.output_dir = std::string(value);
    } else if (name == "-j" || name == "--jobs") {
      std::int32_t n = 0;
      // The job count must read as a whole number from 1 to 1024. For example, "-j 0" or "-j 2000"
      // ends with status 2.
      if (!ParseGroupCode(value, n) || n < 1 || n > 1024) {
        return WrongUsage(bad_value + " (целое от 1 до 1024)");
      }
      o.jobs = static_cast<unsigned>(n);
    } else if (name == "--settings") {
      if (value.empty()) return WrongUsage(bad_value);
      o.settings_file = std::string(value);
    } else if (name == "--idle-speed") {
      // An empty result from the parser is reported with the same range the help text gives.
      o.idle_speed = ParseSpeedText(value);
      if (!o.idle_speed)
        return WrongUsage(bad_value + " (целое от 1 до 60000)");
    } else if (name == "--work-speed") {
      o.work_speed = ParseSpeedText(value);
      if (!o.work_speed)
        return WrongUsage(bad_value + " (целое от 1 до 60000)");
    } else if (name == "--jet-on-delay") {
      o.jet_on_delay = ParseDelayText(value);
      if (!o.jet_on_delay)
        return WrongUsage(bad_value + " (число секунд x.xx)");
    } else if (name == "--jet-off-delay") {
      o.jet_off_delay = ParseDelayText(value);
      if (!o.jet_off_delay)
        return WrongUsage(bad_value + " (число секунд x.xx)");
    } else if (name == "--kerf") {
      o.kerf = ParseKerfText(value);
      if (!o.kerf) return WrongUsage(bad_value + " (число мм от 0 до 20)");
    } else if (name == "--lead-in" || name == "--lead-out") {
      // One branch serves both leads: the reference picks which field receives the parsed length.
      auto& lead = name == "--lead-in" ? o.lead_in : o.lead_out;
      lead = ParseLeadText(value);
      if (!lead) return WrongUsage(bad_value + " (число мм от 0 до 100)");
    } else if (name == "--units") {
      o.drawing_units = ParseUnitsText(value);
      if (!o.drawing_units) return WrongUsage(bad_value + " (mm или drawing)");
    } else if (name == "--preset") {
      if (value.empty()) return WrongUsage(bad_value);
      // Only an empty name is refused here. Whether the preset exists is checked later, in
      // MergeParams, against the settings file.
      o.preset_name = Utf8ToCp1251(value);
    } else if (name == "--skip-layers") {
      // As the drawing's names are compared: Windows-1251, with "\U+XXXX"
      // for a character the code page lacks.
      o.skip_layers = LayerNameCp1251(value, TDrawingText{true});
    } else if (name == "--jet-on-word") {
      // The command line speaks UTF-8; the program text is Windows-1251.
      o.jet_on_word = Utf8ToCp1251(value);
    } else if (name == "--jet-off-word") {
      // An empty word is accepted here, as for the jet-on word; the help says an empty word then
      // writes no block.
      o.jet_off_word = Utf8ToCp1251(value);
    }
  }
  // These checks run after the loop, so they see every option whatever its position. "-d out a.dxf
  // b.dxf" and "a.dxf b.dxf -d out" pass alike.
  if (o.drawings.empty()) return WrongUsage("не указан чертёж");
  if (!o.output_dir.empty() && !o.output.empty()) {
    return WrongUsage("параметры -o и -d вместе не задаются");
  }
  // Without -d only one drawing is allowed, and the error names the second one.
  if (o.output_dir.empty() && o.drawings.size() > 1) {
    return WrongUsage("лишний аргумент " + o.drawings[1] +
                      " (несколько чертежей преобразуются с -d ПАПКА)");
  }
  // -j is rejected without -d, since only the batch path runs workers.
  if (o.jobs && o.output_dir.empty()) {
    return WrongUsage("параметр -j задаётся вместе с -d");
  }

  // With the error_code overload, a filesystem failure makes is_regular_file return false instead
  // of throwing. An unreadable path, a folder or a device given as a drawing is therefore reported
  // as "no such file".
  std::error_code ec;
  for (const std::string& drawing : o.drawings) {
    if (!std::filesystem::is_regular_file(drawing, ec)) {
      return WrongUsage("нет такого файла: " + drawing);
    }
  }
  return std::nullopt;
}

// The conversion's parameters: the defaults, then the settings file and
// its preset, then the command line, each stronger than the one before.
// Gives the exit status when the settings or the preset cannot be had.
std::optional<int> MergeParams(const TConvertCommandLine& o,
                               TConvertParams& params) {
  std::error_code ec;
  // In a batch, ConvertOne overwrites DxfPath for each drawing; here it is simply the first
  // drawing.
  params.DxfPath = o.drawings.front();
  // Without --settings, params keep their defaults until the command-line overrides below.
  if (!o.settings_file.empty()) {
    if (!std::filesystem::is_regular_file(o.settings_file, ec)) {
      return WrongUsage("нет файла настроек: " + o.settings_file);
    }
    const TSettings s = ReadSettings(o.settings_file);
    // The window's spin fields hold the speeds within their limits.
    static_cast<TMachineSettings&>(params) = s;
    // Speeds from the file pass through ClampSpeed, while speeds from the command line were
    // already checked when they were parsed.
    params.IdleSpeed = ClampSpeed(s.IdleSpeed);
    params.WorkSpeed = ClampSpeed(s.WorkSpeed);
    params.FullGeometry = s.FullGeometry;
    params.CutOrder = s.CutOrder;
    // The file's layer list goes through the same SplitLayerList as --skip-layers, so both give
    // the same list form.
    params.SkipLayers = SplitLayerList(s.SkipLayers);
    params.DrawingUnits = s.DrawingUnits;
    params.Kerf = s.Kerf;
    params.LeadIn = s.LeadIn;
    params.LeadOut = s.LeadOut;
  }
  // The preset never touches DrawingUnits, so applying --units before the preset does not let the
  // preset override it.
  if (o.drawing_units) params.DrawingUnits = *o.drawing_units;
  // This check is made here rather than during parsing, so "--preset X" without --settings is
  // reported only after every drawing has been found.
  if (o.preset_name) {
    if (o.settings_file.empty())
      return WrongUsage("набор --preset берётся из файла --settings");
    // FindPreset reads the settings file again, by its path.
    const std::optional<TPreset> preset =
        FindPreset(o.settings_file, *o.preset_name);
    if (!preset) {
      return WrongUsage("нет набора " + Cp1251ToUtf8(*o.preset_name) +
                        " в файле настроек " + o.settings_file);
    }
    // The preset always replaces the work speed and both delays. A delay text that does not parse
    // becomes 0.
    params.WorkSpeed = preset->WorkSpeed;
    params.JetOnDelay = ParseDelayInput(preset->JetOnDelayText).value_or(0.0);
    params.JetOffDelay = ParseDelayInput(preset->JetOffDelayText).value_or(0.0);
    // The preset's kerf and leads, where it gives them.
    if (const auto v = ParseKerfText(preset->Kerf)) params.Kerf = *v;
    // The kerf and leads are replaced only when the preset's text parses, so an empty field keeps
    // the settings file's value.
    if (const auto v = ParseLeadText(preset->LeadIn)) params.LeadIn = *v;
    if (const auto v = ParseLeadText(preset->LeadOut)) params.LeadOut = *v;
  }
  // The command line is applied last, so it wins over both the file and the preset.
  if (o.full_geometry) params.FullGeometry = true;
  if (o.cut_order) params.CutOrder = true;
  if (o.skip_layers) params.SkipLayers = SplitLayerList(*o.skip_layers);
  if (o.idle_speed) params.IdleSpeed = *o.idle_speed;
  if (o.work_speed) params.WorkSpeed = *o.work_speed;
  if (o.jet_on_delay) params.JetOnDelay = *o.jet_on_delay;
  if (o.jet_off_delay) params.JetOffDelay = *o.jet_off_delay;
  if (o.jet_on_word) params.JetOnWord = *o.jet_on_word;
  if (o.jet_off_word) params.JetOffWord = *o.jet_off_word;
  // An optional set to 0 still overrides. For example, file kerf 1.5, preset kerf 2 and "--kerf 0"
  // end with Kerf 0.
  if (o.kerf) params.Kerf = *o.kerf;
  if (o.lead_in) params.LeadIn = *o.lead_in;
  if (o.lead_out) params.LeadOut = *o.lead_out;
  return std::nullopt;
}

// Converts the drawings as asked: many into a folder, or one into a file,
// a device or standard output.
int RunConversion(const TConvertCommandLine& o, const TConvertParams& params) {
  std::error_code ec;
  if (!o.output_dir.empty()) {
    // Two drawings of one name would write one program file.
    std::vector<std::string> names;
    // Each new program name is compared with all earlier ones before any file is written. For
    // example, "a/part.dxf" and "b/part.dxf" both give "out/part.iso" and end with status 2.
    for (const std::string& d : o.drawings) {
      names.push_back(BatchProgramName(o.output_dir, d));
      for (std::size_t k = 0; k + 1 < names.size(); ++k) {
        if (names[k] == names.back()) {
          return WrongUsage("чертежи " + o.drawings[k] + " и " + d +
                            " дают одну программу " + names.back());
        }
      }
    }
    // The error from create_directories is ignored; the is_directory check decides. An existing
    // folder therefore passes as well.
    std::filesystem::create_directories(o.output_dir, ec);
    if (!std::filesystem::is_directory(o.output_dir, ec)) {
      return WrongUsage("не могу создать папку " + o.output_dir);
    }
    // Called once, before any worker starts writing into the folder.
    ClearStaleTemporaries(o.output_dir);
    // hardware_concurrency may return 0 when the count is unknown, which falls back to one job.
    const unsigned cores = std::thread::hardware_concurrency();
    return ConvertBatch(params, o.drawings, o.output_dir,
                        o.jobs ? *o.jobs : (cores > 0 ? cores : 1));
  }

  // The single-file path shows its messages on standard error through this desktop.
  ConsoleDesktop desktop(std::cerr);
  // The atomic-file path is taken only for a named output that either does not exist yet or is a
  // regular file. For example, "-o new.iso" goes there, while "-o /dev/null" exists, is not
  // regular, and is streamed below.
  const bool regular_target =
      !o.output.empty() && (!std::filesystem::exists(o.output, ec) ||
                            std::filesystem::is_regular_file(o.output, ec));
  if (regular_target) {
    ClearStaleTemporaries(
        std::filesystem::path(o.output).parent_path().string());
    const TProgramFileResult r =
        ConvertToProgramFile(params, desktop, o.output);
    // Failing to create the file counts as a usage error, status 2. The message uses the system's
    // text when an error number was kept, and the file's own error text otherwise.
    if (!r.Opened) {
      return WrongUsage("не могу создать файл " + o.output + ": " +
                        (r.OpenErrorNumber != 0
                             ? std::string(std::strerror(r.OpenErrorNumber))
                             : r.Error));
    }
    // The reports are printed as soon as the conversion completed, before the write result is
    // checked, so they appear even when committing the file fails.
    if (r.Converted) {
      TellUnits(r.Report, o.json);
      TellCutOrder(r.Report, o.json);
    }
    // A written program gives 0, or 3 under --strict.
    if (r.Written) return WrittenStatus(r.Report, o.strict);
    // Three failures, told apart: the conversion completed but the write failed; the conversion
    // stopped and its blocks went to the .incomplete file; or even that file could not be written.
    if (r.Converted) {
      std::cerr << "kerflow-cli convert: не могу записать программу в "
                << o.output << ": " << r.Error << "\n";
    } else if (!r.IncompleteFile.empty()) {
      std::cerr << "kerflow-cli convert: программа не записана в " << o.output
                << "; кадры, готовые к этому моменту, записаны в "
                << r.IncompleteFile << "\n";
    } else {
      std::cerr << "kerflow-cli convert: программа не записана в " << o.output
                << "; не могу записать " << IncompleteName(o.output) << ": "
                << r.Error << "\n";
    }
    // Every one of these failures ends with status 1.
    return 1;
  }

  // Standard output, or a device or a pipe (/dev/null, a FIFO) written as
  // it is.
  std::FILE* out = stdout;
  // "wb" truncates the target. Standard output is used as it is and never reopened.
  if (!o.output.empty()) {
    out = std::fopen(o.output.c_str(), "wb");
    if (out == nullptr) {
      return WrongUsage("не могу открыть " + o.output + ": " +
                        std::strerror(errno));
    }
  }
  // The program lines are buffered with CR LF ends and written to `out` in chunks.
  TStreamedProgram program(out);
  // Required by ConvertDxf's signature; their values are not read here.
  std::int32_t trace_drawn = 0;
  std::int32_t line_no = 0;
  TConvertReport report;
  const TConvertResult result =
      ConvertDxf(params, desktop, program, trace_drawn, line_no, &report);

  // Both flushes run before errno is saved, and the save comes before fclose runs.
  bool written = program.Flush() && std::fflush(out) == 0;
  const int reason = errno;
  // Standard output is never closed. An opened file is always closed, and a failing fclose also
  // counts as a failed write.
  if (out != stdout) written = std::fclose(out) == 0 && written;
  // The write is checked before the conversion's result, so a failed write gives 1 whatever the
  // conversion did, and no report is printed.
  if (!written) {
    std::cerr << "kerflow-cli convert: не могу записать программу"
              << (o.output.empty() ? std::string() : " в " + o.output) << ": "
              << std::strerror(reason) << "\n";
    return 1;
  }
  // A stopped conversion gives 1 without reports. The blocks it finished were already flushed to
  // the output, as the help promises.
  if (!result.Done()) return 1;
  TellUnits(report, o.json);
  TellCutOrder(report, o.json);
  return WrittenStatus(report, o.strict);
}

}  // namespace

// The three stages run in order, and each of the first two can end the command with its own
// status. main passes argv from the command name on, which is why parsing starts at index 1.
int RunConvertCommand(int argc, char** argv) {
  TConvertCommandLine o;
  if (const std::optional<int> status = ParseCommandLine(argc, argv, o)) {
    return *status;
  }
  TConvertParams params;
  if (const std::optional<int> status = MergeParams(o, params)) {
    return *status;
  }
  return RunConversion(o, params);
}

}  // namespace kerflow
