// Thumbnail sheets: the layout's numbers, the thumbnail's size and place in its cell,
// the name's place and clip, the shadow, frame and tiling pixel by pixel, a whole small
// sheet, and sheets too large refused before anything is allocated.
#include <gtest/gtest.h>

#include "imaging/processing/frames.h"
#include "tests/support/test_files.h"
#include "tests/thumbnails/thumbnail_fixtures.h"
#include "thumbnails/engine/thumbnail_sheet.h"

namespace lumora::thumbs {
namespace {

// With cell 96, 6 columns and gaps 20 and 30, the width is 6 x 96 + 7 x 20 = 716. Row r starts at
// 20 + r x (96 + 30), so item 6, in row 1 and column 0, spans 146 to 242. The height of 282 leaves
// 40 below the last row, and item 5 is at 20 + 5 x 116 = 600.
TEST(ThumbnailSheet, SevenFilesInSixColumns) {
  const TSheetOptions options;  // S 96, C 6, Gh 20, Gv 30
  const TSheetLayout layout = LayoutSheet(7, options, 0, 0);
  EXPECT_EQ(layout.Rows, 2);
  EXPECT_EQ(layout.Width, 716);
  EXPECT_EQ(layout.Height, 282);
  EXPECT_EQ(CellOf(6, options, layout), (TSheetRect{20, 146, 116, 242}));
  EXPECT_EQ(CellOf(5, options, layout), (TSheetRect{600, 20, 696, 116}));
  // A title of T rows moves every row down and makes the sheet T taller.
  const TSheetLayout titled = LayoutSheet(7, options, 44, 15);
  // Both title arguments add to the height, but the cells move down by the first, 44, alone.
  EXPECT_EQ(titled.Height, 282 + 44 + 15);
  EXPECT_EQ(CellOf(6, options, titled).Top, 146 + 44);
  // Exactly full rows need no extra row.
  EXPECT_EQ(LayoutSheet(12, options, 0, 0).Rows, 2);
  EXPECT_EQ(LayoutSheet(1, options, 0, 0).Rows, 1);
}

// The longer side becomes 96, even for pictures smaller than the cell, and the other side is
// rounded down but never below 1. The tile is centred across the cell and its bottom sits on the
// cell's bottom. For 87 by 300 the width is 27, so its left is 20 + (96 - 27) / 2 = 54.
TEST(ThumbnailSheet, ThumbnailStandsOnTheCellsBottomLine) {
  const TSheetRect cell{20, 20, 116, 116};
  struct Case {
    int w, h;
    TSheetSize size;
    TSheetRect place;
  } cases[] = {
      {200, 100, {96, 48}, {20, 68, 116, 116}},
      {100, 200, {48, 96}, {44, 20, 92, 116}},
      {300, 300, {96, 96}, {20, 20, 116, 116}},
      {10, 5, {96, 48}, {20, 68, 116, 116}},  // small pictures grow to the cell
      {1000, 3, {96, 1}, {20, 115, 116, 116}},
      {87, 300, {27, 96}, {54, 20, 81, 116}},  // 87 / 300 x 96 = 27.84
  };
  for (const Case& c : cases) {
    const TSheetSize size = SheetThumbnailSize(c.w, c.h, 96);
    EXPECT_EQ(size, c.size) << c.w << "x" << c.h;
    EXPECT_EQ(ThumbnailPlace(cell, size, 96), c.place) << c.w << "x" << c.h;
  }
}

// Names up to 115 pixels wide are centred on the cell: 50 gives 20 + 48 - 25. Names of 116 or
// wider start at 10, which is 10 left of the cell. The clip widens the cell by 10 on each side and
// starts 4 below it, for 20 rows.
TEST(ThumbnailSheet, NamesAreCentredOrStartInTheGapAndClippedToTheirCell) {
  const TSheetOptions options;
  const TSheetRect cell{20, 146, 116, 242};
  EXPECT_EQ(NameLeft(cell, 50, options), 20 + 48 - 25);
  EXPECT_EQ(NameLeft(cell, 115, options), 20 + 48 - 57);
  EXPECT_EQ(NameLeft(cell, 116, options), 10);
  EXPECT_EQ(NameClip(cell, options), (TSheetRect{10, 246, 126, 266}));
}

TEST(ThumbnailSheet, ShadowDimsSixLinesAndNothingElse) {
  TPixelGraphic sheet;
  sheet.Allocate(100, 80, 3);
  sheet.SetFillColor(0x00FFFFFF);
  sheet.Clear();
  const int x = 20, y = 10, w = 40, h = 30;
  DrawSheetShadow(sheet, x, y, w, h);
  const int expected[] = {127, 148, 169, 190, 211, 232};
  for (int e = 0; e <= 5; ++e) {
    for (int px = x + 6; px <= x + w + e; ++px)
      ASSERT_EQ(test::Bgr(sheet, px, y + h + e)[0], expected[e]) << "row " << e << " at " << px;
    for (int py = y + 6; py < y + h + e; ++py)
      ASSERT_EQ(test::Bgr(sheet, x + w + e, py)[1], expected[e]) << "column " << e << " at " << py;
    EXPECT_EQ(test::Bgr(sheet, x + 5, y + h + e)[2], 255) << e;  // before the row's start
    EXPECT_EQ(test::Bgr(sheet, x + w + e, y + 5)[2], 255) << e;  // above the column's start
  }
  EXPECT_EQ(test::Bgr(sheet, x + w + 6, y + h + 3)[0], 255);
  EXPECT_EQ(test::Bgr(sheet, x + 20, y + h + 6)[0], 255);
  EXPECT_EQ(test::Bgr(sheet, x + 20, y + h - 1)[0], 255);  // under the picture's place

  // Near the edges the lines are cut, never written outside.
  DrawSheetShadow(sheet, 90, 70, 40, 40);
  DrawSheetShadow(sheet, -50, -50, 10, 10);
}

// The frame is one pixel wide on all four edges and leaves the inside as it was.
TEST(ThumbnailSheet, FrameLineTakesTheOuterRowsAndColumns) {
  TPixelGraphic picture;
  picture.Allocate(10, 6, 3);
  picture.SetFillColor(0x0000FF00);
  picture.Clear();
  DrawFrameLine(picture, 0x000000FF);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool edge = x == 0 || y == 0 || x == 9 || y == 5;
      ASSERT_EQ(test::Bgr(picture, x, y), (edge ? std::array<int, 3>{0, 0, 255} : std::array<int, 3>{0, 255, 0}))
          << x << "," << y;
    }
}

// Each sheet pixel (x, y) copies tile pixel (x % 3, y % 2), so the tiling starts at the top left.
// The last column and row of tiles are cut, since 10 and 7 are not multiples of 3 and 2.
TEST(ThumbnailSheet, BackgroundTilesFromTheTopLeft) {
  TPixelGraphic tile, sheet;
  tile.Allocate(3, 2, 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) tile.SetPixel(x, y, TColor(x * 80 + y * 7));
  sheet.Allocate(10, 7, 3);
  TileBackground(sheet, tile);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(sheet.GetPixel(x, y), tile.GetPixel(x % 3, y % 2)) << x << "," << y;
}

// Sharpening is off, so the pixels are exact. The 200 by 100 picture becomes 96 by 48 at {20, 68,
// 116, 116}, which puts its red frame over red. Row 116 and column 116 are the first shadow lines,
// at 127. The broken file is reported once through OnFileFailed, and its cell, from x 136, stays
// white.
TEST(ThumbnailSheet, SmallSheetPixelByPixel) {
  test::TTempDir dir;
  test::WritePicture(dir.file("wide.png"), 200, 100, 0x000000FF);
  test::WriteFileBytes(dir.file("broken.jpg"), {1, 2, 3});
  TSheetOptions options;
  options.AutoSharpen = false;
  options.Columns = 2;
  const TSheetLayout layout = LayoutSheet(2, options, 0, 0);
  std::vector<std::string> failed;
  const auto sheet = BuildSheet({dir.file("wide.png"), dir.file("broken.jpg")}, options, layout, nullptr,
                                {.OnFile = {}, .OnFileFailed = [&](const std::string& p) { failed.push_back(p); }});
  EXPECT_EQ(failed, std::vector<std::string>{dir.file("broken.jpg")});
  ASSERT_EQ(sheet->Width(), 20 + 96 * 2 + 40);
  ASSERT_EQ(sheet->Height(), 96 + 60);
  const std::array<int, 3> red = {0, 0, 255}, white = {255, 255, 255};
  EXPECT_EQ(test::Bgr(*sheet, 20, 68), red);  // the frame line: red on red
  EXPECT_EQ(test::Bgr(*sheet, 60, 90), red);
  EXPECT_EQ(test::Bgr(*sheet, 60, 67), white);                                 // above the thumbnail
  EXPECT_EQ(test::Bgr(*sheet, 60, 116), (std::array<int, 3>{127, 127, 127}));  // shadow, e = 0
  EXPECT_EQ(test::Bgr(*sheet, 116, 100), (std::array<int, 3>{127, 127, 127}));
  // The broken file's cell stays as the background.
  for (int y = 20; y < 116; y += 7)
    for (int x = 136; x < 232; x += 7) ASSERT_EQ(test::Bgr(*sheet, x, y), white) << x << "," << y;
}

// Heights are 64-bit: 5000 rows of 900 make 4,650,030. SheetSizeAllowed judges the layout alone,
// so the too-large sheet is refused without being built. Twenty columns pass with 10 rows but not
// with 1000.
TEST(ThumbnailSheet, TooLargeSheetsAreRefusedBeforeAllocating) {
  TSheetOptions options;
  options.CellSize = 900;
  options.Columns = 1;
  const TSheetLayout tall = LayoutSheet(5000, options, 0, 0);
  EXPECT_EQ(tall.Height, std::int64_t(30) * 4999 + 900 * 5000 + 60);
  EXPECT_FALSE(SheetSizeAllowed(tall));
  options.Columns = 20;
  EXPECT_TRUE(SheetSizeAllowed(LayoutSheet(200, options, 0, 0)));
  EXPECT_FALSE(SheetSizeAllowed(LayoutSheet(20000, options, 0, 0)));
}

// These cases show size allowed from 30 to 900, columns from 1 to 20, horizontal gaps from 5, and
// vertical gaps from 20. A sharpen value of 49 is refused.
TEST(ThumbnailSheet, OptionRanges) {
  const std::tuple<const char*, double, bool> cases[] = {
      {"size", 29, false},  {"size", 30, true},    {"size", 900, true},   {"size", 901, false},
      {"cols", 0, false},   {"cols", 20, true},    {"cols", 21, false},   {"hspace", 5, true},
      {"hspace", 4, false}, {"vspace", 19, false}, {"vspace", 100, true}, {"sharpen", 49, false},
  };
  for (const auto& [name, value, allowed] : cases) EXPECT_EQ(SheetValueAllowed(name, value), allowed) << name << value;
}

}  // namespace
}  // namespace lumora::thumbs
