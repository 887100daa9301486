// A picture's metadata written by each writer and collected again from the file: which
// blocks each format carries, the orientation and thumbnail after the pixels were turned
// or changed, no profile after a conversion to sRGB, and metadata that follows the
// picture through the load.
#include <avif/avif.h>
#include <gtest/gtest.h>

#include "formats/exif_reader.h"
#include "formats/metadata_blocks.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/upright_load.h"
#include "tests/formats/exif_block_builder.h"
#include "tests/support/test_files.h"

namespace lumora::test {
namespace {

// Orientation 6 and a thumbnail IFD with its bytes at the block's end.
Bytes CameraBlock() {
  TBlockWriter w(exif::TByteOrder::Intel);
  w.Header();
  const auto [ifd0, next0] = w.Ifd({Ascii(271, "Camera"), Numbers(exif::kTagOrientation, exif::kShort, {6})});
  (void)ifd0;
  const auto jpegAt = std::uint32_t(w.bytes.size() + 2 + 2 * 12 + 4);
  const auto [ifd1, next1] = w.Ifd({Numbers(513, exif::kLong, {jpegAt}), Numbers(514, exif::kLong, {4})});
  (void)next1;
  w.Set32(next0, ifd1);
  for (std::uint8_t b : {0xFF, 0xD8, 0xFF, 0xD9}) w.bytes.push_back(b);
  return w.bytes;
}

const std::string kXmpText = "<x:xmpmeta><rdf:Description tiff:Orientation=\"6\" xmp:Rating=\"4\"/></x:xmpmeta>";

// A profile header libpng accepts: the size, an "acsp" signature, RGB data, XYZ space and
// the D50 white.
Bytes Profile() {
  Bytes icc(132, 0);
  icc[3] = 132;
  const std::string fields[] = {"mntr", "RGB ", "XYZ "};
  std::copy(fields[0].begin(), fields[0].end(), icc.begin() + 12);
  std::copy(fields[1].begin(), fields[1].end(), icc.begin() + 16);
  std::copy(fields[2].begin(), fields[2].end(), icc.begin() + 20);
  const std::string acsp = "acsp";
  std::copy(acsp.begin(), acsp.end(), icc.begin() + 36);
  icc[8] = 2;  // version 2
  // The connection space's white, D50, as s15Fixed16 numbers.
  const std::uint8_t d50[12] = {0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
  std::copy(std::begin(d50), std::end(d50), icc.begin() + 68);
  return icc;
}

void MakePicture(TPixelGraphic& picture) {
  picture.Allocate(8, 6, 3);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) picture.SetPixel(x, y, std::uint32_t(x * 30 + y * 1000));
  picture.Metadata.Exif = CameraBlock();
  picture.Metadata.Xmp = Bytes(kXmpText.begin(), kXmpText.end());
  picture.Metadata.IccProfile = Profile();
  picture.Metadata.LoadedWidth = 8;
  picture.Metadata.LoadedHeight = 6;
}

struct TFormatCase {
  const char* extension;
  bool exif, xmp, icc;
};

class MetadataSave : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(MetadataSave, BlocksComeBackAsWritten) {
  const TFormatCase c = GetParam();
  TTempDir dir;
  const std::string file = dir.file(std::string("out.") + c.extension);
  TPixelGraphic picture;
  MakePicture(picture);
  picture.SaveToFile(file);
  const metadata::TMetadataBlocks blocks = metadata::ReadMetadataFile(file);
  EXPECT_EQ(blocks.Exif == picture.Metadata.Exif, c.exif);
  EXPECT_EQ(blocks.Xmp == picture.Metadata.Xmp, c.xmp);
  EXPECT_EQ(blocks.Icc == picture.Metadata.IccProfile, c.icc);
}

INSTANTIATE_TEST_SUITE_P(Formats, MetadataSave,
                         ::testing::Values(TFormatCase{"jpg", true, true, true}, TFormatCase{"png", true, true, true},
                                           TFormatCase{"webp", true, true, true},
                                           TFormatCase{"tif", false, true, true}),
                         [](const auto& info) { return std::string(info.param.extension); });

// AVIF's metadata lives in items of the ISO media file: libavif's own decoder reads them back.
TEST(MetadataSave, AvifCarriesTheBlocks) {
  TTempDir dir;
  TPixelGraphic picture;
  MakePicture(picture);
  picture.SaveToFile(dir.file("out.avif"));
  const Bytes file = ReadFileBytes(dir.file("out.avif"));
  avifDecoder* decoder = avifDecoderCreate();
  ASSERT_EQ(avifDecoderSetIOMemory(decoder, file.data(), file.size()), AVIF_RESULT_OK);
  ASSERT_EQ(avifDecoderParse(decoder), AVIF_RESULT_OK);
  const avifImage* image = decoder->image;
  EXPECT_EQ(Bytes(image->exif.data, image->exif.data + image->exif.size), picture.Metadata.Exif);
  EXPECT_EQ(Bytes(image->xmp.data, image->xmp.data + image->xmp.size), picture.Metadata.Xmp);
  EXPECT_EQ(Bytes(image->icc.data, image->icc.data + image->icc.size), picture.Metadata.IccProfile);
  avifDecoderDestroy(decoder);
}

TEST(MetadataSave, TurnedPictureSaysOrientationOneAndLosesItsThumbnail) {
  TTempDir dir;
  TPixelGraphic picture;
  MakePicture(picture);
  picture.Metadata.TurnedUpright = true;
  picture.SaveToFile(dir.file("turned.jpg"));
  const exif::TExifListing listing = exif::ReadExifFile(dir.file("turned.jpg"));
  EXPECT_EQ(exif::ExifOrientation(listing), 1);
  for (const exif::TExifRow& row : listing.Rows) EXPECT_EQ(row.Index, 0) << row.Description;
  const metadata::TMetadataBlocks blocks = metadata::ReadMetadataFile(dir.file("turned.jpg"));
  EXPECT_NE(std::string(blocks.Xmp.begin(), blocks.Xmp.end()).find("tiff:Orientation=\"1\""), std::string::npos);
}

TEST(MetadataSave, ChangedOrResizedPixelsLoseTheThumbnailOnly) {
  for (const bool resized : {false, true}) {
    TTempDir dir;
    TPixelGraphic picture;
    MakePicture(picture);
    if (resized) picture.Metadata.LoadedWidth = 16;
    else picture.Metadata.PixelsChanged = true;
    picture.SaveToFile(dir.file("changed.jpg"));
    const exif::TExifListing listing = exif::ReadExifFile(dir.file("changed.jpg"));
    EXPECT_EQ(exif::ExifOrientation(listing), 6) << resized;
    for (const exif::TExifRow& row : listing.Rows) EXPECT_EQ(row.Index, 0) << row.Description;
  }
}

// A profile libpng would refuse (or warn about) is left out of a PNG; the file is written.
TEST(MetadataSave, PngLeavesOutAProfileThatDoesNotFit) {
  for (const bool gray : {false, true}) {
    TTempDir dir;
    TPixelGraphic picture;
    MakePicture(picture);
    if (gray) {
      picture.Allocate(8, 6, 2);
      picture.SetPaletteIdent(pGray256);
    }
    picture.Metadata.IccProfile.resize(gray ? 132 : 200);  // RGB for gray pixels; a length the header does not give
    picture.ReadWarningAction = pgwaRaise;
    picture.SaveToFile(dir.file("out.png"));
    EXPECT_TRUE(metadata::ReadMetadataFile(dir.file("out.png")).Icc.empty());
  }
}

TEST(MetadataSave, ConvertedToSrgbWritesNoProfile) {
  TTempDir dir;
  TPixelGraphic picture;
  MakePicture(picture);
  picture.Metadata.IccConverted = true;
  picture.SaveToFile(dir.file("srgb.jpg"));
  const metadata::TMetadataBlocks blocks = metadata::ReadMetadataFile(dir.file("srgb.jpg"));
  EXPECT_TRUE(blocks.Icc.empty());
  EXPECT_FALSE(blocks.Exif.empty());
}

TEST(MetadataSave, UprightLoadTakesTheBlocksOnlyWhenAsked) {
  TTempDir dir;
  TPixelGraphic picture;
  MakePicture(picture);
  picture.SaveToFile(dir.file("camera.jpg"));
  TPixelGraphic plain;
  LoadPicture(plain, dir.file("camera.jpg"));
  EXPECT_TRUE(plain.Metadata.Empty());
  TPixelGraphic kept;
  EXPECT_EQ(LoadPicture(kept, dir.file("camera.jpg"), {.KeepMetadata = true}), 6);
  EXPECT_EQ(kept.Metadata.Exif, picture.Metadata.Exif);
  // The test's profile describes no colours: the load drops it rather than carry it over.
  EXPECT_TRUE(kept.Metadata.IccProfile.empty());
  EXPECT_TRUE(kept.Metadata.TurnedUpright);
  EXPECT_EQ(kept.Metadata.LoadedWidth, 6);  // turned: the upright size
  // A picture loaded next in the same object brings none of the last one's metadata.
  picture.Metadata = {};
  picture.SaveToFile(dir.file("bare.png"));
  LoadPicture(kept, dir.file("bare.png"), {.KeepMetadata = true});
  EXPECT_TRUE(kept.Metadata.Empty());
  EXPECT_FALSE(kept.Metadata.TurnedUpright);
}

}  // namespace
}  // namespace lumora::test
