/*
 * Builds deterministic test content from std::mt19937, so the same seed always gives the same
 * pixels and palette.
 */
#include "tests/support/test_support.h"

#include <random>

namespace lumora::test {

void FillRandom(TPixelGraphic& image, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uint8_t* p = image.PixelBlock();
  // Each byte takes the low 8 bits of one generator output, so padding bytes are filled too.
  for (std::int64_t i = 0; i < image.ImageByteSize(); ++i) p[i] = static_cast<std::uint8_t>(rng());
  // Keep indices inside the palette, so every pixel has a defined colour.
  if (image.BitCountNum() != 3 && image.PaletteCount() > 0) {
    // For palette formats each index is reduced modulo the palette count: with 6 entries, 13
    // becomes 1.
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        image.SetPixel(x, y, image.GetPixel(x, y) % static_cast<std::uint32_t>(image.PaletteCount()));
  }
}

void SetRandomPalette(TPixelGraphic& image, int count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  image.SetPaletteCount(count);
  // The index is XORed into the low bits of a random 24-bit colour.
  for (int i = 0; i < count; ++i) image.SetPaletteColor(i, (rng() & 0xFFFFFF) ^ std::uint32_t(i));
}

bool SamePixels(const TPixelGraphic& a, const TPixelGraphic& b) {
  // Palettes are not compared, and pixels are read through GetPixel, so row padding never matters.
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCountNum() != b.BitCountNum()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  }
  return true;
}

}  // namespace lumora::test
