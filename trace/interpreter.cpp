#include "trace/interpreter.h"

#include <cmath>

#include "trace/number_words.h"

namespace kerflow {
namespace {

// Every word is a plain, case-sensitive substring anywhere in the line.
inline bool Has(std::string_view line, std::string_view word) {
  return line.find(word) != std::string_view::npos;
}

// The number after the first occurrence of `letter`, if the letter is there.
inline bool RealAfter(std::string_view line, char letter, double& value) {
  const std::size_t at = line.find(letter);
  if (at == std::string_view::npos) return false;
  value = WordRealValue(line, at + 1, line.size());
  return true;
}

inline bool IntAfter(std::string_view line, char letter, std::int32_t& value) {
  const std::size_t at = line.find(letter);
  if (at == std::string_view::npos) return false;
  value = WordIntValue(line, at + 1, line.size());
  return true;
}

// A word as the program holds it: without blanks or control characters
// around it.
std::string_view TrimmedWord(std::string_view word) {
  while (!word.empty() && static_cast<unsigned char>(word.front()) <= 32) {
    word.remove_prefix(1);
  }
  while (!word.empty() && static_cast<unsigned char>(word.back()) <= 32) {
    word.remove_suffix(1);
  }
  return word;
}

// The configured word when it adds to the standard pair, else empty.
std::string ExtraJetWord(std::string_view word, std::string_view standard,
                         std::string_view standard_long) {
  word = TrimmedWord(word);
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
  if (Has(line, "M2") || Has(line, "M02") || Has(line, "M30")) {
    return TLineResult::kEnd;
  }
  if (Has(line, "G90")) absolute_ = true;
  if (Has(line, "G91")) absolute_ = false;
  if (Has(line, "M3")) {
    jet_ = 1;
    ++contour_;
  }
  if (Has(line, "M03")) {
    jet_ = 1;
    ++contour_;
  }
  if (Has(line, "M5")) jet_ = -1;
  if (Has(line, "M05")) jet_ = -1;
  if (!jet_on_word_.empty() && Has(line, jet_on_word_)) {
    jet_ = 1;
    ++contour_;
  }
  if (!jet_off_word_.empty() && Has(line, jet_off_word_)) jet_ = -1;
  RealAfter(line, 'F', feed_);
  IntAfter(line, 'N', block_);

  TMoveInfo info;
  info.BlockNumber = block_;
  info.Jet = jet_;
  info.Contour = contour_;
  info.LineNo = static_cast<std::int32_t>(line_index + 1);
  info.Feed = feed_;

  if (Has(line, "G4")) {
    std::int32_t p = 0;
    if (IntAfter(line, 'P', p) && !sink.Dwell(info, p)) {
      return TLineResult::kWriteFailed;
    }
  }

  double x = 0.0;
  double y = 0.0;
  const bool has_x = RealAfter(line, 'X', x);
  const bool has_y = RealAfter(line, 'Y', y);
  if (!has_x && !has_y) return TLineResult::kNext;

  double target_x = cur_x_;
  double target_y = cur_y_;
  if (has_x) target_x = absolute_ ? x : cur_x_ + x;
  if (has_y) target_y = absolute_ ? y : cur_y_ + y;

  if (Has(line, "G1") || Has(line, "G01")) motion_ = 1;
  if (Has(line, "G2") || Has(line, "G02")) motion_ = 2;
  if (Has(line, "G3") || Has(line, "G03")) motion_ = 3;

  if (motion_ == 1) {
    if (!sink.StraightMove(info, cur_x_, cur_y_, target_x, target_y)) {
      return TLineResult::kWriteFailed;
    }
  } else {
    double i = 0.0;
    double j = 0.0;
    const bool has_i = RealAfter(line, 'I', i);
    const bool has_j = RealAfter(line, 'J', j);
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
