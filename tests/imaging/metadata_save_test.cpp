// A picture's metadata written by each writer and collected again from the file: which
// blocks each format carries, the orientation and thumbnail after the pixels were turned
// or changed, no profile after a conversion to sRGB, and metadata that follows the
// picture through the load.
#include <avif/avif.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "formats/exif_reader.h"
#include "formats/metadata_blocks.h"
#include "imaging/codecs/avif_codec.h"
#include "imaging/core/codec_settings.h"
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

// A camera's block in Intel order: make and orientation, an Exif directory with the pixel
// size, a GPS directory, and a thumbnail IFD.
Bytes CameraBlockWithDirectories() {
  TBlockWriter w(exif::TByteOrder::Intel);
  w.Header();
  const auto [ifd0, next0] = w.Ifd({Ascii(271, "Camera"), Numbers(exif::kTagOrientation, exif::kShort, {6}),
                                    Numbers(282, exif::kRational, {72, 1}),
                                    Raw(exif::kTagExifOffset, exif::kLong, 1, 0),
                                    Raw(exif::kTagGpsOffset, exif::kLong, 1, 0)});
  const auto [sub, subNext] = w.Ifd({Numbers(33434, exif::kRational, {1, 250}), Ascii(36867, "2024:05:01 10:00:00"),
                                     Numbers(40962, exif::kShort, {8}), Numbers(40963, exif::kShort, {6})});
  (void)subNext;
  w.Set32(ifd0 + 2 + 3 * 12 + 8, sub);
  const auto [gps, gpsNext] = w.Ifd({Ascii(1, "N"), Numbers(2, exif::kRational, {48, 1, 51, 1, 2999, 100})});
  (void)gpsNext;
  w.Set32(ifd0 + 2 + 4 * 12 + 8, gps);
  const auto [ifd1, next1] = w.Ifd({Numbers(513, exif::kLong, {0}), Numbers(514, exif::kLong, {0})});
  (void)next1;
  w.Set32(next0, ifd1);
  return w.bytes;
}

// Rows as tag, type, count and value: the picture's, Exif and GPS rows but the pointers
// (their offsets move), the thumbnail's and the resolution (the TIFF writer's own).
std::set<std::string> CameraRows(const exif::TExifListing& listing) {
  std::set<std::string> rows;
  for (const exif::TExifRow& r : listing.Rows)
    if (r.Index == 0 && r.Tag != exif::kTagExifOffset && r.Tag != exif::kTagGpsOffset && r.Tag != 282)
      rows.insert(std::to_string(r.Tag) + " " + std::to_string(r.Type) + " " + std::to_string(r.Count) + " " + r.Value);
  if (listing.Gps) rows.insert("GPS " + listing.Gps->LatitudeRef + " " + std::to_string(listing.Gps->Latitude.at(2)));
  return rows;
}

// TIFF carries the camera's rows in its own directory and an Exif and a GPS directory,
// in either byte order; read from the TIFF again they make an EXIF block with the same rows.
TEST(MetadataSave, TiffCarriesTheExifDirectories) {
  const Bytes block = CameraBlockWithDirectories();
  const std::set<std::string> expected = CameraRows(exif::ListExif(JpegWithExif(block)));
  ASSERT_EQ(expected.size(), 7u);
  for (const int byteOrder : {0, 1}) {
    SCOPED_TRACE(byteOrder);
    TCodecSettings settings = CodecSettings();
    settings.TIFFWriteByteOrder = byteOrder;
    TScopedCodecSettings scoped(settings);
    TTempDir dir;
    TPixelGraphic picture;
    MakePicture(picture);
    picture.Metadata.Exif = block;
    picture.SaveToFile(dir.file("camera.tif"));
    const std::set<std::string> inTiff = CameraRows(exif::ReadExifFile(dir.file("camera.tif")));
    EXPECT_TRUE(std::includes(inTiff.begin(), inTiff.end(), expected.begin(), expected.end()));
    const Bytes collected = metadata::ReadMetadataFile(dir.file("camera.tif")).Exif;
    EXPECT_EQ(CameraRows(exif::ListExif(JpegWithExif(collected))), expected);
    // The picture still reads, turned as its orientation says.
    TPixelGraphic loaded;
    EXPECT_EQ(LoadPicture(loaded, dir.file("camera.tif"), {.Upright = true, .KeepMetadata = true}), 6);
    EXPECT_EQ(loaded.Width(), 6);
    // Saved as JPEG, the block taken from the TIFF.
    loaded.SaveToFile(dir.file("camera.jpg"));
    std::set<std::string> inJpeg = CameraRows(exif::ReadExifFile(dir.file("camera.jpg")));
    EXPECT_TRUE(inJpeg.erase("274 3 1 1"));  // turned upright: orientation 1
    std::set<std::string> unturned = expected;
    unturned.erase("274 3 1 6");
    EXPECT_TRUE(std::includes(inJpeg.begin(), inJpeg.end(), unturned.begin(), unturned.end()));
  }
}

TEST(MetadataSave, ResizedPictureGivesItsWrittenPixelSize) {
  for (const char* extension : {"jpg", "tif"}) {
    SCOPED_TRACE(extension);
    TTempDir dir;
    TPixelGraphic picture;
    MakePicture(picture);
    picture.Metadata.Exif = CameraBlockWithDirectories();
    picture.Metadata.LoadedWidth = 16;  // loaded at 16 x 6, written at 8 x 6
    const std::string file = dir.file(std::string("resized.") + extension);
    picture.SaveToFile(file);
    std::map<std::uint16_t, std::string> values;
    for (const exif::TExifRow& r : exif::ReadExifFile(file).Rows)
      if (r.Directory == exif::TDirectory::Exif) values[r.Tag] = r.Value;
    EXPECT_EQ(values[40962], "8");
    EXPECT_EQ(values[40963], "6");
  }
}

// AVIF keeps its EXIF and XMP in items of the media file: a load that keeps metadata has
// them. The reader of those items takes only AVIF files, from their bytes or their path: a
// JPEG with the same blocks, a cut file or other brands give none.
TEST(MetadataSave, AvifSourceBringsItsBlocks) {
  TTempDir dir;
  TPixelGraphic picture;
  MakePicture(picture);
  picture.Metadata.Exif = CameraBlockWithDirectories();
  picture.SaveToFile(dir.file("camera.avif"));
  TPixelGraphic loaded;
  LoadPicture(loaded, dir.file("camera.avif"), {.KeepMetadata = true});
  EXPECT_EQ(loaded.Metadata.Exif, picture.Metadata.Exif);
  EXPECT_EQ(loaded.Metadata.Xmp, picture.Metadata.Xmp);
  // Saved as JPEG, the rows come through.
  loaded.SaveToFile(dir.file("camera.jpg"));
  EXPECT_EQ(CameraRows(exif::ReadExifFile(dir.file("camera.jpg"))),
            CameraRows(exif::ListExif(JpegWithExif(picture.Metadata.Exif))));

  const Bytes avif = ReadFileBytes(dir.file("camera.avif"));
  EXPECT_EQ(ReadAvifMetadata(avif).Exif, picture.Metadata.Exif);
  EXPECT_EQ(ReadAvifMetadata(dir.file("camera.avif")).Exif, picture.Metadata.Exif);
  EXPECT_TRUE(ReadAvifMetadata(dir.file("camera.jpg")).Exif.empty());
  EXPECT_TRUE(ReadAvifMetadata(ReadFileBytes(dir.file("camera.jpg"))).Exif.empty());
  Bytes renamed = avif;
  for (std::size_t at = 8; at + 4 <= 32 && at + 4 <= renamed.size(); at += 4) std::copy_n("none", 4, renamed.begin() + long(at));
  EXPECT_TRUE(ReadAvifMetadata(renamed).Exif.empty());
  for (std::size_t size = 0; size < avif.size(); size += 7) {
    const TAvifMetadata cut = ReadAvifMetadata(std::span(avif.data(), size));
    EXPECT_TRUE(cut.Exif.empty() || cut.Exif == picture.Metadata.Exif) << size;
  }
}

// The IPTC record goes JPEG to JPEG, over as many APP13 segments as it needs.
TEST(MetadataSave, JpegKeepsTheIptcRecord) {
  for (const std::size_t size : {std::size_t(13), std::size_t(150000)}) {
    SCOPED_TRACE(size);
    TTempDir dir;
    TPixelGraphic picture;
    MakePicture(picture);
    Bytes iptc = {0x1C, 0x02, 0x78};
    iptc.resize(size, 'c');
    picture.Metadata.Iptc = iptc;
    picture.SaveToFile(dir.file("captioned.jpg"));
    TPixelGraphic loaded;
    LoadPicture(loaded, dir.file("captioned.jpg"), {.KeepMetadata = true});
    EXPECT_EQ(loaded.Metadata.Iptc, iptc);
    loaded.SaveToFile(dir.file("again.jpg"));
    EXPECT_EQ(metadata::ReadMetadataFile(dir.file("again.jpg")).Iptc, iptc);
  }
}

}  // namespace
}  // namespace lumora::test
