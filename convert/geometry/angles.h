// Angles as the drawing gives them.
#pragma once

#include <cmath>

namespace kerflow {

inline constexpr long double kPiL = 3.141592653589793238462643383279502884L;
inline constexpr double kTwoPi = 6.283185307179586;

// Degrees to radians in extended precision, stored as a double, as the
// controller's arcs have always been computed.
inline double Radians(double degrees) {
  return static_cast<double>(static_cast<long double>(degrees) / 180.0L * kPiL);
}

// A parameter in radians beyond a turn either way, taken modulo a turn
// (its sign kept); one within a turn as it is.
inline double WithinATurn(double t) {
  return std::fabs(t) <= kTwoPi ? t : std::fmod(t, kTwoPi);
}

}  // namespace kerflow
