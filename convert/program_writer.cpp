#include "convert/program_writer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace kerflow {
namespace {

// The decimal digits of u, written backwards so that they end at `end`;
// returns where they begin. Two digits a step.
char* DigitsBefore(std::uint64_t u, char* end) {
  static constexpr char kPairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334"
      "3536373839404142434445464748495051525354555657585960616263646566676869"
      "707172737475767778798081828384858687888990919293949596979899";
  while (u >= 100) {
    const auto pair = static_cast<std::size_t>(u % 100) * 2;
    u /= 100;
    end -= 2;
    end[0] = kPairs[pair];
    end[1] = kPairs[pair + 1];
  }
  if (u >= 10) {
    const auto pair = static_cast<std::size_t>(u) * 2;
    end -= 2;
    end[0] = kPairs[pair];
    end[1] = kPairs[pair + 1];
  } else {
    *--end = static_cast<char>('0' + u);
  }
  return end;
}

void AppendInt(std::int64_t v, std::string& out) {
  char buf[24];
  char* const end = buf + sizeof buf;
  // Through the magnitude as unsigned, so that the lowest value works too.
  const std::uint64_t u =
      v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  char* p = DigitsBefore(u, end);
  if (v < 0) *--p = '-';
  out.append(p, end);
}

// 15 significant digits, rounded from the exact binary value, written
// without exponent and without trailing zeros.
void AppendGeneral15(double v, std::string& out) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v,
                               std::chars_format::scientific, 14);
  const char* p = buf;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[15];
  int count = 0;
  for (; p != r.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  // p points at 'e', followed by the sign and at least two digits.
  int exponent = 0;
  for (const char* e = p + 2; e < r.ptr; ++e)
    exponent = exponent * 10 + (*e - '0');
  if (p[1] == '-') exponent = -exponent;
  while (count > 1 && digits[count - 1] == '0') --count;
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits, count);
    return;
  }
  const int integer_digits = exponent + 1;
  if (count <= integer_digits) {
    out.append(digits, count);
    out.append(static_cast<std::size_t>(integer_digits - count), '0');
    return;
  }
  out.append(digits, integer_digits);
  out += '.';
  out.append(digits + integer_digits, count - integer_digits);
}

// The nearest integer, an exact half going to the even neighbour: adding and
// taking away 2^63 leaves no fraction bit in the 64-bit mantissa, so the
// addition rounds in the default mode. Never a negative zero. Much faster
// than nearbyintl, which guards the floating-point environment.
long double NearestIntegerL(long double x) {
  constexpr long double kTwo63 = 9223372036854775808.0L;
  if (!(x > -kTwo63 && x < kTwo63)) return x;  // already whole (or NaN)
  // Without fast-math the compiler keeps the two steps as written.
  if (x >= 0) {
    const long double shifted = x + kTwo63;
    return shifted - kTwo63;
  }
  const long double shifted = x - kTwo63;
  return shifted + kTwo63;
}

// The hundredths of the values RoundCoord gave last, found by their bits:
// the writer then has a coordinate's text without the extended arithmetic.
// A value RoundCoord gives for n hundredths (|n| < 1e15) lies so close to
// n / 100 that v x 100 rounds back to n, so the text is the one the full
// test in WriteHundredths finds. The zero entries stand for 0.0 itself.
struct THundredthsMemo {
  std::uint64_t Bits = 0;
  std::int64_t Hundredths = 0;
};
constexpr std::size_t kMemoSlots = 256;
thread_local THundredthsMemo hundredths_memo[kMemoSlots];

std::size_t MemoSlot(std::uint64_t bits) {
  return static_cast<std::size_t>((bits ^ (bits >> 29) ^ (bits >> 47)) &
                                  (kMemoSlots - 1));
}

}  // namespace

double RoundCoord(double v) {
  const long double scaled = static_cast<long double>(v) * 100.0L;
  const long double whole = NearestIntegerL(scaled);
  const double rounded = static_cast<double>(whole * 0.01L);
  if (whole > -1e15L && whole < 1e15L) {
    const auto bits = std::bit_cast<std::uint64_t>(rounded);
    hundredths_memo[MemoSlot(bits)] = {bits, static_cast<std::int64_t>(whole)};
  }
  return rounded;
}

namespace {

// The text of v when it is a whole number of hundredths of magnitude below
// 1e13, written at `out`; returns its end, or nullptr for any other value.
// A value that RoundCoord gives for n hundredths lies within one unit in the
// last place of n / 100, far closer than half a step of 15 digits: its text
// is n / 100 itself.
char* WriteHundredths(double v, char* out) {
  if (v == 0) {
    *out = '0';
    return out + 1;
  }
  std::int64_t n = 0;
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const THundredthsMemo& memo = hundredths_memo[MemoSlot(bits)];
  if (memo.Bits == bits) {
    n = memo.Hundredths;
  } else {
    const long double hundredths = NearestIntegerL(v * 100.0L);
    if (!(hundredths > -1e15L && hundredths < 1e15L &&
          static_cast<double>(hundredths * 0.01L) == v)) {
      return nullptr;
    }
    n = static_cast<std::int64_t>(hundredths);
  }
  if (n < 0) {
    *out++ = '-';
    n = -n;
  }
  char digits[24];
  char* const end = digits + sizeof digits;
  const char* const begin =
      DigitsBefore(static_cast<std::uint64_t>(n / 100), end);
  for (const char* p = begin; p != end; ++p) *out++ = *p;
  const int cents = static_cast<int>(n % 100);
  if (cents != 0) {
    *out++ = '.';
    *out++ = static_cast<char>('0' + cents / 10);
    if (cents % 10 != 0) *out++ = static_cast<char>('0' + cents % 10);
  }
  return out;
}

// Appends a coordinate word: its letter and the text of v.
void AppendWord(char letter, double v, std::string& out) {
  char text[40];
  text[0] = ' ';
  text[1] = letter;
  if (const char* end = WriteHundredths(v, text + 2)) {
    out.append(text, static_cast<std::size_t>(end - text));
    return;
  }
  out.append(text, 2);
  FormatCoord(v, out);
}

// Writes a whole motion block, "N" and the number, the G word, the
// coordinate words and the feed, as one line, when every coordinate has the
// short form of whole hundredths. False, with nothing written, otherwise.
bool WriteQuickBlock(std::int64_t block_no, std::string_view g_word,
                     std::initializer_list<std::pair<char, double>> words,
                     std::string_view feed, ProgramText& program) {
  char text[192];
  char* p = text;
  *p++ = 'N';
  char digits[24];
  char* const digits_end = digits + sizeof digits;
  const char* first =
      DigitsBefore(block_no < 0 ? 0 - static_cast<std::uint64_t>(block_no)
                                : static_cast<std::uint64_t>(block_no),
                   digits_end);
  if (block_no < 0) *p++ = '-';
  while (first != digits_end) *p++ = *first++;
  for (char c : g_word) *p++ = c;
  for (const auto& [letter, value] : words) {
    *p++ = ' ';
    *p++ = letter;
    p = WriteHundredths(value, p);
    if (p == nullptr) return false;
  }
  if (feed.size() > static_cast<std::size_t>(text + sizeof text - p)) {
    return false;
  }
  for (char c : feed) *p++ = c;
  program.Append(std::string_view(text, static_cast<std::size_t>(p - text)));
  return true;
}

}  // namespace

void FormatCoord(double v, std::string& out) {
  char text[32];
  if (const char* end = WriteHundredths(v, text)) {
    out.append(text, static_cast<std::size_t>(end - text));
    return;
  }
  // The shortest text that reads back as v: when it has at most 15
  // significant digits it is also v rounded to 15 digits (two different
  // 15-digit decimals cannot both lie within half a unit of v).
  char buf[400];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec == std::errc()) {
    int significant = 0;
    int pending_zeros = 0;
    bool started = false;
    for (const char* p = buf; p != r.ptr; ++p) {
      const char c = *p;
      if (c < '0' || c > '9') continue;
      if (c == '0') {
        if (started) ++pending_zeros;
        continue;
      }
      started = true;
      significant += pending_zeros + 1;
      pending_zeros = 0;
    }
    if (significant <= 15) {
      out.append(buf, r.ptr);
      return;
    }
  }
  AppendGeneral15(v, out);
}

std::string FormatCoord(double v) {
  std::string s;
  FormatCoord(v, s);
  return s;
}

bool SamePoint(double x1, double y1, double x2, double y2) {
  const double dx = std::fabs(x2 - x1);
  const double dy = std::fabs(y2 - y1);
  return static_cast<long double>(dx) + static_cast<long double>(dy) <=
         kSameTolerance;
}

std::string DwellMilliseconds(double seconds) {
  // Rounded through the default mode (half to even); +0 removes a negative
  // zero. The text is exact for any magnitude.
  const double ms = std::nearbyint(seconds * 1000) + 0.0;
  char buf[400];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, ms, std::chars_format::fixed, 0);
  return std::string(buf, r.ptr);
}

namespace {

// The arc from (x0, y0) to (x1, y1) about (cx, cy) into the extents: its
// ends, and the points of its start radius on the axes through the centre
// that it passes. An arc that ends where it starts is a full turn.
void TakeArcExtents(TCutExtents& extents, double x0, double y0, double x1,
                    double y1, double cx, double cy, bool clockwise) {
  extents.Take(x0, y0);
  extents.Take(x1, y1);
  double ax = x0 - cx, ay = y0 - cy;  // counter-clockwise from a to b
  double bx = x1 - cx, by = y1 - cy;
  const double r = std::sqrt(ax * ax + ay * ay);
  const bool full = x0 == x1 && y0 == y1;
  if (clockwise) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const double ab = ax * by - ay * bx;
  const double axes[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (const auto& d : axes) {
    const double ad = ax * d[1] - ay * d[0];
    const double db = d[0] * by - d[1] * bx;
    // Within the sweep: between a and b when it turns less than half a
    // turn, outside the way back from b to a otherwise.
    const bool within =
        full || (ab >= 0 ? ad >= 0 && db >= 0 : !(ad < 0 && db < 0));
    if (within) extents.Take(cx + r * d[0], cy + r * d[1]);
  }
}

}  // namespace

ProgramWriter::ProgramWriter(const TMachineSettings& settings,
                             ProgramText& program)
    : settings_(settings), program_(program) {
  idle_feed_ = " F";
  AppendInt(settings.IdleSpeed, idle_feed_);
  work_feed_ = " F";
  AppendInt(settings.WorkSpeed, work_feed_);
  DwellOnText = " G4 P" + DwellMilliseconds(settings.JetOnDelay);
  DwellOffText = " G4 P" + DwellMilliseconds(settings.JetOffDelay);
  dwell_on_ = static_cast<long double>(settings.JetOnDelay) > kSameTolerance;
  dwell_off_ = static_cast<long double>(settings.JetOffDelay) > kSameTolerance;
  block_.reserve(128);
}

void ProgramWriter::WriteHeader() {
  block_ = "N1 G17 G40 G21 G71 G90 G94 G49 G61 F";
  AppendInt(settings_.IdleSpeed, block_);
  program_.Append(block_);
  program_.Append("N2 S1000");
  BlockNo = 2;
  Mode = TMoveMode::mmNone;
}

void ProgramWriter::BeginBlock() {
  ++BlockNo;
  char text[24];
  char* const end = text + sizeof text;
  const std::int64_t n = BlockNo;
  char* p = DigitsBefore(
      n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n),
      end);
  if (n < 0) *--p = '-';
  *--p = 'N';
  block_.assign(p, end);
}

void ProgramWriter::AppendXY(double x, double y) {
  AppendWord('X', x, block_);
  AppendWord('Y', y, block_);
}

void ProgramWriter::EndBlock() { program_.Append(block_); }

void ProgramWriter::WriteWordBlock(std::string_view word) {
  BeginBlock();
  block_ += ' ';
  block_ += word;
  EndBlock();
}

void ProgramWriter::PrepareIdleMove() {
  switch (Mode) {
    case TMoveMode::mmNone:
      FeedText = idle_feed_;
      break;
    case TMoveMode::mmIdle:
      FeedText.clear();
      break;
    case TMoveMode::mmWork:
      if (dwell_off_) {
        BeginBlock();
        block_ += DwellOffText;
        EndBlock();
      }
      if (!settings_.JetOffWord.empty()) WriteWordBlock(settings_.JetOffWord);
      FeedText = idle_feed_;
      break;
  }
  Mode = TMoveMode::mmIdle;
}

void ProgramWriter::PrepareWorkMove() {
  switch (Mode) {
    // The first cut of a program that starts at the origin has had no idle
    // move, but the jet must still be lit for it.
    case TMoveMode::mmNone:
    case TMoveMode::mmIdle:
      if (!settings_.JetOnWord.empty()) WriteWordBlock(settings_.JetOnWord);
      if (dwell_on_) {
        BeginBlock();
        block_ += DwellOnText;
        EndBlock();
      }
      FeedText = work_feed_;
      break;
    case TMoveMode::mmWork:
      FeedText.clear();
      break;
  }
  Mode = TMoveMode::mmWork;
}

void ProgramWriter::StraightBlock(double x, double y) {
  CurX = x;
  CurY = y;
  if (WriteQuickBlock(std::int64_t{BlockNo} + 1, " G1", {{'X', x}, {'Y', y}},
                      FeedText, program_)) {
    ++BlockNo;
    return;
  }
  BeginBlock();
  block_ += " G1";
  AppendXY(x, y);
  block_ += FeedText;
  EndBlock();
}

void ProgramWriter::IdleMove(double x, double y) {
  if (recorder_ != nullptr) {
    CurX = x;
    CurY = y;
    recorder_->IdleTo(x, y);
    return;
  }
  PrepareIdleMove();
  StraightBlock(x, y);
}

void ProgramWriter::IdleMoveUnlessThere(double x, double y) {
  if (!AtCurrentPosition(x, y)) IdleMove(x, y);
}

void ProgramWriter::WorkLine(double x, double y) {
  if (recorder_ != nullptr) {
    recorder_->CutTo(CurX, CurY, x, y, false, 0, 0, false);
    CurX = x;
    CurY = y;
    return;
  }
  CutExtents.Take(CurX, CurY);
  CutExtents.Take(x, y);
  PrepareWorkMove();
  StraightBlock(x, y);
}

void ProgramWriter::WorkArc(double x, double y, double i, double j,
                            bool clockwise) {
  if (recorder_ != nullptr) {
    recorder_->CutTo(CurX, CurY, x, y, true, i, j, clockwise);
    CurX = x;
    CurY = y;
    return;
  }
  TakeArcExtents(CutExtents, CurX, CurY, x, y, i, j, clockwise);
  PrepareWorkMove();
  CurX = x;
  CurY = y;
  if (WriteQuickBlock(std::int64_t{BlockNo} + 1, clockwise ? " G2" : " G3",
                      {{'X', x}, {'Y', y}, {'I', i}, {'J', j}}, FeedText,
                      program_)) {
    ++BlockNo;
    return;
  }
  BeginBlock();
  block_ += clockwise ? " G2" : " G3";
  AppendXY(x, y);
  AppendWord('I', i, block_);
  AppendWord('J', j, block_);
  block_ += FeedText;
  EndBlock();
}

void ProgramWriter::WriteTrailer() {
  if (CurX != 0 || CurY != 0) {
    PrepareIdleMove();
    BeginBlock();
    block_ += " G1 X0 Y0";
    block_ += FeedText;
    EndBlock();
  } else if (Mode == TMoveMode::mmWork) {
    // A last cut that ends at the origin needs no return move, but the jet
    // must still be put out before the program ends.
    PrepareIdleMove();
  }
  BeginBlock();
  block_ += " M30";
  EndBlock();
}

}  // namespace kerflow
