/*
 * Checks the pixel geometry that LayoutFilterDialog computes from a TFilterDialogShape, which
 * holds up to three slider rows, an optional preview, a check box, radio buttons and a group
 * caption. It also checks how ScaleLayout rescales that geometry and how ReducedSourceSize fits a
 * picture into the 140 by 140 preview. Rows and With build the shapes, and the kLayouts table
 * drives one parameterized window test. The Separator and Cancel rectangles are not stored in the
 * table; the test derives them from each case's width and OK top, so every shape must follow the
 * same rule for them.
 */
#include "imaging/dialogs/filter_dialog_layout.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

// Every filled row gets the same entry {true, labelWidth, 32}, and rows from count on keep their
// defaults. count must stay within the size of s.Rows; the tests pass at most 3.
TFilterDialogShape Rows(int count, int labelWidth, bool preview) {
  TFilterDialogShape s;
  for (int k = 0; k < count; ++k) s.Rows[k] = {true, labelWidth, 32};
  s.Preview = preview;
  return s;
}

// One expected window per shape. A shape without a preview expects a default-constructed
// TDialogRect for it.
struct LayoutCase {
  const char* name;
  TFilterDialogShape shape;
  int margin, clientWidth, clientHeight, separatorTop;
  TDialogRect ok, preview;
};

// Takes the shape by value, so a Rows(...) result can be adjusted inline and returned.
TFilterDialogShape With(TFilterDialogShape s, bool check, bool radios, bool caption) {
  s.CheckBox = check;
  s.Radios = radios;
  s.GroupCaption = caption;
  return s;
}

// In every case ClientHeight is separatorTop + 46 and the OK top is separatorTop + 12 (rgb: 160
// gives 206 and 172). The OK left is clientWidth / 2 - 95, so the 85-wide button ends 10 left of
// the centre (rgb: 228 - 95 = 133). With a preview, its left is clientWidth - 150 (rgb: 456 - 150
// = 306). The radio buttons add 27 to the separator top: 160 becomes 187, and 115 becomes 142.
const LayoutCase kLayouts[] = {
    // Three channel rows with the preview right of them.
    {"rgb", Rows(3, 14, true), 10, 456, 206, 160, {133, 172, 85, 24}, {306, 12, 140, 140}},
    // The radio buttons under row 3 push the separator down.
    {"bcg", With(Rows(3, 55, true), false, true, true), 10, 497, 233, 187, {153, 199, 85, 24}, {347, 12, 140, 140}},
    // No rows: the wide margin, the preview box alone, the check box under it.
    {"grayscale", With(Rows(0, 0, true), true, false, false), 40, 220, 233, 187, {15, 199, 85, 24}, {40, 12, 140, 140}},
    {"negative", Rows(0, 0, true), 40, 220, 206, 160, {15, 172, 85, 24}, {40, 12, 140, 140}},
    // Two rows without preview: the separator 10 below the end texts of row 2.
    {"sharpen", Rows(2, 75, false), 10, 367, 161, 115, {88, 127, 85, 24}, {}},
    {"contour", With(Rows(2, 75, false), false, true, false), 10, 367, 188, 142, {88, 154, 85, 24}, {}},
};

class FilterDialogLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FilterDialogLayoutTest, PlacesTheWindow) {
  const LayoutCase& c = GetParam();
  const TFilterDialogLayout l = LayoutFilterDialog(c.shape);
  EXPECT_EQ(l.Margin, c.margin);
  EXPECT_EQ(l.ClientWidth, c.clientWidth);
  EXPECT_EQ(l.ClientHeight, c.clientHeight);
  // The separator is inset 5 from both sides and is 2 high. For rgb that is {5, 160, 446, 2}.
  EXPECT_EQ(l.Separator, (TDialogRect{5, c.separatorTop, c.clientWidth - 10, 2}));
  EXPECT_EQ(l.OK, c.ok);
  // Cancel mirrors OK 10 right of the centre on the same top. For rgb its left is 456 / 2 + 10 =
  // 238.
  EXPECT_EQ(l.Cancel, (TDialogRect{c.clientWidth / 2 + 10, c.ok.Top, 85, 24}));
  EXPECT_EQ(l.Preview, c.preview);
}

// The case name becomes the test name, so the names in kLayouts must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Dialogs, FilterDialogLayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Row 3's slider top of 110 means the rows sit 50 apart. The caption is at the margin, 14 wide,
// and its top is 6 below the slider's. The slider starts at 10 + 14 = 24 and is 240 wide. The
// three end texts split that width into 80-wide thirds at 142, which is 110 + 32, directly under
// the slider. The value label starts at the slider's right edge, 264.
TEST(FilterDialogLayout, SliderRowParts) {
  const TFilterDialogLayout l = LayoutFilterDialog(Rows(3, 14, true));
  const TSliderRowLayout& row3 = l.Rows[2];
  EXPECT_EQ(row3.Slider, (TDialogRect{24, 110, 240, 32}));
  EXPECT_EQ(row3.Caption, (TDialogRect{10, 116, 14, 13}));
  EXPECT_EQ(row3.MinText, (TDialogRect{24, 142, 80, 13}));
  EXPECT_EQ(row3.MidText, (TDialogRect{104, 142, 80, 13}));
  EXPECT_EQ(row3.MaxText, (TDialogRect{184, 142, 80, 13}));
  EXPECT_EQ(row3.Value, (TDialogRect{264, 116, 32, 13}));
}

TEST(FilterDialogLayout, RadioButtonsAndCaption) {
  const TFilterDialogLayout bcg = LayoutFilterDialog(With(Rows(3, 55, true), false, true, true));
  // The radio left is the margin plus the label width plus 6: 10 + 55 + 6 = 71. The second button
  // starts 6 after the first one's 100 width, at 177.
  EXPECT_EQ(bcg.Radio1, (TDialogRect{71, 160, 100, 17}));
  EXPECT_EQ(bcg.Radio2, (TDialogRect{177, 160, 100, 17}));
  EXPECT_EQ(bcg.GroupCaption, (TDialogRect{10, 161, 55, 13}));
  // Without row 3 the buttons move up to 115.
  const TFilterDialogLayout contour = LayoutFilterDialog(With(Rows(2, 75, false), false, true, false));
  // With a label width of 75 the left becomes 10 + 75 + 6 = 91.
  EXPECT_EQ(contour.Radio1, (TDialogRect{91, 115, 100, 17}));
  // Without the GroupCaption flag the caption rectangle stays empty.
  EXPECT_EQ(contour.GroupCaption, TDialogRect{});
}

TEST(FilterDialogLayout, ScalesEdges) {
  const TFilterDialogLayout l = LayoutFilterDialog(Rows(3, 14, true));
  // A factor of 1.0 must leave the rectangles unchanged.
  EXPECT_EQ(ScaleLayout(l, 1.0).OK, l.OK);
  const TFilterDialogLayout s = ScaleLayout(l, 1.25);
  // 456 * 1.25 = 570, and 206 * 1.25 = 257.5 is expected as 258.
  EXPECT_EQ(s.ClientWidth, 570);
  EXPECT_EQ(s.ClientHeight, 258);
  // The value label starts where the slider ends, also after rounding.
  EXPECT_EQ(s.Rows[0].Slider.Left + s.Rows[0].Slider.Width, s.Rows[0].Value.Left);
  // The slider's right edge 264 scales to 330. The value's right edge 296 scales to 370, so the
  // width is 40 rather than 32 * 1.25 = 40 taken on its own. The top 16 scales to 20, and the
  // height 13 becomes 16.
  EXPECT_EQ(s.Rows[0].Value, (TDialogRect{330, 20, 40, 16}));
  // The separator is expected to keep the height 2 rather than grow to 2.5.
  EXPECT_EQ(s.Separator.Height, 2);
}

struct ReduceCase {
  int w, h, rw, rh;
};

TEST(FilterDialogLayout, ReducedSourceKeepsTheAspectRatio) {
  // Pictures are only shrunk, never enlarged (100x50 stays), and the larger ratio decides: 400x300
  // gives 140x105. Zero sides give 0x0, even when only the width is zero. A thin side keeps at
  // least 1, so 1000x1 gives 140x1. 141x140 gives 139 because 140 * 140 / 141 is 139.007. 282x141
  // gives exactly 70.
  const ReduceCase cases[] = {
      {400, 300, 140, 105}, {300, 400, 105, 140}, {100, 50, 100, 50},  {140, 140, 140, 140},
      {0, 0, 0, 0},         {0, 20, 0, 0},        {1000, 1, 140, 1},   {141, 140, 140, 139},
      {280, 141, 140, 70},  // 70.5 rounds to the even 70
      {282, 141, 140, 70},  {280, 280, 140, 140},
  };
  for (const ReduceCase& c : cases) {
    const TPreviewSize s = ReducedSourceSize(c.w, c.h, 140, 140);
    EXPECT_EQ(s.Width, c.rw) << c.w << "x" << c.h;
    EXPECT_EQ(s.Height, c.rh) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace lumora
