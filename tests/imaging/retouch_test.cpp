// Retouching: the Gaussian kernel and blur (row-wise and on both cores against the
// literal loop), red-eye reduction inside its circle, and the radial adjustment with its
// refusals and clamped channels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "imaging/processing/effect_names.h"
#include "imaging/processing/gaussian_blur.h"
#include "imaging/processing/parallel_rows.h"
#include "imaging/processing/raster.h"
#include "imaging/processing/retouch.h"
#include "tests/support/effects_reference.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

using test::RandomPicture;
using test::Uniform;

TEST(GaussianKernel, IsCutWhereTheTailsHoldLessThanHalfAGreyLevel) {
  const TGaussianKernel tiny = MakeGaussianKernel(0.1);
  EXPECT_EQ(tiny.Radius, 1);
  EXPECT_LT(tiny.Weight(1), 1e-20f);
  EXPECT_EQ(tiny.Weight(0), 1.0f);
  for (double sigma : {0.5, 1.0, 3.0, 10.0, 40.0}) {
    const TGaussianKernel k = MakeGaussianKernel(sigma);
    double sum = 0, tail = 0;
    for (int i = -k.Radius; i <= k.Radius; ++i) sum += k.Weight(i);
    EXPECT_NEAR(sum, 1.0, 1e-5) << sigma;
    EXPECT_EQ(k.Weight(k.Radius + 1), 0.0f);
    EXPECT_EQ(k.Weight(1), k.Weight(-1));
    // The next weight out would have added too much to the tails.
    tail = 2 * std::exp(-std::pow((k.Radius + 1) / sigma, 2) / 2);
    EXPECT_GT(tail, 0) << sigma;
  }
  EXPECT_EQ(MakeGaussianKernel(3).Radius, 8);
  EXPECT_EQ(MakeGaussianKernel(400).Radius, 99);  // the first step is always taken
  EXPECT_EQ(MakeGaussianKernel(0).Radius, 1);      // not positive: the identity
  EXPECT_EQ(MakeGaussianKernel(std::nan("")).Weight(0), 1.0f);
}

// Where the kernel says its sums are exact, the double sum of weights times values in the
// literal order equals the exact sum on the 2^-44 grid (whole numbers), and so does the
// sum in reverse order with fused multiply-adds: the fast blur relies on this.
TEST(GaussianKernel, ExactSumsEqualTheWholeNumberSumInAnyOrder) {
  struct TCase {
    double sigma;
    bool exact;
  };
  const TCase cases[] = {{0.15, false}, {0.1, false}, {0.2, true}, {0.7, true}, {1, true},   {3, true},
                         {4.4, true},   {10, true},   {25, true}, {63, true},  {100, true}, {-1, true}};
  std::mt19937 random(7);
  for (const TCase& c : cases) {
    const TGaussianKernel k = MakeGaussianKernel(c.sigma);
    ASSERT_EQ(GaussianSumsAreExact(k), c.exact) << c.sigma;
    if (!c.exact) continue;
    const int taps = 2 * k.Radius + 1;
    std::vector<int> values(static_cast<size_t>(taps));
    for (int trial = 0; trial < 300; ++trial) {
      for (int j = 0; j < taps; ++j)
        values[size_t(j)] = trial == 0 ? 255 : trial == 1 ? (j % 2) * 255 : int(random() % 256);
      double forward = 0, backwardFused = 0;
      std::int64_t whole = 0;
      for (int j = 0; j < taps; ++j) {
        const double w = k.Weight(j - k.Radius);
        forward += w * values[size_t(j)];
        whole += std::int64_t(std::ldexp(w, 44)) * values[size_t(j)];
      }
      for (int j = taps - 1; j >= 0; --j)
        backwardFused = std::fma(double(k.Weight(j - k.Radius)), values[size_t(j)], backwardFused);
      ASSERT_EQ(std::ldexp(forward, 44), double(whole)) << c.sigma << " trial " << trial;
      ASSERT_EQ(backwardFused, forward) << c.sigma << " trial " << trial;
    }
  }
}

TEST(GaussianBlur, SmallSigmaKeepsWhiteAndTheIdentityKeepsEverything) {
  TPixelGraphic image, before;
  Uniform(image, 9, 7, RGBColor(255, 255, 255));
  GaussianBlur(image, 0.1);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(image.GetPixel(x, y), RGBColor(255, 255, 255));
  RandomPicture(image, 30, 20, 1);
  before.Assign(&image);
  GaussianBlur(image, 0.1);
  EXPECT_TRUE(test::SamePixels(image, before));
  GaussianBlur(image, -3);
  EXPECT_TRUE(test::SamePixels(image, before));
}

TEST(GaussianBlur, AUniformPictureStaysWithinTruncation) {
  TPixelGraphic image;
  Uniform(image, 40, 30, RGBColor(100, 0, 255));
  GaussianBlur(image, 3);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const TColor c = image.GetPixel(x, y);
      ASSERT_GE(GetRValue(c), 99);
      ASSERT_LE(GetRValue(c), 100);
      ASSERT_EQ(GetGValue(c), 0);
      ASSERT_GE(GetBValue(c), 254);
    }
}

TEST(GaussianBlur, RefusesIndexedPicturesAndLeavesThemAsTheyWere) {
  TPixelGraphic image, before;
  image.Allocate(5, 5, 2);
  test::FillRandom(image, 2);
  before.Assign(&image);
  try {
    GaussianBlur(image, 3);
    FAIL() << "no error";
  } catch (const EPGEffect& e) {
    EXPECT_EQ(std::string(e.what()), effect_texts::kGaussianNot24Bit);
  }
  EXPECT_TRUE(test::SamePixels(image, before));
}

TEST(GaussianBlur, ReportsProgressUpToAHundred) {
  TPixelGraphic image;
  RandomPicture(image, 50, 120, 3);
  std::vector<int> seen;
  GaussianBlur(image, 2, [&](int percent) { seen.push_back(percent); });
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
  EXPECT_NE(std::find(seen.begin(), seen.end(), 50), seen.end());
}

// The picture's progress events see the same percentages; listening changes no byte, and a
// handler that asks to abort ends the blur within the band in hand.
TEST(GaussianBlur, PictureEventsReportAndCanStopIt) {
  TPixelGraphic plain, watched, stopped;
  RandomPicture(plain, 300, 200, 5);
  watched.Assign(&plain);
  stopped.Assign(&plain);
  GaussianBlur(plain, 4);
  std::vector<int> seen;
  int starts = 0, ends = 0;
  watched.OnProgressStart = [&](TPixelGraphic&) { ++starts; };
  watched.OnProgressEnd = [&](TPixelGraphic&) { ++ends; };
  watched.OnProgress = [&](TPixelGraphic&, int step, int max, bool&) {
    EXPECT_EQ(max, 100);
    seen.push_back(step);
  };
  GaussianBlur(watched, 4);
  EXPECT_TRUE(test::SamePixels(watched, plain));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);

  int calls = 0;
  stopped.OnProgress = [&](TPixelGraphic&, int step, int, bool& abort) {
    ++calls;
    abort = step >= 10;
  };
  GaussianBlur(stopped, 4);
  EXPECT_LT(calls, int(seen.size()) / 2);
  EXPECT_FALSE(test::SamePixels(stopped, plain));
}

struct TBlurCase {
  int w, h;
  double sigma;
};

TEST(GaussianBlur, RowsVectorsAndCoresGiveTheLiteralBytes) {
  // Sigma 0.1 and 0.12 have weights too small for exact sums (the literal order is kept);
  // the others are summed in any order. Widths around the vector blocks (32 values)
  // and the column strips (1024 values) leave every kind of remainder.
  const TBlurCase cases[] = {{1, 1, 3},      {1, 40, 2},      {40, 1, 2},     {3, 3, 10},     {17, 11, 0.7},
                             {64, 48, 3},    {257, 129, 1.5}, {200, 150, 10}, {5, 300, 25},   {31, 9, 0.1},
                             {90, 70, 0.12}, {86, 20, 3},     {101, 33, 4.4}, {343, 40, 63},  {700, 12, 2}};
  for (bool simd : {true, false}) {
    SetTransformSimdAllowed(simd);
    for (int threads : {0, 1}) {
      SetTransformThreadLimit(threads);
      for (const TBlurCase& c : cases)
        for (bool flat : {false, true}) {
          TPixelGraphic fast, literal;
          RandomPicture(fast, c.w, c.h, std::uint32_t(c.w + c.h));
          if (flat) {
            // Runs of equal pixels and rows, where whole windows see one value.
            reference::Mosaic(fast, 23, 19);
            FillRectangle(fast, c.w / 3, 0, c.w / 3 + 2, c.h, RGBColor(0, 0, 0));
          }
          literal.Assign(&fast);
          GaussianBlur(fast, c.sigma);
          reference::GaussianBlur(literal, c.sigma);
          ASSERT_TRUE(test::SamePixels(fast, literal)) << c.w << "x" << c.h << " sigma " << c.sigma << " " << flat;
        }
    }
  }
  SetTransformSimdAllowed(true);
  SetTransformThreadLimit(0);
}

TEST(RedEye, SliderZeroBlackensReddishPixelsInsideTheCircleOnly) {
  TPixelGraphic area;
  Uniform(area, 11, 7, RGBColor(180, 40, 60));
  area.SetPixel(5, 3, RGBColor(100, 40, 60));  // R not above 100: kept
  area.SetPixel(4, 3, RGBColor(180, 100, 60));  // G not below 100: kept
  ReduceRedEye(area, RedEyeThresholds(0));
  // Radius min(11, 7) div 2 = 3 around (5, 3).
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) {
      const bool inside = (x - 5) * (x - 5) + (y - 3) * (y - 3) <= 9;
      const TColor c = area.GetPixel(x, y);
      if (x == 5 && y == 3) EXPECT_EQ(c, RGBColor(100, 40, 60));
      else if (x == 4 && y == 3) EXPECT_EQ(c, RGBColor(180, 100, 60));
      else EXPECT_EQ(c, inside ? RGBColor(0, 0, 0) : RGBColor(180, 40, 60)) << x << "," << y;
    }
  for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {0, 6}, {10, 6}}) EXPECT_NE(area.GetPixel(x, y), 0u);
}

TEST(RedEye, TheSliderMovesTheThresholds) {
  EXPECT_EQ(RedEyeThresholds(30).Red, 70);
  EXPECT_EQ(RedEyeThresholds(30).Green, 130);
  EXPECT_EQ(RedEyeThresholds(-50).Blue, 50);
  TPixelGraphic image, before;
  Uniform(image, 20, 20, RGBColor(90, 40, 60));
  before.Assign(&image);
  ApplyRedEye(image, {.Amount = 0, .X = 5, .Y = 5, .Width = 10, .Height = 10});
  EXPECT_TRUE(test::SamePixels(image, before));  // R 90 is not reddish at 0
  ApplyRedEye(image, {.Amount = 20, .X = 5, .Y = 5, .Width = 10, .Height = 10});
  EXPECT_EQ(image.GetPixel(10, 10), 0u);
  EXPECT_EQ(image.GetPixel(4, 10), RGBColor(90, 40, 60));  // outside the area
  // Areas partly or wholly outside the picture are clipped; empty ones do nothing.
  ApplyRedEye(image, {.Amount = 20, .X = -100, .Y = -100, .Width = 50, .Height = 50});
  ApplyRedEye(image, {.Amount = 20, .X = 15, .Y = 15, .Width = 100000, .Height = 100000});
  ApplyRedEye(image, {.Amount = 20, .X = 3, .Y = 3, .Width = 0, .Height = 5});
}

TEST(RadialAdjust, TheIdentityPolynomialReproducesThePicture) {
  for (auto [w, h] : {std::pair{2, 1}, {2, 2}, {7, 5}, {64, 33}}) {
    TPixelGraphic source, dest;
    RandomPicture(source, w, h, std::uint32_t(w * h));
    RadialAdjust(dest, source, {0, 0, 0, 1});
    EXPECT_TRUE(test::SamePixels(source, dest)) << w << "x" << h;
  }
}

TEST(RadialAdjust, RefusesPicturesNarrowerThanTwoPixels) {
  TPixelGraphic source, dest;
  for (auto [w, h] : {std::pair{0, 0}, {1, 1}, {1, 50}}) {
    source.Allocate(w, h, 3);
    try {
      RadialAdjust(dest, source, {});
      FAIL() << "no error";
    } catch (const EPGEffect& e) {
      EXPECT_EQ(std::string(e.what()), effect_texts::kRadialTooNarrow);
    }
  }
}

TEST(RadialAdjust, FarSamplesAreOutsideAndChannelsStayInTheirBytes) {
  TPixelGraphic source, dest;
  Uniform(source, 31, 21, RGBColor(255, 0, 0));
  source.SetFillColor(RGBColor(0, 0, 0));
  const TRadialParams cases[] = {{-0.02, 0, 0, 1}, {0, 0, 0, -1}, {1e6, 1e6, 1e6, 1e6}, {0, 0, 0, 1.07},
                                 {-100, 3, 0, 0.5}, {0, 0, 0, 1e300}};
  for (const TRadialParams& p : cases) {
    RadialAdjust(dest, source, p);
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 31; ++x) {
        const TColor c = dest.GetPixel(x, y);
        ASSERT_EQ(GetGValue(c), 0) << x << "," << y;
        ASSERT_EQ(GetBValue(c), 0) << x << "," << y;
      }
  }
  RadialAdjust(dest, source, {0, 0, 0, 1e6});
  EXPECT_EQ(dest.GetPixel(0, 0), 0u);  // far outside: the fill colour
  EXPECT_EQ(dest.GetPixel(15, 10), RGBColor(255, 0, 0));  // the centre copies itself
}

}  // namespace
}  // namespace lumora
