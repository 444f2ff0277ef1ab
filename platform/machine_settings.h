// The machine parameters a program is written and traced with: one type for
// the window, the command-line tool, the settings file and the converter.
#pragma once

#include <cstdint>
#include <string>

namespace kerflow {

struct TMachineSettings {
  // The speed fields hold whole millimetres per minute in this range.
  static constexpr std::int32_t kMinSpeed = 1;
  static constexpr std::int32_t kMaxSpeed = 60000;
  // The delay fields hold seconds in this range: a dwell is never negative,
  // and a minute is longer than any pierce.
  static constexpr double kMinDelay = 0.0;
  static constexpr double kMaxDelay = 60.0;

  std::int32_t IdleSpeed = 6000;  // mm/min
  std::int32_t WorkSpeed = 600;   // mm/min
  double JetOnDelay = 4.32;       // seconds before a cut
  double JetOffDelay = 1.23;      // seconds after a cut
  std::string JetOnWord = " M3";
  std::string JetOffWord = " M5";
};

// Parts to size: the widest kerf taken, and the longest lead (mm).
constexpr double kMaxKerf = 20.0;
constexpr double kMaxLead = 100.0;

// A speed as the speed fields hold it.
constexpr std::int32_t ClampSpeed(std::int32_t v) {
  return v < TMachineSettings::kMinSpeed   ? TMachineSettings::kMinSpeed
         : v > TMachineSettings::kMaxSpeed ? TMachineSettings::kMaxSpeed
                                           : v;
}

}  // namespace kerflow
