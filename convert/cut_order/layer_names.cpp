#include "convert/cut_order/layer_names.h"

#include <algorithm>
#include <string_view>

#include "convert/cut_order/layer_filter.h"
#include "convert/dxf_reader.h"
#include "platform/null_desktop.h"

namespace kerflow {

std::vector<std::string> DrawingLayerNames(const std::string& dxf_path) {
  std::vector<std::string> names;
  const auto add = [&names](std::string_view name) {
    if (name.empty()) return;
    const bool known = std::any_of(
        names.begin(), names.end(),
        [name](const std::string& n) { return SameLayerName(n, name); });
    if (!known) names.emplace_back(name);
  };
  DxfTextFile file;
  if (!file.Open(dxf_path)) return names;
  NullDesktop quiet;
  std::int64_t line_no = 0;
  GroupPairReader pairs(file, quiet, line_no);
  std::int32_t code = 0;
  std::string_view value;
  std::string section;  // the section being read
  std::string record;   // the name of the entity or table entry being read
  bool section_name_next = false;
  while (!file.AtEnd()) {
    if (pairs.ReadGroupPair(code, value)) break;
    line_no += 2;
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
    if (section == "HEADER") continue;
    if ((code == 8) || (code == 2 && record == "LAYER" && section == "TABLES"))
      add(value);
  }
  return names;
}

}  // namespace kerflow
