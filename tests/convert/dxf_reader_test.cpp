// The group-pair reader: line ends, the many ways a drawing ends, padded
// codes, broken code lines and lines longer than the read buffer.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/dxf/dxf_number.h"
#include "convert/dxf/dxf_reader.h"
#include "convert/dxf/pair_cursor.h"
#include "tests/convert/convert_fixture.h"
#include "tests/support/recording_desktop.h"

namespace kerflow {
namespace {

using testing::RecordingDesktop;
using testing::TempFile;

struct ReadResult {
  std::vector<std::string> pairs;  // "code:value"
  bool failed = false;
  TConvertResult failure;  // how the cursor failed, when it did
  std::int32_t dxf_line_no = 0;
  bool shown = false;  // the cursor showed a message itself
};

// Reads pairs through the converter's cursor (two lines counted per pair)
// until a failure or `max_pairs`.
ReadResult ReadPairs(const std::string& text, int max_pairs,
                     std::size_t buffer_size = 1 << 20) {
  TempFile file(text);
  RecordingDesktop desktop;
  ReadResult r;
  TPairCursor pairs(desktop, r.dxf_line_no, buffer_size);
  EXPECT_TRUE(pairs.File().Open(file.path()));
  for (int i = 0; i < max_pairs; ++i) {
    try {
      pairs.Next();
    } catch (const TConvertFailure& failure) {
      r.failed = true;
      r.failure = failure.Result;
      break;
    }
    // The converter tests for the end before it looks at the value.
    pairs.AtEnd();
    r.pairs.push_back(std::to_string(pairs.Code()) + ":" +
                      std::string(pairs.Value()));
  }
  r.shown = !desktop.messages.empty();
  return r;
}

struct PairCase {
  const char* name;
  std::string text;
  std::vector<std::string> pairs;
};

TEST(ReadGroupPair, YieldsTrimmedPairsAndFoldsEveryEndIntoEof) {
  const PairCase cases[] = {
      {"padded code and inner blanks kept",
       "  10\n  1.5  \n  1\n A  B \t\n",
       {"10:1.5", "1:A  B", "0:EOF", "0:EOF"}},
      {"CR LF line ends",
       "10\r\n5\r\n0\r\nLINE\r\n",
       {"10:5", "0:LINE", "0:EOF"}},
      {"a lone CR is dropped from its line",
       "1\r0\n2\r5\r\n",
       {"10:25", "0:EOF"}},
      {"last line without line end", "10\n5.5", {"10:5.5", "0:EOF"}},
      {"file ends right after a code line",
       "8\nA\n0\n",
       {"8:A", "0:0", "0:EOF"}},
      {"code line then CR LF at the end", "10\r\n", {"10:10", "0:EOF"}},
      {"code 0 with an empty value", "0\n\n10\n1\n", {"0:EOF", "10:1"}},
      {"code 0 with a blank value", "0\n   \n", {"0:EOF", "0:EOF"}},
      {"a code line reading EOF", "EOF\n10\n1\n", {"0:EOF", "10:1"}},
      {"EOF is case-sensitive as a value",
       "0\neof\n0\nEOF\n",
       {"0:eof", "0:EOF", "0:EOF"}},
      {"Ctrl-Z ends the file",
       "10\nA\n\x1a"
       "20\nB\n",
       {"10:A", "0:EOF"}},
      {"Ctrl-Z inside a value line",
       "1\nAB\x1a"
       "CD\n20\nB\n",
       {"1:AB", "0:EOF"}},
      {"empty file", "", {"0:EOF", "0:EOF"}},
      {"Windows-1251 bytes are values like any other",
       "1\n\xcf\xf0\xe8\xe2\xe5\xf2\n",
       {"1:\xcf\xf0\xe8\xe2\xe5\xf2", "0:EOF"}},
  };
  for (const auto& c : cases) {
    const ReadResult r = ReadPairs(c.text, static_cast<int>(c.pairs.size()));
    EXPECT_FALSE(r.failed) << c.name;
    EXPECT_FALSE(r.shown) << c.name;
    EXPECT_EQ(r.pairs, c.pairs) << c.name;
  }
}

TEST(ReadGroupPair, BrokenCodeLineShowsTheLinesReadBeforeIt) {
  const struct {
    const char* name;
    std::string text;
    int pairs_before;
    std::string line_no;
  } cases[] = {
      {"not a number first", "SECTION\n0\n", 0, "0"},
      {"binary drawing", std::string("AutoCAD Binary DXF\r\n\x1a\0", 23), 0,
       "0"},
      {"empty code line after two pairs", "0\nSECTION\n2\nHEADER\n\n0\n", 2,
       "4"},
      {"blank code line", "0\nSECTION\n   \nX\n", 1, "2"},
      {"real number as a code", "0\nSECTION\n10.0\n5\n", 1, "2"},
      {"code beyond 32 bits", "2147483648\n5\n", 0, "0"},
      {"lines out of step", "0\nLINE\n10\n\n1.5\n20\n", 2, "4"},
  };
  for (const auto& c : cases) {
    const ReadResult r = ReadPairs(c.text, 10);
    EXPECT_TRUE(r.failed) << c.name;
    EXPECT_EQ(static_cast<int>(r.pairs.size()), c.pairs_before) << c.name;
    // The converter shows the message; the cursor only returns it.
    EXPECT_FALSE(r.shown) << c.name;
    EXPECT_EQ(r.failure.Status, TConvertStatus::kBrokenFormat) << c.name;
    EXPECT_EQ(r.failure.Message,
              "Нарушен формат файла *.dxf\n\rНомер строки = " + c.line_no)
        << c.name;
    EXPECT_EQ(std::to_string(r.failure.LineNo), c.line_no) << c.name;
    EXPECT_EQ(std::to_string(r.dxf_line_no), c.line_no) << c.name;
  }
}

TEST(ReadGroupPair, LinesLongerThanTheBufferReadTheSame) {
  std::string long_value(5000, 'x');
  long_value[2500] = ' ';
  const std::string text = "  0\r\nSECTION\r\n  2\nENTITIES\n1\n" + long_value +
                           "\r\n1\r\n\r\n  10\r\n  -12.5\r\n0\r\nEOF";
  const ReadResult whole = ReadPairs(text, 8);
  ASSERT_FALSE(whole.failed);
  ASSERT_EQ(whole.pairs.size(), 8u);
  EXPECT_EQ(whole.pairs[2], "1:" + long_value);
  EXPECT_EQ(whole.pairs[3], "1:");
  EXPECT_EQ(whole.pairs[4], "10:-12.5");
  EXPECT_EQ(whole.pairs[5], "0:EOF");
  for (std::size_t size : {1u, 2u, 3u, 5u, 7u, 64u, 4999u, 5001u}) {
    EXPECT_EQ(ReadPairs(text, 8, size).pairs, whole.pairs) << size;
  }
}

// `count` lines of 0 to 40 characters, LF and CR LF ended, the last one
// without an end.
std::string ManyLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += std::string(static_cast<std::size_t>(i * 7 % 41), 'x');
    if (i + 1 < count) text += i % 3 == 0 ? "\r\n" : "\n";
  }
  return text;
}

TEST(DxfTextFile, CountsLinesAsTheyAreRead) {
  const struct {
    std::string text;
    std::int64_t lines;
  } cases[] = {{"", 0},
               {"a", 1},
               {"a\nb", 2},
               {"a\nb\n", 2},
               {"a\r\nb\r\n", 2},
               {"a\n\n", 2},
               {"a\n\r", 2},
               {"a\rb\r", 1},
               {"a\nb\x1a\nc\n", 2},
               {"\x1a"
                "a\n",
                0},
               {"a\n\x1a", 1},
               // Long runs, counted many bytes at a time: nothing but line
               // ends (more than 255 to a byte position), and lines of
               // every length.
               {std::string(20000, '\n'), 20000},
               {ManyLines(3000), 3000}};
  for (const auto& c : cases) {
    for (std::size_t size : {1u, 3u, 1024u, 1u << 16}) {
      TempFile file(c.text);
      DxfTextFile dxf(size);
      ASSERT_TRUE(dxf.Open(file.path()));
      std::int64_t count = -1;
      int calls = 0;
      ASSERT_TRUE(dxf.CountLines(count, [&] { ++calls; }));
      EXPECT_EQ(count, c.lines) << '"' << c.text << "\" buffer " << size;
      EXPECT_EQ(calls, c.lines);
    }
  }
}

// The reading thread parses the values ahead, guessing which lines are
// values: a code line reading "EOF" has none after it. Whatever the guess,
// each value reads as the number its own text parses to.
TEST(ReadGroupPair, ValuesParsedAheadAreThoseOfTheirOwnLines) {
  const std::string text =
      "  0\r\nSECTION\r\n 10\r\n  -12.5 \r\nEOF\r\n 20\r\n9.525\r\n"
      " 40\r\n1e400\r\n 42\r\n0.41421356237309503\r\n  8\r\nCUT\r\n"
      " 50\r\n12,5\r\n 0\r\n\r\n 11\r\n3\r\r\n 21\r\n77\r\n 30";
  for (std::size_t size : {1u, 2u, 3u, 5u, 8u, 13u, 64u, 1u << 18}) {
    SCOPED_TRACE(size);
    TempFile file(text);
    DxfTextFile dxf(size);
    ASSERT_TRUE(dxf.Open(file.path()));
    GroupPairReader reader(dxf);
    std::vector<std::string> pairs;
    for (int i = 0; i < 14; ++i) {
      std::int32_t code = -1;
      std::string_view value;
      ASSERT_EQ(reader.ReadGroupPair(code, value), TPairRead::kRead);
      double ahead = -1;
      double own = -2;
      const bool ahead_ok = reader.ValueNumber(value, ahead);
      const bool own_ok = ParseDxfNumber(value, own);
      ASSERT_EQ(ahead_ok, own_ok) << value;
      if (own_ok) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ahead),
                  std::bit_cast<std::uint64_t>(own))
            << value;
      }
      pairs.push_back(std::to_string(code) + ":" + std::string(value));
      dxf.AtEnd();
    }
    const std::vector<std::string> expected = {
        "0:SECTION", "10:-12.5", "0:EOF",
        "20:9.525",  "40:1e400", "42:0.41421356237309503",
        "8:CUT",     "50:12,5",  "0:EOF",
        "11:3",      "21:77",    "30:30",
        "0:EOF",     "0:EOF"};
    EXPECT_EQ(pairs, expected);
  }
}

// Lines of every length end at every place of the eight-byte words that the
// line ends are looked for in, and of the read blocks.
TEST(DxfTextFile, LineEndsAtEveryPlace) {
  std::string text;
  std::vector<std::string> lines;
  for (int length = 0; length <= 19; ++length) {
    std::string line(static_cast<std::size_t>(length), 'a');
    for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] += i;
    lines.push_back(line);
    text += line + (length % 3 == 0 ? "\r\n" : "\n");
  }
  for (std::size_t size : {1u, 7u, 8u, 9u, 31u, 1u << 18}) {
    TempFile file(text);
    DxfTextFile dxf(size);
    ASSERT_TRUE(dxf.Open(file.path()));
    std::vector<std::string> read;
    while (!dxf.AtEnd()) {
      std::string_view line;
      ASSERT_TRUE(dxf.ReadLine(line));
      read.emplace_back(line);
    }
    EXPECT_EQ(read, lines) << size;
  }
}

// A file that cannot be read (a folder) is not at its end: its first line
// fails.
TEST(DxfTextFile, ReadErrorIsNotTheEnd) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  DxfTextFile dxf(64);
  if (!dxf.Open(folder)) GTEST_SKIP() << "a folder does not open here";
  EXPECT_FALSE(dxf.AtEnd());
  std::string_view line;
  EXPECT_FALSE(dxf.ReadLine(line));
  EXPECT_FALSE(dxf.AtEnd());
}

}  // namespace
}  // namespace kerflow
