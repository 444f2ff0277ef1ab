#include "trace/number_words.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace kerflow {

std::string_view NumberTextAfter(std::string_view line, std::size_t position,
                                 std::size_t length) {
  // The letter stands at 1-based `position`, so its number starts at the
  // 0-based index `position`.
  if (position >= line.size()) return {};
  const std::size_t start = position;
  std::size_t limit = line.size() - start;
  if (length < limit) limit = length;
  std::size_t count = 0;
  while (count < limit && IsNumberChar(line[start + count])) ++count;
  return line.substr(start, count);
}

namespace {

// Splits off an optional leading sign. Returns false when another sign
// follows anywhere.
bool SplitSign(std::string_view text, bool& negative, std::string_view& body) {
  negative = false;
  body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  for (char c : body) {
    if (c == '+' || c == '-') return false;
  }
  return true;
}

}  // namespace

std::int32_t WordIntValue(std::string_view line, std::size_t position,
                          std::size_t length) {
  const std::string_view text = NumberTextAfter(line, position, length);
  bool negative = false;
  std::string_view body;
  if (!SplitSign(text, negative, body) || body.empty()) return 0;
  for (char c : body) {
    if (c == '.') return 0;
  }
  // Digits only now. Accumulate with a bound so that any length of digits
  // is safe.
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // |INT32_MIN|
  for (char c : body) {
    value = value * 10 + (c - '0');
    if (value > kLimit) return 0;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<std::int32_t>(value);
}

double WordRealValue(std::string_view line, std::size_t position,
                     std::size_t length) {
  const std::string_view text = NumberTextAfter(line, position, length);
  bool negative = false;
  std::string_view body;
  if (!SplitSign(text, negative, body) || body.empty()) return 0.0;
  int points = 0;
  int digits = 0;
  for (char c : body) {
    if (c == '.') {
      ++points;
    } else {
      ++digits;
    }
  }
  if (points > 1 || digits == 0) return 0.0;
  double value = 0.0;
  const auto [end, error] = std::from_chars(
      body.data(), body.data() + body.size(), value, std::chars_format::fixed);
  if (error != std::errc{} || end != body.data() + body.size() ||
      !std::isfinite(value)) {
    return 0.0;
  }
  return negative ? -value : value;
}

}  // namespace kerflow
