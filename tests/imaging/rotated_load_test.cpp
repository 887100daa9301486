#include "imaging/processing/rotated_load.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/formats/exif_block_builder.h"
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

TEST(LoadRotatedImage, TurnsThePictureAfterStandingItUpright) {
  // A 6x4 JPEG whose EXIF orientation 6 says "shown after a quarter turn clockwise".
  test::TTempDir dir;
  TPixelGraphic made;
  test::MakeImage(made, 6, 4, test::kSourceKinds[10], 3);
  const std::string plainPath = dir.file("plain.jpg");
  made.SaveToFile(plainPath);
  const std::vector<std::uint8_t> plain = test::ReadFileBytes(plainPath);
  const test::Bytes block =
      test::BuildBlock(exif::TByteOrder::Intel, {{test::Numbers(exif::kTagOrientation, exif::kShort, {6})}});
  std::vector<std::uint8_t> bytes(plain.begin(), plain.begin() + 2);
  test::AppendSegment(bytes, 0xE1, test::ExifSegmentData(block));
  bytes.insert(bytes.end(), plain.begin() + 2, plain.end());
  const std::string path = dir.file("camera.jpg");
  test::WriteFileBytes(path, bytes);

  // Upright (a quarter) and then a quarter more: the stored pixels turned half round.
  const auto turned = LoadRotatedImage(path, 90);
  const auto stored = LoadRotatedImage(path, 180, false);
  ASSERT_TRUE(turned && stored);
  EXPECT_EQ(turned->Width(), 6);
  EXPECT_EQ(turned->Height(), 4);
  EXPECT_TRUE(test::SameImage(*stored, *turned));
  EXPECT_EQ(LoadRotatedImage(path, 90, false)->Width(), 4);
}

}  // namespace
}  // namespace lumora
