// Stands in for the trace until its module is built: clears the drawing and
// marks the origin.
#include "trace/trace_program.h"

namespace kerflow {

void TraceProgram(const TTraceParams&, const ProgramText& program,
                  Desktop& desktop, Canvas& canvas, TPreviewFields& fields,
                  TTraceView& view) {
  auto progress = desktop.CreateProgressWindow();
  progress->SetJobLines("рассчет", "траектории");
  progress->ShowNow();
  canvas.Hide();
  canvas.RemovePicture();
  canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
  canvas.SetPenColor(clRed);
  const int by = canvas.Height() - 4;
  canvas.Ellipse(1, by - 7, 7, by - 1);
  fields.LineTable.Create(program.LineCount());
  fields.LineTableCount = 0;
  fields.HighlightLine = 0;
  fields.HighlightContour = 0;
  progress->Hide();
  progress.reset();
  canvas.Show();
  fields.TraceDrawn = 1;
  view.LabelsSet = true;
  view.CommandsShown = true;
}

}  // namespace kerflow
