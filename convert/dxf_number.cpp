#include "convert/dxf_number.h"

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

bool ParseDxfNumber(std::string_view text, double& value) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* const mantissa_begin = p;
  // The digits as one integer while it stays exact, for the fast path.
  std::uint64_t mantissa = 0;
  bool exact = true;
  int digits = 0;
  std::int64_t fraction_digits = 0;
  // Where the leading significant digit stands, to tell an underflow from an
  // overflow when the slow parse reports the value out of range.
  bool seen_nonzero = false;
  std::int64_t integer_digits = 0;  // significant digits before the point
  std::int64_t leading_fraction_zeros = 0;
  for (; p != end && IsDigit(*p); ++p) {
    ++digits;
    if (*p != '0') seen_nonzero = true;
    if (seen_nonzero) ++integer_digits;
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    if (mantissa >= kExactMantissa) exact = false;
  }
  if (p != end && *p == '.') {
    ++p;
    for (; p != end && IsDigit(*p); ++p) {
      ++digits;
      ++fraction_digits;
      if (!seen_nonzero) {
        if (*p == '0') {
          ++leading_fraction_zeros;
        } else {
          seen_nonzero = true;
        }
      }
      if (exact) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        if (mantissa >= kExactMantissa) exact = false;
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

  // An exact integer times or divided by an exact power of ten: one
  // correctly rounded operation gives the nearest double.
  const std::int64_t scale = exponent - fraction_digits;
  if (exact && scale >= -22 && scale <= 22) {
    const double m = static_cast<double>(mantissa);
    const double v = scale < 0 ? m / kPow10[-scale] : m * kPow10[scale];
    value = negative ? -v : v;
    return true;
  }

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

}  // namespace kerflow
