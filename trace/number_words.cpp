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

std::int32_t WordIntValue(std::string_view line, std::size_t position,
                          std::size_t length) {
  // One pass over the number characters after the letter: an optional
  // leading sign, then digits only.
  if (position >= line.size()) return 0;
  std::size_t limit = line.size() - position;
  if (length < limit) limit = length;
  const char* p = line.data() + position;
  const char* const end = p + limit;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // Accumulate with a bound so that any length of digits is safe.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // |INT32_MIN|
  std::int64_t value = 0;
  bool any = false;
  bool too_large = false;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - '0';
    if (digit <= 9) {
      any = true;
      if (!too_large) {
        value = value * 10 + digit;
        too_large = value > kLimit;
      }
      continue;
    }
    if (IsNumberChar(*p)) return 0;  // a point or a second sign
    break;
  }
  if (!any || too_large) return 0;
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<std::int32_t>(value);
}

double WordRealValue(std::string_view line, std::size_t position,
                     std::size_t length) {
  // One pass over the number characters after the letter: an optional
  // leading sign, then digits with at most one point.
  if (position >= line.size()) return 0.0;
  std::size_t limit = line.size() - position;
  if (length < limit) limit = length;
  const char* p = line.data() + position;
  const char* const end = p + limit;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* const body = p;
  std::uint64_t mantissa = 0;
  int points = 0;
  int digits = 0;
  int fraction_digits = 0;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - '0';
    if (digit <= 9) {
      if (digits < 19) mantissa = mantissa * 10 + digit;
      ++digits;
      if (points > 0) ++fraction_digits;
      continue;
    }
    if (*p == '.') {
      ++points;
      continue;
    }
    if (IsNumberChar(*p)) return 0.0;  // a second sign
    break;
  }
  if (points > 1 || digits == 0) return 0.0;
  // At most 19 digits whose integer lies below 2^53, divided by a power of
  // ten that a double holds exactly: one correctly rounded division gives
  // the nearest double, as the general parse below does.
  static constexpr double kPow10[] = {
      1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (digits <= 19 && mantissa < (std::uint64_t{1} << 53) &&
      fraction_digits <= 22) {
    const double value =
        static_cast<double>(mantissa) / kPow10[fraction_digits];
    return negative ? -value : value;
  }
  double value = 0.0;
  const auto [stop, error] =
      std::from_chars(body, p, value, std::chars_format::fixed);
  if (error != std::errc{} || stop != p || !std::isfinite(value)) return 0.0;
  return negative ? -value : value;
}

}  // namespace kerflow
