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

constexpr const char* kCaption = kConvertCaption;

// A dwell is written when its delay exceeds 0.005 s; its milliseconds must
// then be a number a double holds, or the block would read "G4 Pinf".
bool DwellFits(double seconds) {
  return !(static_cast<long double>(seconds) > 0.005L) ||
         std::isfinite(seconds * 1000);
}

// One conversion at a time on a thread: a second one started from an event
// processed during the first would share its file and its program text.
thread_local bool conversion_running = false;

// A failure is told to the operator as its result says, and returned.
TConvertResult Told(Desktop& desktop, TConvertResult result) {
  desktop.MessageBox(result.Message, kCaption, kMbExclamationOk);
  return result;
}

}  // namespace

DxfConverter::DxfConverter(const TConvertParams& params, Desktop& desktop,
                           ProgramText& program, std::int32_t& trace_drawn,
                           std::int32_t& dxf_line_no, std::size_t buffer_size)
    : params_(params),
      desktop_(desktop),
      trace_drawn_(trace_drawn),
      dxf_line_no_(dxf_line_no),
      pairs_(desktop, dxf_line_no, buffer_size),
      writer_(params_, program) {}

TConvertResult DxfConverter::Run() {
  // Count the lines for the gauge, then read the drawing again from its
  // start.
  std::int64_t line_count = 0;
  const bool counted = pairs_.File().Open(params_.DxfPath) &&
                       pairs_.File().CountLines(
                           line_count, [this] { desktop_.ProcessMessages(); });
  pairs_.File().Close();
  if (!counted || !pairs_.File().Open(params_.DxfPath)) {
    pairs_.File().Close();
    return Told(desktop_, {TConvertStatus::kCannotOpen,
                           "Не могу открыть файл\n\r" + params_.DxfPath, 0});
  }
  desktop_.ProcessMessages();
  trace_drawn_ = 0;
  start_x_ = start_y_ = end_x_ = end_y_ = 0;
  writer_.CurX = writer_.CurY = 0;
  pairs_.Restart();
  for (const auto& [seconds, text] :
       {std::pair{params_.JetOnDelay,
                  "Слишком большая задержка перед рабочим ходом"},
        std::pair{params_.JetOffDelay,
                  "Слишком большая задержка перед холостым ходом"}}) {
    if (!DwellFits(seconds)) {
      pairs_.File().Close();
      return Told(desktop_, {TConvertStatus::kDelayTooLong, text, 0});
    }
  }
  writer_.WriteHeader();

  progress_ = desktop_.CreateProgressWindow();
  progress_->SetJobLines("создания файла", "в G-кодах");
  progress_->ShowNow();
  progress_->SetGaugeMax(line_count);
  progress_->SetGaugePos(0);
  progress_->SetGaugeVisible(true);
  pairs_.FollowWith(progress_.get());

  try {
    if (params_.CutsInOrder()) {
      CutOrderScan();
    } else if (params_.FullGeometry) {
      FullGeometryScan();
    } else {
      SectionScan();
    }
  } catch (const TConvertFailure& failure) {
    // Told while the progress window still stands, as the drawing was
    // being read.
    Told(desktop_, failure.Result);
    pairs_.File().Close();
    progress_->Hide();
    pairs_.FollowWith(nullptr);
    progress_.reset();
    return failure.Result;
  }
  pairs_.File().Close();
  writer_.WriteTrailer();
  progress_->Hide();
  pairs_.FollowWith(nullptr);
  progress_.reset();
  desktop_.ProcessMessages();
  FixUnits();
  report_.Units.CutWidth = writer_.CutExtents.Width();
  report_.Units.CutHeight = writer_.CutExtents.Height();
  if (!params_.TellAtEnd) return {};
  if (report_.Units.Declared()) {
    desktop_.MessageBox(UnitsMessage(report_.Units), kCaption,
                        kMbExclamationOk);
  }
  if (report_.Skipped.Any()) {
    desktop_.MessageBox(SkippedGeometryMessage(report_.Skipped), kCaption,
                        kMbExclamationOk);
  }
  return {};
}

double DxfConverter::Computed(double v) const {
  if (!std::isfinite(v)) {
    throw TConvertFailure{
        {TConvertStatus::kTooLarge,
         "Слишком большая координата в файле *.dxf\n\rНомер строки = " +
             std::to_string(pairs_.LineNo()),
         pairs_.LineNo()}};
  }
  return v;
}

bool DxfConverter::NextSection() {
  while (!pairs_.AtEnd()) {
    desktop_.ProcessMessages();
    if (progress_->AbortTag() > 0) return false;
    pairs_.Next();
    if (in_header_) NoteHeaderPair();
    if (pairs_.Code() != 0) continue;
    if (pairs_.Value() == "EOF") return false;
    if (pairs_.Value() != "SECTION") continue;
    pairs_.Next();
    if (pairs_.Code() == 2) return true;
  }
  return false;
}

void DxfConverter::NoteHeaderPair() {
  if (pairs_.Code() == 9) {
    insunits_next_ = pairs_.Value() == "$INSUNITS";
  } else if (pairs_.Code() == 70 && insunits_next_) {
    std::int32_t insunits = 0;
    if (ParseGroupCode(pairs_.Value(), insunits))
      report_.Units.InsUnits = insunits;
    insunits_next_ = false;
  } else if (pairs_.Code() == 0) {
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
    in_header_ = pairs_.Value() == "HEADER" && !units_fixed_;
    if (pairs_.Value() == "BLOCKS") {
      named = SkipBlocksSection() || NextSection();
      continue;
    }
    if (pairs_.Value() == "ENTITIES") {
      FixUnits();
      pairs_.Next();
      EntityLoop();
    }
    named = NextSection();
  }
}

bool DxfConverter::SkipBlocksSection() {
  // Pair by pair, as NextSection reads the other sections.
  while (!pairs_.AtEnd()) {
    desktop_.ProcessMessages();
    if (progress_->AbortTag() > 0) return false;
    pairs_.Next();
    if (pairs_.Code() != 0) continue;
    if (pairs_.Value() == "ENDSEC") return false;
    if (pairs_.Value() == "EOF") FailTruncated();
    // A section that begins without an ENDSEC before it ends this one.
    if (pairs_.Value() != "SECTION") continue;
    pairs_.Next();
    if (pairs_.Code() == 2) return true;
  }
  // The block definitions were cut off: the entities that place them may
  // be missing too, and a program of part of the drawing must not pass for
  // the whole.
  FailTruncated();
}

void DxfConverter::EntityLoop() {
  // The end test comes first: a pair read last in the file is not
  // dispatched.
  while (!pairs_.AtEnd()) {
    if (pairs_.Code() == 0) {
      if (cuts_ != nullptr) {
        if (cuts_->TooFar()) Computed(HUGE_VAL);  // refused as too large
        cuts_->StartEntity();
      }
      if (pairs_.Value() == "ENDSEC") return;
      if (pairs_.Value() == "EOF") FailTruncated();
      if (pairs_.Value() == "LINE") {
        ConvertLine();
        continue;
      }
      if (pairs_.Value() == "CIRCLE") {
        ConvertCircle();
        continue;
      }
      if (pairs_.Value() == "ARC") {
        ConvertArc();
        continue;
      }
      if (pairs_.Value() == "POINT") {
        ConvertPoint();
        continue;
      }
      if (pairs_.Value() == "LWPOLYLINE") {
        ConvertLwPolyline();
        continue;
      }
      if (pairs_.Value() == "POLYLINE") {
        ConvertPolyline();
        continue;
      }
      CountSkippedEntity();
    }
    pairs_.Next();
  }
  // A section whose ENDSEC is the file's very last pair is whole; any other
  // end of the file inside ENTITIES means the drawing was cut off, and a
  // program of part of it must not pass for the whole.
  if (pairs_.Code() != 0 || pairs_.Value() != "ENDSEC") FailTruncated();
}

void DxfConverter::FailTruncated() const {
  throw TConvertFailure{
      {TConvertStatus::kTruncated,
       "Файл *.dxf оборван\n\rНомер строки = " + std::to_string(dxf_line_no_),
       dxf_line_no_}};
}

TConvertResult ConvertDxf(const TConvertParams& params, Desktop& desktop,
                          ProgramText& program, std::int32_t& TraceDrawn,
                          std::int32_t& DxfLineNo, TConvertReport* report) {
  if (conversion_running) {
    return Told(desktop,
                {TConvertStatus::kBusy, "Преобразование чертежа уже идёт", 0});
  }
  conversion_running = true;
  struct Reset {
    ~Reset() { conversion_running = false; }
  } reset;
  try {
    DxfConverter converter(params, desktop, program, TraceDrawn, DxfLineNo);
    TConvertResult result = converter.Run();
    if (report != nullptr) *report = converter.Report();
    return result;
  } catch (const std::bad_alloc&) {
    // Told once the converter and its progress window are gone.
    return Told(desktop, {TConvertStatus::kOutOfMemory,
                          "Недостаточно памяти для преобразования", 0});
  }
}

}  // namespace kerflow
