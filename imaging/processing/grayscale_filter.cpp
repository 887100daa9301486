#include "imaging/processing/grayscale_filter.h"

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/color_maps.h"

namespace lumora {
namespace {

// The sum is of three thirds (weights 299, 587, 114 per mille, times 3) or of the plain
// channels, and its third is the grey.
TColor Gray(bool weighted, TColor c) {
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  const int sum = weighted ? ((r * 299 + g * 587 + b * 114) * 3) / 1000 : r + g + b;
  const int gray = sum / 3;
  return RGBColor(gray, gray, gray);
}

}  // namespace

TColor TGrayScaleFilter::FilterColor(TColor color) { return Gray(RGBWeighting, color); }

std::unique_ptr<TColorMap> TGrayScaleFilter::MakeColorMap() {
  auto gray = [weighted = RGBWeighting](TColor c) { return Gray(weighted, c); };
  return std::make_unique<TColorFunctionMap<decltype(gray)>>(gray);
}

void SetFilterParams(TGrayScaleFilter& filter, const TGrayScaleParams& params) {
  filter.RGBWeighting = params.RGBWeighting;
}

void ApplyGrayScale(TPixelGraphic& image, const TGrayScaleParams& params) {
  ApplyInPlace<TGrayScaleFilter>(image, params);
}

}  // namespace lumora
