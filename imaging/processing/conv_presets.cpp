/*
 * Turns each parameter record into its TConvFilter preset. Every number is first clamped to the
 * range of the same-named entry in that record's parameter table, so the preset only sees values
 * inside the slider ranges. The Apply functions hand the record to ApplyInto with TConvFilter as
 * the filter type.
 */
#include "imaging/processing/conv_presets.h"

#include "imaging/core/pixel_graphic.h"

namespace lumora {
namespace {

template <const auto& kTable>
double Clamped(std::string_view name, double value) {
  return ClampParam(ParamNamed(kTable, name), value);
}

template <const auto& kTable>
TDistributionShape ClampedShape(TDistributionShape shape) {
  // The shape goes through the double clamp and back, so it stays within the shape entry's range,
  // whose max is 2 (dsRect).
  return TDistributionShape(Clamped<kTable>("shape", shape));
}

}  // namespace

void SetFilterParams(TConvFilter& f, const TSharpenParams& p) {
  // UseDistance is a bool and passes unclamped.
  f.SetSharpen(ClampedShape<kSharpenParams>(p.Shape), p.UseDistance, Clamped<kSharpenParams>("sigma", p.StdDeviation),
               Clamped<kSharpenParams>("strength", p.Percent));
}

void SetFilterParams(TConvFilter& f, const TDetailParams& p) {
  f.SetDetail(ClampedShape<kDetailParams>(p.Shape), p.UseDistance, Clamped<kDetailParams>("sigma", p.StdDeviation),
              Clamped<kDetailParams>("strength", p.Percent));
}

void SetFilterParams(TConvFilter& f, const TSmoothParams& p) {
  f.SetSmooth(ClampedShape<kSmoothParams>(p.Shape), p.UseDistance, Clamped<kSmoothParams>("sigma", p.StdDeviation),
              Clamped<kSmoothParams>("strength", p.Percent));
}

void SetFilterParams(TConvFilter& f, const TContourParams& p) {
  // The record stores BlackBk while the preset asks for a white background, hence the negation.
  f.SetContour(ClampedShape<kContourParams>(p.Shape), p.UseDistance, Clamped<kContourParams>("sigma", p.StdDeviation),
               Clamped<kContourParams>("strength", p.Percent), !p.BlackBk);
}

void SetFilterParams(TConvFilter& f, const TBlurParams& p) {
  f.SetBlur(Clamped<kBlurParams>("radius", p.Radius), Clamped<kBlurParams>("strength", p.Percent));
}

void ApplySharpen(TPixelGraphic& dest, const TPixelGraphic& source, const TSharpenParams& params) {
  ApplyInto<TConvFilter>(dest, source, params);
}
void ApplyDetail(TPixelGraphic& dest, const TPixelGraphic& source, const TDetailParams& params) {
  ApplyInto<TConvFilter>(dest, source, params);
}
void ApplySmooth(TPixelGraphic& dest, const TPixelGraphic& source, const TSmoothParams& params) {
  ApplyInto<TConvFilter>(dest, source, params);
}
void ApplyContour(TPixelGraphic& dest, const TPixelGraphic& source, const TContourParams& params) {
  ApplyInto<TConvFilter>(dest, source, params);
}
void ApplyBlur(TPixelGraphic& dest, const TPixelGraphic& source, const TBlurParams& params) {
  ApplyInto<TConvFilter>(dest, source, params);
}

}  // namespace lumora
