/*
 * Turns a conversion request into the picture to write, then writes it. PrepareConversion returns
 * nullptr when the source can be written unchanged. Otherwise it returns an 8-bit, palette-reduced
 * copy for GIF, or a 24-bit resample that may also be sharpened. WriteConvertedPicture writes
 * through the registry with scoped codec settings, or encodes the GIF bytes itself.
 */
#include "imaging/processing/format_conversion.h"

#include <algorithm>
#include <vector>

#include "imaging/codecs/gif_writer.h"
#include "imaging/core/color_conversion.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/registry.h"
#include "imaging/core/stream.h"

namespace lumora {

std::unique_ptr<TPixelGraphic> PrepareConversion(const TPixelGraphic& source, const TFormatConversion& c) {
  const bool resize = !c.MaintainOriginalSize;
  // Sizes below 1 become 1, e.g. 0 x 0 gives 1 x 1; they matter only when resizing.
  const int width = std::max(1, c.Width), height = std::max(1, c.Height);
  // GIF always gets a new picture, even at its own size.
  if (IsGIFExtension(c.Extension)) {
    TColorConversion reduce = OptimizedPaletteConversion(8);
    reduce.Dither = true;
    reduce.RGBWeighting = true;
    if (resize) reduce.Width = width, reduce.Height = height;
    return ConvertColorResolution(source, reduce);
  }
  if (!resize) return nullptr;
  TColorConversion scale;
  scale.BitCount = 24;
  scale.Width = width;
  scale.Height = height;
  std::unique_ptr<TPixelGraphic> resized = ConvertColorResolution(source, scale);
  if (!c.AutoSharpen) return resized;
  auto sharpened = std::make_unique<TPixelGraphic>();
  ApplySharpen(*sharpened, *resized, kResizeSharpen);
  return sharpened;
}

TCodecSettings ConversionCodecSettings(const TFormatConversion& conversion) {
  TCodecSettings settings = CodecSettings();
  settings.JPEGQuality = std::clamp(conversion.JPEGQuality, 1, 100);
  return settings;
}

void WriteConvertedPicture(TPixelGraphic& picture, TStream& stream, const TFormatConversion& c) {
  if (!IsGIFExtension(c.Extension)) {
    // The settings hold only while this object lives, so the save stays inside its scope.
    TThreadCodecSettings settings(ConversionCodecSettings(c));
    picture.SaveToStreamEx(stream, c.Extension);
    return;
  }
  std::vector<std::uint8_t> bytes;
  // When no transparent colour is set, 0 is passed, and has_value tells the encoder whether a
  // colour was chosen.
  if (!EncodeGIF(picture, c.GIFInterlaced, c.GIFTransparent.value_or(0), c.GIFTransparent.has_value(), bytes)) {
    throw EStreamError("Error exporting GIF  (code " + std::to_string(GIFWriteError()) + ")");
  }
  stream.Write(bytes.data(), bytes.size());
}

}  // namespace lumora
