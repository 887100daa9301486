// Many files converted into a folder with the same options: every file on its own line,
// nothing overwritten (an input least of all), Stop leaves the rest untouched.
#include "convert/batch_convert.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/core/codec_settings.h"
#include "imaging/core/stream.h"
#include "tests/support/test_support.h"

namespace lumora::convert {
namespace {

using test::TTempDir;

// Only the last extension of the file name is replaced and the input's folder is dropped, so
// "z.tar.png" becomes "z.tar.bmp" while the dot in "/a.b" plays no part; a name without an
// extension just gains one.
TEST(ItemsIntoFolder, NamesEachInputInTheFolderWithTheNewExtension) {
  const auto items = ItemsIntoFolder({"/a.b/x.jpg", "/c/y", "/c/z.tar.png"}, "/out", "bmp");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].target, "/out/x.bmp");
  EXPECT_EQ(items[1].target, "/out/y.bmp");
  EXPECT_EQ(items[2].target, "/out/z.tar.bmp");
  EXPECT_EQ(items[2].source, "/c/z.tar.png");
}

// JPEG files into binary PPM files go file to file: the bytes of a load and a save, and
// still nothing overwritten, an input that is its own target least of all.
TEST(ConvertBatch, JpegToPpmGivesTheBytesOfALoadAndASave) {
  // Binary PPM output is switched on through a copy of the current codec settings, held by a
  // scoped object for the rest of the test.
  TCodecSettings binary = CodecSettings();
  binary.PXMWriteBinary = true;
  TScopedCodecSettings scoped(binary);
  TTempDir dir;
  std::vector<std::string> sources;
  std::vector<std::vector<std::uint8_t>> expected;
  for (int i = 0; i < 4; ++i) {
    TPixelGraphic picture;
    test::RandomPicture(picture, 40 + i, 30, i);
    sources.push_back(dir.file("p" + std::to_string(i) + ".jpg"));
    // Saving as JPEG and loading again gives the lossy pixels the batch will read, so the expected
    // PPM bytes come from the decoded file, not from the random picture.
    picture.SaveToFile(sources.back());
    picture.LoadFromFile(sources.back());
    TMemoryStream ppm;
    picture.SaveToStreamEx(ppm, "ppm");
    expected.push_back(ppm.bytes());
  }
  std::filesystem::create_directory(dir.path() / "out");
  // An existing target with known bytes, to show that it is left as it was.
  test::WriteFileBytes(dir.file("out/p3.ppm"), {'o', 'l', 'd'});
  test::WriteFileBytes(dir.file("self.ppm"), test::ReadFileBytes(sources[0]));  // JPEG bytes
  sources.push_back(dir.file("self.ppm"));
  // Items 0 to 2 convert, item 3 meets the existing out/p3.ppm, and item 4 is redirected onto its
  // own input.
  std::vector<TBatchItem> items = ItemsIntoFolder(sources, dir.file("out"), "ppm");
  items.back().target = dir.file("self.ppm");
  TBatchOptions options;
  options.conversion.Extension = "ppm";
  options.jobs = 2;
  const TBatchResult result = ConvertBatch(items, options);
  // failures has one entry per item, and an empty string marks success.
  EXPECT_EQ(result.converted, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(result.failures[i], "") << i;
    EXPECT_EQ(test::ReadFileBytes(items[i].target), expected[i]) << i;
  }
  EXPECT_NE(result.failures[3], "");
  EXPECT_EQ(test::ReadFileBytes(dir.file("out/p3.ppm")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_NE(result.failures[4], "");
  EXPECT_EQ(test::ReadFileBytes(dir.file("self.ppm")), test::ReadFileBytes(sources[0]));
}

TEST(ConvertBatch, ConvertsEveryFileOnTwoThreadsAndReportsEachFailure) {
  TTempDir dir;
  std::vector<std::string> sources;
  for (int i = 0; i < 6; ++i) {
    TPixelGraphic picture;
    test::RandomPicture(picture, 10 + i, 7, i);
    sources.push_back(dir.file("p" + std::to_string(i) + ".bmp"));
    picture.SaveToFile(sources.back());
  }
  test::WriteFileBytes(dir.file("broken.bmp"), {'B', 'M', 0, 1});
  sources.push_back(dir.file("broken.bmp"));
  // An input whose target is itself, and a target that exists: both left alone.
  sources.push_back(dir.file("p0.bmp"));
  std::filesystem::create_directory(dir.path() / "out");
  test::WriteFileBytes(dir.file("out/p5.png"), {'o', 'l', 'd'});

  // Eight items: six pictures, the broken file, and p0.bmp again, whose target is then set to
  // itself.
  std::vector<TBatchItem> items = ItemsIntoFolder(sources, dir.file("out"), "png");
  items.back().target = dir.file("p0.bmp");
  TBatchOptions options;
  options.conversion.Extension = "png";
  options.jobs = 2;
  std::atomic<int> done{0};
  options.done = &done;
  const TBatchResult result = ConvertBatch(items, options);
  EXPECT_EQ(result.converted, 5);
  EXPECT_EQ(result.stopped, 0);
  // done counts every item handled, failures included, so it reaches all eight.
  EXPECT_EQ(done, 8);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(result.failures[i], "") << i;
    TPixelGraphic loaded;
    loaded.LoadFromFile(items[i].target);
    EXPECT_EQ(loaded.Width(), 10 + i);
  }
  EXPECT_NE(result.failures[5], "");  // out/p5.png was there
  EXPECT_EQ(test::ReadFileBytes(dir.file("out/p5.png")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_NE(result.failures[6], "");  // broken
  EXPECT_NE(result.failures[7], "");  // over its own input
  TPixelGraphic input;
  input.LoadFromFile(dir.file("p0.bmp"));
  EXPECT_EQ(input.Width(), 10);
}

TEST(ConvertBatch, FitsEachPictureIntoTheBoxKeepingItsProportions) {
  TTempDir dir;
  const std::pair<int, int> sizes[] = {{40, 10}, {10, 40}, {8, 8}};
  std::vector<std::string> sources;
  for (const auto& [w, h] : sizes) {
    TPixelGraphic picture;
    test::RandomPicture(picture, w, h, w * h);
    sources.push_back(dir.file(std::to_string(w) + "x" + std::to_string(h) + ".bmp"));
    picture.SaveToFile(sources.back());
  }
  std::filesystem::create_directory(dir.path() / "out");
  TBatchOptions options;
  options.conversion.Extension = "png";
  options.fitWidth = 20;
  options.fitHeight = 20;
  const auto items = ItemsIntoFolder(sources, dir.file("out"), "png");
  EXPECT_EQ(ConvertBatch(items, options).converted, 3);
  // The long side becomes 20 and the other keeps the ratio, so 40 x 10 gives 20 x 5, and the 8 x 8
  // picture is enlarged to 20 x 20.
  const std::pair<int, int> fitted[] = {{20, 5}, {5, 20}, {20, 20}};
  for (size_t i = 0; i < items.size(); ++i) {
    TPixelGraphic loaded;
    loaded.LoadFromFile(items[i].target);
    EXPECT_EQ(std::pair(loaded.Width(), loaded.Height()), fitted[i]) << items[i].source;
  }
}

TEST(ConvertBatch, StopLeavesTheFilesNotBegun) {
  TTempDir dir;
  TPixelGraphic picture;
  test::RandomPicture(picture, 5, 5, 1);
  picture.SaveToFile(dir.file("a.bmp"));
  // Stop is set before the batch starts, so no item begins: both count as stopped, and their
  // failure text is kBatchStopped.
  std::atomic<bool> stop{true};
  TBatchOptions options;
  options.conversion.Extension = "png";
  options.stop = &stop;
  const TBatchResult result =
      ConvertBatch(ItemsIntoFolder({dir.file("a.bmp"), dir.file("a.bmp")}, dir.file(""), "png"), options);
  EXPECT_EQ(result.converted, 0);
  EXPECT_EQ(result.stopped, 2);
  EXPECT_EQ(result.failures[0], kBatchStopped);
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.png")));
}

}  // namespace
}  // namespace lumora::convert
