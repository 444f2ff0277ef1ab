// Numbers as the drawing writes them: group codes and real values.
#pragma once

#include <cstdint>
#include <string_view>

namespace kerflow {

// A group code: decimal digits with an optional sign, in the 32-bit range.
// Returns false for anything else, an empty text included.
bool ParseGroupCode(std::string_view text, std::int32_t& code);

// A real value: an optional sign, digits with at most one ".", an optional
// exponent ("e" or "E", an optional sign, digits), and at least one digit
// before the exponent. Parsed to the nearest double. A comma, a hexadecimal
// form, "nan", "inf", blanks inside, an empty text or a value beyond the
// range of a double are not numbers (false). A value too small for a double
// becomes a zero of its sign.
bool ParseDxfNumber(std::string_view text, double& value);

}  // namespace kerflow
