#include "imaging/processing/rotated_load.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/test_files.h"
#include "tests/support/transform_test_images.h"

namespace lumora {
namespace {

// Where pixel (x, y) of a picture turned k quarter turns clockwise comes from in the
// w x h original.
std::pair<int, int> SourceOf(int k, int x, int y, int w, int h) {
  switch (k) {
    case 1: return {y, h - 1 - x};
    case 2: return {w - 1 - x, h - 1 - y};
    case 3: return {w - 1 - y, x};
    default: return {x, y};
  }
}

TEST(LoadRotatedImage, ExactQuarterTurnsOfEveryPixelFormat) {
  test::TTempDir dir;
  for (const test::TImageKind& kind : test::kSourceKinds) {
    TPixelGraphic made;
    test::MakeImage(made, 5, 3, kind, 7);
    const std::string path = dir.file(std::string(kind.name) + ".bmp");
    made.SaveToFile(path);
    TPixelGraphic original;
    original.LoadFromFile(path);
    for (const int k : {1, 2, 3, 4}) {
      const auto turned = LoadRotatedImage(path, 90 * k);
      ASSERT_TRUE(turned) << kind.name << " " << 90 * k;
      EXPECT_EQ(turned->Width(), k % 2 ? 3 : 5) << kind.name << " " << 90 * k;
      EXPECT_EQ(turned->Height(), k % 2 ? 5 : 3) << kind.name << " " << 90 * k;
      EXPECT_EQ(turned->BitCountNum(), original.BitCountNum()) << kind.name;
      EXPECT_EQ(turned->PaletteColors(), original.PaletteColors()) << kind.name;
      for (int y = 0; y < turned->Height(); ++y)
        for (int x = 0; x < turned->Width(); ++x) {
          const auto [sx, sy] = SourceOf(k % 4, x, y, 5, 3);
          ASSERT_EQ(turned->GetPixel(x, y), original.GetPixel(sx, sy))
              << kind.name << " " << 90 * k << " at " << x << "," << y;
        }
    }
  }
}

TEST(LoadRotatedImage, OtherAnglesGiveNoPictureAndFailuresRaise) {
  test::TTempDir dir;
  TPixelGraphic made;
  test::MakeImage(made, 4, 4, test::kSourceKinds[0], 1);
  const std::string path = dir.file("a.bmp");
  made.SaveToFile(path);
  for (const int angle : {0, 45, -90, 450}) EXPECT_FALSE(LoadRotatedImage(path, angle)) << angle;
  EXPECT_ANY_THROW(LoadRotatedImage(dir.file("missing.bmp"), 90));
  // A FIFO named like a picture is refused at once instead of waiting for a writer.
  const std::string fifo = dir.file("pipe.jpg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_ANY_THROW(LoadRotatedImage(fifo, 90));
  EXPECT_ANY_THROW(LoadRotatedImage(dir.path().string(), 90));
}

}  // namespace
}  // namespace lumora
