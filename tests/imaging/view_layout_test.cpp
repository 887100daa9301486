/*
 * Checks the view's layout arithmetic as plain functions of numbers: the box a picture is drawn in
 * under each stretch rule, centring and scroll bars, the window's automatic size, tiling, the
 * progress clock, progress reporting, the copied region and screens scaled to device pixels. Each
 * test feeds fixed sizes and compares every result field. kBars is shared, and its two extents
 * differ: 15 is what the horizontal bar takes from the height and 17 is what the vertical bar
 * takes from the width, as the enlarge rows 185 = 200 − 15 and 183 = 200 − 17 show.
 */
#include "imaging/view/view_layout.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

// Unequal bar extents catch a swapped width and height.
constexpr TScrollBarExtent kBars{15, 17};

// One sizing row: iw and ih are the picture, aw and ah the area, bw and bh the expected box. scale
// is the single factor applied, and rows that size width and height apart expect −1.
struct BoxCase {
  const char* name;
  TStretch stretch;
  int iw, ih, aw, ah;
  double zoom;
  int bw, bh;
  double scale;
};

class BoxSizeTest : public ::testing::TestWithParam<BoxCase> {};

// Each row's name is streamed into the failure message, because all rows share one test name.
TEST_P(BoxSizeTest, MatchesTheSizingRule) {
  const BoxCase c = GetParam();
  const TBoxSize box = ComputeBoxSize(c.stretch, c.iw, c.ih, c.aw, c.ah, c.zoom, kBars);
  EXPECT_EQ(box.Width, c.bw) << c.name;
  EXPECT_EQ(box.Height, c.bh) << c.name;
  EXPECT_DOUBLE_EQ(box.Scale, c.scale) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    AllRules, BoxSizeTest,
    ::testing::Values(
        BoxCase{"never keeps own size", sNeverKAR, 400, 300, 200, 200, 1, 400, 300, 1.0},
        BoxCase{"always fills the area", sAlways, 400, 300, 200, 100, 1, 200, 100, -1.0},
        BoxCase{"fit landscape", sAlwaysKAR, 400, 300, 200, 200, 1, 200, 150, 0.5},
        BoxCase{"fit portrait", sAlwaysKAR, 300, 400, 200, 200, 1, 150, 200, 0.5},
        BoxCase{"fit truncates the product", sAlwaysKAR, 100, 30, 333, 200, 1, 333, 99, 3.33},
        BoxCase{"fit equal ratios uses the height", sAlwaysKAR, 400, 300, 200, 150, 1, 200, 150, 0.5},
        BoxCase{"shrink only the wide side", sShrink, 400, 300, 200, 500, 1, 200, 300, -1.0},
        BoxCase{"shrink not needed", sShrink, 100, 100, 200, 200, 1, 100, 100, 1.0},
        BoxCase{"enlarge both", sEnlarge, 100, 50, 200, 200, 1, 200, 200, -1.0},
        BoxCase{"enlarge leaves room for the horizontal bar", sEnlarge, 300, 50, 200, 200, 1, 300, 185, -1.0},
        BoxCase{"enlarge leaves room for the vertical bar", sEnlarge, 50, 300, 200, 200, 1, 183, 300, -1.0},
        BoxCase{"enlarge not needed", sEnlarge, 300, 300, 200, 200, 1, 300, 300, 1.0},
        BoxCase{"shrink KAR fits", sShrinkKAR, 100, 50, 200, 200, 1, 100, 50, 1.0},
        BoxCase{"shrink KAR reduces", sShrinkKAR, 400, 300, 200, 200, 1, 200, 150, 0.5},
        BoxCase{"shrink KAR exact fit stays", sShrinkKAR, 200, 200, 200, 200, 1, 200, 200, 1.0},
        BoxCase{"enlarge KAR grows", sEnlargeKAR, 100, 50, 200, 200, 1, 200, 100, 2.0},
        BoxCase{"enlarge KAR touching one side stays", sEnlargeKAR, 200, 50, 200, 200, 1, 200, 50, 1.0},
        BoxCase{"cover wide image scrolls across", sAlwaysLongerEdgeKAR, 400, 200, 200, 200, 1, 370, 185, 0.925},
        BoxCase{"cover tall image scrolls down", sAlwaysLongerEdgeKAR, 200, 400, 200, 200, 1, 183, 366, 0.915},
        BoxCase{"cover square keeps fit", sAlwaysLongerEdgeKAR, 300, 300, 200, 200, 1, 200, 200, 2.0 / 3.0},
        BoxCase{"shrink longer edge keeps own size", sShrinkLongerEdgeKAR, 190, 195, 200, 200, 1, 190, 195, 1.0},
        BoxCase{"shrink longer edge covers wide", sShrinkLongerEdgeKAR, 400, 190, 200, 200, 1, 389, 185,
                185.0 / 190.0},
        BoxCase{"shrink longer edge second clause", sShrinkLongerEdgeKAR, 190, 210, 200, 200, 1, 183, 202,
                183.0 / 190.0},
        BoxCase{"enlarge-shrink grows small", sEnlargeShrinkLongerEdgeKAR, 100, 50, 200, 200, 1, 200, 100, 2.0},
        BoxCase{"enlarge-shrink covers large", sEnlargeShrinkLongerEdgeKAR, 400, 190, 200, 200, 1, 389, 185,
                185.0 / 190.0},
        BoxCase{"enlarge longer edge covers", sEnlargeLongerEdgeKAR, 100, 50, 200, 200, 1, 370, 185, 3.7},
        BoxCase{"enlarge longer edge keeps large", sEnlargeLongerEdgeKAR, 300, 300, 200, 200, 1, 300, 300, 1.0},
        BoxCase{"zoom rounds ties to even", sZoomKAR, 101, 51, 200, 200, 1.5, 152, 76, 1.5},
        BoxCase{"zoom half", sZoomKAR, 5, 3, 200, 200, 0.5, 2, 2, 0.5},
        BoxCase{"zoom zero is own size", sZoomKAR, 640, 480, 200, 200, 0.0, 640, 480, 1.0},
        BoxCase{"zoom negative is own size", sZoomKAR, 640, 480, 200, 200, -2.0, 640, 480, 1.0},
        BoxCase{"zoom large picture", sZoomKAR, 6000, 4000, 1600, 1000, 8.0, 48000, 32000, 8.0},
        BoxCase{"empty area keeps own size", sAlwaysKAR, 400, 300, 0, 200, 1, 400, 300, 1.0},
        BoxCase{"empty image", sAlways, 0, 0, 200, 200, 1, 0, 0, 1.0}));

// left and top place a box smaller than the client area. scrollX and scrollY centre one that is
// larger.
struct ArrangeCase {
  int iw, ih, aw, ah;
  int left, top;
  bool hbar, vbar;
  int scrollX, scrollY;
};

class CenterTest : public ::testing::TestWithParam<ArrangeCase> {};

TEST_P(CenterTest, CentresBoxOrScrollPositions) {
  const ArrangeCase c = GetParam();
  // Centring is switched on and the stretch rule is sNeverKAR, so the box keeps the picture's own
  // size.
  const TArrangeResult r = ComputeArrange(sNeverKAR, true, c.iw, c.ih, c.aw, c.ah, 1.0, kBars);
  EXPECT_EQ(r.Left, c.left);
  EXPECT_EQ(r.Top, c.top);
  EXPECT_EQ(r.Bars.Horizontal, c.hbar);
  EXPECT_EQ(r.Bars.Vertical, c.vbar);
  EXPECT_EQ(r.ScrollX, c.scrollX);
  EXPECT_EQ(r.ScrollY, c.scrollY);
}

// For 1000 × 800, both bars leave a client of 283 × 185, so scrollX = (1000 − 283)/2 = 358 and
// scrollY = 307, halves truncated. For 1000 × 190, the horizontal bar cuts the height to 185 <
// 190, which calls for the vertical bar, and scrollY = 2. For 290 × 1000, the vertical bar leaves
// 283 < 290.
INSTANTIATE_TEST_SUITE_P(Cases, CenterTest,
                         ::testing::Values(ArrangeCase{100, 50, 300, 200, 100, 75, false, false, 0, 0},
                                           ArrangeCase{1000, 800, 300, 200, 0, 0, true, true, 358, 307},
                                           // The horizontal bar makes the vertical one necessary.
                                           ArrangeCase{1000, 190, 300, 200, 0, 0, true, true, 358, 2},
                                           ArrangeCase{1000, 180, 300, 200, 0, 2, true, false, 350, 0},
                                           // The vertical bar makes the horizontal one necessary.
                                           ArrangeCase{290, 1000, 300, 200, 0, 0, true, true, 3, 407}));

TEST(ArrangeTest, WithoutCenterNothingMoves) {
  const TArrangeResult r = ComputeArrange(sNeverKAR, false, 1000, 800, 300, 200, 1.0, kBars);
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.ScrollX, 0);
  EXPECT_EQ(r.ScrollY, 0);
  // The client area still loses both bar extents, 300 − 17 and 200 − 15, even though nothing is
  // centred.
  EXPECT_EQ(r.Bars.ClientWidth, 283);
  EXPECT_EQ(r.Bars.ClientHeight, 185);
}

// bounds reads as minimum width, minimum height, maximum width, maximum height; the 10 × 10 row
// grows to its minimums of 50 × 40.
struct AutoSizeCase {
  int iw, ih, border;
  TAutoSizeBounds bounds;
  int w, h;
};

class AutoSizeTest : public ::testing::TestWithParam<AutoSizeCase> {};

TEST_P(AutoSizeTest, CountsBarsThenClamps) {
  const AutoSizeCase c = GetParam();
  EXPECT_EQ(ComputeAutoSize(c.iw, c.ih, c.border, c.bounds, kBars), (TSize2{c.w, c.h}));
}

// The picture plus a border on each side gives 100 + 2·2 = 104. When the width is clamped to 80, a
// horizontal bar is needed, so the height becomes 54 + 15 = 69. In the fourth row, 62 is clamped
// to 60, and the vertical bar widens 74 to 91.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoSizeTest,
    ::testing::Values(AutoSizeCase{100, 50, 2, {}, 104, 54},
                      AutoSizeCase{100, 50, 2, {0, 0, 80, 2147483647}, 80, 69},
                      AutoSizeCase{100, 50, 2, {0, 0, 80, 60}, 80, 60},
                      // Only the vertical bar: the width grows by its width.
                      AutoSizeCase{70, 58, 2, {0, 0, 2147483647, 60}, 91, 60},
                      AutoSizeCase{10, 10, 0, {50, 40, 2147483647, 2147483647}, 50, 40},
                      AutoSizeCase{0, 0, 1, {}, 2, 2}));

// range reads as first column, last column, first row, last row, counted in tiles relative to the
// box itself, which is tile 0.
struct TileCase {
  TTiling tiling;
  TViewRect box;
  int cw, ch;
  TTileRange range;
};

class TileRangeTest : public ::testing::TestWithParam<TileCase> {};

TEST_P(TileRangeTest, CoversTheClientArea) {
  const TileCase c = GetParam();
  EXPECT_EQ(ComputeTileRange(c.tiling, c.box, c.cw, c.ch), c.range);
}

// In the repeat row, the box spans 50..150, so column −1 starts at −50 ≤ 0 and column 3 ends at
// 450 ≥ 400. A box wider than the client, or one covering it exactly, needs only tile 0. tNone
// never tiles.
INSTANTIATE_TEST_SUITE_P(Cases, TileRangeTest,
                         ::testing::Values(TileCase{tNone, {50, 50, 150, 150}, 400, 300, {0, 0, 0, 0}},
                                           TileCase{tRepeat, {50, 50, 150, 150}, 400, 300, {-1, 3, -1, 2}},
                                           TileCase{tMirror, {250, 0, 350, 100}, 400, 300, {-3, 1, 0, 2}},
                                           TileCase{tRepeat, {-30, 0, 970, 100}, 400, 300, {0, 0, 0, 2}},
                                           TileCase{tRepeat, {0, 0, 400, 300}, 400, 300, {0, 0, 0, 0}}));

// Checks the covering rule on awkward sizes: the outermost tiles reach both client edges. The two
// checks below add that the first and last columns still overlap the client.
TEST(TileRangeTest, EveryClientPixelIsInSomeTile) {
  const TViewRect box{37, 91, 37 + 23, 91 + 17};
  const TTileRange r = ComputeTileRange(tRepeat, box, 211, 157);
  EXPECT_LE(box.Left + r.FirstColumn * 23, 0);
  EXPECT_GE(box.Right + r.LastColumn * 23, 211);
  EXPECT_LE(box.Top + r.FirstRow * 17, 0);
  EXPECT_GE(box.Bottom + r.LastRow * 17, 157);
  // And no tile lies wholly outside.
  EXPECT_GT(box.Right + r.FirstColumn * 23, 0);
  EXPECT_LT(box.Left + r.LastColumn * 23, 211);
}

// index is a tile's column or row number. flip is a mirroring requested on top of the tiling.
struct MirrorCase {
  TTiling tiling;
  bool flip;
  int index;
  bool horizontal, vertical;
};

class TileMirrorTest : public ::testing::TestWithParam<MirrorCase> {};

// A tile is mirrored when exactly one of two reasons holds: flip, or an odd index under mirror
// tiling. With both, as in tMirror with flip on tile 1, they cancel. An index of −1 counts as odd.
TEST_P(TileMirrorTest, ExactlyOneReasonMirrors) {
  const MirrorCase c = GetParam();
  EXPECT_EQ(TileMirroredHorizontally(c.tiling, c.flip, c.index), c.horizontal);
  EXPECT_EQ(TileMirroredVertically(c.tiling, c.flip, c.index), c.vertical);
}

INSTANTIATE_TEST_SUITE_P(Cases, TileMirrorTest,
                         ::testing::Values(MirrorCase{tMirror, false, 1, true, true},
                                           MirrorCase{tMirror, false, -1, true, true},
                                           MirrorCase{tMirror, true, 1, false, false},
                                           MirrorCase{tMirror, true, 2, true, true},
                                           MirrorCase{tRepeat, true, 1, true, true},
                                           MirrorCase{tMirrorHorizontal, false, 1, true, false},
                                           MirrorCase{tMirrorVertical, false, 3, false, true},
                                           MirrorCase{tNone, false, 0, false, false}));

// hands holds the end points of the long hand and then the short hand, relative to the clock
// centre, with y growing downward.
struct ClockCase {
  int stage, percent;
  TClockHands hands;
};

class ClockHandsTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockHandsTest, AnglesClockwiseFromTwelve) {
  const ClockCase c = GetParam();
  EXPECT_EQ(ComputeClockHands(c.stage, c.percent), c.hands);
}

// The long hand, of length 7, turns once over 0..100 percent; at 25 it points right at (7, 0). The
// short hand, of length 6, turns 30° per stage after the first, plus the percent's share of the
// next 30°. So stage 4 points at (6, 0), and stage 2 at 100 percent sits at 60°, giving (5, −3).
INSTANTIATE_TEST_SUITE_P(Cases, ClockHandsTest,
                         ::testing::Values(ClockCase{1, 0, {0, -7, 0, -6}}, ClockCase{1, 25, {7, 0, 1, -6}},
                                           ClockCase{1, 50, {0, 7, 2, -6}}, ClockCase{1, 12, {5, -5, 0, -6}},
                                           ClockCase{4, 0, {0, -7, 6, 0}}, ClockCase{7, 0, {0, -7, 0, 6}},
                                           ClockCase{2, 100, {0, -7, 5, -3}}));

// A 21 × 21 rectangle holds one clock at (3, 3), while 20 × 30 holds none. Corner clocks appear
// only when the last argument is set and the rectangle is large enough: 100 × 100 still gives one
// clock.
TEST(ClockPlacesTest, CentreAndCornerClocks) {
  TClockPlaces p = ComputeClockPlaces({0, 0, 21, 21}, true);
  ASSERT_EQ(p.Count, 1);
  EXPECT_EQ(p.X[0], 3);
  EXPECT_EQ(p.Y[0], 3);
  EXPECT_EQ(ComputeClockPlaces({0, 0, 20, 30}, true).Count, 0);
  EXPECT_EQ(ComputeClockPlaces({0, 0, 100, 100}, true).Count, 1);
  EXPECT_EQ(ComputeClockPlaces({10, 10, 111, 111}, false).Count, 1);
  p = ComputeClockPlaces({10, 10, 111, 111}, true);
  ASSERT_EQ(p.Count, 5);
  // The centre clock comes first, then the corners: top left, top right, bottom left, bottom
  // right.
  const int xs[5] = {53, 15, 91, 15, 91}, ys[5] = {53, 15, 15, 91, 91};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(p.X[i], xs[i]) << i;
    EXPECT_EQ(p.Y[i], ys[i]) << i;
  }
}

// The percent is truncated, so 1 of 3 gives 33. A maximum of zero or below reports 100.
TEST(ProgressTest, PercentGuardsAZeroMaximum) {
  EXPECT_EQ(ProgressPercent(5, 10), 50);
  EXPECT_EQ(ProgressPercent(1, 3), 33);
  EXPECT_EQ(ProgressPercent(1, 0), 100);
  EXPECT_EQ(ProgressPercent(3, -1), 100);
  // 100 is expected here even though 30000000 × 100 lies beyond the range of a 32-bit int.
  EXPECT_EQ(ProgressPercent(30000000, 30000000), 100);
}

// A report needs both a percent different from the last reported one and a second argument in a
// later bucket. (11, 20) is held back because it shares the first report's bucket, and (10, 60)
// because its percent is unchanged.
TEST(ProgressTest, RateLimiterNeedsNewPercentAndNewBucket) {
  TProgressRateLimiter limiter;
  EXPECT_TRUE(limiter.ShouldReport(10, 0));
  EXPECT_FALSE(limiter.ShouldReport(10, 60));
  EXPECT_FALSE(limiter.ShouldReport(11, 20));
  EXPECT_TRUE(limiter.ShouldReport(11, 60));
  EXPECT_FALSE(limiter.ShouldReport(12, 70));
  EXPECT_TRUE(limiter.ShouldReport(12, 100));
}

// The box is 48000 × 32000, scrolled so that the client's origin lies at (1000, 500) inside it.
TEST(CopyRegionTest, ZoomedPictureKeepsOnlyTheVisiblePart) {
  const TViewRect box{-1000, -500, 47000, 31500};  // 48000 x 32000 box scrolled
  // The client's 1600 × 1000 view, widened by the margin of 200, gives 800..2800 and 300..1700.
  // With the first flag set, columns are counted from the far side: 48000 − 2800 = 45200. The
  // third flag keeps the full width, 0..48000.
  EXPECT_EQ(ComputeCopyRegion(box, 1600, 1000, false, false, false, false, 200), (TViewRect{800, 300, 2800, 1700}));
  EXPECT_EQ(ComputeCopyRegion(box, 1600, 1000, true, false, false, false, 200),
            (TViewRect{45200, 300, 47200, 1700}));
  EXPECT_EQ(ComputeCopyRegion(box, 1600, 1000, false, true, false, false, 0), (TViewRect{1000, 30500, 2600, 31500}));
  EXPECT_EQ(ComputeCopyRegion(box, 1600, 1000, false, false, true, false, 0), (TViewRect{0, 500, 48000, 1500}));
  // A box inside the client area is held whole.
  EXPECT_EQ(ComputeCopyRegion({10, 10, 110, 60}, 400, 300, false, false, false, false, 0),
            (TViewRect{0, 0, 100, 50}));
}

// On a scaled screen a picture at 100 % takes its own pixels of the screen: the window
// pixels it gets hold all of them, and the device box never needs more than those.
struct DeviceCase {
  const char* name;
  int image;
  double scale, ratio;
  int logical, box, device;
};

// LogicalExtent rounds up, so 1001/1.5 = 667.3 becomes 668 and 999/2 = 499.5 becomes 500. At a
// real scale the device extent is image × scale: 6000 × 0.15 = 900. Without one, it is box ×
// ratio: 333 × 1.5 = 499.5, giving 500.
TEST(DevicePixelsTest, PictureExtentInWindowAndDevicePixels) {
  const DeviceCase cases[] = {
      {"unscaled screen keeps the box", 1001, 1.0, 1.0, 1001, 1001, 1001},
      {"even at one and a half", 1000, 1.0, 1.5, 667, 667, 1000},
      {"odd at one and a half", 1001, 1.0, 1.5, 668, 668, 1001},
      {"a whole number of window pixels", 1000, 1.0, 1.25, 800, 800, 1000},
      {"doubled screen", 999, 1.0, 2.0, 500, 500, 999},
      {"zoomed to 200 %", 1000, 2.0, 1.5, 667, 1334, 2000},
      {"fitted below 100 %", 6000, 0.15, 1.5, 4000, 600, 900},
      {"stretched without a scale", 6000, -1.0, 1.5, 4000, 333, 500},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LogicalExtent(c.image, c.ratio), c.logical);
    EXPECT_EQ(DeviceBoxExtent(c.image, c.scale, c.box, c.ratio), c.device);
    // The device extent never exceeds the box's window pixels times the ratio, allowing half a
    // pixel for rounding.
    EXPECT_LE(c.device, c.box * c.ratio + 0.5);
  }
}

TEST(DevicePixelsTest, RegionGrowsOutwardWithinTheDeviceBox) {
  EXPECT_EQ(DeviceRegion({3, 5, 7, 9}, 1.0, 4, 4), (TViewRect{3, 5, 7, 9}));  // unscaled: as it is
  // Edges move outward: left and top round down and right and bottom round up, so 3 × 1.5 = 4.5
  // becomes 5 and 5 × 1.5 = 7.5 becomes 8.
  EXPECT_EQ(DeviceRegion({1, 1, 3, 5}, 1.5, 100, 100), (TViewRect{1, 1, 5, 8}));
  // 667 × 1.5 = 1000.5 would round up to 1001, but the result is held within the device box of
  // 1000.
  EXPECT_EQ(DeviceRegion({0, 0, 667, 400}, 1.5, 1000, 600), (TViewRect{0, 0, 1000, 600}));
}

}  // namespace
}  // namespace lumora
