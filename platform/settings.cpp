#include "platform/settings.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/ini_profile.h"

namespace kerflow {
namespace {

constexpr std::string_view kSpeedSection = "SPEED";
constexpr std::string_view kJetSection = "INOUTJET";
constexpr std::string_view kOptionsSection = "OPTIONS";
// A default no value of the file can be: tells a missing key.
constexpr std::string_view kMissing = "\x01";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a delay key: its text, trimmed, and the number in it. A text that
// is not a number gives the default text and its number, so that one bad
// value never spoils the rest of the settings.
void ReadDelay(const TIniProfile& profile, std::string_view key,
               std::string_view defaultText, std::string& text, double& value) {
  const std::string read = profile.ReadString(kSpeedSection, key, defaultText);
  // A delay outside the fields' range (a negative one, above all, which
  // would drop the dwell) is as bad as one that is not a number.
  if (const std::optional<double> number = ParseDelayInput(read)) {
    text = read;
    value = *number;
    return;
  }
  text = std::string(defaultText);
  value = ParseDelayText(defaultText).value_or(0.0);
}

// Reads a kerf or lead key of [OPTIONS] as ReadDelay reads a delay.
void ReadLength(const TIniProfile& profile, std::string_view key,
                std::string_view defaultText,
                std::optional<double> (*parse)(std::string_view),
                std::string& text, double& value) {
  const std::string read =
      profile.ReadString(kOptionsSection, key, defaultText);
  if (const std::optional<double> number = parse(read)) {
    text = read;
    value = *number;
    return;
  }
  text = std::string(defaultText);
  value = parse(defaultText).value_or(0.0);
}

// A jet word is written between double quotes when a blank begins or ends
// it, or when it is itself quoted, so that " M3" comes back as " M3" at the
// next start rather than as "M3" (the profile's values lose their blanks).
// Profile readers of the older tools take such quotes off as well.
bool NeedsQuotes(std::string_view word) {
  if (word.empty()) return false;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return blank(word.front()) || blank(word.back()) ||
         (word.size() >= 2 && word.front() == '"' && word.back() == '"');
}

std::string QuotedWord(const std::string& word) {
  return NeedsQuotes(word) ? '"' + word + '"' : word;
}

std::string ReadWord(const TIniProfile& profile, std::string_view key,
                     const std::string& defaultWord) {
  const std::string word = profile.ReadString(kJetSection, key, kMissing);
  if (word == kMissing) return defaultWord;
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
    return word.substr(1, word.size() - 2);
  return word;
}

std::optional<double> InRange(std::optional<double> value, double max) {
  if (!value || !(*value >= 0.0) || *value > max) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> ParseKerfText(std::string_view text) {
  return InRange(ParseDelayText(text), kMaxKerf);
}

std::optional<double> ParseLeadText(std::string_view text) {
  return InRange(ParseDelayText(text), kMaxLead);
}

// A delay is blanks, an optional sign, digits with at most one "." and at
// least one digit, an optional exponent ("e" or "E", an optional sign, at
// least one digit), blanks. A comma, a hexadecimal form, "nan", "inf" and a
// value beyond the range of a double (too large, or so small that it would
// become zero) are not numbers.
std::optional<double> ParseDelayText(std::string_view text) {
  text = TrimProfileBlanks(text);
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t mantissa = i;
  std::size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < n && IsDigit(text[i])) ++i, ++exponent;
    if (exponent == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;

  // from_chars takes no '+'; the sign is applied by hand.
  const bool negative = text.front() == '-';
  double value = 0.0;
  const char* first = text.data() + mantissa;
  const char* last = text.data() + n;
  const std::from_chars_result r =
      std::from_chars(first, last, value, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != last) return std::nullopt;
  return negative ? -value : value;
}

std::optional<std::int32_t> ParseSpeedText(std::string_view text) {
  text = TrimProfileBlanks(text);
  std::size_t i = 0;
  if (!text.empty() && text.front() == '+') i = 1;
  if (i == text.size()) return std::nullopt;
  std::int32_t value = 0;
  const char* last = text.data() + text.size();
  const std::from_chars_result r =
      std::from_chars(text.data() + i, last, value, 10);
  if (r.ec != std::errc() || r.ptr != last) return std::nullopt;
  if (value < TMachineSettings::kMinSpeed ||
      value > TMachineSettings::kMaxSpeed) {
    return std::nullopt;
  }
  return value;
}

std::optional<bool> ParseUnitsText(std::string_view text) {
  text = TrimProfileBlanks(text);
  auto is = [&](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      const char c =
          text[i] >= 'A' && text[i] <= 'Z' ? text[i] - 'A' + 'a' : text[i];
      if (c != word[i]) return false;
    }
    return true;
  };
  if (is("mm")) return false;
  if (is("drawing")) return true;
  return std::nullopt;
}

std::optional<std::int32_t> ParseSpeedInput(std::string_view text) {
  text = TrimProfileBlanks(text);
  // Digit groups: the first of one to three digits, each further one of
  // exactly three after a single space.
  std::string digits;
  std::size_t group = 0;
  bool grouped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') {
      if (group == 0 || (grouped && group != 3) || group > 3) return {};
      grouped = true;
      group = 0;
      continue;
    }
    if (!IsDigit(c) && !(i == 0 && c == '+')) return {};
    if (c == '+') continue;
    digits += c;
    ++group;
  }
  if (grouped && group != 3) return {};
  return ParseSpeedText(digits);
}

std::optional<double> ParseDelayInput(std::string_view text) {
  const std::optional<double> value = ParseDelayText(text);
  if (!value || !(*value >= TMachineSettings::kMinDelay &&
                  *value <= TMachineSettings::kMaxDelay))
    return std::nullopt;
  return value;
}

std::vector<std::string> SplitLayerList(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view name = TrimProfileBlanks(text.substr(0, comma));
    if (!name.empty()) names.emplace_back(name);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return names;
}

namespace {

constexpr std::string_view kPresetsSection = "PRESETS";

std::optional<TPreset> ParsePreset(std::string name, std::string_view value) {
  std::vector<std::string> parts;
  while (true) {
    const std::size_t semicolon = value.find(';');
    parts.emplace_back(TrimProfileBlanks(value.substr(0, semicolon)));
    if (semicolon == std::string_view::npos) break;
    value.remove_prefix(semicolon + 1);
  }
  parts.resize(std::max<std::size_t>(parts.size(), 6));
  TPreset preset;
  preset.Name = std::move(name);
  const std::optional<std::int32_t> speed = ParseSpeedText(parts[0]);
  if (!speed || !ParseDelayInput(parts[1]) || !ParseDelayInput(parts[2]))
    return std::nullopt;
  preset.WorkSpeed = *speed;
  preset.JetOnDelayText = parts[1];
  preset.JetOffDelayText = parts[2];
  preset.Kerf = parts[3];
  preset.LeadIn = parts[4];
  preset.LeadOut = parts[5];
  return preset;
}

}  // namespace

bool PresetNameFits(std::string_view name) {
  name = TrimProfileBlanks(name);
  return !name.empty() && name.front() != ';' && name.front() != '[' &&
         name.find_first_of(std::string_view("=\r\n\0", 4)) ==
             std::string_view::npos;
}

std::vector<TPreset> ReadPresets(const std::string& path) {
  std::vector<TPreset> presets;
  const TIniProfile profile(path);
  for (auto& [name, value] : profile.ReadKeys(kPresetsSection)) {
    if (std::optional<TPreset> preset = ParsePreset(name, value))
      presets.push_back(std::move(*preset));
  }
  return presets;
}

std::optional<TPreset> FindPreset(const std::string& path,
                                  std::string_view name) {
  const TIniProfile profile(path);
  const std::string value = profile.ReadString(kPresetsSection, name, kMissing);
  if (value == kMissing) return std::nullopt;
  return ParsePreset(std::string(TrimProfileBlanks(name)), value);
}

bool WritePreset(const std::string& path, const TPreset& preset,
                 std::string* error) {
  const std::string value = std::to_string(preset.WorkSpeed) + ";" +
                            preset.JetOnDelayText + ";" +
                            preset.JetOffDelayText + ";" + preset.Kerf + ";" +
                            preset.LeadIn + ";" + preset.LeadOut;
  TIniProfile profile(path);
  if (!PresetNameFits(preset.Name) ||
      !profile.WriteString(kPresetsSection, TrimProfileBlanks(preset.Name),
                           value)) {
    if (error) *error = "недопустимое имя или значение";
    return false;
  }
  return profile.Save(error);
}

TSettings ReadSettings(const std::string& path) {
  const TIniProfile profile(path);
  const TSettings defaults;
  TSettings s;
  s.IdleSpeed =
      profile.ReadInteger(kSpeedSection, "SpeedFree", defaults.IdleSpeed);
  s.WorkSpeed =
      profile.ReadInteger(kSpeedSection, "SpeedWork", defaults.WorkSpeed);
  ReadDelay(profile, "TimeInJet", defaults.JetOnDelayText, s.JetOnDelayText,
            s.JetOnDelay);
  ReadDelay(profile, "TimeOutJet", defaults.JetOffDelayText, s.JetOffDelayText,
            s.JetOffDelay);
  s.JetOnWord = ReadWord(profile, "InJet", defaults.JetOnWord);
  s.JetOffWord = ReadWord(profile, "OutJet", defaults.JetOffWord);
  s.FullGeometry = profile.ReadInteger(kOptionsSection, "FullGeometry", 0) != 0;
  s.CutOrder = profile.ReadInteger(kOptionsSection, "CutOrder", 0) != 0;
  s.SkipLayers = profile.ReadString(kOptionsSection, "SkipLayers", "");
  s.DrawingUnits =
      ParseUnitsText(profile.ReadString(kOptionsSection, "Units", "mm"))
          .value_or(false);
  ReadLength(profile, "Kerf", defaults.KerfText, ParseKerfText, s.KerfText,
             s.Kerf);
  ReadLength(profile, "LeadIn", defaults.LeadInText, ParseLeadText,
             s.LeadInText, s.LeadIn);
  ReadLength(profile, "LeadOut", defaults.LeadOutText, ParseLeadText,
             s.LeadOutText, s.LeadOut);
  return s;
}

bool WriteSettings(const std::string& path, const TSettings& settings,
                   std::string* error) {
  // Read the file again now, so that whatever else it holds (changed by
  // another tool during the run, perhaps) is kept.
  TIniProfile profile(path);
  const bool set =
      profile.WriteInteger(kSpeedSection, "SpeedFree", settings.IdleSpeed) &&
      profile.WriteInteger(kSpeedSection, "SpeedWork", settings.WorkSpeed) &&
      profile.WriteString(kSpeedSection, "TimeInJet",
                          settings.JetOnDelayText) &&
      profile.WriteString(kSpeedSection, "TimeOutJet",
                          settings.JetOffDelayText) &&
      profile.WriteString(kJetSection, "InJet",
                          QuotedWord(settings.JetOnWord)) &&
      profile.WriteString(kJetSection, "OutJet",
                          QuotedWord(settings.JetOffWord));
  // The options join the file only once the operator has used them.
  auto known = [&](std::string_view key) {
    return profile.ReadString(kOptionsSection, key, kMissing) != kMissing;
  };
  bool options_set = true;
  if (settings.FullGeometry || known("FullGeometry")) {
    options_set = profile.WriteInteger(kOptionsSection, "FullGeometry",
                                       settings.FullGeometry ? 1 : 0);
  }
  if (options_set && (settings.CutOrder || known("CutOrder"))) {
    options_set = profile.WriteInteger(kOptionsSection, "CutOrder",
                                       settings.CutOrder ? 1 : 0);
  }
  if (options_set && (!settings.SkipLayers.empty() || known("SkipLayers"))) {
    options_set =
        profile.WriteString(kOptionsSection, "SkipLayers", settings.SkipLayers);
  }
  if (options_set && (settings.DrawingUnits || known("Units"))) {
    options_set = profile.WriteString(kOptionsSection, "Units",
                                      settings.DrawingUnits ? "drawing" : "mm");
  }
  // The leads are written with the kerf: they mean nothing without it.
  const bool kerf_used =
      ParseKerfText(settings.KerfText).value_or(0.0) != 0 || known("Kerf");
  if (options_set && kerf_used) {
    options_set =
        profile.WriteString(kOptionsSection, "Kerf", settings.KerfText);
  }
  if (options_set && (kerf_used || known("LeadIn"))) {
    options_set =
        profile.WriteString(kOptionsSection, "LeadIn", settings.LeadInText);
  }
  if (options_set && (kerf_used || known("LeadOut"))) {
    options_set =
        profile.WriteString(kOptionsSection, "LeadOut", settings.LeadOutText);
  }
  if (!set || !options_set) {
    if (error) *error = "недопустимое значение";
    return false;
  }
  return profile.Save(error);
}

}  // namespace kerflow
