#pragma once
// The pixels a reference decoder wrote (PNG of 8 or 16 bits, PAM or binary PPM/PGM), as
// plain samples, and the picture our reader should make of them: the literal rule of
// compositing over a background and rounding to 8 bits, in floating point.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imaging/core/pixel_graphic.h"

namespace lumora::test {

struct TReferenceSamples {
  int Width = 0, Height = 0;
  int Channels = 0;                    // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
  int MaxValue = 255;                  // of the samples as stored
  std::vector<std::uint16_t> Samples;  // Width x Height x Channels, top row first
  bool HasAlpha() const { return Channels == 2 || Channels == 4; }
  std::uint16_t At(int x, int y, int c) const {
    return Samples[(std::size_t(y) * std::size_t(Width) + std::size_t(x)) * std::size_t(Channels) + std::size_t(c)];
  }
};

// Nothing when the file cannot be read as PNG, PAM, PPM or PGM.
std::optional<TReferenceSamples> ReadReferenceSamples(const std::string& path);

// Samples written at 16 bits from `bits`-bit data by shifting (v << (16 - bits)), as
// some tools do, back to their own range.
void UnshiftSamples(TReferenceSamples& samples, int bits);

// The 8-bit value of sample `value` of 0..max under `alpha` (0..max) over the 8-bit
// background `bg`, rounded to the nearest: the literal rule.
int ExpectedComposite(int value, int alpha, int max, int bg);

// Compares our picture with the reference after compositing over `background`;
// the largest difference of a channel, or -1 when the sizes or kinds differ (an 8-bit
// grey picture for grey references, 24 bits otherwise, or 24 bits for both with
// `colourForGray`). `where` gets the first pixel that differs most.
int LargestDifference(const TPixelGraphic& ours, const TReferenceSamples& reference, TColor background,
                      std::string* where = nullptr, bool colourForGray = false);

}  // namespace lumora::test
