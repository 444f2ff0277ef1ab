// The operator's list of layers that are never cut. Layer names are compared
// as CAD programs compare them: without regard to case, for Latin and
// Cyrillic letters alike (Windows-1251 bytes), and without the blanks
// around them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kerflow {

// The byte of the upper-case letter for a lower-case Windows-1251 letter;
// every other byte as it is.
unsigned char UpperCp1251(unsigned char c);

// True when the two names are the same layer.
bool SameLayerName(std::string_view a, std::string_view b);

class LayerFilter {
 public:
  explicit LayerFilter(const std::vector<std::string>& skipped);
  // True when geometry on this layer is not cut.
  bool Skips(std::string_view layer) const;
  bool Empty() const { return skipped_.empty(); }

 private:
  std::vector<std::string> skipped_;  // upper case, trimmed, non-empty
};

}  // namespace kerflow
