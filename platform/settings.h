// The machine parameters kept in "Parvolin.ini" beside the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kerflow {

inline constexpr const char* kSettingsFileName = "Parvolin.ini";

struct TSettings {
  std::int32_t IdleSpeed = 6000;        // [SPEED] SpeedFree
  std::int32_t WorkSpeed = 600;         // [SPEED] SpeedWork
  std::string JetOnDelayText = "4.32";  // [SPEED] TimeInJet, as typed
  double JetOnDelay = 4.32;
  std::string JetOffDelayText = "1.23";  // [SPEED] TimeOutJet, as typed
  double JetOffDelay = 1.23;
  std::string JetOnWord = " M3";   // [INOUTJET] InJet
  std::string JetOffWord = " M5";  // [INOUTJET] OutJet
};

// Parses a delay as typed: a decimal number with "." as separator.
// Returns nothing when the text is not a number.
// Accepted: blanks, an optional sign, digits with at most one "." and at
// least one digit, an optional exponent ("e5", "E-2"), blanks. Refused: a
// comma ("1,5"), hexadecimal, "nan", "inf", a value out of a double's range.
std::optional<double> ParseDelayText(std::string_view text);

// Reads the file; a missing file or key gives the defaults above. Values
// lose their leading and trailing blanks; defaults keep theirs. A speed that
// is not an integer and a delay that is not a number (ParseDelayText) give
// their defaults, text and value, and the reading goes on. Section and key
// names are compared without regard to case.
TSettings ReadSettings(const std::string& path);

// Writes the six keys, keeping every other section, key and line of an
// existing file. Returns false (and leaves the old file intact) when the
// file cannot be written; `error` (when given) then says why.
bool WriteSettings(const std::string& path, const TSettings& settings,
                   std::string* error = nullptr);

}  // namespace kerflow
