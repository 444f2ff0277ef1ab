// The trace file: 69-byte packed little-endian records, finalised in place.
#include "trace/trace_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/support/record_sink.h"
#include "tests/support/temp_folder.h"

namespace kerflow {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// Writes two upper-case hex digits per byte in file order, separated by blanks, so little-endian
// fields read lowest byte first.
std::string Hex(const std::string& bytes, std::size_t from, std::size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = from; i < from + n; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (i > from) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Makes one record with the given line number and the same speed at start, middle and end.
TMotionStep Step(int line, double speed) {
  TMotionStep s;
  s.LineNo = line;
  s.StartSpeed = speed;
  s.Speed = speed;
  s.EndSpeed = speed;
  return s;
}

// The offsets add up to 69 bytes with no padding: three 4-byte integers, a 1-byte jet, and seven
// 8-byte doubles from offset 13. Finalise zeroes the first record's StartSpeed and the last
// record's EndSpeed, so a lone record has both zeroed while Speed keeps -1230.
TEST(TraceFile, RecordLayoutByteByByte) {
  TempFolder folder;
  const std::string path = TraceFilePath(folder.Folder());
  EXPECT_EQ(path, folder.Folder() + "_Parvolin.$$$");
  TTraceFile file;
  ASSERT_TRUE(file.Create(path));
  TMotionStep s;
  s.BlockNumber = 0x01020304;
  s.Contour = -2;
  s.LineNo = 300;
  s.Jet = -1;
  s.StartX = 1.5;
  s.StartY = -2.0;
  s.EndX = 10.0;
  s.EndY = 0.0;
  s.StartSpeed = 100.0;
  s.Speed = -1230.0;
  s.EndSpeed = 100.0;
  ASSERT_TRUE(file.Append(s));
  ASSERT_EQ(file.Finalise(), TTraceFile::TFinalise::kDone);
  file.Close();

  const std::string bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 69u);
  EXPECT_EQ(Hex(bytes, 0, 4), "04 03 02 01");               // BlockNumber
  EXPECT_EQ(Hex(bytes, 4, 4), "FE FF FF FF");               // Contour -2
  EXPECT_EQ(Hex(bytes, 8, 4), "2C 01 00 00");               // LineNo 300
  EXPECT_EQ(Hex(bytes, 12, 1), "FF");                       // Jet off
  EXPECT_EQ(Hex(bytes, 13, 8), "00 00 00 00 00 00 F8 3F");  // StartX 1.5
  EXPECT_EQ(Hex(bytes, 21, 8), "00 00 00 00 00 00 00 C0");  // StartY -2
  EXPECT_EQ(Hex(bytes, 29, 8), "00 00 00 00 00 00 24 40");  // EndX 10
  EXPECT_EQ(Hex(bytes, 37, 8), "00 00 00 00 00 00 00 00");  // EndY 0
  // The only record is the first and the last: both speeds at rest.
  EXPECT_EQ(Hex(bytes, 45, 8), "00 00 00 00 00 00 00 00");  // StartSpeed
  EXPECT_EQ(Hex(bytes, 53, 8), "00 00 00 00 00 38 93 C0");  // Speed -1230
  EXPECT_EQ(Hex(bytes, 61, 8), "00 00 00 00 00 00 00 00");  // EndSpeed
}

// Reading back checks that only record 1's StartSpeed and record 10000's EndSpeed became 0, and
// that the file holds exactly 69 bytes per record.
TEST(TraceFile, FinaliseTouchesOnlyTheFirstAndLastRecords) {
  TempFolder folder;
  const std::string path = TraceFilePath(folder.Folder());
  TTraceFile file;
  ASSERT_TRUE(file.Create(path));
  // Enough records to pass through the write buffer more than once.
  const int count = 10000;
  for (int i = 1; i <= count; ++i) ASSERT_TRUE(file.Append(Step(i, 10.0)));
  ASSERT_EQ(file.Finalise(), TTraceFile::TFinalise::kDone);

  std::int64_t records = 0;
  ASSERT_TRUE(file.StartReadBack(records));
  EXPECT_EQ(records, count);
  for (int i = 1; i <= count; ++i) {
    ASSERT_EQ(file.ReadNext(), TTraceFile::TRead::kRecord) << i;
    const TMotionStep& s = file.TraceStep;
    ASSERT_EQ(Val(s.LineNo), i);
    EXPECT_EQ(Val(s.StartSpeed), i == 1 ? 0.0 : 10.0);
    EXPECT_EQ(Val(s.Speed), 10.0);
    EXPECT_EQ(Val(s.EndSpeed), i == count ? 0.0 : 10.0);
  }
  EXPECT_EQ(file.ReadNext(), TTraceFile::TRead::kEnd);
  file.Close();
  EXPECT_EQ(std::filesystem::file_size(path), 69u * count);

  DeleteTraceFile(path);
  EXPECT_FALSE(std::filesystem::exists(path));
  DeleteTraceFile(path);  // already gone: nothing happens
}

// With no records Finalise reports kEmpty, yet reading back still works: a count of 0 and kEnd at
// once.
TEST(TraceFile, EmptyTraceHasNothingToFinalise) {
  TempFolder folder;
  TTraceFile file;
  ASSERT_TRUE(file.Create(TraceFilePath(folder.Folder())));
  EXPECT_EQ(file.Finalise(), TTraceFile::TFinalise::kEmpty);
  std::int64_t records = -1;
  ASSERT_TRUE(file.StartReadBack(records));
  EXPECT_EQ(records, 0);
  EXPECT_EQ(file.ReadNext(), TTraceFile::TRead::kEnd);
}

// An earlier trace is written over in place: whatever it was, longer or
// shorter, the file ends as the new trace alone, when finalised, read back
// or closed unfinished.
TEST(TraceFile, CreateReplacesAnEarlierFile) {
  // Each case first traces into a file of its own for the expected bytes. It then fills the trace
  // path with earlier 0x7F bytes and traces the same records over them. The result must be exactly
  // 69 bytes per record and equal the fresh file, even over 1000 earlier bytes, which are not
  // whole records.
  enum class TEnd { kFinalise, kReadBack, kClose };
  struct Case {
    const char* name;
    std::size_t earlier_bytes;
    int records;
    TEnd end;
  };
  const Case cases[] = {
      {"longer earlier trace", 10000 * 69, 3, TEnd::kFinalise},
      {"shorter earlier trace", 2 * 69, 5000, TEnd::kFinalise},
      {"earlier bytes not whole records", 1000, 1, TEnd::kFinalise},
      {"nothing traced over an earlier one", 5 * 69, 0, TEnd::kFinalise},
      {"read back without finalising", 300 * 69, 7, TEnd::kReadBack},
      {"closed unfinished", 300 * 69, 7, TEnd::kClose},
  };
  // Traces the case's records into `path` and ends as the case says.
  const auto trace = [](const Case& c, const std::string& path) {
    TTraceFile file;
    ASSERT_TRUE(file.Create(path));
    for (int i = 1; i <= c.records; ++i) ASSERT_TRUE(file.Append(Step(i, 1.0)));
    if (c.end == TEnd::kFinalise) {
      EXPECT_EQ(file.Finalise(), c.records == 0 ? TTraceFile::TFinalise::kEmpty
                                                : TTraceFile::TFinalise::kDone);
    }
    // kClose skips both Finalise and the read-back, so the file is left only by `file` going out
    // of scope at the end of the lambda.
    if (c.end != TEnd::kClose) {
      std::int64_t count = -1;
      ASSERT_TRUE(file.StartReadBack(count));
      // The count is the number of records appended, not the earlier file's length.
      EXPECT_EQ(count, c.records);
      int read = 0;
      while (file.ReadNext() == TTraceFile::TRead::kRecord) {
        // Records come back in append order, with nothing of the earlier file between them.
        ASSERT_EQ(Val(file.TraceStep.LineNo), ++read);
      }
      EXPECT_EQ(read, c.records);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string fresh = folder.Folder() + "fresh.$$$";
    trace(c, fresh);
    const std::string path = TraceFilePath(folder.Folder());
    {
      // The earlier file goes into the real trace path after the fresh trace is made, and it
      // closes at the end of this block before the trace reopens it.
      std::ofstream earlier(path, std::ios::binary);
      earlier << std::string(c.earlier_bytes, '\x7f');
    }
    trace(c, path);
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size(), 69u * static_cast<std::size_t>(c.records));
    EXPECT_TRUE(bytes == ReadBytes(fresh));
  }
}

// Create fails when the folder does not exist and leaves the file closed, so an Append afterwards
// fails too.
TEST(TraceFile, CreateFailsInAMissingFolder) {
  TempFolder folder;
  TTraceFile file;
  EXPECT_FALSE(file.Create(folder.Folder() + "no/such/" + kTraceFileName));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Append(Step(1, 1.0)));
}

}  // namespace
}  // namespace kerflow
