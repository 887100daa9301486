#pragma once
// The arithmetic the filters share: rounding to the nearest with ties to even, the
// power function of the filter tables and the clamp of a computed channel.
#include <cmath>
#include <cstdint>

#include "imaging/core/exceptions.h"

namespace lumora {

// Round to the nearest, ties to even (the processor's default rounding): Round(2.5) = 2.
inline double RoundEven(double v) { return std::nearbyint(v); }

// Clamp(Round(v)) into a channel 0..255; a NaN gives 0.
inline std::uint8_t RoundToChannel(double v) {
  const double r = std::nearbyint(v);
  if (r >= 255) return 255;
  return r > 0 ? std::uint8_t(r) : 0;
}

// Base^Exponent as e^(Exponent · ln Base): 1 for a zero exponent, 0 for a zero base, 1 for
// base 1; a negative base raises "Invalid Argument".
inline double Power(double base, double exponent) {
  if (exponent == 0) return 1;
  if (base == 0) return 0;
  if (base == 1) return 1;
  if (base < 0) throw EPixelGraphic("Invalid Argument");  // the one text outside the message table
  return std::exp(exponent * std::log(base));
}

}  // namespace lumora
