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

// Rows: the three weighted channels from tables, and the two truncating divisions as
// one, since (s div 1000) div 3 = s div 3000 for s >= 0 (unweighted: the plain sum div 3).
class TGrayMap : public TColorMap {
 public:
  explicit TGrayMap(bool weighted) : divisor_(weighted ? 3000 : 3) {
    for (int i = 0; i < 256; ++i) {
      red_[i] = std::uint32_t(weighted ? 3 * 299 * i : i);
      green_[i] = std::uint32_t(weighted ? 3 * 587 * i : i);
      blue_[i] = std::uint32_t(weighted ? 3 * 114 * i : i);
    }
  }
  void Map(const std::uint8_t* in, std::uint8_t* out, int count) override {
    if (divisor_ == 3000) MapWith<3000>(in, out, count);
    else MapWith<3>(in, out, count);
  }

 private:
  template <std::uint32_t kDivisor>
  void MapWith(const std::uint8_t* in, std::uint8_t* out, int count) const {
    for (int i = 0; i < count; ++i, in += 3, out += 3) {
      const std::uint8_t gray = std::uint8_t((blue_[in[0]] + green_[in[1]] + red_[in[2]]) / kDivisor);
      out[0] = out[1] = out[2] = gray;
    }
  }

  std::uint32_t divisor_;
  std::uint32_t red_[256], green_[256], blue_[256];
};

}  // namespace

TColor TGrayScaleFilter::FilterColor(TColor color) { return Gray(RGBWeighting, color); }

std::unique_ptr<TColorMap> TGrayScaleFilter::MakeColorMap() { return std::make_unique<TGrayMap>(RGBWeighting); }

void SetFilterParams(TGrayScaleFilter& filter, const TGrayScaleParams& params) {
  filter.RGBWeighting = params.RGBWeighting;
}

void ApplyGrayScale(TPixelGraphic& image, const TGrayScaleParams& params) {
  ApplyInPlace<TGrayScaleFilter>(image, params);
}

}  // namespace lumora
