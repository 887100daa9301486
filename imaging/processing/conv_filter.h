#pragma once
// Convolution with an integer kernel.
#include <cstdint>

namespace lumora {

// The one-dimensional distributions the kernel presets are built from, each of
// variance sigma^2.
enum TDistributionShape : std::uint8_t { dsGaussian, dsTent, dsRect };

}  // namespace lumora
