// The number readers of the program interpreter: a word's number is
// whatever run of number characters follows its letter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kerflow {

// True exactly for "+", "-", "." and the digits: no blank, comma or
// exponent letter belongs to a number.
constexpr bool IsNumberChar(char c) {
  return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// Read the number after the word letter at the 1-based `position` of
// `line`, scanning at most `length` characters (the line's length). The
// position and the length are full-width values, so lines of any length read
// correctly. An empty or malformed number reads as 0; nothing is reported.
//
// WordIntValue takes a decimal 32-bit integer with an optional leading sign;
// a decimal point or a value beyond the 32-bit range reads as 0.
std::int32_t WordIntValue(std::string_view line, std::size_t position,
                          std::size_t length);
// WordRealValue takes an optional leading sign, digits and at most one "."
// (which may stand first or last), and at least one digit.
double WordRealValue(std::string_view line, std::size_t position,
                     std::size_t length);

// The run of number characters that follows the letter at `position`.
std::string_view NumberTextAfter(std::string_view line, std::size_t position,
                                 std::size_t length);

}  // namespace kerflow
