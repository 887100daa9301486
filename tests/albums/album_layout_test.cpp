/*
 * Checks the album page geometry: how CellGrid splits the area inside the margins into equal
 * cells, how FittedPicture scales and centres a picture inside a cell's border, the work image
 * size per resampling quality, where captions go under or inside a picture, and how entries map to
 * pages and slots. Results are compared as exact integer rectangles, so every rounding choice
 * shows in the expected numbers.
 */
#include "albums/album_layout.h"

#include <gtest/gtest.h>

namespace lumora::albums {
namespace {

// A Letter sheet at 600 pixels per inch with margins of one inch.
constexpr TAlbumPage kLetter{};

TEST(AlbumLayout, LetterGridOfTwoByThreeHasCellsOf1950By1800) {
  // The rows come before the columns: the 3900 x 5400 area inside the margins gives three rows of
  // 1800 and two columns of 1950.
  const auto cells = CellGrid(kLetter, 3, 2);
  ASSERT_EQ(cells.size(), 6u);
  for (const TCellRect& c : cells) {
    EXPECT_EQ(c.Width(), 1950);
    EXPECT_EQ(c.Height(), 1800);
  }
  // Row by row from the top-left margin corner.
  EXPECT_EQ(cells[0], (TCellRect{600, 600, 2550, 2400}));
  EXPECT_EQ(cells[1], (TCellRect{2550, 600, 4500, 2400}));
  EXPECT_EQ(cells[2], (TCellRect{600, 2400, 2550, 4200}));
  EXPECT_EQ(cells[5], (TCellRect{2550, 4200, 4500, 6000}));
}

TEST(AlbumLayout, GridCellsTruncateAndMarginsUseTheirOwnAxis) {
  // 300 x 200 dpi, margins converted per axis: 0.5 inch = 150 left/right, 100 top/bottom.
  const TAlbumPage page{300, 200, 2550, 2200, 150, 100, 150, 100};
  const auto cells = CellGrid(page, 6, 6);
  ASSERT_EQ(cells.size(), 36u);
  EXPECT_EQ(cells[0], (TCellRect{150, 100, 525, 433}));  // 2250 div 6 = 375, 2000 div 6 = 333
  EXPECT_EQ(cells[35], (TCellRect{150 + 375 * 5, 100 + 333 * 5, 150 + 375 * 6, 100 + 333 * 6}));
  // Margins of 600 on each side of a 1000-pixel page leave negative room, so the grid is empty
  // rather than holding zero-sized cells.
  EXPECT_TRUE(CellGrid(TAlbumPage{600, 600, 1000, 1000, 600, 600, 600, 600}, 1, 1).empty());
}

struct FitCase {
  const char* label;
  int pictureWidth, pictureHeight, border;
  std::optional<TCellRect> expected;
};

class AlbumFit : public testing::TestWithParam<FitCase> {};

TEST_P(AlbumFit, PictureInCell) {
  const FitCase& c = GetParam();
  const TCellRect cell{600, 600, 2550, 2400};
  EXPECT_EQ(FittedPicture(cell, c.border, c.pictureWidth, c.pictureHeight), c.expected);
}

// The cell is 1950 x 1800, so a border of 100 leaves 1750 x 1600. Pictures are scaled up as well
// as down, as the 500 x 500 square filling 1600 x 1600 shows, and a border of 975 leaves zero
// width.
INSTANTIATE_TEST_SUITE_P(Table, AlbumFit,
                         testing::Values(
                             // 3:2 landscape: 1750 wide, Round(2/3 * 1750) = 1167 high, centred.
                             FitCase{"landscape_3_2", 3000, 2000, 100, TCellRect{700, 916, 2450, 2083}},
                             // 2:3 portrait: 1600 high, Round(1600 / 1.5) = 1067 wide.
                             FitCase{"portrait_2_3", 2000, 3000, 100, TCellRect{1041, 700, 2108, 2300}},
                             FitCase{"square", 500, 500, 100, TCellRect{775, 700, 2375, 2300}},
                             FitCase{"one_by_thousand", 1, 1000, 10, TCellRect{1574, 610, 1576, 2390}},
                             FitCase{"border_eats_the_cell", 3000, 2000, 975, std::nullopt},
                             FitCase{"empty_picture", 0, 200, 100, std::nullopt}),
                         [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.label); });

// 5400 pixels between the side margins divided by six columns gives 900, less than the 1000 that
// two borders of 500 take.
TEST(AlbumLayout, BorderOf500WithSixColumnsOnLandscapeLeavesNoRoom) {
  const TAlbumPage landscape{600, 600, 6600, 5100, 600, 600, 600, 600};
  const auto cells = CellGrid(landscape, 6, 6);
  ASSERT_EQ(cells[0].Width(), 900);
  EXPECT_FALSE(FittedPicture(cells[0], 500, 640, 480));
}

TEST(AlbumLayout, WorkImageSizePerQuality) {
  const TCellRect landscape{700, 916, 2450, 2083};  // 1750 x 1167
  // The three qualities resample at 240, 200 and 160 dpi: 1750 × 240 / 600 = 700 and 1167 × 240 /
  // 600 = 466.8, truncated to 466.
  EXPECT_EQ(WorkImageSize(landscape, 600, 600, ResamplingDpi(TResizeQuality::Best)), (TPixelSize{700, 466}));
  EXPECT_EQ(WorkImageSize(landscape, 600, 600, ResamplingDpi(TResizeQuality::Better)), (TPixelSize{583, 389}));
  EXPECT_EQ(WorkImageSize(landscape, 600, 600, ResamplingDpi(TResizeQuality::Good)), (TPixelSize{466, 311}));
  // Exact where floating point gives one less: 87 / 300 * 200 is 58.
  EXPECT_EQ(WorkImageSize(TCellRect{0, 0, 87, 87}, 300, 300, 200), (TPixelSize{58, 58}));
  // Never below one pixel.
  EXPECT_EQ(WorkImageSize(TCellRect{0, 0, 1, 2}, 600, 600, 160), (TPixelSize{1, 1}));
  EXPECT_FALSE(PreciseResampling(TResizeQuality::Good));
  EXPECT_TRUE(PreciseResampling(TResizeQuality::Best));
}

TEST(AlbumLayout, CaptionUnderThePicture) {
  // The caption's top sits one and a half text heights above the cell bottom: 2400 − 112 = 2288.
  const TCellRect cell{600, 600, 2550, 2400};
  // Centre 1575 less half of 301; 1.5 * 75 = 112.5 rounds to the even 112.
  EXPECT_EQ(CaptionUnderPosition(cell, 301, 75), (TPagePoint{1425, 2288}));
  EXPECT_EQ(CaptionUnderPosition(cell, 300, 77), (TPagePoint{1425, 2284}));  // 115.5 -> 116
}

TEST(AlbumLayout, EmbeddedCaptionBoxAtEachPosition) {
  struct Case {
    TEmbeddedPosition position;
    TCellRect box;
  };
  // A 700 x 466 work image and a text of 200 x 30: a band of 210 x 40.
  const Case cases[] = {
      {TEmbeddedPosition::TopLeft, {10, 10, 220, 50}},    {TEmbeddedPosition::BottomLeft, {10, 416, 220, 456}},
      {TEmbeddedPosition::TopCenter, {245, 10, 455, 50}}, {TEmbeddedPosition::BottomCenter, {245, 416, 455, 456}},
      {TEmbeddedPosition::TopRight, {480, 10, 690, 50}},  {TEmbeddedPosition::BottomRight, {480, 416, 690, 456}}};
  // The band is the text plus 10 on each axis, inset 10 from the picture edges: centred at (700 −
  // 210) / 2 = 245 and right-aligned at 700 − 10 − 210 = 480.
  for (const Case& c : cases) EXPECT_EQ(EmbeddedCaptionBox(700, 466, 200, 30, c.position), c.box) << int(c.position);
  // A text wider than the picture keeps its band inside it; a tiny picture has none.
  EXPECT_EQ(EmbeddedCaptionBox(100, 60, 400, 30, TEmbeddedPosition::BottomCenter), (TCellRect{10, 10, 90, 50}));
  // A 20-pixel-wide picture has nothing left inside its two insets of 10, so there is no box.
  EXPECT_FALSE(EmbeddedCaptionBox(20, 466, 10, 10, TEmbeddedPosition::TopLeft));
  // The embedded caption size grows with the resampling dpi found above for Best, Better and Good.
  EXPECT_EQ(EmbeddedCaptionPoints(240), 20);
  EXPECT_EQ(EmbeddedCaptionPoints(200), 17);
  EXPECT_EQ(EmbeddedCaptionPoints(160), 13);
}

TEST(AlbumLayout, ThirteenEntriesOnTwoByThreeFillPagesOfSixSixAndOne) {
  std::vector<int> perPage(3, 0);
  // The page is the index divided by the number per sheet and the slot is the remainder, so entry
  // 12 at six per page is page 2, slot 0.
  for (int i = 0; i < 13; ++i) ++perPage.at(std::size_t(SlotOf(i, 6).Page));
  EXPECT_EQ(perPage, (std::vector<int>{6, 6, 1}));
  EXPECT_EQ(SlotOf(12, 6), (TEntrySlot{2, 0}));
  EXPECT_EQ(SlotOf(5, 6), (TEntrySlot{0, 5}));
  EXPECT_EQ(PageCountFor(13, 6), 3);
  EXPECT_EQ(PageCountFor(12, 6), 2);
  // An empty album still counts one page.
  EXPECT_EQ(PageCountFor(0, 6), 1);
  EXPECT_EQ(PageCountFor(36, 36), 1);
}

}  // namespace
}  // namespace lumora::albums
