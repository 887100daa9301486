#pragma once
// Brightness, contrast and gamma: one table of 256 entries for the three channels, or
// for the luminance alone.
#include <string_view>

#include "imaging/core/messages.h"
#include "imaging/processing/color_models.h"
#include "imaging/processing/filter_params.h"
#include "imaging/processing/pg_filter.h"

namespace lumora {

inline constexpr std::string_view kBCGChannelNames[] = {"rgb", "y"};

// A factor 0.2..5, shown on its slider as a power of five.
constexpr TFilterParam FactorParam(std::string_view name, int caption) {
  return {.name = name, .caption = caption, .scale = TSliderScale::PowerOfFive, .min = 0.2, .max = 5,
          .defaultValue = 1, .step = 100, .labelWidth = 55};
}

inline constexpr TFilterParam kBCGParams[] = {
    {.name = "brightness", .caption = msgBrightness, .min = -100, .max = 100, .step = 10, .labelWidth = 55},
    FactorParam("contrast", msgContrast),
    FactorParam("gamma", msgGamma),
    {.name = "apply", .caption = msgApplyOn, .control = TParamControl::RadioPair, .max = 1,
     .choiceCaptions = {msgApplyOnRGB, msgApplyOnY}, .choiceNames = kBCGChannelNames},
};
inline constexpr TFilterInfo kBCGFilterInfo{"bcg", msgBCGFilter, true, kBCGParams};

struct TBCGParams {
  int Brightness = int(DefaultOf(kBCGParams, "brightness"));  // percent of the channel range
  double Contrast = DefaultOf(kBCGParams, "contrast");
  double Gamma = DefaultOf(kBCGParams, "gamma");
  bool UseY = DefaultOf(kBCGParams, "apply") != 0;  // on the luminance only
  bool operator==(const TBCGParams&) const = default;
};

// BeginFilter builds the table: entry i is Power(i / 255, Gamma) · 255, scaled about the
// middle by Contrast, raised by Brightness percent of 255, rounded and clamped. A filter
// made without a dialog brightens by one percent.
class TBCGFilter : public TBuiltinPointFilter {
 public:
  int Brightness = 1;  // percent
  double Contrast = 1.0;
  double Gamma = 1.0;
  bool UseY = false;  // apply the table to the luminance only
  TByteTable Table{};

  void BeginFilter(const TPixelGraphic& source) override;
  TColor FilterColor(TColor color) override;

 protected:
  std::unique_ptr<TColorMap> MakeColorMap() override;
};

// The parameters, clamped to their ranges.
void SetFilterParams(TBCGFilter& filter, const TBCGParams& params);
// Filters the picture in place (an indexed picture through its palette).
void ApplyBCG(TPixelGraphic& image, const TBCGParams& params);

}  // namespace lumora
