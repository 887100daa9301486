#pragma once
// TConvFilter: every output pixel is the weighted average of the source pixels under an
// integer kernel, times Factor, plus Bias percent of 255, rounded and clamped. Cells
// that fall outside the source are skipped and the average is taken over the weights of
// the cells inside (their raw sum when those weigh 0 together).
#include <cstdint>
#include <vector>

#include "imaging/processing/pg_filter.h"

namespace lumora {

// The one-dimensional distributions the kernel presets are built from, each of
// variance sigma^2.
enum TDistributionShape : std::uint8_t { dsGaussian, dsTent, dsRect };

class TConvFilter : public TPGFilter {
 public:
  static constexpr int kMaxSize = 99;

  // The identity: a 1 x 1 kernel of weight 1.
  TConvFilter();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A different size gives a kernel of zeros; the same size keeps it. Sizes outside
  // 1..99 raise EPGConvFilter ("TConvFilter.Width out of range") and change nothing.
  void SetWidth(int width);
  void SetHeight(int height);
  // Cell (col, row); outside the kernel raises EPGConvFilter ("X, Y index out of range").
  int Kernel(int col, int row) const;
  void SetKernel(int col, int row, int weight);

  // Position of cell (0, 0) relative to the output pixel; -R centres a kernel of radius R.
  int XOffset = 0;
  int YOffset = 0;
  double Bias = 0;    // added to every channel after scaling, in percent of 255
  double Factor = 1;  // multiplies the weighted average

  // The centred base kernel of the distribution: Gaussian and tent weights scaled to 16
  // in the centre, rectangle weights 1; each cell weighs by its distance from the centre
  // (UseDistance) or by the product of its column's and row's weights. Offsets centre
  // it, Bias 0, Factor 1.
  void SetDistribution(TDistributionShape shape, bool useDistance, double stdDeviation);
  // The presets rebuild the whole filter; Percent 100 is the neutral strength.
  void SetSharpen(TDistributionShape shape, bool useDistance, double stdDeviation, double percent);
  void SetDetail(TDistributionShape shape, bool useDistance, double stdDeviation, double percent);
  void SetSmooth(TDistributionShape shape, bool useDistance, double stdDeviation, double percent);
  // Lines of the picture on white (Bias 100, Factor Percent) or black (Factor -Percent).
  void SetContour(TDistributionShape shape, bool useDistance, double stdDeviation, double percent,
                  bool whiteBackground);
  // A ring of 360 samples of the given radius around a centre weighted by Percent.
  void SetBlur(double radius, double percent);

  TColor FilterPixel(int x, int y) override;
  std::unique_ptr<TFilterRows> MakeRows() override;
  bool RowsInParallel() const override { return true; }

  const std::vector<int>& Weights() const { return kernel_; }

 private:
  void SetSize(int width, int height);
  // Every weight negated, the centre cell then set to `centre`.
  void NegateAround(int centre);
  int& Centre();

  int width_ = 1;
  int height_ = 1;
  std::vector<int> kernel_;  // cell (col, row) at col + row * width_
};

}  // namespace lumora
