/*
 * Inverts every channel, one colour at a time through FilterColor, or a 24-bit row at a time
 * through one table shared by all three channels.
 */
#include "imaging/processing/negative_filter.h"

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/color_maps.h"

namespace lumora {

TColor TNegativeFilter::FilterColor(TColor color) {
  return RGBColor(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color));
}

std::unique_ptr<TColorMap> TNegativeFilter::MakeColorMap() {
  TChannelTables tables;
  // Example: 0 maps to 255 and 200 to 55.
  for (int i = 0; i < 256; ++i) tables.red[i] = tables.green[i] = tables.blue[i] = std::uint8_t(255 - i);
  return std::make_unique<TChannelTablesMap>(tables);
}

void ApplyNegative(TPixelGraphic& image, const TNegativeParams& params) {
  ApplyInPlace<TNegativeFilter>(image, params);
}

}  // namespace lumora
