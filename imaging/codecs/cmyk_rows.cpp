#include "imaging/codecs/cmyk_rows.h"

namespace lumora {
namespace {

// a x b / 255 rounded to the nearest, exactly, for a and b of 0..255.
inline std::uint8_t MulDiv255(unsigned a, unsigned b) {
  const unsigned t = a * b + 128;
  return std::uint8_t((t + (t >> 8)) >> 8);
}

}  // namespace

void CmykToBgrRow(const std::uint8_t* cmyk, std::uint8_t* bgr, size_t pixels, bool inverted) {
  const unsigned flip = inverted ? 0 : 255;  // the stored values turned into "no ink" = 255
  for (size_t x = 0; x < pixels; ++x) {
    const std::uint8_t* p = cmyk + 4 * x;
    const unsigned k = p[3] ^ flip;
    bgr[3 * x] = MulDiv255(p[2] ^ flip, k);
    bgr[3 * x + 1] = MulDiv255(p[1] ^ flip, k);
    bgr[3 * x + 2] = MulDiv255(p[0] ^ flip, k);
  }
}

}  // namespace lumora
