// Error diffusion: the limit table, the per-pixel store against a literal reference,
// and the row stores against per-pixel calls, for every palette kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "imaging/core/color_mapping.h"
#include "imaging/core/color_resolution.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/fixed_palettes.h"
#include "imaging/core/pixel_graphic.h"
#include "tests/support/dither_reference.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

// The values are (i, T[i]) pairs. Each is checked at i + 255 and mirrored at 255 - i, so one list
// covers the table's negative half too.
struct TableCase {
  int limit;
  bool soft;
  std::vector<std::pair<int, int>> values;  // (i, T[i])
};

class ErrorTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(ErrorTableTest, HasTheKneeOfItsLimit) {
  const TableCase& c = GetParam();
  const std::vector<int> table = DitherErrorLimitTable(c.limit, c.soft);
  // 511 entries hold the errors -255..255, index 0 standing for -255.
  ASSERT_EQ(table.size(), 511u);
  for (auto [i, t] : c.values) {
    EXPECT_EQ(table[i + 255], t) << "T[" << i << "]";
    // The table is odd, T[-i] = -T[i], so a negative error is limited exactly like its positive
    // counterpart.
    EXPECT_EQ(table[255 - i], -t) << "T[" << -i << "]";
  }
}

// Hard tables (soft false) are the identity up to the limit and flat after it, e.g. limit 32 maps
// 100 to 32. Limit 0 yields an all-zero table, so no error is carried at all.
INSTANTIATE_TEST_SUITE_P(
    Limits, ErrorTableTest,
    ::testing::Values(
        // The default: identity to 15, i div 2 + 8 from 16 to 48, then 32.
        TableCase{32, true, {{0, 0}, {15, 15}, {16, 16}, {17, 16}, {31, 23}, {48, 32}, {49, 32}, {255, 32}}},
        TableCase{32, false, {{15, 15}, {31, 31}, {32, 32}, {100, 32}, {255, 32}}},
        TableCase{128, true, {{63, 63}, {64, 64}, {100, 82}, {191, 127}, {192, 128}, {193, 128}, {255, 128}}},
        // 255 keeps the identity beyond the knee, which stops short of 255.
        TableCase{255, true, {{126, 126}, {127, 126}, {128, 127}, {254, 190}, {255, 255}}},
        TableCase{255, false, {{1, 1}, {254, 254}, {255, 255}}},
        TableCase{2, true, {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {255, 2}}},
        TableCase{3, true, {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {255, 3}}},
        TableCase{104, true, {{51, 51}, {52, 52}, {100, 76}, {156, 104}, {157, 104}}},
        TableCase{0, true, {{0, 0}, {1, 0}, {128, 0}, {255, 0}}}));

// Each palette identity has its own automatic limit. pOptimized252Sys16 and pSource get 0, which
// by the table above means an all-zero table.
TEST(DitherLimitTest, AutomaticLimitFollowsTheIdentity) {
  const std::pair<TPaletteIdent, int> cases[] = {
      {pNone, 32},       {pTrueColor, 32},  {pUnknown, 32},      {pBlackWhite, 255}, {pSysGray4, 128},
      {pSys16, 128},     {pGray4, 128},     {pGray16, 32},       {pGray236, 3},      {pGray256, 2},
      {pSpecial125, 104}, {pSpecial216, 86}, {pSpecial252, 104}, {pOptimized252Sys16, 0}, {pSource, 0}};
  for (auto [ident, limit] : cases) EXPECT_EQ(DitherAutoErrorLimit(ident), limit) << int(ident);
}

// With the automatic limit on, the image's soft flag is ignored, so the table equals the soft 86
// table although DitherErrorLimitSoft is false.
TEST(DitherLimitTest, BeginDitherUsesAutoOrTheImageSettings) {
  TPixelGraphic image;
  image.Allocate(5, 3, 2);
  image.SetPaletteIdent(pSpecial216);
  image.DitherErrorLimitSoft = false;
  image.BeginDither();
  EXPECT_EQ(image.ColorResolutionState().ErrorLimitTable, DitherErrorLimitTable(86, true));
  // Each error row holds three ints per cell for width + 2 cells, one spare on each side: 3 * (5 +
  // 2) = 21 for this 5-pixel-wide image.
  EXPECT_EQ(image.ColorResolutionState().ErrorRows[0].size(), 3u * 7);
  image.DitherErrorLimitAuto = false;
  // Only after the automatic limit is turned off do DitherErrorLimit and DitherErrorLimitSoft
  // choose the table.
  image.DitherErrorLimit = 50;
  image.BeginDither();
  EXPECT_EQ(image.ColorResolutionState().ErrorLimitTable, DitherErrorLimitTable(50, false));
  // EndDither empties the error rows.
  image.EndDither();
  EXPECT_TRUE(image.ColorResolutionState().ErrorRows[0].empty());
}

// ---- Destinations of every palette kind ----

struct Destination {
  const char* name;
  // Passed to Allocate as it stands; the cases use 0 to 3.
  int bitCountNum;
  TPaletteIdent ident;  // pUnknown: a random palette of `entries`
  int entries;
  bool cache;
  bool weighted;
  bool grayPalette;  // random palette of grays
  // An even limit makes the table soft and an odd one hard, as Prepare shows: 60 is soft and 201
  // is hard.
  int manualLimit;   // > 0: DitherErrorLimitAuto off
};

void Prepare(TPixelGraphic& image, const Destination& d, int width, int height) {
  image.Allocate(width, height, d.bitCountNum);
  if (d.ident == pUnknown) {
    // Seeding from the entry count gives each palette size its own entries, identical for each
    // image the same destination prepares.
    std::mt19937 rng(d.entries * 7 + 1);
    image.SetPaletteCount(d.entries);
    for (int i = 0; i < d.entries; ++i) {
      const TColor c = rng() & 0xFFFFFF;
      // A gray palette copies the low byte into all three channels.
      image.SetPaletteColor(i, d.grayPalette ? RGBColor(c & 0xFF, c & 0xFF, c & 0xFF) : c);
    }
  } else if (d.ident != pTrueColor) {
    image.SetPaletteIdent(d.ident);
  }
  image.SetUsePaletteCache(d.cache);
  image.SetRGBWeighting(d.weighted);
  if (d.manualLimit > 0) {
    image.DitherErrorLimitAuto = false;
    image.DitherErrorLimit = static_cast<std::uint8_t>(d.manualLimit);
    image.DitherErrorLimitSoft = d.manualLimit % 2 == 0;
  }
}

// A 24-bit source: smooth gradients with noise, or plain noise.
void MakeSource(TPixelGraphic& source, int width, int height, bool noise, std::uint32_t seed) {
  source.Allocate(width, height, 3);
  std::mt19937 rng(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (noise) {
        source.SetPixel(x, y, rng() & 0xFFFFFF);
      } else {
        // n runs from -10 to 10; it is added to red and blue, taken from green, and clamped to
        // 0..255.
        const int n = int(rng() % 21) - 10;
        source.SetPixel(x, y, RGBColor(std::clamp(x * 255 / width + n, 0, 255), std::clamp(y * 255 / height - n, 0, 255),
                                       std::clamp((x + y) * 127 / (width + height) + 64 + n, 0, 255)));
      }
    }
}

class DitherEquivalenceTest : public ::testing::TestWithParam<Destination> {};

TEST_P(DitherEquivalenceTest, PerPixelAndRowStoresEqualTheReference) {
  const Destination& d = GetParam();
  // Narrow and wide rows: wide gray rows take the level table of stateless kernels.
  for (auto [noise, width] : {std::pair{false, 53}, std::pair{true, 53}, std::pair{false, 300}, std::pair{true, 300}}) {
    const int height = 31;
    TPixelGraphic source;
    MakeSource(source, width, height, noise, 99);

    // All four images are prepared identically and must end with identical pixels, so any
    // difference comes from the way they are stored.
    TPixelGraphic reference, perPixel, rows, splitRows;
    Prepare(reference, d, width, height);
    Prepare(perPixel, d, width, height);
    Prepare(rows, d, width, height);
    Prepare(splitRows, d, width, height);

    reference::ReferenceDither literal(reference);
    perPixel.BeginDither();
    rows.BeginDither();
    splitRows.BeginDither();
    for (int y = 0; y < height; ++y) {
      literal.NextRow();
      // Every image advances its error rows before storing the row, in step with the reference's
      // NextRow.
      perPixel.NextDitherRow();
      rows.NextDitherRow();
      splitRows.NextDitherRow();
      for (int i = 0; i < width; ++i) {
        const int x = y % 2 == 0 ? i : width - 1 - i;
        const TColor c = source.GetPixel(x, y);
        literal.Store(x, y, GetRValue(c), GetGValue(c), GetBValue(c));
        perPixel.SetRGBPixelDithered(x, y, GetRValue(c), GetGValue(c), GetBValue(c));
      }
      // The whole row is given in memory order, so the row store must walk odd rows right to left
      // itself to match the reference.
      StoreRGBRowDithered(rows, y, 0, width, source.ScanLine(y));
      // Two segments in scan order: the left part first on even rows.
      const int cut = 1 + y % (width - 1);
      const std::uint8_t* row = source.ScanLine(y);
      if (y % 2 == 0) {
        StoreRGBRowDithered(splitRows, y, 0, cut, row);
        // The source row holds three bytes per pixel, so segment cut starts 3 * cut bytes in.
        StoreRGBRowDithered(splitRows, y, cut, width - cut, row + 3 * cut);
      } else {
        StoreRGBRowDithered(splitRows, y, cut, width - cut, row + 3 * cut);
        StoreRGBRowDithered(splitRows, y, 0, cut, row);
      }
    }
    ASSERT_TRUE(test::SamePixels(reference, perPixel)) << "per-pixel store, noise " << noise;
    ASSERT_TRUE(test::SamePixels(reference, rows)) << "row store, noise " << noise;
    ASSERT_TRUE(test::SamePixels(reference, splitRows)) << "split row store, noise " << noise;
  }
}

// Without dithering, the row store must match single SetRGBPixel calls and leave the palette cache
// in the same state.
TEST_P(DitherEquivalenceTest, PlainRowStoreEqualsSetRGBPixel) {
  const Destination& d = GetParam();
  const int width = 61, height = 17;
  TPixelGraphic source;
  MakeSource(source, width, height, true, 7);
  TPixelGraphic perPixel, rows;
  Prepare(perPixel, d, width + 10, height);
  Prepare(rows, d, width + 10, height);
  for (int y = 0; y < height; ++y) {
    // Offsets that reach past both edges: the columns outside are skipped.
    const int x0 = y % 3 == 0 ? -4 : y % 3 == 1 ? 3 : 14;
    for (int i = 0; i < width; ++i) {
      const TColor c = source.GetPixel(i, y);
      perPixel.SetRGBPixel(x0 + i, y, c);
    }
    StoreRGBRow(rows, y, x0, width, source.ScanLine(y));
  }
  EXPECT_TRUE(test::SamePixels(perPixel, rows));
  // The cache learnt the same cells, so later lookups agree too.
  std::mt19937 rng(3);
  // Lookups are compared only when the image's identity is not pTrueColor.
  for (int i = 0; i < 2000 && perPixel.PaletteIdent() != pTrueColor; ++i) {
    const TColor c = rng() & 0xFFFFFF;
    ASSERT_EQ(perPixel.ColorToIndex(c), rows.ColorToIndex(c));
  }
  // The same through ColorsToIndices.
  std::vector<TColor> colors(500);
  for (TColor& c : colors) c = rng() & 0xFFFFFF;
  std::vector<std::uint32_t> indices(colors.size());
  // The batch lookup on rows must give the same index as a single lookup on perPixel for each
  // colour.
  ColorsToIndices(rows, colors.data(), static_cast<int>(colors.size()), indices.data());
  for (size_t i = 0; i < colors.size(); ++i) ASSERT_EQ(indices[i], perPixel.ColorToIndex(colors[i]));
}

// The scan-order store reads odd source rows right to left, just as perPixel visits them, and it
// is checked against a 59-wide destination so x0 = 9 drops three pixels at the right edge.
TEST_P(DitherEquivalenceTest, ScanOrderRowStoreEqualsSetRGBPixelInSerpentineOrder) {
  const Destination& d = GetParam();
  const int width = 53, height = 15;
  TPixelGraphic source;
  MakeSource(source, width, height, true, 11);
  TPixelGraphic perPixel, rows;
  Prepare(perPixel, d, width + 6, height);
  Prepare(rows, d, width + 6, height);
  for (int y = 0; y < height; ++y) {
    const int x0 = y % 3 == 0 ? -3 : y % 3 == 1 ? 2 : 9;
    for (int k = 0; k < width; ++k) {
      const int i = y % 2 == 0 ? k : width - 1 - k;
      perPixel.SetRGBPixel(x0 + i, y, source.GetPixel(i, y));
    }
    StoreRGBRowInScanOrder(rows, y, x0, width, source.ScanLine(y));
  }
  EXPECT_TRUE(test::SamePixels(perPixel, rows));
  std::mt19937 rng(5);  // the cache learnt the same cells in the same order
  for (int i = 0; i < 2000 && perPixel.PaletteIdent() != pTrueColor; ++i) {
    const TColor c = rng() & 0xFFFFFF;
    ASSERT_EQ(perPixel.ColorToIndex(c), rows.ColorToIndex(c));
  }
}

// The list spans every Allocate argument 0 to 3, fixed and random palettes, cached and exhaustive
// lookup, and manual soft and hard limits.
INSTANTIATE_TEST_SUITE_P(
    Palettes, DitherEquivalenceTest,
    ::testing::Values(Destination{"BlackWhite", 0, pBlackWhite, 0, true, true, false, 0},
                      Destination{"TwoRandom", 0, pUnknown, 2, true, true, false, 0},
                      Destination{"SysGray4", 1, pSysGray4, 0, true, true, false, 0},
                      Destination{"Sys16", 1, pSys16, 0, true, true, false, 0},
                      Destination{"Gray4", 1, pGray4, 0, true, false, false, 0},
                      Destination{"Gray16", 1, pGray16, 0, true, true, false, 0},
                      Destination{"Random16", 1, pUnknown, 16, true, true, false, 0},
                      Destination{"Gray236", 2, pGray236, 0, true, true, false, 0},
                      Destination{"Gray256", 2, pGray256, 0, true, false, false, 0},
                      Destination{"Special125", 2, pSpecial125, 0, true, true, false, 0},
                      Destination{"Special216", 2, pSpecial216, 0, true, true, false, 0},
                      Destination{"Special252", 2, pSpecial252, 0, true, true, false, 0},
                      Destination{"Random256Cached", 2, pUnknown, 256, true, true, false, 0},
                      Destination{"Random200Exhaustive", 2, pUnknown, 200, false, true, false, 0},
                      Destination{"RandomGrays40", 2, pUnknown, 40, true, true, true, 0},
                      Destination{"Random100Limit60Soft", 2, pUnknown, 100, true, true, false, 60},
                      Destination{"Sys16Limit201Hard", 1, pSys16, 0, true, false, false, 201},
                      Destination{"TrueColorDestination", 3, pTrueColor, 0, true, true, false, 0},
                      Destination{"IndexedWithoutPalette", 2, pTrueColor, 0, true, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DitherTest, HandComputedFirstRowIntoBlackAndWhite) {
  // Black and white is a gray palette: the error runs in the green channel. Gray 100
  // (lum 300) is black; its error 100 x 7/16 = 43.75 rounds to 44, so the next pixel is
  // 144 (white, error -111); -111 x 7/16 = -48.56 rounds to -49, giving 51 (black).
  TPixelGraphic image;
  image.Allocate(3, 2, 0);
  image.SetPaletteIdent(pBlackWhite);
  image.BeginDither();
  image.NextDitherRow();
  for (int x = 0; x < 3; ++x) image.SetRGBPixelDithered(x, 0, 100, 100, 100);
  EXPECT_EQ(image.GetPixel(0, 0), 0u);
  EXPECT_EQ(image.GetPixel(1, 0), 1u);
  EXPECT_EQ(image.GetPixel(2, 0), 0u);
  // Cells start at -1, three ints per cell. The stored sums are the 3, 5 and 1 weights of
  // Floyd–Steinberg, not yet divided by 16.
  const int* next = image.ColorResolutionState().NextErrors();
  const int green = 1;
  EXPECT_EQ(next[3 * 0 + green], 3 * 100);                         // cell -1
  EXPECT_EQ(next[3 * 1 + green], 5 * 100 + 3 * -111);              // cell 0
  EXPECT_EQ(next[3 * 2 + green], 1 * 100 + 5 * -111 + 3 * 51);     // cell 1
  EXPECT_EQ(next[3 * 3 + green], 1 * -111 + 5 * 51);               // cell 2
  // Cell 3 lies one past the right edge of the 3-pixel row and only collects the spill.
  EXPECT_EQ(next[3 * 4 + green], 1 * 51);                          // cell 3, the spare one
  // Red stays zero, because a gray palette carries the error in the green channel only.
  EXPECT_EQ(next[3 * 2 + 0], 0);
}

TEST(DitherTest, FlatHalfGrayIntoBlackAndWhiteIsHalfBlack) {
  const int width = 64, height = 64;
  for (bool dither : {true, false}) {
    TPixelGraphic source, target;
    source.Allocate(width, height, 3);
    source.FillColor = RGBColor(128, 128, 128);
    source.Clear();
    target.Allocate(width, height, 0);
    target.SetPaletteIdent(pBlackWhite);
    target.Dither = dither;
    // The stretch honours the target's Dither flag, which is what splits the two runs of this
    // loop.
    target.StretchFrom(source);
    int black = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) black += target.GetPixel(x, y) == 0;
    if (dither) {
      // Dithered, a flat 128 must turn 40 to 60 percent of the pixels black.
      EXPECT_GT(black, width * height * 2 / 5);
      EXPECT_LT(black, width * height * 3 / 5);
    } else {
      EXPECT_EQ(black, 0);  // lum 384 is white
    }
  }
}

TEST(DitherTest, Gray256AddsAtMostTwoSteps) {
  const int width = 40, height = 40;
  TPixelGraphic source, target;
  MakeSource(source, width, height, true, 11);
  target.Allocate(width, height, 2);
  target.SetPaletteIdent(pGray256);
  target.BeginDither();
  int largest = 0;
  for (int y = 0; y < height; ++y) {
    target.NextDitherRow();
    StoreRGBRowDithered(target, y, 0, width, source.ScanLine(y));
    for (int x = 0; x < width; ++x) {
      const TColor c = source.GetPixel(x, y);
      // The weights sum to 3000, so a gray v maps to level v, e.g. gray 100 gives 3000 * 100 /
      // 1000 / 3 = 100.
      const int level = (897 * GetRValue(c) + 1761 * GetGValue(c) + 342 * GetBValue(c)) / 1000 / 3;
      largest = std::max(largest, std::abs(int(target.GetPixel(x, y)) - level));
    }
  }
  // 256 grays hold every level of the gray variant exactly, so no error arises at all;
  // the automatic limit would cap it at 2.
  EXPECT_LE(largest, 2);
  // T[100] is 2, so the automatic table for pGray256 caps every carried error at 2.
  EXPECT_EQ(target.ColorResolutionState().ErrorLimitTable[255 + 100], 2);
}

TEST(DitherTest, StoresOutsideTheImageAreIgnoredOrRaise) {
  TPixelGraphic image;
  image.Allocate(4, 2, 2);
  image.SetPaletteIdent(pGray256);
  image.BeginDither();
  image.NextDitherRow();
  // x = -1, x = 4 and y = 2 each lie outside the 4 by 2 image; these stores must leave both error
  // rows at zero.
  image.SetRGBPixelDithered(-1, 0, 200, 200, 200);
  image.SetRGBPixelDithered(4, 0, 200, 200, 200);
  image.SetRGBPixelDithered(0, 2, 200, 200, 200);
  for (int v : image.ColorResolutionState().ErrorRows[0]) EXPECT_EQ(v, 0);
  for (int v : image.ColorResolutionState().ErrorRows[1]) EXPECT_EQ(v, 0);
  const std::uint8_t bgr[3] = {1, 2, 3};
  // A row below the image, a segment starting at the right edge, and a row above the image are all
  // skipped without raising.
  StoreRGBRowDithered(image, 5, 0, 1, bgr);
  StoreRGBRowDithered(image, 0, 4, 1, bgr);
  StoreRGBRow(image, -1, 0, 1, bgr);
  image.RangeCheck = true;
  // Once RangeCheck is on, the same out-of-range store throws instead of being ignored.
  EXPECT_THROW(image.SetRGBPixelDithered(4, 0, 1, 1, 1), EPGXYIndexOutOfRange);
}

TEST(DitherTest, RowStoreWithoutPaletteRaisesBeforeStoring) {
  TPixelGraphic image;
  image.Allocate(3, 1, 2);
  image.SetPaletteIdent(pGray16);
  // A palette of zero entries makes both row stores throw EPGNoPalette.
  image.SetPaletteCount(0);
  image.FillColor = 9;
  image.Clear();
  const std::uint8_t bgr[9] = {};
  EXPECT_THROW(StoreRGBRow(image, 0, 0, 3, bgr), EPGNoPalette);
  EXPECT_THROW(StoreRGBRowDithered(image, 0, 0, 3, bgr), EPGNoPalette);
  // The fill value 9 survives, so the check happens before any pixel is written.
  for (int x = 0; x < 3; ++x) EXPECT_EQ(image.GetPixel(x, 0), 9u);
}

}  // namespace
}  // namespace lumora
