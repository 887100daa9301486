// lumora-cli with GIF and icon files: image counts, --index, and GIF output through
// the GIF writer with its interlace and transparency options.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/cli/cli.h"
#include "tests/support/cli_run.h"
#include "imaging/core/pixel_graphic.h"
#include "tests/imaging/gif_test_util.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

using test::RunCli;
using test::TCliResult;

// Builds a 4x4 GIF with a four-colour palette (red, green, blue, white) and three images at (0,0).
// Image i is (2+i)x2 and filled with palette index i+1.
class CliGIFTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TGIFBuilder b(4, 4, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    // Gives 2*(2+i) pixels per image. Image 0 is 2x2 green, image 1 is 3x2 blue and image 2 is 4x2
    // white.
    for (int i = 0; i < 3; ++i) b.Image(0, 0, 2 + i, 2, std::vector<std::uint8_t>(size_t(2 * (2 + i)), std::uint8_t(i + 1)));
    test::WriteFileBytes(dir_.file("three.gif"), b.Bytes());
  }
  test::TTempDir dir_;
};

TEST_F(CliGIFTest, InfoReportsTheImageCount) {
  const TCliResult r = RunCli({"info", dir_.file("three.gif")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The size reported is that of the first image (2x2), not the 4x4 screen.
  EXPECT_NE(r.out.find("three.gif: GIF, 2x2x4 2 bit, 3, 89a, Non-interlaced, 3 images"), std::string::npos) << r.out;
}

TEST_F(CliGIFTest, IndexLoadsTheChosenImage) {
  for (int index : {0, 2}) {
    const std::string out = dir_.file("frame" + std::to_string(index) + ".gif");
    const TCliResult r = RunCli({"convert", dir_.file("three.gif"), out, "--index", std::to_string(index)});
    ASSERT_EQ(r.status, 0) << r.err;
    TPixelGraphic back;
    back.LoadFromFile(out);
    EXPECT_EQ(back.Width(), 2 + index);
    EXPECT_EQ(back.GetRGBPixel(0, 0), index == 0 ? RGBColor(0, 255, 0) : RGBColor(255, 255, 255));
  }
  // Index 3 is past the last image (0..2), so it fails while loading with status 1. The malformed
  // values -1 and "two" are refused as usage errors with status 2.
  const TCliResult beyond = RunCli({"convert", dir_.file("three.gif"), dir_.file("x.gif"), "--index", "3"});
  EXPECT_EQ(beyond.status, 1);
  EXPECT_NE(beyond.err.find("Index out of bounds"), std::string::npos);
  EXPECT_EQ(RunCli({"convert", dir_.file("three.gif"), dir_.file("x.gif"), "--index", "-1"}).status, 2);
  EXPECT_EQ(RunCli({"convert", dir_.file("three.gif"), dir_.file("x.gif"), "--index", "two"}).status, 2);
}

TEST_F(CliGIFTest, GIFOutputTakesInterlaceAndTransparency) {
  // The upper-case extension still selects the GIF writer.
  const std::string out = dir_.file("out.GIF");
  const TCliResult r = RunCli({"convert", dir_.file("three.gif"), out, "--index", "1", "--gif-interlaced",
                               "--gif-transparent", "0,0,255"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto bytes = test::ReadFileBytes(out);
  ASSERT_GT(bytes.size(), 40u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  // Adds 13 bytes of header and screen descriptor to the global table. Image 1 uses blue only, so
  // its table has 2 entries of 3 bytes, and the graphic control extension starts at 19.
  const size_t control = 13 + 3 * 2;  // one colour: a 2-entry table
  // In the control extension, +3 is the packed byte, where 1 is the transparency flag, and +6 is
  // the transparent index. The image descriptor follows 8 bytes on, and its packed byte at +9
  // carries the interlace bit 0x40.
  EXPECT_EQ(bytes[control + 3], 1);   // blue is present: transparent index 0
  EXPECT_EQ(bytes[control + 6], 0);
  EXPECT_EQ(bytes[control + 8 + 9], 0x40);
  // Transparency values are refused when there are not exactly three components, a component
  // exceeds 255, a component is not numeric, or the value is empty.
  for (const char* bad : {"1,2", "1,2,3,4", "1,2,256", "a,b,c", ""}) {
    EXPECT_EQ(RunCli({"convert", dir_.file("three.gif"), out, "--gif-transparent", bad}).status, 2) << bad;
  }
}

TEST_F(CliGIFTest, TooManyColoursFailWithTheWritersCode) {
  TPixelGraphic image;
  image.Allocate(300, 1, 3);
  // Gives 300 distinct colours: x=0 is (0,0,1) and x=256 is (0,1,1). That is more than a GIF
  // palette's 256 entries, so the writer fails.
  for (int x = 0; x < 300; ++x) image.SetPixel(x, 0, RGBColor(x & 0xFF, x >> 8, 1));
  image.SaveToFile(dir_.file("many.bmp"));
  const TCliResult r = RunCli({"convert", dir_.file("many.bmp"), dir_.file("many.gif")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error exporting GIF  (code 4)"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.file("many.gif")));
}

}  // namespace
}  // namespace lumora
