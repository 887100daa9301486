// lumora-cli's --effect against the library calls it stands for, its refusals of bad
// names and values, and the effects command.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "app/cli/cli.h"
#include "imaging/processing/frames.h"
#include "imaging/processing/gaussian_blur.h"
#include "imaging/processing/pixel_effects.h"
#include "imaging/processing/program_random.h"
#include "imaging/processing/retouch.h"
#include "imaging/processing/stylize.h"
#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

using test::RunCli;
using test::TCliResult;

// Each test gets a new temporary directory holding in.bmp: a 61 by 43, three-channel picture of
// random pixels drawn from seed 7.
class CliEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picture_.Allocate(61, 43, 3);
    test::FillRandom(picture_, 7);
    // A test that reallocates picture_ must save it again, as the drop-shadow and radial tests do;
    // otherwise the CLI still reads this file.
    picture_.SaveToFile(dir_.file("in.bmp"));
  }
  // Runs "convert in.bmp out.bmp" with the options and loads the output. Because ASSERT_EQ is in a
  // helper, a nonzero status ends only this helper, not the calling test.
  void Convert(std::vector<std::string> options, TPixelGraphic& result) {
    std::vector<std::string> args = {"convert", dir_.file("in.bmp"), dir_.file("out.bmp")};
    args.insert(args.end(), options.begin(), options.end());
    const TCliResult r = RunCli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    result.LoadFromFile(dir_.file("out.bmp"));
  }
  // Compares the CLI output with the library function applied directly to in.bmp. ProgramRandom is
  // reseeded with 99 before each side, so random effects such as spray and color noise draw the
  // same numbers.
  void Expect(std::vector<std::string> options, const std::function<void(TPixelGraphic&)>& library) {
    TPixelGraphic result, expected;
    ProgramRandom().SetSeed(99);
    Convert(options, result);
    expected.LoadFromFile(dir_.file("in.bmp"));
    ProgramRandom().SetSeed(99);
    library(expected);
    // options[1] is the first effect spec; for a chain only that one is named on failure.
    EXPECT_TRUE(test::SamePixels(result, expected)) << options[1];
  }

  test::TTempDir dir_;
  TPixelGraphic picture_;
};

TEST_F(CliEffectTest, EffectsMatchTheLibrary) {
  // Named options fill the library's parameter struct in order, so "x=4,y=3" becomes {4, 3}.
  Expect({"--effect", "mosaic:x=4,y=3"}, [](TPixelGraphic& i) { ApplyMosaic(i, {4, 3}); });
  Expect({"--effect", "color-noise:amount=50"}, [](TPixelGraphic& i) { ApplyColorNoise(i, {50}); });
  Expect({"--effect", "spray"}, [](TPixelGraphic& i) { ApplySpray(i, {}); });
  Expect({"--effect", "swirl:amount=-40"}, [](TPixelGraphic& i) { ApplySwirl(i, {-40}); });
  Expect({"--effect", "fisheye:amount=0.75"}, [](TPixelGraphic& i) { ApplyFisheye(i, {0.75f}); });
  Expect({"--effect", "gaussian-blur:sigma=2.5"}, [](TPixelGraphic& i) { GaussianBlur(i, 2.5); });
  Expect({"--effect", "red-eye:amount=30,x=10,y=5,width=20,height=12"},
         [](TPixelGraphic& i) { ApplyRedEye(i, {30, 10, 5, 20, 12}); });
  // Only outer and scaling are given; the two options in between are expected to be 0.
  Expect({"--effect", "radial:outer=0.1,scaling=0.9"},
         [](TPixelGraphic& i) { ApplyRadialAdjust(i, {0.1, 0, 0, 0.9}); });
  // "red=0" with the other channels left alone must give RGBColor(0, 255, 255). The picture is
  // passed both as target and as source.
  Expect({"--effect", "gradient-frame:shape=ellipse,width=9,red=0"},
         [](TPixelGraphic& i) { GradientFrame(i, fsEllipse, 9, i, RGBColor(0, 255, 255)); });
  // A bare name uses the defaults, here amount 1.
  Expect({"--effect", "bevel"}, [](TPixelGraphic& i) { Bevel(i, 1); });
  Expect({"--effect", "pencil"}, [](TPixelGraphic& i) { ApplyPencilDrawing(i, {}); });
  Expect({"--effect", "pencil:sigma=0.5,strength=300"}, [](TPixelGraphic& i) { ApplyPencilDrawing(i, {0.5, 300}); });
  Expect({"--effect", "posterize:colors=5"}, [](TPixelGraphic& i) { ApplyPosterize(i, {5}); });
  Expect({"--effect", "antique"}, [](TPixelGraphic& i) { ApplyAntique(i); });
  // Repeated --effect options apply in command-line order.
  Expect({"--effect", "emboss", "--effect", "mosaic:x=2,y=2"}, [](TPixelGraphic& i) {
    ApplyEmboss(i);
    ApplyMosaic(i, {2, 2});
  });
}

// On a 400 by 300 picture the default shadow adds 10 pixels in each direction, giving 410 by 310.
TEST_F(CliEffectTest, DropShadowGrowsThePicture) {
  picture_.Allocate(400, 300, 3);
  picture_.SaveToFile(dir_.file("in.bmp"));
  TPixelGraphic result;
  Convert({"--effect", "drop-shadow"}, result);
  EXPECT_EQ(result.Width(), 410);
  EXPECT_EQ(result.Height(), 310);
}

// Each list must give usage status 2 with "--effect" in the message. The bad inputs are an unknown
// effect, an unknown or repeated key, a negative or fractional integer, a zero sigma, a
// non-number, an option for an effect that takes none, an unknown shape, and a missing value.
TEST_F(CliEffectTest, BadNamesAndValuesAreUsageErrors) {
  const std::vector<std::string> bad[] = {
      {"--effect", "sparkle"},           {"--effect", "mosaic:z=3"},      {"--effect", "mosaic:x=3,x=4"},
      {"--effect", "mosaic:x=-1"},       {"--effect", "mosaic:x=2.5"},    {"--effect", "gaussian-blur:sigma=0"},
      {"--effect", "swirl:amount=abc"},  {"--effect", "emboss:amount=1"}, {"--effect", "gradient-frame:shape=star"},
      {"--effect"},
  };
  for (const auto& options : bad) {
    std::vector<std::string> args = {"convert", dir_.file("in.bmp"), dir_.file("out.bmp")};
    args.insert(args.end(), options.begin(), options.end());
    const TCliResult r = RunCli(args);
    EXPECT_EQ(r.status, 2) << options.back();
    EXPECT_NE(r.err.find("--effect"), std::string::npos) << r.err;
  }
}

// The spec is valid, so the failure comes from the effect on a 1-pixel-wide picture. It shows up
// as runtime status 1 with the effect's own message, not as usage error 2.
TEST_F(CliEffectTest, RadialOnANarrowPictureFailsWithItsMessage) {
  picture_.Allocate(1, 5, 3);
  picture_.SaveToFile(dir_.file("in.bmp"));
  const TCliResult r = RunCli({"convert", dir_.file("in.bmp"), dir_.file("out.bmp"), "--effect", "radial"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("at least 2 pixels wide"), std::string::npos) << r.err;
}

// The listing gives each effect as "name: Title", with indented option lines showing range or
// choices and the default.
TEST_F(CliEffectTest, TheEffectsCommandListsEveryEffect) {
  const TCliResult r = RunCli({"effects"});
  ASSERT_EQ(r.status, 0);
  for (const char* line : {"spray: Spray Paint", "  amount=0..100 (default 10)", "red-eye: Red Eye Reduction",
                           "  shape=rectangle|ellipse (default rectangle)", "gaussian-blur: Gaussian Blur",
                           "bevel: 3D Bevel"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace lumora
