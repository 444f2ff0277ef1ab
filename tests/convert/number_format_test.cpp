// Numbers in and out: group codes, DXF reals, coordinate rounding and the
// coordinate text, the same-point test and the dwell milliseconds.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "convert/dxf/dxf_number.h"
#include "convert/program_writer.h"

namespace kerflow {
namespace {

TEST(GroupCode, AcceptsDecimalIntegersInThe32BitRange) {
  // 2147483648 is not an int literal, so the minimum is written as -2147483647 - 1.
  const struct {
    const char* text;
    std::int32_t code;
  } good[] = {{"0", 0},
              {"10", 10},
              {"+10", 10},
              {"-5", -5},
              {"0010", 10},
              {"2147483647", 2147483647},
              {"-2147483648", -2147483647 - 1}};
  for (const auto& c : good) {
    // 12345 matches no expected code, so a parse that reports success without storing a value
    // fails the next check.
    std::int32_t code = 12345;
    EXPECT_TRUE(ParseGroupCode(c.text, code)) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
  }
}

TEST(GroupCode, RejectsEverythingElse) {
  // 2147483648 and -2147483649 are one past each end of the int32 range, so the limit is a range
  // check and not a count of digits.
  for (const char* text :
       {"", "+", "-", "1 0", "10.0", "0x10", "$10", "1e2", "2147483648",
        "-2147483649", "99999999999999999999", "SECTION", "EOF"}) {
    std::int32_t code = 0;
    EXPECT_FALSE(ParseGroupCode(text, code)) << '"' << text << '"';
  }
}

TEST(DxfNumber, ParsesToTheNearestDouble) {
  // EXPECT_EQ is exact, so the parser must round to the nearest double, just as the compiler does
  // for these literals.
  const struct {
    const char* text;
    double value;
  } good[] = {{"10", 10},
              {"10.0", 10},
              {"-0.5", -0.5},
              {"+7.25", 7.25},
              {".5", 0.5},
              {"5.", 5},
              {"1E2", 100},
              {"1e+2", 100},
              {"2.5e-3", 0.0025},
              {"9.525", 9.525},
              {"0.41421356237309503", 0.41421356237309503},
              {"1e308", 1e308},
              {"00012.5000", 12.5}};
  for (const auto& c : good) {
    double v = -1;
    EXPECT_TRUE(ParseDxfNumber(c.text, v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(DxfNumber, UnderflowIsAZeroOfItsSign) {
  double v = 1;
  // Underflow is accepted: 1e-400 is below the smallest subnormal and reads as zero.
  ASSERT_TRUE(ParseDxfNumber("1e-400", v));
  EXPECT_EQ(v, 0.0);
  // EXPECT_EQ counts -0.0 equal to 0.0, so signbit is what checks that the sign is kept.
  EXPECT_FALSE(std::signbit(v));
  ASSERT_TRUE(ParseDxfNumber("-0.0000001e-399", v));
  EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(std::signbit(v));
}

TEST(DxfNumber, RejectsWhatIsNotANumber) {
  // Unlike underflow, overflow is refused, whether it is written 1e400 or 123456789e301.
  for (const char* text : {"",         "1e400", "-1e400", "123456789e301",
                           "nan",      "NaN",   "inf",    "-inf",
                           "infinity", "0x10",  "0X1p3",  "1,5",
                           "1.2.3",    "--1",   "+-1",    ".",
                           "-.",       "e5",    "1e",     "1e+",
                           "1 5",      "5 ",    " 5",     "1d2",
                           "abc",      "10m"}) {
    double v = 0;
    EXPECT_FALSE(ParseDxfNumber(text, v)) << '"' << text << '"';
  }
}

// A tie goes to the even digit only when the double is an exact tie: 0.125 and 0.375 are exact in
// binary and give 0.12 and 0.38, while 9.525 and 3.175 round by where their doubles fall.
TEST(RoundCoord, HalvesGoToTheEvenNeighbourFromTheParsedDouble) {
  const struct {
    double in;
    const char* out;
  } cases[] = {
      {0.125, "0.12"},   {0.375, "0.38"},
      {7.5, "7.5"},      {100.00, "100"},
      {12.30, "12.3"},   {-0.5, "-0.5"},
      {9.525, "9.53"},  // its double lies just above 9.525
      {3.175, "3.17"},  // its double lies just below 3.175
      {-0.125, "-0.12"}, {-0.375, "-0.38"},
      {0.005, "0.01"},   {-0.004, "0"},
      {-0.001, "0"},     {1234.5678, "1234.57"},
      {-2.675, "-2.67"}, {1e9 + 0.125, "1000000000.12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatCoord(RoundCoord(c.in)), c.out) << c.in;
  }
}

TEST(RoundCoord, NeverGivesANegativeZero) {
  // -0.0049999999999999 rounds to zero and must still have a clear sign bit.
  for (double v : {-0.0, -0.001, -0.004999, -0.0049999999999999}) {
    EXPECT_FALSE(std::signbit(RoundCoord(v))) << v;
  }
}

// No exponent form: 1e20 is spelled out, 123456789012345678 keeps 15 significant digits padded
// with zeros, and 0.1 + 0.2 prints as 0.3.
TEST(FormatCoord, FifteenSignificantDigitsWithoutExponent) {
  const struct {
    double in;
    const char* out;
  } cases[] = {{0, "0"},
               {-0.0, "0"},
               {10, "10"},
               {25.005, "25.005"},
               {-1250000, "-1250000"},
               {1.0 / 3, "0.333333333333333"},
               {2.0 / 3, "0.666666666666667"},
               {1e20, "100000000000000000000"},
               {123456789012345678.0, "123456789012346000"},
               {1e-7, "0.0000001"},
               {-1.5e-5, "-0.000015"},
               {0.1 + 0.2, "0.3"}};
  for (const auto& c : cases) EXPECT_EQ(FormatCoord(c.in), c.out) << c.in;
}

// The text of a rounded coordinate is found from RoundCoord's recent
// results when it can be: it must be the text the full test finds, and
// the general format's text, whether the result is still remembered or not.
TEST(FormatCoord, RecentlyRoundedValuesReadTheSame) {
  // The fixed seed gives the same values on every run.
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> magnitude(-12, 12);
  std::vector<double> rounded;
  for (int i = 0; i < 20000; ++i) {
    // Values run from 1e-12 to 1e12 with alternating sign; each non-zero rounded result is at
    // least 0.01 and below 1e15, so %.15g writes it without an exponent.
    const double v = std::copysign(std::pow(10.0, magnitude(random)),
                                   (i & 1) != 0 ? 1.0 : -1.0);
    rounded.push_back(RoundCoord(v));
    // Formatted straight away, while it is RoundCoord's latest result.
    const std::string fresh = FormatCoord(rounded.back());
    char general[64];
    std::snprintf(general, sizeof general, "%.15g", rounded.back());
    ASSERT_EQ(fresh, general) << v;
  }
  // Long since forgotten: the same texts by the full test.
  for (double r : rounded) {
    char general[64];
    std::snprintf(general, sizeof general, "%.15g", r);
    ASSERT_EQ(FormatCoord(r), general) << r;
  }
}

TEST(SamePoint, SumsTheAbsoluteDifferences) {
  // The sum of absolute differences must stay below 0.005: 0.004 passes and 0.006 fails.
  EXPECT_TRUE(SamePoint(1, 1, 1, 1));
  EXPECT_TRUE(SamePoint(1, 1, 1, 1.004));
  EXPECT_FALSE(SamePoint(1, 1, 1, 1.006));
  // Within 0.005 as a distance, but not as a sum of differences.
  EXPECT_FALSE(SamePoint(0, 0, 0.003, 0.003));
  EXPECT_FALSE(SamePoint(0, 0, -0.003, 0.003));
  // The double nearest to 0.005 lies above the extended-precision 0.005.
  EXPECT_FALSE(SamePoint(0, 0, 0.005, 0));
  EXPECT_TRUE(SamePoint(0, 0, 0.0049, 0));
}

// -0.0001 s is -0.1 ms, which rounds to zero and is written 0; 0.0025 and 0.0035 both land on an
// even count, 2 and 4.
TEST(DwellMilliseconds, RoundsHalfToEvenAndNeverWritesMinusZero) {
  const struct {
    double seconds;
    const char* ms;
  } cases[] = {{4.32, "4320"}, {1.23, "1230"}, {0.005, "5"},
               {0.0025, "2"},  {0.0035, "4"},  {1.5, "1500"},
               {0, "0"},       {-0.0001, "0"}, {-2, "-2000"}};
  for (const auto& c : cases) {
    EXPECT_EQ(DwellMilliseconds(c.seconds), c.ms) << c.seconds;
  }
}

}  // namespace
}  // namespace kerflow

namespace kerflow {
namespace {

// The fast paths against the general ones, over many values of the kinds a
// drawing holds.
TEST(DxfNumber, AgreesWithTheGeneralParserOnManyNumbers) {
  std::mt19937_64 rnd(20261212);
  // The formats give integers, short and long fixed fractions, 17-digit general form and exponent
  // form.
  const char* const shapes[] = {"%.6f",  "%.3f",  "%.0f", "%.17g",
                                "%.12e", "%.20f", "%.9f"};
  for (int i = 0; i < 200000; ++i) {
    const int exponent = static_cast<int>(rnd() % 40) - 20;
    // The top 53 bits scaled by 2^-53 give a full-mantissa fraction in [0, 1), which is then
    // spread over 1e-20 to 1e19.
    const double magnitude = std::ldexp(static_cast<double>(rnd() >> 11), -53) *
                             std::pow(10.0, exponent);
    const double v = (rnd() & 1) ? -magnitude : magnitude;
    char text[64];
    std::snprintf(text, sizeof text, shapes[rnd() % std::size(shapes)], v);
    double expected = 0;
    // Negation is exact, so the expected value rests on from_chars, which rounds the magnitude to
    // the nearest double.
    const char* begin = text[0] == '-' ? text + 1 : text;
    const auto r = std::from_chars(begin, begin + std::strlen(begin), expected);
    ASSERT_EQ(r.ec, std::errc()) << text;
    if (text[0] == '-') expected = -expected;
    double parsed = 0;
    ASSERT_TRUE(ParseDxfNumber(text, parsed)) << text;
    // Bytes are compared rather than values, so a lost zero sign fails: %.0f of a small negative
    // number writes -0.
    ASSERT_EQ(std::memcmp(&parsed, &expected, sizeof parsed), 0) << text;
  }
}

TEST(FormatCoord, AgreesWithFifteenDigitPrintfOnManyValues) {
  std::mt19937_64 rnd(1251);
  for (int i = 0; i < 200000; ++i) {
    double v = 0;
    switch (i % 3) {
      case 0:  // a rounded coordinate
        // Integers up to about ±1e12 divided by 997 give long fractions.
        v = RoundCoord(static_cast<double>(
                           static_cast<std::int64_t>(rnd() % 2000000000000ULL) -
                           1000000000000LL) /
                       997.0);
        break;
      case 1:  // the unrounded midpoint of two rounded coordinates
        // Half the sum can carry a third decimal: (0.01 + 0.02) / 2 is 0.015.
        v = (RoundCoord(static_cast<double>(rnd() % 100000000) / 1000.0) +
             RoundCoord(-static_cast<double>(rnd() % 100000) / 7.0)) /
            2;
        break;
      default:  // anything within the range printf writes without exponent
        v = std::ldexp(static_cast<double>(rnd() >> 11), -53) *
            std::pow(10.0, static_cast<int>(rnd() % 18) - 4);
        break;
    }
    // %.15g uses exponent form below 1e-4 and from 1e15 up, where FormatCoord does not, so those
    // values and zero are skipped.
    if (v == 0 || std::fabs(v) < 1e-4 || std::fabs(v) >= 1e15) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", v);
    ASSERT_EQ(FormatCoord(v), text) << text;
  }
}

}  // namespace
}  // namespace kerflow
