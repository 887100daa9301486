/*
 * Builds the pencil, posterize and antique effects from the contour filter, the grey-scale filter
 * and the colour-resolution conversion. The in-place pencil effect draws into a temporary and
 * assigns it back. Posterize passes the picture as both source and destination.
 */
#include "imaging/processing/stylize.h"

#include "imaging/core/color_conversion.h"
#include "imaging/processing/conv_presets.h"
#include "imaging/processing/grayscale_filter.h"

namespace lumora {

void PencilDrawing(TPixelGraphic& dest, const TPixelGraphic& source, const TPencilParams& params) {
  TContourParams contour;
  contour.Shape = dsRect;
  contour.UseDistance = true;
  // Both values are clamped to the ranges of kPencilParams, so out-of-range input is pulled to the
  // nearest bound.
  contour.StdDeviation = ClampParam(ParamNamed(kPencilParams, "sigma"), params.StdDeviation);
  contour.Percent = ClampParam(ParamNamed(kPencilParams, "strength"), params.Percent);
  contour.BlackBk = false;
  dest.Allocate(source.Width(), source.Height(), 3);
  ApplyContour(dest, source, contour);
  ApplyGrayScale(dest, TGrayScaleParams{.RGBWeighting = true});
}

namespace {

// A 16-colour picture of the given number of optimized colours, without the system
// colours, mapped without dithering or weighting.
TColorConversion PosterizeConversion(const TPosterizeParams& params) {
  // Base settings for the 16-colour target; the colour count, system colours, dithering and
  // weighting are then overridden.
  TColorConversion conversion = OptimizedPaletteConversion(4);
  conversion.OptimizedCount = int(ClampParam(ParamNamed(kPosterizeParams, "colors"), params.Colors));
  conversion.WithSystemColors = false;
  conversion.Dither = false;
  conversion.RGBWeighting = false;
  return conversion;
}

}  // namespace

void Posterize(TPixelGraphic& dest, const TPixelGraphic& source, const TPosterizeParams& params) {
  // Converts into a new picture first, then assigns it, so dest may be the same object as source.
  dest.Assign(ConvertColorResolution(source, PosterizeConversion(params)).get());
}

void ApplyPencilDrawing(TPixelGraphic& image, const TPencilParams& params) {
  TPixelGraphic drawing;
  PencilDrawing(drawing, image, params);
  image.Assign(&drawing);
}

void ApplyPosterize(TPixelGraphic& image, const TPosterizeParams& params) { Posterize(image, image, params); }

void ApplyAntique(TPixelGraphic& image) { ApplyGrayScale(image, TGrayScaleParams{.RGBWeighting = false}); }

}  // namespace lumora
