// Whole runs of the trace: program text in, trace file, labels, drawing and
// line table out.
#include "preview/trace_program.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/atomic_file.h"
#include "preview/raster_canvas.h"
#include "preview/recording_canvas.h"
#if KERFLOW_HAVE_CONVERT
#include "convert/convert_dxf.h"
#endif
#include "tests/support/program_text.h"
#include "tests/support/record_sink.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_fields.h"
#include "trace/trace_file.h"

namespace kerflow {
namespace {

using testing::Program;
using testing::ReadBytes;
using testing::RecordingDesktop;
using testing::TempFolder;
using testing::WindowFields;
using Kind = TCanvasOp::TKind;

// The converter's program for one line from (10, 10) to (60, 10): idle
// speed 6000, working speed 600, dwells 4.32 s and 1.23 s, jet words " M3"
// and " M5".
ProgramLines WorkedExample() {
  return Program({"N1 G17 G40 G21 G71 G90 G94 G49 G61 F6000", "N2 S1000",
                  "N3 G1 X10 Y10 F6000", "N4  M3", "N5 G4 P4320",
                  "N6 G1 X60 Y10 F600", "N7 G4 P1230", "N8  M5",
                  "N9 G1 X0 Y0 F6000", "N10 M30"});
}

std::vector<TMotionStep> Records(const std::string& bytes) {
  std::vector<TMotionStep> records(bytes.size() / kMotionStepSize);
  std::memcpy(records.data(), bytes.data(), records.size() * kMotionStepSize);
  return records;
}

struct TraceRun {
  TempFolder folder;
  RecordingDesktop desktop;
  TRecordingCanvas canvas{500, 500};
  WindowFields fields;
  TTraceView view;
  TTraceParams params;

  TraceRun() { params.ProgramFolder = folder.Folder(); }
  void Trace(const ProgramText& program) {
    TraceProgram(params, program, desktop, canvas, fields.View, view);
  }
  std::string TraceBytes() const {
    return ReadBytes(folder.path() / "_Parvolin.$$$");
  }
};

void ExpectStep(const TMotionStep& s, int block, int contour, int line, int jet,
                double x0, double y0, double x1, double y1, double v0, double v,
                double v1) {
  EXPECT_EQ(Val(s.BlockNumber), block);
  EXPECT_EQ(Val(s.Contour), contour);
  EXPECT_EQ(Val(s.LineNo), line);
  EXPECT_EQ(Val(s.Jet), jet);
  EXPECT_EQ(Val(s.StartX), x0);
  EXPECT_EQ(Val(s.StartY), y0);
  EXPECT_EQ(Val(s.EndX), x1);
  EXPECT_EQ(Val(s.EndY), y1);
  EXPECT_EQ(Val(s.StartSpeed), v0);
  EXPECT_EQ(Val(s.Speed), v);
  EXPECT_EQ(Val(s.EndSpeed), v1);
}

TEST(TraceProgram, WorkedExampleGivesFiveRecordsAndItsLabels) {
  TraceRun run;
  run.Trace(WorkedExample());

  const auto records = Records(run.TraceBytes());
  ASSERT_EQ(run.TraceBytes().size(), 5 * kMotionStepSize);
  ASSERT_EQ(records.size(), 5u);
  ExpectStep(records[0], 3, 0, 3, -1, 0, 0, 10, 10, 0, 100, 100);
  ExpectStep(records[1], 5, 1, 5, 1, 0, 0, 0, 0, 0, -4320, 0);
  ExpectStep(records[2], 6, 1, 6, 1, 10, 10, 60, 10, 10, 10, 10);
  ExpectStep(records[3], 7, 1, 7, 1, 0, 0, 0, 0, 0, -1230, 0);
  ExpectStep(records[4], 9, 0, 9, -1, 60, 10, 0, 0, 100, 100, 0);

  EXPECT_NEAR(run.view.RunTime, 11.2997, 0.0001);
  EXPECT_TRUE(run.view.LabelsSet);
  // The cut from (10, 10) to (60, 10) is measured from end to end.
  EXPECT_EQ(run.view.SizeLabel, "Размеры детали в мм : 50 x 0");
  EXPECT_EQ(run.view.TimeLabel, "Приблизительное время работы 11 сек.");
  EXPECT_TRUE(run.view.CommandsShown);
  EXPECT_EQ(run.fields.TraceDrawn, 1);
  EXPECT_TRUE(run.desktop.messages.empty());

  // The progress window of the trace, shown and gone again.
  EXPECT_EQ(run.desktop.windows_created, 1);
  EXPECT_EQ(run.desktop.progress->line4, "рассчет");
  EXPECT_EQ(run.desktop.progress->line5, "траектории");
  EXPECT_EQ(run.desktop.progress->gauge_max, 10);
  EXPECT_EQ(run.desktop.progress->gauge_pos, 9);  // line 10 ended the run
  EXPECT_FALSE(run.desktop.progress->gauge_visible);
  EXPECT_TRUE(run.desktop.progress->hidden);
  EXPECT_TRUE(run.desktop.progress->destroyed);
}

TEST(TraceProgram, WorkedExampleLineTableWithoutIdleMoves) {
  TraceRun run;
  run.fields.HighlightLine = 4;
  run.fields.HighlightContour = 2;
  run.Trace(WorkedExample());
  const int base = 496;
  ASSERT_EQ(run.fields.LineTable.RowCount(), 5u);
  ASSERT_EQ(run.fields.LineTableCount, 3);
  auto row = [&](int i) {
    const TLineRow& r = run.fields.LineTable[i];
    return std::vector<int>{r.X1, r.Y1, r.X2, r.Y2, r.Contour, r.LineNo};
  };
  EXPECT_EQ(row(1), (std::vector<int>{0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(row(2), (std::vector<int>{0, base, 49, base, 1, 6}));
  EXPECT_EQ(row(3), (std::vector<int>{0, 0, 0, 0, 0, 9}));
  EXPECT_EQ(row(4), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(run.fields.HighlightLine, 0);
  EXPECT_EQ(run.fields.HighlightContour, 0);

  // The whole drawing: the cut starts at the lower left corner; the origin
  // (0, 0) lies 10 mm left of and below (10, 10). The extents are 0 high,
  // so Scale is 0.98.
  const std::vector<TCanvasOp> expected = {
      TCanvasOp::Make(Kind::kRemovePicture),
      TCanvasOp::Make(Kind::kHide),
      TCanvasOp::Make(Kind::kFillRect, 0, 0, 500, 500),
      TCanvasOp::Make(Kind::kSetPenColor),
      TCanvasOp::Make(Kind::kMoveTo, -10, 506),
      TCanvasOp::Make(Kind::kEllipse, -13, 503, -7, 509),
      TCanvasOp::Make(Kind::kEllipse, -12, 504, -8, 508),
      TCanvasOp::Make(Kind::kEllipse, -11, 505, -9, 507),
      TCanvasOp::Make(Kind::kSetPenColor),
      TCanvasOp::Make(Kind::kMoveTo, 0, base),
      TCanvasOp::Make(Kind::kLineTo, 49, base),
      TCanvasOp::Make(Kind::kShow),
  };
  std::vector<TCanvasOp> ops = run.canvas.Ops();
  ASSERT_EQ(ops.size(), expected.size());
  for (std::size_t i = 0; i < ops.size(); ++i) {
    EXPECT_EQ(ops[i].Kind, expected[i].Kind) << i;
    EXPECT_EQ(ops[i].A, expected[i].A) << i;
    EXPECT_EQ(ops[i].B, expected[i].B) << i;
    if (ops[i].Kind == Kind::kFillRect || ops[i].Kind == Kind::kEllipse) {
      EXPECT_EQ(ops[i].C, expected[i].C) << i;
      EXPECT_EQ(ops[i].D, expected[i].D) << i;
    }
  }
  EXPECT_EQ(ops[3].Color, clRed);
  EXPECT_EQ(ops[7].Color, clRed);
  EXPECT_EQ(ops[8].Color, clBlack);
  EXPECT_EQ(ops[10].Color, clBlack);
}

TEST(TraceProgram, IdleShownWidensTheViewAndDrawsIdleMovesBlue) {
  TraceRun run;
  run.params.ShowIdle = true;
  run.Trace(WorkedExample());
  EXPECT_EQ(run.view.SizeLabel, "Размеры детали в мм : 60 x 10");
  // ScaleX = 500 / 60, ScaleY = 500 / 10: Scale = 500 / 60 * 0.98.
  const auto segments = run.canvas.Segments();
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[0].Color, clBlue);
  EXPECT_EQ(segments[1].Color, clBlack);
  EXPECT_EQ(segments[2].Color, clBlue);
  const double scale = 500.0 / 60 * 0.98;
  const int y10 = 496;  // MinY = 0
  EXPECT_EQ(segments[1].X1, static_cast<int>(std::nearbyint(10 * scale)));
  EXPECT_EQ(segments[1].Y1, static_cast<int>(std::nearbyint(496 - 10 * scale)));
  EXPECT_EQ(segments[1].X2, 490);
  EXPECT_EQ(segments[2].X2, 0);
  EXPECT_EQ(segments[2].Y2, y10);
  ASSERT_EQ(run.fields.LineTableCount, 3);
  EXPECT_EQ(run.fields.LineTable[1].X1, 0);
  EXPECT_EQ(run.fields.LineTable[1].Y1, 496);
  EXPECT_EQ(run.fields.LineTable[3].X2, 0);
  EXPECT_EQ(run.fields.LineTable[3].Y2, 496);
}

TEST(TraceProgram, DrawsIntoTheOffScreenRaster) {
  TempFolder folder;
  RecordingDesktop desktop;
  TRasterCanvas canvas(500, 500);
  WindowFields fields;
  TTraceView view;
  TTraceParams params;
  params.ProgramFolder = folder.Folder();
  params.ShowIdle = true;
  TraceProgram(params, WorkedExample(), desktop, canvas, fields.View, view);
  ASSERT_TRUE(view.Completed);
  EXPECT_TRUE(canvas.Visible());
  // The working line from (82, 414) to (490, 414); the idle moves in and
  // out of it start on its ends and are drawn over them in blue (the one
  // out of it runs level for its first three pixels).
  const TLineRow& cut = fields.LineTable[2];
  ASSERT_EQ(cut.Y1, cut.Y2);
  for (int x = cut.X1 + 1; x < cut.X2 - 2; ++x) {
    ASSERT_EQ(canvas.Pixel(x, cut.Y1), clBlack) << x;
  }
  EXPECT_EQ(canvas.Pixel(cut.X1, cut.Y1), clBlack);
  EXPECT_EQ(canvas.Pixel(cut.X2, cut.Y2), clBlue);
  EXPECT_EQ(canvas.Pixel(cut.X2 - 2, cut.Y2), clBlue);
  EXPECT_EQ(canvas.Pixel(cut.X1, cut.Y1 + 1), clWhite);
  // The origin marker's outer ring around (0, 496).
  EXPECT_EQ(canvas.Pixel(0, 498), clRed);
  EXPECT_EQ(canvas.Pixel(0, 493), clRed);
}

TEST(TraceProgram, AbortDuringInterpretationLeavesOnlyTheOriginMarker) {
  TraceRun run;
  run.desktop.abort_after_pumps = 4;  // while line 4 is about to be read
  run.Trace(WorkedExample());
  // Line 3 was traced; the request stops the drawing before its first
  // record.
  EXPECT_EQ(run.TraceBytes().size(), kMotionStepSize);
  const auto records = Records(run.TraceBytes());
  ExpectStep(records[0], 3, 0, 3, -1, 0, 0, 10, 10, 0, 100, 0);
  EXPECT_EQ(run.fields.LineTableCount, 0);
  EXPECT_EQ(run.fields.LineTable.RowCount(), 1u);
  EXPECT_TRUE(run.view.Aborted);
  EXPECT_TRUE(run.view.LabelsSet);
  EXPECT_EQ(run.fields.TraceDrawn, 1);
  for (const auto& op : run.canvas.Ops()) {
    EXPECT_NE(op.Kind, Kind::kLineTo);
  }
  EXPECT_EQ(run.canvas.Ops().back().Kind, Kind::kShow);
  EXPECT_TRUE(run.desktop.messages.empty());
}

TEST(TraceProgram, AbortDuringDrawingKeepsTheRowsDrawnSoFar) {
  TraceRun run;
  // Ten events for the ten lines (line 10 ends the run after its event),
  // then one per record: the request comes before the third record.
  run.desktop.abort_after_pumps = 13;
  run.Trace(WorkedExample());
  EXPECT_EQ(run.fields.LineTableCount, 1);  // record 2 is a dwell
  EXPECT_EQ(run.fields.LineTable.RowCount(), 5u);
  EXPECT_TRUE(run.view.Aborted);
}

TEST(TraceProgram, EventsOncePerLineAndOncePerRecord) {
  TraceRun run;
  run.Trace(WorkedExample());
  EXPECT_EQ(run.desktop.pumps, 10 + 5);
}

TEST(TraceProgram, ReadFailureKeepsTheRowsReadAndReportsAtTheEnd) {
  TraceRun run;
  const auto trace = run.folder.path() / "_Parvolin.$$$";
  run.desktop.on_pump = [&](std::int64_t event) {
    // The first event of the drawing: something cuts the file short.
    if (event == 11) std::filesystem::resize_file(trace, 69);
  };
  run.Trace(WorkedExample());
  ASSERT_EQ(run.desktop.messages.size(), 1u);
  EXPECT_EQ(run.desktop.messages[0].text,
            "Не могу прочитать файл :\n\r" + trace.string());
  EXPECT_EQ(run.desktop.messages[0].caption, "Ошибка");
  EXPECT_EQ(run.desktop.messages[0].flags, 48);
  EXPECT_FALSE(run.desktop.messages[0].progress_open);
  EXPECT_EQ(run.fields.LineTable.RowCount(), 5u);
  EXPECT_EQ(run.fields.LineTableCount, 1);
  EXPECT_EQ(run.fields.LineTable[1].LineNo, 3);
  EXPECT_TRUE(run.view.LabelsSet);
  EXPECT_EQ(run.fields.TraceDrawn, 1);
  EXPECT_EQ(run.canvas.Ops().back().Kind, Kind::kShow);
  // The caller learns of the failure from the run's result, not from the
  // message; a second run that reads back whole clears it.
  EXPECT_TRUE(run.view.Completed);
  EXPECT_TRUE(run.view.ReadFailed);
  run.desktop.on_pump = nullptr;
  run.Trace(WorkedExample());
  EXPECT_TRUE(run.view.Completed);
  EXPECT_FALSE(run.view.ReadFailed);
}

TEST(TraceProgram, EverySegmentTakesItsOwnPenWhateverTheEventsDrew) {
  // A caret move handled during the event pump of the drawing paints the
  // caret line's rows red and leaves the pen red; the next segment must
  // still come out in its own colour.
  TraceRun run;
  run.params.ShowIdle = true;
  const ProgramLines program =
      Program({"M3", "G1 X10 Y0", "G1 X20 Y0", "M5", "G1 X30 Y5", "G1 X40 Y5",
               "M3", "G1 X50 Y0"});
  run.desktop.on_pump = [&](std::int64_t event) {
    if (event > static_cast<std::int64_t>(program.LineCount())) {
      run.canvas.SetPenColor(clRed);
    }
  };
  run.Trace(program);
  ASSERT_TRUE(run.view.Completed);
  const std::vector<TColor> expected = {clBlack, clBlack, clBlue, clBlue,
                                        clBlack};
  const auto segments = run.canvas.Segments();
  ASSERT_EQ(segments.size(), expected.size());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    EXPECT_EQ(segments[i].Color, expected[i]) << "segment " << i;
  }
}

TEST(TraceProgram, NegativeFeedMovesAreSkippedLikeDwells) {
  TraceRun run;
  run.params.ShowIdle = true;
  run.Trace(Program({"M3", "G1 X10 Y0 F-600", "G1 X20 Y0 F600"}));
  ASSERT_EQ(run.view.RecordCount, 2);
  ASSERT_EQ(run.fields.LineTableCount, 1);
  EXPECT_EQ(run.fields.LineTable[1].LineNo, 3);
}

TEST(TraceProgram, EmptyProgramEndsInOrder) {
  for (const auto& program : {Program({}), Program({"N1 G90", "%"})}) {
    TraceRun run;
    run.fields.LineTableCount = 3;
    run.Trace(program);
    EXPECT_TRUE(run.view.Completed);
    EXPECT_EQ(run.TraceBytes().size(), 0u);
    EXPECT_EQ(run.view.SizeLabel, "Размеры детали не определены");
    EXPECT_EQ(run.view.TimeLabel, "Приблизительное время работы 0 сек.");
    EXPECT_EQ(run.fields.LineTableCount, 0);
    EXPECT_EQ(run.fields.LineTable.RowCount(), 0u);
    EXPECT_EQ(run.fields.TraceDrawn, 1);
    EXPECT_TRUE(run.desktop.progress->destroyed);
    EXPECT_TRUE(run.desktop.messages.empty());
    // No point in the extents: the origin marker takes the fallback
    // corner around (4, BaseY - 4).
    const auto& ops = run.canvas.Ops();
    ASSERT_GE(ops.size(), 7u);
    EXPECT_EQ(ops[4].Kind, Kind::kEllipse);
    EXPECT_EQ((std::vector<int>{ops[4].A, ops[4].B, ops[4].C, ops[4].D}),
              (std::vector<int>{1, 489, 7, 495}));
  }
}

TEST(TraceProgram, CutsAreMeasuredWhateverTheWorkingSpeed) {
  // The working speed was changed after conversion: the cut is measured
  // all the same, because the jet is on.
  TraceRun run;
  run.params.WorkSpeed = 800;
  run.Trace(WorkedExample());
  EXPECT_EQ(run.view.SizeLabel, "Размеры детали в мм : 50 x 0");
  ASSERT_EQ(run.fields.LineTableCount, 3);
  const TLineRow& row = run.fields.LineTable[2];
  EXPECT_EQ(row.X1, 0);
  EXPECT_EQ(row.Y1, 496);
  EXPECT_EQ(row.X2, 49);
  EXPECT_EQ(row.Y2, 496);
}

TEST(TraceProgram, MovesAwayFromWorkSpeedWithoutJetWordsDrawWithoutExtents) {
  // Without a jet word only the feed tells a cut, and no move runs at the
  // working speed: no point enters the extents, the moves are drawn
  // relative to the origin.
  TraceRun shown;
  shown.params.WorkSpeed = 800;
  shown.params.ShowIdle = true;
  shown.Trace(Program({"N1 G1 X10 Y10 F600", "N2 G1 X60 Y10"}));
  // Shown idle moves are measured whatever the feed.
  EXPECT_EQ(shown.view.SizeLabel, "Размеры детали в мм : 60 x 10");
  TraceRun run;
  run.params.WorkSpeed = 800;
  run.Trace(Program({"N1 G1 X10 Y10 F600", "N2 G1 X60 Y10"}));
  EXPECT_EQ(run.view.SizeLabel, "Размеры детали не определены");
  // An arc made with the jet off keeps the contour counter and is drawn,
  // but a traverse after a jet word is not measured.
  TraceRun arc;
  arc.Trace(
      Program({"N1 G1 X10 Y10 F6000", "N2 M3 M5", "N3 G3 X12 Y10 I11 J10"}));
  EXPECT_EQ(arc.view.SizeLabel, "Размеры детали не определены");
  ASSERT_EQ(arc.fields.LineTableCount, 2);
  const TLineRow& row = arc.fields.LineTable[2];
  EXPECT_EQ(row.Contour, 1);
  EXPECT_EQ(row.X1, 10);  // Round(10 * 0.98)
  EXPECT_EQ(row.Y1, 486);
  EXPECT_EQ(row.X2, 12);  // Round(11.76): a one-chord arc of R = 1
  EXPECT_EQ(row.Y2, 486);
  // The origin marker, though, is where no point in the extents puts it:
  // in the fallback corner.
  std::vector<std::vector<int>> rings;
  for (const auto& op : arc.canvas.Ops()) {
    if (op.Kind == Kind::kEllipse) rings.push_back({op.A, op.B, op.C, op.D});
  }
  EXPECT_EQ(rings, (std::vector<std::vector<int>>{
                       {1, 489, 7, 495}, {2, 490, 6, 494}, {3, 491, 5, 493}}));
}

TEST(TraceProgram, FeedZeroAddsNoTimeAndShowsNoInfinity) {
  TraceRun run;
  run.params.WorkSpeed = 0;
  run.Trace(Program(
      {"N1 G1 X10 Y0 F0", "N2 G1 X20", "N3 G3 X10 Y0 I15 J0", "N4 G4 P2000"}));
  EXPECT_TRUE(run.view.Completed);
  EXPECT_EQ(run.view.RunTime, 2.0);
  EXPECT_EQ(run.view.TimeLabel, "Приблизительное время работы 2 сек.");
  // No jet word and the feed at the working speed: every move is measured,
  // the half circle around (15, 0) with its top at (15, 5).
  EXPECT_EQ(run.view.SizeLabel, "Размеры детали в мм : 20 x 5");
}

TEST(TraceProgram, SecondShorterRunReplacesTheFile) {
  TraceRun run;
  run.Trace(WorkedExample());
  ASSERT_EQ(run.TraceBytes().size(), 5 * kMotionStepSize);
  run.Trace(Program({"G1 X5 Y5 F600"}));
  const auto records = Records(run.TraceBytes());
  ASSERT_EQ(records.size(), 1u);
  ExpectStep(records[0], 0, 0, 1, -1, 0, 0, 5, 5, 0, 10, 0);
  EXPECT_EQ(run.fields.LineTableCount, 1);
  EXPECT_EQ(run.fields.LineTable.RowCount(), 1u);
}

TEST(TraceProgram, TraceFileThatCannotBeCreated) {
  TraceRun run;
  run.params.ProgramFolder = run.folder.Folder() + "missing/";
  run.fields.LineTableCount = 7;
  run.view.SizeLabel = "old";
  run.Trace(WorkedExample());
  ASSERT_EQ(run.desktop.messages.size(), 1u);
  // The prescribed text and path, then the system's reason.
  EXPECT_EQ(run.desktop.messages[0].text,
            "Не могу создать файл\n\r" + run.folder.Folder() +
                "missing/_Parvolin.$$$\n\r" + SystemReason(ENOENT));
  EXPECT_EQ(run.desktop.messages[0].caption, "Внимание");
  EXPECT_EQ(run.desktop.messages[0].flags, 48);
  EXPECT_EQ(run.desktop.windows_created, 0);
  EXPECT_FALSE(run.view.LabelsSet);
  EXPECT_EQ(run.view.SizeLabel, "old");
  EXPECT_EQ(run.fields.LineTableCount, 7);
  ASSERT_EQ(run.canvas.Ops().size(), 1u);  // the picture removed, no more
  EXPECT_EQ(run.canvas.Ops()[0].Kind, Kind::kRemovePicture);
}

// Writing to a full device fails once the buffered records reach it.
void ExpectWriteFailure(const ProgramLines& program, const char* text) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full on this system";
  }
  TraceRun run;
  run.params.TraceFilePath = "/dev/full";
  run.fields.LineTable.Create(2);
  run.fields.LineTableCount = 2;
  run.fields.TraceDrawn = 1;
  run.fields.HighlightLine = 5;
  run.Trace(program);
  ASSERT_EQ(run.desktop.messages.size(), 1u);
  EXPECT_EQ(run.desktop.messages[0].text,
            std::string(text) + "/dev/full\n\r" + SystemReason(ENOSPC));
  EXPECT_EQ(run.desktop.messages[0].caption, "Ошибка");
  EXPECT_EQ(run.desktop.messages[0].flags, 48);
  EXPECT_FALSE(run.desktop.messages[0].progress_open);
  EXPECT_TRUE(run.desktop.progress->hidden);
  EXPECT_TRUE(run.desktop.progress->destroyed);
  EXPECT_FALSE(run.view.LabelsSet);
  EXPECT_FALSE(run.view.CommandsShown);
  EXPECT_EQ(run.fields.LineTable.RowCount(), 2u);
  EXPECT_EQ(run.fields.LineTableCount, 2);
  EXPECT_EQ(run.fields.HighlightLine, 5);
  for (const auto& op : run.canvas.Ops()) {
    EXPECT_EQ(op.Kind, Kind::kRemovePicture);
  }
}

TEST(TraceProgram, StraightMoveThatCannotBeWritten) {
  ProgramLines program;
  for (int i = 0; i < 5000; ++i) program.Append("G1 X1 Y1 F600");
  ExpectWriteFailure(program, "Не могу записать в файл \n\r");
}

TEST(TraceProgram, SmallTraceThatCannotBeFinalised) {
  ExpectWriteFailure(WorkedExample(), "Не могу записать в файл \n\r");
}

TEST(TraceProgram, ArcThatCannotBeWritten) {
  // A full circle of R = 100 m: about five thousand chords.
  ExpectWriteFailure(Program({"G3 X0 Y0 I100000 J0 F600"}),
                     "Не могу записать дугу в файл \n\r");
}

// The message names the kind of the first record that did not reach the
// file, however many records were held back before the device refused them.
TEST(TraceProgram, WriteFailureNamesTheRecordThatFailed) {
  // A full circle of R = 10 mm: 63 chords, all of them refused.
  ExpectWriteFailure(Program({"G3 X0 Y0 I10 J0 F600"}),
                     "Не могу записать дугу в файл \n\r");
}

TEST(TraceProgram, WriteFailureOfAStraightMoveBeforeAnArc) {
  // The straight move is refused first, whatever follows it.
  ExpectWriteFailure(Program({"G1 X100000 Y0 F600", "G3 X100000 Y0 I0 J0"}),
                     "Не могу записать в файл \n\r");
}

TEST(TraceProgram, WriteFailureOfADwellBeforeAnArc) {
  ExpectWriteFailure(Program({"G4 P500", "G3 X0 Y0 I100000 J0 F600"}),
                     "Не могу записать в файл \n\r");
}

TEST(TraceProgram, LongLinesReadWithoutWrapping) {
  TraceRun run;
  run.params.ShowIdle = true;
  std::string line = "G1 ";
  line += std::string(300, ' ');
  line += "X12.5 Y" + std::string(250, '0') + "7";
  run.Trace(Program({line.c_str()}));
  const auto records = Records(run.TraceBytes());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Val(records[0].EndX), 12.5);
  EXPECT_EQ(Val(records[0].EndY), 7.0);
}

// Lines of random words and noise: every run must end in order, with a
// trace file of whole records and a line table within its size.
TEST(TraceProgram, RandomTextAlwaysEndsInOrder) {
  const std::string alphabet = "GMXYIJFNP0123456789.-+ ,eg()";
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 20; ++round) {
    ProgramLines program;
    for (int i = 0; i < 200; ++i) {
      std::string line;
      const std::size_t length = next() % (round == 0 ? 600 : 40);
      for (std::size_t k = 0; k < length; ++k) {
        line += alphabet[next() % alphabet.size()];
      }
      // Keep the program going: the end words are not what is tested here.
      for (std::size_t at; (at = line.find("M2")) != std::string::npos;) {
        line[at] = 'm';
      }
      for (std::size_t at; (at = line.find("M02")) != std::string::npos;) {
        line[at] = 'm';
      }
      program.Append(line);
    }
    TraceRun run;
    run.params.ShowIdle = (round % 2) == 0;
    run.Trace(program);
    ASSERT_TRUE(run.view.Completed) << round;
    EXPECT_TRUE(run.desktop.messages.empty());
    EXPECT_EQ(run.TraceBytes().size(),
              static_cast<std::size_t>(run.view.RecordCount) * 69);
    EXPECT_LE(static_cast<std::size_t>(run.fields.LineTableCount),
              run.fields.LineTable.RowCount());
    EXPECT_EQ(run.view.TimeLabel.find("inf"), std::string::npos);
    EXPECT_EQ(run.view.TimeLabel.find("nan"), std::string::npos);
  }
}

// A text that says nothing changes it is read ahead on a thread of its own:
// the trace is the same as line by line, over many blocks of lines, with
// the configured jet words, an early end and an abort.
class FixedProgram final : public ProgramText {
 public:
  FixedProgram(const ProgramLines& lines, bool unchanging)
      : lines_(lines), unchanging_(unchanging) {}
  std::size_t LineCount() const override { return lines_.LineCount(); }
  std::string_view Line(std::size_t index) const override {
    return lines_.Line(index);
  }
  void Append(std::string_view) override {}
  void Clear() override {}
  bool Unchanging() const override { return unchanging_; }

 private:
  const ProgramLines& lines_;
  bool unchanging_;
};

TEST(TraceProgram, ReadAheadTracesAsLineByLine) {
  std::uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // Parts of a cut program in both modes, with words out of place and a
  // little noise between them.
  ProgramLines program;
  const char* words[] = {" M3", " M5", " M7", " M8", "G91", "G90", "G4 P250"};
  for (int part = 0; part < 700; ++part) {
    const int x = static_cast<int>(next() % 400);
    const int y = static_cast<int>(next() % 300);
    program.Append("N" + std::to_string(part) + " G1 X" + std::to_string(x) +
                   " Y" + std::to_string(y) + " F6000");
    program.Append(words[next() % 7]);
    program.Append("G2 X" + std::to_string(x + 10) + " Y" + std::to_string(y) +
                   " I" + std::to_string(x + 5) + " J" + std::to_string(y) +
                   " F600");
    program.Append("G1 X" + std::to_string(x + 10) + ".5 Y-" +
                   std::to_string(y % 7) + " (" + std::to_string(next()) + ")");
    program.Append(words[next() % 7]);
    program.Append("G3 X" + std::to_string(x) + " I-5 J0");
  }
  struct Case {
    const char* name;
    std::int64_t end_at_line;  // -1: no early end
    std::int64_t abort_after_pumps;
  };
  const Case cases[] = {{"whole program", -1, -1},
                        {"ends early", 2500, -1},
                        {"aborted while interpreted", -1, 3000},
                        {"aborted while drawn", -1, 4300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramLines lines = program;
    if (c.end_at_line >= 0) {
      ProgramLines ended;
      for (std::size_t i = 0; i < lines.LineCount(); ++i) {
        ended.Append(static_cast<std::int64_t>(i) == c.end_at_line
                         ? std::string_view("N9999 M30")
                         : lines.Line(i));
      }
      lines = ended;
    }
    TraceRun ahead;
    TraceRun by_line;
    for (TraceRun* run : {&ahead, &by_line}) {
      run->params.JetOnWord = "M7";
      run->params.JetOffWord = "M8";
      run->desktop.abort_after_pumps = c.abort_after_pumps;
      run->Trace(FixedProgram(lines, run == &ahead));
      ASSERT_TRUE(run->view.Completed);
    }
    EXPECT_TRUE(ahead.TraceBytes() == by_line.TraceBytes());
    EXPECT_GT(ahead.TraceBytes().size(), 0u);
    EXPECT_EQ(ahead.view.SizeLabel, by_line.view.SizeLabel);
    EXPECT_EQ(ahead.view.TimeLabel, by_line.view.TimeLabel);
    EXPECT_EQ(ahead.view.Aborted, by_line.view.Aborted);
    ASSERT_EQ(ahead.fields.LineTableCount, by_line.fields.LineTableCount);
    for (std::int32_t r = 1; r <= ahead.fields.LineTableCount; ++r) {
      const TLineRow& a = ahead.fields.LineTable[static_cast<std::size_t>(r)];
      const TLineRow& b = by_line.fields.LineTable[static_cast<std::size_t>(r)];
      ASSERT_TRUE(a.X1 == b.X1 && a.Y1 == b.Y1 && a.X2 == b.X2 &&
                  a.Y2 == b.Y2 && a.Contour == b.Contour &&
                  a.LineNo == b.LineNo)
          << r;
    }
  }
}

// Drawings nobody on the project wrote, opened as program text (as any
// file that is not taken for a drawing would be): every one ends in order.
TEST(TraceProgram, ForeignTextsEndInOrder) {
  const std::filesystem::path corpus = KERFLOW_CORPUS;
  if (!std::filesystem::is_directory(corpus)) {
    GTEST_SKIP() << "no corpus folder at " << corpus;
  }
  int traced = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = ReadBytes(entry.path());
    ProgramLines program;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n' || bytes[i] == '\r') {
        program.Append(std::string_view(bytes).substr(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
          ++i;
        }
        start = i + 1;
      }
    }
    TraceRun run;
    run.params.ShowIdle = true;
    run.Trace(program);
    ASSERT_TRUE(run.view.Completed);
    EXPECT_TRUE(run.desktop.messages.empty());
    EXPECT_EQ(run.TraceBytes().size(),
              static_cast<std::size_t>(run.view.RecordCount) * 69);
    ++traced;
  }
  EXPECT_GT(traced, 0);
}

#if KERFLOW_HAVE_CONVERT
// The converter's own program for one line from (10, 10) to (60, 10) traces
// to the five records of the worked example.
TEST(TraceProgram, ConvertedLineTracesToTheWorkedExample) {
  TraceRun run;
  const auto dxf = run.folder.path() / "line.dxf";
  std::ofstream(dxf, std::ios::binary)
      << "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  8\r\n0\r\n"
         " 10\r\n10.0\r\n 20\r\n10.0\r\n 11\r\n60.0\r\n 21\r\n10.0\r\n"
         "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  TConvertParams params;
  params.DxfPath = dxf.string();
  ProgramLines program;
  std::int32_t dxf_line_no = 0;
  ASSERT_TRUE(ConvertDxf(params, run.desktop, program, run.fields.TraceDrawn,
                         dxf_line_no)
                  .Done());
  ASSERT_EQ(program.lines(), WorkedExample().lines());
  run.Trace(program);
  const auto records = Records(run.TraceBytes());
  ASSERT_EQ(records.size(), 5u);
  ExpectStep(records[0], 3, 0, 3, -1, 0, 0, 10, 10, 0, 100, 100);
  ExpectStep(records[4], 9, 0, 9, -1, 60, 10, 0, 0, 100, 100, 0);
  EXPECT_NEAR(run.view.RunTime, 11.2997, 0.0001);
}
#endif

}  // namespace
}  // namespace kerflow
