// TIFF beyond the own reader, against libtiff's tools and ImageMagick: the same picture
// compressed (LZW, Deflate, LZMA, ZSTD, JPEG), tiled or in separate planes reads as the
// own reader reads it uncompressed; 16-bit samples are rounded to 8 bits; CMYK follows
// the own reader's rule; the LZW and Deflate writer's files read back through libtiff.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/core/codec_settings.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"
#include "imaging/core/stream.h"
#include "tests/support/reference_samples.h"
#include "tests/support/registered_formats.h"
#include "tests/support/run_program.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

// Set as the picture's FillColor before loading and passed to LargestDifference, so both sides of
// the deep-sample comparison use the same colour where alpha is composited.
constexpr TColor kFill = RGBColor(0x20, 0x90, 0xE0);

// Flattens a picture row by row into the colours GetRGBPixel gives. Comparing these lists compares
// colours, not stored indices, so the same picture held with a different palette order still
// matches. Width and height are not kept, only how many pixels there are and their order.
std::vector<TColor> Colors(const TPixelGraphic& image) {
  std::vector<TColor> colors;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) colors.push_back(image.GetRGBPixel(x, y));
  return colors;
}

// A picture of every colour resolution the writer takes, 37 x 23 (odd sides).
void MakePicture(TPixelGraphic& picture, int bitCountNum, TPaletteIdent gray) {
  // The bitCountNum values the cases use are 3 for RGB, 2 for a 256-entry palette, 1 for 16
  // entries and 0 for black and white.
  picture.Allocate(37, 23, bitCountNum);
  // An indexed picture needs its table before it is filled. A named ident is set as it is.
  // pTrueColor stands for a random table of 1 << BitCount entries: 256 for an 8-bit picture, 16
  // for a 4-bit one.
  if (bitCountNum < 3) {
    if (gray != pTrueColor) picture.SetPaletteIdent(gray);
    else test::SetRandomPalette(picture, 1 << picture.BitCount(), 4);
  }
  // A fixed seed, so every run and every case writes the same pixels.
  test::FillRandom(picture, 17);
}

// One colour resolution the writer is run on, with the palette it gets.
struct TWriterCase {
  const char* name;
  int bitCountNum;
  TPaletteIdent palette;  // pTrueColor: a random palette
};

// LargePicturesReadOnTwoThreadsGiveEveryRow takes only the first two entries, Rgb and Gray256.
const TWriterCase kWriterCases[] = {
    {"Rgb", 3, pTrueColor},       {"Gray256", 2, pGray256}, {"Palette256", 2, pTrueColor},
    {"Palette16", 1, pTrueColor}, {"Gray16", 1, pGray16},   {"BlackWhite", 0, pBlackWhite},
};

TEST(TiffLibtiffTest, LzwAndDeflateFilesOfTheWriterReadBackAndThroughTiffcp) {
  const bool tiffcp = test::HaveProgram("tiffcp");
  if (!tiffcp) std::printf("tiffcp not found (libtiff-tools): the files are only read back here\n");
  // TIFF's Compression tag values 5 (LZW) and 8 (Deflate), each written under both values of
  // TIFFWriteByteOrder.
  for (const int compression : {5, 8}) {
    for (const int order : {0, 1}) {
      for (const TWriterCase& c : kWriterCases) {
        SCOPED_TRACE(std::string(c.name) + " compression " + std::to_string(compression) + " order " +
                     std::to_string(order));
        // Only the two write fields change from the current settings. The rest of the codec
        // settings stay as the suite has them.
        TCodecSettings settings = CodecSettings();
        settings.TIFFWriteCompression = compression;
        settings.TIFFWriteByteOrder = order;
        TScopedCodecSettings scoped(settings);
        test::TTempDir dir;
        TPixelGraphic picture;
        MakePicture(picture, c.bitCountNum, c.palette);
        const std::string path = dir.file("written.tif");
        picture.SaveToFile(path);
        TPixelGraphic back;
        back.LoadFromFile(path);
        // The read-back must keep the colour resolution as well as the colours. A 16-colour
        // picture that came back as 8-bit would fail here even with equal colours.
        EXPECT_EQ(back.BitCountNum(), picture.BitCountNum());
        EXPECT_EQ(Colors(back), Colors(picture));
        if (!tiffcp) continue;
        // libtiff's own decoder, through an uncompressed copy the own reader reads.
        ASSERT_TRUE(test::RunProgram({"tiffcp", "-c", "none", path, dir.file("plain.tif")}));
        TPixelGraphic plain;
        plain.LoadFromFile(dir.file("plain.tif"));
        EXPECT_EQ(Colors(plain), Colors(picture));
      }
    }
  }
}

// Pictures of a megapixel and more are decoded on two threads, half the strips each:
// the rows must be those of one thread.
TEST(TiffLibtiffTest, LargePicturesReadOnTwoThreadsGiveEveryRow) {
  // 1201 x 917 is 1,101,317 pixels, just above a megapixel. Odd sides keep the strips from
  // dividing evenly.
  for (const TWriterCase& c : {kWriterCases[0], kWriterCases[1]}) {
    SCOPED_TRACE(c.name);
    TCodecSettings settings = CodecSettings();
    settings.TIFFWriteCompression = 5;
    TScopedCodecSettings scoped(settings);
    test::TTempDir dir;
    TPixelGraphic picture;
    picture.Allocate(1201, 917, c.bitCountNum);
    if (c.palette != pTrueColor) picture.SetPaletteIdent(c.palette);
    test::FillRandom(picture, 5);
    picture.SaveToFile(dir.file("large.tif"));
    TPixelGraphic back;
    back.LoadFromFile(dir.file("large.tif"));
    // Each row is compared, so a missing, doubled or misplaced half of the strips shows up.
    EXPECT_TRUE(test::SamePixels(back, picture));
  }
}

// libtiff reads a memory stream's bytes in place and any other stream through reads on
// both threads; either way from the stream's position, which it is left at.
TEST(TiffLibtiffTest, FilesReadAlikeFromMemoryAndFromAFileStreamAtAnyPosition) {
  TCodecSettings settings = CodecSettings();
  settings.TIFFWriteCompression = 5;
  TScopedCodecSettings scoped(settings);
  test::TTempDir dir;
  TPixelGraphic picture;
  picture.Allocate(1201, 917, 3);
  test::FillRandom(picture, 9);
  picture.SaveToFile(dir.file("large.tif"));
  const std::vector<std::uint8_t> file = test::ReadFileBytes(dir.file("large.tif"));
  // Offset 13 puts 13 filler bytes in front of the file. The reader must then take every file
  // offset relative to where the stream stood, not to byte 0.
  for (const size_t offset : {size_t(0), size_t(13)}) {
    std::vector<std::uint8_t> bytes(offset, 0xA5);
    bytes.insert(bytes.end(), file.begin(), file.end());
    {
      SCOPED_TRACE("memory, offset " + std::to_string(offset));
      TMemoryStream stream(bytes.data(), bytes.size());
      // The read starts at the TIFF header, past the filler.
      stream.SetPosition(std::int64_t(offset));
      TPixelGraphic back;
      test::ReaderFor("tif").ReadImage(stream, back, 0);
      EXPECT_TRUE(test::SamePixels(back, picture));
      // The stream is expected back at the position the read started from.
      EXPECT_EQ(stream.Position(), std::int64_t(offset));
    }
    {
      SCOPED_TRACE("file stream, offset " + std::to_string(offset));
      // The same shifted bytes on disk, so the file stream sees exactly the layout the memory
      // stream saw.
      test::WriteFileBytes(dir.file("shifted.bin"), bytes);
      TFileStream stream(dir.file("shifted.bin"), TFileStream::OpenRead);
      stream.SetPosition(std::int64_t(offset));
      TPixelGraphic back;
      test::ReaderFor("tif").ReadImage(stream, back, 0);
      EXPECT_TRUE(test::SamePixels(back, picture));
      EXPECT_EQ(stream.Position(), std::int64_t(offset));
    }
  }
}

// tiffcp's arguments that make the variant from an uncompressed file.
struct TVariantCase {
  const char* name;
  std::vector<std::string> tiffcp;
  int tolerance;  // JPEG is lossy: ImageMagick's decode of the same file is the peer
};

// Each entry is run against every writer case that the filters in the test below let through.
const TVariantCase kVariants[] = {
    {"Lzw", {"-c", "lzw"}, 0},
    {"LzwPredictor", {"-c", "lzw:2"}, 0},
    {"Deflate", {"-c", "zip"}, 0},
    {"Lzma", {"-c", "lzma"}, 0},
    {"Zstd", {"-c", "zstd"}, 0},
    {"Tiles", {"-t", "-w", "16", "-l", "16"}, 0},
    {"TilesLzw", {"-t", "-w", "32", "-l", "16", "-c", "lzw"}, 0},
    {"SeparatePlanes", {"-p", "separate"}, 0},
    {"SeparatePlanesDeflate", {"-p", "separate", "-c", "zip", "-r", "5"}, 0},
    {"Jpeg", {"-c", "jpeg:95"}, 1},
};

TEST(TiffLibtiffTest, CompressedTiledAndPlanarVariantsReadAsTheUncompressedFile) {
  if (!test::HaveProgram("tiffcp")) GTEST_SKIP() << "tiffcp not found (libtiff-tools)";
  for (const TWriterCase& c : kWriterCases) {
    for (const TVariantCase& v : kVariants) {
      // JPEG takes 8-bit grey and RGB only; planes apply to several samples; the
      // predictor to whole bytes; tiffcp writes tiles of 1 and 4-bit pixels with byte
      // counts libtiff itself refuses to read back.
      const bool colour = c.bitCountNum == 3;
      // rfind(..., 0) == 0 is a prefix test, so Tiles and TilesLzw are both matched. bitCountNum <
      // 2 covers Palette16, Gray16 and BlackWhite.
      if ((std::string(v.name) == "LzwPredictor" || std::string(v.name).rfind("Tiles", 0) == 0) && c.bitCountNum < 2)
        continue;
      // Only Rgb and Gray256 pass. Palette256 also has bitCountNum 2 but a random palette, so it
      // is left out.
      if (std::string(v.name) == "Jpeg" && !(colour || c.palette == pGray256)) continue;
      // The prefix matches both SeparatePlanes variants, and only the Rgb case has several
      // samples.
      if (std::string(v.name).rfind("SeparatePlanes", 0) == 0 && !colour) continue;
      SCOPED_TRACE(std::string(c.name) + " " + v.name);
      test::TTempDir dir;
      TPixelGraphic picture;
      MakePicture(picture, c.bitCountNum, c.palette);
      const std::string plain = dir.file("plain.tif"), variant = dir.file("variant.tif");
      // The uncompressed source is written under whatever codec settings are current here, since
      // this test installs none.
      picture.SaveToFile(plain);
      std::vector<std::string> argv = {"tiffcp"};
      argv.insert(argv.end(), v.tiffcp.begin(), v.tiffcp.end());
      // tiffcp takes its options first, then the input file, then the output file.
      argv.insert(argv.end(), {plain, variant});
      ASSERT_TRUE(test::RunProgram(argv));
      TPixelGraphic ours;
      ours.LoadFromFile(variant);
      // Lossless variants must give back exactly the writer's resolution and colours.
      if (v.tolerance == 0) {
        EXPECT_EQ(ours.BitCountNum(), picture.BitCountNum());
        EXPECT_EQ(Colors(ours), Colors(picture));
        continue;
      }
      // Without convert the JPEG case passes without any comparison, and without a skip message.
      if (!test::HaveProgram("convert")) continue;
      // ImageMagick's own decode of the same JPEG file, as 8-bit samples, is the reference, not
      // the picture before compression.
      ASSERT_TRUE(test::RunProgram({"convert", variant, "-depth", "8", dir.file("ref.ppm")}));
      const auto reference = test::ReadReferenceSamples(dir.file("ref.ppm"));
      ASSERT_TRUE(reference);
      EXPECT_LE(test::LargestDifference(ours, *reference, 0, nullptr, /*colourForGray=*/true), v.tolerance);
    }
  }
}

struct TDeepCase {
  const char* name;
  const char* source;  // of the PNG suite: 16-bit grey, RGB, grey + alpha, RGBA
  const char* compress;
};

TEST(TiffLibtiffTest, SixteenBitSamplesAreRoundedAndAlphaComposited) {
  if (!test::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick's convert not found";
  if (test::CorpusDir().empty()) GTEST_SKIP() << "conformance corpus not found (set LUMORA_CORPUS)";
  // Rgb8Alpha adds an 8-bit source with alpha to the 16-bit ones. The compress values are
  // ImageMagick's -compress names.
  const TDeepCase cases[] = {{"Gray", "basn0g16.png", "lzw"},
                             {"Rgb", "basn2c16.png", "zip"},
                             {"GrayAlpha", "basn4a16.png", "none"},
                             {"Rgba", "basn6a16.png", "lzw"},
                             {"Rgb8Alpha", "basn6a08.png", "zip"}};
  for (const TDeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TTempDir dir;
    const std::string png = (test::CorpusDir() / "png/pngsuite" / c.source).string();
    const std::string tif = dir.file("deep.tif");
    ASSERT_TRUE(test::RunProgram({"convert", png, "-compress", c.compress, tif}));
    // The reference samples come from the PNG itself. The path through convert's TIFF and this
    // reader is therefore checked against the source file.
    const auto reference = test::ReadReferenceSamples(png);
    ASSERT_TRUE(reference);
    TPixelGraphic ours;
    ours.FillColor = kFill;
    ours.LoadFromFile(tif);
    std::string where;
    // A largest difference of 0 means the 16-to-8-bit rounding and the compositing match the
    // reference exactly. where receives the place of the largest difference for the failure
    // message.
    EXPECT_EQ(test::LargestDifference(ours, *reference, kFill, &where), 0) << where;
  }
}

TEST(TiffLibtiffTest, CompressedAndDeepCmykReadAsTheOwnReaderReadsPlainCmyk) {
  if (!test::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick's convert not found";
  test::TTempDir dir;
  TPixelGraphic picture;
  test::RandomPicture(picture, 29, 17, 8);
  const std::string source = dir.file("source.png");
  // The extension picks the PNG writer, so convert gets a lossless RGB source.
  picture.SaveToFile(source);
  const std::string plain = dir.file("plain.tif");
  // The reader's decode of an uncompressed CMYK file is the baseline, not the RGB picture.
  // Whatever CMYK rule the reader keeps, the other variants must follow it.
  ASSERT_TRUE(test::RunProgram({"convert", source, "-colorspace", "CMYK", "-compress", "none", plain}));
  TPixelGraphic own;
  own.LoadFromFile(plain);
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-compress", "lzw"}, {"-compress", "zip"}, {"-depth", "16", "-compress", "none"}}) {
    // options[1] labels the case: "lzw", "zip", or "16" for the deep variant.
    SCOPED_TRACE(options[1]);
    const std::string variant = dir.file("variant.tif");
    std::vector<std::string> argv = {"convert", source, "-colorspace", "CMYK"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(variant);
    ASSERT_TRUE(test::RunProgram(argv));
    TPixelGraphic ours;
    ours.LoadFromFile(variant);
    // Compressed and 16-bit CMYK must give the very colours of the plain CMYK decode.
    EXPECT_EQ(Colors(ours), Colors(own));
  }
}

TEST(TiffLibtiffTest, SeveralPagesShowTheFirstAndTheirCount) {
  if (!test::HaveProgram("tiffcp")) GTEST_SKIP() << "tiffcp not found (libtiff-tools)";
  test::TTempDir dir;
  TPixelGraphic first, second;
  // Different sizes, so a width of 20 can only come from the first page.
  test::RandomPicture(first, 20, 10, 1);
  test::RandomPicture(second, 12, 30, 2);
  first.SaveToFile(dir.file("first.tif"));
  second.SaveToFile(dir.file("second.tif"));
  for (const char* compression : {"none", "lzw"}) {
    SCOPED_TRACE(compression);
    const std::string pages = dir.file(std::string("pages-") + compression + ".tif");
    // tiffcp joins both inputs into one file of two pages.
    ASSERT_TRUE(test::RunProgram({"tiffcp", "-c", compression, dir.file("first.tif"), dir.file("second.tif"), pages}));
    TFileInfo info;
    ASSERT_TRUE(GetFileInfo(pages, 0, info));
    EXPECT_EQ(info.Info.Width, 20);
    // The page count appears in the info text as ", 2 pages".
    EXPECT_NE(info.Info.InfoText.find(", 2 pages"), std::string::npos) << info.Info.InfoText;
    TPixelGraphic shown;
    shown.LoadFromFile(pages);
    // Loading without a page index shows the first page.
    EXPECT_EQ(Colors(shown), Colors(first));
  }
}

TEST(TiffLibtiffTest, DamagedCompressedFilesGiveTheCodecsMessage) {
  if (!test::HaveProgram("tiffcp")) GTEST_SKIP() << "tiffcp not found (libtiff-tools)";
  test::TTempDir dir;
  TPixelGraphic picture;
  test::RandomPicture(picture, 40, 30, 3);
  picture.SaveToFile(dir.file("plain.tif"));
  for (const char* compression : {"lzw", "zip", "jpeg"}) {
    ASSERT_TRUE(test::RunProgram({"tiffcp", "-c", compression, dir.file("plain.tif"), dir.file("c.tif")}));
    const std::vector<std::uint8_t> whole = test::ReadFileBytes(dir.file("c.tif"));
    // Starts past TIFF's 8-byte header and steps 37 bytes, so damage lands in directories, tag
    // data and compressed data alike. Each place is both cut off and changed.
    for (size_t at = 8; at < whole.size(); at += 37) {
      for (const bool cut : {false, true}) {
        std::vector<std::uint8_t> bytes = whole;
        if (cut) bytes.resize(at);
        else bytes[at] ^= 0x55;
        TMemoryStream stream(bytes.data(), bytes.size());
        TPixelGraphic image;
        // A read that succeeds despite the damage is accepted. Only the message of an
        // EPixelGraphic is checked. Any other exception leaves the test and fails it.
        try {
          test::ReaderFor("tif").ReadImage(stream, image, 0);
        } catch (const EPixelGraphic& e) {
          const std::string message = e.what();
          EXPECT_TRUE(message.rfind("TIFF: ", 0) == 0 || message == "CreateDIBSection failed")
              << compression << (cut ? " cut at " : " damaged at ") << at << ": " << message;
        }
      }
    }
  }
}

}  // namespace
}  // namespace lumora
