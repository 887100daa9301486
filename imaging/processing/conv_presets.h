#pragma once
// The kernel presets: sharpen, detail, smooth and contour from a distribution of a
// given standard deviation, and a ring blur of a given radius.
#include <string_view>

#include "imaging/core/messages.h"
#include "imaging/processing/conv_filter.h"
#include "imaging/processing/filter_params.h"

namespace lumora {

inline constexpr std::string_view kShapeNames[] = {"gaussian", "tent", "rect"};
inline constexpr std::string_view kBackgroundNames[] = {"white", "black"};

// The standard deviation slider, 0.40..1.30.
constexpr TFilterParam StdDeviationParam(double defaultValue) {
  return {.name = "sigma", .caption = msgStdDeviation, .scale = TSliderScale::Hundredths, .min = 0.4, .max = 1.3,
          .defaultValue = defaultValue, .step = 10, .labelWidth = 75};
}
// The strength slider in percent.
constexpr TFilterParam StrengthParam(double min, double max, double defaultValue, int step, int labelWidth) {
  return {.name = "strength", .caption = msgStrength, .scale = TSliderScale::Percent, .min = min, .max = max,
          .defaultValue = defaultValue, .step = step, .labelWidth = labelWidth};
}
// The distribution's shape and whether cells weigh by their distance from the centre
// (otherwise by the product of the row and column weights); set by the program.
constexpr TFilterParam ShapeParam(TDistributionShape shape) {
  return {.name = "shape", .control = TParamControl::Fixed, .max = 2, .defaultValue = double(shape),
          .choiceNames = kShapeNames, .note = "distribution the kernel's weights follow"};
}
constexpr TFilterParam UseDistanceParam() {
  return {.name = "distance", .control = TParamControl::Fixed, .max = 1, .defaultValue = 1,
          .note = "1: cells weigh by their distance from the centre, 0: by their row's times their column's weight"};
}

inline constexpr TFilterParam kSharpenParams[] = {
    StdDeviationParam(0.75), StrengthParam(10, 100, 50, 10, 75), ShapeParam(dsGaussian), UseDistanceParam()};
inline constexpr TFilterParam kDetailParams[] = {
    StdDeviationParam(0.75), StrengthParam(10, 100, 75, 10, 75), ShapeParam(dsGaussian), UseDistanceParam()};
inline constexpr TFilterParam kSmoothParams[] = {
    StdDeviationParam(1.3), StrengthParam(10, 100, 100, 10, 75), ShapeParam(dsGaussian), UseDistanceParam()};
inline constexpr TFilterParam kContourParams[] = {
    StdDeviationParam(1.0),
    StrengthParam(100, 1000, 100, 100, 75),
    {.name = "background", .control = TParamControl::RadioPair, .max = 1, .choiceCaptions = {msgWhite, msgBlack},
     .choiceNames = kBackgroundNames},
    ShapeParam(dsRect),
    UseDistanceParam()};
inline constexpr TFilterParam kBlurParams[] = {
    {.name = "radius", .caption = msgRadius, .scale = TSliderScale::Hundredths, .min = 0.5, .max = 5,
     .defaultValue = 2.5, .step = 50, .labelWidth = 50},
    StrengthParam(10, 100, 100, 10, 50)};

inline constexpr TFilterInfo kSharpenFilterInfo{"sharpen", msgSharpen, false, kSharpenParams};
inline constexpr TFilterInfo kDetailFilterInfo{"detail", msgDetail, false, kDetailParams};
inline constexpr TFilterInfo kSmoothFilterInfo{"smooth", msgSmooth, false, kSmoothParams};
inline constexpr TFilterInfo kContourFilterInfo{"contour", msgContour, false, kContourParams};
inline constexpr TFilterInfo kBlurFilterInfo{"blur", msgBlur, false, kBlurParams};

// Sharpen, detail and smooth: the distribution and the strength in percent.
template <const auto& kTable>
struct TDistributionParams {
  TDistributionShape Shape = TDistributionShape(DefaultOf(kTable, "shape"));
  bool UseDistance = DefaultOf(kTable, "distance") != 0;
  double StdDeviation = DefaultOf(kTable, "sigma");
  double Percent = DefaultOf(kTable, "strength");
  bool operator==(const TDistributionParams&) const = default;
};
using TSharpenParams = TDistributionParams<kSharpenParams>;
using TDetailParams = TDistributionParams<kDetailParams>;
using TSmoothParams = TDistributionParams<kSmoothParams>;

struct TContourParams {
  TDistributionShape Shape = TDistributionShape(DefaultOf(kContourParams, "shape"));
  bool UseDistance = DefaultOf(kContourParams, "distance") != 0;
  double StdDeviation = DefaultOf(kContourParams, "sigma");
  double Percent = DefaultOf(kContourParams, "strength");
  bool BlackBk = DefaultOf(kContourParams, "background") != 0;  // lines on black instead of white
  bool operator==(const TContourParams&) const = default;
};

struct TBlurParams {
  double Radius = DefaultOf(kBlurParams, "radius");
  double Percent = DefaultOf(kBlurParams, "strength");
  bool operator==(const TBlurParams&) const = default;
};

// The preset of the parameters (clamped to their ranges).
void SetFilterParams(TConvFilter& filter, const TSharpenParams& params);
void SetFilterParams(TConvFilter& filter, const TDetailParams& params);
void SetFilterParams(TConvFilter& filter, const TSmoothParams& params);
void SetFilterParams(TConvFilter& filter, const TContourParams& params);
void SetFilterParams(TConvFilter& filter, const TBlurParams& params);

// `dest` becomes the filtered copy of `source` (a new image is 24-bit; an indexed one
// keeps its palette and gets dithered or nearest colours).
void ApplySharpen(TPixelGraphic& dest, const TPixelGraphic& source, const TSharpenParams& params);
void ApplyDetail(TPixelGraphic& dest, const TPixelGraphic& source, const TDetailParams& params);
void ApplySmooth(TPixelGraphic& dest, const TPixelGraphic& source, const TSmoothParams& params);
void ApplyContour(TPixelGraphic& dest, const TPixelGraphic& source, const TContourParams& params);
void ApplyBlur(TPixelGraphic& dest, const TPixelGraphic& source, const TBlurParams& params);

}  // namespace lumora
