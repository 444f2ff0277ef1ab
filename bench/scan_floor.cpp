// The floor under the conversion: what any reader of a drawing must do at
// least. It reads the file in large blocks, splits it into lines at LF (a
// CR before it belongs to the line end), trims each line, and parses every
// second line (the value lines) as a number: nothing else.
//
//   scan_floor FILE            the drawing floor
//   scan_floor --lines FILE    only reads and splits (the program floor)
//
// Prints what it found, so that no step can be left out by the compiler.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Tally {
  std::uint64_t lines = 0;
  std::uint64_t numbers = 0;
  std::uint64_t bytes = 0;
  double sum = 0;
};

void TakeLine(const char* begin, const char* end, bool parse, Tally& t) {
  while (begin != end && static_cast<unsigned char>(*begin) <= 32) ++begin;
  while (end != begin && static_cast<unsigned char>(end[-1]) <= 32) --end;
  t.bytes += static_cast<std::uint64_t>(end - begin);
  const bool value_line = (t.lines++ & 1) != 0;
  if (!parse || !value_line) return;
  double v = 0;
  if (std::from_chars(begin, end, v).ec == std::errc()) {
    ++t.numbers;
    t.sum += v;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool parse = !(argc == 3 && std::strcmp(argv[1], "--lines") == 0);
  if (argc != 2 && parse) {
    std::fprintf(stderr, "usage: scan_floor [--lines] FILE\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[argc - 1], "rb");
  if (f == nullptr) return 2;
  std::setvbuf(f, nullptr, _IONBF, 0);
  std::vector<char> buffer(std::size_t{1} << 20);
  std::string carry;
  Tally t;
  for (;;) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
    if (n == 0) break;
    const char* p = buffer.data();
    const char* const end = p + n;
    while (p != end) {
      const char* lf = static_cast<const char*>(
          std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (lf == nullptr) {
        carry.append(p, end);
        break;
      }
      if (carry.empty()) {
        TakeLine(p, lf, parse, t);
      } else {
        carry.append(p, lf);
        TakeLine(carry.data(), carry.data() + carry.size(), parse, t);
        carry.clear();
      }
      p = lf + 1;
    }
  }
  if (!carry.empty())
    TakeLine(carry.data(), carry.data() + carry.size(), parse, t);
  std::fclose(f);
  std::printf("%llu lines, %llu bytes, %llu numbers, sum %.6g\n",
              static_cast<unsigned long long>(t.lines),
              static_cast<unsigned long long>(t.bytes),
              static_cast<unsigned long long>(t.numbers), t.sum);
  return 0;
}
