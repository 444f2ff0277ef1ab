#include "convert/dxf/dxf_number.h"

#include <charconv>
#include <system_error>

namespace kerflow {

bool ParseGroupCode(std::string_view text, std::int32_t& code) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p == end) return false;
  std::int64_t magnitude = 0;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - '0';
    if (digit > 9) return false;
    magnitude = magnitude * 10 + digit;
    if (magnitude > 2147483648LL) return false;
  }
  if (negative) magnitude = -magnitude;
  if (magnitude > 2147483647LL) return false;
  code = static_cast<std::int32_t>(magnitude);
  return true;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that a double holds exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 53;

}  // namespace

namespace {

// The general parse, for what the fast path below leaves: many digits,
// large exponents, values out of range.
bool ParseDxfNumberSlow(const char* begin, const char* end, double& value) {
  const char* p = begin;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* const mantissa_begin = p;
  int digits = 0;
  // Where the leading significant digit stands, to tell an underflow from
  // an overflow when the parse reports the value out of range.
  bool seen_nonzero = false;
  std::int64_t integer_digits = 0;  // significant digits before the point
  std::int64_t leading_fraction_zeros = 0;
  for (; p != end && IsDigit(*p); ++p) {
    ++digits;
    if (*p != '0') seen_nonzero = true;
    if (seen_nonzero) ++integer_digits;
  }
  if (p != end && *p == '.') {
    ++p;
    for (; p != end && IsDigit(*p); ++p) {
      ++digits;
      if (!seen_nonzero) {
        if (*p == '0') {
          ++leading_fraction_zeros;
        } else {
          seen_nonzero = true;
        }
      }
    }
  }
  if (digits == 0) return false;
  std::int64_t exponent = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      exponent_negative = *p == '-';
      ++p;
    }
    if (p == end || !IsDigit(*p)) return false;
    for (; p != end && IsDigit(*p); ++p) {
      if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (p != end) return false;

  double parsed = 0;
  const auto result = std::from_chars(mantissa_begin, end, parsed);
  if (result.ptr != end) return false;
  if (result.ec == std::errc::result_out_of_range) {
    const std::int64_t lead_exponent =
        integer_digits > 0 ? integer_digits - 1 + exponent
                           : exponent - leading_fraction_zeros - 1;
    if (lead_exponent >= 0) return false;  // beyond the largest double
    parsed = 0;                            // below the smallest one
  } else if (result.ec != std::errc()) {
    return false;
  }
  value = negative ? -parsed : parsed;
  return true;
}

}  // namespace

bool ParseDxfNumber(std::string_view text, double& value) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // The fast path: at most 19 digits, no exponent. The digits as one
  // integer divided by an exact power of ten give the nearest double in one
  // correctly rounded operation while that integer is below 2^53.
  const char* p = begin;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  std::uint64_t mantissa = 0;
  int digits = 0;
  for (; p != end && IsDigit(*p); ++p, ++digits) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  }
  int fraction_digits = 0;
  if (p != end && *p == '.') {
    ++p;
    for (; p != end && IsDigit(*p); ++p, ++fraction_digits) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
    digits += fraction_digits;
  }
  if (p == end && digits > 0 && digits <= 19 && mantissa < kExactMantissa &&
      fraction_digits <= 22) {
    const double v = static_cast<double>(mantissa) / kPow10[fraction_digits];
    value = negative ? -v : v;
    return true;
  }
  return ParseDxfNumberSlow(begin, end, value);
}

}  // namespace kerflow
