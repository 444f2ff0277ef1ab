#include "convert/convert_dxf.h"

#include <climits>
#include <cmath>
#include <new>
#include <utility>

#include "convert/dxf/dxf_number.h"
#include "convert/dxf_converter.h"
#include "convert/units.h"

namespace kerflow {
namespace {

constexpr const char* kCaption = "Внимание";

// A dwell is written when its delay exceeds 0.005 s; its milliseconds must
// then be a number a double holds, or the block would read "G4 Pinf".
bool DwellFits(double seconds) {
  return !(static_cast<long double>(seconds) > 0.005L) ||
         std::isfinite(seconds * 1000);
}

// One conversion at a time on a thread: a second one started from an event
// processed during the first would share its file and its program text.
thread_local bool conversion_running = false;

}  // namespace

DxfConverter::DxfConverter(const TConvertParams& params, Desktop& desktop,
                           ProgramText& program, std::int32_t& trace_drawn,
                           std::int32_t& dxf_line_no, std::size_t buffer_size)
    : params_(params),
      desktop_(desktop),
      trace_drawn_(trace_drawn),
      dxf_line_no_(dxf_line_no),
      file_(buffer_size),
      pairs_(file_, desktop, line_no_),
      writer_(params_, program) {}

bool DxfConverter::Run() {
  // Count the lines for the gauge, then read the drawing again from its
  // start.
  std::int64_t line_count = 0;
  const bool counted =
      file_.Open(params_.DxfPath) &&
      file_.CountLines(line_count, [this] { desktop_.ProcessMessages(); });
  file_.Close();
  if (!counted || !file_.Open(params_.DxfPath)) {
    file_.Close();
    desktop_.MessageBox("Не могу открыть файл\n\r" + params_.DxfPath, kCaption,
                        kMbExclamationOk);
    return true;
  }
  desktop_.ProcessMessages();
  trace_drawn_ = 0;
  start_x_ = start_y_ = end_x_ = end_y_ = 0;
  writer_.CurX = writer_.CurY = 0;
  line_no_ = 0;
  dxf_line_no_ = 0;
  for (const auto& [seconds, text] :
       {std::pair{params_.JetOnDelay,
                  "Слишком большая задержка перед рабочим ходом"},
        std::pair{params_.JetOffDelay,
                  "Слишком большая задержка перед холостым ходом"}}) {
    if (!DwellFits(seconds)) {
      file_.Close();
      desktop_.MessageBox(text, kCaption, kMbExclamationOk);
      return true;
    }
  }
  writer_.WriteHeader();

  progress_ = desktop_.CreateProgressWindow();
  progress_->SetJobLines("создания файла", "в G-кодах");
  progress_->ShowNow();
  progress_->SetGaugeMax(line_count);
  progress_->SetGaugePos(0);
  progress_->SetGaugeVisible(true);

  try {
    if (params_.CutsInOrder()) {
      CutOrderScan();
    } else if (params_.FullGeometry) {
      FullGeometryScan();
    } else {
      SectionScan();
    }
  } catch (const Failed&) {
    file_.Close();
    progress_->Hide();
    progress_.reset();
    return true;
  }
  file_.Close();
  writer_.WriteTrailer();
  progress_->Hide();
  progress_.reset();
  desktop_.ProcessMessages();
  FixUnits();
  report_.Units.CutWidth = writer_.CutExtents.Width();
  report_.Units.CutHeight = writer_.CutExtents.Height();
  if (report_.Units.Declared()) {
    desktop_.MessageBox(UnitsMessage(report_.Units), kCaption,
                        kMbExclamationOk);
  }
  if (report_.Skipped.Any()) {
    desktop_.MessageBox(SkippedGeometryMessage(report_.Skipped), kCaption,
                        kMbExclamationOk);
  }
  return false;
}

void DxfConverter::NextPair() {
  if (pairs_.ReadGroupPair(code_, value_)) throw Failed{};
  line_no_ += 2;
  dxf_line_no_ =
      static_cast<std::int32_t>(line_no_ < INT_MAX ? line_no_ : INT_MAX);
  progress_->SetGaugePos(line_no_);
}

double DxfConverter::Number() {
  double v = 0;
  if (!pairs_.ValueNumber(value_, v)) {
    // The value line is the last line read.
    std::string text = "Неверное число в файле *.dxf\n\rНомер строки = ";
    text += std::to_string(line_no_);
    desktop_.MessageBox(text, kCaption, kMbExclamationOk);
    throw Failed{};
  }
  return v;
}

double DxfConverter::Computed(double v) {
  if (!std::isfinite(v)) {
    std::string text =
        "Слишком большая координата в файле *.dxf\n\rНомер строки = ";
    text += std::to_string(line_no_);
    desktop_.MessageBox(text, kCaption, kMbExclamationOk);
    throw Failed{};
  }
  return v;
}

bool DxfConverter::NextSection() {
  while (!file_.AtEnd()) {
    desktop_.ProcessMessages();
    if (progress_->AbortTag() > 0) return false;
    NextPair();
    if (in_header_) NoteHeaderPair();
    if (code_ != 0) continue;
    if (value_ == "EOF") return false;
    if (value_ != "SECTION") continue;
    NextPair();
    if (code_ == 2) return true;
  }
  return false;
}

void DxfConverter::NoteHeaderPair() {
  if (code_ == 9) {
    insunits_next_ = value_ == "$INSUNITS";
  } else if (code_ == 70 && insunits_next_) {
    std::int32_t insunits = 0;
    if (ParseGroupCode(value_, insunits)) report_.Units.InsUnits = insunits;
    insunits_next_ = false;
  } else if (code_ == 0) {
    insunits_next_ = false;
  }
}

void DxfConverter::FixUnits() {
  if (units_fixed_) return;
  units_fixed_ = true;
  in_header_ = false;
  TUnitsReport& units = report_.Units;
  if (const TDrawingUnit* unit = DeclaredUnit(units.InsUnits)) {
    units.MillimetresPerUnit = unit->Millimetres;
    if (params_.DrawingUnits) units.Scale = unit->Millimetres;
  }
  units_scale_ = units.Scale;
}

void DxfConverter::SectionScan() {
  bool named = NextSection();
  while (named) {
    in_header_ = value_ == "HEADER" && !units_fixed_;
    if (value_ == "BLOCKS") {
      named = SkipBlocksSection() || NextSection();
      continue;
    }
    if (value_ == "ENTITIES") {
      FixUnits();
      NextPair();
      EntityLoop();
    }
    named = NextSection();
  }
}

bool DxfConverter::SkipBlocksSection() {
  // Pair by pair, as NextSection reads the other sections.
  while (!file_.AtEnd()) {
    desktop_.ProcessMessages();
    if (progress_->AbortTag() > 0) return false;
    NextPair();
    if (code_ != 0) continue;
    if (value_ == "ENDSEC") return false;
    if (value_ == "EOF") FailTruncated();
    // A section that begins without an ENDSEC before it ends this one.
    if (value_ != "SECTION") continue;
    NextPair();
    if (code_ == 2) return true;
  }
  // The block definitions were cut off: the entities that place them may
  // be missing too, and a program of part of the drawing must not pass for
  // the whole.
  FailTruncated();
}

void DxfConverter::EntityLoop() {
  // The end test comes first: a pair read last in the file is not
  // dispatched.
  while (!file_.AtEnd()) {
    if (code_ == 0) {
      if (cuts_ != nullptr) {
        if (cuts_->TooFar()) Computed(HUGE_VAL);  // refused as too large
        cuts_->StartEntity();
      }
      if (value_ == "ENDSEC") return;
      if (value_ == "EOF") FailTruncated();
      if (value_ == "LINE") {
        ConvertLine();
        continue;
      }
      if (value_ == "CIRCLE") {
        ConvertCircle();
        continue;
      }
      if (value_ == "ARC") {
        ConvertArc();
        continue;
      }
      if (value_ == "POINT") {
        ConvertPoint();
        continue;
      }
      if (value_ == "LWPOLYLINE") {
        ConvertLwPolyline();
        continue;
      }
      if (value_ == "POLYLINE") {
        ConvertPolyline();
        continue;
      }
      CountSkippedEntity();
    }
    NextPair();
  }
  // A section whose ENDSEC is the file's very last pair is whole; any other
  // end of the file inside ENTITIES means the drawing was cut off, and a
  // program of part of it must not pass for the whole.
  if (code_ != 0 || value_ != "ENDSEC") FailTruncated();
}

void DxfConverter::FailTruncated() {
  std::string text = "Файл *.dxf оборван\n\rНомер строки = ";
  text += std::to_string(dxf_line_no_);
  desktop_.MessageBox(text, kCaption, kMbExclamationOk);
  throw Failed{};
}

bool ConvertDxf(const TConvertParams& params, Desktop& desktop,
                ProgramText& program, std::int32_t& TraceDrawn,
                std::int32_t& DxfLineNo, TConvertReport* report) {
  if (conversion_running) {
    desktop.MessageBox("Преобразование чертежа уже идёт", kCaption,
                       kMbExclamationOk);
    return true;
  }
  conversion_running = true;
  struct Reset {
    ~Reset() { conversion_running = false; }
  } reset;
  try {
    DxfConverter converter(params, desktop, program, TraceDrawn, DxfLineNo);
    const bool failed = converter.Run();
    if (report != nullptr) *report = converter.Report();
    return failed;
  } catch (const std::bad_alloc&) {
    desktop.MessageBox("Недостаточно памяти для преобразования", kCaption,
                       kMbExclamationOk);
    return true;
  }
}

}  // namespace kerflow
