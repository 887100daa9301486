// PngSuite: every valid file decodes and, with gamma correction off, equals libpng's own
// decode flattened the way the reader flattens it; every damaged file is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "imaging/core/codec_settings.h"
#include "imaging/core/exceptions.h"
#include "tests/imaging/jpeg_png_test_util.h"
#include "tests/support/reference_samples.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace lumora {
namespace {

// Collects the PngSuite files in sorted order: the damaged ones (names starting with 'x') when
// `damaged` is true, otherwise the rest. It returns an empty list when no corpus directory is set
// or the pngsuite folder is missing, and the fixture's SetUp turns that into a skip.
std::vector<std::string> SuiteFiles(bool damaged) {
  std::vector<std::string> files;
  const std::filesystem::path dir = test::CorpusDir() / "png" / "pngsuite";
  // Checking CorpusDir() for empty first keeps an unset corpus from resolving "png/pngsuite"
  // against the working directory.
  if (test::CorpusDir().empty() || !std::filesystem::is_directory(dir)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".png") continue;
    // Comparing "starts with x" to `damaged` chooses one side of the split. The name is non-empty
    // here because it ends in ".png".
    if ((name[0] == 'x') == damaged) files.push_back(entry.path().string());
  }
  // directory_iterator order is unspecified, so sorting keeps the run and trace order repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

// The colour the reader should give pixel (x, y): the expanded samples, 16-bit cut to
// the high byte, alpha (or tRNS) flattened against bKGD, or black without one.
TColor IntendedColor(const test::PngReference& ref, int x, int y) {
  // Two or four channels mean the last sample is alpha. `p` steps `n` samples per pixel in
  // row-major order.
  const int n = ref.channels;
  const bool hasAlpha = n == 2 || n == 4;
  const int colorChannels = hasAlpha ? n - 1 : n;
  const std::uint16_t* p = ref.samples.data() + (std::size_t(y) * ref.width + x) * n;
  const bool palette = ref.colorType == PNG_COLOR_TYPE_PALETTE;
  int out[3];
  for (int k = 0; k < colorChannels; ++k) {
    int v = p[k];
    // Palette pixels are never composited. Their expanded colour is used whatever their alpha.
    if (hasAlpha && !palette) {
      int bg = 0;
      if (ref.hasBackground) {
        const png_color_16& b = ref.background;
        // Uses the background's gray for one colour channel, otherwise red, green or blue by
        // channel index.
        bg = colorChannels == 1 ? b.gray : (k == 0 ? b.red : k == 1 ? b.green : b.blue);
      }
      // Compositing runs at the reference's full sample depth, before any 16-bit sample is cut to
      // 8 bits.
      v = test::CompositeSample(v, p[colorChannels], bg, ref.bitDepth);
    }
    // A 16-bit sample keeps its high byte: 0xABCD becomes 0xAB (171). Other depths pass through
    // unchanged.
    out[k] = ref.bitDepth == 16 ? v >> 8 : v;
  }
  if (colorChannels == 1) return RGBColor(out[0], out[0], out[0]);
  return RGBColor(out[0], out[1], out[2]);
}

class PngSuiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing suite skips every test of this fixture rather than failing it.
    if (SuiteFiles(false).empty()) GTEST_SKIP() << "PngSuite not found under the conformance corpus";
  }
};

TEST_F(PngSuiteTest, ValidFilesEqualTheIntendedPixels) {
  TCodecSettings settings = CodecSettings();
  // With correction off, the loaded pixels must equal the stored samples with no gamma table
  // applied.
  settings.GammaCorrectionOnRead = false;
  TScopedCodecSettings scoped(settings);
  int checked = 0;
  for (const std::string& path : SuiteFiles(false)) {
    SCOPED_TRACE(path);
    const test::Bytes file = test::ReadFileBytes(path);
    test::PngReference ref = test::DecodePngReference(file);
    // An empty error means libpng decoded the file. A reference failure ends the test, since there
    // is nothing to compare against.
    ASSERT_EQ(ref.error, "");
    TPixelGraphic image;
    // With warnings raised, any warning from the reader fails ASSERT_NO_THROW just as an error
    // would.
    image.ReadWarningAction = pgwaRaise;
    ASSERT_NO_THROW(image.LoadFromFile(path));
    ASSERT_EQ(image.Width(), ref.width);
    ASSERT_EQ(image.Height(), ref.height);

    // Gray files with tRNS and low depth: libpng expanded the samples to 8 bits and the
    // background with them; the reader replaced the transparent value in the file's depth.
    const bool lowGrayTrns = ref.colorType == PNG_COLOR_TYPE_GRAY && ref.channels == 2;
    if (lowGrayTrns && ref.hasBackground) {
      // file[24] is the IHDR bit-depth byte (8-byte signature, 8-byte chunk head, 4-byte width,
      // 4-byte height). Scaling example: depth 2 and background gray 1 give 1 * 255 / 3 = 85.
      const int depth = file[24];
      if (depth < 8) ref.background.gray = std::uint16_t(ref.background.gray * 255 / ((1 << depth) - 1));
    }
    for (int y = 0; y < ref.height; ++y)
      for (int x = 0; x < ref.width; ++x) {
        TColor expected = IntendedColor(ref, x, y);
        ASSERT_EQ(image.GetRGBPixel(x, y), expected) << x << "," << y;
      }
    ++checked;
  }
  // Requiring more than 150 compared files makes a partial corpus fail instead of passing quietly.
  EXPECT_GT(checked, 150);
}

TEST_F(PngSuiteTest, FileGammaBecomesThePictureGamma) {
  TCodecSettings settings = CodecSettings();
  settings.GammaCorrectionOnRead = false;
  TScopedCodecSettings scoped(settings);
  struct Case {
    const char* name;
    double gamma;
  } cases[] = {{"g03n2c08.png", 1 / 0.35}, {"g10n2c08.png", 1.0}, {"g25n2c08.png", 1 / 2.5}, {"basn2c08.png", 1.0}};
  for (const Case& c : cases) {
    TPixelGraphic image;
    image.LoadFromFile((test::CorpusDir() / "png" / "pngsuite" / c.name).string());
    EXPECT_NEAR(image.Gamma, c.gamma, 1e-4) << c.name;
  }
}

// The gamma files (g03 .. g25, file gammas 0.35 to 2.5) loaded with the default settings: each intended sample v becomes 255 * (v / 255) ^ ((1 / file gamma) /
// display gamma), rounded, unless the two gammas differ by 5 percent or less.
TEST_F(PngSuiteTest, GammaFilesFollowTheCorrectionRuleOnTheDefaultDisplay) {
  const double display = TCodecSettings{}.DisplayGamma;
  // The expected tables below assume this default of 2.2.
  ASSERT_EQ(display, 2.2);
  int checked = 0;
  for (const std::string& path : SuiteFiles(false)) {
    const std::string name = std::filesystem::path(path).filename().string();
    // Only names of the form 'g' followed by a digit are gamma test files.
    if (name[0] != 'g' || !std::isdigit(static_cast<unsigned char>(name[1]))) continue;
    SCOPED_TRACE(name);
    const test::Bytes file = test::ReadFileBytes(path);
    double fileGamma = 0;
    for (const auto& c : test::PngChunks(file))
      if (c.type == "gAMA") fileGamma = GetBE32(file.data() + c.offset + 8) / 100000.0;
    // A gamma file without gAMA fails rather than being compared with an exponent of infinity.
    ASSERT_GT(fileGamma, 0);
    const double exponent = (1.0 / fileGamma) / display;
    // File gamma 0.45455 gives 2.19997 / 2.2 ≈ 1.0, so no correction. File gamma 0.35 gives 2.857
    // / 2.2 ≈ 1.299, so correction applies. File gamma 0.5 gives 0.909, a difference of 0.091, so
    // correction applies too.
    const bool corrected = std::fabs(exponent - 1.0) > 0.05;
    int table[256];
    for (int v = 0; v < 256; ++v)
      table[v] = corrected ? int(std::nearbyint(255.0 * std::pow(v / 255.0, exponent))) : v;
    const test::PngReference ref = test::DecodePngReference(file);
    TPixelGraphic image;
    image.LoadFromFile(path);
    for (int y = 0; y < ref.height; ++y)
      for (int x = 0; x < ref.width; ++x) {
        const TColor stored = IntendedColor(ref, x, y);
        // Each channel of the uncorrected intended colour goes through the same table.
        const TColor expected =
            RGBColor(table[GetRValue(stored)], table[GetGValue(stored)], table[GetBValue(stored)]);
        ASSERT_EQ(image.GetRGBPixel(x, y), expected) << x << "," << y;
      }
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no gamma file in PngSuite";
}

// The standard gamma chunk (0.45455) on the default display gamma: the pictures load as
// stored, as pngtopnm writes them.
TEST(PngStandardGammaTest, CorpusFilesEqualPngtopnm) {
  const std::filesystem::path corpus = test::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "conformance corpus not found (set LUMORA_CORPUS)";
  if (!test::HaveProgram("pngtopnm")) GTEST_SKIP() << "pngtopnm not found (netpbm, scripts/install-deps.sh)";
  test::TTempDir dir;
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".png") continue;
    const test::Bytes file = test::ReadFileBytes(entry.path().string());
    const auto chunks = test::PngChunks(file);
    // file[25] is the IHDR colour type. Files with an alpha colour type are skipped, along with
    // files too short to hold it or with no chunks.
    if (chunks.empty() || file.size() < 26 || (file[25] & PNG_COLOR_MASK_ALPHA)) continue;
    bool standardGamma = false, transparency = false;
    for (const auto& c : chunks) {
      // 45455 is the gAMA encoding of 0.45455. The last gAMA chunk decides.
      if (c.type == "gAMA") standardGamma = GetBE32(file.data() + c.offset + 8) == 45455;
      if (c.type == "tRNS" || c.type == "iCCP") transparency = true;
    }
    // Only files with that gamma and with neither tRNS nor iCCP are compared.
    if (!standardGamma || transparency) continue;
    SCOPED_TRACE(entry.path().string());
    const std::optional<std::string> pnm = test::RunProgram({"pngtopnm", entry.path().string()});
    ASSERT_TRUE(pnm);
    const std::string refPath = dir.file("ref.pnm");
    // The pngtopnm output is written to a temporary file so ReadReferenceSamples can parse it.
    test::WriteFileBytes(refPath, test::Bytes(pnm->begin(), pnm->end()));
    const std::optional<test::TReferenceSamples> ref = test::ReadReferenceSamples(refPath);
    ASSERT_TRUE(ref);
    TPixelGraphic image;
    image.LoadFromFile(entry.path().string());
    ASSERT_EQ(image.Width(), ref->Width);
    ASSERT_EQ(image.Height(), ref->Height);
    // A maxval above 255 means 16-bit samples. Shifting keeps the high byte, so 65535 >> 8 = 255.
    const int shift = ref->MaxValue > 255 ? 8 : 0;
    for (int y = 0; y < ref->Height; ++y)
      for (int x = 0; x < ref->Width; ++x) {
        // A one-channel reference reads channel 0 for all three colour components.
        const bool grey = ref->Channels == 1;
        const int r = ref->At(x, y, 0) >> shift;
        const int g = ref->At(x, y, grey ? 0 : 1) >> shift;
        const int b = ref->At(x, y, grey ? 0 : 2) >> shift;
        ASSERT_EQ(image.GetRGBPixel(x, y), RGBColor(r, g, b)) << x << "," << y;
      }
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no file with the standard gamma chunk in the corpus";
}

TEST_F(PngSuiteTest, DamagedFilesAreRefused) {
  for (const std::string& path : SuiteFiles(true)) {
    SCOPED_TRACE(path);
    const test::Bytes file = test::ReadFileBytes(path);
    // The registry does not recognise a broken signature at all...
    TPixelGraphic image;
    TMemoryStream stream(file.data(), file.size());
    // The registry path goes through LoadFromStreamEx with the "png" hint.
    const std::string viaRegistry = test::ErrorText([&] { image.LoadFromStreamEx(stream, "png", 0); });
    // Either a message that starts with "PNG: " or "Unknown file format" is accepted.
    EXPECT_TRUE(viaRegistry.rfind("PNG: ", 0) == 0 || viaRegistry == "Unknown file format") << viaRegistry;
    // ...and the PNG reader itself refuses every one of them with its own message.
    TMemoryStream direct(file.data(), file.size());
    TPixelGraphic image2;
    try {
      // Reaching the next line means the reader accepted a damaged file. An exception of any other
      // type escapes the try, and gtest reports it as a failure.
      test::ReaderFor("png").ReadImage(direct, image2, 0);
      ADD_FAILURE() << "accepted";
    } catch (const EPGPNGFileFormatReaderWriter& e) {
      EXPECT_EQ(std::string(e.what()).rfind("PNG: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace lumora
