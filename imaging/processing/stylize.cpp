#include "imaging/processing/stylize.h"

#include "imaging/core/color_resolution.h"
#include "imaging/processing/conv_presets.h"
#include "imaging/processing/grayscale_filter.h"

namespace lumora {

void PencilDrawing(TPixelGraphic& dest, const TPixelGraphic& source, const TPencilParams& params) {
  TContourParams contour;
  contour.Shape = dsRect;
  contour.UseDistance = true;
  contour.StdDeviation = ClampParam(ParamNamed(kPencilParams, "sigma"), params.StdDeviation);
  contour.Percent = ClampParam(ParamNamed(kPencilParams, "strength"), params.Percent);
  contour.BlackBk = false;
  dest.Allocate(source.Width(), source.Height(), 3);
  ApplyContour(dest, source, contour);
  ApplyGrayScale(dest, TGrayScaleParams{.RGBWeighting = true});
}

void Posterize(TPixelGraphic& dest, const TPixelGraphic& source, const TPosterizeParams& params) {
  const int colors = int(ClampParam(ParamNamed(kPosterizeParams, "colors"), params.Colors));
  dest.Allocate(source.Width(), source.Height(), 1);
  dest.Dither = false;
  dest.SetRGBWeighting(false);
  OptimizePalette(dest, source, colors, false);
  dest.StretchFrom(source);
}

void ApplyPencilDrawing(TPixelGraphic& image, const TPencilParams& params) {
  TPixelGraphic drawing;
  PencilDrawing(drawing, image, params);
  image.Assign(&drawing);
}

void ApplyPosterize(TPixelGraphic& image, const TPosterizeParams& params) {
  TPixelGraphic poster;
  Posterize(poster, image, params);
  image.Assign(&poster);
}

void ApplyAntique(TPixelGraphic& image) { ApplyGrayScale(image, TGrayScaleParams{.RGBWeighting = false}); }

}  // namespace lumora
