// Hostile places and failing writes through the core: the conversion, the
// trace, the line dump, the settings file and the atomic file writer each
// end with their own message or result, and nothing the operator had is
// lost.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "convert/convert_dxf.h"
#include "edit/line_dump.h"
#include "platform/atomic_file.h"
#include "platform/program_lines.h"
#include "platform/settings.h"
#include "preview/recording_canvas.h"
#include "preview/trace_program.h"
#include "tests/hostile/file_size_limit.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/temp_folder.h"
#include "trace/trace_file.h"

namespace kerflow::testing {
namespace {

namespace fs = std::filesystem;

// The main window's fields as an earlier run left them.
struct Fields : TPreviewFields {
  Fields() {
    LineTable.Create(4);
    LineTable[1] = {1, 2, 3, 4, 1, 7};
    LineTableCount = 1;
    TraceDrawn = 1;
    FollowSelection = 1;
  }
  TPreviewFields& view = *this;
};

ProgramLines Lines(int moves) {
  ProgramLines program;
  program.Append("N1 G90 F6000");
  program.Append("N2 M3");
  for (int i = 1; i <= moves; ++i) {
    std::string line = "N";
    line += std::to_string(i + 2);
    line += " G1 X" + std::to_string(i) + " Y" + std::to_string(i % 5);
    program.Append(line);
  }
  program.Append("N9999 M30");
  return program;
}

// ------------------------------------------------------------- conversion

TEST(CoreHostile, DrawingThatCannotBeOpened) {
  TempFolder folder;
  for (const std::string& path :
       {folder.File("missing.dxf"), folder.path().string(),
        folder.File("missing/d.dxf")}) {
    RecordingDesktop desk;
    ProgramLines program;
    TConvertParams params;
    params.DxfPath = path;
    std::int32_t drawn = 1, line_no = 5;
    EXPECT_EQ(ConvertDxf(params, desk, program, drawn, line_no).Status,
              TConvertStatus::kCannotOpen)
        << path;
    EXPECT_EQ(desk.messages,
              (std::vector<RecordedMessage>{{"Не могу открыть файл\n\r" + path,
                                             "Внимание", kMbExclamationOk}}));
    EXPECT_EQ(program.LineCount(), 0u);
    EXPECT_EQ(desk.windows_created, 0);
  }
}

// ------------------------------------------------------------------ trace

// The program folder cannot hold the trace file: the run ends before the
// progress window, and the previous drawing's line table stays.
TEST(CoreHostile, TraceFileInAFolderThatCannotBeWritten) {
  TempFolder folder;
  WriteBytes(folder.File("plain"), "a regular file");
  // Each place with the system's reason the message ends with.
  for (const auto& [program_folder, reason] :
       {std::pair{folder.File("plain") + "/", ENOTDIR},
        std::pair{folder.File("missing") + "/", ENOENT}}) {
    RecordingDesktop desk;
    Fields fields;
    TRecordingCanvas canvas(100, 100);
    TTraceParams params;
    params.ProgramFolder = program_folder;
    TTraceView view;
    TraceProgram(params, Lines(3), desk, canvas, fields.view, view);
    EXPECT_EQ(desk.messages,
              (std::vector<RecordedMessage>{
                  {"Не могу создать файл\n\r" + program_folder +
                       kTraceFileName + "\n\r" + SystemReason(reason),
                   "Внимание", kMbExclamationOk}}));
    EXPECT_FALSE(view.Completed);
    EXPECT_FALSE(view.LabelsSet);
    EXPECT_EQ(desk.windows_created, 0);
    EXPECT_EQ(fields.LineTableCount, 1);
    EXPECT_EQ(fields.TraceDrawn, 1);
  }
  EXPECT_EQ(ReadBytes(folder.File("plain")), "a regular file");
}

// The trace file stops growing part way (a full disk): the straight-move
// message, the progress window gone, the labels and the old table kept.
TEST(CoreHostile, TraceFileThatCannotGrow) {
  TempFolder folder;
  RecordingDesktop desk;
  Fields fields;
  TRecordingCanvas canvas(100, 100);
  TTraceParams params;
  params.ProgramFolder = folder.path().string() + "/";
  TTraceView view;
  {
    FileSizeLimit limit(4096);
    TraceProgram(params, Lines(2000), desk, canvas, fields.view, view);
  }
  const std::string path = params.ProgramFolder + kTraceFileName;
  EXPECT_EQ(
      desk.messages,
      (std::vector<RecordedMessage>{
          {"Не могу записать в файл \n\r" + path + "\n\r" + SystemReason(EFBIG),
           "Ошибка", kMbExclamationOk}}));
  EXPECT_FALSE(view.Completed);
  EXPECT_FALSE(view.LabelsSet);
  EXPECT_EQ(desk.windows_created, 1);
  EXPECT_TRUE(desk.progress->destroyed);
  EXPECT_EQ(fields.LineTableCount, 1);
  EXPECT_EQ(fields.TraceDrawn, 1);
}

// ------------------------------------------------------------ line dump

TEST(CoreHostile, LineDumpInAFolderThatCannotBeWritten) {
  TempFolder folder;
  WriteBytes(folder.File("plain"), "a regular file");
  fs::create_directory(folder.File("dir"));
  fs::create_directory(folder.File("dir/_Lines.txt"));  // a folder in place
  for (const auto& [program_folder, reason] :
       {std::pair{folder.File("plain") + "/", ENOTDIR},
        std::pair{folder.File("missing") + "/", ENOENT},
        std::pair{folder.File("dir") + "/", EISDIR}}) {
    RecordingDesktop desk;
    Fields fields;
    EXPECT_FALSE(DumpLineTable(program_folder, desk, fields.view));
    EXPECT_EQ(desk.messages,
              (std::vector<RecordedMessage>{
                  {"Не могу создать файл\n\r" + program_folder + kLineDumpName +
                       "\n\r" + SystemReason(reason),
                   "Внимание", kMbExclamationOk}}));
  }
  EXPECT_TRUE(fs::is_directory(folder.File("dir/_Lines.txt")));
}

// -------------------------------------------------------- settings file

TEST(CoreHostile, SettingsInAFolderThatCannotBeWritten) {
  TempFolder folder;
  WriteBytes(folder.File("plain"), "a regular file");
  fs::create_directory(folder.File("Parvolin.ini"));  // a folder in place
  for (const std::string& path :
       {folder.File("plain/Parvolin.ini"), folder.File("missing/Parvolin.ini"),
        folder.File("Parvolin.ini")}) {
    // Reading gives the defaults; writing fails and says so.
    const TSettings read = ReadSettings(path);
    EXPECT_EQ(read.IdleSpeed, 6000);
    EXPECT_EQ(read.JetOnWord, " M3");
    EXPECT_FALSE(WriteSettings(path, read)) << path;
  }
  EXPECT_EQ(ReadBytes(folder.File("plain")), "a regular file");
  EXPECT_TRUE(fs::is_empty(folder.File("Parvolin.ini")));
}

// A settings file that cannot be written leaves the old one byte for byte,
// with no temporary file left beside it.
TEST(CoreHostile, FailedSettingsWriteKeepsTheOldFile) {
  TempFolder folder;
  const std::string path = folder.File("Parvolin.ini");
  const std::string old_text =
      "; the shop's own notes\r\n[SPEED]\r\nSpeedFree=4000\r\nSpeedWork=450"
      "\r\nTimeInJet=2.5\r\nTimeOutJet=0.75\r\n[INOUTJET]\r\nInJet=M7\r\n"
      "OutJet=M9\r\n[MINE]\r\nOther=kept\r\n";
  WriteBytes(path, old_text);
  TSettings changed = ReadSettings(path);
  changed.IdleSpeed = 9000;
  {
    FileSizeLimit limit(32);
    EXPECT_FALSE(WriteSettings(path, changed));
  }
  EXPECT_EQ(ReadBytes(path), old_text);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Parvolin.ini"}));
}

// ------------------------------------------------------ atomic file writer

struct SaveCase {
  const char* name;
  const char* target;  // relative to the test's folder
  const char* error;   // what the writer says
  bool limit_size;     // writes fail after 16 bytes
  int reason = 0;      // the system's error number the text ends with, if any
};

class AtomicWriterHostile : public ::testing::TestWithParam<SaveCase> {};

TEST_P(AtomicWriterHostile, FailsAndLeavesEverythingAsItWas) {
  const SaveCase& c = GetParam();
  TempFolder folder;
  WriteBytes(folder.File("plain"), "a regular file");
  fs::create_directory(folder.File("folder"));
  WriteBytes(folder.File("folder/inside"), "kept");
  const std::string earlier = "N1 G90\r\nN2 G1 X10 Y10\r\nN3 M30\r\n";
  WriteBytes(folder.File("part.nc"), earlier);
  const auto before = folder.Names();

  std::string error;
  const std::string program(4096, 'N');
  bool written;
  if (c.limit_size) {
    FileSizeLimit limit(16);
    written = WriteFileAtomically(folder.File(c.target), program, &error);
  } else {
    written = WriteFileAtomically(folder.File(c.target), program, &error);
  }
  EXPECT_FALSE(written);
  // What went wrong, then the system's reason where it gave one.
  EXPECT_EQ(error, c.reason == 0 ? std::string(c.error)
                                 : c.error + (": " + SystemReason(c.reason)));
  EXPECT_EQ(folder.Names(), before);
  EXPECT_EQ(ReadBytes(folder.File("part.nc")), earlier);
  EXPECT_EQ(ReadBytes(folder.File("plain")), "a regular file");
  EXPECT_EQ(ReadBytes(folder.File("folder/inside")), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Table, AtomicWriterHostile,
    ::testing::Values(
        SaveCase{"target_is_a_folder", "folder", "это папка, а не файл", false},
        SaveCase{"path_through_a_regular_file", "plain/part.nc",
                 "нельзя создать файл в этой папке", false, ENOTDIR},
        SaveCase{"missing_folder", "missing/part.nc",
                 "нельзя создать файл в этой папке", false, ENOENT},
        SaveCase{"no_file_name", "folder/", "не задано имя файла", false},
        SaveCase{"disk_full_while_writing", "part.nc", "ошибка записи", true,
                 EFBIG}),
    [](const ::testing::TestParamInfo<SaveCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace kerflow::testing
