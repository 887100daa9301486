// lumora-cli convert with the geometric options, run in-process over a small test
// format so the results can be compared with the library calls they stand for.
#include <gtest/gtest.h>

#include <sstream>

#include "app/cli/cli.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/registry.h"
#include "imaging/core/stream.h"
#include "imaging/processing/conv_presets.h"
#include "imaging/processing/crop.h"
#include "tests/support/transform_test_images.h"

namespace lumora {
namespace {

// "LRAW", width, height, BitCountNum, palette count, palette entries, then every
// pixel's raw value; all numbers 32-bit little-endian.
void PutNumber(TStream& s, std::uint32_t v) {
  // Writes v as four little-endian bytes, the unit of every field in the raw test format.
  std::uint8_t b[4];
  PutLE32(b, v);
  s.Write(b, 4);
}
std::uint32_t GetNumber(TStream& s) {
  std::uint8_t b[4] = {};
  s.ReadExact(b, 4);
  return GetLE32(b);
}

// Recognised by its "LRAW" signature. It describes no image details and decodes the width, height,
// format, palette and raw pixel values in the order RawWriter writes them.
class RawReader : public TFileFormatReader {
 public:
  RawReader() : TFileFormatReader("lrw", "Raw test pixels", TCodecError::Of<EPixelGraphic>("LRW: ")) {
    HasSignature = true;
  }
  bool IsFormat(std::span<const std::uint8_t> header) const override { return HeaderStartsWith(header, "LRAW"); }

 protected:
  void DescribeImage(TStream&, int, TImageInfo& info) override { info = TImageInfo{}; }
  void DecodeImage(TStream& s, TPixelGraphic& image, int) override {
    // Reads past the "LRAW" signature as if it were a number.
    GetNumber(s);
    const int w = int(GetNumber(s)), h = int(GetNumber(s)), format = int(GetNumber(s));
    // format is the BitCountNum the writer stored, passed back as Allocate's third argument.
    image.Allocate(w, h, format);
    const int count = int(GetNumber(s));
    image.SetPaletteCount(count);
    for (int i = 0; i < count; ++i) image.SetPaletteColor(i, GetNumber(s));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.SetPixel(x, y, GetNumber(s));
  }
};

// Writes each pixel's stored value unchanged, so a round trip through the file reproduces the
// picture exactly. The tests compare the CLI's output against it.
class RawWriter : public TFileFormatWriter {
 public:
  RawWriter() : TFileFormatWriter("lrw", "Raw test pixels", true, kAllColorRes, "TRawWriter") {}
  void WriteImage(TStream& s, TPixelGraphic& image) override {
    s.Write("LRAW", 4);
    PutNumber(s, std::uint32_t(image.Width()));
    PutNumber(s, std::uint32_t(image.Height()));
    PutNumber(s, std::uint32_t(image.BitCountNum()));
    PutNumber(s, std::uint32_t(image.PaletteCount()));
    // Writes no entries when the picture has no palette, which matches a count of 0.
    for (TColor c : image.PaletteColors()) PutNumber(s, c);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) PutNumber(s, image.GetPixel(x, y));
  }
};

// Installs a registry that holds only the raw test format for each test and removes it afterwards.
// The input is a random 9x5 picture of format 3.
class CliTransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    readers_.push_back(std::make_unique<RawReader>());
    writers_.push_back(std::make_unique<RawWriter>());
    // Must precede SaveToFile, or no writer would handle the .lrw extension.
    SetFileFormatRegistryForTest(&readers_, &writers_);
    picture_.Allocate(9, 5, 3);
    test::FillRandom(picture_, 21);
    picture_.SaveToFile(in_);
  }
  // Passing nulls restores the normal registry, so other tests do not see the test format.
  void TearDown() override { SetFileFormatRegistryForTest(nullptr, nullptr); }

  // Runs the CLI in-process with in_ and out_ followed by the options. Standard output is dropped,
  // the error text is kept for messages and comparisons, and the exit status is returned.
  int Run(std::vector<std::string> options) {
    std::vector<std::string> args = {"convert", in_, out_};
    args.insert(args.end(), options.begin(), options.end());
    std::ostringstream out, err;
    const int status = cli::Run(args, out, err);
    errors_ = err.str();
    return status;
  }
  // Reads out_ afresh each time, so each call sees the file the latest Run wrote.
  std::unique_ptr<TPixelGraphic> Output() {
    auto image = std::make_unique<TPixelGraphic>();
    image->LoadFromFile(out_);
    return image;
  }

  TReaderList readers_;
  TWriterList writers_;
  test::TTempDir dir_;
  // Both paths are built from dir_, which is initialised first because it is declared first.
  std::string in_ = dir_.file("in.lrw"), out_ = dir_.file("out.lrw");
  TPixelGraphic picture_;
  std::string errors_;
};

TEST_F(CliTransformTest, SizeResamplesWithTheChosenQuality) {
  // Each quality name must give the same 14x3 result as StretchFrom with the matching StretchMode.
  for (auto [name, mode] : {std::pair{"fast", smFast}, {"medium", smMedium}, {"precise", smPrecise}}) {
    ASSERT_EQ(Run({"--stretch", name, "--size", "14x3"}), 0) << errors_;
    TPixelGraphic expected;
    expected.Allocate(14, 3, 3);
    expected.StretchMode = mode;
    expected.StretchFrom(picture_);
    EXPECT_TRUE(test::SameImage(expected, *Output())) << name;
  }
  // Precise is the default.
  ASSERT_EQ(Run({"--size", "4x7"}), 0) << errors_;
  // StretchMode is left at its default here.
  TPixelGraphic expected;
  expected.Allocate(4, 7, 3);
  expected.StretchFrom(picture_);
  EXPECT_TRUE(test::SameImage(expected, *Output()));
}

// The picture is 9x5. The 18x18 box scales it by 2 to 18x10. In 100x2 the height limits the scale
// to 0.4, and 9*0.4 = 3.6 comes out as 3. In 3x100 the scale is 1/3, and 5/3 comes out as 1. A 9x5
// box keeps the size.
TEST_F(CliTransformTest, FitKeepsTheProportions) {
  struct TFit {
    const char* box;
    int width, height;
  };
  for (const TFit& f : {TFit{"18x18", 18, 10}, TFit{"100x2", 3, 2}, TFit{"3x100", 3, 1}, TFit{"9x5", 9, 5}}) {
    ASSERT_EQ(Run({"--fit", f.box}), 0) << errors_;
    const auto out = Output();
    EXPECT_EQ(out->Width(), f.width) << f.box;
    EXPECT_EQ(out->Height(), f.height) << f.box;
  }
}

TEST_F(CliTransformTest, StepsApplyInCommandLineOrder) {
  // Flipping first and then rotating must differ from the reverse order, which shows the steps run
  // in the order given.
  ASSERT_EQ(Run({"--flip", "h", "--rotate", "90", "--fit-size"}), 0) << errors_;
  TPixelGraphic flipped, expected;
  flipped.Assign(&picture_);
  flipped.MirrorHorizontal();
  // The third argument true gives the turned size, the same result as --fit-size.
  expected.RotateFrom(flipped, 90, true);
  const auto first = Output();
  EXPECT_TRUE(test::SameImage(expected, *first));

  ASSERT_EQ(Run({"--rotate", "90", "--flip", "h", "--fit-size"}), 0) << errors_;
  TPixelGraphic rotated;
  rotated.RotateFrom(picture_, 90, true);
  rotated.MirrorHorizontal();
  EXPECT_TRUE(test::SameImage(rotated, *Output()));
  EXPECT_FALSE(test::SameImage(*first, *Output()));

  ASSERT_EQ(Run({"--flip", "v"}), 0) << errors_;
  TPixelGraphic mirrored;
  mirrored.Assign(&picture_);
  mirrored.MirrorVertical();
  EXPECT_TRUE(test::SameImage(mirrored, *Output()));
}

// As ImageMagick's -rotate and libvips' rotate: the turned picture gets its turned size
// (a 3x2 picture turned by 90 degrees is 2x3); --keep-size keeps the old size.
TEST_F(CliTransformTest, RotationTakesTheTurnedSizeUnlessKept) {
  // Replaces the fixture's input with a 3x2 picture, so the turn's change of size is visible.
  picture_.Allocate(3, 2, 3);
  test::FillRandom(picture_, 5);
  picture_.SaveToFile(in_);
  ASSERT_EQ(Run({"--rotate", "90"}), 0) << errors_;
  const auto turned = Output();
  EXPECT_EQ(turned->Width(), 2);
  EXPECT_EQ(turned->Height(), 3);
  TPixelGraphic quarter;
  quarter.RotateFrom(picture_, 90, true);
  EXPECT_TRUE(test::SameImage(quarter, *turned));
  ASSERT_EQ(Run({"--rotate", "90", "--keep-size"}), 0) << errors_;
  EXPECT_EQ(Output()->Width(), 3);
  EXPECT_EQ(Output()->Height(), 2);
}

// With --keep-size the result must match RotateFrom into a 9x5 picture with the size kept, whether
// or not interpolation is on.
TEST_F(CliTransformTest, RotationKeepsTheSizeWhenAsked) {
  for (bool interpolate : {true, false}) {
    std::vector<std::string> options = {"--rotate", "30", "--keep-size"};
    if (!interpolate) options.push_back("--no-interpolate");
    ASSERT_EQ(Run(options), 0) << errors_;
    TPixelGraphic expected;
    expected.Allocate(9, 5, 3);
    expected.InterpolateRotation = interpolate;
    expected.RotateFrom(picture_, 30, false);
    EXPECT_TRUE(test::SameImage(expected, *Output())) << interpolate;
  }
  // The plain rotation and --fit-size must both match RotateFrom with the turned size. Streaming
  // the options' size tells the two cases apart.
  for (const auto& options : {std::vector<std::string>{"--rotate", "-12.5"}, {"--rotate", "-12.5", "--fit-size"}}) {
    ASSERT_EQ(Run(options), 0) << errors_;
    TPixelGraphic fitted;
    fitted.RotateFrom(picture_, -12.5, true);
    EXPECT_TRUE(test::SameImage(fitted, *Output())) << options.size();
  }
}

// All are usage errors with status 2 and no output file. They cover zero, negative, missing or
// non-numeric sizes; values beyond 32 bits; nan or infinite angles; unknown names; a missing
// argument; and crops with the wrong number of parts, a zero width or a trailing comma.
TEST_F(CliTransformTest, BadValuesAreUsageErrors) {
  const std::vector<std::vector<std::string>> bad = {
      {"--size", "0x5"},    {"--size", "5"},       {"--size", "ax5"},    {"--size", "5x-1"}, {"--fit", "99999999999x2"},
      {"--stretch", "slow"}, {"--rotate", "left"}, {"--rotate", "nan"},  {"--rotate", "1e999"}, {"--flip", "d"},
      {"--size"},           {"--rotate"},
      {"--crop", "1,2,3"},  {"--crop", "1,2,3,4,5"}, {"--crop", "-1,0,2,2"}, {"--crop", "0,0,0,2"},
      {"--crop", "0,0,2,"}, {"--crop", "0,0,2x2"},   {"--crop", "a,0,2,2"},  {"--crop", "0,0,99999999999,1"},
      {"--crop"}};
  for (const auto& options : bad) {
    EXPECT_EQ(Run(options), 2) << options[0];
    EXPECT_FALSE(std::filesystem::exists(out_));
  }
}

// The crop takes the picture as the steps before it left it; the filter after it works on
// the cropped picture (its edges are the crop's edges).
TEST_F(CliTransformTest, CropWorksOnThePictureTheStepsBeforeItLeft) {
  // The turn makes the 9x5 picture 5x9. The crop x,y,w,h = 1,2,3,6 spans columns 1..3 and rows
  // 2..7 of it, and sharpen runs on the cropped 3x6 picture.
  ASSERT_EQ(Run({"--rotate", "90", "--crop", "1,2,3,6", "--filter", "sharpen"}), 0) << errors_;
  TPixelGraphic turned, expected;
  turned.RotateFrom(picture_, 90, true);
  ApplyCrop(turned, {1, 2, 3, 6});
  ApplySharpen(expected, turned, TSharpenParams{});
  EXPECT_TRUE(test::SameImage(expected, *Output()));

  // A crop of the whole picture leaves it unchanged, and 8,4,1,1 takes only the last pixel.
  ASSERT_EQ(Run({"--crop", "0,0,9,5"}), 0) << errors_;
  EXPECT_TRUE(test::SameImage(picture_, *Output()));
  ASSERT_EQ(Run({"--crop", "8,4,1,1"}), 0) << errors_;
  const auto corner = Output();
  ASSERT_EQ(corner->Width(), 1);
  EXPECT_EQ(corner->GetPixel(0, 0), picture_.GetPixel(8, 4));
}

// A well-formed rectangle that does not fit fails at run time with status 1 and exactly this
// message, unlike the usage errors. It is refused when x is at the 32-bit maximum, where x+w would
// leave the int range, and when y+h = 6 exceeds 5.
TEST_F(CliTransformTest, CropOutsideThePictureIsRefused) {
  struct TCase {
    std::vector<std::string> options;
    const char* message;
  };
  const TCase cases[] = {
      {{"--crop", "0,0,10,5"}, "Crop rectangle 0,0,10,5 is outside the 9x5 picture\n"},
      {{"--crop", "0,1,9,5"}, "Crop rectangle 0,1,9,5 is outside the 9x5 picture\n"},
      {{"--crop", "9,0,1,1"}, "Crop rectangle 9,0,1,1 is outside the 9x5 picture\n"},
      {{"--crop", "2147483647,0,1,1"}, "Crop rectangle 2147483647,0,1,1 is outside the 9x5 picture\n"},
      // Inside the 9x5 picture, outside the 5x9 one the turn leaves.
      {{"--rotate", "90", "--crop", "6,0,3,2"}, "Crop rectangle 6,0,3,2 is outside the 5x9 picture\n"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Run(c.options), 1) << c.message;
    EXPECT_EQ(errors_, c.message);
    EXPECT_FALSE(std::filesystem::exists(out_)) << c.message;
  }
}

// The size parses, but the 100000x100000 allocation is refused with status 1 and the allocation
// message, and no file is left behind.
TEST_F(CliTransformTest, HostileSizeIsRefusedByTheLimits) {
  EXPECT_EQ(Run({"--size", "100000x100000"}), 1);
  EXPECT_EQ(errors_, "CreateDIBSection failed\n");
  EXPECT_FALSE(std::filesystem::exists(out_));
}

}  // namespace
}  // namespace lumora
