// Blanks as drawings and programs know them: any byte up to 32, the space
// and the control characters. Values and words are trimmed of them.
#pragma once

#include <string_view>

namespace kerflow {

constexpr bool IsBlankByte(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

constexpr std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlankByte(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankByte(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace kerflow
