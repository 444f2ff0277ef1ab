/*
 * Keeps the text as lines whose bytes are copied into large blocks, each line found by a 64-bit
 * place (block index above, offset below) and a 32-bit length. Append and Replace both copy bytes
 * through Store. Replace builds fresh lines and splices their places into the line tables, so the
 * bytes of replaced lines stay unused in their blocks until Clear drops all blocks. The longest
 * length is tracked on Append and recounted lazily once Replace has run.
 */
#include "platform/program_buffer.h"

#include <algorithm>
#include <cstring>

#include "platform/line_ends.h"

namespace kerflow {

namespace {

// One mebibyte per ordinary block.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

std::uint64_t MakePlace(std::size_t block, std::size_t offset) {
  return (static_cast<std::uint64_t>(block) << 32) |
         static_cast<std::uint64_t>(offset);
}

}  // namespace

TProgramBuffer::TProgramBuffer() = default;

std::string_view TProgramBuffer::Line(std::size_t index) const {
  const std::uint64_t place = places_[index];
  const char* block = blocks_[place >> 32].get();
  return std::string_view(block + (place & 0xFFFFFFFFu), lengths_[index]);
}

std::uint64_t TProgramBuffer::Store(std::string_view line) {
  // When the last block cannot hold the line, a new one is begun and its leftover bytes stay
  // unused: with 10 bytes free, a 20-byte line opens a new block.
  if (blocks_.empty() || block_size_ - block_used_ < line.size()) {
    // A line longer than a block gets a block of its own size.
    block_size_ = std::max(kBlockBytes, line.size());
    blocks_.push_back(std::make_unique<char[]>(block_size_));
    block_used_ = 0;
  }
  const std::uint64_t place = MakePlace(blocks_.size() - 1, block_used_);
  // An empty view may carry a null pointer, which memcpy must not be given.
  if (!line.empty())
    std::memcpy(blocks_.back().get() + block_used_, line.data(), line.size());
  block_used_ += line.size();
  return place;
}

void TProgramBuffer::Append(std::string_view line) {
  places_.push_back(Store(line));
  lengths_.push_back(static_cast<std::uint32_t>(line.size()));
  // While the longest length is stale, LongestLine recounts it anyway, so there is no point
  // updating it here.
  if (longest_known_) longest_ = std::max(longest_, line.size());
}

void TProgramBuffer::DropBytes() {
  blocks_.clear();
  block_used_ = 0;
  block_size_ = 0;
}

void TProgramBuffer::Clear() {
  DropBytes();
  places_.clear();
  // shrink_to_fit releases the capacity a program of millions of lines left behind.
  places_.shrink_to_fit();
  lengths_.clear();
  lengths_.shrink_to_fit();
  longest_ = 0;
  longest_known_ = true;
}

void TProgramBuffer::SetText(std::string_view text) {
  Clear();
  ForEachTextLine(text, [this](std::string_view line) { Append(line); });
}

std::string TProgramBuffer::TextWithCrLf() const {
  std::size_t size = 0;
  // Two bytes per line for CR LF: lines of 3 and 0 bytes give 7.
  for (const std::uint32_t length : lengths_) size += length + 2;
  std::string out;
  out.reserve(size);
  for (std::size_t k = 0; k < LineCount(); ++k) {
    out.append(Line(k));
    out += "\r\n";
  }
  return out;
}

TTextPos TProgramBuffer::Clamp(TTextPos pos) const {
  // An empty text has only the place {0, 0}.
  if (LineCount() == 0) return {};
  pos.Line = std::clamp<std::int64_t>(
      pos.Line, 0, static_cast<std::int64_t>(LineCount()) - 1);
  const auto length =
      static_cast<std::int64_t>(lengths_[static_cast<std::size_t>(pos.Line)]);
  // The column may equal the length: the place just after the line's last byte.
  pos.Column = std::clamp<std::int64_t>(pos.Column, 0, length);
  return pos;
}

std::string TProgramBuffer::TextBetween(TTextPos from, TTextPos to) const {
  if (LineCount() == 0) return {};
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  std::string out;
  for (std::int64_t line = from.Line; line <= to.Line; ++line) {
    const std::string_view text = Line(static_cast<std::size_t>(line));
    const auto first =
        static_cast<std::size_t>(line == from.Line ? from.Column : 0);
    const std::size_t last =
        line == to.Line ? static_cast<std::size_t>(to.Column) : text.size();
    out.append(text.substr(first, last - first));
    // Lines "abcd" and "xyz" from {0, 2} to {1, 1} give "cd\nx".
    if (line != to.Line) out += '\n';
  }
  return out;
}

// From {3, 5}, "ab" ends at {3, 7}; "ab\ncde" ends at {4, 3}, the column counting only the bytes
// after the last LF.
TTextPos EndOfInserted(TTextPos from, std::string_view bytes) {
  const std::size_t last_break = bytes.rfind('\n');
  if (last_break == std::string_view::npos)
    return {from.Line, from.Column + static_cast<std::int64_t>(bytes.size())};
  const auto breaks =
      static_cast<std::int64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  return {from.Line + breaks,
          static_cast<std::int64_t>(bytes.size() - last_break - 1)};
}

TTextPos TProgramBuffer::Replace(TTextPos from, TTextPos to,
                                 std::string_view bytes) {
  // The empty line lets Line(0) be read below.
  if (LineCount() == 0) Append({});
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  const std::string_view first_line = Line(static_cast<std::size_t>(from.Line));
  const std::string_view last_line = Line(static_cast<std::size_t>(to.Line));
  // The new lines: the head of the first line, the inserted bytes, the tail
  // of the last line.
  std::string joined;
  joined.reserve(static_cast<std::size_t>(from.Column) + bytes.size() +
                 last_line.size());
  joined.append(first_line.substr(0, static_cast<std::size_t>(from.Column)));
  joined.append(bytes);
  joined.append(last_line.substr(static_cast<std::size_t>(to.Column)));

  std::vector<std::uint64_t> places;
  std::vector<std::uint32_t> lengths;
  std::size_t start = 0;
  // At least one piece is always stored; a trailing LF in `joined` gives a final empty line.
  for (;;) {
    const std::size_t end = joined.find('\n', start);
    const std::size_t stop = end == std::string::npos ? joined.size() : end;
    const std::string_view piece =
        std::string_view(joined).substr(start, stop - start);
    places.push_back(Store(piece));
    lengths.push_back(static_cast<std::uint32_t>(piece.size()));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const auto first = static_cast<std::ptrdiff_t>(from.Line);
  const auto last = static_cast<std::ptrdiff_t>(to.Line) + 1;
  // Lines from.Line through to.Line, both included, give way to the new pieces.
  places_.erase(places_.begin() + first, places_.begin() + last);
  places_.insert(places_.begin() + first, places.begin(), places.end());
  lengths_.erase(lengths_.begin() + first, lengths_.begin() + last);
  lengths_.insert(lengths_.begin() + first, lengths.begin(), lengths.end());
  // The removed lines may have been the longest, so the maximum is recounted on the next
  // LongestLine.
  longest_known_ = false;
  return EndOfInserted(from, bytes);
}

std::size_t TProgramBuffer::LongestLine() const {
  if (!longest_known_) {
    longest_ = 0;
    for (const std::uint32_t length : lengths_)
      longest_ = std::max<std::size_t>(longest_, length);
    longest_known_ = true;
  }
  return longest_;
}

}  // namespace kerflow
