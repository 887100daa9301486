// The colour-resolution conversion over bit depths, palette choices, dithering and
// weighting, against a picture built literally: the palette made on its own, then each
// pixel stored one at a time (the literal error diffusion, or the nearest entry), or
// moved as it is where the palette is the source's.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "imaging/core/color_conversion.h"
#include "imaging/core/color_resolution.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/fixed_palettes.h"
#include "tests/support/dither_reference.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

// Each kind sets the storage passed to Allocate (3, 2 or 1) and the palette, which decides the
// path a case takes through BuildExpected: a copy of the indices, the literal dither, or a
// nearest-entry lookup.
enum class TSource { kGradient24, kRandom8, kGray4Bit };

// Smooth colour gradients with some noise (dithering shows on them), a random 8-bit
// palette picture, or a 4-bit picture with the sixteen grays.
void MakeSource(TPixelGraphic& source, TSource kind) {
  // The fixed size and seed 5 rebuild the same source on every call, so the expected and converted
  // pictures always start from identical input.
  constexpr int kWidth = 37, kHeight = 23;
  std::mt19937 rng(5);
  switch (kind) {
    case TSource::kGradient24:
      source.Allocate(kWidth, kHeight, 3);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          // rng() % 15 gives 0..14, so n runs from -7 to 7. It is added to red and blue and taken
          // from green before clamping, e.g. x = 36 gives 36 * 255 / 37 = 248, and n = 7 lifts red
          // to 255.
          const int n = int(rng() % 15) - 7;
          source.SetPixel(x, y,
                          RGBColor(std::clamp(x * 255 / kWidth + n, 0, 255), std::clamp(y * 255 / kHeight - n, 0, 255),
                                   std::clamp((x + y) * 100 / (kWidth + kHeight) + 90 + n, 0, 255)));
        }
      break;
    case TSource::kRandom8:
      source.Allocate(kWidth, kHeight, 2);
      // The pixel indices below are rng() % 200, i.e. 0..199, so each one falls within the 200
      // entries requested here.
      test::SetRandomPalette(source, 200, 17);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) source.SetPixel(x, y, rng() % 200);
      // The identity is determined only after the palette is in place, so it reflects the random
      // entries and not a fixed palette.
      source.DeterminePaletteIdent();
      break;
    case TSource::kGray4Bit:
      source.Allocate(kWidth, kHeight, 1);
      source.SetPaletteIdent(pGray16);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) source.SetPixel(x, y, (x + 3 * y) % 16);
      source.DeterminePaletteIdent();
      break;
  }
}

// The expected picture: its palette made apart from the conversion, its pixels stored
// one by one in the order the diffusion walks (serpentine rows).
void BuildExpected(TPixelGraphic& expected, const TPixelGraphic& source, const TColorConversion& c) {
  // A 24-bit target gets no palette; every palette choice below applies only to indexed targets.
  expected.Allocate(source.Width(), source.Height(), TPixelGraphic::BitCountToNum(c.BitCount));
  if (c.BitCount != 24) {
    switch (c.Palette) {
      case TPaletteChoice::kFixed: expected.SetPaletteIdent(c.FixedPalette); break;
      // The optimised palette is computed from the source here, apart from the conversion, so a
      // wrong palette inside the conversion shows up as a palette mismatch.
      case TPaletteChoice::kOptimized: OptimizePalette(expected, source, c.OptimizedCount, c.WithSystemColors); break;
      case TPaletteChoice::kSource: expected.CopyPalette(source); break;
    }
  }
  // Weighting is set before any ColorToIndex or dither store, so the nearest-entry search uses the
  // same colour distance as the conversion.
  expected.SetRGBWeighting(c.RGBWeighting);
  // The same format with the same palette: the indices move as they are.
  if (expected.BitCount() == source.BitCount() && expected.PaletteColors() == source.PaletteColors()) {
    for (int y = 0; y < source.Height(); ++y)
      for (int x = 0; x < source.Width(); ++x) expected.SetPixel(x, y, source.GetPixel(x, y));
    return;
  }
  // The reference writes into expected. NextRow is called once per row before that row's stores,
  // which mirrors the order BeginDither and NextDitherRow need.
  reference::ReferenceDither literal(expected);
  for (int y = 0; y < source.Height(); ++y) {
    literal.NextRow();
    for (int i = 0; i < source.Width(); ++i) {
      // Even rows run left to right and odd rows right to left, e.g. on row 1 with width 37, i = 0
      // visits x = 36.
      const int x = y % 2 == 0 ? i : source.Width() - 1 - i;
      const TColor color = source.GetRGBPixel(x, y);
      // The error is diffused only into an indexed target with Dither on; true colour and
      // undithered targets take the nearest entry for each pixel on its own.
      if (c.BitCount != 24 && c.Dither) literal.Store(x, y, GetRValue(color), GetGValue(color), GetBValue(color));
      else expected.SetPixel(x, y, expected.ColorToIndex(color));
    }
  }
}

// One parameterised case: identAfter is the palette identity the converted picture must report,
// pUnknown where the palette is optimised or random.
struct TConversionCase {
  const char* name;
  TSource source;
  TColorConversion conversion;
  TPaletteIdent identAfter;
};

// Takes c by value and overrides only the two flags; weighting stays true unless a case passes
// false, as Gray16Unweighted does.
TColorConversion With(TColorConversion c, bool dither, bool weighting = true) {
  c.Dither = dither;
  c.RGBWeighting = weighting;
  return c;
}

// Starts from the defaults OptimizedPaletteConversion gives for the bit count, then replaces the
// entry count and the system-colour flag, e.g. Colors40Plain asks for 40 entries without system
// colours.
TColorConversion Optimized(int bitCount, int count, bool withSystemColors) {
  TColorConversion c = OptimizedPaletteConversion(bitCount);
  c.OptimizedCount = count;
  c.WithSystemColors = withSystemColors;
  return c;
}

// Each name becomes the test's name through the generator given to INSTANTIATE_TEST_SUITE_P.
// IndexedToTrueColor uses a default-constructed conversion, so its bit count and the pTrueColor
// identity come from those defaults.
const TConversionCase kCases[] = {
    {"BlackWhiteDithered", TSource::kGradient24, With(FixedPaletteConversion(1, pBlackWhite), true), pBlackWhite},
    {"BlackWhitePlain", TSource::kGradient24, With(FixedPaletteConversion(1, pBlackWhite), false), pBlackWhite},
    {"TwoColorsDithered", TSource::kGradient24, With(OptimizedPaletteConversion(1), true), pUnknown},
    {"Gray16Dithered", TSource::kGradient24, With(FixedPaletteConversion(4, pGray16), true), pGray16},
    {"Gray16Unweighted", TSource::kGradient24, With(FixedPaletteConversion(4, pGray16), true, false), pGray16},
    {"Sys16Plain", TSource::kGradient24, With(FixedPaletteConversion(4, pSys16), false), pSys16},
    {"Colors16Dithered", TSource::kGradient24, With(OptimizedPaletteConversion(4), true), pUnknown},
    {"Gray256Dithered", TSource::kGradient24, With(FixedPaletteConversion(8, pGray256), true), pGray256},
    {"Special252Dithered", TSource::kGradient24, With(FixedPaletteConversion(8, pSpecial252), true), pSpecial252},
    {"Colors252Sys16Dithered", TSource::kGradient24, With(OptimizedPaletteConversion(8), true), pUnknown},
    {"Colors40Plain", TSource::kGradient24, With(Optimized(8, 40, false), false), pUnknown},
    {"Gray4In8Bits", TSource::kGradient24, With(FixedPaletteConversion(8, pGray4), true), pGray4},
    {"IndexedToSys16", TSource::kRandom8, With(FixedPaletteConversion(4, pSys16), true), pSys16},
    {"IndexedToOptimized", TSource::kRandom8, With(Optimized(8, 64, true), true), pUnknown},
    {"IndexedKeepsItsPalette", TSource::kRandom8, With(RequestedPaletteConversion(8, pSource), true), pUnknown},
    {"IndexedToTrueColor", TSource::kRandom8, With(TColorConversion{}, true), pTrueColor},
    {"GraysToBlackWhite", TSource::kGray4Bit, With(FixedPaletteConversion(1, pBlackWhite), true), pBlackWhite},
    {"GraysTo8BitGrays", TSource::kGray4Bit, With(RequestedPaletteConversion(8, pSource), false), pGray16},
};

class ColorConversionTest : public ::testing::TestWithParam<TConversionCase> {};

TEST_P(ColorConversionTest, EqualsThePictureBuiltPixelByPixel) {
  const TConversionCase& c = GetParam();
  TPixelGraphic source;
  MakeSource(source, c.source);
  TPixelGraphic expected;
  BuildExpected(expected, source, c.conversion);

  const auto converted = ConvertColorResolution(source, c.conversion);
  // ASSERT stops the test here, because palette and pixel comparisons against an expected picture
  // of another format would only add noise.
  ASSERT_EQ(converted->BitCount(), c.conversion.BitCount);
  EXPECT_EQ(converted->PaletteColors(), expected.PaletteColors());
  EXPECT_TRUE(test::SamePixels(*converted, expected));
  EXPECT_EQ(converted->PaletteIdent(), c.identAfter);
  // Dither and weighting must both be carried onto the result, not just used during the
  // conversion.
  EXPECT_EQ(converted->Dither, c.conversion.Dither);
  EXPECT_EQ(converted->RGBWeighting(), c.conversion.RGBWeighting);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorConversionTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColorConversionChoices, FormatsAndRequestsNameTheirPalettes) {
  struct TRow {
    TColorConversion conversion;
    int bits;
    TPaletteChoice palette;
    int count;  // optimised colours, or -1
    bool system;
    TPaletteIdent fixed;
  };
  // A count of -1 marks rows whose optimised count and system flag are not checked; only kFixed
  // rows check the fixed identity.
  const TRow rows[] = {
      {OptimizedPaletteConversion(1), 1, TPaletteChoice::kOptimized, 2, false, pNone},
      {OptimizedPaletteConversion(4), 4, TPaletteChoice::kOptimized, 16, false, pNone},
      {OptimizedPaletteConversion(8), 8, TPaletteChoice::kOptimized, 252, true, pNone},
      {FixedPaletteConversion(4, pGray16), 4, TPaletteChoice::kFixed, -1, false, pGray16},
      {RequestedPaletteConversion(8, pOptimized252Sys16), 8, TPaletteChoice::kOptimized, 252, true, pNone},
      {RequestedPaletteConversion(8, pSource), 8, TPaletteChoice::kSource, -1, false, pNone},
      {RequestedPaletteConversion(4, pSys16), 4, TPaletteChoice::kFixed, -1, false, pSys16},
  };
  for (const TRow& r : rows) {
    // Tags failures with bits * 1000 + count, e.g. 8252 for the 8-bit optimised row and 3999 for a
    // 4-bit row with count -1.
    SCOPED_TRACE(r.bits * 1000 + r.count);
    EXPECT_EQ(r.conversion.BitCount, r.bits);
    EXPECT_EQ(r.conversion.Palette, r.palette);
    if (r.count >= 0) {
      EXPECT_EQ(r.conversion.OptimizedCount, r.count);
      EXPECT_EQ(r.conversion.WithSystemColors, r.system);
    }
    if (r.palette == TPaletteChoice::kFixed) {
      EXPECT_EQ(r.conversion.FixedPalette, r.fixed);
    }
  }
}

// The region is a 30 by 20 window at (41, 17) of the same 90 by 60 scaled picture, covering
// columns 41..70 and rows 17..36. Each of its pixels must match that part of the full conversion
// exactly.
TEST(ColorConversionGeometry, ARegionOfTheScaledPictureEqualsThatPartOfTheWhole) {
  TPixelGraphic source;
  MakeSource(source, TSource::kGradient24);
  TColorConversion whole;
  whole.Width = 90;
  whole.Height = 60;
  const auto full = ConvertColorResolution(source, whole);
  TColorConversion part = whole;
  part.Width = 30;
  part.Height = 20;
  part.ScaledWidth = 90;
  part.ScaledHeight = 60;
  part.Left = 41;
  part.Top = 17;
  const auto region = ConvertColorResolution(source, part);
  ASSERT_EQ(region->Width(), 30);
  ASSERT_EQ(region->Height(), 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(region->GetPixel(x, y), full->GetPixel(41 + x, 17 + y)) << x << "," << y;
}

// With MapPaletteOnce, every pixel must equal the result's nearest entry for that exact source
// colour, so no diffused error may shift any index.
TEST(ColorConversionGeometry, MappingThePaletteOnceStoresEachEntrysNearestColour) {
  TPixelGraphic source;
  MakeSource(source, TSource::kRandom8);
  TColorConversion c = RequestedPaletteConversion(8, pOptimized252Sys16);
  c.MapPaletteOnce = true;
  const auto mapped = ConvertColorResolution(source, c);
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x)
      ASSERT_EQ(mapped->GetPixel(x, y), mapped->ColorToIndex(source.GetRGBPixel(x, y))) << x << "," << y;
}

// A 200000 by 200000 result throws EPixelGraphic. With TinyWhenTooLarge set, the same request
// yields a 1 by 1 picture instead.
TEST(ColorConversionGeometry, ATooLargeResultIsRefusedOrMadeTiny) {
  TPixelGraphic source;
  MakeSource(source, TSource::kGradient24);
  TColorConversion c;
  c.Width = 200000;
  c.Height = 200000;
  EXPECT_THROW(ConvertColorResolution(source, c), EPixelGraphic);
  c.TinyWhenTooLarge = true;
  const auto tiny = ConvertColorResolution(source, c);
  EXPECT_EQ(tiny->Width(), 1);
  EXPECT_EQ(tiny->Height(), 1);
}

// Checks both handlers and the gamma. The palette handler must fire exactly once for an optimised
// palette and never for the fixed pGray256.
TEST(ColorConversionProgress, ReportsThroughTheGivenHandlersAndKeepsGamma) {
  TPixelGraphic source;
  MakeSource(source, TSource::kGradient24);
  source.Gamma = 1.8;
  int steps = 0, optimized = 0;
  TConversionProgress progress;
  progress.OnProgress = [&](TPixelGraphic&, int, int, bool&) { ++steps; };
  progress.OnPaletteOptimized = [&] { ++optimized; };
  const auto converted = ConvertColorResolution(source, OptimizedPaletteConversion(8), progress);
  EXPECT_GT(steps, source.Height());  // the palette's count and the pixels' rows
  EXPECT_EQ(optimized, 1);
  // The source's gamma of 1.8 must reach the converted picture.
  EXPECT_DOUBLE_EQ(converted->Gamma, 1.8);
  optimized = 0;
  ConvertColorResolution(source, FixedPaletteConversion(8, pGray256), progress);
  EXPECT_EQ(optimized, 0);
}

}  // namespace
}  // namespace lumora
