// Thumbnail tiles: the reduced size (exact integer arithmetic, never zero), the place on
// the tile (centred across, top-aligned) and the pale yellow around it.
#include <gtest/gtest.h>

#include <array>

#include "imaging/processing/thumbnail_tile.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

constexpr TColor kRed = 0x000000FF, kBlue = 0x00FF0000;

TEST(ThumbnailTileTest, FitKeepsSmallPicturesAndScalesTheLongerSide) {
  struct Case {
    int w, h, box;
    TThumbnailSize fit;
  } cases[] = {
      {200, 100, 64, {64, 32}},  {50, 40, 64, {50, 40}},       {100, 200, 64, {32, 64}}, {64, 40, 64, {64, 40}},
      {63, 63, 64, {63, 63}},    {64, 64, 64, {64, 64}},       {1000, 3, 64, {64, 1}},   {3, 1000, 64, {1, 64}},
      {300, 87, 200, {200, 58}},  // 87 / 300 x 200 in doubles is 57.99...
      {400, 58, 800, {400, 58}}, {3000, 2000, 128, {128, 85}}, {0, 10, 64, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitThumbnail(c.w, c.h, c.box), c.fit) << c.w << "x" << c.h << " in " << c.box;
}

// The tile's pixel at (x, y) as blue, green, red bytes.
std::array<int, 3> Bgr(const TPixelGraphic& tile, int x, int y) {
  const std::uint8_t* p = tile.ScanLine(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

TEST(ThumbnailTileTest, PictureSitsCentredAcrossAndAtTheTopOnPaleYellow) {
  const std::array<int, 3> yellow = {230, 255, 254}, red = {0, 0, 255}, blue = {255, 0, 0};
  struct Case {
    int w, h;
    TColor colour;
    std::array<int, 3> bgr;
    int left, width, height;
  } cases[] = {
      {200, 100, kRed, red, 0, 64, 32},
      {50, 40, kBlue, blue, 7, 50, 40},
      {100, 200, kRed, red, 16, 32, 64},
      {1000, 3, kBlue, blue, 0, 64, 1},
  };
  for (const Case& c : cases) {
    TPixelGraphic picture;
    test::Uniform(picture, c.w, c.h, c.colour);
    const auto tile = MakeThumbnailTile(picture, c.w, c.h);
    ASSERT_EQ(tile->Width(), 64);
    ASSERT_EQ(tile->Height(), 64);
    ASSERT_EQ(tile->BitCount(), 24);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool inside = x >= c.left && x < c.left + c.width && y < c.height;
        ASSERT_EQ(Bgr(*tile, x, y), inside ? c.bgr : yellow) << c.w << "x" << c.h << " at " << x << "," << y;
      }
  }
}

TEST(ThumbnailTileTest, SizeComesFromTheRealPictureNotTheDecodedOne) {
  // A JPEG decoded at 1/8 of 1001 x 500 is 126 x 63; its tile is laid out as 1001 x 500.
  TPixelGraphic decoded;
  test::Uniform(decoded, 126, 63, kRed);
  const auto tile = MakeThumbnailTile(decoded, 1001, 500, {.Size = 64});
  // 500 x 64 / 1001 = 31.97: 31 rows, where the decoded size would give 32.
  EXPECT_EQ(Bgr(*tile, 10, 30)[2], 255);
  EXPECT_EQ(Bgr(*tile, 10, 31)[0], 230);
}

TEST(ThumbnailTileTest, IndexedPicturesGiveTheirColours) {
  TPixelGraphic picture;
  picture.Allocate(80, 40, 2);
  picture.SetPaletteCount(256);
  picture.SetPaletteColor(7, kBlue);
  picture.SetFillColor(kBlue);
  picture.Clear();
  const auto tile = MakeThumbnailTile(picture, 80, 40, {.Size = 32, .Background = 0});
  EXPECT_EQ(Bgr(*tile, 0, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(Bgr(*tile, 31, 15), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(Bgr(*tile, 0, 16), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace lumora
