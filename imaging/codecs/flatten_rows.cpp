/*
 * Converts decoded sample rows into the picture's 8-bit rows. The constructor fixes the background
 * for each channel. For deep formats without alpha it also precomputes a lookup from every sample
 * value to 8 bits. Row then picks a path by sample depth and channel count, and copies, reduces or
 * alpha-blends each pixel, writing colour pixels as blue, green, red. AllocateFor sizes the target
 * picture and returns the fill colour that callers pass in as the background.
 */
#include "imaging/codecs/flatten_rows.h"

#include "imaging/codecs/rgb_rows.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/size_limits.h"

namespace lumora {

TRowFlattener::TRowFlattener(TSampleFormat format, TColor background) : format_(format) {
  const int r = GetRValue(background), g = GetGValue(background), b = GetBValue(background);
  if (format.Gray()) {
    // Grey formats composite against one level, the truncated mean; e.g. background (200, 100, 51)
    // gives 117 in all three slots.
    background_[0] = background_[1] = background_[2] = (r + g + b) / 3;
  } else {
    background_[0] = r;
    background_[1] = g;
    background_[2] = b;
  }
  // The table is built only for deep formats without alpha, the only ones whose Row paths index
  // reduce_; a 10-bit format (MaxValue 1023) gets 1024 entries.
  if (format.MaxValue > 255 && !format.HasAlpha()) {
    reduce_.resize(size_t(format.MaxValue) + 1);
    for (unsigned v = 0; v <= unsigned(format.MaxValue); ++v) reduce_[v] = Reduce(v);
  }
}

std::uint8_t TRowFlattener::Reduce(unsigned value) const {
  const unsigned max = unsigned(format_.MaxValue);
  // Out-of-range samples are clamped first, then rounded to nearest: with MaxValue 1023, 512 gives
  // (130560 + 511) / 1023 = 128 and 1023 gives 255.
  if (value > max) value = max;
  return std::uint8_t((value * 255u + max / 2) / max);
}

std::uint8_t TRowFlattener::Blend(unsigned fg, unsigned alpha, unsigned bg) const {
  // fg/max * alpha/max + bg/255 * (max - alpha)/max, scaled to 255 and rounded; exact in
  // integers (for 8-bit samples the PNG reader's blend).
  const std::uint64_t max = unsigned(format_.MaxValue);
  if (fg > max) fg = unsigned(max);
  if (alpha > max) alpha = unsigned(max);
  // 64-bit arithmetic because fg * alpha * 255 reaches about 1.1e12 for 16-bit samples. With alpha
  // 0 the result is bg exactly: bg * max * max / (max * max).
  const std::uint64_t num = std::uint64_t(fg) * alpha * 255 + std::uint64_t(bg) * (max - alpha) * max;
  const std::uint64_t den = max * max;
  return std::uint8_t((num + den / 2) / den);
}

namespace {

inline unsigned Blend8(unsigned fg, unsigned alpha, unsigned bg) {
  // Divides by 255 with rounding and no division, using the added 128 and the t >> 8 correction;
  // e.g. fg 255, alpha 255, bg 0 gives t = 65153 and (65153 + 254) >> 8 = 255.
  const unsigned t = fg * alpha + bg * (255 - alpha) + 128;
  return (t + (t >> 8)) >> 8;
}

}  // namespace

void TRowFlattener::Row(const void* source, std::uint8_t* target, int width) const {
  const int channels = format_.Channels;
  const size_t w = size_t(width);
  // MaxValue 255 means byte samples; any other value reads the source as 16-bit samples.
  if (format_.MaxValue == 255) {
    const auto* s = static_cast<const std::uint8_t*>(source);
    switch (channels) {
      case 1:
        for (size_t x = 0; x < w; ++x) target[x] = s[x];
        return;
      case 2:
        for (size_t x = 0; x < w; ++x) target[x] = std::uint8_t(Blend8(s[2 * x], s[2 * x + 1], background_[0]));
        return;
      case 3: CopySwappingRedBlue(s, target, w); return;
      default:
        for (size_t x = 0; x < w; ++x) {
          const std::uint8_t* p = s + 4 * x;
          const unsigned a = p[3];
          // Fully opaque pixels skip the blend and are only reordered to blue, green, red.
          if (a == 255) {
            target[3 * x] = p[2];
            target[3 * x + 1] = p[1];
            target[3 * x + 2] = p[0];
          } else {
            target[3 * x] = std::uint8_t(Blend8(p[2], a, background_[2]));
            target[3 * x + 1] = std::uint8_t(Blend8(p[1], a, background_[1]));
            target[3 * x + 2] = std::uint8_t(Blend8(p[0], a, background_[0]));
          }
        }
        return;
    }
  }
  const auto* s = static_cast<const std::uint16_t*>(source);
  switch (channels) {
    case 1:
      // Samples above MaxValue are clamped before indexing, so the lookup stays inside the table.
      for (size_t x = 0; x < w; ++x) target[x] = reduce_[s[x] > format_.MaxValue ? format_.MaxValue : s[x]];
      return;
    case 2:
      for (size_t x = 0; x < w; ++x) target[x] = Blend(s[2 * x], s[2 * x + 1], unsigned(background_[0]));
      return;
    case 3:
      for (size_t x = 0; x < w; ++x) {
        const std::uint16_t* p = s + 3 * x;
        // k walks red, green, blue in the source; 2 - k stores them as blue, green, red.
        for (int k = 0; k < 3; ++k) target[3 * x + 2 - k] = reduce_[p[k] > format_.MaxValue ? format_.MaxValue : p[k]];
      }
      return;
    default: {
      const unsigned max = unsigned(format_.MaxValue);
      for (size_t x = 0; x < w; ++x) {
        const std::uint16_t* p = s + 4 * x;
        const unsigned a = p[3];
        // An alpha at or above MaxValue counts as opaque and is only reduced; background_[k] is
        // the matching red, green or blue level.
        for (int k = 0; k < 3; ++k)
          target[3 * x + 2 - k] = a >= max ? Reduce(p[k]) : Blend(p[k], a, unsigned(background_[k]));
      }
      return;
    }
  }
}

TColor AllocateFor(TPixelGraphic& image, int width, int height, TSampleFormat format) {
  // The fill colour is read before allocation and set again after it, with the grey palette set in
  // between; it is returned as the flattener's background.
  const TColor fill = image.FillColorAsColor();
  const int bitCountNum = format.Gray() ? 2 : 3;
  // The size is checked against the limits for the chosen depth before any memory is allocated.
  CheckImageSize(width, height, TPixelGraphic::BitCountOfNum(bitCountNum));
  image.Allocate(width, height, bitCountNum);
  if (format.Gray()) image.SetPaletteIdent(pGray256);
  image.SetFillColor(fill);
  return fill;
}

}  // namespace lumora
