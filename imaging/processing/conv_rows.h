#pragma once
// The row computer of TConvFilter and the arithmetic it shares with FilterPixel.
#include <cstdint>
#include <memory>

#include "imaging/processing/conv_filter.h"
#include "imaging/processing/filter_math.h"

namespace lumora {

// Bias percent of 255, the term added to every channel.
inline double ConvBiasTerm(double bias) { return bias * 255 * 0.01; }

// A channel from its weighted sum SC over cells of total weight S: Factor times the
// average (the sum itself when the weights cancel), plus the bias term, rounded, clamped.
inline std::uint8_t ConvChannel(double factor, double biasTerm, std::int64_t sc, std::int64_t s) {
  return RoundToChannel(factor * (s != 0 ? double(sc) / double(s) : double(sc)) + biasTerm);
}

std::unique_ptr<TFilterRows> MakeConvRows(const TConvFilter& filter, const TPixelGraphic& source);

}  // namespace lumora
