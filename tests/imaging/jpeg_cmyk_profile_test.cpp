// A CMYK JPEG with its printer's profile embedded loads through that profile to sRGB: the
// colours lcms2's tificc gives for the same inks and jpgicc gives for the file, within a
// level; a profile that cannot be used (cut, corrupt, of another colour space, a part
// missing) gives the ink rule's colours, and a CMYK profile is never kept with them.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "imaging/core/codec_settings.h"
#include "imaging/core/pixel_graphic.h"
#include "tests/imaging/jpeg_png_test_util.h"
#include "tests/support/reference_samples.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace lumora {
namespace {

using test::Bytes;

// Patches of 16 x 16 pixels, one colour each, whole coding blocks of the JPEG, so that the
// file's colours are the patches' own (within the rounding of the coding at quality 100).
constexpr int kPatch = 16, kColumns = 8, kRows = 4;
constexpr int kWidth = kPatch * kColumns, kHeight = kPatch * kRows;

Bytes SavedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  Bytes bytes(size);
  if (size == 0 || !cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
  cmsCloseProfile(profile);
  return bytes;
}

// A printer's profile: a table of 9 levels of each ink gives the colour of the ink rule
// with some cross-talk between the inks (as real inks have), through Lab.
Bytes CmykProfile() {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile(), lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
  cmsStageSampleCLut16bit(
      table,
      [](const cmsUInt16Number in[], cmsUInt16Number out[], void* transform) -> cmsInt32Number {
        const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
        const double rgb[3] = {(1 - c) * (1 - 0.15 * m) * (1 - k), (1 - m) * (1 - 0.1 * c) * (1 - 0.05 * y) * (1 - k),
                               (1 - y) * (1 - 0.2 * m) * (1 - k)};
        cmsCIELab lab;
        cmsDoTransform(transform, rgb, &lab, 1);
        cmsFloat2LabEncoded(out, &lab);
        return 1;
      },
      toLab, 0);
  cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
  cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
  cmsPipelineInsertStage(lut, cmsAT_END, table);
  cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsWriteTag(profile, cmsSigAToB0Tag, lut);
  cmsPipelineFree(lut);
  cmsDeleteTransform(toLab);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  return SavedProfile(profile);
}

Bytes AdobeRgbProfile() {
  const cmsCIExyY d65{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsFreeToneCurve(curve);
  return SavedProfile(profile);
}

// Inks as amounts (255 full), patch by patch: each ink alone, pairs, greys, black over
// colours, paper.
Bytes PatchInks() {
  const std::uint8_t inks[kColumns * kRows][4] = {
      {0, 0, 0, 0},      {255, 0, 0, 0},    {0, 255, 0, 0},     {0, 0, 255, 0},     {0, 0, 0, 255},
      {128, 0, 0, 0},    {0, 128, 0, 0},    {0, 0, 128, 0},     {0, 0, 0, 128},     {255, 255, 0, 0},
      {0, 255, 255, 0},  {255, 0, 255, 0},  {64, 64, 64, 0},    {128, 128, 128, 0}, {200, 180, 170, 0},
      {30, 200, 90, 40}, {90, 30, 200, 80}, {200, 90, 30, 120}, {10, 20, 30, 200},  {250, 250, 250, 250},
      {100, 50, 0, 20},  {0, 100, 50, 60},  {50, 0, 100, 100},  {180, 60, 120, 10}, {20, 160, 220, 30},
      {230, 40, 10, 5},  {5, 230, 40, 15},  {40, 10, 230, 25},  {16, 16, 16, 16},   {240, 16, 128, 64},
      {77, 144, 33, 0},  {0, 0, 0, 32},
  };
  Bytes samples(std::size_t(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      std::copy_n(inks[(y / kPatch) * kColumns + x / kPatch], 4, &samples[(std::size_t(y) * kWidth + x) * 4]);
  return samples;
}

struct TFlavour {
  const char* name;
  bool adobe;  // Adobe's files store the inks inverted (255 no ink)
};
const TFlavour kFlavours[] = {{"Adobe CMYK", true}, {"plain CMYK", false}};

Bytes CmykJpeg(const TFlavour& f, const std::vector<Bytes>& app2) {
  Bytes samples = PatchInks();
  if (f.adobe)
    for (std::uint8_t& v : samples) v = std::uint8_t(255 - v);
  test::JpegEncodeOptions options;
  options.quality = 100;
  options.adobeMarker = f.adobe;
  options.withoutAdobeMarker = !f.adobe;
  options.app2 = app2;
  return test::EncodeJpeg(kWidth, kHeight, 4, JCS_CMYK, samples, options);
}

using TPicture = std::unique_ptr<TPixelGraphic>;

TPicture Load(const Bytes& file, const char* extension, bool managed = true) {
  TCodecSettings settings = CodecSettings();
  settings.ColorManagement = managed;
  TScopedCodecSettings scoped(settings);
  auto picture = std::make_unique<TPixelGraphic>();
  TMemoryStream stream(file.data(), file.size());
  picture->LoadFromStreamEx(stream, extension, 0);
  return picture;
}

int LargestDifference(const TPixelGraphic& a, const TPixelGraphic& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 256;
  int largest = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < 3 * a.Width(); ++x) largest = std::max(largest, std::abs(a.ScanLine(y)[x] - b.ScanLine(y)[x]));
  return largest;
}

// tificc's conversion of the inks libjpeg decodes from the file, as a CMYK TIFF (inks as
// amounts) through the profile to sRGB, perceptual intent.
TPicture TificcConversion(const Bytes& file, bool adobe, const Bytes& profile) {
  Bytes inks = test::DecodeCmykSamples(file);
  if (adobe)
    for (std::uint8_t& v : inks) v = std::uint8_t(255 - v);
  test::TTempDir dir;
  const std::string in = dir.file("in.tif"), out = dir.file("out.tif"), icc = dir.file("p.icc");
  test::WriteFileBytes(icc, profile);
  TIFF* tif = TIFFOpen(in.c_str(), "w");
  if (!tif) return nullptr;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(kWidth));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(kHeight));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
  TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(kHeight));
  for (int y = 0; y < kHeight; ++y) TIFFWriteScanline(tif, &inks[std::size_t(y) * kWidth * 4], std::uint32_t(y), 0);
  TIFFClose(tif);
  if (!test::RunProgram({"tificc", "-t0", "-i" + icc, in, out})) return nullptr;
  return Load(test::ReadFileBytes(out), "tif", false);
}

TEST(JpegCmykProfileTest, ColoursThroughTheEmbeddedProfileAsTificcGivesThem) {
  if (!test::HaveProgram("tificc")) GTEST_SKIP() << "tificc not found (liblcms2-utils, scripts/install-deps.sh)";
  const Bytes profile = CmykProfile();
  ASSERT_FALSE(profile.empty());
  for (const TFlavour& f : kFlavours) {
    SCOPED_TRACE(f.name);
    const Bytes file = CmykJpeg(f, test::IccSegments(profile));
    const TPicture managed = Load(file, "jpg");
    const TPicture inkRule = Load(file, "jpg", false);
    EXPECT_TRUE(managed->Metadata.IccConverted);
    EXPECT_EQ(managed->Metadata.IccProfile, profile);
    const TPicture peer = TificcConversion(file, f.adobe, profile);
    ASSERT_TRUE(peer) << "tificc failed";
    EXPECT_LE(LargestDifference(*managed, *peer), 1);
    EXPECT_GT(LargestDifference(*managed, *inkRule), 10);  // the profile did change the colours
  }
}

// jpgicc reads the same file with its embedded profile and writes RGB at quality 100: the
// patches' middles keep their colours through its coding within a level.
TEST(JpegCmykProfileTest, ColoursAsJpgiccGivesThem) {
  if (!test::HaveProgram("jpgicc")) GTEST_SKIP() << "jpgicc not found (liblcms2-utils, scripts/install-deps.sh)";
  const Bytes profile = CmykProfile();
  for (const TFlavour& f : kFlavours) {
    SCOPED_TRACE(f.name);
    test::TTempDir dir;
    const std::string in = dir.file("in.jpg"), out = dir.file("out.jpg");
    test::WriteFileBytes(in, CmykJpeg(f, test::IccSegments(profile, 1000)));  // a profile in many parts
    ASSERT_TRUE(test::RunProgram({"jpgicc", "-t0", "-q100", in, out})) << "jpgicc failed";
    const TPicture ours = Load(test::ReadFileBytes(in), "jpg");
    ASSERT_TRUE(ours->Metadata.IccConverted);
    const TPicture peer = Load(test::ReadFileBytes(out), "jpg", false);
    ASSERT_EQ(peer->Width(), kWidth);
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column) {
        const int x = column * kPatch + kPatch / 2, y = row * kPatch + kPatch / 2;
        const TColor a = ours->GetRGBPixel(x, y), b = peer->GetRGBPixel(x, y);
        EXPECT_LE(std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                            std::abs(GetBValue(a) - GetBValue(b))}),
                  1)
            << "patch " << column << ", " << row;
      }
  }
}

// A profile that cannot be used gives the ink rule's colours, exactly those of a load
// without colour management, and is not kept (it does not describe those colours).
TEST(JpegCmykProfileTest, UnusableProfilesGiveTheInkRule) {
  const Bytes profile = CmykProfile();
  Bytes corrupt = profile;
  for (std::size_t i = 132; i + 12 <= corrupt.size() && i < 132 + 12 * std::size_t(corrupt[131]); i += 12)
    corrupt[i + 4] = corrupt[i + 8] = 0x7f;  // the tags' offsets and sizes far beyond the profile
  std::vector<Bytes> oneMissing = test::IccSegments(profile, profile.size() / 3 + 1);
  oneMissing.erase(oneMissing.begin() + 1);
  struct Case {
    const char* name;
    std::vector<Bytes> app2;
  } cases[] = {
      {"cut short", test::IccSegments(Bytes(profile.begin(), profile.begin() + std::ptrdiff_t(profile.size() / 2)))},
      {"cut in its header", test::IccSegments(Bytes(profile.begin(), profile.begin() + 100))},
      {"corrupt tag table", test::IccSegments(corrupt)},
      {"an RGB profile", test::IccSegments(AdobeRgbProfile())},
      {"noise", test::IccSegments(Bytes(3000, 0xA5))},
      {"a part missing", oneMissing},
  };
  for (const TFlavour& f : kFlavours) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(f.name) + ", profile " + c.name);
      const Bytes file = CmykJpeg(f, c.app2);
      const Bytes plain = CmykJpeg(f, {});
      TPicture managed;
      ASSERT_NO_THROW(managed = Load(file, "jpg"));
      EXPECT_FALSE(managed->Metadata.IccConverted);
      EXPECT_TRUE(managed->Metadata.IccProfile.empty());
      EXPECT_EQ(LargestDifference(*managed, *Load(plain, "jpg")), 0);
    }
  }
}

// With colour management off the ink rule gives the colours, and the CMYK profile is not
// kept with them: a writer would otherwise embed it in an RGB file.
TEST(JpegCmykProfileTest, SwitchedOffTheInkRuleAndNoProfile) {
  const Bytes profile = CmykProfile();
  for (const TFlavour& f : kFlavours) {
    SCOPED_TRACE(f.name);
    const TPicture off = Load(CmykJpeg(f, test::IccSegments(profile)), "jpg", false);
    EXPECT_FALSE(off->Metadata.IccConverted);
    EXPECT_TRUE(off->Metadata.IccProfile.empty());
    EXPECT_EQ(LargestDifference(*off, *Load(CmykJpeg(f, {}), "jpg")), 0);
  }
}

}  // namespace
}  // namespace lumora
