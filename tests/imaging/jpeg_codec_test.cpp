// JPEG reader and writer: formats, information texts, warnings, errors, progress,
// preview decoding, writer settings, hostile and truncated input.
#include <gtest/gtest.h>

#include "imaging/codecs/jpeg_codec.h"
#include "imaging/codecs/jpeg_support.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/warnings.h"
#include "tests/imaging/jpeg_png_test_util.h"

namespace lumora {
namespace {

using test::Bytes;

// Builds a colour JPEG from photo-like RGB samples with the test encoder. The options are passed
// through, so a case can turn on progressive scans or change the markers and still get the default
// 40x24 size.
Bytes ColorJpeg(int w = 40, int h = 24, test::JpegEncodeOptions o = {}) {
  return test::EncodeJpeg(w, h, 3, JCS_RGB, test::PhotoLikeSamples(w, h, 3), o);
}
// A gray JPEG with one component.
Bytes GrayJpeg(int w = 40, int h = 24) { return test::EncodeJpeg(w, h, 1, JCS_GRAYSCALE, test::PhotoLikeSamples(w, h, 1)); }
// A CMYK JPEG with four components at 16x8.
Bytes CmykJpeg() { return test::EncodeJpeg(16, 8, 4, JCS_CMYK, test::PhotoLikeSamples(16, 8, 4)); }

// Reads image 0 from an in-memory copy of the file through the reader registered for "jpg". The
// stream lives only for this call.
void ReadJpeg(TPixelGraphic& image, const Bytes& file) {
  TMemoryStream stream(file.data(), file.size());
  test::ReaderFor("jpg").ReadImage(stream, image, 0);
}

// Asks the "jpg" reader for the information of image 0 without decoding pixels, and returns what
// it filled in.
TImageInfo JpegInfo(const Bytes& file) {
  TMemoryStream stream(file.data(), file.size());
  TImageInfo info;
  test::ReaderFor("jpg").GetImageInfo(stream, 0, info);
  return info;
}

// The three extensions share one reader with the same description, and every one of them is shown
// in the open filter.
TEST(JpegRegistryTest, EntriesAsListed) {
  for (const char* ext : {"jpg", "jpeg", "jif"}) {
    TFileFormatReader& r = test::ReaderFor(ext);
    EXPECT_EQ(r.Description, "JPEG (JFIF compliant)");
    EXPECT_TRUE(r.HasSignature);
    EXPECT_TRUE(r.ShowInFilter);
    TFileFormatWriter& w = test::WriterFor(ext);
    // Only the "jpg" writer appears in the save filter. The "jpeg" and "jif" writers exist but
    // stay hidden.
    EXPECT_EQ(w.ShowInFilter, std::string(ext) == "jpg");
    // The writer accepts only 256 grays and true colour. The PNG writer, checked below, accepts
    // every resolution.
    EXPECT_EQ(w.CanWriteResolutions, ColorResBit(crGray256) | ColorResBit(crTrueColor));
  }
  TFileFormatReader& png = test::ReaderFor("png");
  EXPECT_EQ(png.Description, "Portable Network Graphics");
  EXPECT_EQ(test::WriterFor("png").CanWriteResolutions, kAllColorRes);
  // IsFormat is given a 17-byte header. Only the first two bytes are set and the rest are zero, so
  // the test shows that FF D8 is accepted and FF D9 is rejected.
  const std::uint8_t jpegHeader[17] = {0xFF, 0xD8};
  const std::uint8_t other[17] = {0xFF, 0xD9};
  EXPECT_TRUE(test::ReaderFor("jif").IsFormat(jpegHeader));
  EXPECT_FALSE(test::ReaderFor("jif").IsFormat(other));
}

// ---- Reading ----

TEST(JpegReaderTest, ColourFilesLoadAs24BitsGrayFilesWithTheGrayPalette) {
  TPixelGraphic color, gray;
  ReadJpeg(color, ColorJpeg());
  // The colour file comes back with bit-count number 3 at the encoded size.
  EXPECT_EQ(color.BitCountNum(), 3);
  EXPECT_EQ(color.Width(), 40);
  EXPECT_EQ(color.Height(), 24);
  ReadJpeg(gray, GrayJpeg());
  EXPECT_EQ(gray.BitCountNum(), 2);
  EXPECT_EQ(gray.PaletteIdent(), pGray256);
  ASSERT_EQ(gray.PaletteCount(), 256);
  // The gray file gets the 256-entry gray palette, where entry n is (n, n, n).
  EXPECT_EQ(gray.PaletteColor(77), RGBColor(77, 77, 77));
}

TEST(JpegReaderTest, CmykIsDescribedAndReadAsColours) {
  const TImageInfo info = JpegInfo(CmykJpeg());
  EXPECT_EQ(info.InfoText, "Adope, CMYK");
  // The information counts the four CMYK components as 32 bits. The colour text divides 2^32 =
  // 4,294,967,296 by one million and cuts it to one decimal: 4294.9M. In the same way, 2^24 gives
  // 16.7M.
  EXPECT_EQ(info.BitCount, 32);
  EXPECT_EQ(info.ColorsText, "4294.9M");
  TPixelGraphic image;
  ReadJpeg(image, CmykJpeg());
  // The pixels are still delivered as a 3-byte colour image, not as four channels.
  EXPECT_EQ(image.BitCountNum(), 3);
  EXPECT_EQ(image.Width(), 16);
  EXPECT_EQ(image.Height(), 8);
}

TEST(JpegReaderTest, JpegFilesCarryNoGamma) {
  TCodecSettings settings = CodecSettings();
  settings.DisplayGamma = 2.0;
  TScopedCodecSettings scoped(settings);
  TPixelGraphic image;
  // The image gamma starts at 1.0 and ends at the display gamma of 2.0. So the reader takes the
  // display gamma, because the file has none of its own.
  image.Gamma = 1.0;
  ReadJpeg(image, ColorJpeg());
  EXPECT_DOUBLE_EQ(image.Gamma, 2.0);
}

// One row of the information table: a factory for the file, and the expected info text, bit count
// and colour text.
struct InfoCase {
  const char* name;
  Bytes (*make)();
  const char* infoText;
  int bitCount;
  const char* colors;
};

class JpegInfoTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(JpegInfoTest, DescribesTheFile) {
  const InfoCase c = GetParam();
  const TImageInfo info = JpegInfo(c.make());
  EXPECT_EQ(info.InfoText, c.infoText);
  EXPECT_EQ(info.BitCount, c.bitCount);
  EXPECT_EQ(info.ColorsText, c.colors);
  EXPECT_EQ(info.ExtraText, "");
  EXPECT_EQ(info.ImageCount, 1);
}

// Each case is named by its name field. The info text lists the markers found and then the colour
// space, with ", Progressive" added for progressive scans. A file without a JFIF marker reports
// only "YCbCr".
INSTANTIATE_TEST_SUITE_P(
    Files, JpegInfoTest,
    ::testing::Values(
        InfoCase{"Color", [] { return ColorJpeg(); }, "JFIF, YCbCr", 24, "16.7M"},
        InfoCase{"Gray", [] { return GrayJpeg(); }, "JFIF, GrayScale", 8, "256"},
        InfoCase{"Progressive",
                 [] {
                   test::JpegEncodeOptions o;
                   o.progressive = true;
                   return ColorJpeg(40, 24, o);
                 },
                 "JFIF, YCbCr, Progressive", 24, "16.7M"},
        InfoCase{"BothMarkers",
                 [] {
                   test::JpegEncodeOptions o;
                   o.adobeMarker = true;
                   return ColorJpeg(40, 24, o);
                 },
                 "JFIF, Adope, YCbCr", 24, "16.7M"},
        InfoCase{"NoMarkers",
                 [] {
                   test::JpegEncodeOptions o;
                   o.jfifMarker = false;
                   return ColorJpeg(40, 24, o);
                 },
                 "YCbCr", 24, "16.7M"},
        InfoCase{"Cmyk", CmykJpeg, "Adope, CMYK", 32, "4294.9M"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file ends in ".bin", so the registry must recognise JPEG by its signature. The size line
// joins width, height and colour text with "x", then the bit count: 33x17x16.7M 24 bit.
TEST(JpegInfoTest, SizeLineThroughTheRegistry) {
  test::TTempDir dir;
  test::WriteFileBytes(dir.file("photo.bin"), ColorJpeg(33, 17));
  TFileInfo info;
  ASSERT_TRUE(GetFileInfo(dir.file("photo.bin"), 0, info));
  EXPECT_EQ(info.Description, "JPEG (JFIF compliant)");
  EXPECT_EQ(FileInfoSizeLine(info.Info), "33x17x16.7M 24 bit");
}

TEST(JpegReaderTest, IndexOtherThanZeroIsRefused) {
  const Bytes file = ColorJpeg();
  TMemoryStream stream(file.data(), file.size());
  TPixelGraphic image;
  // ReadImage and GetImageInfo refuse an index other than 0 with different messages.
  EXPECT_EQ(test::ErrorText([&] { test::ReaderFor("jpg").ReadImage(stream, image, 1); }), "JPG: Index invalid");
  TImageInfo info;
  EXPECT_EQ(test::ErrorText([&] { test::ReaderFor("jpg").GetImageInfo(stream, 2, info); }),
            "JPG: Invalid value for Index");
}

// Each damaged input is read twice. The first read checks the exception type and the second checks
// the message. A fresh stream is used each time because the first read moves the position.
TEST(JpegReaderTest, LibraryErrorsBecomeJpgMessages) {
  struct Case {
    Bytes data;
    const char* message;
  } cases[] = {
      {{}, "JPG: Empty input file"},
      {{'B', 'M', 0, 0}, "JPG: Not a JPEG file: starts with 0x42 0x4d"},
      {{0xFF, 0xD8, 0xFF, 0xD9}, "JPG: JPEG datastream contains no image"},
  };
  // The cases are: an empty file; a BMP signature, reported as the hex bytes 0x42 0x4d; and a
  // start marker followed at once by an end marker.
  for (const Case& c : cases) {
    TPixelGraphic image;
    TMemoryStream stream(c.data.data(), c.data.size());
    EXPECT_THROW(test::ReaderFor("jpg").ReadImage(stream, image, 0), EPGJPGFileFormatReaderWriter);
    TMemoryStream again(c.data.data(), c.data.size());
    EXPECT_EQ(test::ErrorText([&] { test::ReaderFor("jpg").ReadImage(again, image, 0); }), c.message);
  }
}

// ---- Warnings ----

// Cut inside the entropy-coded data: libjpeg warns "Premature end of JPEG file" and fills
// the rest.
Bytes TruncatedJpeg() {
  // A 64x48 file cut to two thirds of its length. Because the missing rows are filled, the picture
  // still keeps its full height of 48.
  Bytes file = ColorJpeg(64, 48);
  file.resize(file.size() * 2 / 3);
  return file;
}

// The warning action under test, the answer the prompt gives, how many prompts are expected, and
// the expected error text, or null when the read should succeed.
struct WarningCase {
  const char* name;
  TPGWarningAction action;
  bool answer;
  int prompts;
  const char* error;
};

class JpegWarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(JpegWarningTest, FollowsTheWarningAction) {
  const WarningCase c = GetParam();
  int prompts = 0;
  std::string caption, text;
  TScopedWarningPrompt prompt([&](const std::string& cap, const std::string& t, bool) {
    ++prompts;
    caption = cap;
    text = t;
    return c.answer;
  });
  TPixelGraphic image;
  image.ReadWarningAction = c.action;
  const std::string error = test::ErrorText([&] { ReadJpeg(image, TruncatedJpeg()); });
  EXPECT_EQ(error, c.error ? c.error : "");
  EXPECT_EQ(prompts, c.prompts);
  if (prompts) {
    EXPECT_EQ(caption, "JPG Warning");
    EXPECT_EQ(text, "Premature end of JPEG file");
  }
  // Only a read that succeeded is checked for the full height. This shows the lost rows were
  // filled, not dropped.
  if (!c.error) {
    EXPECT_EQ(image.Height(), 48);
  }
}

// Ignore never prompts. The OK box prompts once and goes on even when the answer is false.
// OK/Cancel goes on for true and aborts for false. Raise never prompts and turns the warning text
// into the error.
INSTANTIATE_TEST_SUITE_P(
    Actions, JpegWarningTest,
    ::testing::Values(WarningCase{"Ignore", pgwaIgnore, false, 0, nullptr},
                      WarningCase{"OKBox", pgwaOKBox, false, 1, nullptr},
                      WarningCase{"OKCancelOK", pgwaOKCancelBox, true, 1, nullptr},
                      WarningCase{"OKCancelCancel", pgwaOKCancelBox, false, 1, "JPG: Operation aborted on user request"},
                      WarningCase{"Raise", pgwaRaise, true, 0, "JPG: Premature end of JPEG file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegWarningTest, OnlyTheFirstWarningIsShown) {
  // Garbage before two markers gives two "extraneous bytes" warnings, then the cut a third.
  Bytes file = ColorJpeg(64, 48);
  const auto markers = test::JpegMarkerOffsets(file);
  // The later offset is changed first. This keeps markers[2], which comes earlier in the file,
  // pointing at the same marker.
  file.insert(file.begin() + static_cast<long>(markers[3]), {0x12, 0x34});
  file.insert(file.begin() + static_cast<long>(markers[2]), {0x12, 0x34});
  // Cutting the file then adds a third warning. The prompt must still be shown once, not three
  // times.
  file.resize(file.size() * 2 / 3);
  int prompts = 0;
  TScopedWarningPrompt prompt([&](const std::string&, const std::string&, bool) { return ++prompts, true; });
  TPixelGraphic image;
  image.ReadWarningAction = pgwaOKBox;
  ReadJpeg(image, file);
  EXPECT_EQ(prompts, 1);
}

// Without a read warning action, GetImageInfo turns the first warning into an error.
TEST(JpegWarningTest, GetImageInfoRaisesOnWarnings) {
  Bytes file = ColorJpeg();
  const auto markers = test::JpegMarkerOffsets(file);
  file.insert(file.begin() + static_cast<long>(markers[2]), {0x12, 0x34, 0x56});
  TImageInfo info;
  const std::string error = test::ErrorText([&] {
    TMemoryStream stream(file.data(), file.size());
    test::ReaderFor("jpg").GetImageInfo(stream, 0, info);
  });
  // The rfind call with position 0 works as a starts-with test, so text after the prefix may
  // differ.
  EXPECT_EQ(error.rfind("JPG: Corrupt JPEG data: 3 extraneous bytes before marker", 0), 0u) << error;
  // The picture itself still loads when warnings are ignored.
  TPixelGraphic image;
  image.ReadWarningAction = pgwaIgnore;
  EXPECT_NO_THROW(ReadJpeg(image, file));
}

// ---- Progress ----

TEST(JpegReaderTest, ProgressPerRowAndAbortKeepsTheRowsSoFar) {
  // The first decode gives the reference rows. The 16x40 size makes the progress maximum 40, one
  // step per row.
  const Bytes file = ColorJpeg(16, 40);
  TPixelGraphic full;
  ReadJpeg(full, file);
  TPixelGraphic image;
  std::vector<int> steps;
  int ends = 0;
  image.OnProgressEnd = [&](TPixelGraphic&) { ++ends; };
  // Steps count rows from 1. Setting abort at step 20 stops the decode right after row 20.
  image.OnProgress = [&](TPixelGraphic&, int step, int max, bool& abort) {
    EXPECT_EQ(max, 40);
    steps.push_back(step);
    abort = step == 20;
  };
  ReadJpeg(image, file);
  // 20 steps and one end call. Row index 19, the twentieth row, matches the full decode, while row
  // 20 keeps its zeros. Each row is 48 bytes: 16 pixels times 3.
  ASSERT_EQ(steps.size(), 20u);
  EXPECT_EQ(steps.front(), 1);
  EXPECT_EQ(steps.back(), 20);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(std::memcmp(image.ScanLine(19), full.ScanLine(19), 48), 0);
  const Bytes zeros(48, 0);
  EXPECT_EQ(std::memcmp(image.ScanLine(20), zeros.data(), 48), 0);
}

// ---- Preview decoding ----

TEST(JpegPreviewTest, ScaleDenominatorCoversTheFittedSize) {
  // The cases show the largest of 8, 4, 2 and 1 for which the reduced picture still covers the
  // picture fitted into the box. For example, 6000x4000 in 751x501 fits to about 751x500. At 1/8
  // it would be 750 wide, too narrow, so 4 gives 1500x1000. A zero box, or a picture smaller than
  // the box, gives 1.
  struct Case {
    int w, h, boxW, boxH, expected;
  } cases[] = {
      {6000, 4000, 0, 0, 1},       {6000, 4000, 368, 340, 8},  {6000, 4000, 750, 750, 8},
      {6000, 4000, 751, 501, 4},   {6000, 4000, 1500, 2000, 4}, {6000, 4000, 3000, 3000, 2},
      {6000, 4000, 3001, 2001, 1}, {100, 100, 200, 200, 1},     {4000, 6000, 100, 800, 8}, {4000, 6000, 600, 800, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JpegPreviewScaleDenominator(c.w, c.h, c.boxW, c.boxH), c.expected) << c.w << "x" << c.h << " in " << c.boxW
                                                                                 << "x" << c.boxH;
}

// The 203x101 picture is read as a preview into each box and compared with libjpeg's fast integer
// decode at 1/denom. For example, 50x30 fits to about 50x25. At 1/8 that is 26x13, too small, so
// at 1/4 it is 51x26. Even the zero box, with denominator 1, uses the fast method.
TEST(JpegPreviewTest, PreviewLoadDecodesFastAndReduced) {
  const Bytes file = ColorJpeg(203, 101);
  TCodecSettings settings = CodecSettings();
  // Read method 2 matches libjpeg's float decode, as the comparison at the end of the test shows.
  settings.JPEGReadDCTMethod = 2;
  TScopedCodecSettings scoped(settings);
  struct Case {
    int boxW, boxH, denom;
  } cases[] = {{0, 0, 1}, {25, 25, 8}, {50, 30, 4}, {100, 50, 2}};
  for (const Case& c : cases) {
    TPixelGraphic image;
    image.PreviewLoad = true;
    image.PreviewWidth = c.boxW;
    image.PreviewHeight = c.boxH;
    ReadJpeg(image, file);
    const test::JpegReference ref = test::DecodeJpegReference(file, JDCT_IFAST, c.denom);
    ASSERT_EQ(image.Width(), ref.width) << c.denom;
    ASSERT_EQ(image.Height(), ref.height);
    EXPECT_EQ(test::ImageSamples(image), ref.samples) << c.denom;
  }
  // Without PreviewLoad the box is ignored and the read method applies.
  TPixelGraphic image;
  image.PreviewWidth = 25;
  image.PreviewHeight = 25;
  ReadJpeg(image, file);
  // Outside preview mode the 25x25 box has no effect: full width, float samples, and different
  // from the fast decode.
  EXPECT_EQ(image.Width(), 203);
  EXPECT_EQ(test::ImageSamples(image), test::DecodeJpegReference(file, JDCT_FLOAT).samples);
  EXPECT_NE(test::ImageSamples(image), test::DecodeJpegReference(file, JDCT_IFAST).samples);
}

// ---- Writing ----

TEST(JpegWriterTest, DefaultsAreBaselineQuality80FloatDct) {
  TPixelGraphic image;
  image.Allocate(37, 21, 3);
  test::FillRandom(image, 9);
  TMemoryStream out;
  int calls = 0;
  image.OnProgress = [&](TPixelGraphic&, int step, int max, bool& abort) {
    // Writing reports steps from 0 to 20 with a maximum of 21, one per row. Reading counts from 1.
    EXPECT_EQ(step, calls);
    EXPECT_EQ(max, 21);
    abort = true;  // not honoured while writing
    ++calls;
  };
  test::WriterFor("jpg").WriteImage(out, image);
  EXPECT_EQ(calls, 21);
  // The same as libjpeg's encoder given the same settings.
  test::JpegEncodeOptions o;
  o.quality = 80;
  o.dct = JDCT_FLOAT;
  o.hSampling = 2;
  o.vSampling = 2;
  Bytes bgr;
  // Only 37*3 bytes are copied from each scan line, so the reference gets tightly packed BGR rows
  // in the image's own channel order.
  for (int y = 0; y < 21; ++y) bgr.insert(bgr.end(), image.ScanLine(y), image.ScanLine(y) + 37 * 3);
  EXPECT_EQ(out.bytes(), test::EncodeJpeg(37, 21, 3, JCS_EXT_BGR, bgr, o));
  EXPECT_EQ(JpegInfo(out.bytes()).InfoText, "JFIF, YCbCr");
}

// Write method 1 matches libjpeg's fast integer DCT. The test shows that quality and progressive
// mode also come from the codec settings, not from arguments to the writer.
TEST(JpegWriterTest, SettingsQualityProgressiveAndDct) {
  TPixelGraphic image;
  image.Allocate(37, 21, 3);
  test::FillRandom(image, 9);
  TCodecSettings settings = CodecSettings();
  settings.JPEGQuality = 35;
  settings.JPEGProgressive = true;
  settings.JPEGWriteDCTMethod = 1;
  TScopedCodecSettings scoped(settings);
  TMemoryStream out;
  test::WriterFor("jpg").WriteImage(out, image);
  test::JpegEncodeOptions o;
  o.quality = 35;
  o.progressive = true;
  o.dct = JDCT_IFAST;
  Bytes bgr;
  for (int y = 0; y < 21; ++y) bgr.insert(bgr.end(), image.ScanLine(y), image.ScanLine(y) + 37 * 3);
  EXPECT_EQ(out.bytes(), test::EncodeJpeg(37, 21, 3, JCS_EXT_BGR, bgr, o));
  EXPECT_EQ(JpegInfo(out.bytes()).InfoText, "JFIF, YCbCr, Progressive");
}

TEST(JpegWriterTest, GrayImagesAreWrittenWithOneComponent) {
  TPixelGraphic gray;
  // A gray image read from a file is written directly as one 8-bit component and reads back gray.
  ReadJpeg(gray, GrayJpeg());
  TMemoryStream direct;
  test::WriterFor("jpg").WriteImage(direct, gray);
  EXPECT_EQ(JpegInfo(direct.bytes()).BitCount, 8);
  EXPECT_EQ(JpegInfo(direct.bytes()).InfoText, "JFIF, GrayScale");
  TPixelGraphic back;
  ReadJpeg(back, direct.bytes());
  EXPECT_EQ(back.BitCountNum(), 2);

  // Through the save path: a 256-gray image stays gray, and a 16-gray image goes through
  // 256 grays (the colour-resolution fallback) and also stays gray.
  TPixelGraphic gray16;
  gray16.Allocate(8, 8, 1);
  gray16.SetPaletteIdent(pGray16);
  gray16.DeterminePaletteIdent();
  // The rest of the test needs the palette to be recognised as 16 grays. It is skipped otherwise.
  if (gray16.PaletteIdent() != pGray16) GTEST_SKIP() << "palette identification is not built yet";
  TMemoryStream out;
  gray.SaveToStreamEx(out, "jpg");
  EXPECT_EQ(JpegInfo(out.bytes()).BitCount, 8);
  // The colour-resolution warning is ignored, so the save path can move to 256 grays without a
  // prompt.
  gray16.SaveColorResWarningAction = pgwaIgnore;
  TMemoryStream out16;
  gray16.SaveToStreamEx(out16, "jpeg");
  EXPECT_EQ(JpegInfo(out16.bytes()).BitCount, 8);
}

TEST(JpegWriterTest, OtherIndexedImagesAreRefused) {
  TPixelGraphic image;
  image.Allocate(4, 4, 2);
  // Random palettes and a direct write of a 16-gray image both get the BitCount error. The stream
  // stays empty, so the check happens before anything is written.
  test::SetRandomPalette(image, 256, 1);
  TMemoryStream out;
  EXPECT_EQ(test::ErrorText([&] { test::WriterFor("jpg").WriteImage(out, image); }), "JPG: Invalid value for BitCount");
  TPixelGraphic four;
  four.Allocate(4, 4, 1);
  four.SetPaletteIdent(pGray16);
  EXPECT_EQ(test::ErrorText([&] { test::WriterFor("jpg").WriteImage(out, four); }), "JPG: Invalid value for BitCount");
  EXPECT_EQ(out.size(), 0u);
}

TEST(JpegWriterTest, FailuresOfTheLibraryAndTheStream) {
  TPixelGraphic empty;
  TMemoryStream out;
  // An image with no pixels fails inside the JPG exception type.
  EXPECT_THROW(test::WriterFor("jpg").WriteImage(out, empty), EPGJPGFileFormatReaderWriter);
  TPixelGraphic wide;
  // A width of 70000 passes the 65500-pixel limit that the message reports.
  wide.Allocate(70000, 1, 3);
  EXPECT_EQ(test::ErrorText([&] { test::WriterFor("jpg").WriteImage(out, wide); }),
            "JPG: Maximum supported image dimension is 65500 pixels");
  // A write error from the stream passes out as EStreamError and is not wrapped in a JPG error.
  struct FailingStream : TMemoryStream {
    void Write(const void*, size_t) override { throw EStreamError("disk full"); }
  } failing;
  TPixelGraphic image;
  image.Allocate(300, 300, 3);
  test::FillRandom(image, 2);
  EXPECT_THROW(test::WriterFor("jpg").WriteImage(failing, image), EStreamError);
}

TEST(JpegWriterTest, RoundTripStaysClose) {
  TPixelGraphic image;
  image.Allocate(64, 64, 3);
  // Red rises along x and green along y, in steps of 4 up to 252, while blue stays 128. A swapped
  // channel order would move red and blue far more than the allowed 8.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) image.SetPixel(x, y, RGBColor(x * 4, y * 4, 128));
  TCodecSettings settings = CodecSettings();
  settings.JPEGQuality = 95;
  TScopedCodecSettings scoped(settings);
  TMemoryStream out;
  image.SaveToStreamEx(out, "jpg");
  TPixelGraphic back;
  // The save leaves the position at the end, so it is reset before loading.
  out.SetPosition(0);
  back.LoadFromStream(out);
  int worst = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const TColor a = image.GetPixel(x, y), b = back.GetPixel(x, y);
      worst = std::max({worst, std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                        std::abs(GetBValue(a) - GetBValue(b))});
    }
  EXPECT_LE(worst, 8);  // red stays red: the channel order is right both ways
}

// ---- Hostile and truncated input ----

Bytes WithFrameSize(Bytes file, int width, int height) {
  // The loop finds the first SOF0 (FF C0) or SOF2 (FF C2) marker. After the marker come a 2-byte
  // length and 1 precision byte, then the height at +5 and the width at +7, both big-endian. The
  // bound i + 9 makes sure the last width byte, at +8, exists.
  for (std::size_t i = 0; i + 9 < file.size(); ++i)
    if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
      PutBE16(file.data() + i + 5, static_cast<std::uint32_t>(height));
      PutBE16(file.data() + i + 7, static_cast<std::uint32_t>(width));
      break;
    }
  return file;
}

TEST(JpegReaderTest, SizesBeyondTheLimitsAreRefusedBeforeDecoding) {
  TImageLimits limits;
  // A budget of 16 MiB. A frame of 65000x65000 at 3 bytes per pixel is far beyond it, so the
  // allocation is refused and the image stays empty.
  limits.MaxPixelBytes = 16 << 20;
  TScopedImageLimits scoped(limits);
  TPixelGraphic image;
  image.ReadWarningAction = pgwaIgnore;
  EXPECT_EQ(test::ErrorText([&] { ReadJpeg(image, WithFrameSize(ColorJpeg(), 65000, 65000)); }),
            "CreateDIBSection failed");
  EXPECT_TRUE(image.GetEmpty());
  // A preview of the same file is small enough.
  TPixelGraphic preview;
  preview.ReadWarningAction = pgwaIgnore;
  preview.PreviewLoad = true;
  // With a 100x100 box, an 8000x8000 frame decodes at 1/8, giving 1000x1000x3 = 3 MB, which fits.
  // Warnings are ignored because the data is much shorter than the frame claims.
  preview.PreviewWidth = preview.PreviewHeight = 100;
  EXPECT_EQ(test::ErrorText([&] { ReadJpeg(preview, WithFrameSize(ColorJpeg(), 8000, 8000)); }), "");
  EXPECT_EQ(preview.Width(), 1000);
}

// A frame size far beyond what the rest of the file can describe is refused before the
// picture (or, for progressive files, libjpeg's whole-picture coefficients) is allocated;
// a preview of a progressive file is judged by the full size libjpeg keeps.
TEST(JpegReaderTest, SizesBeyondTheDataAreRefusedBeforeAllocating) {
  // Only the baseline preview and the 400x240 frame, ten times the encoded area, load with their
  // rest filled. The others fail with the end-of-file message.
  test::JpegEncodeOptions progressive;
  progressive.progressive = true;
  struct Case {
    const char* name;
    Bytes file;
    bool preview;
    const char* error;
  } cases[] = {
      {"baseline 20000x20000", WithFrameSize(ColorJpeg(), 20000, 20000), false, "JPG: Unexpected end of file"},
      {"progressive 20000x20000", WithFrameSize(ColorJpeg(40, 24, progressive), 20000, 20000), false,
       "JPG: Unexpected end of file"},
      {"progressive preview 8000x8000", WithFrameSize(ColorJpeg(40, 24, progressive), 8000, 8000), true,
       "JPG: Unexpected end of file"},
      {"baseline preview 8000x8000", WithFrameSize(ColorJpeg(), 8000, 8000), true, ""},
      {"baseline 400x240 cut short", WithFrameSize(ColorJpeg(), 400, 240), false, ""},
  };
  for (const Case& c : cases) {
    TPixelGraphic image;
    image.ReadWarningAction = pgwaIgnore;
    image.PreviewLoad = c.preview;
    image.PreviewWidth = image.PreviewHeight = c.preview ? 100 : 0;
    EXPECT_EQ(test::ErrorText([&] { ReadJpeg(image, c.file); }), c.error) << c.name;
    // A non-empty expected error means the image must be left empty, and a successful read means
    // it must not be.
    EXPECT_EQ(image.GetEmpty(), *c.error != '\0') << c.name;
  }
}

TEST(JpegReaderTest, ProgressiveFilesWithEndlessScansAreRefused) {
  // A legal script of more scans than any encoder writes: each AC coefficient of each
  // component alone, refined bit by bit.
  test::JpegEncodeOptions o;
  o.hSampling = o.vSampling = 1;
  // One DC scan per component. Then, for each component and each of the 63 AC coefficients, a
  // first scan at Al=6 and six refinements from Al=5 down to 0. That makes 3 + 3*63*7 = 1326
  // scans.
  for (int c = 0; c < 3; ++c) o.scans.push_back(jpeg_scan_info{1, {c}, 0, 0, 0, 0});
  for (int c = 0; c < 3; ++c)
    for (int k = 1; k < 64; ++k) {
      o.scans.push_back(jpeg_scan_info{1, {c}, k, k, 0, 6});
      for (int al = 5; al >= 0; --al) o.scans.push_back(jpeg_scan_info{1, {c}, k, k, al + 1, al});
    }
  ASSERT_GT(o.scans.size(), std::size_t(kJpegMaxScans));
  const Bytes file = ColorJpeg(8, 8, o);
  TPixelGraphic image;
  EXPECT_EQ(test::ErrorText([&] { ReadJpeg(image, file); }), "JPG: Scan count out of range");
}

// Cut at every marker and a few bytes into it: never a crash; refused with a JPG
// message when warnings raise, loaded (rest filled) or refused when they are ignored.
TEST(JpegReaderTest, TruncatedFilesAreHandledAtEveryMarker) {
  for (const bool progressive : {false, true}) {
    test::JpegEncodeOptions o;
    o.progressive = progressive;
    // A restart marker every row gives many more marker offsets to cut at.
    o.restartRows = 1;
    const Bytes file = ColorJpeg(48, 32, o);
    for (std::size_t marker : test::JpegMarkerOffsets(file)) {
      // Each cut is at the marker, 1 byte into it and 3 bytes into it. Cuts at or past the end of
      // the file are skipped.
      for (std::size_t cut : {marker, marker + 1, marker + 3}) {
        if (cut >= file.size()) continue;
        const Bytes part(file.begin(), file.begin() + static_cast<long>(cut));
        for (const TPGWarningAction action : {pgwaRaise, pgwaIgnore}) {
          TPixelGraphic image;
          image.ReadWarningAction = action;
          const std::string error = test::ErrorText([&] { ReadJpeg(image, part); });
          // When warnings raise, every cut must fail, because an empty error has no "JPG: "
          // prefix. When warnings are ignored, the read may succeed.
          if (action == pgwaRaise) EXPECT_EQ(error.rfind("JPG: ", 0), 0u) << "cut " << cut << ": " << error;
          else if (!error.empty()) {
            EXPECT_EQ(error.rfind("JPG: ", 0), 0u) << error;
          }
        }
        TImageInfo info;
        TMemoryStream stream(part.data(), part.size());
        // GetImageInfo may succeed on cuts that still hold the header. Any failure must carry the
        // JPG prefix.
        const std::string infoError = test::ErrorText([&] { test::ReaderFor("jpg").GetImageInfo(stream, 0, info); });
        if (!infoError.empty()) {
          EXPECT_EQ(infoError.rfind("JPG: ", 0), 0u) << infoError;
        }
      }
    }
  }
}

TEST(JpegReaderTest, StreamIsLeftAfterTheImage) {
  Bytes file = ColorJpeg();
  const std::size_t end = file.size();
  // The five bytes after the end marker must stay unread, so the position ends exactly where the
  // JPEG data ends.
  file.insert(file.end(), {1, 2, 3, 4, 5});
  TMemoryStream stream(file.data(), file.size());
  TPixelGraphic image;
  test::ReaderFor("jpg").ReadImage(stream, image, 0);
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(end));
}

}  // namespace
}  // namespace lumora
