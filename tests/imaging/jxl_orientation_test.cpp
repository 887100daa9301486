// JPEG XL pictures come upright: the orientation field of the header is applied, and a
// picture turned a quarter exchanges its sides. The files are written here losslessly
// through libjxl, from a picture of four flat quadrants, so every pixel is known.
#include <gtest/gtest.h>
#include <jxl/encode.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/core/pixel_graphic.h"
#include "imaging/core/stream.h"
#include "tests/support/registered_formats.h"

namespace lumora {
namespace {

constexpr int kWidth = 24, kHeight = 10;
// The quadrants' colours: top left, top right, bottom left, bottom right.
constexpr std::uint8_t kQuadrant[4][3] = {{230, 30, 30}, {30, 230, 30}, {30, 30, 230}, {230, 230, 30}};

int QuadrantOf(int x, int y) { return (y >= kHeight / 2 ? 2 : 0) + (x >= kWidth / 2 ? 1 : 0); }

struct TEncoderDeleter {
  void operator()(JxlEncoder* e) const { JxlEncoderDestroy(e); }
};

// The quadrant picture as a lossless JPEG XL file with the orientation (1..8) in its
// header; empty when libjxl refuses.
std::vector<std::uint8_t> EncodeOriented(int orientation) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels.insert(pixels.end(), kQuadrant[QuadrantOf(x, y)], kQuadrant[QuadrantOf(x, y)] + 3);
  std::unique_ptr<JxlEncoder, TEncoderDeleter> encoder(JxlEncoderCreate(nullptr));
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = kWidth;
  info.ysize = kHeight;
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  info.uses_original_profile = JXL_TRUE;
  info.orientation = JxlOrientation(orientation);
  JxlColorEncoding colour;
  JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
  JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
  const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  if (JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS ||
      JxlEncoderSetColorEncoding(encoder.get(), &colour) != JXL_ENC_SUCCESS ||
      JxlEncoderSetFrameLossless(frame, JXL_TRUE) != JXL_ENC_SUCCESS ||
      JxlEncoderAddImageFrame(frame, &format, pixels.data(), pixels.size()) != JXL_ENC_SUCCESS)
    return {};
  JxlEncoderCloseInput(encoder.get());
  std::vector<std::uint8_t> file(4096);
  std::uint8_t* next = file.data();
  size_t available = file.size();
  JxlEncoderStatus status;
  while ((status = JxlEncoderProcessOutput(encoder.get(), &next, &available)) == JXL_ENC_NEED_MORE_OUTPUT) {
    const size_t used = size_t(next - file.data());
    file.resize(file.size() * 2);
    next = file.data() + used;
    available = file.size() - used;
  }
  if (status != JXL_ENC_SUCCESS) return {};
  file.resize(size_t(next - file.data()));
  return file;
}

struct TOrientationCase {
  int orientation;
  bool turned;     // sides exchanged
  int corners[4];  // the quadrants that end at the top left, top right, bottom left, bottom right
};

TEST(JxlOrientationTest, PicturesComeUprightWithEveryPixelInPlace) {
  const TOrientationCase cases[] = {
      {1, false, {0, 1, 2, 3}}, {2, false, {1, 0, 3, 2}}, {3, false, {3, 2, 1, 0}}, {4, false, {2, 3, 0, 1}},
      {5, true, {0, 2, 1, 3}},  {6, true, {2, 0, 3, 1}},  {7, true, {3, 1, 2, 0}},  {8, true, {1, 3, 0, 2}},
  };
  for (const TOrientationCase& c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::vector<std::uint8_t> file = EncodeOriented(c.orientation);
    ASSERT_FALSE(file.empty());
    TMemoryStream stream(file.data(), file.size());
    TPixelGraphic ours;
    test::ReaderFor("jxl").ReadImage(stream, ours, 0);
    const int width = c.turned ? kHeight : kWidth, height = c.turned ? kWidth : kHeight;
    ASSERT_EQ(ours.Width(), width);
    ASSERT_EQ(ours.Height(), height);
    // Lossless: every pixel is its quadrant's colour exactly.
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int quadrant = c.corners[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
        const TColor pixel = ours.GetRGBPixel(x, y);
        wrong += GetRValue(pixel) != kQuadrant[quadrant][0] || GetGValue(pixel) != kQuadrant[quadrant][1] ||
                 GetBValue(pixel) != kQuadrant[quadrant][2];
      }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace lumora
