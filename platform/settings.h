// The machine parameters kept in "Parvolin.ini" beside the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine_settings.h"

namespace kerflow {

inline constexpr const char* kSettingsFileName = "Parvolin.ini";

// The settings file's view of the machine: the delays also as typed, so
// that the operator finds them as written. Besides, the operator's options
// beyond the standard conversion, all off by default.
struct TSettings : TMachineSettings {
  // [SPEED] SpeedFree, SpeedWork, TimeInJet, TimeOutJet;
  // [INOUTJET] InJet, OutJet.
  std::string JetOnDelayText = "4.32";
  std::string JetOffDelayText = "1.23";
  // [OPTIONS] FullGeometry, CutOrder, SkipLayers. Written only when set, or
  // when the file holds them already, so that a file of the standard
  // settings stays as it was.
  bool FullGeometry = false;
  bool CutOrder = false;
  std::string SkipLayers;  // layer names separated by commas
};

// Parses a delay as typed: a decimal number with "." as separator.
// Returns nothing when the text is not a number.
// Accepted: blanks, an optional sign, digits with at most one "." and at
// least one digit, an optional exponent ("e5", "E-2"), blanks. Refused: a
// comma ("1,5"), hexadecimal, "nan", "inf", a value out of a double's range.
std::optional<double> ParseDelayText(std::string_view text);

// Parses a speed as typed: a decimal integer within the speed fields' range,
// blanks around it allowed. Nothing otherwise.
std::optional<std::int32_t> ParseSpeedText(std::string_view text);

// A speed as the operator types it into a speed field: a whole number
// within the speed fields' range, whose digits may be grouped by single
// spaces in threes ("6 000", "60 000"), blanks around it allowed. Nothing
// otherwise ("abc", "1,5", "99999", "6 00").
std::optional<std::int32_t> ParseSpeedInput(std::string_view text);

// A delay as the operator types it into a delay field: ParseDelayText
// within the delay fields' range. Nothing otherwise.
std::optional<double> ParseDelayInput(std::string_view text);

// The names of a comma-separated list, without blanks around them; empty
// names are dropped.
std::vector<std::string> SplitLayerList(std::string_view text);

// Reads the file; a missing file or key gives the defaults above. Values
// lose their leading and trailing blanks; defaults keep theirs. A speed that
// is not an integer and a delay that is not a number in the delay fields'
// range (ParseDelayInput) give their defaults, text and value, and the
// reading goes on. Section and key
// names are compared without regard to case.
TSettings ReadSettings(const std::string& path);

// Writes the six keys (and the options, see above), keeping every other
// section, key and line of an existing file. Returns false (and leaves the
// old file intact) when the file cannot be written; `error` (when given)
// then says why.
bool WriteSettings(const std::string& path, const TSettings& settings,
                   std::string* error = nullptr);

}  // namespace kerflow
