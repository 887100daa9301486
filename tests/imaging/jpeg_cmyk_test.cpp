// CMYK and YCCK JPEG files (print work) read as colours: Adobe's inverted inks, plain
// CMYK without the Adobe marker, and YCCK, against the rule (1 - ink) x (1 - black) on
// the samples libjpeg decodes, and against ImageMagick's reading of the same files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "imaging/core/pixel_graphic.h"
#include "imaging/core/stream.h"
#include "tests/imaging/jpeg_png_test_util.h"
#include "tests/support/reference_samples.h"
#include "tests/support/registered_formats.h"
#include "tests/support/run_program.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

constexpr int kWidth = 48, kHeight = 20;

struct TCmykCase {
  const char* name;
  J_COLOR_SPACE fileSpace;  // JCS_CMYK or JCS_YCCK
  bool adobeMarker;         // files with it store inverted inks
};

// Encodes CMYK samples as the case says, at quality 100 to keep the coding loss small.
test::Bytes EncodeCase(const TCmykCase& c, const test::Bytes& samples) {
  jpeg_compress_struct info{};
  test::JpegTestError err;
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = test::JpegTestErrorExit;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::free(out);
    throw std::runtime_error(err.text);
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, c.fileSpace);
  jpeg_set_quality(&info, 100, TRUE);
  info.write_Adobe_marker = c.adobeMarker ? TRUE : FALSE;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + std::size_t(info.next_scanline) * kWidth * 4);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  test::Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

const TCmykCase kCases[] = {
    {"AdobeCmyk", JCS_CMYK, true},
    {"PlainCmyk", JCS_CMYK, false},
    {"AdobeYcck", JCS_YCCK, true},
};

TEST(JpegCmykTest, ColoursFollowTheInkRule) {
  const test::Bytes samples = test::PhotoLikeSamples(kWidth, kHeight, 4, 9);
  for (const TCmykCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const test::Bytes file = EncodeCase(c, samples);
    const test::Bytes cmyk = test::DecodeCmykSamples(file);
    TMemoryStream stream(file.data(), file.size());
    TPixelGraphic image;
    test::ReaderFor("jpg").ReadImage(stream, image, 0);
    ASSERT_EQ(image.BitCountNum(), 3);
    ASSERT_EQ(image.Width(), kWidth);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::uint8_t* p = cmyk.data() + (std::size_t(y) * kWidth + x) * 4;
        for (int ch = 0; ch < 3; ++ch) {
          // Stored values are "no ink" = 255 in Adobe's files, "full ink" = 255 in plain ones.
          const double paper = c.adobeMarker ? p[ch] / 255.0 : 1.0 - p[ch] / 255.0;
          const double unblack = c.adobeMarker ? p[3] / 255.0 : 1.0 - p[3] / 255.0;
          const int expected = int(std::floor(paper * unblack * 255.0 + 0.5));
          ASSERT_EQ(image.ScanLine(y)[3 * x + 2 - ch], expected) << "pixel " << x << ", " << y << " channel " << ch;
        }
      }
  }
}

TEST(JpegCmykTest, ColoursEqualImageMagicksForAdobeFiles) {
  if (!test::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick's convert not found";
  const test::Bytes samples = test::PhotoLikeSamples(kWidth, kHeight, 4, 3);
  for (const TCmykCase& c : kCases) {
    if (!c.adobeMarker) continue;  // the kind print software writes
    SCOPED_TRACE(c.name);
    test::TTempDir dir;
    const std::string path = dir.file("cmyk.jpg");
    test::WriteFileBytes(path, EncodeCase(c, samples));
    ASSERT_TRUE(test::RunProgram({"convert", path, "-colorspace", "sRGB", "-depth", "8", dir.file("ref.ppm")}));
    const auto reference = test::ReadReferenceSamples(dir.file("ref.ppm"));
    ASSERT_TRUE(reference);
    TPixelGraphic image;
    image.LoadFromFile(path);
    EXPECT_LE(test::LargestDifference(image, *reference, 0), 1);
  }
}

}  // namespace
}  // namespace lumora
