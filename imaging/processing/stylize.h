#pragma once
// Stylizing effects made of the filters and the colour reduction: the pencil drawing (a
// strong contour on white, then grey), the posterized picture (a few optimized colours,
// no dithering) and the antique look (plain grey, without the eye's weighting).
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/filter_params.h"

namespace lumora {

inline constexpr TFilterParam kPencilParams[] = {
    {.name = "sigma", .scale = TSliderScale::Hundredths, .min = 0.4, .max = 1.3, .defaultValue = 1.16,
     .note = "standard deviation of the contour's distribution"},
    {.name = "strength", .scale = TSliderScale::Percent, .min = 100, .max = 1000, .defaultValue = 792,
     .note = "strength of the contour lines"}};
inline constexpr TFilterParam kPosterizeParams[] = {
    {.name = "colors", .control = TParamControl::Fixed, .min = 2, .max = 16, .defaultValue = 8,
     .note = "number of colours of the 16-colour picture"}};

struct TPencilParams {
  double StdDeviation = DefaultOf(kPencilParams, "sigma");
  double Percent = DefaultOf(kPencilParams, "strength");
};
struct TPosterizeParams {
  int Colors = int(DefaultOf(kPosterizeParams, "colors"));
};

// `dest` becomes a 24-bit drawing of the source: its rectangular contour on white
// (distance-weighted), turned grey with the eye's weighting.
void PencilDrawing(TPixelGraphic& dest, const TPixelGraphic& source, const TPencilParams& params);
// `dest` (which may be the source) becomes a 16-colour picture of the source with
// `Colors` optimized colours (no system colours), mapped without dithering or weighting
// by the colour-resolution conversion; it keeps those settings.
void Posterize(TPixelGraphic& dest, const TPixelGraphic& source, const TPosterizeParams& params);

// The same on the picture itself (values clamped to the tables' ranges).
void ApplyPencilDrawing(TPixelGraphic& image, const TPencilParams& params);
void ApplyPosterize(TPixelGraphic& image, const TPosterizeParams& params);
// Every colour becomes the plain average grey of its channels (an indexed picture
// through its palette).
void ApplyAntique(TPixelGraphic& image);

}  // namespace lumora
