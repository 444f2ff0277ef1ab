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
  // [OPTIONS] Units: "mm" (false), the drawing's numbers taken as
  // millimetres, or "drawing" (true), a drawing that declares another unit
  // scaled to millimetres. Written only once chosen, like the others.
  bool DrawingUnits = false;
  // [OPTIONS] Kerf, LeadIn, LeadOut (mm), as typed; written only once the
  // kerf is set, or when the file holds them already. A kerf of 0 leaves
  // the path on the drawn line.
  std::string KerfText = "0";
  std::string LeadInText = "3";
  std::string LeadOutText = "1";
  double Kerf = 0;
  double LeadIn = 3;
  double LeadOut = 1;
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

// The units option as written in the file or on the command line: "mm"
// gives false, "drawing" true, in any case, blanks around allowed; nothing
// for any other text.
std::optional<bool> ParseUnitsText(std::string_view text);

// A speed as the operator types it into a speed field: a whole number
// within the speed fields' range, whose digits may be grouped by single
// spaces in threes ("6 000", "60 000"), blanks around it allowed. Nothing
// otherwise ("abc", "1,5", "99999", "6 00").
std::optional<std::int32_t> ParseSpeedInput(std::string_view text);

// A delay as the operator types it into a delay field: ParseDelayText
// within the delay fields' range. Nothing otherwise.
std::optional<double> ParseDelayInput(std::string_view text);

// A kerf as typed: ParseDelayText from 0 (off) to kMaxKerf mm. Nothing
// otherwise.
std::optional<double> ParseKerfText(std::string_view text);

// A lead-in or lead-out length as typed: ParseDelayText from 0 to
// kMaxLead mm. Nothing otherwise.
std::optional<double> ParseLeadText(std::string_view text);

// The names of a comma-separated list, without blanks around them; empty
// names are dropped.
std::vector<std::string> SplitLayerList(std::string_view text);

// A material preset: the values a shop sets for one material and torch,
// under a name of the operator's ("Сталь 10 мм, плазма 85 А"). Kept in the
// settings file's [PRESETS] section, one key per preset:
//   NAME=WORK_SPEED;JET_ON_DELAY;JET_OFF_DELAY;KERF;LEAD_IN;LEAD_OUT
// The kerf and the leads (mm) are kept as written and may be empty.
struct TPreset {
  std::string Name;  // Windows-1251
  std::int32_t WorkSpeed = 600;
  std::string JetOnDelayText = "4.32";
  std::string JetOffDelayText = "1.23";
  std::string Kerf, LeadIn, LeadOut;
  friend bool operator==(const TPreset&, const TPreset&) = default;
};

// Whether a preset may be called so: not empty, no '=' or line break, not
// beginning with ';' or '[' (the settings file would read it otherwise).
bool PresetNameFits(std::string_view name);
// The presets of the file in its order; a key whose value is not a preset
// (a speed or a delay the fields would refuse) is left out.
std::vector<TPreset> ReadPresets(const std::string& path);
// The preset of that name (names compare as the file's keys do).
std::optional<TPreset> FindPreset(const std::string& path,
                                  std::string_view name);
// Adds the preset to the file, or replaces the one of its name, keeping
// everything else. False (the file untouched) when the name does not fit
// or the file cannot be written; `error` then says why.
bool WritePreset(const std::string& path, const TPreset& preset,
                 std::string* error = nullptr);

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
