// Packed DIBs written as BMP files: the file header's offsets and sizes, the checks of a
// header against its block, and a picture that comes back from the file unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "imaging/core/pixel_graphic.h"
#include "platform/scanner/dib_file.h"
#include "tests/support/test_files.h"

namespace lumora::twain {
namespace {

// Writes v little-endian into the four bytes at at; the vector must already hold them, as MakeDib
// sizes it before writing.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
// Reads four bytes little-endian; only the top byte is cast to 32 bits, since a byte of 0x80 or
// more promoted to int and shifted by 24 would not fit a signed int, while the lower shifts always
// fit.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// Only the header fields MakeDib writes; ClrUsed, Compression and SizeImage default to zero, so a
// brace list may stop after BitCount.
struct TDibSpec {
  std::int32_t Width, Height;
  int BitCount;
  std::uint32_t ClrUsed = 0;
  std::uint32_t Compression = 0;
  std::uint32_t SizeImage = 0;
  std::int64_t Shortfall = 0;  // bytes missing from the block's end
};

TDibHandle MakeDib(const TDibSpec& s) {
  // With ClrUsed zero, a palette of 2^BitCount entries is assumed up to 8 bits and none above,
  // e.g. 256 entries for 8 bits.
  const std::size_t colours = s.ClrUsed ? s.ClrUsed : (s.BitCount <= 8 ? 1u << s.BitCount : 0);
  // Rows pad to whole 32-bit words: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4 words, 16
  // bytes.
  const std::size_t stride = ((std::size_t(s.Width) * s.BitCount + 31) / 32) * 4;
  const std::size_t rows = std::size_t(std::abs(s.Height));
  // A compressed block carries exactly SizeImage bytes of pixels instead of stride times rows.
  const std::size_t pixels = s.Compression == 0 ? stride * rows : s.SizeImage;
  // Shortfall trims the block's end, so the header can claim more than the block holds.
  auto dib = std::make_shared<std::vector<std::uint8_t>>(40 + 4 * colours + pixels - std::size_t(s.Shortfall));
  auto& b = *dib;
  Put32(b, 0, 40);
  Put32(b, 4, std::uint32_t(s.Width));
  Put32(b, 8, std::uint32_t(s.Height));
  b[12] = 1;
  b[14] = std::uint8_t(s.BitCount);
  Put32(b, 16, s.Compression);
  Put32(b, 20, s.SizeImage);
  Put32(b, 32, s.ClrUsed);
  // Palette and pixel bytes follow a pattern, so a copy that drops or shifts bytes fails the
  // comparison of the tail below.
  for (std::size_t i = 40; i < b.size(); ++i) b[i] = std::uint8_t(i * 7);
  return dib;
}

TEST(DibToBmp, FileHeaderOffsetsAndSizes) {
  struct TCase {
    const char* What;
    TDibSpec Dib;
    std::uint32_t OffBits;
    std::uint32_t SizeImage;
  };
  // OffBits is 14 + 40 + 4 per palette entry: 8 bits with 256 entries gives 1078. The 1-bit case,
  // 9 wide, has stride 4 and 2 rows, so 8 bytes. For uncompressed rows the header's SizeImage is
  // ignored, and a negative height gives the same size.
  const TCase cases[] = {
      {"8-bit, no colour count", {5, 3, 8}, 1078, 24},
      {"24-bit", {5, 3, 24}, 54, 48},
      {"1-bit", {9, 2, 1}, 62, 8},
      {"4-bit with 3 colours", {3, 2, 4, 3}, 66, 8},
      {"size 0 in the header is computed", {4, 4, 24, 0, 0, 0}, 54, 48},
      {"a wrong size in the header is replaced", {4, 4, 24, 0, 0, 5}, 54, 48},
      {"top-down rows", {4, -4, 24}, 54, 48},
      {"compressed rows keep their size", {4, 4, 8, 0, 1, 30}, 1078, 30},
  };
  test::TTempDir dir;
  for (const TCase& c : cases) {
    const std::string path = dir.file("out.bmp");
    TDibHandle dib = MakeDib(c.Dib);
    ASSERT_EQ(TWAIN_WriteImageToBmp(dib, path), kBmpWritten) << c.What;
    const std::vector<std::uint8_t> file = test::ReadFileBytes(path);
    ASSERT_GE(file.size(), 54u) << c.What;
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // Bytes 10 and 2 of the file header hold the pixel offset and the total file size.
    EXPECT_EQ(Get32(file, 10), c.OffBits) << c.What;
    EXPECT_EQ(Get32(file, 2), c.OffBits + c.SizeImage) << c.What;
    EXPECT_EQ(file.size(), c.OffBits + c.SizeImage) << c.What;
    // The info header starts at 14; its size field at 20 must hold the recomputed size, not the
    // one the block claimed.
    EXPECT_EQ(Get32(file, 14 + 20), c.SizeImage) << c.What;
    // Everything after the two headers equals the block after its 40-byte header, byte for byte.
    EXPECT_TRUE(std::equal(file.begin() + 14 + 40, file.end(), dib->begin() + 40)) << c.What;
  }
}

// A header that does not fit its block is refused before a byte is read past it, and the
// file already at the target stays as it was.
TEST(DibToBmp, HostileHeadersAreRefused) {
  struct TCase {
    const char* What;
    TDibSpec Dib;
    std::function<void(std::vector<std::uint8_t>&)> Spoil;
  };
  // Each case starts from a valid block, then Spoil overwrites a header field; 0xFFFFFFF0 is -16
  // as an int32, and 0x40000000 colours at 4 bytes each need 4 GiB of palette.
  const TCase cases[] = {
      {"one byte short", {5, 3, 24, 0, 0, 0, 1}, nullptr},
      {"more colours than the block", {5, 3, 8}, [](auto& b) { Put32(b, 32, 0x40000000); }},
      {"height far beyond the block", {5, 3, 24}, [](auto& b) { Put32(b, 8, 0x7FFFFFFF); }},
      {"most negative height", {5, 3, 24}, [](auto& b) { Put32(b, 8, 0x80000000); }},
      {"above 4 GiB", {5, 3, 24}, [](auto& b) { Put32(b, 4, 0x7FFFFFFF), Put32(b, 8, 0x7FFFFFFF); }},
      {"negative width", {5, 3, 24}, [](auto& b) { Put32(b, 4, 0xFFFFFFF0); }},
      {"row size times height past 64 bits",
       {5, 3, 24},
       [](auto& b) { Put32(b, 4, 0x7FFFFFFF), Put32(b, 8, 0x7FFFFFFF), b[14] = 0xFF, b[15] = 0xFF; }},
      {"no bits per pixel", {5, 3, 24}, [](auto& b) { b[14] = 0; }},
      {"bit-field masks", {4, 4, 8, 0, 3, 16}, nullptr},
      {"compressed without a size", {4, 4, 8, 0, 1, 0}, nullptr},
      {"compressed size beyond the block", {4, 4, 8, 0, 1, 16}, [](auto& b) { Put32(b, 20, 1000); }},
      {"a header other than 40 bytes", {4, 4, 24}, [](auto& b) { Put32(b, 0, 108); }},
  };
  test::TTempDir dir;
  const std::string path = dir.file("kept.bmp");
  // The target holds three bytes before every attempt, and each refused write must leave them.
  test::WriteFileBytes(path, {'o', 'l', 'd'});
  for (const TCase& c : cases) {
    TDibHandle dib = MakeDib(c.Dib);
    if (c.Spoil) c.Spoil(*dib);
    EXPECT_EQ(TWAIN_WriteImageToBmp(dib, path), kBmpCannotWrite) << c.What;
    EXPECT_EQ(test::ReadFileBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'})) << c.What;
  }
  // 39 bytes cannot hold even the 40-byte header.
  TDibHandle tiny = std::make_shared<std::vector<std::uint8_t>>(39, 0);
  EXPECT_EQ(TWAIN_WriteImageToBmp(tiny, path), kBmpCannotWrite);
}

TEST(DibToBmp, NoBlockOrNoFolder) {
  test::TTempDir dir;
  // A null handle reports a lock failure, distinct from a folder that does not exist.
  EXPECT_EQ(TWAIN_WriteImageToBmp(nullptr, dir.file("a.bmp")), kBmpCannotLock);
  EXPECT_EQ(TWAIN_WriteImageToBmp(MakeDib({2, 2, 24}), dir.file("missing/a.bmp")), kBmpCannotCreate);
  // Neither failed call may leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.bmp")));
}

TEST(DibToBmp, PicturesComeBackUnchanged) {
  test::TTempDir dir;
  // Width 13 needs row padding at every depth: 2 bytes of 13 bits pad to 4, 13 bytes to 16, and 39
  // bytes to 40.
  for (int bitCount : {1, 8, 24}) {
    TPixelGraphic picture;
    picture.Allocate(13, 5, TPixelGraphic::BitCountToNum(bitCount));
    if (bitCount == 8) picture.SetPaletteCount(256);
    if (bitCount == 8)
      for (int i = 0; i < 256; ++i) picture.SetPaletteColor(i, RGBColor(i, 255 - i, i / 2));
    // Palette depths store an index, 0 or 1 at 1 bit; the read-back is compared by colour, so both
    // palette and indices must survive.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 13; ++x)
        picture.SetPixel(x, y, bitCount == 24 ? RGBColor(x * 19, y * 50, x * y) : (x + y) % (bitCount == 1 ? 2 : 256));
    TDibHandle dib = PackDib(picture);
    const std::string path = dir.file("round.bmp");
    ASSERT_EQ(TWAIN_WriteImageToBmp(dib, path), kBmpWritten);
    TPixelGraphic back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.Width(), 13);
    ASSERT_EQ(back.Height(), 5);
    EXPECT_EQ(back.BitCount(), bitCount);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 13; ++x)
        EXPECT_EQ(back.GetRGBPixel(x, y), picture.GetRGBPixel(x, y)) << bitCount << " " << x << "," << y;
  }
  // An empty picture packs to no block at all.
  EXPECT_EQ(PackDib(TPixelGraphic{}), nullptr);
}

}  // namespace
}  // namespace lumora::twain
