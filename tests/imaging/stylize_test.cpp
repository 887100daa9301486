// The stylizing effects against the per-pixel drivers of tests/support: the pencil
// drawing is the rectangular contour (standard deviation 1.16, strength 792, on white)
// turned grey with weighting, the posterized picture 8 optimized colours of a 16-colour
// picture stored without dithering, the antique look the unweighted grey.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/core/color_resolution.h"
#include "imaging/processing/conv_filter.h"
#include "imaging/processing/grayscale_filter.h"
#include "imaging/processing/stylize.h"
#include "tests/support/filter_reference.h"
#include "tests/support/test_support.h"
#include "tests/support/transform_reference.h"

namespace lumora {
namespace {

// An indexed picture of `count` random colours, pixel (x, y) = (x * dx + y * dy) mod count.
void Indexed(TPixelGraphic& p, int w, int h, int bitCountNum, int count, int dx, int dy) {
  p.Allocate(w, h, bitCountNum);
  test::SetRandomPalette(p, count, std::uint32_t(count + w));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.SetPixel(x, y, std::uint32_t((x * dx + y * dy) % count));
}

// The pictures every recipe runs on: true colour, an 8-bit palette, a picture of one
// row and one column (the kernel's edges), and a 4-bit one.
struct TPictureCase {
  const char* name;
  std::function<void(TPixelGraphic&)> make;
};
const TPictureCase kPictures[] = {
    {"24-bit 37x23", [](TPixelGraphic& p) { test::RandomPicture(p, 37, 23, 11); }},
    {"8-bit 29x17", [](TPixelGraphic& p) { Indexed(p, 29, 17, 2, 256, 7, 13); }},
    {"24-bit 1x9", [](TPixelGraphic& p) { test::RandomPicture(p, 1, 9, 3); }},
    {"24-bit 9x1", [](TPixelGraphic& p) { test::RandomPicture(p, 9, 1, 4); }},
    {"4-bit 13x11", [](TPixelGraphic& p) { Indexed(p, 13, 11, 1, 16, 1, 3); }},
};

void ExpectSamePalette(const TPixelGraphic& a, const TPixelGraphic& b, const char* name) {
  ASSERT_EQ(a.PaletteCount(), b.PaletteCount()) << name;
  for (int i = 0; i < a.PaletteCount(); ++i) EXPECT_EQ(a.PaletteColor(i), b.PaletteColor(i)) << name << " entry " << i;
}

TEST(Stylize, PencilDrawingIsAGreyContour) {
  for (const TPictureCase& c : kPictures) {
    TPixelGraphic source, expected, drawn;
    c.make(source);
    expected.Allocate(source.Width(), source.Height(), 3);
    TConvFilter contour;
    contour.SetContour(dsRect, true, 1.16, 792, true);
    reference::ApplyFilter(expected, contour, source);
    TGrayScaleFilter gray;
    gray.RGBWeighting = true;
    reference::ApplyFilter(expected, gray, expected);

    PencilDrawing(drawn, source, {});
    EXPECT_TRUE(test::SamePixels(drawn, expected)) << c.name;
    TPixelGraphic inPlace;
    inPlace.Assign(&source);
    ApplyPencilDrawing(inPlace, {});
    EXPECT_TRUE(test::SamePixels(inPlace, expected)) << c.name;
  }
}

TEST(Stylize, PosterizeTakesEightOptimizedColoursWithoutDithering) {
  for (const TPictureCase& c : kPictures) {
    TPixelGraphic source, expected, poster;
    c.make(source);
    expected.Allocate(source.Width(), source.Height(), 1);
    expected.Dither = false;
    expected.SetRGBWeighting(false);
    OptimizePalette(expected, source, 8, false);
    reference::StretchCopy(expected, 0, 0, source.Width(), source.Height(), source, 0, 0, source.Width(),
                           source.Height());

    TPixelGraphic inPlace;
    inPlace.Assign(&source);
    ApplyPosterize(inPlace, {});
    EXPECT_EQ(inPlace.BitCount(), 4) << c.name;
    EXPECT_FALSE(inPlace.Dither) << c.name;
    EXPECT_FALSE(inPlace.RGBWeighting()) << c.name;
    ExpectSamePalette(inPlace, expected, c.name);
    EXPECT_TRUE(test::SamePixels(inPlace, expected)) << c.name;
  }
}

TEST(Stylize, PosterizeColoursAreClampedToTheTable) {
  TPixelGraphic source, many, sixteen, few, two;
  test::RandomPicture(source, 40, 30, 21);
  many.Assign(&source);
  ApplyPosterize(many, {.Colors = 300});
  sixteen.Assign(&source);
  ApplyPosterize(sixteen, {.Colors = 16});
  EXPECT_TRUE(test::SamePixels(many, sixteen));
  few.Assign(&source);
  ApplyPosterize(few, {.Colors = -4});
  two.Assign(&source);
  ApplyPosterize(two, {.Colors = 2});
  EXPECT_TRUE(test::SamePixels(few, two));
  ExpectSamePalette(few, two, "two colours");
}

TEST(Stylize, AntiqueIsTheUnweightedGrey) {
  for (const TPictureCase& c : kPictures) {
    TPixelGraphic expected, antique;
    c.make(expected);
    c.make(antique);
    TGrayScaleFilter gray;
    gray.RGBWeighting = false;
    reference::ApplyFilter(expected, gray, expected);
    ApplyAntique(antique);
    ExpectSamePalette(antique, expected, c.name);
    EXPECT_TRUE(test::SamePixels(antique, expected)) << c.name;
  }
}

}  // namespace
}  // namespace lumora
