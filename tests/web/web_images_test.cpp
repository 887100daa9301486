// The published pictures' sizes, the copy-or-re-encode choice, and the JPEG options of
// one write leaving the library-wide ones alone.
#include "web/web_images.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "imaging/core/codec_settings.h"
#include "imaging/core/registry.h"
#include "tests/support/test_files.h"
#include "tests/support/test_support.h"

namespace lumora::web {
namespace {

TEST(WebImages, ScaledToSideIsExactAndNeverZero) {
  struct Case {
    int w, h, side, rw, rh;
  };
  const Case cases[] = {{100, 50, 96, 96, 48},       {50, 100, 96, 48, 96},       {96, 96, 96, 96, 96},
                        {400, 58, 800, 800, 116},  // a float quotient gives 115
                        {100, 29, 100, 100, 29},   // a float quotient gives 28
                        {1600, 1200, 800, 800, 600}, {1200, 1600, 800, 600, 800}, {2000, 3, 96, 96, 1},
                        {3, 2000, 96, 1, 96},        {10, 5, 256, 256, 128},      {65500, 65499, 2000, 2000, 1999}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScaledToSide(c.w, c.h, c.side), (TImageSize{c.rw, c.rh})) << c.w << "x" << c.h << " at " << c.side;
  }
}

// Only an unturned JPEG within MaxSize on both sides is copied, and the limit is inclusive (2000
// at 2000 copies). Going over on either side always reduces. A turned picture or a non-JPEG within
// the limit is saved again. Dropping the location only turns Copy into CopyWithoutLocation.
TEST(WebImages, DisplayActionTable) {
  struct Case {
    bool jpeg, turned;
    int w, h, max;
    TDisplayAction action;
    // Defaults to false, so most rows need not give it.
    bool dropLocation = false;
  };
  const Case cases[] = {
      {true, false, 1600, 1200, 2000, TDisplayAction::Copy},
      {true, true, 1200, 1600, 2000, TDisplayAction::Save},  // a quarter turn re-encodes
      {true, false, 1600, 1200, 800, TDisplayAction::Reduce},
      {false, false, 1600, 1200, 2000, TDisplayAction::Save},  // a PNG named ".jpg" is no JPEG
      {true, false, 2000, 2000, 2000, TDisplayAction::Copy},   // at Max Size exactly
      {true, false, 2001, 10, 2000, TDisplayAction::Reduce},
      {false, true, 10, 2001, 2000, TDisplayAction::Reduce},
      {true, false, 20, 10, 2000, TDisplayAction::CopyWithoutLocation, true},  // GPS data to drop
      {true, true, 20, 10, 2000, TDisplayAction::Save, true},                  // turned: encoded again, no metadata
      {true, false, 2001, 10, 2000, TDisplayAction::Reduce, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseDisplayAction({c.jpeg, c.turned, c.w, c.h, c.dropLocation}, c.max), c.action) << c.w << "x" << c.h;
  }
}

TEST(WebImages, JPEGIsRecognisedByContentNotName) {
  test::TTempDir dir;
  TPixelGraphic picture;
  test::RandomPicture(picture, 8, 8, 1);
  // The extension passed to SaveToFile sets the format written, which is why the PNG is saved
  // under its own name and renamed afterwards.
  picture.SaveToFile(dir.file("real.png"));
  std::rename(dir.file("real.png").c_str(), dir.file("fake.jpg").c_str());
  picture.SaveToFile(dir.file("photo.jpeg"));
  test::WriteFileBytes(dir.file("short.jpg"), {0xFF, 0xD8});
  EXPECT_FALSE(HasJPEGContent(dir.file("fake.jpg")));
  EXPECT_TRUE(HasJPEGContent(dir.file("photo.jpeg")));
  EXPECT_FALSE(HasJPEGContent(dir.file("short.jpg")));
  EXPECT_FALSE(HasJPEGContent(dir.file("missing.jpg")));
}

// Per-write options must not change the shared CodecSettings. The size comparison shows that each
// write really used its own quality: 10 against 100 on random pixels.
TEST(WebImages, JPEGOptionsApplyToOneWriteOnly) {
  test::TTempDir dir;
  TPixelGraphic picture;
  test::RandomPicture(picture, 64, 64, 2);
  const TCodecSettings before = CodecSettings();
  WriteJPEGFile(picture, dir.file("low.jpg"), {.Quality = 10, .Progressive = false});
  WriteJPEGFile(picture, dir.file("high.jpg"), {.Quality = 100, .Progressive = true});
  EXPECT_EQ(CodecSettings().JPEGQuality, before.JPEGQuality);
  EXPECT_EQ(CodecSettings().JPEGProgressive, before.JPEGProgressive);
  EXPECT_LT(test::ReadFileBytes(dir.file("low.jpg")).size(), test::ReadFileBytes(dir.file("high.jpg")).size());
}

// Sharpening must not change the size asked for: 100x50 fitted to 96 is 96x48.
TEST(WebImages, ReducedPictureHasTheAskedSize) {
  TPixelGraphic picture;
  test::RandomPicture(picture, 100, 50, 3);
  for (bool sharpen : {false, true}) {
    auto reduced = ReducedPicture(picture, ScaledToSide(100, 50, 96), {.Sharpen = sharpen, .SharpenAmount = 80});
    EXPECT_EQ(reduced->Width(), 96);
    EXPECT_EQ(reduced->Height(), 48);
  }
}

// The copy must have the source's bytes but not its 0444 mode. A copy that fails, here because the
// source is missing, throws and leaves an existing destination as it was.
TEST(WebImages, CopyOfAReadOnlySourceIsIdenticalAndWritable) {
  test::TTempDir dir;
  // These bytes are no decodable picture, so an identical copy shows that the bytes are copied
  // rather than re-encoded.
  const std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0xFF, 1, 2, 3, 0, 255};
  test::WriteFileBytes(dir.file("ro.jpg"), bytes);
  chmod(dir.file("ro.jpg").c_str(), 0444);
  CopyFileSafely(dir.file("ro.jpg"), dir.file("copy.jpg"));
  EXPECT_EQ(test::ReadFileBytes(dir.file("copy.jpg")), bytes);
  struct stat st;
  ASSERT_EQ(stat(dir.file("copy.jpg").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  EXPECT_THROW(CopyFileSafely(dir.file("missing.jpg"), dir.file("copy.jpg")), std::exception);
  EXPECT_EQ(test::ReadFileBytes(dir.file("copy.jpg")), bytes);  // a failed copy keeps the old file
}

}  // namespace
}  // namespace lumora::web
