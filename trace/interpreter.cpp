#include "trace/interpreter.h"

#include <array>
#include <cmath>

#include "platform/blanks.h"
#include "trace/number_words.h"

namespace kerflow {
namespace {

// The words the interpreter looks for. Every one is a plain, case-sensitive
// substring anywhere in the line, and every one begins with M or G, so one
// pass over the line finds them all.
enum TWord : std::uint32_t {
  kM2 = 1u << 0,
  kM02 = 1u << 1,
  kM30 = 1u << 2,
  kG90 = 1u << 3,
  kG91 = 1u << 4,
  kM3 = 1u << 5,
  kM03 = 1u << 6,
  kM5 = 1u << 7,
  kM05 = 1u << 8,
  kG4 = 1u << 9,
  kG1 = 1u << 10,
  kG01 = 1u << 11,
  kG2 = 1u << 12,
  kG02 = 1u << 13,
  kG3 = 1u << 14,
  kG03 = 1u << 15,
};

// The letters whose numbers are read: each at its first occurrence.
enum TLetter { kF, kN, kP, kX, kY, kI, kJ, kLetters };
constexpr std::size_t kAbsent = std::string_view::npos;

struct TLineWords {
  std::uint32_t words = 0;
  std::size_t at[kLetters] = {kAbsent, kAbsent, kAbsent, kAbsent,
                              kAbsent, kAbsent, kAbsent};
  bool Has(std::uint32_t word) const { return (words & word) != 0; }
};

void TakeLetter(TLineWords& w, TLetter letter, std::size_t i) {
  if (w.at[letter] == kAbsent) w.at[letter] = i;
}

// What a character is to the scan: most (digits, blanks, points) are
// nothing, and a table says so at once.
constexpr std::uint8_t kOther = 0;
constexpr std::uint8_t kMChar = 1;
constexpr std::uint8_t kGChar = 2;
constexpr std::uint8_t kLetterBase = 3;  // + the letter

constexpr std::array<std::uint8_t, 256> MakeCharKinds() {
  std::array<std::uint8_t, 256> kinds{};
  kinds['M'] = kMChar;
  kinds['G'] = kGChar;
  kinds['F'] = kLetterBase + kF;
  kinds['N'] = kLetterBase + kN;
  kinds['P'] = kLetterBase + kP;
  kinds['X'] = kLetterBase + kX;
  kinds['Y'] = kLetterBase + kY;
  kinds['I'] = kLetterBase + kI;
  kinds['J'] = kLetterBase + kJ;
  return kinds;
}
constexpr std::array<std::uint8_t, 256> kCharKinds = MakeCharKinds();

TLineWords ScanLine(std::string_view line) {
  TLineWords w;
  const char* const d = line.data();
  const std::size_t n = line.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t kind = kCharKinds[static_cast<unsigned char>(d[i])];
    if (kind == kOther) continue;
    if (kind >= kLetterBase) {
      TakeLetter(w, static_cast<TLetter>(kind - kLetterBase), i);
      continue;
    }
    const char c1 = i + 1 < n ? d[i + 1] : '\0';
    const char c2 = i + 2 < n ? d[i + 2] : '\0';
    if (kind == kMChar) {
      if (c1 == '2') w.words |= kM2;
      if (c1 == '3') w.words |= c2 == '0' ? kM3 | kM30 : kM3;
      if (c1 == '5') w.words |= kM5;
      if (c1 == '0') {
        if (c2 == '2') w.words |= kM02;
        if (c2 == '3') w.words |= kM03;
        if (c2 == '5') w.words |= kM05;
      }
      continue;
    }
    if (c1 == '9') {
      if (c2 == '0') w.words |= kG90;
      if (c2 == '1') w.words |= kG91;
    }
    if (c1 == '4') w.words |= kG4;
    if (c1 == '1') w.words |= kG1;
    if (c1 == '2') w.words |= kG2;
    if (c1 == '3') w.words |= kG3;
    if (c1 == '0') {
      if (c2 == '1') w.words |= kG01;
      if (c2 == '2') w.words |= kG02;
      if (c2 == '3') w.words |= kG03;
    }
  }
  return w;
}

// The number after the first occurrence of the letter, if it is there.
inline bool RealAfter(std::string_view line, const TLineWords& w,
                      TLetter letter, double& value) {
  const std::size_t at = w.at[letter];
  if (at == kAbsent) return false;
  value = WordRealValue(line, at + 1, line.size());
  return true;
}

inline bool IntAfter(std::string_view line, const TLineWords& w, TLetter letter,
                     std::int32_t& value) {
  const std::size_t at = w.at[letter];
  if (at == kAbsent) return false;
  value = WordIntValue(line, at + 1, line.size());
  return true;
}

// The configured word when it adds to the standard pair, else empty.
std::string ExtraJetWord(std::string_view word, std::string_view standard,
                         std::string_view standard_long) {
  word = TrimBlanks(word);
  if (word == standard || word == standard_long) return {};
  return std::string(word);
}

}  // namespace

TInterpreter::TInterpreter(double initial_feed, std::string_view jet_on_word,
                           std::string_view jet_off_word)
    : feed_(initial_feed),
      jet_on_word_(ExtraJetWord(jet_on_word, "M3", "M03")),
      jet_off_word_(ExtraJetWord(jet_off_word, "M5", "M05")) {}

TLineResult TInterpreter::InterpretLine(std::string_view line,
                                        std::size_t line_index,
                                        TMotionSink& sink) {
  const TLineWords w = ScanLine(line);
  if (w.Has(kM2 | kM02 | kM30)) return TLineResult::kEnd;
  if (w.Has(kG90)) absolute_ = true;
  if (w.Has(kG91)) absolute_ = false;
  if (w.Has(kM3)) {
    jet_ = 1;
    ++contour_;
  }
  if (w.Has(kM03)) {
    jet_ = 1;
    ++contour_;
  }
  if (w.Has(kM5 | kM05)) jet_ = -1;
  if (!jet_on_word_.empty() &&
      line.find(jet_on_word_) != std::string_view::npos) {
    jet_ = 1;
    ++contour_;
  }
  if (!jet_off_word_.empty() &&
      line.find(jet_off_word_) != std::string_view::npos)
    jet_ = -1;
  RealAfter(line, w, kF, feed_);
  IntAfter(line, w, kN, block_);

  TMoveInfo info;
  info.BlockNumber = block_;
  info.Jet = jet_;
  info.Contour = contour_;
  info.LineNo = static_cast<std::int32_t>(line_index + 1);
  info.Feed = feed_;

  if (w.Has(kG4)) {
    std::int32_t p = 0;
    if (IntAfter(line, w, kP, p) && !sink.Dwell(info, p)) {
      return TLineResult::kWriteFailed;
    }
  }

  double x = 0.0;
  double y = 0.0;
  const bool has_x = RealAfter(line, w, kX, x);
  const bool has_y = RealAfter(line, w, kY, y);
  if (!has_x && !has_y) return TLineResult::kNext;

  double target_x = cur_x_;
  double target_y = cur_y_;
  if (has_x) target_x = absolute_ ? x : cur_x_ + x;
  if (has_y) target_y = absolute_ ? y : cur_y_ + y;

  if (w.Has(kG1 | kG01)) motion_ = 1;
  if (w.Has(kG2 | kG02)) motion_ = 2;
  if (w.Has(kG3 | kG03)) motion_ = 3;

  if (motion_ == 1) {
    if (!sink.StraightMove(info, cur_x_, cur_y_, target_x, target_y)) {
      return TLineResult::kWriteFailed;
    }
  } else {
    double i = 0.0;
    double j = 0.0;
    const bool has_i = RealAfter(line, w, kI, i);
    const bool has_j = RealAfter(line, w, kJ, j);
    if (absolute_) {
      if (has_i) centre_x_ = i;
      if (has_j) centre_y_ = j;
    } else {
      centre_x_ = cur_x_ + i;  // a missing word counts as 0
      centre_y_ = cur_y_ + j;
    }
    const double dx = target_x - centre_x_;
    const double dy = target_y - centre_y_;
    const double radius = std::sqrt(dx * dx + dy * dy);
    if (sink.ArcMove(info, motion_, radius, cur_x_, cur_y_, target_x, target_y,
                     centre_x_, centre_y_) == 0) {
      return TLineResult::kArcWriteFailed;
    }
    motion_ = 1;  // arcs are not modal
  }
  cur_x_ = target_x;
  cur_y_ = target_y;
  return TLineResult::kNext;
}

}  // namespace kerflow
