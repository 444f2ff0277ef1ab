// Traces the program text: interprets it into the trace file, measures the
// part and its run time, draws it and builds the line table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop.h"
#include "preview/preview_fields.h"
#include "trace/extents_time.h"
#include "trace/motion_step.h"

namespace kerflow {

struct TTraceParams {
  // The program's folder with its trailing separator: the trace file
  // "_Parvolin.$$$" is made there.
  std::string ProgramFolder;
  std::int32_t WorkSpeed = 600;  // mm/min: the initial feed
  bool ShowIdle = false;         // CheckBox1 "Холостой ход"
  // The lead-ins and lead-outs drawn in their own colour: the window asks
  // for it when it cuts parts to size (a kerf above 0).
  bool ShowLeads = false;
  // The machine's jet words: recognised besides M3/M03 and M5/M05.
  std::string JetOnWord = " M3";
  std::string JetOffWord = " M5";
  // Where the trace file goes when not beside the program (the command-line
  // tool's choice); empty: ProgramFolder + "_Parvolin.$$$".
  std::string TraceFilePath;
  // Receives a copy of every record written to the trace file, in order;
  // null for none. It must not refuse a record.
  TRecordSink* RecordCopy = nullptr;
};

// What the window shows after a run.
struct TTraceView {
  bool LabelsSet = false;      // the size and time labels were set (shown)
  std::string SizeLabel;       // Label3, UTF-8
  std::string TimeLabel;       // Label7, UTF-8
  bool CommandsShown = false;  // BitBtn3, BitBtn4, SpeedButton1, SpeedButton2
                               // are to be made visible
  // For scripts and tests: what the run measured.
  bool Completed = false;        // the run went through to the drawing
  bool Aborted = false;          // the operator's abort request stopped it
  bool ReadFailed = false;       // the trace file could not be read back whole
  TExtents Extents;              // the part's extents, mm
  double RunTime = 0.0;          // seconds
  std::int64_t RecordCount = 0;  // records in the trace file
  std::string TraceFilePath;     // where the trace file was made
};

// Reads every line of `program`. Reports its own errors through `desktop`.
void TraceProgram(const TTraceParams& params, const ProgramText& program,
                  Desktop& desktop, Canvas& canvas, TPreviewFields& fields,
                  TTraceView& view);

}  // namespace kerflow
