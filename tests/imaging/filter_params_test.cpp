// The filters' parameter tables: slider positions, value labels and the texts under the
// sliders as the dialogs show them, clamping, and the tables' consistency.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "imaging/processing/bcg_filter.h"
#include "imaging/processing/channel_filters.h"
#include "imaging/processing/conv_presets.h"
#include "imaging/processing/filter_math.h"
#include "imaging/processing/filter_registry.h"
#include "imaging/processing/gaussian_blur.h"
#include "imaging/processing/grayscale_filter.h"
#include "imaging/processing/pixel_effects.h"
#include "imaging/processing/retouch.h"

namespace lumora {
namespace {

struct TTextCase {
  const char* what;
  // The case holds a reference, so the parameter tables it points into must outlive the test run.
  const TFilterParam& param;
  int position;
  const char* text;
};

class SliderTextTest : public ::testing::TestWithParam<TTextCase> {};

TEST_P(SliderTextTest, ShowsThePosition) {
  // SliderText formats a slider position the way the dialog's value label shows it.
  EXPECT_EQ(SliderText(GetParam().param, GetParam().position), GetParam().text);
}

// Zero gets a plus-minus sign instead of + or -. Contrast positions map to factors: -100 gives
// 0.20, 0 gives 1.00, and 50 gives 5^0.5 = 2.236, shown as 2.24. Hundredths show two decimals (250
// gives 2.50). Tenths drop the decimal for whole values, so 30 gives 3 and 100 gives 10.
INSTANTIATE_TEST_SUITE_P(
    Labels, SliderTextTest,
    ::testing::Values(TTextCase{"percent_up", kRGBParams[0], 25, "+25%"},
                      TTextCase{"percent_zero", kRGBParams[0], 0, "\u00B10%"},
                      TTextCase{"percent_down", kRGBParams[0], -25, "-25%"},
                      TTextCase{"hue_up", kHSVParams[0], 90, "+90\u00B0"},
                      TTextCase{"hue_zero", kHLSParams[0], 0, "\u00B10\u00B0"},
                      TTextCase{"contrast_lowest", kBCGParams[1], -100, "0.20"},
                      TTextCase{"contrast_neutral", kBCGParams[1], 0, "1.00"},
                      TTextCase{"contrast_half", kBCGParams[1], 50, "2.24"},
                      TTextCase{"gamma_highest", kBCGParams[2], 100, "5.00"},
                      TTextCase{"sigma", kSharpenParams[0], 75, "0.75"},
                      TTextCase{"radius", kBlurParams[0], 250, "2.50"},
                      TTextCase{"strength", kSharpenParams[1], 50, "50%"},
                      TTextCase{"tenths_fraction", kGaussianParams[0], 7, "0.7"},
                      TTextCase{"tenths_whole", kGaussianParams[0], 30, "3"},
                      TTextCase{"tenths_ten", kGaussianParams[0], 100, "10"}),
    [](const auto& info) { return std::string(info.param.what); });

struct TLabelsCase {
  const char* what;
  const TFilterParam& param;
  int min, max;
  TSliderLabels labels;
};

class SliderLabelsTest : public ::testing::TestWithParam<TLabelsCase> {};

// The range comes from the dialog, not the value range, and the three texts sit under the slider's
// ends and middle.
TEST_P(SliderLabelsTest, RangeAndTextsUnderTheSlider) {
  const TLabelsCase& c = GetParam();
  EXPECT_EQ(SliderMin(c.param), c.min);
  EXPECT_EQ(SliderMax(c.param), c.max);
  const TSliderLabels labels = SliderLabels(c.param);
  EXPECT_EQ(labels.min, c.labels.min);
  EXPECT_EQ(labels.mid, c.labels.mid);
  EXPECT_EQ(labels.max, c.labels.max);
}

// Rows without a neutral middle show an empty middle text. The Gaussian dialog runs from position
// 1 to 100 in tenths, so its ends read 0.1 and 10. Red-eye takes its end labels from its table.
INSTANTIATE_TEST_SUITE_P(
    Rows, SliderLabelsTest,
    ::testing::Values(TLabelsCase{"rgb", kRGBParams[1], -100, 100, {"-100%", "\u00B10%", "+100%"}},
                      TLabelsCase{"hue", kHLSParams[0], -180, 180, {"-180\u00B0", "\u00B10\u00B0", "+180\u00B0"}},
                      TLabelsCase{"contrast", kBCGParams[1], -100, 100, {"0.20", "1.00", "5.00"}},
                      TLabelsCase{"sigma", kSmoothParams[0], 40, 130, {"0.40", "", "1.30"}},
                      TLabelsCase{"strength", kDetailParams[1], 10, 100, {"10%", "", "100%"}},
                      TLabelsCase{"radius", kBlurParams[0], 50, 500, {"0.50", "", "5.00"}},
                      TLabelsCase{"contour_strength", kContourParams[1], 100, 1000, {"100%", "", "1000%"}},
                      // Dialog ranges narrower than the values, and end labels of the table.
                      TLabelsCase{"gaussian_dialog", kGaussianParams[0], 1, 100, {"0.1", "", "10"}},
                      TLabelsCase{"red_eye_ends", kRedEyeParams[0], -50, 80, {"Min", "\u00B10%", "Max"}}),
    [](const auto& info) { return std::string(info.param.what); });

struct TClampCase {
  const char* what;
  const TFilterParam& param;
  double value;
  double clamped;
  int position;
};

class ClampParamTest : public ::testing::TestWithParam<TClampCase> {};

// ClampParam works on the value. SliderPosition maps the value, once clamped, to a whole dialog
// position.
TEST_P(ClampParamTest, BringsValuesIntoRange) {
  const TClampCase& c = GetParam();
  EXPECT_EQ(ClampParam(c.param, c.value), c.clamped);
  EXPECT_EQ(SliderPosition(c.param, c.value), c.position);
}

// Angles wrap by whole turns into -180 to 180: 540 gives 180, -190 gives 170, and 360 gives 0,
// while -180 stays. -12.5 percent becomes -12. Contrast 0.1 clamps to 0.2, which sits at position
// -100. 2.24 sits at 100 * log5(2.24) = 50.05, so position 50. A switch value of 7 clamps to 1.
INSTANTIATE_TEST_SUITE_P(
    Values, ClampParamTest,
    ::testing::Values(TClampCase{"percent_above", kRGBParams[0], 150, 100, 100},
                      TClampCase{"percent_rounds_to_whole", kCMYParams[2], -12.5, -12, -12},
                      TClampCase{"hue_full_turn", kHSVParams[0], 360, 0, 0},
                      TClampCase{"hue_one_and_a_half_turns", kHLSParams[0], 540, 180, 180},
                      TClampCase{"hue_ends_stay", kHLSParams[0], -180, -180, -180},
                      TClampCase{"hue_below", kHSVParams[0], -190, 170, 170},
                      TClampCase{"contrast_below", kBCGParams[1], 0.1, 0.2, -100},
                      TClampCase{"contrast_above", kBCGParams[1], 10, 5, 100},
                      TClampCase{"contrast_shown_value", kBCGParams[1], 2.24, 2.24, 50},
                      TClampCase{"sigma_below", kSharpenParams[0], 0.1, 0.4, 40},
                      TClampCase{"radius_half_way", kBlurParams[0], 2.5, 2.5, 250},
                      TClampCase{"switch", kGrayScaleParams[0], 7, 1, 1},
                      // Values keep the value range; positions stop at the dialog's ends.
                      TClampCase{"sigma_beyond_the_dialog", kGaussianParams[0], 55.55, 55.55, 100},
                      TClampCase{"sigma_above", kGaussianParams[0], 150, 100, 100},
                      TClampCase{"sigma_in_the_dialog", kGaussianParams[0], 2.5, 2.5, 25},
                      TClampCase{"mosaic_beyond_the_dialog", kMosaicParams[1], 300, 300, 100}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ClampParamTest, NotANumberGivesTheDefaultAndHugeAnglesStayInRange) {
  // NaN falls back to the table default, here contrast 1.0.
  EXPECT_EQ(ClampParam(kBCGParams[1], std::nan("")), 1.0);
  // Even a huge finite angle is reduced to within half a turn.
  const double turned = ClampParam(kHSVParams[0], 1e300);
  EXPECT_TRUE(turned >= -180 && turned <= 180) << turned;
  // An infinite angle yields 0.
  EXPECT_EQ(ClampParam(kHSVParams[0], INFINITY), 0);
}

TEST(SliderValueTest, FactorsArePowersOfFiveAndHundredthsAreExactSteps) {
  // Factor rows give 5 to the power of position / 100. Hundredth and tenth rows multiply the
  // position by 0.01 or 0.1. Percent rows return the position unchanged.
  EXPECT_EQ(SliderValue(kBCGParams[1], 0), 1.0);
  EXPECT_EQ(SliderValue(kBCGParams[2], 25), Power(5, 0.25));
  EXPECT_NEAR(SliderValue(kBCGParams[1], -100), 0.2, 1e-15);
  EXPECT_EQ(SliderValue(kSharpenParams[0], 75), 75 * 0.01);
  EXPECT_EQ(SliderValue(kRGBParams[0], -30), -30);
  EXPECT_EQ(SliderValue(kGaussianParams[0], 7), 7 * 0.1);
}

TEST(PowerTest, SpecialCasesAndTheNegativeBase) {
  // Power defines 0^0 as 1 and a zero base with a positive exponent as 0. Otherwise it must match
  // exp(y * log(x)) exactly.
  EXPECT_EQ(Power(0, 0), 1);
  EXPECT_EQ(Power(0, 2.5), 0);
  EXPECT_EQ(Power(1, 7), 1);
  EXPECT_EQ(Power(0.5, 1), std::exp(std::log(0.5)));
  // A negative base throws EPixelGraphic, even with a whole exponent.
  EXPECT_THROW(Power(-1, 2), EPixelGraphic);
}

TEST(FilterTablesTest, EveryTableIsConsistent) {
  std::set<std::string_view> filterNames;
  // Every registered filter needs a unique name, must be found by that name, and needs a non-empty
  // title message.
  for (const TFilterInfo* info : FilterInfos()) {
    SCOPED_TRACE(std::string(info->name));
    EXPECT_TRUE(filterNames.insert(info->name).second);
    EXPECT_EQ(FindFilterInfo(info->name), info);
    EXPECT_FALSE(PGMessage(info->title).empty());
    std::set<std::string_view> names;
    int sliders = 0;
    for (const TFilterParam& p : info->params) {
      SCOPED_TRACE(std::string(p.name));
      EXPECT_TRUE(names.insert(p.name).second);
      EXPECT_LE(p.min, p.defaultValue);
      EXPECT_LE(p.defaultValue, p.max);
      // The default must survive clamping unchanged, so the table's rounding and wrapping rules
      // never move it.
      EXPECT_EQ(ClampParam(p, p.defaultValue), p.defaultValue);
      if (p.control == TParamControl::Slider) {
        ++sliders;
        EXPECT_FALSE(PGMessage(p.caption).empty());
        EXPECT_GT(p.step, 0);
        EXPECT_GT(p.labelWidth, 0);
      }
      if (!p.choiceNames.empty()) {
        // Choices are numbered 0 to max, so there is one name per value.
        EXPECT_EQ(p.choiceNames.size(), size_t(p.max) + 1);
      }
    }
    EXPECT_LE(sliders, 3);  // the dialogs have three slider rows
  }
  EXPECT_EQ(FindFilterInfo("nonesuch"), nullptr);
}

// The parameter structs must default to the same values their tables list, or a dialog started
// from the table would disagree with a filter built from the struct.
TEST(FilterTablesTest, ParameterStructsStartAtTheTablesDefaults) {
  EXPECT_EQ(TBCGParams{}.Brightness, 0);
  EXPECT_EQ(TBCGParams{}.Contrast, 1.0);
  EXPECT_FALSE(TBCGParams{}.UseY);
  EXPECT_TRUE(TGrayScaleParams{}.RGBWeighting);
  EXPECT_EQ(TSharpenParams{}.StdDeviation, 0.75);
  EXPECT_EQ(TSharpenParams{}.Percent, 50);
  EXPECT_EQ(TDetailParams{}.Percent, 75);
  EXPECT_EQ(TSmoothParams{}.StdDeviation, 1.3);
  EXPECT_EQ(TSmoothParams{}.Shape, dsGaussian);
  EXPECT_EQ(TContourParams{}.Shape, dsRect);
  EXPECT_FALSE(TContourParams{}.BlackBk);
  EXPECT_EQ(TBlurParams{}.Radius, 2.5);
  // DefaultValues lists the defaults in table order.
  EXPECT_EQ(DefaultValues(kBlurFilterInfo), (std::vector<double>{2.5, 100}));
}

}  // namespace
}  // namespace lumora
