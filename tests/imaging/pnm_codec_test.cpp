// The PBM/PGM/PPM reader and writer: header rules, scaling, plain bilevel digits,
// the maximum value, writer variants, round trips, and netpbm reading our files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "imaging/core/codec_settings.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"
#include "imaging/core/stream.h"
#include "tests/support/registered_formats.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies each character as one byte with no terminating zero, so every test file ends exactly at
// its last character.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Loads the bytes as a "pnm" file, image index 0.
void Load(const Bytes& bytes, TPixelGraphic& image) {
  TMemoryStream stream(bytes.data(), bytes.size());
  image.LoadFromStreamEx(stream, "pnm", 0);
}

// Returns "" when the load succeeds, the reader's message as is, or any other pixel-graphic error
// prefixed "other: " so tests can tell the two apart; any other exception escapes and fails the
// calling test.
std::string Refusal(const Bytes& bytes) {
  TPixelGraphic image;
  try {
    Load(bytes, image);
  } catch (const EPGPxMFileFormatReader& e) {
    return e.what();
  } catch (const EPixelGraphic& e) {
    return std::string("other: ") + e.what();
  }
  return "";
}

// Linear search of the registered writers by extension; a missing writer throws instead of
// returning a null reference.
TFileFormatWriter& Writer(const std::string& ext) {
  for (const auto& w : FileFormatWriters())
    if (w->Extension == ext) return *w;
  throw std::runtime_error("no writer");
}

// Writes with a copy of the current codec settings whose PXMWriteBinary is set, installed for the
// lifetime of `scoped`, and returns the stream's bytes as a string.
std::string Write(const std::string& ext, TPixelGraphic& image, bool binary) {
  TCodecSettings s = CodecSettings();
  s.PXMWriteBinary = binary;
  TScopedCodecSettings scoped(s);
  TMemoryStream out;
  Writer(ext).WriteImage(out, image);
  return std::string(out.bytes().begin(), out.bytes().end());
}

TEST(PnmReaderTest, PlainGrayIsScaledAndCommentsAreSkipped) {
  TPixelGraphic image;
  // The comment line's "99 77" must not become the size, and "# width" may follow a number on the
  // same line; with maximum 15 the samples 0 and 15 scale to 0 and 15·255/15 = 255.
  Load(Text("P2\n# a comment 99 77\n2 # width\n1\n15\n0 15\n"), image);
  ASSERT_EQ(image.BitCount(), 8);
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Height(), 1);
  EXPECT_EQ(image.GetPixel(0, 0), 0u);
  EXPECT_EQ(image.GetPixel(1, 0), 255u);
  // The result is an 8-bit picture on a grey palette, so entry 128 is the grey 128.
  EXPECT_EQ(image.PaletteColors()[128], RGBColor(128, 128, 128));
}

TEST(PnmReaderTest, SixteenBitMaximumIsReadInPlainFilesOnly) {
  TPixelGraphic image;
  // With maximum 65535 the sample 32768 becomes 32768·255/65535 = 127.5, kept as 127 by the
  // integer division.
  Load(Text("P2 3 1 65535 0 65535 32768"), image);
  EXPECT_EQ(image.GetPixel(0, 0), 0u);
  EXPECT_EQ(image.GetPixel(1, 0), 255u);
  EXPECT_EQ(image.GetPixel(2, 0), 32768u * 255 / 65535);
  Bytes binary = Text("P5 1 1 65535\n");
  binary.insert(binary.end(), {0x80, 0x00});
  // The same maximum in a binary P5 file (two bytes per sample) is refused.
  EXPECT_EQ(Refusal(binary), "PBM, PGM, PPM: Not supported subformat");
}

TEST(PnmReaderTest, PlainBilevelDigitsNeedNoSeparators) {
  // Rows of digits as netpbm writes them; 1 is black (index 0).
  TPixelGraphic image;
  // "10110" has no separators yet gives five pixels; a 1 is black, which is index 0, so the first
  // row reads 0,1,0,0,1.
  Load(Text("P1\n5 2\n10110\n0 1 0 0 1\n"), image);
  ASSERT_EQ(image.BitCount(), 1);
  const int expected[2][5] = {{0, 1, 0, 0, 1}, {1, 0, 1, 1, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(image.GetPixel(x, y), std::uint32_t(expected[y][x])) << x << "," << y;
  EXPECT_EQ(image.PaletteColors(), (std::vector<TColor>{0, 0xFFFFFF}));
}

TEST(PnmReaderTest, BinaryVariantsTakeOneCharacterAfterTheHeader) {
  TPixelGraphic bits, gray, color;
  // Width 10 needs two bytes per row: 0xA5 and 0xC0 hold the bits 1010010111, inverted to the
  // indices 0101101000; the six trailing bits are padding.
  Bytes p4 = Text("P4\n# c\n10 1\n");
  p4.insert(p4.end(), {0xA5, 0xC0});
  Load(p4, bits);
  EXPECT_EQ(bits.GetPixel(0, 0), 0u);  // bit 1 = black = index 0
  EXPECT_EQ(bits.GetPixel(1, 0), 1u);
  EXPECT_EQ(bits.GetPixel(9, 0), 0u);
  // The inverted second byte would be 0x3F, so the byte reading 0x00 shows the six padding bits
  // are cleared.
  EXPECT_EQ(bits.ScanLine(0)[1], 0x00);  // padding bits cleared
  // Exactly one whitespace character ends the header, so the second space is the first sample:
  // 32·255/100 = 81.6 gives 81.
  Bytes p5 = Text("P5 3 1 100 ");
  p5.insert(p5.end(), {' ', 100, 200});  // the first data byte is a space (32)
  Load(p5, gray);
  EXPECT_EQ(gray.GetPixel(0, 0), 32u * 255 / 100);
  EXPECT_EQ(gray.GetPixel(1, 0), 255u);
  EXPECT_EQ(gray.GetPixel(2, 0), 255u);  // above the maximum: clamped
  // Binary samples come in R, G, B order in the file.
  Bytes p6 = Text("P6\n2 1\n255\n");
  p6.insert(p6.end(), {1, 2, 3, 4, 5, 6});
  Load(p6, color);
  EXPECT_EQ(color.GetPixel(0, 0), RGBColor(1, 2, 3));
  EXPECT_EQ(color.GetPixel(1, 0), RGBColor(4, 5, 6));
}

TEST(PnmReaderTest, PlainColourValuesAreScaled) {
  TPixelGraphic image;
  // Maximum 7 and a 1×2 picture whose values run over a line break: (7,0,1) gives 255, 0, 255/7 =
  // 36 and (3,3,3) gives 765/7 = 109.
  Load(Text("P3 1 2 7 7 0 1\n 3 3 3"), image);
  EXPECT_EQ(image.GetPixel(0, 0), RGBColor(255, 0, 36));
  EXPECT_EQ(image.GetPixel(0, 1), RGBColor(109, 109, 109));
}

// name becomes the test name; message is the expected text, with "other: " prefixed for errors
// that are not the reader's own.
struct RefusalCase {
  const char* name;
  std::string text;
  const char* message;
};

class PnmRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PnmRefusalTest, GivesTheMessage) {
  const Bytes bytes = Text(GetParam().text);
  // Read through the reader itself, so also files without a signature reach it.
  TPixelGraphic image;
  TMemoryStream stream(bytes.data(), bytes.size());
  try {
    // The "ppm" reader also takes P1 to P6 and reports P7 as an unknown subformat.
    test::ReaderFor("ppm").ReadImage(stream, image, 0);
    // Reached only if no exception was thrown; ADD_FAILURE records the failure and lets the test
    // finish.
    ADD_FAILURE() << "read";
  } catch (const EPGPxMFileFormatReader& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
  } catch (const EPixelGraphic& e) {
    EXPECT_EQ(std::string("other: ") + e.what(), GetParam().message);
  }
}

// A zero maximum, a maximum above 65535, a binary maximum above 255 and a zero width are all
// unsupported; cut headers, data and binary rows report the end of file, a 40000×40000 header with
// one data byte reports the end of file, and a 20-digit width fails in the allocation with a
// different exception.
INSTANTIATE_TEST_SUITE_P(
    Files, PnmRefusalTest,
    ::testing::Values(RefusalCase{"notP", "Q3 1 1 255 0 0 0", "PBM, PGM, PPM: Not a PBM, PGM, PPM file"},
                      RefusalCase{"digit7", "P7 1 1 255", "PBM, PGM, PPM: Unknown subformat"},
                      RefusalCase{"maxZeroPlain", "P2 1 1 0 0", "PBM, PGM, PPM: Not supported subformat"},
                      RefusalCase{"maxZeroBinary", "P6 1 1 0 abc", "PBM, PGM, PPM: Not supported subformat"},
                      RefusalCase{"maxAbove65535", "P3 1 1 65536 1 1 1", "PBM, PGM, PPM: Not supported subformat"},
                      RefusalCase{"binary256", "P5 1 1 256 ab", "PBM, PGM, PPM: Not supported subformat"},
                      RefusalCase{"emptyImage", "P2 0 5 255", "PBM, PGM, PPM: Not supported subformat"},
                      RefusalCase{"headerCut", "P6 32 358888888632!", "PBM, PGM, PPM: Unexpected end of file"},
                      RefusalCase{"dataCut", "P2 2 2 255 1 2 3", "PBM, PGM, PPM: Unexpected end of file"},
                      RefusalCase{"binaryCut", "P6 2 1 255 abcde", "PBM, PGM, PPM: Unexpected end of file"},
                      RefusalCase{"implausible", "P5 40000 40000 255 x", "PBM, PGM, PPM: Unexpected end of file"},
                      RefusalCase{"hugeNumber", "P5 99999999999999999999 1 255 x", "other: CreateDIBSection failed"}),
    [](const auto& info) { return std::string(info.param.name); });

// Index 1 is refused with the "PxM:" prefix, and ReadImage and GetImageInfo each give their own
// message.
TEST(PnmReaderTest, IndexOtherThanZeroIsRefusedWithThePxMPrefix) {
  const Bytes bytes = Text("P2 1 1 255 0");
  TMemoryStream stream(bytes.data(), bytes.size());
  TPixelGraphic image;
  try {
    test::ReaderFor("pgm").ReadImage(stream, image, 1);
    FAIL();
  } catch (const EPGPxMFileFormatReader& e) {
    EXPECT_STREQ(e.what(), "PxM: Index invalid");
  }
  TImageInfo info;
  try {
    test::ReaderFor("pgm").GetImageInfo(stream, 1, info);
    FAIL();
  } catch (const EPGPxMFileFormatReader& e) {
    EXPECT_STREQ(e.what(), "PxM: Invalid value for Index");
  }
}

// Each full file must load, then every shorter prefix, the empty one included, must be refused;
// for "P1 3 2 101 010" the longest cut lacks only the last digit.
TEST(PnmReaderTest, EveryTruncationIsRefusedCleanly) {
  for (const std::string full : {"P2\n3 2\n255\n1 2 3\n4 5 6", "P3 2 1 255 1 2 3 4 5 6", "P1 3 2 101 010"}) {
    ASSERT_EQ(Refusal(Text(full)), "");
    for (size_t n = 0; n < full.size(); ++n) {
      const std::string cut = full.substr(0, n);
      EXPECT_NE(Refusal(Text(cut)), "") << "cut at " << n << ": " << cut;
    }
  }
}

// Every header here describes a 7×3 picture; colors is the text form of the colour count.
struct InfoCase {
  std::string text;
  const char* ext;
  const char* infoText;
  int bitCount;
  const char* colors;
};

class PnmInfoTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(PnmInfoTest, DescribesTheHeader) {
  const InfoCase& c = GetParam();
  const Bytes bytes = Text(c.text);
  TMemoryStream stream(bytes.data(), bytes.size());
  // An empty extension makes FindReader choose by the contents; P1 is expected to give pbm, P5
  // pgm, and P3 and P6 ppm.
  TFileFormatReader* reader = FindReader(stream, "");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->Extension, c.ext);
  TImageInfo info;
  reader->GetImageInfo(stream, 0, info);
  EXPECT_EQ(info.InfoText, c.infoText);
  EXPECT_EQ(info.BitCount, c.bitCount);
  EXPECT_EQ(info.ColorsText, c.colors);
  EXPECT_EQ(info.Width, 7);
  EXPECT_EQ(info.Height, 3);
}

// GetImageInfo needs only the header: "P1 7 3" has no data, and the comment right after "P3" is
// skipped; a maximum of 9 still reports 24 bits.
INSTANTIATE_TEST_SUITE_P(Variants, PnmInfoTest,
                         ::testing::Values(InfoCase{"P1 7 3", "pbm", "ASCII", 1, "2"},
                                           InfoCase{"P5 7 3 255", "pgm", "Binary", 8, "256"},
                                           InfoCase{"P3 #x\n7 3 9", "ppm", "ASCII", 24, "16.7M"},
                                           InfoCase{"P6 7 3 255", "ppm", "Binary", 24, "16.7M"}));

// ---- Writer ----

TEST(PnmWriterTest, PlainBitmapWritesOneForBlack) {
  TPixelGraphic image;
  // A fresh 1-bit picture whose pixels read as index 0; index 1 is white on the black-and-white
  // palette.
  image.Allocate(3, 2, 0);
  image.SetPaletteIdent(pBlackWhite);
  image.SetPixel(1, 0, 1);
  image.SetPixel(0, 1, 1);
  // Black (index 0) is written as 1; in binary each row is padded to a whole byte, so 101 gives
  // 0xA0 and 011 gives 0x60.
  EXPECT_EQ(Write("pbm", image, false), "P1\n3 2\n1 0 1\n0 1 1\n");
  EXPECT_EQ(Write("pbm", image, true), std::string("P4\n3 2\n") + char(0xA0) + char(0x60));
}

TEST(PnmWriterTest, GrayAndColourInBothVariants) {
  TPixelGraphic gray;
  // An 8-bit picture on the 256-entry grey palette; its indices are written directly as grey
  // values under maximum 255.
  gray.Allocate(2, 1, 2);
  gray.SetPaletteIdent(pGray256);
  gray.SetPixel(0, 0, 7);
  gray.SetPixel(1, 0, 255);
  EXPECT_EQ(Write("pgm", gray, false), "P2\n2 1\n255\n7 255\n");
  EXPECT_EQ(Write("pgm", gray, true), std::string("P5\n2 1\n255\n") + char(7) + char(255));
  TPixelGraphic color;
  color.Allocate(2, 1, 3);
  color.SetPixel(0, 0, RGBColor(1, 2, 3));
  color.SetPixel(1, 0, RGBColor(40, 50, 60));
  EXPECT_EQ(Write("ppm", color, false), "P3\n2 1\n255\n1 2 3 40 50 60\n");
  // The samples 40, 50 and 60 are the characters '(', '2' and '<'.
  EXPECT_EQ(Write("ppm", color, true), std::string("P6\n2 1\n255\n") + "\x01\x02\x03(2<");
}

// bitCountNum is passed to Allocate; each writer below is given a resolution it does not accept.
struct WrongCase {
  const char* ext;
  int bitCountNum;
  const char* message;
};

class PnmWriterRefusalTest : public ::testing::TestWithParam<WrongCase> {};

TEST_P(PnmWriterRefusalTest, NeedsItsColourResolution) {
  TPixelGraphic image;
  image.Allocate(2, 2, GetParam().bitCountNum);
  TMemoryStream out;
  try {
    Writer(GetParam().ext).WriteImage(out, image);
    FAIL();
  } catch (const EPGPxMFileFormatWriter& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
  }
  // The refusal comes before the header, so the stream stays empty.
  EXPECT_EQ(out.size(), 0u) << "nothing written for a refused image";
}

INSTANTIATE_TEST_SUITE_P(Writers, PnmWriterRefusalTest,
                         ::testing::Values(WrongCase{"pbm", 3, "PBM: Invalid color resolution"},
                                           WrongCase{"pgm", 1, "PGM: Invalid color resolution"},
                                           WrongCase{"ppm", 2, "PPM: Invalid color resolution"}));

// A default image is empty; this message carries the shared prefix, not the writer's own.
TEST(PnmWriterTest, EmptyImageIsRefused) {
  TPixelGraphic image;
  TMemoryStream out;
  try {
    Writer("ppm").WriteImage(out, image);
    FAIL();
  } catch (const EPGPxMFileFormatWriter& e) {
    EXPECT_STREQ(e.what(), "PBM, PGM, PPM: Width = 0 or Height = 0");
  }
}

TEST(PnmWriterTest, WritersAreRegisteredAsTheTableSays) {
  // The registered resolution bit masks, one bit per writer.
  EXPECT_EQ(Writer("pbm").CanWriteResolutions, 0x01);
  EXPECT_EQ(Writer("pgm").CanWriteResolutions, 0x20);
  EXPECT_EQ(Writer("ppm").CanWriteResolutions, 0x80);
  EXPECT_EQ(Writer("pgm").Description, "Portable Graymap");
}

struct RoundTripCase {
  const char* ext;
  int bitCountNum;
  int width, height;
  bool binary;
};

class PnmRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Only the pbm and pgm cases need a palette; 24-bit pictures have none.
void MakeImage(const RoundTripCase& c, TPixelGraphic& image) {
  image.Allocate(c.width, c.height, c.bitCountNum);
  if (c.bitCountNum == 0) image.SetPaletteIdent(pBlackWhite);
  if (c.bitCountNum == 2) image.SetPaletteIdent(pGray256);
  test::FillRandom(image, 5);
}

TEST_P(PnmRoundTripTest, ReadsBackAndRewritesTheSameBytes) {
  const RoundTripCase c = GetParam();
  TPixelGraphic image;
  MakeImage(c, image);
  const std::string bytes = Write(c.ext, image, c.binary);
  TPixelGraphic back;
  Load(Text(bytes), back);
  ASSERT_TRUE(test::SamePixels(image, back));
  // The palette is set again explicitly, so the second write does not depend on the palette the
  // reader chose, and the bytes must match the first write.
  back.SetPaletteIdent(c.bitCountNum == 0 ? pBlackWhite : c.bitCountNum == 2 ? pGray256 : pTrueColor);
  EXPECT_EQ(Write(c.ext, back, c.binary), bytes);
  // The other variant holds the same picture.
  TPixelGraphic other;
  // A plain file must read back as the same picture as a binary one, and the other way round.
  Load(Text(Write(c.ext, image, !c.binary)), other);
  EXPECT_TRUE(test::SamePixels(image, other));
}

// Asks the shell whether the command exists; a zero exit status means it was found.
bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_P(PnmRoundTripTest, NetpbmReadsOurFileAsTheSamePicture) {
  // Skipped, not failed, when neither tool name is found.
  if (!HaveTool("pnmtopnm") && !HaveTool("pamtopnm")) GTEST_SKIP() << "netpbm (pamtopnm) not installed";
  const RoundTripCase c = GetParam();
  TPixelGraphic image;
  MakeImage(c, image);
  test::TTempDir dir;
  const std::string ours = dir.file(std::string("ours.") + c.ext), theirs = dir.file("theirs.pnm");
  const std::string written = Write(c.ext, image, c.binary);
  test::WriteFileBytes(ours, Text(written));
  // netpbm re-encodes our file in its binary form, which must equal ours.
  ASSERT_EQ(std::system(("pamtopnm '" + ours + "' >'" + theirs + "' 2>/dev/null").c_str()), 0);
  EXPECT_EQ(test::ReadFileBytes(theirs), Text(Write(c.ext, image, true)));
  // And netpbm's plain form reads back with our reader as the same picture.
  ASSERT_EQ(std::system(("pnmtoplainpnm '" + ours + "' >'" + theirs + "' 2>/dev/null").c_str()), 0);
  TPixelGraphic back;
  Load(test::ReadFileBytes(theirs), back);
  EXPECT_TRUE(test::SamePixels(image, back));
}

// Width 37 ends each pbm row in a part byte; the 200-wide plain pbm case gives long rows of
// digits.
INSTANTIATE_TEST_SUITE_P(Formats, PnmRoundTripTest,
                         ::testing::Values(RoundTripCase{"pbm", 0, 37, 9, false}, RoundTripCase{"pbm", 0, 37, 9, true},
                                           RoundTripCase{"pbm", 0, 200, 3, false},
                                           RoundTripCase{"pgm", 2, 37, 9, false}, RoundTripCase{"pgm", 2, 37, 9, true},
                                           RoundTripCase{"ppm", 3, 37, 9, false}, RoundTripCase{"ppm", 3, 37, 9, true}),
                         [](const auto& info) {
                           // Test names such as pbm_37_plain; the width separates the two plain
                           // pbm cases.
                           return std::string(info.param.ext) + "_" + std::to_string(info.param.width) +
                                  (info.param.binary ? "_binary" : "_plain");
                         });

// Large pictures go out in pieces converted on a second thread while the last piece is
// written: the file is the literal one (header, then each row in the file's order and
// colour order), and the progress comes row by row in order on the calling thread.
TEST(PnmWriterTest, LargeBinaryPicturesWrittenInOverlappedPieces) {
  struct TCase {
    const char* ext;
    int bitCountNum;
    // Over 8 MB each: 1901·1603·3 = 9,141,909 bytes, 3001·2999 = 8,999,999, and 1126·8011 =
    // 9,020,386 for the pbm rows.
    int width, height;  // over 8 MB of rows, the last piece partial
  };
  for (const TCase& c : {TCase{"ppm", 3, 1901, 1603}, TCase{"pgm", 2, 3001, 2999}, TCase{"pbm", 0, 9001, 8011}}) {
    SCOPED_TRACE(c.ext);
    TPixelGraphic image;
    image.Allocate(c.width, c.height, c.bitCountNum);
    if (c.bitCountNum == 0) image.SetPaletteIdent(pBlackWhite);
    if (c.bitCountNum == 2) image.SetPaletteIdent(pGray256);
    test::FillRandom(image, 11);
    // A P4 header has no maximum line.
    std::string expected = std::string(c.ext == std::string("pbm") ? "P4\n" : c.ext == std::string("pgm") ? "P5\n" : "P6\n") +
                           std::to_string(c.width) + " " + std::to_string(c.height) + "\n" +
                           (c.bitCountNum == 0 ? "" : "255\n");
    // Bytes per pbm row, rounded up: 9001 pixels give 1126.
    const std::size_t packed = (std::size_t(c.width) + 7) / 8;
    for (int y = 0; y < c.height; ++y) {
      const std::uint8_t* row = image.ScanLine(y);
      if (c.bitCountNum == 3) {
        // The scan line stores B, G, R and the file wants R, G, B.
        for (int x = 0; x < c.width; ++x) expected += {char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])};
      } else if (c.bitCountNum == 2) {
        expected.append(reinterpret_cast<const char*>(row), std::size_t(c.width));
      } else {
        for (std::size_t i = 0; i < packed; ++i) {
          std::uint8_t bits = std::uint8_t(~row[i]);  // index 0 (black) is bit 1 in the file
          // Clears the padding bits of the last byte: 9001 % 8 = 1, so the mask keeps only the top
          // bit, 0x80.
          if (i == packed - 1 && c.width % 8) bits &= std::uint8_t(0xFF << (8 - c.width % 8));
          expected += char(bits);
        }
      }
    }
    std::vector<int> steps;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    // Records every progress step and whether any call came from another thread.
    image.OnProgress = [&](TPixelGraphic&, int step, int, bool&) {
      steps.push_back(step);
      elsewhere = elsewhere || std::this_thread::get_id() != caller;
    };
    // EXPECT_TRUE instead of EXPECT_EQ, so a mismatch does not print two 9 MB strings.
    EXPECT_TRUE(Write(c.ext, image, true) == expected);
    ASSERT_EQ(int(steps.size()), c.height);
    for (int y = 0; y < c.height; ++y) ASSERT_EQ(steps[std::size_t(y)], y);
    EXPECT_FALSE(elsewhere);
  }
}

}  // namespace
}  // namespace lumora
