#include "cli/loaded_program.h"

#include <fstream>

#include "platform/line_ends.h"

namespace kerflow {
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
  // Room for a line in every eight bytes, taken at once: the bounds are
  // not copied as they grow, and the room no line uses is never touched.
  lines_.reserve(text_.size() / 8 + 16);
  ForEachTextLine(text_, [&](std::string_view line) {
    lines_.push_back(
        {static_cast<std::size_t>(line.data() - data), line.size()});
  });
  return true;
}

void LoadedProgram::Append(std::string_view line) {
  lines_.push_back({text_.size(), line.size()});
  text_.append(line);
}

}  // namespace kerflow
