// A profile (INI) file of the kind older Windows tools keep beside their
// program: "[Section]" lines, each followed by "Key=Value" lines.
//
// Rules of this reader and writer:
// - Section and key names compare without regard to the case of the Latin
//   letters A to Z; other bytes (Cyrillic in Windows-1251 among them)
//   compare as they are. Names are trimmed of blanks (space, tab).
// - The first section of a name and the first key of a name in it count;
//   later duplicates are kept in the file but never read or written.
// - A line whose first non-blank byte is ';' is a comment. A line that is
//   neither a section header ("[" ... "]"), a comment nor a "Key=Value"
//   line is kept as it stands and otherwise ignored. Keys before the first
//   section belong to no section and are never read.
// - A value is everything after the first '=', trimmed of leading and
//   trailing blanks. Quotes and ';' inside a value are part of it. Values
//   are bytes: Windows-1251 text passes untouched.
// - Lines may end with LF or CR LF; a UTF-8 byte order mark in front of the
//   first line is kept and skipped when parsing it.
// - The file is written with CR LF after every line. Every line that is not
//   a written key is kept byte for byte. A written key keeps its line and
//   the text up to and including '=' and gets the new value after it; a new
//   key goes after the last key of its section, a new section at the end.
// - Writing is atomic: the whole text goes to a temporary file in the same
//   folder, which is flushed, closed and renamed over the target. When any
//   step fails, the old file stays as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kerflow {

// The integer of a profile value, read the way the Windows profile reader
// reads it: blanks around it are ignored, then an optional '+' or '-', then
// the leading decimal digits; reading stops at the first byte that is not a
// digit. So " 12 " is 12, "12abc" is 12, "+5" is 5, "-3" is -3, "0x10" is 0
// (the digit 0, then a stop at 'x'). Nothing when there is no digit right
// after the optional sign ("", "abc", "-", "+-5", "x12") or when the number
// does not fit a 32-bit signed integer.
std::optional<std::int32_t> ParseProfileInteger(std::string_view value);

// Trims leading and trailing blanks (space, tab) of a profile value.
std::string_view TrimProfileBlanks(std::string_view text);

class TIniProfile {
 public:
  // Reads the file at once. A missing file gives an empty profile; a file
  // that exists but cannot be read gives an empty profile that refuses to
  // be saved, so that it is never replaced by what little we know of it.
  explicit TIniProfile(std::string path);

  const std::string& Path() const { return path_; }
  bool Exists() const { return exists_; }
  // False when the file exists but could not be read.
  bool Readable() const { return readable_; }

  // The trimmed value of the key, or `def` exactly as given when the
  // section or the key is missing. A key that is present with an empty
  // value gives "".
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // The keys of a section in file order, each with its trimmed value; a
  // later duplicate of a name is left out. Empty when the section is
  // missing.
  std::vector<std::pair<std::string, std::string>> ReadKeys(
      std::string_view section) const;
  // ParseProfileInteger of the value, or `def` when the key is missing or
  // its value is not an integer.
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t def) const;

  // Set a key in memory; Save writes the file. False (and nothing changed)
  // when a name is empty or would break the file's layout (a line break, a
  // '=' in a key, a ']' in a section name) or when the value holds a line
  // break.
  bool WriteString(std::string_view section, std::string_view key,
                   std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key,
                    std::int32_t value);

  // Writes the whole file atomically, creating it when missing. False when
  // the profile could not be read at first or when the file cannot be
  // written; the old file is then intact, and `error` (when given) says why.
  bool Save(std::string* error = nullptr) const;

  // The text Save writes.
  std::string Text() const;

 private:
  struct TSpan {
    std::size_t begin = 0;  // the header line
    std::size_t end = 0;    // one past the section's last line
  };
  std::optional<TSpan> FindSection(std::string_view section) const;
  std::optional<std::size_t> FindKey(const TSpan& span,
                                     std::string_view key) const;

  std::string path_;
  std::vector<std::string> lines_;  // without their line ends
  bool exists_ = false;
  bool readable_ = true;
};

}  // namespace kerflow
