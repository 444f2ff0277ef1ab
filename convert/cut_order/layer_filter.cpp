/*
 * Builds a 256-entry upper-case table at compile time, and both layer-name tests rely on it.
 * SameLayerName and LayerFilter each trim blanks and fold every byte through the table, so they
 * agree on which names are one layer. LayerFilter folds the operator's names once when it is
 * built; each Skips call folds only the layer asked about and then compares bytes exactly.
 */
#include "convert/cut_order/layer_filter.h"

#include <algorithm>
#include <array>

#include "platform/blanks.h"

namespace kerflow {
namespace {

// Lower case to upper case in Windows-1251: the Latin letters, the Russian
// alphabet (0xE0..0xFF to 0xC0..0xDF), and the letters of the other
// Cyrillic alphabets that the code page holds in pairs.
constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> t{};
  // Every byte starts as itself, so any byte the later lines leave alone passes through unchanged.
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 32);
  for (int c = 0xE0; c <= 0xFF; ++c) t[c] = static_cast<unsigned char>(c - 32);
  constexpr unsigned char kPairs[][2] = {
      {0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
      {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5},
      {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD}};
  // In each pair the first byte is the lower case and the second the upper.
  for (const auto& [lower, upper] : kPairs) t[lower] = upper;
  return t;
}

constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(UpperCp1251(c));
  return out;
}

}  // namespace

unsigned char UpperCp1251(unsigned char c) { return kUpper[c]; }

bool SameLayerName(std::string_view a, std::string_view b) {
  a = TrimBlanks(a);
  b = TrimBlanks(b);
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperCp1251(x) == UpperCp1251(y);
         });
}

LayerFilter::LayerFilter(const std::vector<std::string>& skipped) {
  for (const auto& name : skipped) {
    const std::string_view trimmed = TrimBlanks(name);
    // All-blank entries are dropped, so an empty entry never matches a layer.
    if (!trimmed.empty()) skipped_.push_back(Upper(trimmed));
  }
}

bool LayerFilter::Skips(std::string_view layer) const {
  // An empty list skips nothing and saves folding the layer's name.
  if (skipped_.empty()) return false;
  const std::string upper = Upper(TrimBlanks(layer));
  return std::find(skipped_.begin(), skipped_.end(), upper) != skipped_.end();
}

}  // namespace kerflow
