// lumora-cli's filter options against the library calls they stand for, and their
// refusals of bad names and values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/cli/cli.h"
#include "tests/support/cli_run.h"
#include "imaging/processing/channel_filters.h"
#include "imaging/processing/conv_presets.h"
#include "imaging/processing/negative_filter.h"
#include "tests/support/test_support.h"
#include "tests/support/transform_test_images.h"

namespace lumora {
namespace {

using test::RunCli;
using test::TCliResult;

class CliFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MakeImage(rgb_, 29, 13, {"rgb24", 3, test::pkNoPalette}, 5);
    rgb_.SetPixel(0, 0, RGBColor(255, 0, 0));
    rgb_.SaveToFile(dir_.file("rgb.bmp"));
    test::MakeImage(indexed_, 17, 9, {"random8", 2, test::pkRandom}, 6);
    indexed_.SaveToFile(dir_.file("indexed.bmp"));
  }
  // Converts IN with the options into out.bmp and loads the result.
  void Convert(const std::string& in, std::vector<std::string> options, TPixelGraphic& result) {
    std::vector<std::string> args = {"convert", dir_.file(in), dir_.file("out.bmp")};
    args.insert(args.end(), options.begin(), options.end());
    const TCliResult r = RunCli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    result.LoadFromFile(dir_.file("out.bmp"));
  }
  void Load(const std::string& name, TPixelGraphic& image) { image.LoadFromFile(dir_.file(name)); }

  // Declared before the pictures and used by every helper. Each test gets its own temporary
  // directory for inputs and outputs.
  test::TTempDir dir_;
  TPixelGraphic rgb_, indexed_;
};

// Each check converts through the CLI, then applies the matching library call to a freshly loaded
// copy of the same input and compares the pixels.
TEST_F(CliFilterTest, PointFiltersMatchTheLibrary) {
  TPixelGraphic result, expected;
  // Pixel (0,0) is pure red (255,0,0). A hue turn of 180 makes it cyan (0,255,255), and lowering
  // the value by 10 brings each lit channel to 230, which the test expects.
  Convert("rgb.bmp", {"--filter", "hsv:h=180,v=-10"}, result);
  Load("rgb.bmp", expected);
  // Fields not named keep their defaults, as they should for the CLI parameters that were not
  // given.
  ApplyHSV(expected, {.H = 180, .V = -10});
  EXPECT_TRUE(test::SamePixels(result, expected));
  EXPECT_EQ(result.GetRGBPixel(0, 0), RGBColor(0, 230, 230));

  // A hue of 540 is 180 after a whole turn is taken off, so the CLI result must equal the
  // library's H=180.
  Convert("rgb.bmp", {"--filter", "hls:h=540"}, result);  // one and a half turns
  // Reloads the input because ApplyHSV changed expected in place.
  Load("rgb.bmp", expected);
  ApplyHLS(expected, {.H = 180});
  EXPECT_TRUE(test::SamePixels(result, expected));
}

// On a paletted picture the negative must leave the stored pixel values (palette indices)
// untouched and replace each palette entry with its negated colour.
TEST_F(CliFilterTest, AnIndexedPictureKeepsItsPixelsAndChangesItsPalette) {
  TPixelGraphic result, original;
  Convert("indexed.bmp", {"--filter", "negative"}, result);
  Load("indexed.bmp", original);
  // Stops here on a format change, so the palette loop never compares palettes of different
  // pictures.
  ASSERT_EQ(result.BitCountNum(), 2);
  EXPECT_TRUE(test::SamePixels(result, original));
  TNegativeFilter negative;
  for (int i = 0; i < original.PaletteCount(); ++i)
    EXPECT_EQ(result.PaletteColor(i), negative.FilterColor(original.PaletteColor(i)));
}

// The sharpen preset's parameters map to the library's as sigma to StdDeviation, strength to
// Percent and shape=tent to dsTent. The paletted input comes out with BitCountNum 3, not 2.
TEST_F(CliFilterTest, KernelPresetsAndOwnKernelsMatchTheLibrary) {
  TPixelGraphic result, source, expected;
  Load("indexed.bmp", source);
  Convert("indexed.bmp", {"--filter", "sharpen:sigma=1.1,strength=40,shape=tent"}, result);
  ApplySharpen(expected, source, {.Shape = dsTent, .StdDeviation = 1.1, .Percent = 40});
  EXPECT_EQ(result.BitCountNum(), 3);
  EXPECT_TRUE(test::SamePixels(result, expected));

  Load("rgb.bmp", source);
  // The form is "WxH:weights/bias,factor". Here that is six weights for a 3x2 kernel, a bias of 10
  // and a factor of 0.5, built by hand below.
  Convert("rgb.bmp", {"--convolve", "3x2:1,2,-1,0,4,1/10,0.5"}, result);
  TConvFilter kernel;
  kernel.SetWidth(3);
  kernel.SetHeight(2);
  const int weights[] = {1, 2, -1, 0, 4, 1};
  // The weights are row-major: i%3 is the column and i/3 the row. For example, i=4 puts the weight
  // 4 at (1,1).
  for (int i = 0; i < 6; ++i) kernel.SetKernel(i % 3, i / 3, weights[i]);
  // The offsets of -1 must match what the CLI sets for a 3x2 kernel, or the comparison fails.
  kernel.XOffset = -1;
  kernel.YOffset = -1;
  kernel.Bias = 10;
  kernel.Factor = 0.5;
  TPixelGraphic convolved;
  convolved.ApplyFilter(kernel, source);
  EXPECT_TRUE(test::SamePixels(result, convolved));
}

// Every case must end with usage status 2, an error text that contains the reason, and no output
// file.
TEST_F(CliFilterTest, BadFiltersAndValuesAreRefusedWithTheReason) {
  struct TBad {
    std::vector<std::string> options;
    const char* reason;
  };
  // The last two convolve cases lack a part of the form: "1/5" has no factor and "3,3" has no
  // "WxH:" prefix. Both get the general "--convolve needs" message instead of a specific one.
  const TBad cases[] = {
      {{"--filter", "sepia"}, "unknown filter sepia"},
      {{"--filter", "rgb:q=5"}, "got q=5"},
      {{"--filter", "rgb:r"}, "got r"},
      {{"--filter", "hsv:s=150"}, "s=150: outside -100..100"},
      {{"--filter", "rgb:r=1.5"}, "needs a whole number"},
      {{"--filter", "bcg:contrast=abc"}, "not a number"},
      {{"--filter", "bcg:apply=cmy"}, "apply=cmy: needs rgb|y"},
      {{"--filter", "rgb:r=1,r=2"}, "r given twice"},
      {{"--filter", "blur:radius=6"}, "outside 0.5..5"},
      {{"--convolve", "3x3:1,2,3"}, "needs 9 weights, got 3"},
      {{"--convolve", "100x1:1"}, "whole numbers 1..99"},
      {{"--convolve", "0x3:1"}, "whole numbers 1..99"},
      {{"--convolve", "1x1:1.5"}, "whole 32-bit numbers"},
      {{"--convolve", "1x1:1/5"}, "--convolve needs"},
      {{"--convolve", "3,3"}, "--convolve needs"},
  };
  for (const TBad& c : cases) {
    std::vector<std::string> args = {"convert", dir_.file("rgb.bmp"), dir_.file("bad.bmp")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const TCliResult r = RunCli(args);
    // Streams the last option on failure, so the failing case can be identified.
    EXPECT_EQ(r.status, 2) << c.options.back();
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    // All cases share bad.bmp, so each pass confirms that a refused run wrote nothing.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("bad.bmp")));
  }
}

// ImageMagick's convolution as a peer: a kernel whose weights sum to 1 gives the same
// integers wherever the kernel lies wholly inside the picture (at the border ImageMagick
// extends the picture where this library averages over the cells inside).
TEST_F(CliFilterTest, SharpenKernelMatchesImageMagickAwayFromTheBorder) {
  // When both paths exist, the later one wins, because the loop does not stop at the first match.
  const char* const candidates[] = {"/usr/bin/convert-im6.q16", "/usr/bin/magick"};
  const char* imageMagick = nullptr;
  for (const char* c : candidates)
    if (std::filesystem::exists(c)) imageMagick = c;
  if (!imageMagick) GTEST_SKIP() << "ImageMagick (convert-im6.q16 or magick) is not installed";

  TPixelGraphic source;
  test::MakeImage(source, 64, 48, {"rgb24", 3, test::pkNoPalette}, 21);
  // The left 32 columns get a gradient that stays inside 0..255. At (31,47) the colour is
  // (124,235,84), so sums there do not saturate the way the noise does.
  for (int y = 0; y < 48; ++y)  // smooth areas beside the noise, so not every sum clamps
    for (int x = 0; x < 32; ++x) source.SetPixel(x, y, RGBColor(4 * x, 5 * y, 100 + x - y));
  // PPM is used so the CLI and ImageMagick read and write the same plain pixel format.
  source.SaveToFile(dir_.file("peer.ppm"));
  TPixelGraphic ours, theirs;
  const TCliResult r = RunCli({"convert", dir_.file("peer.ppm"), dir_.file("ours.ppm"), "--convolve",
                               "3x3:0,-1,0,-1,5,-1,0,-1,0"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The kernel's weights sum to 1 (5 minus four 1s). In ImageMagick's kernel syntax, spaces
  // separate the rows. The paths are single-quoted for the shell.
  const std::string command = std::string(imageMagick) + " '" + dir_.file("peer.ppm") +
                              "' -morphology Convolve '3x3: 0,-1,0 -1,5,-1 0,-1,0' '" + dir_.file("theirs.ppm") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ours.LoadFromFile(dir_.file("ours.ppm"));
  theirs.LoadFromFile(dir_.file("theirs.ppm"));
  ASSERT_EQ(theirs.Width(), 64);
  ASSERT_EQ(theirs.Height(), 48);
  int compared = 0;
  // Skips the one-pixel frame where the two tools treat the border differently. That leaves
  // columns 1..62 and rows 1..46.
  for (int y = 1; y < 47; ++y) {
    for (int x = 1; x < 63; ++x, ++compared) {
      ASSERT_EQ(ours.GetRGBPixel(x, y), theirs.GetRGBPixel(x, y)) << "pixel " << x << ", " << y;
    }
  }
  // The counter confirms the loops covered the whole interior: 62*46 = 2852 pixels.
  EXPECT_EQ(compared, 62 * 46);
}

// Each filter prints its name and title, then one line per parameter of the form "name=range
// (default d)  description".
TEST(CliFiltersCommandTest, ListsEveryFilterWithRangesAndDefaults) {
  const TCliResult r = RunCli({"filters"});
  EXPECT_EQ(r.status, 0);
  for (const char* line : {"rgb: RGB Filter", "  contrast=0.2..5 (default 1)  Contrast, factor",
                           "  apply=rgb|y (default rgb)  Apply on: RGB or Y", "negative: Negative Filter",
                           "  sigma=0.4..1.3 (default 1.3)", "  shape=gaussian|tent|rect (default rect)",
                           "  background=white|black (default white)  White or Black"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
}

}  // namespace
}  // namespace lumora
