#pragma once
// Helpers shared by the library tests: the conformance corpus, temporary folders (in
// test_files.h), small images built in code.
#include <cstdint>

#include "imaging/core/pixel_graphic.h"
#include "tests/support/test_files.h"

namespace lumora::test {

// Deterministic pseudo-random pixels in every byte of the block (padding included).
void FillRandom(TPixelGraphic& image, std::uint32_t seed);
// A palette of `count` distinct pseudo-random colours.
void SetRandomPalette(TPixelGraphic& image, int count, std::uint32_t seed);
// Pixel rows equal (padding ignored), same size and format.
bool SamePixels(const TPixelGraphic& a, const TPixelGraphic& b);

}  // namespace lumora::test
