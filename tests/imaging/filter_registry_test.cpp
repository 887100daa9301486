// Filters made from their table's values (the dialogs' and the command line's way)
// against the same filters made from their parameter structs.
#include <gtest/gtest.h>

#include "imaging/processing/bcg_filter.h"
#include "imaging/processing/channel_filters.h"
#include "imaging/processing/conv_presets.h"
#include "imaging/processing/filter_registry.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

// The picture each filter turns into.
void Filtered(TPGFilter& filter, const TPixelGraphic& source, TPixelGraphic& result) {
  // Filters the source into result, replacing whatever result held.
  result.ApplyFilter(filter, source);
}

TEST(FilterRegistryTest, EveryFilterIsMadeFromItsDefaults) {
  TPixelGraphic source;
  source.Allocate(23, 11, 3);
  test::FillRandom(source, 3);
  // One factory entry per filter table.
  ASSERT_EQ(FilterEntries().size(), FilterInfos().size());
  for (const TFilterEntry& entry : FilterEntries()) {
    SCOPED_TRACE(std::string(entry.info->name));
    EXPECT_EQ(FindFilter(entry.info->name), &entry);
    const std::vector<double> defaults = DefaultValues(*entry.info);
    TPixelGraphic a, b;
    // A filter built by its own factory must give the same pixels as one built through
    // CreateFilter from the table defaults.
    Filtered(*entry.create(), source, a);
    Filtered(*CreateFilter(entry, defaults), source, b);
    EXPECT_TRUE(test::SamePixels(a, b));
  }
  EXPECT_EQ(FindFilter("sharpen")->info, &kSharpenFilterInfo);
  EXPECT_EQ(FindFilter("unknown"), nullptr);
}

TEST(FilterRegistryTest, ValuesFollowTheTableOrderAndAreClamped) {
  TPixelGraphic source;
  source.Allocate(31, 7, 3);
  test::FillRandom(source, 9);

  TPixelGraphic fromValues, fromParams;
  // Hue 405 wraps to 45, and V 130 clamps to 100, giving the same pixels as the struct with those
  // values.
  Filtered(*CreateFilter(*FindFilter("hsv"), std::vector<double>{360 + 45, -20, 130}), source, fromValues);
  THSVFilter hsv;
  SetFilterParams(hsv, {.H = 45, .S = -20, .V = 100});
  Filtered(hsv, source, fromParams);
  EXPECT_TRUE(test::SamePixels(fromValues, fromParams));

  // Values follow the table order: sigma, percent, shape, then the distance flag, where 0 means
  // false.
  auto sharpen = CreateFilter(*FindFilter("sharpen"), std::vector<double>{0.75, 70, dsTent, 0});
  TConvFilter expected;
  expected.SetSharpen(dsTent, false, 0.75, 70);
  EXPECT_EQ(static_cast<TConvFilter&>(*sharpen).Weights(), expected.Weights());

  auto contour = CreateFilter(*FindFilter("contour"), std::vector<double>{1.0, 300, 1});
  // A nonzero black-background value turns strength 300 into the negative factor -300.
  EXPECT_EQ(static_cast<TConvFilter&>(*contour).Factor, -300);  // black background

  // Contrast 0.1 is below the range and is clamped to 0.2.
  auto bcg = CreateFilter(*FindFilter("bcg"), std::vector<double>{0, 0.1});
  // The lookup table is only filled by BeginFilter, so it is read between BeginFilter and
  // EndFilter.
  bcg->BeginFilter(source);
  EXPECT_EQ(static_cast<TBCGFilter&>(*bcg).Table[0], 102);  // contrast held at 0.2
  bcg->EndFilter();
}

}  // namespace
}  // namespace lumora
