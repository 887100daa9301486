// Pictures as the camera held them: a small asymmetric picture stored in each of the
// eight EXIF orientations (TIFF files with the tag, JPEG files with an Exif segment)
// loads upright; the stored pixels stay available; sizes and lumora-cli follow.
#include <gtest/gtest.h>

#include <string>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/orientation.h"
#include "imaging/processing/upright_load.h"
#include "tests/formats/exif_block_builder.h"
#include "tests/imaging/tiff_test_builder.h"
#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

constexpr int kWidth = 5, kHeight = 3;  // upright

// Where stored pixel (sx, sy) of a sw x sh stored picture lies in the upright picture,
// from the tag's definition: which side of the scene row 0 and column 0 show.
struct TPoint {
  int x, y;
};
TPoint UprightPoint(int orientation, int sx, int sy, int sw, int sh) {
  switch (orientation) {
    case 2: return {sw - 1 - sx, sy};           // row 0 top, column 0 right
    case 3: return {sw - 1 - sx, sh - 1 - sy};  // row 0 bottom, column 0 right
    case 4: return {sx, sh - 1 - sy};           // row 0 bottom, column 0 left
    case 5: return {sy, sx};                    // row 0 left, column 0 top
    case 6: return {sh - 1 - sy, sx};           // row 0 right, column 0 top
    case 7: return {sh - 1 - sy, sw - 1 - sx};  // row 0 right, column 0 bottom
    case 8: return {sy, sw - 1 - sx};           // row 0 left, column 0 bottom
    default: return {sx, sy};                   // row 0 top, column 0 left
  }
}

// Every pixel a colour of its own, so any turn or mirror shows.
TColor UprightColor(int x, int y) { return RGBColor(40 * x + 10, 70 * y + 20, 200 - 30 * x - 10 * y); }

void MakeUpright(TPixelGraphic& picture) {
  picture.Allocate(kWidth, kHeight, 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) picture.SetPixel(x, y, UprightColor(x, y));
}

// The picture a camera held upright stores with this orientation.
void MakeStored(TPixelGraphic& stored, int orientation) {
  const bool swap = OrientationSwapsSides(orientation);
  const int sw = swap ? kHeight : kWidth, sh = swap ? kWidth : kHeight;
  stored.Allocate(sw, sh, 3);
  for (int sy = 0; sy < sh; ++sy)
    for (int sx = 0; sx < sw; ++sx) {
      const TPoint p = UprightPoint(orientation, sx, sy, sw, sh);
      stored.SetPixel(sx, sy, UprightColor(p.x, p.y));
    }
}

// An uncompressed RGB TIFF of the picture with the orientation tag.
std::vector<std::uint8_t> TiffWithOrientation(const TPixelGraphic& picture, int orientation, bool bigEndian) {
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const TColor c = picture.GetPixel(x, y);
      rgb.insert(rgb.end(), {std::uint8_t(GetRValue(c)), std::uint8_t(GetGValue(c)), std::uint8_t(GetBValue(c))});
    }
  test::TTiffBuilder tiff(bigEndian);
  tiff.Basic(std::uint32_t(picture.Width()), std::uint32_t(picture.Height()), {8, 8, 8}, 2).Strip(rgb);
  tiff.Set(274, 3, {std::uint32_t(orientation)});
  return tiff.Build();
}

// The JPEG our writer makes of the picture, with an Exif segment right after SOI.
std::vector<std::uint8_t> JpegWithOrientation(const TPixelGraphic& picture, int orientation, exif::TByteOrder order,
                                              const std::string& scratch) {
  TPixelGraphic copy;
  copy.Assign(&picture);
  copy.SaveToFile(scratch);
  const std::vector<std::uint8_t> plain = test::ReadFileBytes(scratch);
  const test::Bytes block =
      test::BuildBlock(order, {{test::Numbers(exif::kTagOrientation, exif::kShort, {std::uint32_t(orientation)})}});
  std::vector<std::uint8_t> out(plain.begin(), plain.begin() + 2);
  test::AppendSegment(out, 0xE1, test::ExifSegmentData(block));
  out.insert(out.end(), plain.begin() + 2, plain.end());
  return out;
}

class UprightTiffTest : public ::testing::TestWithParam<int> {
 protected:
  test::TTempDir dir_;
};

TEST_P(UprightTiffTest, LoadsAsTheCameraHeldIt) {
  const int orientation = GetParam();
  TPixelGraphic upright, stored;
  MakeUpright(upright);
  MakeStored(stored, orientation);
  for (const bool bigEndian : {false, true}) {
    const std::string path = dir_.file(bigEndian ? "mm.tif" : "ii.tif");
    test::WriteFileBytes(path, TiffWithOrientation(stored, orientation, bigEndian));
    EXPECT_EQ(StoredOrientation(path), orientation);

    TPixelGraphic shown;
    EXPECT_EQ(LoadPicture(shown, path), orientation);
    EXPECT_TRUE(test::SamePixels(shown, upright)) << "byte order " << (bigEndian ? "MM" : "II");

    TPixelGraphic asStored;
    LoadPicture(asStored, path, {.Upright = false});
    EXPECT_TRUE(test::SamePixels(asStored, stored));

    TFileInfo info;
    ASSERT_TRUE(GetShownFileInfo(path, 0, info, true));
    EXPECT_EQ(info.Info.Width, kWidth);
    EXPECT_EQ(info.Info.Height, kHeight);
    ASSERT_TRUE(GetShownFileInfo(path, 0, info, false));
    EXPECT_EQ(info.Info.Width, stored.Width());
    EXPECT_EQ(info.Info.Height, stored.Height());
  }
}

INSTANTIATE_TEST_SUITE_P(Orientations, UprightTiffTest, ::testing::Range(1, 9));

// JPEG is lossy, so the upright load is compared with the stored pixels, as decoded,
// moved as the tag's definition says.
TEST(UprightJpegTest, EveryOrientationMovesTheDecodedPixels) {
  test::TTempDir dir;
  TPixelGraphic stored;
  stored.Allocate(24, 16, 3);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) stored.SetPixel(x, y, RGBColor(x * 10, y * 15, (x < 8) * 200 + (y < 4) * 50));
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const auto order = orientation % 2 ? exif::TByteOrder::Intel : exif::TByteOrder::Motorola;
    const std::string path = dir.file("photo.jpg");
    test::WriteFileBytes(path, JpegWithOrientation(stored, orientation, order, dir.file("plain.jpg")));
    TPixelGraphic decoded, shown;
    LoadPicture(decoded, path, {.Upright = false});
    LoadPicture(shown, path);
    const bool swap = OrientationSwapsSides(orientation);
    ASSERT_EQ(shown.Width(), swap ? decoded.Height() : decoded.Width());
    ASSERT_EQ(shown.Height(), swap ? decoded.Width() : decoded.Height());
    for (int sy = 0; sy < decoded.Height(); ++sy)
      for (int sx = 0; sx < decoded.Width(); ++sx) {
        const TPoint p = UprightPoint(orientation, sx, sy, decoded.Width(), decoded.Height());
        ASSERT_EQ(shown.GetPixel(p.x, p.y), decoded.GetPixel(sx, sy)) << sx << "," << sy;
      }
  }
}

TEST(UprightJpegTest, AReducedPreviewLoadStillCoversItsBoxOnceTurned) {
  test::TTempDir dir;
  TPixelGraphic stored;
  stored.Allocate(400, 160, 3);
  const std::string path = dir.file("wide.jpg");
  test::WriteFileBytes(path, JpegWithOrientation(stored, 6, exif::TByteOrder::Intel, dir.file("plain.jpg")));
  // Upright the picture is 160 x 400; fitted into 80 x 200 it needs the full 1/2 scale.
  TPixelGraphic preview;
  preview.PreviewLoad = true;
  preview.PreviewWidth = 80;
  preview.PreviewHeight = 200;
  LoadPicture(preview, path);
  EXPECT_GE(preview.Width(), 80);
  EXPECT_GE(preview.Height(), 200);
  EXPECT_EQ(preview.PreviewWidth, 80);
  EXPECT_EQ(preview.PreviewHeight, 200);
}

TEST(UprightLoadTest, FilesWithoutAnOrientationLoadAsStored) {
  test::TTempDir dir;
  TPixelGraphic picture;
  MakeUpright(picture);
  struct TRow {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  test::TTiffBuilder noTag;
  std::vector<std::uint8_t> rgb(kWidth * kHeight * 3, 90);
  noTag.Basic(kWidth, kHeight, {8, 8, 8}, 2).Strip(rgb);
  test::TTiffBuilder outOfRange;
  outOfRange.Basic(kWidth, kHeight, {8, 8, 8}, 2).Strip(rgb).Set(274, 3, {9});
  test::TTiffBuilder zero;
  zero.Basic(kWidth, kHeight, {8, 8, 8}, 2).Strip(rgb).Set(274, 3, {0});
  const TRow rows[] = {{"plain.tif", noTag.Build()}, {"nine.tif", outOfRange.Build()}, {"zero.tif", zero.Build()}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir.file(row.name);
    test::WriteFileBytes(path, row.bytes);
    EXPECT_EQ(StoredOrientation(path), 1);
    TPixelGraphic loaded;
    EXPECT_EQ(LoadPicture(loaded, path), 1);
    EXPECT_EQ(loaded.Width(), kWidth);
  }
  // A BMP whose header happens to hold a TIFF-like "II*\0" is no EXIF carrier.
  const std::string bmp = dir.file("picture.bmp");
  picture.SaveToFile(bmp);
  std::vector<std::uint8_t> bytes = test::ReadFileBytes(bmp);
  const std::vector<std::uint8_t> block = test::BuildBlock(exif::TByteOrder::Intel, {{test::Numbers(274, 3, {6})}});
  bytes.insert(bytes.end(), block.begin(), block.end());
  bytes[6] = 'I';
  bytes[7] = 'I';
  bytes[8] = 42;
  bytes[9] = 0;
  test::WriteFileBytes(bmp, bytes);
  EXPECT_EQ(StoredOrientation(bmp), 1);
  EXPECT_EQ(StoredOrientation(dir.file("missing.jpg")), 1);
  TPixelGraphic missing;
  EXPECT_ANY_THROW(LoadPicture(missing, dir.file("missing.jpg")));
}

// Every pixel format (packed rows move bits inside bytes), odd and even sides, a single
// column, every orientation: each stored pixel lands where
// the tag's definition puts it, and the palette stays.
TEST(UprightLoadTest, EveryFormatAndOrientationMovesEachPixelWhereTheTagSays) {
  for (const int bitCountNum : {0, 1, 2, 3}) {
    for (const auto& [width, height] : {std::pair{70, 45}, std::pair{33, 64}, std::pair{1, 9}}) {
      TPixelGraphic stored;
      stored.Allocate(width, height, bitCountNum);
      if (bitCountNum != 3) test::SetRandomPalette(stored, stored.FormatPaletteSize(), 3);
      test::FillRandom(stored, std::uint32_t(width * 7 + bitCountNum));
      for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(testing::Message() << "format " << bitCountNum << ", " << width << "x" << height
                                        << ", orientation " << orientation);
        TPixelGraphic shown;
        shown.Assign(&stored);
        ApplyOrientation(shown, orientation);
        const bool swap = OrientationSwapsSides(orientation);
        ASSERT_EQ(shown.Width(), swap ? height : width);
        ASSERT_EQ(shown.Height(), swap ? width : height);
        ASSERT_EQ(shown.BitCountNum(), bitCountNum);
        EXPECT_EQ(shown.PaletteColors(), stored.PaletteColors());
        for (int sy = 0; sy < height; ++sy)
          for (int sx = 0; sx < width; ++sx) {
            const TPoint p = UprightPoint(orientation, sx, sy, width, height);
            ASSERT_EQ(shown.GetPixel(p.x, p.y), stored.GetPixel(sx, sy)) << sx << "," << sy;
          }
      }
    }
  }
}

struct TCliRow {
  const char* name;
  std::vector<std::string> options;
  int width, height;
  bool upright;
};

TEST(UprightCliTest, ConvertTurnsUnlessToldToKeepTheStoredPixels) {
  test::TTempDir dir;
  TPixelGraphic upright, stored;
  MakeUpright(upright);
  MakeStored(stored, 6);
  const std::string in = dir.file("portrait.tif");
  test::WriteFileBytes(in, TiffWithOrientation(stored, 6, false));
  const TCliRow rows[] = {
      {"default", {}, kWidth, kHeight, true},
      {"stored", {"--no-auto-orient"}, kHeight, kWidth, false},
      // The steps after the load work on the upright picture.
      {"then cropped", {"--crop", "0,0,2,1"}, 2, 1, true},
  };
  for (const TCliRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string out = dir.file("out.bmp");
    std::vector<std::string> args = {"convert", in, out};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const test::TCliResult result = test::RunCli(args);
    ASSERT_EQ(result.status, 0) << result.err;
    TPixelGraphic written;
    written.LoadFromFile(out);
    ASSERT_EQ(written.Width(), row.width);
    ASSERT_EQ(written.Height(), row.height);
    const TPixelGraphic& expected = row.upright ? upright : stored;
    for (int y = 0; y < row.height; ++y)
      for (int x = 0; x < row.width; ++x) EXPECT_EQ(written.GetPixel(x, y), expected.GetPixel(x, y));
  }
}

TEST(UprightCliTest, InfoPrintsTheOrientationAndTheUprightSize) {
  test::TTempDir dir;
  struct TRow {
    int orientation;  // 0: no tag
    const char* expected;
  };
  const TRow rows[] = {
      {0, ""},
      {1, ", orientation 1"},
      {3, ", orientation 3"},
      {6, ", orientation 6 (upright 5x3)"},
      {8, ", orientation 8 (upright 5x3)"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.orientation);
    TPixelGraphic stored;
    MakeStored(stored, row.orientation);
    test::TTiffBuilder tiff;
    tiff.Basic(std::uint32_t(stored.Width()), std::uint32_t(stored.Height()), {8, 8, 8}, 2)
        .Strip(std::vector<std::uint8_t>(size_t(stored.Width() * stored.Height() * 3), 0));
    if (row.orientation) tiff.Set(274, 3, {std::uint32_t(row.orientation)});
    const std::string path = dir.file("picture.tif");
    test::WriteFileBytes(path, tiff.Build());
    const test::TCliResult result = test::RunCli({"info", path});
    ASSERT_EQ(result.status, 0) << result.err;
    // The orientation closes the line; a file without one says nothing of it.
    const std::string& out = result.out;
    const std::string tail = std::string(row.expected) + "\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
    EXPECT_EQ(out.find("orientation") == std::string::npos, row.orientation == 0) << out;
  }
}

}  // namespace
}  // namespace lumora
