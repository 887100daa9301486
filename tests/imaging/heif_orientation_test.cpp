// HEIF pictures come upright: the rotation and mirror boxes (irot, imir) of the primary
// image are applied. The files are written here through libheif with each orientation,
// from a picture of four flat quadrants, and must match heif-convert's output exactly.
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <cstring>
#include <string>

#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"
#include "imaging/core/stream.h"
#include "tests/support/reference_samples.h"
#include "tests/support/registered_formats.h"
#include "tests/support/run_program.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

constexpr int kWidth = 64, kHeight = 32;
// The quadrants' colours: top left, top right, bottom left, bottom right.
constexpr int kQuadrant[4][3] = {{230, 30, 30}, {30, 230, 30}, {30, 30, 230}, {230, 230, 30}};

int QuadrantOf(int x, int y) { return (y >= kHeight / 2 ? 2 : 0) + (x >= kWidth / 2 ? 1 : 0); }

// Writes the quadrant picture as HEIF with the orientation; false when libheif has no
// HEVC encoder.
bool WriteOriented(const std::string& path, heif_orientation orientation) {
  heif_image* image = nullptr;
  if (heif_image_create(kWidth, kHeight, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code) return false;
  heif_image_add_plane(image, heif_channel_interleaved, kWidth, kHeight, 8);
  int stride = 0;
  std::uint8_t* pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) pixels[y * stride + 3 * x + c] = std::uint8_t(kQuadrant[QuadrantOf(x, y)][c]);
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok;
  if (ok) {
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = orientation;
    ok = heif_context_encode_image(context, image, encoder, options, nullptr).code == heif_error_Ok &&
         heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
  }
  heif_context_free(context);
  heif_image_release(image);
  return ok;
}

struct TOrientationCase {
  heif_orientation orientation;
  bool turned;          // sides exchanged
  int topLeftQuadrant;  // the quadrant that ends at the top left
};

TEST(HeifOrientationTest, PicturesComeUprightAsHeifConvertShowsThem) {
  if (!test::HaveProgram("heif-convert")) GTEST_SKIP() << "heif-convert not found (libheif-examples)";
  const TOrientationCase cases[] = {
      {heif_orientation_normal, false, 0},      {heif_orientation_flip_horizontally, false, 1},
      {heif_orientation_rotate_180, false, 3},  {heif_orientation_flip_vertically, false, 2},
      {heif_orientation_rotate_90_cw, true, 2}, {heif_orientation_rotate_270_cw, true, 1},
  };
  for (const TOrientationCase& c : cases) {
    SCOPED_TRACE(int(c.orientation));
    test::TTempDir dir;
    const std::string path = dir.file("oriented.heic");
    if (!WriteOriented(path, c.orientation)) GTEST_SKIP() << "libheif has no HEVC encoder here";
    ASSERT_TRUE(test::RunProgram({"heif-convert", "--quiet", path, dir.file("ref.png")}));
    const auto reference = test::ReadReferenceSamples(dir.file("ref.png"));
    ASSERT_TRUE(reference);

    TPixelGraphic ours;
    ours.LoadFromFile(path);
    EXPECT_EQ(ours.Width(), c.turned ? kHeight : kWidth);
    EXPECT_EQ(ours.Height(), c.turned ? kWidth : kHeight);
    EXPECT_EQ(test::LargestDifference(ours, *reference, 0), 0);
    // The corner shows the quadrant the orientation brings there (within the coding loss).
    const TColor corner = ours.GetRGBPixel(2, 2);
    const int* expected = kQuadrant[c.topLeftQuadrant];
    EXPECT_NEAR(GetRValue(corner), expected[0], 12);
    EXPECT_NEAR(GetGValue(corner), expected[1], 12);
    EXPECT_NEAR(GetBValue(corner), expected[2], 12);
  }
}

}  // namespace
}  // namespace lumora
