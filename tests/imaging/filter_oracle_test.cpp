// The row-wise ApplyFilter against the literal per-pixel driver: identical pixels,
// palettes and event sequences for every filter, on random pictures of every pixel
// format and palette kind, into every kind of destination and in place, also when a
// progress handler aborts half way and when rows run on several threads.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include "imaging/processing/bcg_filter.h"
#include "imaging/processing/channel_filters.h"
#include "imaging/processing/conv_presets.h"
#include "imaging/processing/grayscale_filter.h"
#include "imaging/processing/negative_filter.h"
#include "imaging/processing/parallel_rows.h"
#include "tests/support/filter_reference.h"
#include "tests/support/transform_test_images.h"

namespace lumora {
namespace {

using test::TImageKind;

// Builds an F, sets it through the SetFilterParams overload for P, and hands it out as the base
// type so it can go into the case table.
template <class F, class P>
std::unique_ptr<TPGFilter> Configured(const P& params) {
  auto filter = std::make_unique<F>();
  SetFilterParams(*filter, params);
  return filter;
}

// A filter of someone else's: only FilterColor is its own.
class TSwapChannelsFilter : public TPointFilter {
 public:
  // Red takes blue and green takes red. Blue takes green with some of its bits flipped by the
  // fixed mask, so the result is not a plain channel permutation.
  TColor FilterColor(TColor c) override { return RGBColor(GetBValue(c), GetRValue(c), GetGValue(c) ^ 0x5A); }
};

// A filter that only answers FilterPixel: the colour of the pixel to the left, darker.
class TShiftLeftFilter : public TPGFilter {
 public:
  TColor FilterPixel(int x, int y) override {
    // At x = 0 there is no left neighbour, so the pixel reads itself. Because it reads Source() at
    // other coordinates it is not a point filter, and it needs Source() set for the whole run.
    const TColor c = Source()->GetRGBPixel(x > 0 ? x - 1 : x, y);
    // Integer halving, so 255 becomes 127.
    return RGBColor(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2);
  }
};

// A kernel given cell by cell, placed anywhere relative to the output pixel.
std::unique_ptr<TPGFilter> OwnKernel(int w, int h, int xOffset, int yOffset, std::vector<int> weights, double bias,
                                     double factor) {
  auto filter = std::make_unique<TConvFilter>();
  filter->SetWidth(w);
  filter->SetHeight(h);
  // Cell i goes to column i % w of row i / w, so weights must hold at least w * h values.
  for (int i = 0; i < w * h; ++i) filter->SetKernel(i % w, i / w, weights[size_t(i)]);
  filter->XOffset = xOffset;
  filter->YOffset = yOffset;
  filter->Bias = bias;
  filter->Factor = factor;
  return filter;
}

struct TFilterCase {
  const char* name;
  // A factory rather than an instance, so each run and each in-place rerun starts from a freshly
  // configured filter.
  std::function<std::unique_ptr<TPGFilter>()> make;
};

const std::vector<TFilterCase>& FilterCases() {
  // Built once, on the first call. The cases span defaults and designated-initializer variants,
  // custom point and pixel filters, and kernels placed off-centre, summing to zero, far outside
  // small pictures (offsets 40 and -30), and with weights near the int range.
  static const std::vector<TFilterCase> cases = {
      {"grayscale", [] { return Configured<TGrayScaleFilter>(TGrayScaleParams{}); }},
      {"grayscale_plain", [] { return Configured<TGrayScaleFilter>(TGrayScaleParams{.RGBWeighting = false}); }},
      {"negative", [] { return std::make_unique<TNegativeFilter>(); }},
      {"rgb", [] { return Configured<TRGBFilter>(TRGBParams{25, -40, 70}); }},
      {"cmy", [] { return Configured<TCMYFilter>(TCMYParams{-10, 55, 100}); }},
      {"ycbcr", [] { return Configured<TYCbCrFilter>(TYCbCrParams{30, -20, 15}); }},
      {"hls", [] { return Configured<THLSFilter>(THLSParams{135, 20, -35}); }},
      {"hsv", [] { return Configured<THSVFilter>(THSVParams{-75, 40, 10}); }},
      {"bcg", [] { return Configured<TBCGFilter>(TBCGParams{-20, 1.7, 0.6, false}); }},
      {"bcg_luma", [] { return Configured<TBCGFilter>(TBCGParams{15, 0.5, 2.2, true}); }},
      {"bcg_default", [] { return std::make_unique<TBCGFilter>(); }},
      {"own_point_filter", [] { return std::make_unique<TSwapChannelsFilter>(); }},
      {"own_pixel_filter", [] { return std::make_unique<TShiftLeftFilter>(); }},
      {"sharpen", [] { return Configured<TConvFilter>(TSharpenParams{}); }},
      {"detail_tent", [] { return Configured<TConvFilter>(TDetailParams{.Shape = dsTent, .UseDistance = false}); }},
      {"smooth", [] { return Configured<TConvFilter>(TSmoothParams{.Percent = 35}); }},
      {"contour_white", [] { return Configured<TConvFilter>(TContourParams{}); }},
      {"contour_black", [] { return Configured<TConvFilter>(TContourParams{.Shape = dsGaussian, .BlackBk = true}); }},
      {"blur", [] { return Configured<TConvFilter>(TBlurParams{.Radius = 2.5, .Percent = 60}); }},
      {"blur_wide", [] { return Configured<TConvFilter>(TBlurParams{.Radius = 5}); }},
      {"kernel_off_centre", [] { return OwnKernel(4, 2, -3, 1, {1, -2, 3, 0, 5, 0, -1, 2}, 12.5, 0.8); }},
      {"kernel_summing_to_zero", [] { return OwnKernel(3, 1, -1, 0, {-1, 0, 1}, 50, 1); }},
      {"kernel_far_away", [] { return OwnKernel(2, 2, 40, -30, {1, 1, 1, 1}, 0, 1); }},
      {"kernel_huge_weights", [] { return OwnKernel(2, 2, 0, 0, {1 << 30, -(1 << 29), 3, 1 << 30}, -3, 2); }},
  };
  return cases;
}

struct TPairCase {
  TImageKind source, dest;
};

// The full cross product: every source kind paired with every destination kind.
std::vector<TPairCase> AllPairs() {
  std::vector<TPairCase> pairs;
  for (const TImageKind& s : test::kSourceKinds)
    for (const TImageKind& d : test::kDestinationKinds) pairs.push_back({s, d});
  return pairs;
}

// Runs both drivers on equal destinations and compares the outcome.
void ExpectSameOutcome(TPixelGraphic& fast, TPixelGraphic& slow, const TPixelGraphic* source, TPGFilter& filter,
                       int abortAt, const std::string& what) {
  test::TEventLog fastLog, slowLog;
  fastLog.Attach(fast);
  slowLog.Attach(slow);
  // Both logs get the same abort step, so both drivers should stop at the same progress event.
  fastLog.abortAtStep = slowLog.abortAtStep = abortAt;
  // A null source means in place: each picture filters itself.
  fast.ApplyFilter(filter, source ? *source : fast);
  // The same filter object runs twice, fast first. Any state left from the first run would show up
  // as a difference here.
  reference::ApplyFilter(slow, filter, source ? *source : slow);
  EXPECT_TRUE(test::SameImage(slow, fast)) << what;
  EXPECT_EQ(slowLog.events, fastLog.events) << what;
  // After either driver finishes, including an aborted run, the filter must no longer point at a
  // source.
  EXPECT_EQ(filter.Source(), nullptr) << what;
}

class FilterOracleTest : public ::testing::TestWithParam<TPairCase> {};

TEST_P(FilterOracleTest, PointFiltersMatchThePerPixelDriver) {
  // A fixed seed keeps the random sizes and pictures reproducible across runs.
  std::mt19937 rng(2024);
  for (int round = 0; round < 3; ++round) {
    TPixelGraphic source;
    // The source is 1 to 23 wide and 1 to 17 high.
    test::MakeImage(source, 1 + int(rng() % 23), 1 + int(rng() % 17), GetParam().source, rng());
    for (const TFilterCase& c : FilterCases()) {
      const std::uint32_t seed = rng();
      // The destination is 1 to 9 on each side. fast and slow are built from the same seed, so
      // they start identical.
      const int w = 1 + int(rng() % 9), h = 1 + int(rng() % 9);
      TPixelGraphic fast, slow;
      test::MakeImage(fast, w, h, GetParam().dest, seed);
      test::MakeImage(slow, w, h, GetParam().dest, seed);
      // Rounds 0 and 1 pass -1. Round 2 gives both logs an abort step from 0 to 3.
      const int abortAt = round == 2 ? int(rng() % 4) : -1;
      ExpectSameOutcome(fast, slow, &source, *c.make(), abortAt,
                        std::string(c.name) + " round " + std::to_string(round));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FilterOracleTest, ::testing::ValuesIn(AllPairs()),
                         [](const auto& info) {
                           return std::string(info.param.source.name) + "_to_" + info.param.dest.name;
                         });

class FilterInPlaceOracleTest : public ::testing::TestWithParam<TImageKind> {};

TEST_P(FilterInPlaceOracleTest, PointFiltersInPlaceMatchThePerPixelDriver) {
  std::mt19937 rng(99);
  for (const TFilterCase& c : FilterCases()) {
    std::unique_ptr<TPGFilter> filter = c.make();
    // Only point filters run in place here. The shift-left filter, for one, reads other source
    // pixels, and in place the source is the picture being written.
    if (!filter->IsPointFilter()) continue;
    const std::uint32_t seed = rng();
    const int w = 1 + int(rng() % 31), h = 1 + int(rng() % 11);
    TPixelGraphic fast, slow;
    test::MakeImage(fast, w, h, GetParam(), seed);
    test::MakeImage(slow, w, h, GetParam(), seed);
    // Roughly one seed in three gets an abort step from 0 to 4; the rest pass -1.
    ExpectSameOutcome(fast, slow, nullptr, *filter, int(seed % 3) == 0 ? int(rng() % 5) : -1, c.name);
  }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FilterInPlaceOracleTest, ::testing::ValuesIn(test::kSourceKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures large enough for the rows to run on several threads; an abort must leave
// exactly the rows the sequential driver leaves.
class FilterThreadedOracleTest : public ::testing::TestWithParam<int> {};

TEST_P(FilterThreadedOracleTest, RowsOnSeveralThreadsMatch) {
  // Uses the "rgb24" kind with no palette for both the source and the destinations.
  const TImageKind rgb{"rgb24", 3, test::pkNoPalette};
  TPixelGraphic source;
  test::MakeImage(source, 420, 310, rgb, 31);
  for (const TFilterCase& c : FilterCases()) {
    SCOPED_TRACE(c.name);
    TPixelGraphic fast, slow;
    // Small, seed-identical destinations; the large source is what drives the row split.
    test::MakeImage(fast, 5, 5, rgb, 32);
    test::MakeImage(slow, 5, 5, rgb, 32);
    ExpectSameOutcome(fast, slow, &source, *c.make(), GetParam(), c.name);
    TPixelGraphic fastInPlace, slowInPlace;
    fastInPlace.Assign(&source);
    slowInPlace.Assign(&source);
    // A fresh filter for the in-place run, separate from the one used just above.
    std::unique_ptr<TPGFilter> filter = c.make();
    if (filter->IsPointFilter())
      ExpectSameOutcome(fastInPlace, slowInPlace, nullptr, *filter, GetParam(), std::string(c.name) + " in place");
  }
}

// -1 lets the run finish, while 3 and 151 stop it early and further in.
INSTANTIATE_TEST_SUITE_P(Aborts, FilterThreadedOracleTest, ::testing::Values(-1, 3, 151));

// The convolution's portable interior code against the same driver (the vector code
// runs in the tests above where the processor has it).
TEST(FilterPortableOracleTest, ConvolutionWithoutVectorCodeMatches) {
  SetTransformSimdAllowed(false);
  // Two fixed entries of the source kinds, chosen by index.
  for (const TImageKind& kind : {test::kSourceKinds[6], test::kSourceKinds[10]}) {
    TPixelGraphic source;
    test::MakeImage(source, 97, 41, kind, 77);
    for (const TFilterCase& c : FilterCases()) {
      // The destinations start as default-constructed pictures.
      TPixelGraphic fast, slow;
      ExpectSameOutcome(fast, slow, &source, *c.make(), -1, std::string(c.name) + " from " + kind.name);
    }
  }
  SetTransformSimdAllowed(true);
}

}  // namespace
}  // namespace lumora
