// The WebP and AVIF options of `lumora-cli convert`: --quality, --lossless, --speed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli.h"
#include "app/cli/cli_options.h"
#include "imaging/core/pixel_graphic.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

// One parameter row: the arguments handed to the parser and the writer settings expected
// afterwards, where a single --quality value is expected in both the WebP and the AVIF quality.
struct TOptionCase {
  std::vector<std::string> args;
  int webpQuality, avifQuality;
  bool lossless;
  int speed;
};

class WebPAvifOptionTest : public ::testing::TestWithParam<TOptionCase> {};

TEST_P(WebPAvifOptionTest, SetsTheWriterSettings) {
  const TOptionCase& c = GetParam();
  cli::TConvertOptions options;
  // The index is passed by reference, so a call that takes a value can move it past that value;
  // every call must return true, and the failing argument is printed.
  for (size_t i = 0; i < c.args.size(); ++i) ASSERT_TRUE(cli::ParseWebPAvifOption(c.args, i, options)) << c.args[i];
  EXPECT_EQ(options.settings.WEBPQuality, c.webpQuality);
  EXPECT_EQ(options.settings.AVIFQuality, c.avifQuality);
  EXPECT_EQ(options.settings.WEBPLossless, c.lossless);
  EXPECT_EQ(options.settings.AVIFSpeed, c.speed);
}

// The empty case pins the defaults (WebP 75, AVIF 60, not lossless, speed 6); the others show that
// --speed leaves the qualities alone, --quality leaves the speed alone, and order does not matter.
INSTANTIATE_TEST_SUITE_P(Options, WebPAvifOptionTest,
                         ::testing::Values(TOptionCase{{}, 75, 60, false, 6},
                                           TOptionCase{{"--quality", "0"}, 0, 0, false, 6},
                                           TOptionCase{{"--quality", "100", "--lossless"}, 100, 100, true, 6},
                                           TOptionCase{{"--speed", "10", "--quality", "42"}, 42, 42, false, 10},
                                           TOptionCase{{"--speed", "0"}, 75, 60, false, 0}));

TEST(WebPAvifOptionTest, BadValuesAreUsageErrors) {
  // From these cases, quality must be a whole number from 0 to 100 and speed one from 0 to 10; a
  // missing value also throws.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--quality", "101"},
                                               {"--quality", "-1"},
                                               {"--quality", "high"},
                                               {"--quality"},
                                               {"--speed", "11"},
                                               {"--speed", "3.5"}}) {
    cli::TConvertOptions options;
    size_t i = 0;
    EXPECT_THROW(cli::ParseWebPAvifOption(args, i, options), cli::TUsageError) << args[0];
  }
  cli::TConvertOptions options;
  size_t i = 0;
  // An option this parser does not know returns false instead of throwing.
  EXPECT_FALSE(cli::ParseWebPAvifOption({"--jpeg-quality"}, i, options));
}

// With --lossless the WebP must read back with identical pixels; the loop then keeps the speed at
// 9 for both files so that only the quality changes the size.
TEST(WebPAvifOptionTest, ConvertWritesLosslessWebPAndSmallerFilesAtLowQuality) {
  test::TTempDir dir;
  TPixelGraphic picture;
  test::RandomPicture(picture, 48, 32, 21);
  picture.SaveToFile(dir.file("in.png"));
  std::ostringstream out, err;
  // The error stream is printed if the run fails.
  ASSERT_EQ(cli::Run({"convert", dir.file("in.png"), dir.file("out.webp"), "--lossless"}, out, err), 0) << err.str();
  TPixelGraphic back;
  back.LoadFromFile(dir.file("out.webp"));
  EXPECT_TRUE(test::SamePixels(back, picture));
  for (const char* extension : {"webp", "avif"}) {
    const std::string low = dir.file(std::string("low.") + extension),
                      high = dir.file(std::string("high.") + extension);
    ASSERT_EQ(cli::Run({"convert", dir.file("in.png"), low, "--quality", "5", "--speed", "9"}, out, err), 0);
    ASSERT_EQ(cli::Run({"convert", dir.file("in.png"), high, "--quality", "95", "--speed", "9"}, out, err), 0);
    EXPECT_LT(test::ReadFileBytes(low).size(), test::ReadFileBytes(high).size()) << extension;
  }
}

}  // namespace
}  // namespace lumora
