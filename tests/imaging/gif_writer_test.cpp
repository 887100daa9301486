// The GIF writer: byte-exact output for small pictures, the colour limit, the
// transparent index, interlacing, and decoding by our reader and by giflib.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "imaging/codecs/gif_writer.h"
#include "imaging/core/stream.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

// A 24-bit picture whose pixel (x, y) is colour(x, y).
template <typename F>
void Paint(TPixelGraphic& image, int w, int h, F colour) {
  // Allocate runs before any pixel is set; every pixel of the w by h area is then written once.
  image.Allocate(w, h, 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.SetPixel(x, y, colour(x, y));
  }
}

// Checks both the result and GIFWriteError, so each caller also checks the error code; the bytes
// are returned even on failure.
std::vector<std::uint8_t> Encode(const TPixelGraphic& image, bool interlaced = false, TColor transparent = 0,
                                 bool useTransparent = false) {
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(EncodeGIF(image, interlaced, transparent, useTransparent, out));
  EXPECT_EQ(GIFWriteError(), gifwOK);
  return out;
}

// Every encoded file ends with a comment extension (0x21 0xFE), one sub-block holding
// kGIFWriterComment behind its length byte, a zero terminator and the trailer 0x3B.
std::vector<std::uint8_t> Tail() {
  std::vector<std::uint8_t> t{0x21, 0xFE};
  const std::string text = kGIFWriterComment;
  t.push_back(std::uint8_t(text.size()));
  t.insert(t.end(), text.begin(), text.end());
  t.push_back(0);
  t.push_back(0x3B);
  return t;
}

// Flags 0x80 mean a global table of 2^(0+1) = 2 entries, the colour and a zero pad; the four 0
// pixels give codes 0, 6 (for "00") and 0, adding entries 6 and 7, so the next code is 8 and end
// needs 4 bits.
TEST(GIFWriter, OneColourPictureIsWrittenByteForByte) {
  TPixelGraphic image;
  Paint(image, 2, 2, [](int, int) { return RGBColor(0x12, 0x34, 0x56); });
  std::vector<std::uint8_t> want{'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0,
                                 0x12, 0x34, 0x56, 0, 0, 0,                       // 2-entry table
                                 0x21, 0xF9, 4, 0, 0, 0, 0, 0,                    // control
                                 0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0,                 // descriptor
                                 // min size 2: clear(4) 0 6 0 in 3 bits, end(5) in 4 bits
                                 2, 2, 0x84, 0x51, 0};
  const auto tail = Tail();
  want.insert(want.end(), tail.begin(), tail.end());
  EXPECT_EQ(Encode(image), want);
}

TEST(GIFWriter, ThreeColoursInterlacedAndTransparentByteForByte) {
  // Rows: 0 = A A, 1 = B B, 2 = C C; interlaced file order is rows 0, 2, 1.
  const TColor colours[3] = {RGBColor(1, 2, 3), RGBColor(4, 5, 6), RGBColor(7, 8, 9)};
  TPixelGraphic image;
  Paint(image, 2, 3, [&](int, int y) { return colours[y]; });
  // Transparent colour C is present, so the control block carries flag 1 and index 1, C's place in
  // the table; 0x81 gives a 4-entry table and descriptor flags 0x40 mark interlace.
  const auto out = Encode(image, true, RGBColor(7, 8, 9), true);
  // Table in first-met order: A, C, B, then one unused entry.
  const std::vector<std::uint8_t> head{'G', 'I', 'F', '8', '9', 'a', 2, 0, 3, 0, 0x81, 0, 0,
                                       1, 2, 3, 7, 8, 9, 4, 5, 6, 0, 0, 0,
                                       0x21, 0xF9, 4, 1, 0, 0, 1, 0,
                                       0x2C, 0, 0, 0, 0, 2, 0, 3, 0, 0x40};
  ASSERT_GE(out.size(), head.size());
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + std::ptrdiff_t(head.size())), head);
  // Indices 0 0 1 1 2 2 give the codes clear(4) 0 0 1 in 3 bits, then (8 > 7 widens)
  // 1 2 2 end(5) in 4 bits.
  const std::vector<std::uint8_t> data{2, 4, 0x04, 0x12, 0x22, 0x05, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + std::ptrdiff_t(head.size()),
                                      out.begin() + std::ptrdiff_t(head.size() + data.size())),
            data);
}

// colours is the number of distinct colours painted, ok whether EncodeGIF succeeds, tableBits the
// expected table size in bits.
struct TColourCountCase {
  int colours;
  bool ok;
  int tableBits;
};

class GIFWriterColours : public ::testing::TestWithParam<TColourCountCase> {};

TEST_P(GIFWriterColours, TableSizeFollowsTheColourCountUpTo256) {
  const TColourCountCase c = GetParam();
  TPixelGraphic image;
  // The picture is 16 wide and ceil(colours/16) rows high; pixels past colours-1 repeat the last
  // colour, and green takes i >> 8 so 256 stays apart from 0.
  Paint(image, 16, (c.colours + 15) / 16, [&](int x, int y) {
    const int i = std::min(y * 16 + x, c.colours - 1);
    return RGBColor(i & 0xFF, i >> 8, 7);
  });
  std::vector<std::uint8_t> out;
  EXPECT_EQ(EncodeGIF(image, false, 0, false, out), c.ok);
  if (!c.ok) {
    EXPECT_EQ(GIFWriteError(), gifwTooManyColors);
    return;
  }
  // Byte 10 is the screen's flags: 0x80 for a global table plus bits-1, e.g. 17 colours give 5
  // bits and 0x84.
  EXPECT_EQ(out[10], 0x80 + c.tableBits - 1);
  // 13 bytes of header, 3 << bits of table, the 8-byte control block and the 10-byte descriptor
  // lead to the minimum code size, which is never below 2 even for a 1-bit table.
  const size_t table = size_t(3) << c.tableBits;
  EXPECT_EQ(out[13 + table + 8 + 10], std::max(2, c.tableBits));  // the minimum code size
  TMemoryStream stream(out.data(), out.size());
  TPixelGraphic back;
  back.LoadFromStreamEx(stream, "gif", 0);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(back.GetRGBPixel(x, y), image.GetRGBPixel(x, y));
  }
}

// Table bits are the fewest that hold the count: 3 to 2, 5 to 3, 17 to 5, 128 to 7, 129 to 8; 257
// colours are refused.
INSTANTIATE_TEST_SUITE_P(Counts, GIFWriterColours,
                         ::testing::Values(TColourCountCase{1, true, 1}, TColourCountCase{2, true, 1},
                                           TColourCountCase{3, true, 2}, TColourCountCase{5, true, 3},
                                           TColourCountCase{17, true, 5}, TColourCountCase{128, true, 7},
                                           TColourCountCase{129, true, 8}, TColourCountCase{256, true, 8},
                                           TColourCountCase{257, false, 0}));

TEST(GIFWriter, AbsentTransparentColourLeavesTheFlagOff) {
  TPixelGraphic image;
  Paint(image, 3, 3, [](int x, int) { return RGBColor(x, 0, 0); });
  const auto out = Encode(image, false, RGBColor(9, 9, 9), true);
  // Three colours take a 4-entry table of 12 bytes; control+3 is the packed flags and control+6
  // the transparent index.
  const size_t control = 13 + 3 * 4;
  EXPECT_EQ(out[control + 3], 0);
  EXPECT_EQ(out[control + 6], 0);
  // Red 2 is met third, at x = 2, so it is table entry 2.
  const auto present = Encode(image, false, RGBColor(2, 0, 0), true);
  EXPECT_EQ(present[control + 3], 1);
  EXPECT_EQ(present[control + 6], 2);
}

// The table follows the stored interlaced row order, so entry i's red byte at 13+3*i is order[i];
// decoding restores the display order.
TEST(GIFWriter, InterlacedColourOrderFollowsTheStoredRows) {
  TPixelGraphic image;
  Paint(image, 1, 10, [](int, int y) { return RGBColor(y, 0, 0); });
  const auto out = Encode(image, true);
  const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[13 + 3 * i], order[i]) << i;
  TMemoryStream stream(out.data(), out.size());
  TPixelGraphic back;
  back.LoadFromStreamEx(stream, "gif", 0);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(back.GetRGBPixel(0, y), RGBColor(y, 0, 0));
}

// An empty picture and a width of 65536, beyond GIF's 16-bit field, both give gifwEncoding.
TEST(GIFWriter, RefusesPicturesAGIFCannotHold) {
  std::vector<std::uint8_t> out;
  TPixelGraphic empty;
  EXPECT_FALSE(EncodeGIF(empty, false, 0, false, out));
  EXPECT_EQ(GIFWriteError(), gifwEncoding);
  TPixelGraphic wide;
  wide.Allocate(65536, 1, 0);
  EXPECT_FALSE(EncodeGIF(wide, false, 0, false, out));
  EXPECT_EQ(GIFWriteError(), gifwEncoding);
}

// With 257 colours no file is created, and an existing one keeps its bytes; a valid save then
// replaces it.
TEST(GIFWriter, TooManyColoursWritesNoFileAndKeepsTheOldOne) {
  test::TTempDir dir;
  TPixelGraphic image;
  Paint(image, 257, 1, [](int x, int) { return RGBColor(x & 0xFF, x >> 8, 0); });
  EXPECT_FALSE(SaveBitmapAsGIF(dir.file("new.gif"), image, false, 0, false));
  EXPECT_EQ(GIFWriteError(), gifwTooManyColors);
  EXPECT_FALSE(std::filesystem::exists(dir.file("new.gif")));
  test::WriteFileBytes(dir.file("old.gif"), {1, 2, 3});
  EXPECT_FALSE(SaveBitmapAsGIF(dir.file("old.gif"), image, false, 0, false));
  EXPECT_EQ(test::ReadFileBytes(dir.file("old.gif")), (std::vector<std::uint8_t>{1, 2, 3}));
  TPixelGraphic small;
  Paint(small, 4, 4, [](int x, int y) { return RGBColor(x, y, 0); });
  EXPECT_TRUE(SaveBitmapAsGIF(dir.file("old.gif"), small, false, 0, false));
  EXPECT_EQ(GIFWriteError(), gifwOK);
  EXPECT_GT(test::ReadFileBytes(dir.file("old.gif")).size(), 40u);
}

// Parallel conversions each report their own file's code, not the last one written anywhere.
TEST(GIFWriter, EachThreadReadsTheCodeOfItsOwnCall) {
  // The error code is kept per thread: the main thread's gifwTooManyColors survives the other
  // thread's successful call.
  TPixelGraphic tooMany;
  Paint(tooMany, 257, 1, [](int x, int) { return RGBColor(x & 0xFF, x >> 8, 0); });
  TPixelGraphic small;
  Paint(small, 4, 4, [](int x, int y) { return RGBColor(x, y, 0); });
  std::vector<std::uint8_t> out;
  ASSERT_FALSE(EncodeGIF(tooMany, false, 0, false, out));
  int otherThreadsCode = -1;
  std::thread other([&] {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(EncodeGIF(small, false, 0, false, bytes));
    otherThreadsCode = GIFWriteError();
  });
  other.join();
  EXPECT_EQ(otherThreadsCode, gifwOK);
  EXPECT_EQ(GIFWriteError(), gifwTooManyColors);
}

// An indexed source is compared by RGB, since the written table need not keep the source's
// indices.
TEST(GIFWriter, IndexedSourcesAreWrittenByTheirColours) {
  TPixelGraphic image;
  image.Allocate(9, 5, 1);
  test::SetRandomPalette(image, 16, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 9; ++x) image.SetPixel(x, y, std::uint32_t((x * y) % 16));
  }
  const auto out = Encode(image);
  TMemoryStream stream(out.data(), out.size());
  TPixelGraphic back;
  back.LoadFromStreamEx(stream, "gif", 0);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 9; ++x) EXPECT_EQ(back.GetRGBPixel(x, y), image.GetRGBPixel(x, y));
  }
}

// giflib's gif2rgb decodes our files to the same pixels, interlaced or not, with the
// table filled and cleared many times over.
TEST(GIFWriter, GiflibDecodesOurFilesToTheSamePixels) {
  // Skipped without gif2rgb; rng() inside the painter varies each pixel, seeded with 99 so runs
  // repeat, and 301x203 fills the LZW table many times; the output must be 3 bytes a pixel.
  if (std::system("command -v gif2rgb >/dev/null 2>&1") != 0) GTEST_SKIP() << "gif2rgb (giflib-tools) not installed";
  test::TTempDir dir;
  std::mt19937 rng(99);
  for (const bool interlaced : {false, true}) {
    for (const int colours : {2, 16, 256}) {
      TPixelGraphic image;
      const int w = 301, h = 203;
      std::vector<TColor> table(colours);
      for (auto& c : table) c = rng() & 0xFFFFFF;
      Paint(image, w, h, [&](int x, int y) { return table[size_t((x / 3 + y * (rng() % 3)) % colours)]; });
      const std::string gif = dir.file("t.gif"), rgb = dir.file("t.rgb");
      ASSERT_TRUE(SaveBitmapAsGIF(gif, image, interlaced, 0, false));
      ASSERT_EQ(std::system(("gif2rgb -1 -o " + rgb + " " + gif + " >/dev/null 2>&1").c_str()), 0);
      const auto bytes = test::ReadFileBytes(rgb);
      ASSERT_EQ(bytes.size(), size_t(3 * w * h));
      int wrong = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const std::uint8_t* p = &bytes[size_t(3 * (y * w + x))];
          if (image.GetRGBPixel(x, y) != RGBColor(p[0], p[1], p[2])) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << "interlaced " << interlaced << " colours " << colours;
    }
  }
}

}  // namespace
}  // namespace lumora
