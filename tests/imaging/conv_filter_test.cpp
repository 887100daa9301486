// The convolution filter: the kernels the distributions and presets build, the border
// rule, and the refusals of bad sizes and cells.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>

#include "imaging/core/exceptions.h"
#include "imaging/processing/conv_presets.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

// One kernel case: what also names the generated test, build configures a default-constructed
// filter, size is the expected width and height, and sum is the expected total of all cells.
struct TKernelCase {
  const char* what;
  std::function<void(TConvFilter&)> build;
  int size;
  std::vector<int> weights;  // empty: only the size and the sum are checked
  int sum;
};

class ConvKernelTest : public ::testing::TestWithParam<TKernelCase> {};

// Every kernel must be square and centred. Both offsets are minus half the size, rounded toward
// zero, so size 3 gives -1, size 7 gives -3 and size 1 gives 0.
TEST_P(ConvKernelTest, BuildsTheKernel) {
  const TKernelCase& c = GetParam();
  TConvFilter filter;
  c.build(filter);
  ASSERT_EQ(filter.Width(), c.size);
  ASSERT_EQ(filter.Height(), c.size);
  EXPECT_EQ(filter.XOffset, -(c.size / 2));
  EXPECT_EQ(filter.YOffset, -(c.size / 2));
  if (!c.weights.empty()) {
    EXPECT_EQ(filter.Weights(), c.weights);
  }
  // The sum is checked even where the weights are left empty, as for gaussian_13 with 172 over a 7
  // x 7 kernel.
  EXPECT_EQ(std::accumulate(filter.Weights().begin(), filter.Weights().end(), 0), c.sum);
}

// Shared by gaussian_075, tent_075_product and smooth_100_keeps_the_base: four corners of 3, four
// edges of 7 and a centre of 16 sum to 12 + 28 + 16 = 56.
const std::vector<int> k373 = {3, 7, 3, 7, 16, 7, 3, 7, 3};

// The presets rebuild these weights. sharpen_tent_70 negates the eight outer cells (-40) and puts
// 80 in the centre, leaving 40. smooth_50 keeps the outer cells and lifts the centre from 16 to
// 72, which doubles the sum to 112. pencil_contour negates the 13-cell diamond and sets its centre
// to 13, so the 12 negatives leave 1. The blurs sum to 360 at 100 percent and 720 at 50 percent.
INSTANTIATE_TEST_SUITE_P(
    Kernels, ConvKernelTest,
    ::testing::Values(
        TKernelCase{"gaussian_075", [](TConvFilter& f) { f.SetDistribution(dsGaussian, true, 0.75); }, 3, k373, 56},
        TKernelCase{"gaussian_13", [](TConvFilter& f) { f.SetDistribution(dsGaussian, true, 1.3); }, 7, {}, 172},
        TKernelCase{"gaussian_04", [](TConvFilter& f) { f.SetDistribution(dsGaussian, true, 0.4); }, 3,
                    {0, 1, 0, 1, 16, 1, 0, 1, 0}, 20},
        TKernelCase{"tent_075_product", [](TConvFilter& f) { f.SetDistribution(dsTent, false, 0.75); }, 3, k373, 56},
        TKernelCase{"rect_1", [](TConvFilter& f) { f.SetDistribution(dsRect, true, 1.0); }, 3,
                    std::vector<int>(9, 1), 9},
        TKernelCase{"rect_1_product", [](TConvFilter& f) { f.SetDistribution(dsRect, false, 1.0); }, 3,
                    std::vector<int>(9, 1), 9},
        TKernelCase{"rect_116_diamond", [](TConvFilter& f) { f.SetDistribution(dsRect, true, 1.16); }, 5,
                    {0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0}, 13},
        TKernelCase{"sharpen_tent_70", [](TConvFilter& f) { f.SetSharpen(dsTent, false, 0.75, 70); }, 3,
                    {-3, -7, -3, -7, 80, -7, -3, -7, -3}, 80 - 40},
        TKernelCase{"detail_75", [](TConvFilter& f) { f.SetDetail(dsGaussian, true, 0.75, 75); }, 3,
                    {-3, -7, -3, -7, 55, -7, -3, -7, -3}, 55 - 40},  // Round(100/75 * 41)
        TKernelCase{"smooth_100_keeps_the_base", [](TConvFilter& f) { f.SetSmooth(dsGaussian, true, 0.75, 100); }, 3,
                    k373, 56},
        TKernelCase{"smooth_50", [](TConvFilter& f) { f.SetSmooth(dsGaussian, true, 0.75, 50); }, 3,
                    {3, 7, 3, 7, 72, 7, 3, 7, 3}, 112},
        TKernelCase{"pencil_contour", [](TConvFilter& f) { f.SetContour(dsRect, true, 1.16, 792, true); }, 5,
                    {0, 0, -1, 0, 0, 0, -1, -1, -1, 0, -1, -1, 13, -1, -1, 0, -1, -1, -1, 0, 0, 0, -1, 0, 0}, 1},
        TKernelCase{"blur_half_is_identity", [](TConvFilter& f) { f.SetBlur(0.5, 100); }, 1, {360}, 360},
        TKernelCase{"blur_25_rounds_to_even", [](TConvFilter& f) { f.SetBlur(2.5, 100); }, 5, {}, 360},
        TKernelCase{"blur_50_percent", [](TConvFilter& f) { f.SetBlur(1, 50); }, 3, {}, 720}),
    [](const auto& info) { return std::string(info.param.what); });

// Bias follows the last flag: 100 when true, 0 when false. Factor carries the percentage unchanged
// or negated, so 792 stays 792 and 300 becomes -300.
TEST(ConvFilterTest, ContourFactorIsThePercentageItself) {
  TConvFilter filter;
  filter.SetContour(dsRect, true, 1.16, 792, true);
  EXPECT_EQ(filter.Bias, 100);
  EXPECT_EQ(filter.Factor, 792);
  filter.SetContour(dsRect, true, 1.0, 300, false);
  EXPECT_EQ(filter.Bias, 0);
  EXPECT_EQ(filter.Factor, -300);
}

// The 5 x 5 ring leaves its inner 3 x 3 at 0. Four corners of 17, eight cells of 25 and four of 23
// give 68 + 200 + 92 = 360.
TEST(ConvFilterTest, BlurRingOfRadiusTwoAndAHalf) {
  TConvFilter filter;
  filter.SetBlur(2.5, 100);
  EXPECT_EQ(filter.Weights(), (std::vector<int>{17, 25, 23, 25, 17, 25, 0, 0, 0, 25, 23, 0, 0, 0, 23,
                                                25, 0, 0, 0, 25, 17, 25, 23, 25, 17}));
}

// A 3 x 3 source with distinct channels, to see which cells an output pixel averages.
void MakeSmallPicture(TPixelGraphic& p) {
  // Red is 10 * (x + 3y), green is 200 - 20x and blue is 7y, so pixel (1, 1) is (40, 180, 7).
  p.Allocate(3, 3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) p.SetPixel(x, y, RGBColor(10 * (x + 3 * y), 200 - 20 * x, 7 * y));
}

// Kernel cells outside the picture are left out, and the sum is divided by the weights that
// remain: 33 rather than 56. For red, (0 + 7*10 + 7*30 + 3*40) / 33 = 400 / 33 gives 12. Green
// gives 6400 / 33, so 194, and blue gives 70 / 33, so 2.
TEST(ConvFilterTest, ACornerAveragesTheFourCellsInsideByTheirOwnWeights) {
  TPixelGraphic source, dest;
  MakeSmallPicture(source);
  TConvFilter filter;
  filter.SetDistribution(dsGaussian, true, 0.75);
  dest.ApplyFilter(filter, source);
  // Corner (0, 0): cells (0,0) weight 16, (1,0) 7, (0,1) 7, (1,1) 3: sum 33.
  auto average = [&](auto channel) {
    const double sum = 16.0 * channel(source.GetRGBPixel(0, 0)) + 7.0 * channel(source.GetRGBPixel(1, 0)) +
                       7.0 * channel(source.GetRGBPixel(0, 1)) + 3.0 * channel(source.GetRGBPixel(1, 1));
    // Rounds to nearest, so the expected values assume the filter rounds its quotient rather than
    // truncating it.
    return int(std::nearbyint(sum / 33));
  };
  const TColor corner = dest.GetRGBPixel(0, 0);
  EXPECT_EQ(GetRValue(corner), average(GetRValue));
  EXPECT_EQ(GetGValue(corner), average(GetGValue));
  EXPECT_EQ(GetBValue(corner), average(GetBValue));
}

// The default filter is the 1 x 1 kernel {1}, and SetBlur(0.5, 100) gives {360}. Each divides by
// its own weight, so both must return the random 17 x 9 picture unchanged.
TEST(ConvFilterTest, TheIdentityAndTheSmallestBlurReproduceThePicture) {
  TPixelGraphic source, identity, blurred;
  source.Allocate(17, 9, 3);
  test::FillRandom(source, 4);
  TConvFilter filter;
  identity.ApplyFilter(filter, source);
  EXPECT_TRUE(test::SamePixels(identity, source));
  filter.SetBlur(0.5, 100);
  blurred.ApplyFilter(filter, source);
  EXPECT_TRUE(test::SamePixels(blurred, source));
}

// SetWidth(3) turns the default filter into a 3 x 1 kernel, and its centre cell must be 0 for the
// expected values to hold. With -1 on the left, +1 on the right and XOffset -1, the weights sum to
// 0 and the raw sum is kept: red at (1, 1) is 50 - 30 = 20. At (0, 1) only the right cell's weight
// 1 remains, so red is 40.
TEST(ConvFilterTest, WeightsThatCancelDivideByNothing) {
  TPixelGraphic source, dest;
  MakeSmallPicture(source);
  TConvFilter filter;
  filter.SetWidth(3);
  filter.SetKernel(0, 0, -1);
  filter.SetKernel(2, 0, 1);
  filter.XOffset = -1;
  dest.ApplyFilter(filter, source);
  // Middle column: right minus left, the raw sum; at the left edge only the right cell.
  EXPECT_EQ(GetRValue(dest.GetRGBPixel(1, 1)), 20);
  EXPECT_EQ(GetGValue(dest.GetRGBPixel(1, 1)), 0);  // 160 - 200 clamps to 0
  EXPECT_EQ(GetRValue(dest.GetRGBPixel(0, 1)), 40);  // 40 / 1
}

// The messages name the property refused. Setting the current width again keeps the kernel. Width
// 99 keeps the height of 3 and clears all 297 cells to 0.
TEST(ConvFilterTest, SizesOutside1To99AreRefusedAndChangeNothing) {
  TConvFilter filter;
  filter.SetDistribution(dsGaussian, true, 0.75);
  const std::vector<int> before = filter.Weights();
  for (int bad : {0, -1, 100}) {
    try {
      filter.SetWidth(bad);
      FAIL() << bad;
    } catch (const EPGConvFilter& e) {
      EXPECT_STREQ(e.what(), "TConvFilter.Width out of range");
    }
    try {
      filter.SetHeight(bad);
      FAIL() << bad;
    } catch (const EPGConvFilter& e) {
      EXPECT_STREQ(e.what(), "TConvFilter.Height out of range");
    }
  }
  EXPECT_EQ(filter.Weights(), before);
  filter.SetWidth(3);  // the same size keeps the kernel
  EXPECT_EQ(filter.Weights(), before);
  filter.SetWidth(99);
  EXPECT_EQ(filter.Width(), 99);
  EXPECT_EQ(filter.Weights(), std::vector<int>(99 * 3, 0));
}

// A 4 x 1 kernel has valid cells x 0 to 3 and y 0 only.
TEST(ConvFilterTest, CellsOutsideTheKernelAreRefused) {
  TConvFilter filter;
  filter.SetWidth(4);
  try {
    (void)filter.Kernel(4, 0);
    FAIL();
  } catch (const EPGConvFilter& e) {
    EXPECT_STREQ(e.what(), "X, Y index out of range");
  }
  EXPECT_THROW(filter.SetKernel(0, 1, 5), EPGConvFilter);
  EXPECT_THROW(filter.SetKernel(-1, 0, 5), EPGConvFilter);
}

// Refused inputs are a deviation of 0, below 0 or NaN, or one wide enough to pass 99 cells;
// sharpen strengths of 0 and 1e-300; and blur radii of 60 and NaN. After every refusal the filter
// is still the default {1}.
TEST(ConvFilterTest, ImpossibleDistributionsAndStrengthsAreRefused) {
  TConvFilter filter;
  EXPECT_THROW(filter.SetDistribution(dsGaussian, true, 0), EPGConvFilter);
  EXPECT_THROW(filter.SetDistribution(dsTent, false, -1), EPGConvFilter);
  EXPECT_THROW(filter.SetDistribution(dsRect, true, std::nan("")), EPGConvFilter);
  EXPECT_THROW(filter.SetDistribution(dsGaussian, true, 40), EPGConvFilter);  // wider than 99
  EXPECT_THROW(filter.SetSharpen(dsGaussian, true, 0.75, 0), EPGConvFilter);
  EXPECT_THROW(filter.SetSharpen(dsGaussian, true, 0.75, 1e-300), EPGConvFilter);
  EXPECT_THROW(filter.SetBlur(60, 100), EPGConvFilter);
  EXPECT_THROW(filter.SetBlur(std::nan(""), 100), EPGConvFilter);
  EXPECT_EQ(filter.Width(), 1);
  EXPECT_EQ(filter.Weights(), std::vector<int>{1});
}

// Passing the same object as source and target throws EPGFilter before any pixel is written.
TEST(ConvFilterTest, AConvolutionCannotWriteIntoItsOwnSource) {
  TPixelGraphic image;
  MakeSmallPicture(image);
  TConvFilter filter;
  try {
    image.ApplyFilter(filter, image);
    FAIL();
  } catch (const EPGFilter& e) {
    EXPECT_STREQ(e.what(), "Cannot apply this filter to a source that is identical to the target");
  }
  EXPECT_EQ(image.GetRGBPixel(1, 1), RGBColor(40, 180, 7));
}

// SetFilterParams clamps StdDeviation 9 to 1.3 and Percent 1 to 10, with the distribution
// dsGaussian and flag true. A blur radius of 0.1 yields a 1 x 1 kernel.
TEST(ConvPresetsTest, ParametersAreClampedToTheirRanges) {
  TConvFilter clamped, expected;
  SetFilterParams(clamped, TSharpenParams{.StdDeviation = 9, .Percent = 1});
  expected.SetSharpen(dsGaussian, true, 1.3, 10);
  EXPECT_EQ(clamped.Weights(), expected.Weights());
  SetFilterParams(clamped, TBlurParams{.Radius = 0.1, .Percent = 100});
  EXPECT_EQ(clamped.Width(), 1);
}

}  // namespace
}  // namespace lumora
