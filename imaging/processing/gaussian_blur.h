#pragma once
// The separable Gaussian blur of 24-bit pictures: a single-precision kernel cut where its
// two tails hold less than half a grey level (1/510 of the mass), a horizontal and then a
// vertical pass with edge pixels repeated, sums in double precision, results truncated.
#include <array>
#include <functional>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/filter_params.h"

namespace lumora {

// The dialog's slider covers 0.1 to 10 in tenths; the command line takes up to 100.
inline constexpr TFilterParam kGaussianParams[] = {
    {.name = "sigma", .scale = TSliderScale::Tenths, .min = 0.1, .max = 100, .defaultValue = 3, .step = 10,
     .note = "standard deviation in pixels", .dialogMin = 0.1, .dialogMax = 10, .label = "Relative Strength"}};

struct TGaussianParams {
  double Sigma = DefaultOf(kGaussianParams, "sigma");
};

// The kernel: weights w[-Radius..Radius] at Weights[100 + i].
struct TGaussianKernel {
  static constexpr int kMaxRadius = 100;
  std::array<float, 2 * kMaxRadius + 1> Weights{};
  int Radius = 1;
  float Weight(int i) const { return Weights[size_t(kMaxRadius + i)]; }
};
// w[i] = e^(-(i/sigma)^2/2) for i = -100..100 over their sum; the radius shrinks from 100
// while the tail mass so far is below 1/510 (and the radius above 1); the weights kept
// are divided by their sum again. A sigma that is not positive gives the identity.
TGaussianKernel MakeGaussianKernel(double sigma);

// Whether every weight is a whole multiple of 2^-44 and the weights add up to less than 2.
// Then each product of a weight and a value 0..255 and each partial sum of such products
// has at most 53 significant bits, so double precision adds them exactly and the order of
// the additions (or a fused multiply-add) cannot change the total.
bool GaussianSumsAreExact(const TGaussianKernel& kernel);

// Progress in percent: the rows of the first pass report 0..50, the second 50..100.
using TBlurProgress = std::function<void(int percent)>;

// Blurs a 24-bit picture in place. Raises EPGEffect with the "only works for 24-bit
// images" message for other colour resolutions (the picture stays as it was).
// The same percentages go to the picture's progress events (step 0..100 of 100); a
// handler that asks to abort stops the blur after the band of rows in hand, leaving the
// picture partly blurred (callers that offer Stop blur a copy).
void GaussianBlur(TPixelGraphic& image, double sigma, const TBlurProgress& progress = {});

// The command line's form: the picture is made 24-bit first, sigma clamped.
void ApplyGaussianBlur(TPixelGraphic& image, const TGaussianParams& params);

}  // namespace lumora
