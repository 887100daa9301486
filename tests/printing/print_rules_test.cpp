// The page arithmetic with the numbers of a Letter sheet at 600 pixels per inch.
#include <gtest/gtest.h>

#include "printing/preview_rules.h"
#include "printing/print_rules.h"

namespace lumora::printing {
namespace {

TEST(PrintUnits, LetterAt600AndUnitConversions) {
  const TDeviceMetrics m = LetterMetrics(600);
  EXPECT_EQ(m.PW, 5100);
  EXPECT_EQ(m.PH, 6600);
  EXPECT_EQ(UnitsToPixels(600, 1.0, UnitsFactor(TUnits::unInches)), 600);
  EXPECT_EQ(UnitsToPixels(600, 1.0, UnitsFactor(TUnits::unCentimeters)), 236);
  EXPECT_EQ(UnitsToPixels(600, 0.25, 1.0), 150);
  EXPECT_DOUBLE_EQ(PixelsToUnits(600, 6600, 1.0), 11.0);
  const TDeviceMetrics land = Turned(m);
  EXPECT_EQ(land.PW, 6600);
  EXPECT_EQ(land.PH, 5100);
}

TEST(PrintUnits, RoundsHalvesToEven) {
  struct Case {
    double value;
    long long rounded;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
  // 0.00125 inch at 600 ppi lies halfway between 0 and 1 pixels... 0.75 px rounds up.
  EXPECT_EQ(UnitsToPixels(2, 0.25, 1.0), 0);   // 0.5 -> 0
  EXPECT_EQ(UnitsToPixels(2, 0.75, 1.0), 2);   // 1.5 -> 2
  EXPECT_EQ(UnitsToPixels(2, 1.25, 1.0), 2);   // 2.5 -> 2
}

TEST(PageMargins, FirstFaultOnTheSheet) {
  // Letter at 600 ppi: 5100 x 6600 pixels; landscape 6600 x 5100.
  using F = TMarginFault;
  const TDeviceMetrics portrait = LetterMetrics(600), landscape = Turned(portrait);
  struct Case {
    const char* what;
    TPageMargins margins;
    TUnits units;
    bool land;
    TMarginFault fault;
  } cases[] = {
      {"ordinary", {1, 1, 1, 1, 0.5, 0.75}, TUnits::unInches, false, F::None},
      {"sides fill the sheet", {4.25, 1, 4.25, 1, 0.5, 0.5}, TUnits::unInches, false, F::TooWide},
      {"sides one pixel short", {4.25, 1, 4.2483, 1, 0.5, 0.5}, TUnits::unInches, false, F::None},
      {"sides fit across the turned sheet", {4, 1, 4, 1, 0.5, 0.5}, TUnits::unInches, true, F::None},
      {"top and bottom fill the sheet", {1, 5.5, 1, 5.5, 0.5, 0.5}, TUnits::unInches, false, F::TooHigh},
      {"top and bottom too high when turned", {1, 5, 1, 5.6, 0.5, 0.5}, TUnits::unInches, true, F::TooHigh},
      {"wide before high", {5, 6, 5, 6, 0.5, 0.5}, TUnits::unInches, false, F::TooWide},
      {"header at the bottom edge", {1, 1, 1, 1, 11, 0.5}, TUnits::unInches, false, F::HeaderOutside},
      {"footer at the top edge is allowed", {1, 1, 1, 1, 0.5, 11}, TUnits::unInches, false, F::None},
      {"footer beyond the sheet", {1, 1, 1, 1, 0.5, 11.01}, TUnits::unInches, false, F::FooterOutside},
      {"centimetres", {10.8, 1, 10.8, 1, 1, 1}, TUnits::unCentimeters, false, F::TooWide},
      {"centimetres that fit", {10.7, 1, 10.7, 1, 1, 1}, TUnits::unCentimeters, false, F::None},
      {"negative", {1, -0.1, 1, 1, 0.5, 0.5}, TUnits::unInches, false, F::Negative},
      {"negative footer", {1, 1, 1, 1, 0.5, -1}, TUnits::unInches, false, F::Negative},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckPageMargins(c.margins, c.units, c.land ? landscape : portrait), c.fault) << c.what;
}

TEST(PrintText, AlignedTextAndHeaderFooterPositions) {
  // Right-aligned page number ends 600 pixels from the right edge with 1-inch margins.
  EXPECT_EQ(AlignedTextX(TAlignment::taRightJustify, 5100, 600, 600, 321) + 321, 4500);
  EXPECT_EQ(AlignedTextX(TAlignment::taLeftJustify, 5100, 600, 600, 321), 600);
  // Centred on the sheet, not between a wide left margin and the right one.
  EXPECT_EQ(AlignedTextX(TAlignment::taCenter, 5100, 2400, 600, 1001), 2550 - 500);
  // Header 0.25 inch below the top edge, footer 0.25 inch above the bottom edge.
  EXPECT_EQ(UnitsToPixels(600, 0.25, 1.0), 150);
  EXPECT_EQ(6600 - UnitsToPixels(600, 0.25, 1.0), 6450);
}

TEST(PrintText, CellTextPositions) {
  EXPECT_EQ(CellTextX(TAlignment::taLeftJustify, 600, 2040, 100), 600);
  EXPECT_EQ(CellTextX(TAlignment::taRightJustify, 600, 2040, 100), 1940);
  EXPECT_EQ(CellTextX(TAlignment::taCenter, 600, 2040, 101), 600 + (1440 - 101) / 2);
}

TEST(PrintListColumns, ScalesScreenWidthsByOneWholeFactor) {
  const TListColumns c = LayoutListColumns({160, 60, 50, 140}, 600, 3900);
  EXPECT_EQ(c.scale, 9);
  EXPECT_EQ(c.width, (std::vector<int>{1440, 540, 450, 1260}));
  EXPECT_EQ(c.left, (std::vector<int>{600, 2040, 2580, 3030}));
}

TEST(PrintListColumns, WideTablesShrinkAndEmptyTablesPrintNothing) {
  // Wider than the page: scaled down instead of printed 0 wide.
  const TListColumns wide = LayoutListColumns({3000, 1000}, 600, 3900);
  EXPECT_EQ(wide.scale, 0);
  EXPECT_EQ(wide.width, (std::vector<int>{2925, 975}));
  EXPECT_TRUE(LayoutListColumns({}, 600, 3900).width.empty());
  EXPECT_TRUE(LayoutListColumns({0, 0}, 600, 3900).width.empty());
  EXPECT_TRUE(LayoutListColumns({100}, 600, 0).width.empty());
  // More than 21 columns are laid out like any other.
  EXPECT_EQ(LayoutListColumns(std::vector<int>(30, 10), 0, 3000).width.size(), 30u);
}

TEST(PrintImage, PlacesThePictureInTheMargins) {
  // 2000 x 3000 on Letter at 600 ppi with 1-inch margins.
  const auto p = PlaceImage(2000, 3000, 600, 600, 3900, 5400, 600, 600);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->left, 750);
  EXPECT_EQ(p->top, 600);
  EXPECT_EQ(p->right, 4350);
  EXPECT_EQ(p->bottom, 6000);
  EXPECT_EQ(p->workWidth, 1440);
  EXPECT_EQ(p->workHeight, 2160);
}

TEST(PrintImage, ExactIntegersAndNoEmptySizes) {
  // Trunc(87/300*200) in doubles is 57; the exact value is 58.
  const auto p = PlaceImage(300, 87, 0, 0, 200, 1000, 240, 240);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->bottom - p->top, 58);
  // A 1000 x 1 strip still gets a 1-pixel-high rectangle and work image.
  const auto strip = PlaceImage(100000, 1, 0, 0, 300, 300, 600, 600);
  ASSERT_TRUE(strip);
  EXPECT_GE(strip->bottom - strip->top, 1);
  EXPECT_GE(strip->workHeight, 1);
  EXPECT_FALSE(PlaceImage(0, 10, 0, 0, 100, 100, 600, 600));
  EXPECT_FALSE(PlaceImage(10, 10, 0, 0, 0, 100, 600, 600));
  EXPECT_FALSE(PlaceImage(10, 10, 0, 0, 100, -5, 600, 600));
}

TEST(PageNumberFormat, OneIntegerPlaceholderAndEverythingElseLiteral) {
  struct Case {
    const char* format;
    long long page;
    const char* text;
  } cases[] = {
      {"Page %d", 1, "Page 1"},
      {"%3d", 7, "  7"},
      {"%-3d|", 7, "7  |"},
      {"%.3d", 7, "007"},
      {"%%d", 7, "%d"},
      {"%d%%", 50, "50%"},
      {"%x", 255, "FF"},
      {"%u", 12, "12"},
      {"Page %s", 3, "Page %s"},
      {"Page %n %d", 3, "Page %n 3"},
      {"%d of %d", 2, "2 of %d"},
      {"100%", 1, "100%"},
      {"%", 1, "%"},
      {"", 4, ""},
      {"no number", 4, "no number"},
      {"%-", 1, "%-"},
      {"%999999999999d", 1, nullptr},
  };
  for (const Case& c : cases) {
    const std::string out = FormatPageNumber(c.format, c.page);
    if (c.text) EXPECT_EQ(out, c.text) << c.format;
    else EXPECT_EQ(out.size(), 64u) << c.format;  // widths are capped
  }
}

TEST(PreviewZoom, FitModesAndLayout) {
  const TDeviceMetrics m = LetterMetrics(600);
  // Fit To Width on a 96-ppi screen with an 836-pixel page area: 100%.
  const double z = FitToWidthZoom(836, 96.0, m);
  EXPECT_DOUBLE_EQ(z, 1.0);
  EXPECT_EQ(ZoomLabel(z), "100%");
  const TPreviewGeometry g = LayoutPreview(z, 96.0, m, 836, 400);
  EXPECT_EQ(g.panelWidth, 816);
  EXPECT_EQ(g.panelHeight, 1056);
  EXPECT_EQ(g.fieldWidth, 836);   // 816 + 20 is not < 836
  EXPECT_EQ(g.fieldHeight, 1076);
  EXPECT_EQ(g.panelLeft, 10);
  EXPECT_EQ(g.panelTop, 10);
  // A small page in a big area is centred in a field one pixel smaller than the area.
  const TPreviewGeometry s = LayoutPreview(0.25, 96.0, m, 800, 600);
  EXPECT_EQ(s.panelWidth, 204);
  EXPECT_EQ(s.panelHeight, 264);
  EXPECT_EQ(s.fieldWidth, 799);
  EXPECT_EQ(s.fieldHeight, 599);
  EXPECT_EQ(s.panelLeft, 799 / 2 - 102);
  EXPECT_EQ(s.panelTop, 599 / 2 - 132);
  EXPECT_DOUBLE_EQ(FitToPageZoom(2000, 1076, 96.0, m), 1.0);
}

TEST(PreviewZoom, FitToPageShowsTheWholePage) {
  // Letter at 96 screen ppi and 100%: 816 x 1056 portrait, 1056 x 816 landscape; the
  // area keeps 20 pixels each way.
  const TDeviceMetrics portrait = LetterMetrics(600), landscape = Turned(portrait);
  struct Case {
    const char* what;
    bool land;
    int width, height;
    double zoom;
  } cases[] = {
      {"portrait in a wide area: the height decides", false, 2000, 1076, 1.0},
      {"portrait in a narrow area: the width decides", false, 428, 1076, 0.5},
      {"landscape in a wide area: the height decides", true, 2000, 836, 1.0},
      {"landscape in a square area: the width decides", true, 548, 1076, 0.5},
  };
  for (const Case& c : cases) {
    const TDeviceMetrics& m = c.land ? landscape : portrait;
    const double z = FitToPageZoom(c.width, c.height, 96.0, m);
    EXPECT_DOUBLE_EQ(z, c.zoom) << c.what;
    const TPreviewGeometry g = LayoutPreview(z, 96.0, m, c.width, c.height);
    EXPECT_LE(g.panelWidth + 20, c.width) << c.what;
    EXPECT_LE(g.panelHeight + 20, c.height) << c.what;
  }
}

TEST(PreviewZoom, ClicksLabelsAndLimits) {
  EXPECT_EQ(ZoomLabel(1.5), "150%");
  EXPECT_EQ(ZoomLabel(2.0 / 3.0), "67%");
  EXPECT_EQ(ZoomLabel(12.345), "1,235%");
  EXPECT_EQ(ZoomLabel(1234.5), "123,450%");
  double z = 1.0;
  for (int i = 0; i < 100; ++i) z = ClampZoom(z * 1.5);
  EXPECT_EQ(z, kMaxZoom);
  EXPECT_EQ(ClampZoom(0.0), kMinZoom);
  // The pressed point comes to the middle of the area.
  EXPECT_EQ(ScrollAfterZoom(1224, 408, 816, 600), 612 - 300);
  EXPECT_EQ(ScrollAfterZoom(100, 5, 0, 600), 0);
  EXPECT_EQ(ZoomListItems().size(), 12u);
  EXPECT_EQ(ZoomListItems()[2], "Custom");
  EXPECT_DOUBLE_EQ(ZoomListFactor(3), 0.25);
  EXPECT_DOUBLE_EQ(ZoomListFactor(11), 4.0);
  EXPECT_DOUBLE_EQ(ZoomListFactor(1), 0.0);
}

TEST(PreviewLabel, PageOfCount) {
  EXPECT_EQ(PageLabel(1, 0), "Page 1 of 0");
  EXPECT_EQ(PageLabel(2, 3), "Page 2 of 3");
}

}  // namespace
}  // namespace lumora::printing
