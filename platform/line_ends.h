// Line ends in text: the search for the next one, eight bytes at a time,
// and the one rule of splitting a text file into lines (CR LF, LF or CR).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kerflow {

namespace line_ends_detail {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;

// The high bit of each byte of `word` that equals `c`. In the difference a
// byte borrows only from a zero byte below it, so the lowest marked byte is
// exact.
inline std::uint64_t Marked(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return (x - kOnes) & ~x & kHigh;
}

}  // namespace line_ends_detail

// The first LF in [p, end) or, with `kCrToo`, the first LF or CR; `end`
// when there is none.
template <bool kCrToo>
const char* FindLineEnd(const char* p, const char* end) {
  using line_ends_detail::Marked;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    std::uint64_t found = Marked(word, '\n');
    if constexpr (kCrToo) found |= Marked(word, '\r');
    if (found != 0) return p + (std::countr_zero(found) >> 3);
    p += 8;
  }
  while (p != end && *p != '\n' && (!kCrToo || *p != '\r')) ++p;
  return p;
}

// Calls `per_line(line)` for each line of `text` split at CR LF, LF or CR,
// as a text file is loaded: an empty text gives no line, a final line end
// adds none.
template <typename PerLine>
void ForEachTextLine(std::string_view text, PerLine per_line) {
  const char* const data = text.data();
  const char* const end = data + text.size();
  const char* p = data;
  while (p != end) {
    const char* const stop = FindLineEnd<true>(p, end);
    per_line(std::string_view(p, static_cast<std::size_t>(stop - p)));
    if (stop == end) break;
    p = stop + 1;
    if (*stop == '\r' && p != end && *p == '\n') ++p;
  }
}

}  // namespace kerflow
