// The WebP and AVIF writers: lossless WebP gives back every pixel of pictures of each
// colour resolution; lossy files are what their reference decoders make of them too,
// and the quality setting changes the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/core/codec_settings.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"
#include "imaging/core/stream.h"
#include "tests/support/reference_samples.h"
#include "tests/support/registered_formats.h"
#include "tests/support/run_program.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

// The colours of every pixel, whatever the format.
std::vector<TColor> Colors(const TPixelGraphic& image) {
  // GetRGBPixel lets pictures of different bit counts be compared colour by colour, row by row
  // from the top.
  std::vector<TColor> colors;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) colors.push_back(image.GetRGBPixel(x, y));
  return colors;
}

void Reload(const std::string& path, TPixelGraphic& image) { image.LoadFromFile(path); }

TEST(LibraryCodecsWriterTest, LosslessWebPKeepsEveryColourOfEachResolution) {
  test::TTempDir dir;
  // A copy of the current settings with lossless turned on; the scoped object keeps it in force
  // for the rest of the test.
  TCodecSettings settings = CodecSettings();
  settings.WEBPLossless = true;
  TScopedCodecSettings scoped(settings);
  struct TCase {
    int bitCountNum;
    int paletteCount;
  };
  // Each resolution below 3 gets a palette, with 256, 16 and 2 entries for 2, 1 and 0
  // respectively; the fixed seeds 7 and 11 give the palette and pixels.
  for (const TCase c : {TCase{3, 0}, TCase{2, 256}, TCase{1, 16}, TCase{0, 2}}) {
    SCOPED_TRACE(c.bitCountNum);
    TPixelGraphic picture;
    picture.Allocate(45, 19, c.bitCountNum);
    if (c.paletteCount) test::SetRandomPalette(picture, c.paletteCount, 7);
    test::FillRandom(picture, 11);
    // Each iteration writes the same file name, overwriting the previous case's file.
    const std::string path = dir.file("lossless.webp");
    picture.SaveToFile(path);
    TPixelGraphic back;
    Reload(path, back);
    // Whatever resolution was written, the file reads back at BitCountNum 3, so equality is
    // checked on colours rather than on raw bytes.
    EXPECT_EQ(back.BitCountNum(), 3);
    EXPECT_EQ(Colors(back), Colors(picture));
  }
}

struct TLossyCase {
  const char* extension;
  std::vector<std::string> decode;  // "{in}", "{ref}"
  const char* referenceName;
};

TEST(LibraryCodecsWriterTest, LossyFilesReadAsTheirReferenceDecodersReadThem) {
  const TLossyCase cases[] = {{"webp", {"dwebp", "-quiet", "{in}", "-pam", "-o", "{ref}"}, "ref.pam"},
                              {"avif", {"avifdec", "-d", "8", "{in}", "{ref}"}, "ref.png"}};
  for (const TLossyCase& c : cases) {
    SCOPED_TRACE(c.extension);
    // A missing decoder skips only this format, with a printed line; GTEST_SKIP would end the
    // whole test and leave the other format untested.
    if (!test::HaveProgram(c.decode[0])) {
      std::printf("skipped: %s not found\n", c.decode[0].c_str());
      continue;
    }
    test::TTempDir dir;
    TPixelGraphic picture;
    test::RandomPicture(picture, 67, 33, 5);
    const std::string path = dir.file(std::string("lossy.") + c.extension);
    picture.SaveToFile(path);
    std::vector<std::string> argv = c.decode;
    // The placeholders differ from each other, so two plain ifs replace each element at most once.
    for (std::string& a : argv) {
      if (a == "{in}") a = path;
      if (a == "{ref}") a = dir.file(c.referenceName);
    }
    ASSERT_TRUE(test::RunProgram(argv));
    const auto reference = test::ReadReferenceSamples(dir.file(c.referenceName));
    ASSERT_TRUE(reference);
    TPixelGraphic back;
    Reload(path, back);
    // A fill colour of 0 and an expected difference of 0: for a file our writer made, our reader
    // must equal the reference decoder exactly.
    EXPECT_EQ(test::LargestDifference(back, *reference, 0), 0);
  }
}

TEST(LibraryCodecsWriterTest, QualityAndSpeedReachTheEncoders) {
  TPixelGraphic picture;
  test::RandomPicture(picture, 64, 48, 3);
  // Each call builds its settings anew, and the scoped object ends when the lambda returns, so the
  // calls do not affect one another. Quality goes to both encoders, speed only to AVIF.
  const auto sizeAt = [&](const char* extension, int quality, int speed) {
    TCodecSettings settings = CodecSettings();
    settings.WEBPQuality = settings.AVIFQuality = quality;
    settings.AVIFSpeed = speed;
    TScopedCodecSettings scoped(settings);
    TMemoryStream stream;
    SaveGraphic(picture, stream, extension);
    return stream.size();
  };
  for (const char* extension : {"webp", "avif"}) {
    SCOPED_TRACE(extension);
    // With the AVIF speed fixed at 8, quality 10 must give a smaller file than quality 90 for the
    // same picture.
    EXPECT_LT(sizeAt(extension, 10, 8), sizeAt(extension, 90, 8));
  }
  // The two AVIF speeds are compared only for inequality, so either speed may give the smaller
  // file.
  EXPECT_NE(sizeAt("avif", 60, 0), sizeAt("avif", 60, 10));
}

}  // namespace
}  // namespace lumora
