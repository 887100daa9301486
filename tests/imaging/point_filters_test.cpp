// The point filters' arithmetic at the values that pin it down, and what ApplyFilter
// does with palettes, new destinations and empty sources.
#include <gtest/gtest.h>

#include <cstdlib>

#include "imaging/core/exceptions.h"
#include "imaging/processing/bcg_filter.h"
#include "imaging/processing/channel_filters.h"
#include "imaging/processing/grayscale_filter.h"
#include "imaging/processing/negative_filter.h"
#include "tests/support/test_support.h"
#include "tests/support/transform_test_images.h"

namespace lumora {
namespace {

constexpr TColor kRed = RGBColor(255, 0, 0);
constexpr TColor kCyan = RGBColor(0, 255, 255);

// Red gives 76 when weighted (near 0.3 of 255) but 255/3 = 85 as a plain average; white stays
// white in both.
TEST(GrayScaleFilterTest, RedIs76WeightedAnd85Not) {
  TGrayScaleFilter filter;
  EXPECT_EQ(filter.FilterColor(kRed), RGBColor(76, 76, 76));
  filter.RGBWeighting = false;
  EXPECT_EQ(filter.FilterColor(kRed), RGBColor(85, 85, 85));
  EXPECT_EQ(filter.FilterColor(RGBColor(255, 255, 255)), RGBColor(255, 255, 255));
}

TEST(NegativeFilterTest, InvertsEveryChannel) {
  TNegativeFilter filter;
  // Each channel becomes 255 minus itself.
  EXPECT_EQ(filter.FilterColor(RGBColor(0, 100, 255)), RGBColor(255, 155, 0));
}

TEST(ChannelTablesTest, ShiftsTruncateTowardsZeroAndHueTurnsWrap) {
  // Percent is scaled to 255 and truncated towards zero: −25 gives −63, and 100−63 = 37.
  EXPECT_EQ(ChannelShiftTable(-25)[100], 100 - 63);  // -25 * 255 / 100 = -63.75
  EXPECT_EQ(ChannelShiftTable(25)[100], 100 + 63);
  // Results are clamped: 1+255 gives 255 and 254−255 gives 0.
  EXPECT_EQ(ChannelShiftTable(100)[1], 255);
  EXPECT_EQ(ChannelShiftTable(-100)[254], 0);
  // Degrees are scaled to 256 steps and wrap: −100° gives −71, so entry 0 becomes 185; 180° adds
  // 128, so 200 becomes 72; 360° equals 0°.
  EXPECT_EQ(HueTurnTable(-100)[0], 256 - 71);  // -100 * 256 / 360 = -71.1
  EXPECT_EQ(HueTurnTable(180)[200], (200 + 128) - 256);
  EXPECT_EQ(HueTurnTable(360), HueTurnTable(0));
}

// Every colour of a small cube, for the filters that must keep colours.
std::vector<TColor> ColorCube() {
  // 18 reds, 16 greens and 6 blues, 1728 colours, each step landing on 255.
  std::vector<TColor> colors;
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 51) colors.push_back(RGBColor(r, g, b));
  return colors;
}

// Filters that go through another colour model may be off by one per channel after rounding.
bool WithinOneStep(TColor a, TColor b) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= 1 && std::abs(GetGValue(a) - GetGValue(b)) <= 1 &&
         std::abs(GetBValue(a) - GetBValue(b)) <= 1;
}

// Default filters have identity tables; RGB and CMY keep colours exactly, the other three within
// one step.
TEST(ChannelFiltersTest, IdentityTablesKeepColours) {
  TRGBFilter rgb;
  TCMYFilter cmy;
  TYCbCrFilter ycbcr;
  THLSFilter hls;
  THSVFilter hsv;
  for (TColor c : ColorCube()) {
    EXPECT_EQ(rgb.FilterColor(c), c);
    EXPECT_EQ(cmy.FilterColor(c), c);
    EXPECT_PRED2(WithinOneStep, ycbcr.FilterColor(c), c);
    EXPECT_PRED2(WithinOneStep, hls.FilterColor(c), c);
    EXPECT_PRED2(WithinOneStep, hsv.FilterColor(c), c);
  }
}

TEST(ChannelFiltersTest, HalfAHueTurnMakesRedCyanAndAWholeTurnIsNone) {
  THLSFilter hls;
  THSVFilter hsv;
  // H is in degrees; 180 turns pure red into cyan in both models.
  SetFilterParams(hls, {.H = 180});
  SetFilterParams(hsv, {.H = 180});
  EXPECT_EQ(hls.FilterColor(kRed), kCyan);
  EXPECT_EQ(hsv.FilterColor(kRed), kCyan);
  THSVFilter turned, unturned;
  SetFilterParams(turned, {.H = 360, .S = 10});
  SetFilterParams(unturned, {.H = 0, .S = 10});
  // A 360° turn builds the same tables as none, so every colour matches too.
  EXPECT_EQ(turned.Tables, unturned.Tables);
  for (TColor c : ColorCube()) ASSERT_EQ(turned.FilterColor(c), unturned.FilterColor(c));
}

TEST(ChannelFiltersTest, GreyKeepsItsUndefinedHueAndFollowsTheOtherTables) {
  THSVFilter hsv;
  SetFilterParams(hsv, {.H = 90, .S = 50, .V = 10});
  // Grey has no hue, so neither the hue turn nor the saturation affects it; V 10 adds 25 (25.5
  // truncated), giving 125.
  EXPECT_EQ(hsv.FilterColor(RGBColor(100, 100, 100)), RGBColor(125, 125, 125));
  THLSFilter hls;
  SetFilterParams(hls, {.H = -120, .L = -10, .S = 60});
  // L −10 subtracts 25, giving 75.
  EXPECT_EQ(hls.FilterColor(RGBColor(100, 100, 100)), RGBColor(75, 75, 75));
  // A defined hue with zero saturation is refused by both conversions, while the undefined hue
  // with S 0 and V 1 gives white.
  EXPECT_THROW(HLSToColor(30, 0.5, 0), EPGSaturationHue);
  EXPECT_THROW(HSVToColor(30, 0, 0.5), EPGSaturationHue);
  EXPECT_EQ(HSVToColor(kUndefinedHue, 0, 1), RGBColor(255, 255, 255));
}

TEST(ChannelFiltersTest, TableLookupInterpolatesAndStaysInsideTheTable) {
  TByteTable t = ChannelShiftTable(0);
  t[10] = 20;
  // Fractional positions interpolate linearly: halfway between t[9] = 9 and t[10] = 20 is 14.5.
  EXPECT_EQ(TableLookup(t, 9.5), 14.5);
  // Positions outside 0..255 clamp to the first or last entry.
  EXPECT_EQ(TableLookup(t, -0.0001), 0);
  EXPECT_EQ(TableLookup(t, 255), 255);
  EXPECT_EQ(TableLookup(t, 300), 255);
}

// BCG's table for a few entries, brightness in percent.
struct TBCGCase {
  const char* what;
  TBCGParams params;
  int entry, expected;
};

class BCGTableTest : public ::testing::TestWithParam<TBCGCase> {};

TEST_P(BCGTableTest, TableEntry) {
  TBCGFilter filter;
  // BeginFilter builds Table from the parameters; an empty source is enough for that.
  SetFilterParams(filter, GetParam().params);
  TPixelGraphic source;
  filter.BeginFilter(source);
  EXPECT_EQ(filter.Table[size_t(GetParam().entry)], GetParam().expected);
  filter.EndFilter();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, BCGTableTest,
    ::testing::Values(TBCGCase{"identity", {}, 77, 77}, TBCGCase{"contrast_low_black", {.Contrast = 0.2}, 0, 102},
                      TBCGCase{"contrast_low_white", {.Contrast = 0.2}, 255, 153},
                      TBCGCase{"brightest", {.Brightness = 100}, 0, 255},
                      TBCGCase{"darkest", {.Brightness = -100}, 255, 0},
                      TBCGCase{"gamma_darkens", {.Gamma = 2}, 128, 64},
                      TBCGCase{"contrast_clamped", {.Contrast = 0.01}, 0, 102}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(BCGFilterTest, AFilterWithoutADialogBrightensByOnePercent) {
  TBCGFilter filter;
  EXPECT_EQ(filter.Brightness, 1);
  TPixelGraphic source;
  filter.BeginFilter(source);
  // The default 1% is 2.55, here rounded rather than truncated as in the shift tables, and 254+3
  // clamps to 255.
  EXPECT_EQ(filter.Table[0], 3);  // Round(2.55)
  EXPECT_EQ(filter.Table[100], 103);
  EXPECT_EQ(filter.Table[254], 255);
  EXPECT_EQ(filter.FilterColor(RGBColor(10, 20, 30)), RGBColor(13, 23, 33));
  filter.UseY = true;  // on the luminance only: a grey stays grey
  EXPECT_EQ(filter.FilterColor(RGBColor(100, 100, 100)), RGBColor(103, 103, 103));
  filter.EndFilter();
}

TEST(ApplyFilterTest, APalettePictureFilteredInPlaceChangesOnlyItsPalette) {
  TPixelGraphic image;
  // A 13×7 picture with bitCountNum 2 and a random palette.
  test::MakeImage(image, 13, 7, {"random8", 2, test::pkRandom}, 5);
  TPixelGraphic before;
  before.Assign(&image);
  int changes = 0;
  image.OnChange = [&](TPixelGraphic&) { ++changes; };
  // The negative goes into the palette alone; indices, palette size and resolution stay, and
  // exactly one change is reported.
  ApplyNegative(image);
  EXPECT_EQ(image.BitCountNum(), 2);
  ASSERT_EQ(image.PaletteCount(), before.PaletteCount());
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(image.GetPixel(x, y), before.GetPixel(x, y));
  TNegativeFilter negative;
  for (int i = 0; i < image.PaletteCount(); ++i)
    EXPECT_EQ(image.PaletteColor(i), negative.FilterColor(before.PaletteColor(i)));
  EXPECT_EQ(changes, 1);
}

TEST(ApplyFilterTest, ANewDestinationIsA24BitPictureOfTheSourcesSize) {
  TPixelGraphic source, dest;
  test::MakeImage(source, 9, 4, {"random4", 1, test::pkRandom}, 8);
  TGrayScaleFilter filter;
  // Filtering a palette source into another picture gives a 24-bit result whose pixels equal the
  // filtered source colours.
  dest.ApplyFilter(filter, source);
  EXPECT_EQ(dest.BitCountNum(), 3);
  EXPECT_EQ(dest.Width(), 9);
  EXPECT_EQ(dest.Height(), 4);
  EXPECT_EQ(dest.GetRGBPixel(3, 2), filter.FilterColor(source.GetRGBPixel(3, 2)));
}

TEST(ApplyFilterTest, AnEmptySourceOnlySizesTheDestination) {
  TPixelGraphic source, dest;
  dest.Allocate(5, 5, 3);
  std::vector<std::string> events;
  dest.OnChange = [&](TPixelGraphic&) { events.push_back("change"); };
  dest.OnProgressStart = [&](TPixelGraphic&) { events.push_back("start"); };
  TNegativeFilter filter;
  // An empty source empties the destination, sending no progress start.
  dest.ApplyFilter(filter, source);
  EXPECT_EQ(dest.Width(), 0);
  EXPECT_TRUE(dest.GetEmpty());
  EXPECT_EQ(events, (std::vector<std::string>{"change", "change"}));  // the new width and height, nothing more
  // A source filtered into itself stays empty.
  source.ApplyFilter(filter, source);
  EXPECT_TRUE(source.GetEmpty());
}

}  // namespace
}  // namespace lumora
