// Cropping to a rectangle: raw values at the offset, the palette kept, the picture's
// settings kept, rectangles reaching outside refused without touching the picture.
#include <gtest/gtest.h>

#include "imaging/core/exceptions.h"
#include "imaging/processing/crop.h"
#include "tests/support/transform_test_images.h"

namespace lumora {
namespace {

// Five rectangles (Left, Top, Width, Height) run from the whole 13 x 9 picture down to its last
// pixel at (12, 8). Each result must keep the bit count and palette and hold the source's raw
// values shifted by the offset.
TEST(CropTest, CopiesRawValuesOfEveryFormat) {
  // Odd offsets and widths put the 1- and 4-bit pixels across byte boundaries.
  const TCropRect rects[] = {{0, 0, 13, 9}, {3, 2, 7, 5}, {12, 8, 1, 1}, {5, 0, 8, 9}, {0, 4, 1, 5}};
  for (const test::TImageKind& kind : test::kSourceKinds) {
    for (const TCropRect& r : rects) {
      TPixelGraphic source, image;
      test::MakeImage(source, 13, 9, kind, 7);
      // The crop works on a copy, so the source stays intact for comparison.
      image.Assign(&source);
      ApplyCrop(image, r);
      const std::string where = std::string(kind.name) + " at " + std::to_string(r.Left) + "," + std::to_string(r.Top) +
                                " " + std::to_string(r.Width) + "x" + std::to_string(r.Height);
      ASSERT_EQ(image.Width(), r.Width) << where;
      ASSERT_EQ(image.Height(), r.Height) << where;
      ASSERT_EQ(image.BitCountNum(), source.BitCountNum()) << where;
      EXPECT_EQ(image.PaletteColors(), source.PaletteColors()) << where;
      for (int i = 0; i < r.Height; ++i)
        for (int j = 0; j < r.Width; ++j)
          ASSERT_EQ(image.GetPixel(j, i), source.GetPixel(r.Left + j, r.Top + i))
              << where << " pixel " << j << "," << i;
    }
  }
}

// StretchMode, Dither and InterpolateRotation set before the crop must read the same after it.
TEST(CropTest, KeepsThePicturesOwnSettings) {
  TPixelGraphic image;
  test::MakeImage(image, 6, 4, test::kSourceKinds[6], 3);
  image.StretchMode = smFast;
  image.Dither = false;
  image.InterpolateRotation = false;
  ApplyCrop(image, {1, 1, 2, 2});
  EXPECT_EQ(image.StretchMode, smFast);
  EXPECT_FALSE(image.Dither);
  EXPECT_FALSE(image.InterpolateRotation);
}

// A rectangle is inside a 10 x 6 picture when Left and Top are at least 0, Width and Height are at
// least 1, Left + Width is at most 10 and Top + Height is at most 6. The 2147483647 cases must be
// refused even though those sums pass the range of int.
TEST(CropTest, RefusesRectanglesNotInsideThePicture) {
  struct TCase {
    TCropRect rect;
    bool inside;
  };
  // A 10 x 6 picture: the last column is 9, the last row 5.
  const TCase cases[] = {
      {{0, 0, 10, 6}, true},          {{9, 5, 1, 1}, true},           {{0, 0, 11, 6}, false}, {{0, 0, 10, 7}, false},
      {{1, 0, 10, 6}, false},         {{0, 1, 10, 6}, false},         {{-1, 0, 2, 2}, false}, {{0, -1, 2, 2}, false},
      {{0, 0, 0, 3}, false},          {{0, 0, 3, 0}, false},          {{10, 0, 1, 1}, false}, {{0, 6, 1, 1}, false},
      {{2147483647, 0, 1, 1}, false}, {{1, 1, 2147483647, 1}, false}, {{0, 0, -5, 2}, false},
  };
  for (const TCase& c : cases) {
    const TCropRect& r = c.rect;
    const std::string where = std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Width) +
                              "," + std::to_string(r.Height);
    EXPECT_EQ(CropRectInside(10, 6, r), c.inside) << where;
    TPixelGraphic source, image;
    test::MakeImage(source, 10, 6, test::kSourceKinds[10], 5);
    image.Assign(&source);
    // Refused rectangles throw EPixelGraphic and leave the image equal to its source.
    if (c.inside) {
      EXPECT_NO_THROW(ApplyCrop(image, r)) << where;
    } else {
      EXPECT_THROW(ApplyCrop(image, r), EPixelGraphic) << where;
      EXPECT_TRUE(test::SameImage(source, image)) << where;
    }
  }
  // A picture without pixels refuses even a 1 x 1 rectangle.
  TPixelGraphic empty;
  EXPECT_THROW(ApplyCrop(empty, {0, 0, 1, 1}), EPixelGraphic);
}

}  // namespace
}  // namespace lumora
