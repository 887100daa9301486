// The writer options of `lumora-cli convert` for TIFF and PBM/PGM/PPM.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli.h"
#include "app/cli/cli_options.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/stream.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

// Each case lists the option words that are fed to the parser, then the writer settings expected
// once every word has been consumed.
struct OptionCase {
  std::vector<std::string> args;
  int compression, byteOrder;
  bool cmyk, whiteIsZero, binary;
};

class TiffPnmOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(TiffPnmOptionTest, SetsTheWriterSettings) {
  const OptionCase& c = GetParam();
  cli::TConvertOptions options;
  // The parser takes i by reference and moves it past any value it consumes, so each pass starts
  // at the next option word; each word must be accepted, and a failure names it.
  for (size_t i = 0; i < c.args.size(); ++i) ASSERT_TRUE(cli::ParseTIFFPNMOption(c.args, i, options)) << c.args[i];
  EXPECT_EQ(options.settings.TIFFWriteCompression, c.compression);
  EXPECT_EQ(options.settings.TIFFWriteByteOrder, c.byteOrder);
  EXPECT_EQ(options.settings.TIFFWriteCMYK, c.cmyk);
  EXPECT_EQ(options.settings.TIFFWriteWhiteIsZero, c.whiteIsZero);
  EXPECT_EQ(options.settings.PXMWriteBinary, c.binary);
}

// The first case holds the defaults: compression 1, byte order 0, both TIFF flags false and PNM
// binary true. Where an option is repeated, the later value wins, as the packbits-then-none and
// mm-then-ii cases show. packbits, lzw and deflate give 32773, 5 and 8; mm gives byte order 1.
INSTANTIATE_TEST_SUITE_P(
    Options, TiffPnmOptionTest,
    ::testing::Values(OptionCase{{}, 1, 0, false, false, true},
                      OptionCase{{"--tiff-compression", "packbits"}, 32773, 0, false, false, true},
                      OptionCase{{"--tiff-compression", "packbits", "--tiff-compression", "none"}, 1, 0, false, false, true},
                      OptionCase{{"--tiff-compression", "lzw"}, 5, 0, false, false, true},
                      OptionCase{{"--tiff-compression", "deflate"}, 8, 0, false, false, true},
                      OptionCase{{"--tiff-byte-order", "mm"}, 1, 1, false, false, true},
                      OptionCase{{"--tiff-byte-order", "mm", "--tiff-byte-order", "ii"}, 1, 0, false, false, true},
                      OptionCase{{"--pnm-ascii"}, 1, 0, false, false, false},
                      OptionCase{{"--pnm-ascii", "--pnm-binary"}, 1, 0, false, false, true},
                      OptionCase{{"--tiff-cmyk", "--tiff-white-is-zero", "--pnm-binary"}, 1, 0, true, true, true}));

TEST(TiffPnmOptionTest, BadValuesAreUsageErrors) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--tiff-compression", "jpeg"}, {"--tiff-compression"}, {"--tiff-byte-order", "MM"}}) {
    cli::TConvertOptions options;
    size_t i = 0;
    // An unknown compression, a missing value and an upper-case byte order each throw a usage
    // error rather than returning false.
    EXPECT_THROW(cli::ParseTIFFPNMOption(args, i, options), cli::TUsageError) << args[0];
  }
  cli::TConvertOptions options;
  size_t i = 0;
  // A word that is not a TIFF or PNM option returns false without throwing, so another option
  // parser can take it.
  EXPECT_FALSE(cli::ParseTIFFPNMOption({"--strict"}, i, options));
}

TEST(TiffPnmOptionTest, ConvertWritesWithTheOptions) {
  test::TTempDir dir;
  // A plain P3 file of width 2 and height 1 with maxval 255: a red pixel followed by a black one.
  test::WriteFileBytes(dir.file("in.ppm"), {'P', '3', ' ', '2', ' ', '1', ' ', '2', '5', '5', ' ', '2', '5', '5', ' ',
                                            '0', ' ', '0', ' ', '0', ' ', '0', ' ', '0'});
  std::ostringstream out, err;
  ASSERT_EQ(cli::Run({"convert", dir.file("in.ppm"), dir.file("out.tif"), "--tiff-compression", "packbits",
                      "--tiff-byte-order", "mm", "--tiff-cmyk"},
                     out, err),
            0)
      << err.str();
  const std::vector<std::uint8_t> tif = test::ReadFileBytes(dir.file("out.tif"));
  ASSERT_GT(tif.size(), 8u);
  // With mm the TIFF header starts with M.
  EXPECT_EQ(tif[0], 'M');
  TPixelGraphic back;
  // Reading the file back checks that the CMYK, PackBits, big-endian output still decodes to the
  // source colours.
  back.LoadFromFile(dir.file("out.tif"));
  EXPECT_EQ(back.GetPixel(0, 0), RGBColor(255, 0, 0));
  EXPECT_EQ(back.GetPixel(1, 0), RGBColor(0, 0, 0));

  // Binary unless --pnm-ascii asks for the plain form.
  for (const char* option : {"--pnm-binary", "--strict"}) {
    // Both an explicit --pnm-binary and an unrelated option produce the binary P6 form, because
    // binary is the default.
    ASSERT_EQ(cli::Run({"convert", dir.file("in.ppm"), dir.file("out.ppm"), option}, out, err), 0) << err.str();
    const std::vector<std::uint8_t> ppm = test::ReadFileBytes(dir.file("out.ppm"));
    // The explicit length of 17 is needed because the pixel bytes contain NULs, which would end a
    // plain C string.
    EXPECT_EQ(std::string(ppm.begin(), ppm.end()), std::string("P6\n2 1\n255\n\xff\0\0\0\0\0", 17)) << option;
  }
  ASSERT_EQ(cli::Run({"convert", dir.file("in.ppm"), dir.file("plain.ppm"), "--pnm-ascii"}, out, err), 0) << err.str();
  const std::vector<std::uint8_t> plain = test::ReadFileBytes(dir.file("plain.ppm"));
  ASSERT_GT(plain.size(), 2u);
  EXPECT_EQ(std::string(plain.begin(), plain.begin() + 2), "P3");
  // A bad option value makes Run return exit code 2 instead of throwing.
  EXPECT_EQ(cli::Run({"convert", dir.file("in.ppm"), dir.file("x.tif"), "--tiff-byte-order", "xx"}, out, err), 2);
}

}  // namespace
}  // namespace lumora
