// Pictures with an embedded colour profile load converted to sRGB: the same as lcms2's own
// tificc gives for the stored pixels, within one level; profiles split over JPEG segments
// are joined in order; a broken profile leaves the picture as stored.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "imaging/core/codec_settings.h"
#include "imaging/core/color_management.h"
#include "tests/imaging/jpeg_png_test_util.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace lumora {
namespace {

using test::Bytes;

// ------------------------------------------------------------------ profiles

Bytes SavedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  // lcms2 is called first with a null buffer so that it reports the needed size, then again to
  // fill a buffer of that size. The profile handle is closed here, so the caller hands it over.
  cmsSaveProfileToMem(profile, nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

Bytes RgbProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
  // One curve serves all three channels, so it is freed once, after the profile is built.
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return SavedProfile(profile);
}

// White points as xyY, each with luminance 1.
const cmsCIExyY kD65{0.3127, 0.3290, 1.0};
const cmsCIExyY kD50{0.3457, 0.3585, 1.0};

Bytes AdobeRgbProfile() {
  return RgbProfile(kD65, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, cmsBuildGamma(nullptr, 563 / 256.0));
}

// The primaries of ProPhoto RGB: a gamut far wider than sRGB's.
Bytes WideGamutProfile() {
  return RgbProfile(kD50, {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}}, cmsBuildGamma(nullptr, 1.8));
}

Bytes DisplayP3Profile() {
  const double srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return RgbProfile(kD65, {{0.68, 0.32, 1}, {0.265, 0.69, 1}, {0.15, 0.06, 1}},
                    cmsBuildParametricToneCurve(nullptr, 4, srgbCurve));
}

Bytes LinearGrayProfile() {
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
  cmsFreeToneCurve(linear);
  return SavedProfile(profile);
}

// Keeps the first three fifths of the bytes, rounded down: a 500-byte profile keeps 300, which
// cuts off tags that the header's tag table still lists.
Bytes Truncated(const Bytes& profile) { return Bytes(profile.begin(), profile.begin() + profile.size() * 3 / 5); }

// A valid header whose tag table points far beyond the profile.
Bytes Corrupted(Bytes profile) {
  // The ICC tag table starts at byte 132 with 12-byte entries (signature, offset, size), and its
  // big-endian count ends at byte 131; only that low byte is read. Setting the top byte of each
  // offset and size to 0x7f moves them near 2^31, far past the profile. The loop also stops at the
  // end of the buffer.
  for (std::size_t i = 132; i + 12 <= profile.size() && i < 132 + 12 * std::size_t(profile[131]); i += 12) {
    profile[i + 4] = 0x7f;  // offset
    profile[i + 8] = 0x7f;  // size
  }
  return profile;
}

// ------------------------------------------------------------------ pictures

constexpr int kWidth = 61, kHeight = 37;

// Saturated ramps and greys: the colours a gamut conversion moves most and least.
Bytes TestRgb() {
  // Three bytes per pixel, rows top to bottom, no padding.
  Bytes rgb(std::size_t(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
      // v ramps from 0 to 255 across the width: x = 30 gives 30 * 255 / 60 = 127.
      const int v = x * 255 / (kWidth - 1);
      // Six bands of about six rows each: y = 36 gives 216 / 37 = 5.
      const int band = y * 6 / kHeight;
      // Bands 0 to 2 are pure red, green and blue ramps, band 3 is yellow and band 5 is grey. Band
      // 4 runs from (255, 0, 40) to (0, 127, 40).
      p[0] = std::uint8_t(band == 0 || band == 3 || band == 5 ? v : band == 4 ? 255 - v : 0);
      p[1] = std::uint8_t(band == 1 || band == 3 || band == 5 ? v : band == 4 ? v / 2 : 0);
      p[2] = std::uint8_t(band == 2 || band == 5 ? v : band == 4 ? 40 : 0);
    }
  return rgb;
}

using test::IccSegments;

// A JPEG of the test picture with the segments after its SOI, in the order given.
Bytes JpegWithSegments(const std::vector<Bytes>& segments) {
  const Bytes plain = test::EncodeJpeg(kWidth, kHeight, 3, JCS_RGB, TestRgb(), {});
  // Only the two-byte SOI is copied first, so each APP2 segment (FF E2) sits right after it,
  // before the encoder's own segments.
  Bytes out(plain.begin(), plain.begin() + 2);
  for (const Bytes& s : segments) {
    // A JPEG segment length is big-endian and counts its own two bytes but not the marker: a
    // 100-byte payload gives 00 66.
    const std::size_t length = s.size() + 2;
    out.insert(out.end(), {0xFF, 0xE2, std::uint8_t(length >> 8), std::uint8_t(length)});
    out.insert(out.end(), s.begin(), s.end());
  }
  out.insert(out.end(), plain.begin() + 2, plain.end());
  return out;
}

Bytes JpegWithProfile(const Bytes& profile) { return JpegWithSegments(IccSegments(profile, 65519)); }

Bytes PngWithProfile(const Bytes& profile, int colorType = PNG_COLOR_TYPE_RGB) {
  test::PngSpec s;
  s.width = kWidth;
  s.height = kHeight;
  s.colorType = colorType;
  const Bytes rgb = TestRgb();
  // Grey: every row is the same 0 to 255 ramp, one byte per pixel.
  if (colorType == PNG_COLOR_TYPE_GRAY) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) s.rows.push_back(std::uint8_t(x * 255 / (kWidth - 1)));
  } else if (colorType == PNG_COLOR_TYPE_PALETTE) {
    // The first 200 colours of the picture as its palette, every pixel one of them.
    for (int i = 0; i < 200; ++i) s.palette.push_back({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
    // Pixel i shows entry i mod 200. Because pixels are row-major, entry i sits at pixel i for
    // every i below 200.
    for (int i = 0; i < kWidth * kHeight; ++i) s.rows.push_back(std::uint8_t(i % 200));
  } else {
    s.rows = rgb;
  }
  const Bytes plain = test::EncodePng(s);
  // compressBound gives a worst-case size. compress then rewrites packedSize to the bytes actually
  // written, and only those are copied into the chunk.
  uLongf packedSize = compressBound(uLong(profile.size()));
  Bytes packed(packedSize);
  compress(packed.data(), &packedSize, profile.data(), uLong(profile.size()));
  // iCCP data is the keyword, its null terminator, compression method 0 (zlib), then the
  // compressed profile.
  Bytes chunk = {'t', 'e', 's', 't', 0, 0};
  chunk.insert(chunk.end(), packed.begin(), packed.begin() + std::ptrdiff_t(packedSize));
  // Before the palette, where the chunk belongs.
  const Bytes beforePalette = test::InsertChunk(plain, "PLTE", {"iCCP", chunk});
  // An unchanged result means the file had no PLTE, as in the RGB and grey cases; the chunk then
  // goes before IDAT instead.
  return beforePalette != plain ? beforePalette : test::InsertChunk(plain, "IDAT", {"iCCP", chunk});
}

// An uncompressed RGB TIFF of the picture's pixels, with the profile when one is given.
void WriteTiff(const std::string& path, const TPixelGraphic& picture, const Bytes& profile) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  // An ASSERT in a void function returns early on failure, so nothing is written.
  ASSERT_TRUE(tif);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(picture.Width()));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(picture.Height()));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // One strip holds all rows, so the scanlines are written in order from row 0.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(picture.Height()));
  // An empty profile writes no ICC tag; PeerConversion relies on this to give tificc plain pixels.
  if (!profile.empty()) TIFFSetField(tif, TIFFTAG_ICCPROFILE, std::uint32_t(profile.size()), profile.data());
  Bytes row(std::size_t(picture.Width()) * 3);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const TColor c = picture.GetRGBPixel(x, y);
      row[3 * x] = GetRValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetBValue(c);
    }
    TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0);
  }
  TIFFClose(tif);
}

using TPicture = std::unique_ptr<TPixelGraphic>;

// Expects kWidth x kHeight x 3 bytes laid out as TestRgb makes them.
TPicture FromRgb(const Bytes& rgb) {
  auto picture = std::make_unique<TPixelGraphic>();
  picture->Allocate(kWidth, kHeight, 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
      picture->SetRGBPixel(x, y, RGBColor(p[0], p[1], p[2]));
    }
  return picture;
}

Bytes TiffWithProfile(const Bytes& profile) {
  test::TTempDir dir;
  const std::string path = dir.file("p.tif");
  WriteTiff(path, *FromRgb(TestRgb()), profile);
  return test::ReadFileBytes(path);
}

TPicture Load(const Bytes& file, const char* extension, bool managed = true) {
  TCodecSettings settings = CodecSettings();
  // With false, the codecs still record the profile (SwitchedOffTheProfileIsKeptAndThePixelsStay
  // checks this) but leave the pixels as stored.
  settings.ColorManagement = managed;
  TScopedCodecSettings scoped(settings);
  auto picture = std::make_unique<TPixelGraphic>();
  TMemoryStream stream(file.data(), file.size());
  picture->LoadFromStreamEx(stream, extension, 0);
  return picture;
}

int LargestDifference(const TPixelGraphic& a, const TPixelGraphic& b) {
  // 256 is larger than any channel difference, which is at most 255, so a size mismatch fails
  // every tolerance these tests use.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 256;
  int largest = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TColor p = a.GetRGBPixel(x, y), q = b.GetRGBPixel(x, y);
      // The result is the largest over all pixels and all three channels, not a sum or an average.
      largest = std::max({largest, std::abs(GetRValue(p) - GetRValue(q)), std::abs(GetGValue(p) - GetGValue(q)),
                          std::abs(GetBValue(p) - GetBValue(q))});
    }
  return largest;
}

// lcms2's tificc, perceptual intent, of the stored pixels from the profile to sRGB (or
// from sRGB to the profile with `toProfile`).
TPicture PeerConversion(const TPixelGraphic& stored, const Bytes& profile, bool toProfile = false) {
  test::TTempDir dir;
  const std::string in = dir.file("in.tif"), out = dir.file("out.tif"), icc = dir.file("p.icc");
  test::WriteFileBytes(icc, profile);
  // The stored pixels are written without a profile. tificc gets the profile on its command line
  // as input (-i) or output (-o), and -t0 selects the perceptual intent.
  WriteTiff(in, stored, {});
  // A failed run gives null, which every caller asserts on.
  if (!test::RunProgram({"tificc", "-t0", (toProfile ? "-o" : "-i") + icc, in, out})) return nullptr;
  // Loaded with management off, so tificc's result is not converted a second time.
  return Load(test::ReadFileBytes(out), "tif", false);
}

// ------------------------------------------------------------------ tests

struct TFormatCase {
  const char* name;
  const char* extension;
  // A plain function pointer. A captureless lambda converts to it, which is how PngWithProfile,
  // with its extra defaulted parameter, fits the table below.
  Bytes (*encode)(const Bytes& profile);
};
const TFormatCase kFormats[] = {
    {"JPEG", "jpg", JpegWithProfile},
    {"PNG", "png", [](const Bytes& p) { return PngWithProfile(p); }},
    {"TIFF", "tif", TiffWithProfile},
};

struct TProfileCase {
  const char* name;
  Bytes (*make)();
};
const TProfileCase kProfiles[] = {
    {"Adobe RGB", AdobeRgbProfile}, {"ProPhoto primaries", WideGamutProfile}, {"Display P3", DisplayP3Profile}};

TEST(ColorManagementTest, EmbeddedProfilesConvertToSRGBAsTificcDoes) {
  if (!test::HaveProgram("tificc")) GTEST_SKIP() << "tificc not found (liblcms2-utils, scripts/install-deps.sh)";
  for (const TProfileCase& p : kProfiles) {
    const Bytes profile = p.make();
    for (const TFormatCase& f : kFormats) {
      SCOPED_TRACE(std::string(f.name) + " with " + p.name);
      const Bytes file = f.encode(profile);
      // The same file is loaded twice: unmanaged as the stored pixels, and managed as the result
      // under test.
      const TPicture stored = Load(file, f.extension, false);
      const TPicture managed = Load(file, f.extension);
      EXPECT_FALSE(stored->Metadata.IccConverted);
      EXPECT_TRUE(managed->Metadata.IccConverted);
      // Both loads keep the embedded bytes exactly, whether or not they convert.
      EXPECT_EQ(managed->Metadata.IccProfile, profile);
      EXPECT_EQ(stored->Metadata.IccProfile, profile);
      const TPicture peer = PeerConversion(*stored, profile);
      ASSERT_TRUE(peer) << "tificc failed";
      // peer comes from the stored pixels and the same profile, so a difference of at most 1 means
      // the managed load matches lcms2's conversion.
      EXPECT_LE(LargestDifference(*managed, *peer), 1);
      EXPECT_GT(LargestDifference(*managed, *stored), 10);  // the conversion did move the colours
    }
  }
}

TEST(ColorManagementTest, BrokenOrUnfittingProfilesShowThePictureAsStored) {
  // The Lab and grey profiles are well formed but do not describe an RGB picture. Bytes(40, 0x55)
  // is shorter than the 128-byte ICC header.
  const Bytes lab = SavedProfile(cmsCreateLab4Profile(nullptr));
  const Bytes cases[] = {Truncated(AdobeRgbProfile()), Corrupted(WideGamutProfile()), Bytes(40, 0x55), lab,
                         LinearGrayProfile()};
  for (const TFormatCase& f : kFormats) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::string(f.name) + " case " + std::to_string(i));
      const Bytes file = f.encode(cases[i]);
      const TPicture stored = Load(file, f.extension, false);
      TPicture managed;
      ASSERT_NO_THROW(managed = Load(file, f.extension));
      EXPECT_FALSE(managed->Metadata.IccConverted);
      // Unlike the switched-off case, a rejected profile is not kept in the metadata.
      EXPECT_TRUE(managed->Metadata.IccProfile.empty());
      EXPECT_EQ(LargestDifference(*managed, *stored), 0);
      // JPEG is lossy, so its decoded pixels are compared only with the unmanaged load; PNG and
      // TIFF must also match TestRgb exactly.
      if (f.extension != std::string("jpg")) {
        EXPECT_EQ(LargestDifference(*managed, *FromRgb(TestRgb())), 0);
      }
    }
  }
}

TEST(ColorManagementTest, SwitchedOffTheProfileIsKeptAndThePixelsStay) {
  const Bytes profile = WideGamutProfile();
  const TPicture off = Load(PngWithProfile(profile), "png", false);
  EXPECT_FALSE(off->Metadata.IccConverted);
  EXPECT_EQ(off->Metadata.IccProfile, profile);
  EXPECT_EQ(LargestDifference(*off, *FromRgb(TestRgb())), 0);
}

// The JPEG segments are joined by their numbers, whatever order the file has them in;
// a part missing or given twice leaves the picture unconverted.
TEST(ColorManagementTest, JpegProfileSplitOverSegments) {
  const Bytes profile = WideGamutProfile();
  // Parts of size / 3 + 1 bytes give three parts: a 600-byte profile splits as 201, 201 and 198.
  const std::vector<Bytes> parts = IccSegments(profile, profile.size() / 3 + 1);
  ASSERT_EQ(parts.size(), 3u);
  // The whole profile in segments of up to 65519 bytes, the reference the reassembled cases must
  // match exactly.
  const TPicture whole = Load(JpegWithProfile(profile), "jpg");
  ASSERT_TRUE(whole->Metadata.IccConverted);
  const Bytes exif = {'E', 'x', 'i', 'f', 0, 0};  // an APP2 of another kind between them is passed over
  struct Case {
    const char* name;
    std::vector<Bytes> segments;
    bool converted;
  } cases[] = {
      {"in order", {parts[0], parts[1], parts[2]}, true},
      {"out of order", {parts[2], parts[0], exif, parts[1]}, true},
      {"one missing", {parts[0], parts[2]}, false},
      {"one twice", {parts[0], parts[1], parts[1], parts[2]}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPicture picture = Load(JpegWithSegments(c.segments), "jpg");
    EXPECT_EQ(picture->Metadata.IccConverted, c.converted);
    if (c.converted) {
      EXPECT_EQ(picture->Metadata.IccProfile, profile);
      EXPECT_EQ(LargestDifference(*picture, *whole), 0);
    } else {
      EXPECT_TRUE(picture->Metadata.IccProfile.empty());
    }
  }
}

TEST(ColorManagementTest, JoinIccSegmentsRules) {
  const auto payload = [](std::uint8_t number, std::uint8_t count, Bytes part) {
    // Each payload is "ICC_PROFILE" and a null, then a 1-based part number, then the part count
    // (14 bytes), then the part's bytes. The "header cut" case stops after 13 bytes, before the
    // count.
    Bytes p = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, number, count};
    p.insert(p.end(), part.begin(), part.end());
    return p;
  };
  struct Case {
    const char* name;
    std::vector<Bytes> payloads;
    Bytes joined;
  } cases[] = {
      {"none", {}, {}},
      {"one", {payload(1, 1, {7, 8})}, {7, 8}},
      {"two reversed", {payload(2, 2, {9}), payload(1, 2, {7, 8})}, {7, 8, 9}},
      {"counts differ", {payload(1, 2, {7}), payload(2, 3, {8})}, {}},
      {"number zero", {payload(0, 1, {7})}, {}},
      {"number past count", {payload(2, 1, {7})}, {}},
      {"count zero", {payload(1, 0, {7})}, {}},
      {"header cut", {Bytes{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1}}, {}},
      {"other tag", {Bytes{'I', 'C', 'C', '_', 'X', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1, 5}}, {}},
  };
  for (const Case& c : cases) {
    std::vector<TIccBytes> views(c.payloads.begin(), c.payloads.end());
    // An empty result means no profile: every rule broken (differing counts, number 0, number
    // above the count, count 0, short header, wrong tag) gives nothing rather than part of a
    // profile.
    EXPECT_EQ(JoinIccSegments(views), c.joined) << c.name;
  }
}

// An indexed picture converts its palette: each colour as a 24-bit picture's pixel of
// the same colour converts (within a level: palettes skip lcms2's 8-bit tables).
TEST(ColorManagementTest, PalettesAreConverted) {
  const Bytes profile = AdobeRgbProfile();
  const TPicture indexed = Load(PngWithProfile(profile, PNG_COLOR_TYPE_PALETTE), "png");
  const TPicture rgb = Load(PngWithProfile(profile), "png");
  // Asserted because the checks below read palette entries, which need the indexed layout; 2 is
  // the layout MakeIndexed allocates for indexed sources.
  ASSERT_EQ(indexed->BitCountNum(), 2);
  EXPECT_TRUE(indexed->Metadata.IccConverted);
  for (int i = 0; i < 200; ++i) {
    // Entry i was built from TestRgb pixel i, which in the 24-bit load sits at (i % 61, i / 61):
    // entry 130 is at (8, 2).
    const TColor p = indexed->PaletteColor(i), q = rgb->GetRGBPixel(i % kWidth, i / kWidth);
    EXPECT_LE(std::abs(GetRValue(p) - GetRValue(q)), 1) << i;
    EXPECT_LE(std::abs(GetGValue(p) - GetGValue(q)), 1) << i;
    EXPECT_LE(std::abs(GetBValue(p) - GetBValue(q)), 1) << i;
  }
  // Entry 30 against stored pixel 30 (bytes 90 to 92): the conversion must have changed the
  // palette itself.
  EXPECT_NE(indexed->PaletteColor(30), RGBColor(TestRgb()[90], TestRgb()[91], TestRgb()[92]));
}

// A grey picture with a linear grey profile: each level v becomes the sRGB encoding of the
// linear light v / 255.
TEST(ColorManagementTest, GrayPalettesFollowTheGrayProfile) {
  const TPicture gray = Load(PngWithProfile(LinearGrayProfile(), PNG_COLOR_TYPE_GRAY), "png");
  ASSERT_TRUE(gray->Metadata.IccConverted);
  for (int x = 0; x < kWidth; ++x) {
    // The level is computed with integer steps as PngWithProfile's grey ramp is. For x = 30 the
    // level is 127, linear 0.498 encodes to about 0.734, so about 187.
    const double linear = (x * 255 / (kWidth - 1)) / 255.0;
    const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    const TColor c = gray->GetRGBPixel(x, 0);
    // A grey result must land on all three channels alike.
    for (int channel : {GetRValue(c), GetGValue(c), GetBValue(c)})
      EXPECT_NEAR(channel, 255 * encoded, 1.5) << x;
  }
}

TEST(ColorManagementTest, TwoThreadsGiveTheRowsOfOne) {
  const Bytes profile = WideGamutProfile();
  TPixelGraphic one, two;
  for (TPixelGraphic* p : {&one, &two}) {
    // Both pictures are filled identically, so any row that differs can come only from the thread
    // count. The (x >> 4) term keeps the pattern from repeating every row.
    p->Allocate(1024, 700, 3);
    for (int y = 0; y < p->Height(); ++y) {
      std::uint8_t* row = p->ScanLine(y);
      for (int x = 0; x < 3 * p->Width(); ++x) row[x] = std::uint8_t(x * 7 + y * 13 + (x >> 4));
    }
  }
  // One conversion runs on one thread and the other on two. The count is set back to 0 only after
  // both have run.
  SetColorManagementThreads(1);
  ASSERT_TRUE(ConvertPictureColors(one, profile));
  SetColorManagementThreads(2);
  ASSERT_TRUE(ConvertPictureColors(two, profile));
  SetColorManagementThreads(0);
  for (int y = 0; y < one.Height(); ++y)
    ASSERT_TRUE(std::equal(one.ScanLine(y), one.ScanLine(y) + 3 * one.Width(), two.ScanLine(y))) << y;
}

// ------------------------------------------------------------------ the faster 8-bit path

// lcms2's own conversion of 8-bit pixels, in its default context (as tificc converts), the
// reference for ours, which runs its own tables for matrix-shaper profiles.
Bytes ReferenceConversion(const Bytes& rgb, const Bytes& from, const Bytes& to) {
  // Empty bytes stand for sRGB on that side, the same convention that ConvertPictureColors is
  // called with below.
  cmsHPROFILE source = from.empty() ? cmsCreate_sRGBProfile() : cmsOpenProfileFromMem(from.data(), from.size());
  cmsHPROFILE target = to.empty() ? cmsCreate_sRGBProfile() : cmsOpenProfileFromMem(to.data(), to.size());
  cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGB_8, target, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  cmsCloseProfile(source);
  cmsCloseProfile(target);
  // A null transform means lcms2 could not link the two profiles; callers treat the empty result
  // as failure.
  if (!transform) return {};
  Bytes out(rgb.size());
  // The pixel count is the byte count divided by 3.
  cmsDoTransform(transform, rgb.data(), out.data(), cmsUInt32Number(rgb.size() / 3));
  cmsDeleteTransform(transform);
  return out;
}

Bytes WithVersion(const Bytes& profile, double version) {
  cmsHPROFILE p = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
  cmsSetProfileVersion(p, version);
  return SavedProfile(p);
}

// A curve that does not start at black (0.02 of linear light at level 0): the perceptual
// intent then scales the black point.
Bytes RaisedBlackProfile() {
  // A type-5 parametric curve is Y = (aX + b)^g + e for X >= d. With d = 0 that branch always
  // applies: X = 0 gives 0.02 and X = 1 gives 0.98 + 0.02 = 1.
  const double params[7] = {2.2, std::pow(0.98, 1 / 2.2), 0, 0, 0, 0.02, 0.02};
  return RgbProfile(kD65, {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}},
                    cmsBuildParametricToneCurve(nullptr, 5, params));
}

Bytes TabulatedCurveProfile() {
  std::vector<cmsUInt16Number> table(1024);
  // 1024 samples of X squared on 16 bits: entry 512 is 65535 * (512 / 1023)^2, about 16416.
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = cmsUInt16Number(std::lround(65535 * std::pow(i / 1023.0, 2.0)));
  return RgbProfile(kD65, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
                    cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(table.size()), table.data()));
}

// Adobe RGB as colour lookup tables through Lab (no matrix and curves to read).
Bytes LookupTableProfile() {
  const Bytes adobe = AdobeRgbProfile();
  cmsHPROFILE rgb = cmsOpenProfileFromMem(adobe.data(), cmsUInt32Number(adobe.size()));
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab = cmsCreateTransform(rgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsHTRANSFORM fromLab = cmsCreateTransform(lab, TYPE_Lab_16, rgb, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, 0);
  const auto sampled = [](cmsHTRANSFORM transform) {
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    // 17 nodes per input channel, 3 inputs and 3 outputs. The sampler fills each node by running
    // the 16-bit transform on that node's input, and returning 1 keeps lcms2 sampling.
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
    cmsStageSampleCLut16bit(
        clut,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* t) -> cmsInt32Number {
          cmsDoTransform(t, in, out, 1);
          return 1;
        },
        transform, 0);
    // A profile's table is framed by curves (here identities).
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsPipelineInsertStage(lut, cmsAT_END, clut);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    return lut;
  };
  cmsPipeline* a2b = sampled(toLab);
  cmsPipeline* b2a = sampled(fromLab);
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  // A version 4 display profile in RGB with a Lab connection space, whose only colour tags are
  // AToB0 and BToA0, so a conversion has to use the sampled tables.
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigDisplayClass);
  cmsSetColorSpace(profile, cmsSigRgbData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsWriteTag(profile, cmsSigAToB0Tag, a2b);
  cmsWriteTag(profile, cmsSigBToA0Tag, b2a);
  cmsPipelineFree(a2b);
  cmsPipelineFree(b2a);
  cmsDeleteTransform(toLab);
  cmsDeleteTransform(fromLab);
  cmsCloseProfile(lab);
  cmsCloseProfile(rgb);
  return SavedProfile(profile);
}

// Every fifth level of each channel: 52 x 52 x 52 colours, as rows of a picture.
Bytes ColourGrid() {
  Bytes rgb;
  // 0 to 255 in steps of 5 is 52 levels, so 140,608 colours, with blue varying fastest.
  for (int r = 0; r <= 255; r += 5)
    for (int g = 0; g <= 255; g += 5)
      for (int b = 0; b <= 255; b += 5) rgb.insert(rgb.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
  return rgb;
}

TEST(ColorManagementTest, PicturesConvertAsLcmsDoesWithinALevel) {
  struct Case {
    const char* name;
    Bytes from, to;
  };
  const Case cases[] = {
      {"Adobe RGB", AdobeRgbProfile(), {}},
      {"ProPhoto primaries", WideGamutProfile(), {}},
      {"Display P3", DisplayP3Profile(), {}},
      {"version 2 profile", WithVersion(AdobeRgbProfile(), 2.1), {}},
      {"tabulated curves", TabulatedCurveProfile(), {}},
      {"raised black", RaisedBlackProfile(), {}},
      {"lookup tables", LookupTableProfile(), {}},
      {"sRGB to a wide-gamut monitor", {}, WideGamutProfile()},
      {"Adobe RGB to Display P3", AdobeRgbProfile(), DisplayP3Profile()},
  };
  const Bytes grid = ColourGrid();
  // 2704 pixels per row and 52 rows hold exactly 52^3 colours, in the grid's own order.
  const int width = 52 * 52, height = 52;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case names at least one profile; both empty would compare sRGB with itself.
    ASSERT_FALSE(c.from.empty() && c.to.empty()) << "the case's profile could not be made";
    const Bytes expected = ReferenceConversion(grid, c.from, c.to);
    ASSERT_FALSE(expected.empty()) << "lcms2 made no transform of the case's profiles";
    TPixelGraphic picture;
    picture.Allocate(width, height, 3);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = &grid[(std::size_t(y) * width + x) * 3];
        picture.SetRGBPixel(x, y, RGBColor(p[0], p[1], p[2]));
      }
    // The direction is from then to, with empty meaning sRGB, matching ReferenceConversion's
    // arguments.
    ASSERT_TRUE(ConvertPictureColors(picture, c.from, c.to));
    int largest = 0, worstAt = 0;
    for (int i = 0; i < width * height; ++i) {
      const TColor got = picture.GetRGBPixel(i % width, i / width);
      const std::uint8_t* want = &expected[std::size_t(i) * 3];
      const int d = std::max({std::abs(GetRValue(got) - want[0]), std::abs(GetGValue(got) - want[1]),
                              std::abs(GetBValue(got) - want[2])});
      // The first pixel with the largest difference is kept, so the failure message can name its
      // grid colour.
      if (d > largest) largest = d, worstAt = i;
    }
    EXPECT_LE(largest, 1) << "at colour " << int(grid[3 * worstAt]) << "," << int(grid[3 * worstAt + 1]) << ","
                          << int(grid[3 * worstAt + 2]);
  }
}

// The display copy's step: sRGB to a monitor's profile, as tificc does it.
TEST(ColorManagementTest, SRGBToAMonitorProfile) {
  if (!test::HaveProgram("tificc")) GTEST_SKIP() << "tificc not found (liblcms2-utils, scripts/install-deps.sh)";
  for (const TProfileCase& p : kProfiles) {
    SCOPED_TRACE(p.name);
    const Bytes monitor = p.make();
    const TPicture picture = FromRgb(TestRgb());
    // An empty source means sRGB and the monitor profile is the target; PeerConversion's -o runs
    // the same direction.
    ASSERT_TRUE(ConvertPictureColors(*picture, {}, monitor));
    const TPicture peer = PeerConversion(*FromRgb(TestRgb()), monitor, true);
    ASSERT_TRUE(peer) << "tificc failed";
    EXPECT_LE(LargestDifference(*picture, *peer), 1);
    // The conversion must move some channel by more than 5 levels, so a no-op cannot pass the
    // tolerance check above.
    EXPECT_GT(LargestDifference(*picture, *FromRgb(TestRgb())), 5);
  }
}

}  // namespace
}  // namespace lumora
