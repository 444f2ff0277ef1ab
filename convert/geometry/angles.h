// Angles as the drawing gives them.
#pragma once

namespace kerflow {

inline constexpr long double kPiL = 3.141592653589793238462643383279502884L;
inline constexpr double kTwoPi = 6.283185307179586;

// Degrees to radians in extended precision, stored as a double, as the
// controller's arcs have always been computed.
inline double Radians(double degrees) {
  return static_cast<double>(static_cast<long double>(degrees) / 180.0L * kPiL);
}

}  // namespace kerflow
