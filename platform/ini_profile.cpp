/*
 * Reads and edits an INI file while keeping it line for line. The constructor loads the whole file
 * into lines_. Every lookup re-parses lines with ParseLine: FindSection finds the first matching
 * header and its extent, and FindKey finds the first matching key inside it. Writes change lines_
 * in place, keeping comments, blank lines, spacing and a byte order mark. Save writes the text
 * back atomically, but only when the file was fully read or did not exist.
 */
#include "platform/ini_profile.h"

#include "platform/atomic_file.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace kerflow {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only space and tab count as blanks here, unlike TrimBlanks, which strips every byte up to 32.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) !=
         std::string_view::npos;
}

enum class TLineKind { kOther, kComment, kSection, kKey };

struct TParsedLine {
  TLineKind kind = TLineKind::kOther;
  std::string_view name;    // section or key name, trimmed
  std::size_t valueAt = 0;  // for a key: the byte after '='
};

TParsedLine ParseLine(std::string_view line, bool first) {
  TParsedLine parsed;
  std::size_t skip = 0;
  // A UTF-8 byte order mark is looked for only on the first line, where a saved file would carry
  // it.
  if (first && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    skip = kByteOrderMark.size();
  }
  const std::string_view body = TrimProfileBlanks(line.substr(skip));
  if (body.empty()) return parsed;
  if (body.front() == ';') {
    parsed.kind = TLineKind::kComment;
    return parsed;
  }
  if (body.front() == '[') {
    const std::size_t close = body.find(']');
    // A '[' line with no ']' stays kOther, so it does not end the section before it.
    if (close != std::string_view::npos) {
      parsed.kind = TLineKind::kSection;
      parsed.name = TrimProfileBlanks(body.substr(1, close - 1));
    }
    return parsed;
  }
  // The '=' is looked for in the untrimmed line so that valueAt is an offset into the stored line,
  // and everything up to the '=' is kept when a value is replaced.
  const std::size_t eq = line.find('=', skip);
  if (eq != std::string_view::npos) {
    parsed.kind = TLineKind::kKey;
    parsed.name = TrimProfileBlanks(line.substr(skip, eq - skip));
    parsed.valueAt = eq + 1;
  }
  return parsed;
}

}  // namespace

std::string_view TrimProfileBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::optional<std::int32_t> ParseProfileInteger(std::string_view value) {
  std::string_view text = TrimProfileBlanks(value);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    ++digits;
  }
  // Text after the digits is ignored: "12abc" reads as 12, while "- 5" and "" give nothing.
  if (digits == 0) return std::nullopt;
  // Read the magnitude as a wider number so that -2147483648 fits.
  std::int64_t magnitude = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // The loop stops once the magnitude passes 2^31, so it cannot overflow. -2147483648 then fits,
    // and +2147483648 is refused by the next check.
    if (magnitude > std::int64_t{2147483648}) return std::nullopt;
  }
  const std::int64_t result = negative ? -magnitude : magnitude;
  if (result > std::int64_t{2147483647}) return std::nullopt;
  return static_cast<std::int32_t>(result);
}

TIniProfile::TIniProfile(std::string path) : path_(std::move(path)) {
  std::error_code ec;
  const fs::file_status status = fs::status(path_, ec);
  if (!fs::exists(status)) {
    // Missing, or a folder on the way is missing or is a file: nothing to
    // read, and Save will find out whether the place can be written.
    return;
  }
  exists_ = true;
  readable_ = false;
  // An existing file that is not a regular file or cannot be opened keeps readable_ false, so Save
  // never overwrites it.
  if (!fs::is_regular_file(status)) return;
  std::ifstream in(path_, std::ios::binary);
  if (!in.is_open()) return;
  std::string data;
  char buffer[1 << 14];
  // The final partial read fails but still has a gcount; that chunk is appended and the loop
  // stops. A read error leaves readable_ false.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    data.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (!in) break;
  }
  if (in.bad()) return;
  readable_ = true;

  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t lf = data.find('\n', start);
    const bool last = lf == std::string::npos;
    if (last) lf = data.size();
    std::size_t end = lf;
    // One CR before each LF is dropped: "a\r\nb\n" gives the lines "a" and "b", with no empty line
    // after a final LF.
    if (!last && end > start && data[end - 1] == '\r') --end;
    lines_.emplace_back(data, start, end - start);
    start = lf + 1;
  }
}

std::optional<TIniProfile::TSpan> TIniProfile::FindSection(
    std::string_view section) const {
  // Names compare case-insensitively in ASCII, and only the first matching section is used. Its
  // span runs from the header up to the next header or the end.
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const TParsedLine line = ParseLine(lines_[i], i == 0);
    if (line.kind != TLineKind::kSection || !SameName(line.name, section)) {
      continue;
    }
    TSpan span{i, i + 1};
    while (span.end < lines_.size() &&
           ParseLine(lines_[span.end], false).kind != TLineKind::kSection) {
      ++span.end;
    }
    return span;
  }
  return std::nullopt;
}

std::optional<std::size_t> TIniProfile::FindKey(const TSpan& span,
                                                std::string_view key) const {
  for (std::size_t i = span.begin + 1; i < span.end; ++i) {
    const TParsedLine line = ParseLine(lines_[i], false);
    if (line.kind == TLineKind::kKey && SameName(line.name, key)) return i;
  }
  return std::nullopt;
}

std::string TIniProfile::ReadString(std::string_view section,
                                    std::string_view key,
                                    std::string_view def) const {
  const std::optional<TSpan> span = FindSection(section);
  if (!span) return std::string(def);
  const std::optional<std::size_t> at = FindKey(*span, key);
  if (!at) return std::string(def);
  const std::string_view line = lines_[*at];
  const TParsedLine parsed = ParseLine(line, *at == 0);
  // The value keeps anything after it on the line, so "a=1 ;x" reads as "1 ;x".
  return std::string(TrimProfileBlanks(line.substr(parsed.valueAt)));
}

std::vector<std::pair<std::string, std::string>> TIniProfile::ReadKeys(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> keys;
  const std::optional<TSpan> span = FindSection(section);
  if (!span) return keys;
  for (std::size_t i = span->begin + 1; i < span->end; ++i) {
    const TParsedLine line = ParseLine(lines_[i], false);
    if (line.kind != TLineKind::kKey || line.name.empty()) continue;
    // Later keys with the same name, compared case-insensitively, are skipped, which matches
    // FindKey returning the first one.
    bool seen = false;
    for (const auto& [name, value] : keys)
      seen = seen || SameName(name, line.name);
    if (seen) continue;
    keys.emplace_back(std::string(line.name),
                      std::string(TrimProfileBlanks(
                          std::string_view(lines_[i]).substr(line.valueAt))));
  }
  return keys;
}

std::int32_t TIniProfile::ReadInteger(std::string_view section,
                                      std::string_view key,
                                      std::int32_t def) const {
  const std::optional<TSpan> span = FindSection(section);
  if (!span) return def;
  const std::optional<std::size_t> at = FindKey(*span, key);
  if (!at) return def;
  const std::string_view line = lines_[*at];
  const TParsedLine parsed = ParseLine(line, *at == 0);
  // A value that does not parse, or one out of range, gives the default.
  return ParseProfileInteger(line.substr(parsed.valueAt)).value_or(def);
}

bool TIniProfile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  section = TrimProfileBlanks(section);
  key = TrimProfileBlanks(key);
  // Refused are names and values that could not be read back as written: a line break or NUL would
  // split the line, ']' would end the header early, '=' would split the key, and a leading ';' or
  // '[' would make the line a comment or a header.
  if (section.empty() || key.empty() || HasLineBreak(section) ||
      HasLineBreak(key) || HasLineBreak(value) ||
      section.find(']') != std::string_view::npos ||
      key.find('=') != std::string_view::npos || key.front() == ';' ||
      key.front() == '[') {
    return false;
  }
  const std::optional<TSpan> span = FindSection(section);
  if (!span) {
    // A blank line separates the new section from non-blank text above it.
    if (!lines_.empty() && !TrimProfileBlanks(lines_.back()).empty()) {
      lines_.emplace_back();
    }
    std::string header(1, '[');
    header.append(section).push_back(']');
    lines_.push_back(std::move(header));
    lines_.push_back(std::string(key) + "=" + std::string(value));
    return true;
  }
  if (const std::optional<std::size_t> at = FindKey(*span, key)) {
    std::string& line = lines_[*at];
    const TParsedLine parsed = ParseLine(line, *at == 0);
    // Only the value part is replaced; the key's spelling and any spacing around '=' stay as they
    // were.
    line.resize(parsed.valueAt);
    line += value;
    return true;
  }
  // A new key goes after the last key of the section, so that the blank
  // lines and comments that lead to the next section stay in front of it.
  std::size_t insert = span->begin + 1;
  for (std::size_t i = span->begin + 1; i < span->end; ++i) {
    if (ParseLine(lines_[i], false).kind == TLineKind::kKey) insert = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert),
                std::string(key) + "=" + std::string(value));
  return true;
}

bool TIniProfile::WriteInteger(std::string_view section, std::string_view key,
                               std::int32_t value) {
  // 16 bytes hold the longest int32, "-2147483648", which is 11 characters.
  char digits[16];
  const std::to_chars_result r =
      std::to_chars(digits, digits + sizeof digits, value);
  return WriteString(section, key, std::string_view(digits, r.ptr - digits));
}

std::string TIniProfile::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    // Every line, the last included, is written with CRLF.
    text += "\r\n";
  }
  return text;
}

bool TIniProfile::Save(std::string* error) const {
  if (!readable_) {
    // What could not be read is never written over.
    if (error) *error = "файл не читается, он не будет заменён";
    return false;
  }
  return WriteFileAtomically(path_, Text(), error);
}

}  // namespace kerflow
