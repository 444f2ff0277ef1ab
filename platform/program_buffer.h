// The program text as the window holds it: Windows-1251 lines kept compact
// (the bytes in large blocks, one offset and one length per line), so that
// a program of millions of lines costs little more than its bytes. The
// conversion appends to it, the trace reads it, the program view shows and
// edits it, and saving writes it. Standard C++ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace kerflow {

// A place in the text: a 0-based line and a byte within it (one byte is one
// character in Windows-1251).
struct TTextPos {
  std::int64_t Line = 0;
  std::int64_t Column = 0;
  friend bool operator==(const TTextPos&, const TTextPos&) = default;
  friend auto operator<=>(const TTextPos&, const TTextPos&) = default;
};

class TProgramBuffer final : public ProgramText {
 public:
  TProgramBuffer();

  std::size_t LineCount() const override { return lengths_.size(); }
  std::string_view Line(std::size_t index) const override;
  void Append(std::string_view line) override;
  void Clear() override;

  // Replaces the lines by the text split at CR LF, LF or CR, as a text file
  // is loaded. An empty text gives no line; a final line end adds none.
  void SetText(std::string_view bytes);
  // The whole text as bytes, each line followed by CR LF (how it is saved).
  std::string TextWithCrLf() const;
  // The bytes between two places, lines joined with LF.
  std::string TextBetween(TTextPos from, TTextPos to) const;

  // Replaces the bytes between `from` and `to` (from <= to, both inside the
  // text) by `bytes`, in which LF separates lines. Returns the place after
  // the inserted bytes. An empty text first gets its one empty line.
  TTextPos Replace(TTextPos from, TTextPos to, std::string_view bytes);

  // The place moved inside the text: line within 0..LineCount()-1 (0 when
  // there is none), column within its line.
  TTextPos Clamp(TTextPos pos) const;
  // The length of the longest line, in bytes.
  std::size_t LongestLine() const;

 private:
  // Stores the bytes of one line and returns where they lie.
  std::uint64_t Store(std::string_view line);
  void DropBytes();

  // Blocks of bytes written once and never moved; a line lies in one block.
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_used_ = 0;  // bytes taken in the last block
  std::size_t block_size_ = 0;  // size of the last block
  // Per line: block index in the high 32 bits, offset in the low 32 bits.
  std::vector<std::uint64_t> places_;
  std::vector<std::uint32_t> lengths_;
  mutable std::size_t longest_ = 0;
  mutable bool longest_known_ = true;
};

// One edit of the text as the undo history keeps it: the bytes that stood
// at `From` before and the bytes put there instead.
struct TTextEdit {
  TTextPos From;
  std::string Removed;
  std::string Inserted;
  TTextPos CaretBefore;
  TTextPos AnchorBefore;
};

// Where a text of lines joined with LF ends when it starts at `from`.
TTextPos EndOfInserted(TTextPos from, std::string_view bytes);

}  // namespace kerflow
