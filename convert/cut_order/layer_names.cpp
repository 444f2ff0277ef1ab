/*
 * Decodes DXF layer names into Windows-1251 so they compare equal to names the operator types.
 * HeaderText watches group pairs for $ACADVER to decide whether bytes of 0x80 or more are UTF-8.
 * DrawingTextOf reads only the header for that. DrawingLayerNames reads the whole file and feeds
 * header pairs to its own HeaderText, so names read after the header are decoded by the right
 * rule. Every name passes through LayerNameCp1251, which turns \U+XXXX escapes and UTF-8 sequences
 * into single code-page bytes, or into an escape where no byte fits.
 */
#include "convert/cut_order/layer_names.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

#include "convert/cut_order/layer_filter.h"
#include "convert/dxf/dxf_reader.h"
#include "platform/cp1251.h"

namespace kerflow {
namespace {

// Watches the header for the drawing's version.
class HeaderText {
 public:
  void Pair(std::int32_t code, std::string_view value) {
    if (version_next_ && code == 1) {
      // AC1021 and later write UTF-8.
      int number = 0;
      // Only the four characters after "AC" in the first six count: "AC1024" gives 1024, which
      // means UTF-8, and "AC1018" gives 1018, which does not.
      bool digits = value.size() >= 6 && value.substr(0, 2) == "AC";
      for (char c : value.substr(0, digits ? 6 : 0).substr(2)) {
        digits = digits && c >= '0' && c <= '9';
        number = number * 10 + (c - '0');
      }
      Text.Utf8 = digits && number >= 1021;
    }
    // This is set again on every pair, so the version is taken only from the pair right after
    // $ACADVER.
    version_next_ = code == 9 && value == "$ACADVER";
  }
  TDrawingText Text;

 private:
  bool version_next_ = false;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "\U+XXXX" at `at`: the character, or -1.
long EscapeAt(std::string_view s, std::size_t at) {
  // An escape is a backslash, U or u, a plus sign and four hex digits, which makes seven
  // characters.
  if (at + 7 > s.size() || s[at] != '\\' ||
      (s[at + 1] != 'U' && s[at + 1] != 'u') || s[at + 2] != '+') {
    return -1;
  }
  long cp = 0;
  for (std::size_t k = at + 3; k < at + 7; ++k) {
    const int d = HexDigit(s[k]);
    if (d < 0) return -1;
    cp = cp * 16 + d;
  }
  return cp;
}

// A UTF-8 sequence at `at`: the character and its length, or -1.
long Utf8At(std::string_view s, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(s[at]);
  int extra = 0;
  long cp = 0;
  // The lead byte's high bits give the number of continuation bytes: 110xxxxx has one, 1110xxxx
  // two, 11110xxx three. A continuation byte or an ASCII byte in the lead position is refused.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return -1;
  }
  if (at + extra >= s.size()) return -1;
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(s[at + k]);
    if ((c & 0xC0) != 0x80) return -1;
    // Each continuation byte adds six bits: 0xD0 0x9F gives 0x10 * 64 + 0x1F = 0x41F.
    cp = cp * 64 + (c & 0x3F);
  }
  length = static_cast<std::size_t>(extra) + 1;
  return cp;
}

std::string Utf8Of(long cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

void AppendCharacter(long cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  // A real '?' is below 0x80 and was returned above, so a '?' here means no single byte fits. Such
  // a character is written as a \U+ escape with upper-case hex digits.
  const std::string byte = Utf8ToCp1251(Utf8Of(cp));
  if (byte.size() == 1 && byte[0] != '?') {
    out += byte;
    return;
  }
  char escape[32];
  std::snprintf(escape, sizeof escape, "\\U+%04lX", cp);
  out += escape;
}

}  // namespace

TDrawingText DrawingTextOf(const std::string& dxf_path) {
  HeaderText header;
  DxfTextFile file;
  if (!file.Open(dxf_path)) return header.Text;
  GroupPairReader pairs(file);
  std::int32_t code = 0;
  std::string_view value;
  bool section_name_next = false;
  while (!file.AtEnd()) {
    if (pairs.ReadGroupPair(code, value) != TPairRead::kRead) break;
    // The header comes first; the version is read by the end of it.
    if (code == 0 && (value == "ENDSEC" || value == "EOF")) break;
    // section_name_next holds only for the pair after a SECTION marker, so the read stops at the
    // first section name other than HEADER.
    if (section_name_next && code == 2 && value != "HEADER") break;
    section_name_next = code == 0 && value == "SECTION";
    header.Pair(code, value);
  }
  return header.Text;
}

std::string LayerNameCp1251(std::string_view raw, const TDrawingText& text) {
  const bool plain = std::none_of(raw.begin(), raw.end(), [](char c) {
    return c == '\\' || static_cast<unsigned char>(c) >= 0x80;
  });
  if (plain) return std::string(raw);
  std::string out;
  std::size_t i = 0;
  while (i < raw.size()) {
    const long escaped = EscapeAt(raw, i);
    if (escaped >= 0) {
      AppendCharacter(escaped, out);
      i += 7;
      continue;
    }
    std::size_t length = 0;
    // UTF-8 is tried only in drawings flagged Utf8 and only at bytes of 0x80 or more. An invalid
    // sequence falls through, and its lead byte is kept as a code-page byte.
    const long cp = text.Utf8 && static_cast<unsigned char>(raw[i]) >= 0x80
                        ? Utf8At(raw, i, length)
                        : -1;
    if (cp >= 0) {
      AppendCharacter(cp, out);
      i += length;
      continue;
    }
    out += raw[i];  // a byte of the code page, as it stands
    ++i;
  }
  return out;
}

std::vector<std::string> DrawingLayerNames(const std::string& dxf_path) {
  std::vector<std::string> names;
  HeaderText header;
  // Each name is decoded with what the header has shown so far. Empty values are skipped, and a
  // name already present under SameLayerName is not added again, so the first spelling seen is
  // kept.
  const auto add = [&names, &header](std::string_view raw) {
    if (raw.empty()) return;
    std::string name = LayerNameCp1251(raw, header.Text);
    const bool known = std::any_of(
        names.begin(), names.end(),
        [&name](const std::string& n) { return SameLayerName(n, name); });
    if (!known) names.push_back(std::move(name));
  };
  DxfTextFile file;
  if (!file.Open(dxf_path)) return names;
  GroupPairReader pairs(file);
  std::int32_t code = 0;
  std::string_view value;
  std::string section;  // the section being read
  std::string record;   // the name of the entity or table entry being read
  bool section_name_next = false;
  while (!file.AtEnd()) {
    if (pairs.ReadGroupPair(code, value) != TPairRead::kRead) break;
    // A code-0 pair starts a new record and clears the section on ENDSEC, so pairs between
    // sections count neither as HEADER nor as TABLES.
    if (code == 0) {
      if (value == "EOF") break;
      record.assign(value);
      section_name_next = value == "SECTION";
      if (value == "ENDSEC") section.clear();
      continue;
    }
    if (section_name_next && code == 2) {
      section.assign(value);
      section_name_next = false;
      continue;
    }
    // The header's $CLAYER names the current layer with group 8 too.
    if (section == "HEADER") {
      // Header pairs only feed the version watcher and are never taken as layer names.
      header.Pair(code, value);
      continue;
    }
    if ((code == 8) || (code == 2 && record == "LAYER" && section == "TABLES"))
      add(value);
  }
  return names;
}

}  // namespace kerflow
