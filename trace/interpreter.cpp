/*
 * Interprets program lines in two steps. Read finds the words and the first number after each
 * letter, touching no member state. Act applies the result to the modal state and calls the motion
 * sink. ScanLine makes one pass over the line using a 256-entry character-kind table; at each M or
 * G it checks the next one or two characters, so one spot in the text can set several word bits.
 * Act keeps position, centre, feed, jet, contour counter and motion between calls, so parsed lines
 * must reach Act in program order.
 */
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
  kJetOnWord = 1u << 16,   // the configured jet-on word
  kJetOffWord = 1u << 17,  // the configured jet-off word
};

// The letters whose numbers are read: each at its first occurrence.
enum TLetter { kF, kN, kP, kX, kY, kI, kJ, kLetters };
// Marks a letter that does not occur on the line.
constexpr std::size_t kAbsent = std::string_view::npos;

struct TLineWords {
  std::uint32_t words = 0;
  std::size_t at[kLetters] = {kAbsent, kAbsent, kAbsent, kAbsent,
                              kAbsent, kAbsent, kAbsent};
};

// Only the first occurrence is kept; later repeats of the letter are ignored.
void TakeLetter(TLineWords& w, TLetter letter, std::size_t i) {
  if (w.at[letter] == kAbsent) w.at[letter] = i;
}

// What a character is to the scan: most (digits, blanks, points) are
// nothing, and a table says so at once.
constexpr std::uint8_t kOther = 0;
constexpr std::uint8_t kMChar = 1;
constexpr std::uint8_t kGChar = 2;
constexpr std::uint8_t kLetterBase = 3;  // + the letter

// Every byte not set here stays 0, which is kOther.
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
    // The cast to unsigned char keeps bytes above 127 inside the table's range.
    const std::uint8_t kind = kCharKinds[static_cast<unsigned char>(d[i])];
    if (kind == kOther) continue;
    if (kind >= kLetterBase) {
      TakeLetter(w, static_cast<TLetter>(kind - kLetterBase), i);
      continue;
    }
    // Past the end of the line the next characters read as '\0', which matches no digit.
    const char c1 = i + 1 < n ? d[i + 1] : '\0';
    const char c2 = i + 2 < n ? d[i + 2] : '\0';
    if (kind == kMChar) {
      if (c1 == '2') w.words |= kM2;
      // "M30" sets both kM3 and kM30. Act tests the end words first, so the line ends the program
      // rather than lighting the jet.
      if (c1 == '3') w.words |= c2 == '0' ? kM3 | kM30 : kM3;
      if (c1 == '5') w.words |= kM5;
      if (c1 == '0') {
        if (c2 == '2') w.words |= kM02;
        if (c2 == '3') w.words |= kM03;
        if (c2 == '5') w.words |= kM05;
      }
      continue;
    }
    // Here the character is G. "G02" sets only kG02 because its second character is '0', while
    // "G2" sets kG2.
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

// The configured word when it adds to the standard pair, else empty.
std::string ExtraJetWord(std::string_view word, std::string_view standard,
                         std::string_view standard_long) {
  // ScanLine already finds the standard words. A configured word equal to one of them is dropped,
  // because otherwise a single "M3" would raise the contour counter twice.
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

TParsedLine TInterpreter::Read(std::string_view line) const {
  const TLineWords w = ScanLine(line);
  TParsedLine parsed;
  parsed.Words = w.words;
  // The configured words are found by a case-sensitive substring search anywhere in the line.
  if (!jet_on_word_.empty() &&
      line.find(jet_on_word_) != std::string_view::npos) {
    parsed.Words |= kJetOnWord;
  }
  if (!jet_off_word_.empty() &&
      line.find(jet_off_word_) != std::string_view::npos) {
    parsed.Words |= kJetOffWord;
  }
  // Each number after the first occurrence of its letter.
  const std::size_t n = line.size();
  const auto real = [&](TLetter letter, double& value) {
    if (w.at[letter] == kAbsent) return;
    // The number is read from the character just after the letter up to the end of the line.
    value = WordRealValue(line, w.at[letter] + 1, n);
    parsed.Letters |= 1u << letter;
  };
  const auto whole = [&](TLetter letter, std::int32_t& value) {
    if (w.at[letter] == kAbsent) return;
    value = WordIntValue(line, w.at[letter] + 1, n);
    parsed.Letters |= 1u << letter;
  };
  real(kF, parsed.Feed);
  whole(kN, parsed.Block);
  whole(kP, parsed.Dwell);
  real(kX, parsed.X);
  real(kY, parsed.Y);
  real(kI, parsed.I);
  real(kJ, parsed.J);
  return parsed;
}

TLineResult TInterpreter::Act(const TParsedLine& line, std::size_t line_index,
                              TMotionSink& sink) {
  const auto has_word = [&](std::uint32_t word) {
    return (line.Words & word) != 0;
  };
  const auto has_letter = [&](TLetter letter) {
    return (line.Letters & (1u << letter)) != 0;
  };
  // The end words are checked first, so nothing else on that line takes effect.
  if (has_word(kM2 | kM02 | kM30)) return TLineResult::kEnd;
  if (has_word(kG90)) absolute_ = true;
  if (has_word(kG91)) absolute_ = false;
  // Each jet-on word found starts a new contour, even when the jet was already on.
  if (has_word(kM3)) {
    jet_ = 1;
    ++contour_;
  }
  if (has_word(kM03)) {
    jet_ = 1;
    ++contour_;
  }
  // The jet-off words are applied after the jet-on words, so a line with both leaves the jet off
  // while its contour count still rises.
  if (has_word(kM5 | kM05)) jet_ = -1;
  if (has_word(kJetOnWord)) {
    jet_ = 1;
    ++contour_;
  }
  if (has_word(kJetOffWord)) jet_ = -1;
  if (has_word(kM3 | kM03 | kM5 | kM05 | kJetOnWord | kJetOffWord)) {
    jet_word_seen_ = true;
  }
  // Feed and block are updated before the move info is built, so a move on this line already uses
  // them.
  if (has_letter(kF)) feed_ = line.Feed;
  if (has_letter(kN)) block_ = line.Block;

  TMoveInfo info;
  info.BlockNumber = block_;
  info.Jet = jet_;
  info.Contour = contour_;
  info.LineNo = static_cast<std::int32_t>(line_index + 1);
  info.Feed = feed_;
  info.JetWordSeen = jet_word_seen_;

  // A dwell needs both G4 and P. After it, the same line may still make a move.
  if (has_word(kG4) && has_letter(kP) && !sink.Dwell(info, line.Dwell)) {
    return TLineResult::kWriteFailed;
  }

  const bool has_x = has_letter(kX);
  const bool has_y = has_letter(kY);
  // A line without X or Y makes no move, and a G1, G2 or G3 word on it is not kept.
  if (!has_x && !has_y) return TLineResult::kNext;

  double target_x = cur_x_;
  double target_y = cur_y_;
  // In incremental mode the target is relative to the current point: at X = 10, "X5" under G91
  // targets 15.
  if (has_x) target_x = absolute_ ? line.X : cur_x_ + line.X;
  if (has_y) target_y = absolute_ ? line.Y : cur_y_ + line.Y;

  if (has_word(kG1 | kG01)) motion_ = 1;
  if (has_word(kG2 | kG02)) motion_ = 2;
  if (has_word(kG3 | kG03)) motion_ = 3;

  if (motion_ == 1) {
    if (!sink.StraightMove(info, cur_x_, cur_y_, target_x, target_y)) {
      return TLineResult::kWriteFailed;
    }
  } else {
    if (absolute_) {
      if (has_letter(kI)) centre_x_ = line.I;
      if (has_letter(kJ)) centre_y_ = line.J;
    } else {
      centre_x_ = cur_x_ + line.I;  // a missing word counts as 0
      centre_y_ = cur_y_ + line.J;
    }
    const double dx = target_x - centre_x_;
    const double dy = target_y - centre_y_;
    // The radius is measured from the centre to the end point: a centre at (0, 0) and a target at
    // (3, 4) give 5.
    const double radius = std::sqrt(dx * dx + dy * dy);
    // A chord count of 0 from the sink means a record failed.
    if (sink.ArcMove(info, motion_, radius, cur_x_, cur_y_, target_x, target_y,
                     centre_x_, centre_y_) == 0) {
      return TLineResult::kArcWriteFailed;
    }
    // The line after an arc moves straight unless it names G2 or G3 again.
    motion_ = 1;  // arcs are not modal
  }
  // The position advances only after a successful move. On failure the method has already
  // returned, so the current point stays at the line's start.
  cur_x_ = target_x;
  cur_y_ = target_y;
  return TLineResult::kNext;
}

}  // namespace kerflow
