// Stands in for the settings file until its module is built.
#include <charconv>

#include "platform/settings.h"

namespace kerflow {

std::optional<double> ParseDelayText(std::string_view text) {
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty())
    return std::nullopt;
  return value;
}

TSettings ReadSettings(const std::string&) { return TSettings{}; }

bool WriteSettings(const std::string&, const TSettings&) { return true; }

}  // namespace kerflow
