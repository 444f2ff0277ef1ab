#include "preview/trace_program.h"

#include <memory>
#include <optional>
#include <system_error>

#include "preview/drawing.h"
#include "preview/lead_rows.h"
#include "trace/interpreter.h"
#include "trace/read_ahead.h"
#include "trace/record_tee.h"
#include "trace/trace_file.h"
#include "trace/trace_recorder.h"

namespace kerflow {
namespace {

constexpr const char* kCannotCreate = "Не могу создать файл\n\r";
constexpr const char* kCannotWrite = "Не могу записать в файл \n\r";
constexpr const char* kCannotWriteArc = "Не могу записать дугу в файл \n\r";
constexpr const char* kCannotRead = "Не могу прочитать файл :\n\r";
constexpr const char* kWarning = "Внимание";
constexpr const char* kError = "Ошибка";

// The message, then the system's reason on a line of its own.
std::string WithReason(std::string text, const TTraceFile& file) {
  const std::string reason = file.FailureReason();
  if (!reason.empty()) text += "\n\r" + reason;
  return text;
}

}  // namespace

void TraceProgram(const TTraceParams& params, const ProgramText& program,
                  Desktop& desktop, Canvas& canvas, TPreviewFields& fields,
                  TTraceView& view) {
  view.LabelsSet = false;
  view.CommandsShown = false;
  view.Completed = false;
  view.Aborted = false;
  view.ReadFailed = false;
  view.TraceFilePath = params.TraceFilePath.empty()
                           ? TraceFilePath(params.ProgramFolder)
                           : params.TraceFilePath;
  const std::string& path = view.TraceFilePath;

  canvas.RemovePicture();

  // The file lives for this run only; it is closed on every way out.
  TTraceFile TraceFile;
  if (!TraceFile.Create(path)) {
    desktop.MessageBox(WithReason(kCannotCreate + path, TraceFile), kWarning,
                       kMbExclamationOk);
    return;
  }

  std::unique_ptr<ProgressWindow> progress = desktop.CreateProgressWindow();
  progress->SetJobLines("рассчет", "траектории");
  progress->ShowNow();
  progress->SetGaugeMax(static_cast<std::int64_t>(program.LineCount()));
  progress->SetGaugePos(0);
  progress->SetGaugeVisible(true);

  auto fail = [&](const char* text) {
    TraceFile.Close();
    progress->Hide();
    progress.reset();
    desktop.MessageBox(WithReason(text + path, TraceFile), kError,
                       kMbExclamationOk);
  };

  // Records reach the file in batches: a refusal names the kind of the
  // first record that did not get there, whichever append found it out.
  auto write_failure = [&](const char* text) {
    if (!TraceFile.WriteFailed()) return text;
    return TraceFile.FailedRecordIsChord() ? kCannotWriteArc : kCannotWrite;
  };

  const double work_speed = static_cast<double>(params.WorkSpeed);
  TInterpreter interpreter(work_speed, params.JetOnWord, params.JetOffWord);
  TRecordTee records(TraceFile, params.RecordCopy);
  TTraceRecorder recorder(records, params.ShowIdle, work_speed);

  // A text that nothing changes meanwhile is read a few blocks ahead on a
  // thread of its own; without a thread to spare, line by line here.
  std::optional<TReadAhead> ahead;
  if (program.Unchanging()) {
    try {
      ahead.emplace(interpreter, program, program.LineCount());
    } catch (const std::system_error&) {
    }
  }

  // The bound is read again after every event pump: the text may change.
  for (std::size_t i = 0; i < program.LineCount(); ++i) {
    progress->SetGaugePos(static_cast<std::int64_t>(i));
    desktop.ProcessMessages();
    if (progress->AbortTag() > 0) {
      view.Aborted = true;
      break;
    }
    const TLineResult result =
        ahead ? interpreter.Act(ahead->Next(), i, recorder)
              : interpreter.InterpretLine(program.Line(i), i, recorder);
    if (result == TLineResult::kEnd) break;
    if (result == TLineResult::kWriteFailed) {
      fail(write_failure(kCannotWrite));
      return;
    }
    if (result == TLineResult::kArcWriteFailed) {
      fail(write_failure(kCannotWriteArc));
      return;
    }
  }

  ahead.reset();

  // A trace whose records did not all reach the disk would be drawn wrong:
  // a failure here is a write failure.
  if (TraceFile.Finalise() == TTraceFile::TFinalise::kFailed) {
    fail(write_failure(kCannotWrite));
    return;
  }
  progress->SetGaugeVisible(false);

  view.Extents = recorder.Extents();
  view.RunTime = recorder.RunTime();
  view.SizeLabel = SizeLabel(view.Extents);
  view.TimeLabel = TimeLabel(view.RunTime);
  view.LabelsSet = true;

  const TViewFit fit =
      ComputeViewFit(view.Extents, canvas.Width(), canvas.Height());
  canvas.Hide();
  DrawOriginMarker(fit, canvas);
  const TDrawOutcome drawn = DrawTrace(TraceFile, fit, params.ShowIdle, canvas,
                                       fields, desktop, *progress);
  view.RecordCount = drawn.RecordCount;
  if (drawn.Aborted) view.Aborted = true;
  view.ReadFailed = drawn.ReadFailed;
  if (params.ShowLeads && !drawn.Aborted) DrawLeads(canvas, fields);

  TraceFile.Close();
  progress->Hide();
  progress.reset();
  if (view.ReadFailed) {
    desktop.MessageBox(WithReason(kCannotRead + path, TraceFile), kError,
                       kMbExclamationOk);
  }
  canvas.Show();
  fields.TraceDrawn = 1;
  view.CommandsShown = true;
  view.Completed = true;
}

}  // namespace kerflow
