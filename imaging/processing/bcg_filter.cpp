/*
 * Builds and applies the brightness, contrast and gamma table. BeginFilter fills Table once per
 * pass. FilterColor, which serves palette entries, and the row map from MakeColorMap both read
 * that table. They apply it to every channel, or with UseY only to the luminance while Cb and Cr
 * stay. SetFilterParams clamps the dialog values into the fields that BeginFilter reads, and
 * ApplyBCG runs the filter in place.
 */
#include "imaging/processing/bcg_filter.h"

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/color_maps.h"
#include "imaging/processing/filter_math.h"

namespace lumora {
namespace {

// The table on the luminance; Cb and Cr stay.
TColor LumaColor(const TByteTable& table, TColor c) {
  const TYCbCr m = RGBToYCbCr(GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
  return YCbCrToColor(TableLookup(table, m.Y * 255) / 255, m.Cb, m.Cr);
}

}  // namespace

void TBCGFilter::BeginFilter(const TPixelGraphic& source) {
  TPointFilter::BeginFilter(source);
  // The product is taken in 64 bits; Brightness 20 adds 20 · 255 · 0.01 = 51 to every entry.
  const double brightness = double(std::int64_t(Brightness) * 255) * 0.01;
  for (int i = 0; i < 256; ++i) {
    double v = Power(i / 255.0, Gamma) * 255;
    // Contrast stretches about 127.5, so with Gamma 1, Contrast 2 and Brightness 0, entry 128
    // becomes (128 − 127.5) · 2 + 127.5 = 128.5.
    v = (v - 127.5) * Contrast + 127.5;
    v = v + brightness;
    // v is held within −1..256 before RoundToChannel turns it into a byte.
    if (v < -1) v = -1;
    if (v > 256) v = 256;
    Table[size_t(i)] = RoundToChannel(v);
  }
}

TColor TBCGFilter::FilterColor(TColor c) {
  if (UseY) return LumaColor(Table, c);
  return RGBColor(Table[size_t(GetRValue(c))], Table[size_t(GetGValue(c))], Table[size_t(GetBValue(c))]);
}

std::unique_ptr<TColorMap> TBCGFilter::MakeColorMap() {
  if (UseY) {
    // The lambda captures a copy of the table, so the map keeps working from the values it was
    // made with.
    auto luma = [table = Table](TColor c) { return LumaColor(table, c); };
    return std::make_unique<TColorMemoMap<decltype(luma)>>(luma);
  }
  TChannelTables t;
  for (int i = 0; i < 256; ++i) t.red[i] = t.green[i] = t.blue[i] = Table[size_t(i)];
  return std::make_unique<TChannelTablesMap>(t);
}

void SetFilterParams(TBCGFilter& filter, const TBCGParams& params) {
  filter.Brightness = int(ClampParam(kBCGParams[0], params.Brightness));
  filter.Contrast = ClampParam(kBCGParams[1], params.Contrast);
  filter.Gamma = ClampParam(kBCGParams[2], params.Gamma);
  filter.UseY = params.UseY;
}

void ApplyBCG(TPixelGraphic& image, const TBCGParams& params) { ApplyInPlace<TBCGFilter>(image, params); }

}  // namespace lumora
