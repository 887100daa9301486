// The converter keeps a photo's metadata: a file converted at its size keeps the whole
// EXIF block, a resized one loses the thumbnail only, and a batch told to leave the
// location out writes no GPS directory.
#include <gtest/gtest.h>

#include "convert/batch_convert.h"
#include "convert/convert_file.h"
#include "formats/exif_edit.h"
#include "formats/metadata_blocks.h"
#include "tests/formats/exif_block_builder.h"
#include "tests/support/test_files.h"

namespace lumora::convert {
namespace {

using namespace lumora::test;

// Orientation 1, a GPS directory and a thumbnail IFD.
Bytes CameraBlock() {
  // The block is big-endian (Motorola byte order). The GPS offset entry is written as 0 and
  // patched once the GPS directory's position is known.
  TBlockWriter w(exif::TByteOrder::Motorola);
  w.Header();
  const auto [ifd0, next0] = w.Ifd({Ascii(271, "Camera"), Numbers(exif::kTagOrientation, exif::kShort, {1}),
                                    Raw(exif::kTagGpsOffset, exif::kLong, 1, 0)});
  const auto [gps, gpsNext] = w.Ifd({Ascii(1, "N"), Numbers(2, exif::kRational, {48, 1, 51, 1, 30, 1})});
  (void)gpsNext;
  // The patch lands on the value of IFD0's third entry, the GPS offset. It skips the 2-byte entry
  // count and two 12-byte entries, then 8 bytes into the entry: 2 for the tag, 2 for the type and
  // 4 for the count.
  w.Set32(ifd0 + 2 + 2 * 12 + 8, gps);
  const auto [ifd1, next1] = w.Ifd({Numbers(259, exif::kShort, {6})});
  (void)next1;
  // IFD0's next-directory link is set to point at IFD1, the thumbnail directory.
  w.Set32(next0, ifd1);
  return w.bytes;
}

// A 24-bit JPEG with the camera block, written by our own writer.
std::string CameraJpeg(const TTempDir& dir) {
  TPixelGraphic picture;
  picture.Allocate(16, 12, 3);
  picture.Metadata.Exif = CameraBlock();
  picture.Metadata.LoadedWidth = 16;
  picture.Metadata.LoadedHeight = 12;
  const std::string path = dir.file("camera.jpg");
  picture.SaveToFile(path);
  return path;
}

TEST(ConvertMetadata, AtItsSizeTheBlockIsKeptWhole) {
  TTempDir dir;
  const std::string source = CameraJpeg(dir);
  // At its own size the read-back EXIF must equal the built block byte for byte in all three
  // formats.
  for (const char* extension : {"jpg", "png", "webp"}) {
    TConvertRequest request;
    request.target = dir.file(std::string("kept.") + extension);
    request.conversion.Extension = extension;
    ConvertFile(source, true, request);
    EXPECT_EQ(metadata::ReadMetadataFile(request.target).Exif, CameraBlock()) << extension;
  }
}

TEST(ConvertMetadata, ResizedLosesTheThumbnailOnly) {
  TTempDir dir;
  TConvertRequest request;
  request.target = dir.file("small.jpg");
  request.conversion.Extension = "jpg";
  request.conversion.MaintainOriginalSize = false;
  request.conversion.Width = 8;
  request.conversion.Height = 6;
  ConvertFile(CameraJpeg(dir), true, request);
  const Bytes written = metadata::ReadMetadataFile(request.target).Exif;
  // The expected block is what EditExifBlock makes of the camera block under these options. The
  // GPS directory must still be present, so only the thumbnail goes.
  EXPECT_EQ(written, *exif::EditExifBlock(CameraBlock(), {std::nullopt, true, false}));
  EXPECT_TRUE(exif::HasGpsDirectory(written));
}

TEST(ConvertMetadata, BatchLeavesWhatItIsToldOut) {
  struct Case {
    TMetadataKept kept;
    bool exif, gps;
  };
  // Each row gives a kept-metadata choice and whether an EXIF block, and a GPS directory inside
  // it, must be written.
  for (const Case c : {Case{TMetadataKept::All, true, true}, Case{TMetadataKept::AllButLocation, true, false},
                       Case{TMetadataKept::None, false, false}}) {
    TTempDir dir;
    const std::string source = CameraJpeg(dir);
    TBatchOptions options;
    options.conversion.Extension = "jpg";
    options.metadata = c.kept;
    std::filesystem::create_directory(dir.file("out"));
    // The item's target lies in "out", and the batch must report exactly one file converted.
    const std::vector<TBatchItem> items = ItemsIntoFolder({source}, dir.file("out"), "jpg");
    ASSERT_EQ(ConvertBatch(items, options).converted, 1);
    const Bytes written = metadata::ReadMetadataFile(items[0].target).Exif;
    EXPECT_EQ(!written.empty(), c.exif);
    EXPECT_EQ(exif::HasGpsDirectory(written), c.gps);
  }
}

}  // namespace
}  // namespace lumora::convert
