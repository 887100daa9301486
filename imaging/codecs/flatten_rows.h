#pragma once
// Decoded rows of the libraries' readers (WebP, AVIF, HEIF, JPEG XL, the libtiff path)
// into the pixel image's rows, as the PNG reader does it: alpha composited against a
// background colour, samples deeper than 8 bits rounded to 8 bits (not cut), grey kept
// grey. Colour rows come in red, green, blue (alpha) order and leave as blue, green, red.
#include <cstdint>
#include <vector>

#include "imaging/core/pg_types.h"

namespace lumora {

class TPixelGraphic;

struct TSampleFormat {
  int Channels = 3;    // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
  int MaxValue = 255;  // 255: one byte per sample; else 16-bit samples (host order) of 0..MaxValue
  bool Gray() const { return Channels <= 2; }
  bool HasAlpha() const { return Channels == 2 || Channels == 4; }
  int BytesPerSample() const { return MaxValue > 255 ? 2 : 1; }
};

class TRowFlattener {
 public:
  // `background` (0x00BBGGRR) is what transparent pixels show; grey rows take the mean
  // of its three channels, as the PNG reader does.
  TRowFlattener(TSampleFormat format, TColor background);

  // Converts `width` pixels of `source` into `target`: three bytes (blue, green, red) per
  // pixel for colour formats, one grey byte for grey formats.
  void Row(const void* source, std::uint8_t* target, int width) const;

  // A sample of 0..MaxValue to 0..255, rounded to the nearest.
  std::uint8_t Reduce(unsigned value) const;
  // Sample `fg` under `alpha` (both 0..MaxValue) over 8-bit background `bg`, rounded.
  std::uint8_t Blend(unsigned fg, unsigned alpha, unsigned bg) const;

 private:
  TSampleFormat format_;
  int background_[3];                 // red, green, blue (all the grey level for grey formats)
  std::vector<std::uint8_t> reduce_;  // deep samples: value -> 8 bits
};

// The pixel format a decoded picture of this format gets: 8-bit grey (with the 256-grey
// palette) for grey formats, else 24 bits. Allocates `image` after checking the size
// against the limits, keeping its fill colour; returns that colour as it was before (a
// grey picture's fill colour is the nearest grey), the background of the flattener.
TColor AllocateFor(TPixelGraphic& image, int width, int height, TSampleFormat format);

}  // namespace lumora
