/*
 * Builds and evaluates the integer kernel of TConvFilter. SetDistribution samples a distribution
 * into a centred kernel. Each preset builds that base on a separate filter and rewrites only the
 * centre weight, negating the other cells first for sharpen, detail and contour. It then copies
 * that filter over this one, so a refused argument leaves this filter unchanged. FilterPixel
 * evaluates one pixel with 64-bit sums, and MakeRows serves whole rows.
 */
#include "imaging/processing/conv_filter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <numeric>
#include <string>

#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/conv_rows.h"

namespace lumora {
namespace {

[[noreturn]] void OutOfRange(const std::string& what) {
  throw EPGConvFilter(PGMessage(msgOutOfRange, {what}));
}

// The distribution d(x) of the shape, with variance sigma^2.
struct TDistribution {
  TDistributionShape shape;
  double sigma;
  // Each shape integrates to 1 with variance sigma^2: the tent falls to 0 at a = sqrt(6) sigma and
  // the rectangle spans plus or minus sqrt(3) sigma, and outside a both are 0.
  double operator()(double x) const {
    switch (shape) {
      case dsGaussian: return std::exp(-(x * x) / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * std::numbers::pi));
      case dsTent: {
        const double a = std::sqrt(6.0) * sigma;
        return std::abs(x) <= a ? 1 / a - std::abs(x) / (a * a) : 0;
      }
      default: {
        const double a = std::sqrt(3.0) * sigma;
        return std::abs(x) <= a ? 1 / (2 * a) : 0;
      }
    }
  }
};

// A computed weight as a kernel cell; weights beyond 32 bits are refused.
int ToWeight(double v) {
  // The test is written negated so that NaN, which fails both comparisons, is refused too.
  if (!(v >= INT_MIN && v <= INT_MAX)) OutOfRange("TConvFilter.Kernel");
  return int(v);
}

void CheckPercent(double percent) {
  // Zero is refused because the presets divide 100 by it.
  if (!std::isfinite(percent) || percent == 0) OutOfRange("Percent");
}

int CentreWeight(TDistributionShape shape) { return shape == dsRect ? 1 : 16; }

}  // namespace

TConvFilter::TConvFilter() : kernel_(1, 1) {}

void TConvFilter::SetWidth(int width) {
  if (width < 1 || width > kMaxSize) OutOfRange("TConvFilter.Width");
  if (width == width_) return;
  width_ = width;
  // Old weights are dropped because their col + row * width_ positions no longer match the new
  // width.
  kernel_.assign(size_t(width_) * size_t(height_), 0);
}

void TConvFilter::SetHeight(int height) {
  if (height < 1 || height > kMaxSize) OutOfRange("TConvFilter.Height");
  if (height == height_) return;
  height_ = height;
  kernel_.assign(size_t(width_) * size_t(height_), 0);
}

void TConvFilter::SetSize(int width, int height) {
  // Both sizes are checked before either is set, so a refused height leaves the width untouched.
  if (width < 1 || width > kMaxSize) OutOfRange("TConvFilter.Width");
  if (height < 1 || height > kMaxSize) OutOfRange("TConvFilter.Height");
  SetWidth(width);
  SetHeight(height);
}

int TConvFilter::Kernel(int col, int row) const {
  if (col < 0 || row < 0 || col >= width_ || row >= height_) throw EPGConvFilter(PGMessage(msgXYIndexOutOfRange));
  return kernel_[size_t(col + row * width_)];
}

void TConvFilter::SetKernel(int col, int row, int weight) {
  if (col < 0 || row < 0 || col >= width_ || row >= height_) throw EPGConvFilter(PGMessage(msgXYIndexOutOfRange));
  kernel_[size_t(col + row * width_)] = weight;
}

int& TConvFilter::Centre() { return kernel_[size_t(width_ / 2 + (height_ / 2) * width_)]; }

void TConvFilter::NegateAround(int centre) {
  for (int& w : kernel_) w = -w;
  Centre() = centre;
}

void TConvFilter::SetDistribution(TDistributionShape shape, bool useDistance, double stdDeviation) {
  // Zero, negative or non-finite deviations have no distribution (and the radius search
  // would not end).
  if (!(std::isfinite(stdDeviation) && stdDeviation > 0)) OutOfRange("StdDeviation");
  const TDistribution d{shape, stdDeviation};
  const double d0 = d(0);
  // Makes the centre weight 16: d0 * scale in distance mode, d0 * d0 * scale for the product.
  const double scale = useDistance ? 16 / d0 : 16 / (d0 * d0);
  // The first distance whose weight vanishes; beyond the largest kernel the size refuses.
  int k = 0;
  // Product mode tests the on-axis cell (k, 0). If no k up to 50 vanishes, the loop leaves k = 51
  // and SetSize refuses the 101-wide kernel. Example, Gaussian, sigma 0.75, distance mode: k = 1
  // weighs 16 * exp(-1 / 1.125), about 6.6, while k = 2 weighs about 0.46 and rounds to 0, so r =
  // 1.
  for (; k <= kMaxSize / 2 + 1; ++k) {
    const bool vanishes = shape == dsRect ? d(k) <= 0 : RoundEven(useDistance ? d(k) * scale : d0 * d(k) * scale) <= 0;
    if (vanishes) break;
  }
  const int r = k - 1;
  SetSize(2 * r + 1, 2 * r + 1);
  for (int row = 0; row < height_; ++row) {
    for (int col = 0; col < width_; ++col) {
      const double dx = col - r, dy = row - r;
      const double distance = std::sqrt(dx * dx + dy * dy);
      int w;
      // In the example the corners weigh 16 * exp(-2 / 1.125), about 2.7, which rounds to 3,
      // giving rows 3 7 3 / 7 16 7 / 3 7 3 with sum 56. Rectangle cells are 1 wherever the
      // distribution is non-zero.
      if (shape == dsRect) w = (useDistance ? d(distance) > 0 : d(dx) * d(dy) > 0) ? 1 : 0;
      else w = int(RoundEven(useDistance ? d(distance) * scale : d(dx) * d(dy) * scale));
      kernel_[size_t(col + row * width_)] = w;
    }
  }
  XOffset = YOffset = -r;
  Bias = 0;
  Factor = 1;
}

namespace {

std::int64_t SumOf(const std::vector<int>& kernel) {
  return std::accumulate(kernel.begin(), kernel.end(), std::int64_t(0));
}

// The base kernel of a preset, built aside so a refused preset changes nothing.
TConvFilter BaseOf(TDistributionShape shape, bool useDistance, double stdDeviation, double percent) {
  CheckPercent(percent);
  TConvFilter base;
  base.SetDistribution(shape, useDistance, stdDeviation);
  return base;
}

}  // namespace

void TConvFilter::SetSharpen(TDistributionShape shape, bool useDistance, double stdDeviation, double percent) {
  TConvFilter f = BaseOf(shape, useDistance, stdDeviation, percent);
  // With that kernel at percent 50 the centre becomes 2 * 56 = 112 and the weights total 112 - 40
  // = 72.
  f.NegateAround(ToWeight(RoundEven(100 / percent * double(SumOf(f.kernel_)))));
  *this = f;
}

void TConvFilter::SetDetail(TDistributionShape shape, bool useDistance, double stdDeviation, double percent) {
  TConvFilter f = BaseOf(shape, useDistance, stdDeviation, percent);
  // Scales the sum without the centre weight, plus 1: 56 - 16 + 1 = 41, which at percent 75 gives
  // 54.67 and a centre of 55.
  f.NegateAround(ToWeight(RoundEven(100 / percent * double(SumOf(f.kernel_) - CentreWeight(shape) + 1))));
  *this = f;
}

void TConvFilter::SetSmooth(TDistributionShape shape, bool useDistance, double stdDeviation, double percent) {
  TConvFilter f = BaseOf(shape, useDistance, stdDeviation, percent);
  // Percent 100 keeps the base kernel; percent 50 adds 56, for a centre of 72.
  f.Centre() = ToWeight(CentreWeight(shape) + RoundEven((100 / percent - 1) * double(SumOf(f.kernel_))));
  *this = f;
}

void TConvFilter::SetContour(TDistributionShape shape, bool useDistance, double stdDeviation, double percent,
                             bool whiteBackground) {
  TConvFilter f = BaseOf(shape, useDistance, stdDeviation, percent);
  // The centre outweighs the negated neighbours by 1, so the weights total 1; rectangle sigma 1
  // gives a 3 x 3 kernel of -1 around 9.
  f.NegateAround(ToWeight(double(SumOf(f.kernel_) - CentreWeight(shape) + 1)));
  f.Bias = whiteBackground ? 100 : 0;
  f.Factor = whiteBackground ? percent : -percent;
  *this = f;
}

void TConvFilter::SetBlur(double radius, double percent) {
  CheckPercent(percent);
  const double c = RoundEven(radius);
  // NaN and negative radii fail the test, and 2r + 1 must fit kMaxSize.
  if (!(c >= 0 && 2 * c + 1 <= kMaxSize)) OutOfRange("TConvFilter.Width");
  const int r = int(c);
  TConvFilter f;
  f.SetSize(2 * r + 1, 2 * r + 1);
  // Needed for r = 0, where SetSize(1, 1) changes nothing and the identity weight 1 would
  // otherwise stay.
  f.kernel_.assign(f.kernel_.size(), 0);
  f.XOffset = f.YOffset = -r;
  for (int i = 0; i <= 359; ++i) {
    const double a = i * std::numbers::pi / 180;
    // |radius * sin a| is at most radius, which rounds to r, so every sample stays inside the
    // kernel; samples landing on the same cell add up.
    const int col = int(RoundEven(radius * std::sin(a))) + r;
    const int row = int(RoundEven(radius * std::cos(a))) + r;
    ++f.kernel_[size_t(col + row * f.width_)];
  }
  // Percent 100 leaves the ring alone; percent 50 adds 360, the weight of the whole ring.
  f.Centre() = ToWeight(f.Centre() + RoundEven((100 / percent - 1) * 360));
  *this = f;
}

TColor TConvFilter::FilterPixel(int x, int y) {
  std::int64_t s = 0, sr = 0, sg = 0, sb = 0;
  for (int i = 0; i < height_; ++i) {
    for (int j = 0; j < width_; ++j) {
      // Cells off the image add neither weight nor colour, so s is the weight of the cells inside.
      const std::int64_t sx = std::int64_t(x) + j + XOffset, sy = std::int64_t(y) + i + YOffset;
      if (sx < 0 || sy < 0 || sx >= source_->Width() || sy >= source_->Height()) continue;
      const std::int64_t w = kernel_[size_t(j + i * width_)];
      const TColor c = source_->GetRGBPixel(int(sx), int(sy));
      s += w;
      sr += w * GetRValue(c);
      sg += w * GetGValue(c);
      sb += w * GetBValue(c);
    }
  }
  const double bias = ConvBiasTerm(Bias);
  return RGBColor(ConvChannel(Factor, bias, sr, s), ConvChannel(Factor, bias, sg, s), ConvChannel(Factor, bias, sb, s));
}

std::unique_ptr<TFilterRows> TConvFilter::MakeRows() { return MakeConvRows(*this, *source_); }

}  // namespace lumora
