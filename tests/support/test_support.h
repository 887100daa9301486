#pragma once
// Helpers shared by the library tests: the conformance corpus, temporary folders (in
// test_files.h), small images built in code.
#include <cstdint>

#include "imaging/core/pixel_graphic.h"
#include "tests/support/test_files.h"

namespace lumora::test {

// Deterministic pseudo-random pixels in every byte of the block (padding included).
void FillRandom(TPixelGraphic& image, std::uint32_t seed);

// A 24-bit picture of w x h random pixels (FillRandom with `seed`).
inline void RandomPicture(TPixelGraphic& image, int w, int h, std::uint32_t seed) {
  image.Allocate(w, h, 3);
  FillRandom(image, seed);
}

// A 24-bit picture of w x h pixels, all of colour `c`.
inline void Uniform(TPixelGraphic& image, int w, int h, TColor c) {
  image.Allocate(w, h, 3);
  image.SetFillColor(c);
  image.Clear();
}
// A palette of `count` distinct pseudo-random colours.
void SetRandomPalette(TPixelGraphic& image, int count, std::uint32_t seed);
// Pixel rows equal (padding ignored), same size and format.
bool SamePixels(const TPixelGraphic& a, const TPixelGraphic& b);

}  // namespace lumora::test
