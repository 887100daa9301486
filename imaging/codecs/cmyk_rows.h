#pragma once
// CMYK pixels (JPEG files from print work) to the pixel image's blue, green, red: each
// channel is (1 - ink) x (1 - black), rounded to the nearest. Adobe's files store the
// inks inverted (255 is no ink), which the caller says.
#include <cstddef>
#include <cstdint>

namespace lumora {

void CmykToBgrRow(const std::uint8_t* cmyk, std::uint8_t* bgr, size_t pixels, bool inverted);

}  // namespace lumora
