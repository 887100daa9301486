// Frames and decorations: the gradient frame's defining pixels and its row-wise version
// against the literal one, the drop shadow's size, the bevel's rings, the rectangle and
// line rules of the drawing helpers; and every effect of the registry on degenerate
// pictures and with hostile values.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <tuple>

#include "imaging/processing/effect_names.h"
#include "imaging/processing/effect_registry.h"
#include "imaging/processing/frames.h"
#include "imaging/processing/parallel_rows.h"
#include "imaging/processing/raster.h"
#include "tests/support/effects_reference.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

const TColor kWhite = RGBColor(255, 255, 255);

using test::RandomPicture;
using test::Uniform;

TEST(GradientFrame, ThinFramesAndTinyPicturesTakeTheColour) {
  TPixelGraphic source, dest;
  // A frame of width 0 or 1, or one at least half the picture's narrow side (2 wide or 2 high with
  // a width of 20), fills the whole picture with the colour.
  for (auto [w, h, f] : {std::tuple{50, 40, 1}, {50, 40, 0}, {2, 40, 20}, {40, 2, 20}}) {
    RandomPicture(source, w, h, 1);
    GradientFrame(dest, fsRectangle, f, source, RGBColor(10, 20, 30));
    ASSERT_EQ(dest.Width(), w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(dest.GetPixel(x, y), RGBColor(10, 20, 30));
  }
}

TEST(GradientFrame, RectangleWeightsFallLinearlyFromTheEdge) {
  TPixelGraphic source, dest;
  Uniform(source, 200, 100, RGBColor(0, 0, 0));
  GradientFrame(dest, fsRectangle, 20, source, RGBColor(0, 0, 255));
  // The outermost pixel takes the full colour, and the pixel at the frame's inner edge, x = 19,
  // keeps the source.
  EXPECT_EQ(dest.GetPixel(0, 50), RGBColor(0, 0, 255));
  EXPECT_EQ(dest.GetPixel(19, 50), RGBColor(0, 0, 0));
  // t = floor(9 * 1024 / 19) = 485: 255 * 485 div 1024 = 120.
  EXPECT_EQ(dest.GetPixel(10, 50), RGBColor(0, 0, 255 * 485 / 1024));
  // The corner is fully coloured.
  EXPECT_EQ(dest.GetPixel(199, 99), RGBColor(0, 0, 255));
}

TEST(GradientFrame, RowsGiveTheLiteralBytes) {
  for (int threads : {0, 1}) {
    SetTransformThreadLimit(threads);
    for (int shape : {0, 1})
      for (auto [w, h, f] : {std::tuple{3, 3, 2}, {7, 30, 5}, {200, 100, 20}, {301, 211, 40}, {10, 10, 60}}) {
        TPixelGraphic source, fast, literal;
        RandomPicture(source, w, h, std::uint32_t(w + f));
        literal.Allocate(w, h, 3);
        GradientFrame(fast, TFrameShape(shape), f, source, RGBColor(200, 100, 50));
        reference::GradientFrame(literal, shape, f, source, RGBColor(200, 100, 50));
        ASSERT_TRUE(test::SamePixels(fast, literal)) << shape << " " << w << "x" << h << " F " << f;
        // On itself, as the white border uses it.
        GradientFrame(source, TFrameShape(shape), f, source, RGBColor(200, 100, 50));
        ASSERT_TRUE(test::SamePixels(source, literal));
      }
  }
  SetTransformThreadLimit(0);
}

TEST(GradientFrame, IndexedDestinationsKeepTheirColourResolution) {
  TPixelGraphic source, dest;
  RandomPicture(source, 40, 30, 4);
  // The destination is allocated with its own format and a random palette. GradientFrame keeps
  // that format while taking the source's size.
  dest.Allocate(1, 1, 2);
  test::SetRandomPalette(dest, 256, 5);
  GradientFrame(dest, fsEllipse, 10, source, kWhite);
  EXPECT_EQ(dest.BitCountNum(), 2);
  EXPECT_EQ(dest.Width(), 40);
}

TEST(DropShadow, GrowsThePictureByTheShadow) {
  TPixelGraphic image, before;
  RandomPicture(image, 400, 300, 6);
  before.Assign(&image);
  DropShadow(image);
  // A 400x300 picture grows by 10 in each direction.
  EXPECT_EQ(image.Width(), 410);
  EXPECT_EQ(image.Height(), 310);
  // Sampled every 41 columns and 37 rows, the original area keeps its pixels.
  for (int y = 0; y < 300; y += 37)
    for (int x = 0; x < 400; x += 41) ASSERT_EQ(image.GetPixel(x, y), before.GetPixel(x, y));
  // Above the shadow's start: white, blurred with weights whose single-precision sum
  // is just below 1, so truncated to 254.
  EXPECT_GE(GetRValue(image.GetPixel(409, 0)), 254);
  EXPECT_LT(GetRValue(image.GetPixel(401, 150)), 200);  // in the shadow
  TPixelGraphic small;
  RandomPicture(small, 30, 20, 7);  // s = 0: no shadow at all
  DropShadow(small);
  EXPECT_EQ(small.Width(), 30);
}

TEST(Bevel, RingsLightenTopLeftAndDarkenBottomRight) {
  // Depth 0 up to 33 pixels, 1 at 34, and 3 at 100.
  EXPECT_EQ(EditorBevelDepth(100), 3);
  EXPECT_EQ(EditorBevelDepth(33), 0);
  EXPECT_EQ(EditorBevelDepth(34), 1);
  TPixelGraphic image;
  Uniform(image, 100, 60, kWhite);
  Bevel(image, 3);
  EXPECT_EQ(image.GetPixel(50, 0), kWhite);
  // The bottom ring darkens white to 178. The top ring cannot lighten white any further.
  EXPECT_EQ(image.GetPixel(50, 59), RGBColor(178, 178, 178));
  Uniform(image, 100, 60, RGBColor(100, 100, 100));
  Bevel(image, 1);
  // With depth 1 on grey 100, the top goes up to 155, the left to 130 and the right down to 80.
  EXPECT_EQ(image.GetPixel(50, 0), RGBColor(155, 155, 155));
  EXPECT_EQ(image.GetPixel(0, 30), RGBColor(130, 130, 130));
  EXPECT_EQ(image.GetPixel(99, 30), RGBColor(80, 80, 80));
  EXPECT_EQ(image.GetPixel(99, 58), RGBColor(100, 100, 100));  // y = H - 2 is not darkened
  EXPECT_EQ(image.GetPixel(50, 30), RGBColor(100, 100, 100));
}

TEST(WhiteBorder, PutsThePictureOnAWhiteCard) {
  TPixelGraphic image;
  Uniform(image, 120, 90, RGBColor(0, 0, 0));
  WhiteBorder(image);
  EXPECT_EQ(image.Width(), 120);
  // The corner and the pixel 12 in from the left become white, while the middle keeps the black
  // picture and the size stays 120.
  EXPECT_EQ(image.GetPixel(0, 0), kWhite);
  EXPECT_EQ(image.GetPixel(12, 45), kWhite);
  EXPECT_EQ(image.GetPixel(60, 45), RGBColor(0, 0, 0));
}

TEST(Raster, RectanglesLeaveOutTheirRightAndBottomEdges) {
  TPixelGraphic image;
  Uniform(image, 20, 20, 0);
  FillRectangle(image, 8, 8, 12, 10, kWhite);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(image.GetPixel(x, y) == kWhite, x >= 8 && x < 12 && y >= 8 && y < 10);
  FillRectangle(image, -5, -5, 100, 2, kWhite);  // clipped
  // The out-of-range corners are cut to the picture, so the fill reaches the last column.
  EXPECT_EQ(image.GetPixel(19, 1), kWhite);
}

TEST(Raster, LinesThinWithoutTheLastPointWideWithRoundEnds) {
  TPixelGraphic image;
  Uniform(image, 10, 10, 0);
  DrawLine(image, 1, 1, 5, 1, 1, kWhite);
  EXPECT_EQ(image.GetPixel(1, 1), kWhite);
  EXPECT_EQ(image.GetPixel(4, 1), kWhite);
  // A thin line stops one short of its end point, so (5, 1) stays black.
  EXPECT_EQ(image.GetPixel(5, 1), 0u);
  Uniform(image, 10, 10, 0);
  DrawLine(image, 0, 2, 0, 7, 3, kWhite);
  for (int y = 0; y < 10; ++y) {
    // Within 1.5 of the segment: the round ends reach (1, 1) and (1, 8) at sqrt(2).
    EXPECT_EQ(image.GetPixel(0, y) == kWhite, y >= 1 && y <= 8) << y;
    EXPECT_EQ(image.GetPixel(1, y) == kWhite, y >= 1 && y <= 8) << y;
    // Width 3 covers only columns 0 and 1; column 2 lies 2 away, beyond 1.5.
    EXPECT_EQ(image.GetPixel(2, y), 0u);
  }
}

// ---- Every effect of the registry on degenerate pictures and hostile values ----

TEST(EffectRegistry, NamesAreUniqueAndEveryDefaultIsInRange) {
  std::set<std::string_view> names;
  for (const TEffectEntry& e : EffectEntries()) {
    // Effect names must be unique and each must be found again by name.
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    EXPECT_EQ(FindEffect(e.name), &e);
    // Each default value must be a fixed point of ClampParam.
    for (const TFilterParam& p : e.params) EXPECT_EQ(ClampParam(p, p.defaultValue), p.defaultValue) << e.name;
  }
  // The registry is expected to hold exactly 18 effects.
  EXPECT_EQ(names.size(), 18u);
  EXPECT_EQ(FindEffect("nothing"), nullptr);
}

TEST(EffectRegistry, DegeneratePicturesEndCleanly) {
  // Sizes include empty, single-pixel, one-row, one-column, a 65535-wide row and a 3000-high
  // column.
  const std::pair<int, int> sizes[] = {{0, 0}, {1, 1}, {1, 7}, {7, 1}, {2, 2}, {65535, 1}, {1, 3000}};
  for (const TEffectEntry& e : EffectEntries()) {
    for (auto [w, h] : sizes) {
      TPixelGraphic image;
      RandomPicture(image, w, h, 9);
      try {
        // Each effect is applied with an empty value list.
        e.apply(image, {});
      } catch (const EPGEffect&) {
        // the radial adjustment refuses narrow pictures with a message
        EXPECT_EQ(e.name, "radial");
        // Only the effect named radial may throw, and only for pictures narrower than 2.
        EXPECT_LT(w, 2);
      }
    }
  }
}

TEST(EffectRegistry, HostileValuesAreClampedIntoTheRanges) {
  const double hostile[] = {-1e300, 1e300, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), -2147483648.0, 0};
  for (const TEffectEntry& e : EffectEntries()) {
    for (double v : hostile) {
      TPixelGraphic image;
      RandomPicture(image, 23, 9, 10);
      // Every parameter gets the same hostile value. The only check is that the effect still
      // leaves a non-empty picture.
      std::vector<double> values(e.params.size(), v);
      e.apply(image, values);
      EXPECT_FALSE(image.GetEmpty()) << e.name;
    }
  }
}

TEST(EffectRegistry, IndexedPicturesBecomeTrueColour) {
  TPixelGraphic image;
  // A one-format indexed picture with a 16-entry palette and random pixels.
  image.Allocate(16, 12, 1);
  test::SetRandomPalette(image, 16, 3);
  test::FillRandom(image, 4);
  FindEffect("emboss")->apply(image, {});
  // Emboss changes the format number from 1 to 3, the number these tests allocate true-colour
  // pictures with.
  EXPECT_EQ(image.BitCountNum(), 3);
}

}  // namespace
}  // namespace lumora
