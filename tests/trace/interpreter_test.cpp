// The interpreter's words, read by plain substring tests in a fixed order.
#include "trace/interpreter.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "trace/number_words.h"

namespace kerflow {
namespace {

// Writes the shortest text that reads back as the same double, so logs compare exactly; for
// example the radius sqrt(8) logs as 2.8284271247461903.
std::string Num(double v) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// Writes every move it is told as one line of text.
class LoggingSink final : public TMotionSink {
 public:
  // Each move becomes one string: a kind, the move's info, then start>end. Every call succeeds, so
  // the interpreter never sees a failed write.
  bool StraightMove(const TMoveInfo& i, double x0, double y0, double x1,
                    double y1) override {
    Log.push_back("S " + Info(i) + " " + Num(x0) + "," + Num(y0) + ">" +
                  Num(x1) + "," + Num(y1));
    return true;
  }
  bool Dwell(const TMoveInfo& i, std::int32_t p) override {
    Log.push_back("D " + Info(i) + " P" + std::to_string(p));
    return true;
  }
  // The motion number is part of the kind, so a clockwise arc logs as A2 and a counter-clockwise
  // one as A3, followed by centre and radius.
  int ArcMove(const TMoveInfo& i, int motion, double r, double x0, double y0,
              double x1, double y1, double cx, double cy) override {
    std::string text = "A";
    text += std::to_string(motion);
    Log.push_back(text + " " + Info(i) + " " + Num(x0) + "," + Num(y0) + ">" +
                  Num(x1) + "," + Num(y1) + " C" + Num(cx) + "," + Num(cy) +
                  " R" + Num(r));
    return 1;
  }
  // Writes block number, jet, contour counter, 1-based line number and feed, in the order the
  // expected strings of kCases spell them.
  static std::string Info(const TMoveInfo& i) {
    std::string text;
    text += 'N';
    text += std::to_string(i.BlockNumber);
    text += " J";
    text += std::to_string(i.Jet);
    text += " K";
    text += std::to_string(i.Contour);
    text += " L";
    text += std::to_string(i.LineNo);
    text += " F";
    text += Num(i.Feed);
    return text;
  }
  std::vector<std::string> Log;
};

struct InterpreterCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> moves;  // what the sink is told, in order
  std::size_t lines_read;          // lines read until the end (or all)
  // These are the final Jet(), 1 after an on word and -1 at the start or after an off word, and
  // the final ContourCounter().
  int jet;
  int contour;
};

// Feed starts at the working speed, 600.
const InterpreterCase kCases[] = {
    {"M20 to M29 and longer M2 words end the program",
     {"G1 X1 Y1", "M21 X5 Y5", "G1 X9 Y9"},
     {"S N0 J-1 K0 L1 F600 0,0>1,1"},
     2,
     -1,
     0},
    {"M300 ends the program", {"M300", "X1"}, {}, 1, -1, 0},
    {"M02 ends the program", {"N7 M02 X4"}, {}, 1, -1, 0},
    {"M30 ends before the M3 test", {"N10 M30"}, {}, 1, -1, 0},
    {"M31 to M39 switch the jet on, M50 off",
     {"M31", "M50", "M39"},
     {},
     3,
     1,
     2},
    {"M3 and M03 on one line count twice", {"M3 M03"}, {}, 1, 1, 2},
    {"jet on and off on one line: off, but counted",
     {"M3 M5 X1"},
     {"S N0 J-1 K1 L1 F600 0,0>1,0"},
     1,
     -1,
     1},
    {"G40 with P is a dwell, G04 is not",
     {"G40 P100", "G49 P7", "G04 P100", "G4"},
     {"D N0 J-1 K0 L1 F600 P100", "D N0 J-1 K0 L2 F600 P7"},
     4,
     -1,
     0},
    {"P1.5 dwells 0 ms and negative P is still told",
     {"G4 P1.5", "G4 P-20"},
     {"D N0 J-1 K0 L1 F600 P0", "D N0 J-1 K0 L2 F600 P-20"},
     2,
     -1,
     0},
    {"dwell before the move on one line",
     {"N5 G4 P300 X2 Y3"},
     {"D N5 J-1 K0 L1 F600 P300", "S N5 J-1 K0 L1 F600 0,0>2,3"},
     1,
     -1,
     0},
    {"G17 and G10 select straight motion, G21 a clockwise arc",
     {"G21 X10 Y0 I5 J0", "G3 X0 Y0 I5 J0", "G17 X3 Y0", "G3 X0 Y0 I1",
      "G10 X1 Y1"},
     {"A2 N0 J-1 K0 L1 F600 0,0>10,0 C5,0 R5",
      "A3 N0 J-1 K0 L2 F600 10,0>0,0 C5,0 R5", "S N0 J-1 K0 L3 F600 0,0>3,0",
      "A3 N0 J-1 K0 L4 F600 3,0>0,0 C1,0 R1", "S N0 J-1 K0 L5 F600 0,0>1,1"},
     5,
     -1,
     0},
    {"later G words win: G1 G2 G3 on one line is counter-clockwise",
     {"G3 G2 G1 X1 Y0 I2"},
     {"A3 N0 J-1 K0 L1 F600 0,0>1,0 C2,0 R1"},
     1,
     -1,
     0},
    {"arcs are not modal; G0 keeps the current motion",
     {"G2 X2 Y0 I1 J0", "X4", "G0 X5 Y5"},
     {"A2 N0 J-1 K0 L1 F600 0,0>2,0 C1,0 R1", "S N0 J-1 K0 L2 F600 2,0>4,0",
      "S N0 J-1 K0 L3 F600 4,0>5,5"},
     3,
     -1,
     0},
    {"G words on a line without coordinates are not looked at",
     {"G2", "X1"},
     {"S N0 J-1 K0 L2 F600 0,0>1,0"},
     2,
     -1,
     0},
    {"a missing centre word keeps the previous centre in absolute mode",
     {"G3 X0 Y10 I0 J5", "G3 X20 Y5 I10", "G2 X0 Y0 J0"},
     {"A3 N0 J-1 K0 L1 F600 0,0>0,10 C0,5 R5",
      "A3 N0 J-1 K0 L2 F600 0,10>20,5 C10,5 R10",
      "A2 N0 J-1 K0 L3 F600 20,5>0,0 C10,0 R10"},
     3,
     -1,
     0},
    {"incremental centre: current point plus the words, a missing one 0",
     {"G91", "X10 Y10", "G3 X5 I2", "G2 X1 Y1 I-1 J3"},
     {"S N0 J-1 K0 L2 F600 0,0>10,10",
      "A3 N0 J-1 K0 L3 F600 10,10>15,10 C12,10 R3",
      "A2 N0 J-1 K0 L4 F600 15,10>16,11 C14,13 R2.8284271247461903"},
     4,
     -1,
     0},
    {"G91 with X only moves along X; G91 wins over G90 on one line",
     {"G1 X3 Y4", "G91 X10", "G91 G90 X1 Y1"},
     {"S N0 J-1 K0 L1 F600 0,0>3,4", "S N0 J-1 K0 L2 F600 3,4>13,4",
      "S N0 J-1 K0 L3 F600 13,4>14,5"},
     3,
     -1,
     0},
    {"lower-case words are not words", {"g1 x5 y5 m30"}, {}, 1, -1, 0},
    {"a blank after the letter reads 0, a comma ends the number",
     {"X 5 Y1,5"},
     {"S N0 J-1 K0 L1 F600 0,0>0,1"},
     1,
     -1,
     0},
    {"an F in a comment sets the feed to 0",
     {"G1 X1 (FAST)"},
     {"S N0 J-1 K0 L1 F0 0,0>1,0"},
     1,
     -1,
     0},
    {"only the first occurrence of a letter counts",
     {"X10 Y2 X20"},
     {"S N0 J-1 K0 L1 F600 0,0>10,2"},
     1,
     -1,
     0},
    {"a block number with a decimal point reads 0",
     {"N12 X1", "N1.5 X2"},
     {"S N12 J-1 K0 L1 F600 0,0>1,0", "S N0 J-1 K0 L2 F600 1,0>2,0"},
     2,
     -1,
     0},
    {"M2 with coordinates is not traced", {"G1 X5 Y5 M2"}, {}, 1, -1, 0},
    {"the converter's header sets the feed and N1 and nothing else",
     {"N1 G17 G40 G21 G71 G90 G94 G49 G61 F6000", "X1"},
     {"S N1 J-1 K0 L2 F6000 0,0>1,0"},
     2,
     -1,
     0},
    {"X-. reads as 0 and a lone sign too",
     {"X5 Y5", "X-. Y+"},
     {"S N0 J-1 K0 L1 F600 0,0>5,5", "S N0 J-1 K0 L2 F600 5,5>0,0"},
     2,
     -1,
     0},
};

// Each case runs on a fresh interpreter at working speed 600 and passes 0-based indices, which the
// log shows as L1, L2 and so on. Reading stops at the first kEnd, and that line still counts as
// read.
TEST(Interpreter, SubstringCases) {
  for (const InterpreterCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TInterpreter interpreter(600);
    LoggingSink sink;
    std::size_t read = 0;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      ++read;
      if (interpreter.InterpretLine(c.lines[i], i, sink) == TLineResult::kEnd) {
        break;
      }
    }
    EXPECT_EQ(sink.Log, c.moves);
    EXPECT_EQ(read, c.lines_read);
    EXPECT_EQ(interpreter.Jet(), c.jet);
    EXPECT_EQ(interpreter.ContourCounter(), c.contour);
  }
}

// The sink rejects every write. A straight move and a failing dwell both give kWriteFailed, and an
// arc whose ArcMove returns 0 gives kArcWriteFailed.
TEST(Interpreter, FailedRecordsStopTheLine) {
  class FailingSink final : public TMotionSink {
   public:
    bool StraightMove(const TMoveInfo&, double, double, double,
                      double) override {
      return false;
    }
    bool Dwell(const TMoveInfo&, std::int32_t) override { return false; }
    int ArcMove(const TMoveInfo&, int, double, double, double, double, double,
                double, double) override {
      return 0;
    }
  } sink;
  TInterpreter interpreter(600);
  EXPECT_EQ(interpreter.InterpretLine("X1", 0, sink),
            TLineResult::kWriteFailed);
  EXPECT_EQ(interpreter.InterpretLine("G4 P5 X1", 0, sink),
            TLineResult::kWriteFailed);
  EXPECT_EQ(interpreter.InterpretLine("G3 X1 I3", 0, sink),
            TLineResult::kArcWriteFailed);
}

struct NumberCase {
  const char* text;  // the letter is the first character
  std::int32_t as_int;
  double as_real;
};

// The number is the run of sign, digit and point characters after the letter. A run that is not
// one valid number (1-2, --1, 1.2.3) reads 0, as do an empty run and a lone sign or point. The
// integer value is 0 when the run has a point or leaves the int32 range, while the real value
// keeps it. A comma or e ends the run.
TEST(NumberWords, ReadTheRunOfNumberCharacters) {
  const NumberCase cases[] = {
      {"X10", 10, 10.0},
      {"X-7", -7, -7.0},
      {"X+7", 7, 7.0},
      {"X.5", 0, 0.5},
      {"X5.", 0, 5.0},
      {"X-.25", 0, -0.25},
      {"X12.34Y", 0, 12.34},
      {"X", 0, 0.0},
      {"X ", 0, 0.0},
      {"X-", 0, 0.0},
      {"X+", 0, 0.0},
      {"X.", 0, 0.0},
      {"X-.", 0, 0.0},
      {"X1-2", 0, 0.0},
      {"X--1", 0, 0.0},
      {"X+-1", 0, 0.0},
      {"X1.2.3", 0, 0.0},
      {"X1,5", 1, 1.0},
      {"X1e5", 1, 1.0},
      {"X 5", 0, 0.0},
      {"X2147483647", 2147483647, 2147483647.0},
      {"X-2147483648", INT32_MIN, -2147483648.0},
      {"X2147483648", 0, 2147483648.0},
      {"X-2147483649", 0, -2147483649.0},
      {"X99999999999999999999", 0, 1e20},
      {"X0.1", 0, 0.1},
      {"X9.525", 0, 9.525},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string_view line(c.text);
    EXPECT_EQ(WordIntValue(line, 1, line.size()), c.as_int);
    EXPECT_EQ(WordRealValue(line, 1, line.size()), c.as_real);
  }
  EXPECT_TRUE(IsNumberChar('+'));
  EXPECT_TRUE(IsNumberChar('7'));
  EXPECT_FALSE(IsNumberChar(','));
  EXPECT_FALSE(IsNumberChar('e'));
  EXPECT_FALSE(IsNumberChar(' '));
}

TEST(NumberWords, LengthLimitsTheScanAndLongLinesDoNotWrap) {
  // The third argument bounds the scan, so only 123 of 12345 is read.
  EXPECT_EQ(WordIntValue("X12345", 1, 3), 123);
  // A letter beyond position 255 on a line of more than 255 characters.
  std::string line(300, ' ');
  line += "X1234.5";
  line += std::string(10, ' ');
  // The start is 301, the index just past the X.
  EXPECT_EQ(WordRealValue(line, 301, line.size()), 1234.5);
  // Digits running on past 256 characters still form one number.
  std::string digits = "X" + std::string(299, '0') + "42";
  EXPECT_EQ(WordIntValue(digits, 1, digits.size()), 42);
  EXPECT_EQ(WordRealValue(digits, 1, digits.size()), 42.0);
  // A position at or past the end reads an empty number.
  EXPECT_EQ(WordRealValue("X", 1, 1), 0.0);
  // Start 7 lies past the bound 2, so nothing is scanned and the value is 0.
  EXPECT_EQ(WordRealValue("X5", 7, 2), 0.0);
}

// The interpreter finds all words in one pass; this reads a line the way
// the rules are written, one substring search per test, in their order.
class ReferenceInterpreter {
 public:
  // Each rule is a substring test over the whole line, so a word also matches inside longer ones:
  // M2 catches M20 to M29 and longer words, M3 catches M31 to M39, M5 catches M50 and G4 catches
  // G40 to G49. The first occurrence of a letter supplies its value. State carries over between
  // calls.
  TLineResult InterpretLine(std::string_view line, std::size_t index,
                            TMotionSink& sink) {
    auto has = [&](std::string_view word) {
      return line.find(word) != std::string_view::npos;
    };
    auto real_after = [&](char letter, double& value) {
      const std::size_t at = line.find(letter);
      if (at == std::string_view::npos) return false;
      value = WordRealValue(line, at + 1, line.size());
      return true;
    };
    // End words win over the rest of the line, so M2 with coordinates traces nothing. M30 must end
    // here, because it also contains M3.
    if (has("M2") || has("M02") || has("M30")) return TLineResult::kEnd;
    if (has("G90")) absolute_ = true;
    if (has("G91")) absolute_ = false;
    // Each test counts at most once per line, but M3 and M03 are separate tests, so a line with
    // both adds 2 to the contour. The off tests come later, so a line with on and off words ends
    // with the jet off yet still counted.
    if (has("M3")) jet_ = 1, ++contour_;
    if (has("M03")) jet_ = 1, ++contour_;
    if (has("M5")) jet_ = -1;
    if (has("M05")) jet_ = -1;
    // F is found anywhere, so (FAST) puts A after the F and sets the feed to 0. With no F the feed
    // keeps its value.
    real_after('F', feed_);
    // A block number with a point reads 0 through the integer parse. With no N the previous block
    // number stays.
    if (const std::size_t at = line.find('N'); at != std::string_view::npos) {
      block_ = WordIntValue(line, at + 1, line.size());
    }
    // The info is built before any motion, so a dwell and a move on the same line share block,
    // jet, contour, line number and feed.
    TMoveInfo info{block_, jet_, contour_, static_cast<std::int32_t>(index + 1),
                   feed_};
    // G04 contains no G4 and never dwells, and G4 without P dwells nothing. The result is not
    // checked because the sink compared against this reference always succeeds.
    if (has("G4")) {
      if (const std::size_t at = line.find('P'); at != std::string_view::npos) {
        sink.Dwell(info, WordIntValue(line, at + 1, line.size()));
      }
    }
    double x = 0, y = 0;
    const bool has_x = real_after('X', x);
    const bool has_y = real_after('Y', y);
    // A line with neither X nor Y ends here, before any G word is read, so a lone G2 leaves the
    // motion unchanged.
    if (!has_x && !has_y) return TLineResult::kNext;
    // Absolute mode takes the word as the target and incremental mode adds it to the current
    // point. A missing axis stays put, so G91 X10 from (3, 4) goes to (13, 4).
    const double tx = has_x ? (absolute_ ? x : cur_x_ + x) : cur_x_;
    const double ty = has_y ? (absolute_ ? y : cur_y_ + y) : cur_y_;
    // Later tests override earlier ones, so on one line G3 beats G2, which beats G1. G17 and G10
    // read as G1 and G21 reads as G2, while G0 matches none and keeps the current motion.
    if (has("G1") || has("G01")) motion_ = 1;
    if (has("G2") || has("G02")) motion_ = 2;
    if (has("G3") || has("G03")) motion_ = 3;
    if (motion_ == 1) {
      sink.StraightMove(info, cur_x_, cur_y_, tx, ty);
    } else {
      double i = 0, j = 0;
      const bool has_i = real_after('I', i);
      const bool has_j = real_after('J', j);
      if (absolute_) {
        if (has_i) cx_ = i;
        if (has_j) cy_ = j;
      } else {
        cx_ = cur_x_ + i;
        cy_ = cur_y_ + j;
      }
      // The radius runs from the end point to the centre: from (16, 11) to (14, 13) it is sqrt(8).
      const double dx = tx - cx_, dy = ty - cy_;
      sink.ArcMove(info, motion_, std::sqrt(dx * dx + dy * dy), cur_x_, cur_y_,
                   tx, ty, cx_, cy_);
      // Arcs are not modal: after each arc the motion goes back to straight.
      motion_ = 1;
    }
    cur_x_ = tx;
    cur_y_ = ty;
    return TLineResult::kNext;
  }

 private:
  // These start values match a fresh TInterpreter(600): absolute mode, jet off, contour and block
  // 0, feed 600, straight motion at the origin.
  bool absolute_ = true;
  std::int32_t jet_ = -1, contour_ = 0, block_ = 0;
  double feed_ = 600;
  int motion_ = 1;
  double cur_x_ = 0, cur_y_ = 0, cx_ = 0, cy_ = 0;
};

// The fixed seed makes the 300 programs of 40 lines the same on every run. Pieces glued together
// merge into longer words (M3 then 0 gives M30), and both interpreters must agree after every
// line.
TEST(Interpreter, OnePassReadsAsTheSubstringRules) {
  // Pieces that make and break words: every word, words run together,
  // letters without numbers, and numbers of many shapes.
  const char* const pieces[] = {
      "M2",  "M02", "M30", "M3",  "M03", "M5",  "M05", "M20",    "M300", "M",
      "G90", "G91", "G1",  "G01", "G2",  "G02", "G3",  "G03",    "G4",   "G40",
      "G21", "G0",  "G9",  "G",   "X",   "Y",   "I",   "J",      "F",    "N",
      "P",   "1",   "2.5", "-3",  ".",   "0",   "+7",  "12.345", "-.5",  " ",
      " ",   " ",   "x",   "m3",  "E",   "O"};
  std::mt19937 random(1234);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(0, 14);
  for (int program = 0; program < 300; ++program) {
    std::vector<std::string> lines;
    for (int n = 0; n < 40; ++n) {
      std::string line;
      for (int k = length(random); k > 0; --k) line += pieces[piece(random)];
      lines.push_back(line);
    }
    TInterpreter fast(600);
    ReferenceInterpreter rules;
    LoggingSink fast_log;
    LoggingSink rules_log;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const TLineResult a = fast.InterpretLine(lines[i], i, fast_log);
      const TLineResult b = rules.InterpretLine(lines[i], i, rules_log);
      ASSERT_EQ(a, b) << lines[i];
      ASSERT_EQ(fast_log.Log, rules_log.Log) << lines[i];
      if (a == TLineResult::kEnd) break;
    }
  }
}

// Short decimals take a quicker way to their double than the general parse;
// both must give the same bits.
TEST(NumberWords, RealValuesAreTheNearestDoubles) {
  std::mt19937_64 random(99);
  std::uniform_int_distribution<int> digits(1, 24);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    const int count = digits(random);
    // The point may come before the first digit or after the last. At the last place it is never
    // written, so the number is whole.
    const int point = std::uniform_int_distribution<int>(0, count)(random);
    for (int i = 0; i < count; ++i) {
      if (i == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    // Numbers about 2^53 as integers, with fractions.
    if (n % 7 == 0) {
      // These are 16-digit values near 9.007e15, where neighbouring doubles are 1 or 2 apart, so
      // the .5 must be rounded away.
      text = "900719925474";
      for (int i = 0; i < 4; ++i)
        text += static_cast<char>('0' + digit(random));
      text += ".5";
    }
    double expected = 0;
    // from_chars in fixed format gives the nearest double, which is the expected value.
    std::from_chars(text.data(), text.data() + text.size(), expected,
                    std::chars_format::fixed);
    const std::string line = "X-" + text;
    // Comparing bits also tells -0.0 from 0.0, and an all-zero number with its minus sign must
    // give -0.0.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(WordRealValue(line, 1, line.size())),
              std::bit_cast<std::uint64_t>(-expected))
        << line;
  }
}

}  // namespace
}  // namespace kerflow

namespace kerflow {
namespace {

// A machine lit by other words than M3/M5 is traced with its cuts: the
// configured words, trimmed, count besides the standard ones, which need no
// configuring.
TEST(Interpreter, ConfiguredJetWords) {
  // Blanks around a configured word are trimmed. A configured standard word such as M03 is not
  // counted twice, and an empty or blank word never matches. A line with both words ends with the
  // jet off but its contour counted.
  struct Case {
    const char* name;
    const char* on_word;
    const char* off_word;
    std::vector<std::string> lines;
    std::vector<std::string> moves;
  };
  const Case cases[] = {
      {"M7 and M8 light and put out the jet",
       " M7",
       "M8 ",
       {"N1 M7", "N2 G1 X5", "N3 M8", "N4 G1 X0"},
       {"S N2 J1 K1 L2 F600 0,0>5,0", "S N4 J-1 K1 L4 F600 5,0>0,0"}},
      {"the standard words still count with others configured",
       "M7",
       "M8",
       {"N1 M3", "N2 G1 X5", "N3 M05", "N4 G1 X0"},
       {"S N2 J1 K1 L2 F600 0,0>5,0", "S N4 J-1 K1 L4 F600 5,0>0,0"}},
      {"the standard words configured are not counted twice",
       " M03 ",
       "M5",
       {"N1 M03", "N2 G1 X5"},
       {"S N2 J1 K1 L2 F600 0,0>5,0"}},
      {"an empty word matches nothing",
       "",
       "  ",
       {"N1 G1 X5"},
       {"S N1 J-1 K0 L1 F600 0,0>5,0"}},
      {"a line with both words ends with the jet off",
       "M7",
       "M8",
       {"N1 M7 M8 G1 X5"},
       {"S N1 J-1 K1 L1 F600 0,0>5,0"}},
  };
  // The results are not looked at, since the sink never fails and no line holds an end word.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TInterpreter interpreter(600, c.on_word, c.off_word);
    LoggingSink sink;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      interpreter.InterpretLine(c.lines[i], i, sink);
    }
    EXPECT_EQ(sink.Log, c.moves);
  }
}

// A move knows whether a jet word came before it (its own line included),
// so that the extents can tell a program without jet words.
TEST(Interpreter, JetWordSeenFromTheFirstJetWordOn) {
  class SeenSink final : public TMotionSink {
   public:
    bool StraightMove(const TMoveInfo& i, double, double, double,
                      double) override {
      Seen.push_back(i.JetWordSeen);
      return true;
    }
    bool Dwell(const TMoveInfo&, std::int32_t) override { return true; }
    int ArcMove(const TMoveInfo& i, int, double, double, double, double, double,
                double, double) override {
      Seen.push_back(i.JetWordSeen);
      return 1;
    }
    std::vector<bool> Seen;
  };
  // The flag turns true from the first on or off word, including one on the move's own line, and a
  // configured word counts like a standard one. M30 ends the program, so its line adds no move.
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<bool> seen;
  } cases[] = {
      {"no jet word", {"N1 G1 X5", "N2 G3 X0 I2.5"}, {false, false}},
      {"a jet-off word first",
       {"N1 G1 X5", "N2 M5", "N3 G1 X0"},
       {false, true}},
      {"a jet-on word on the move's own line",
       {"N1 M03 G1 X5", "N2 G1 X0"},
       {true, true}},
      {"M30 is no jet word: it ends the program",
       {"N1 G1 X5", "N2 M30"},
       {false}},
      {"the configured word",
       {"N1 G1 X5", "N2 M7", "N3 G2 X0 I2.5"},
       {false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case runs with M7 and M8 configured.
    TInterpreter interpreter(600, " M7", " M8");
    SeenSink sink;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      if (interpreter.InterpretLine(c.lines[i], i, sink) == TLineResult::kEnd) {
        break;
      }
    }
    EXPECT_EQ(sink.Seen, c.seen);
  }
}

}  // namespace
}  // namespace kerflow
