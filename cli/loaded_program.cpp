#include "cli/loaded_program.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace kerflow {
namespace {

// The first LF or CR in [p, end), eight bytes at a time; `end` when there
// is none. In the differences below a byte borrows only from a zero byte
// below it, so the lowest marked byte of either test is exact.
const char* FindLineEnd(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t lf = word ^ (kOnes * '\n');
    const std::uint64_t cr = word ^ (kOnes * '\r');
    const std::uint64_t found =
        ((lf - kOnes) & ~lf & kHigh) | ((cr - kOnes) & ~cr & kHigh);
    if (found != 0) return p + (std::countr_zero(found) >> 3);
    p += 8;
  }
  while (p != end && *p != '\n' && *p != '\r') ++p;
  return p;
}

}  // namespace

bool LoadedProgram::Load(const std::string& path) {
  Clear();
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  text_.resize(static_cast<std::size_t>(size));
  in.read(text_.data(), static_cast<std::streamsize>(size));
  text_.resize(static_cast<std::size_t>(in.gcount()));
  // A file whose size tells nothing (or that grew meanwhile) is read on to
  // its end.
  char more[1 << 16];
  while (in.read(more, sizeof more) || in.gcount() > 0) {
    text_.append(more, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return false;
  const char* const data = text_.data();
  const char* const end = data + text_.size();
  const char* p = data;
  // Room for a line in every eight bytes, taken at once: the bounds are
  // not copied as they grow, and the room no line uses is never touched.
  lines_.reserve(text_.size() / 8 + 16);
  while (p != end) {
    const char* const stop = FindLineEnd(p, end);
    lines_.push_back({static_cast<std::size_t>(p - data),
                      static_cast<std::size_t>(stop - p)});
    if (stop == end) break;
    p = stop + 1;
    if (*stop == '\r' && p != end && *p == '\n') ++p;
  }
  return true;
}

void LoadedProgram::Append(std::string_view line) {
  lines_.push_back({text_.size(), line.size()});
  text_.append(line);
}

}  // namespace kerflow
