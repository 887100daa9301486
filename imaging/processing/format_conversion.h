#pragma once
// The converter's recipe: a picture made ready for another format. At its own size it is
// written as it is (the writer's colour-resolution fallback decides the bits); resized, it
// is resampled to 24 bits at the size asked for and, with auto-sharpen, sharpened by the
// tent preset; for GIF it is reduced to 8 bits with an optimised palette, dithered. The
// writing is a separate step, so a window can let the user pick the transparent colour of
// the reduced picture in between.
#include <memory>
#include <optional>
#include <string>

#include "imaging/core/codec_settings.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/conv_presets.h"

namespace lumora {

struct TFormatConversion {
  std::string Extension = "bmp";  // the target's extension, lower case: bmp, jpg, tif, png, tga, gif, ...
  bool MaintainOriginalSize = true;
  int Width = 0, Height = 0;  // the size written when not MaintainOriginalSize (at least 1 x 1)
  bool AutoSharpen = true;    // sharpen a resized picture
  int JPEGQuality = 100;      // 10..100, for this conversion only
  bool GIFInterlaced = false;
  std::optional<TColor> GIFTransparent;  // the colour written transparent
};

// The sharpening of a resized picture: tent distribution, row times column weights,
// standard deviation 0.75, strength 70 %.
inline constexpr TSharpenParams kResizeSharpen{
    .Shape = dsTent, .UseDistance = false, .StdDeviation = 0.75, .Percent = 70};

inline bool IsGIFExtension(const std::string& extension) { return extension == "gif"; }

// The picture to write: a new picture (resized, sharpened or reduced for GIF), or nullptr
// when the source is written as it is. Raises the library's errors.
std::unique_ptr<TPixelGraphic> PrepareConversion(const TPixelGraphic& source, const TFormatConversion& conversion);

// The codec settings a conversion writes with: the library's, with its JPEG quality.
TCodecSettings ConversionCodecSettings(const TFormatConversion& conversion);

// Writes `picture` as the conversion's format to the stream of a file being written (the
// registry writer by extension; GIF through the GIF writer with the interlace flag and
// the transparent colour). Raises EStreamError or the codec's error on failure.
void WriteConvertedPicture(TPixelGraphic& picture, TStream& stream, const TFormatConversion& conversion);

}  // namespace lumora
