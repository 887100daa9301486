#pragma once
// Retouching: red-eye reduction inside a selected area and the radial adjustment that
// corrects barrel and pincushion distortion with a four-coefficient polynomial. (The
// Gaussian blur is in gaussian_blur.h.)
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/filter_params.h"

namespace lumora {

inline constexpr TFilterParam kRedEyeParams[] = {
    {.name = "amount", .scale = TSliderScale::SignedPercent, .min = -50, .max = 80, .defaultValue = 0, .step = 5,
     .note = "reduction amount: higher catches more reddish pixels", .label = "Red Eye Reduction Amount",
     .endLabels = {"Min", "Max"}},
    {.name = "x", .control = TParamControl::Fixed, .min = -65535, .max = 65535, .note = "left of the eye area"},
    {.name = "y", .control = TParamControl::Fixed, .min = -65535, .max = 65535, .note = "top of the eye area"},
    {.name = "width", .control = TParamControl::Fixed, .min = 0, .max = 65535, .note = "width of the eye area"},
    {.name = "height", .control = TParamControl::Fixed, .min = 0, .max = 65535, .note = "height of the eye area"}};

inline constexpr TFilterParam kRadialParams[] = {
    {.name = "outer", .scale = TSliderScale::Hundredths, .min = -100, .max = 100, .defaultValue = -0.02,
     .note = "coefficient of rn^3", .label = "Outer"},
    {.name = "middle", .scale = TSliderScale::Hundredths, .min = -100, .max = 100, .defaultValue = 0,
     .note = "coefficient of rn^2", .label = "Middle"},
    {.name = "inner", .scale = TSliderScale::Hundredths, .min = -100, .max = 100, .defaultValue = 0,
     .note = "coefficient of rn", .label = "Inner"},
    {.name = "scaling", .scale = TSliderScale::Hundredths, .min = -100, .max = 100, .defaultValue = 1,
     .note = "constant coefficient", .label = "Scaling"}};

// The thresholds of the red-eye test for a slider position P: a pixel inside the area's
// circle turns black when R > Red, G < Green and B < Blue.
struct TRedEyeThresholds {
  int Red = 100, Green = 100, Blue = 100;
};
TRedEyeThresholds RedEyeThresholds(int amount);

struct TRedEyeParams {
  int Amount = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;  // the eye area in the picture
};

struct TRadialParams {
  double Outer = DefaultOf(kRadialParams, "outer");     // a
  double Middle = DefaultOf(kRadialParams, "middle");   // b
  double Inner = DefaultOf(kRadialParams, "inner");     // c
  double Scaling = DefaultOf(kRadialParams, "scaling");  // d
};

// Blackens the matching pixels of a 24-bit area inside the circle of radius
// min(W, H) div 2 around (W div 2, H div 2); the corners are never touched.
void ReduceRedEye(TPixelGraphic& area, const TRedEyeThresholds& thresholds);
// The command line's form: the area is cut from the picture (made 24-bit, area clipped
// to it), reduced and put back. An empty area changes nothing.
void ApplyRedEye(TPixelGraphic& image, const TRedEyeParams& params);

// `dest` becomes a 24-bit picture of the source's size in which pixel (x, y) is the
// bilinear sample at the polynomially scaled radius: rn = |(dx, dy)| / cx and
// rs = cx * rn * (a rn^3 + b rn^2 + c rn + d) around (W div 2, H div 2). Positions outside
// the source take its fill colour; channels are clamped to 0..255. Raises EPGEffect
// when the source is narrower than 2 pixels. Rows report the destination's progress.
void RadialAdjust(TPixelGraphic& dest, const TPixelGraphic& source, const TRadialParams& params);
// The command line's form: the picture becomes its adjusted copy.
void ApplyRadialAdjust(TPixelGraphic& image, const TRadialParams& params);

}  // namespace lumora
