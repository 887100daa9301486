/*
 * Exercises TPixelGraphic, a bottom-up device-independent pixel buffer whose rows are padded to
 * four bytes and whose pixels are 1, 4, 8 or 24 bits wide, selected by a bit count number from 0
 * to 3. Each test first calls Allocate, and then reads or writes through SetPixel, GetPixel,
 * ScanLine or the raw PixelBlock. Palette state, FillColor and RangeCheck decide what out-of-range
 * pixels and palette indices return. BeginUpdate/EndUpdate nest around changes, so that OnChange
 * fires once, when the outermost update ends. The remaining tests cover Assign, the print helpers,
 * form streaming and clipboard transfer, each checked through the same pixel accessors.
 */
#include "imaging/core/pixel_graphic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imaging/core/codec_settings.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/packed_rows.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

// A fresh image is empty, 0 by 0, with bit count number 3, which the stride cases below show is 24
// bits per pixel.
TEST(PixelGraphicTest, DefaultsAfterConstruction) {
  TPixelGraphic image;
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.Height(), 0);
  EXPECT_EQ(image.BitCountNum(), 3);
  EXPECT_EQ(image.PaletteIdent(), pTrueColor);
  EXPECT_TRUE(image.GetEmpty());
  EXPECT_TRUE(image.Dither);
  EXPECT_EQ(image.DitherErrorLimit, 32);
  EXPECT_EQ(image.StretchMode, smPrecise);
  EXPECT_EQ(image.ReadWarningAction, pgwaOKCancelBox);
  EXPECT_EQ(image.SaveColorResWarningAction, pgwaOKCancelBox);
  EXPECT_DOUBLE_EQ(image.Gamma, 2.2);  // the display gamma of an sRGB screen
}

// One stride case: the size is always stride × height, because every row is padded by the same
// amount.
struct StrideCase {
  int width, height, bitCountNum, stride, size;
};

class StrideTest : public ::testing::TestWithParam<StrideCase> {};

// Each row's byte count is rounded up to a multiple of four, so that every row starts on a 4-byte
// boundary.
TEST_P(StrideTest, StrideAndSizeArePaddedToFourBytes) {
  const StrideCase c = GetParam();
  TPixelGraphic image;
  image.Allocate(c.width, c.height, c.bitCountNum);
  EXPECT_EQ(image.RowStride(), c.stride);
  EXPECT_EQ(image.ImageByteSize(), c.size);
}

// Worked rows: 3 one-bit pixels need 1 byte, padded to 4, and 2 rows give 8. 5 pixels of 24 bits
// are 15 bytes, padded to 16. 33 one-bit pixels are 5 bytes, padded to 8. 9 four-bit pixels are 5
// bytes, padded to 8, and 3 rows give 24. 4 pixels of 24 bits are exactly 12 bytes, so they get no
// padding.
INSTANTIATE_TEST_SUITE_P(Formats, StrideTest,
                         ::testing::Values(StrideCase{3, 2, 0, 4, 8}, StrideCase{5, 1, 3, 16, 16},
                                           StrideCase{33, 1, 0, 8, 8}, StrideCase{9, 3, 1, 8, 24},
                                           StrideCase{5, 2, 2, 8, 16}, StrideCase{4, 1, 3, 12, 12}),
                         [](const auto& info) {
                           // The test name shows the real bit count, such as "3x2_bits1", rather
                           // than the bit count number.
                           const StrideCase& c = info.param;
                           return std::to_string(c.width) + "x" + std::to_string(c.height) + "_bits" +
                                  std::to_string(TPixelGraphic::BitCountOfNum(c.bitCountNum));
                         });

// Rows are stored bottom-up, so row 0 of a 2-row image is the second stored row. Each 24-bit pixel
// is stored as blue, green, red, so pure red shows up only in the third byte.
TEST(PixelGraphicTest, RedPixelIsStoredBlueGreenRedInTheLastRow) {
  TPixelGraphic image;
  image.Allocate(2, 2, 3);
  image.SetPixel(0, 0, RGBColor(255, 0, 0));
  const std::uint8_t* lastStoredRow = image.PixelBlock() + image.RowStride();
  EXPECT_EQ(lastStoredRow[0], 0x00);
  EXPECT_EQ(lastStoredRow[1], 0x00);
  EXPECT_EQ(lastStoredRow[2], 0xFF);
  EXPECT_EQ(image.GetPixel(0, 0), RGBColor(255, 0, 0));
}

// In a 1-bit row, pixel 0 takes the highest bit, so pixel 1 is bit 6 (0x40). Only the value 1 sets
// the bit: writing 2 clears it rather than taking its low bit.
TEST(PixelGraphicTest, OneBitPixelsSetOnlyForValueOne) {
  TPixelGraphic image;
  image.Allocate(8, 1, 0);
  image.SetPixel(1, 0, 1);
  EXPECT_EQ(image.ScanLine(0)[0], 0x40);
  image.SetPixel(1, 0, 2);
  EXPECT_EQ(image.ScanLine(0)[0], 0x00);
}

// Pixel 0 goes into the high nibble and pixel 1 into the low nibble. 0x1A keeps only A, and 0x5
// follows it, which gives 0xA5.
TEST(PixelGraphicTest, FourBitPixelsUseNibblesHighFirst) {
  TPixelGraphic image;
  image.Allocate(3, 1, 1);
  image.SetPixel(0, 0, 0x1A);  // only the low 4 bits are stored
  image.SetPixel(1, 0, 0x5);
  EXPECT_EQ(image.ScanLine(0)[0], 0xA5);
  EXPECT_EQ(image.GetPixel(0, 0), 0xAu);
}

// Rows read from files keep no stray bits after their last pixel: only the last byte's
// padding is cleared, and rows that fill their last byte are left alone.
TEST(PackedRowsTest, PaddingAfterTheLastPixelIsCleared) {
  // Each case names a width, a bit depth and the expected row bytes after padding is cleared.
  struct Case {
    int width, bits;
    std::vector<std::uint8_t> row;  // after clearing a row of 0xFF bytes
  } cases[] = {
      {1, 1, {0x80}},       {7, 1, {0xFE}},       {8, 1, {0xFF}},       {9, 1, {0xFF, 0x80}},
      {1, 4, {0xF0}},       {2, 4, {0xFF}},       {3, 4, {0xFF, 0xF0}}, {3, 8, {0xFF, 0xFF, 0xFF}},
      {1, 24, {0xFF, 0xFF, 0xFF}},
  };
  // Each buffer carries one sentinel 0xFF byte after the row, to prove that clearing never writes
  // past the row's last byte. For example, 7 one-bit pixels leave only the lowest bit as padding,
  // giving 0xFE. 3 four-bit pixels fill 12 bits, so the second byte keeps its high nibble, giving
  // 0xF0.
  for (const Case& c : cases) {
    std::vector<std::uint8_t> row(c.row.size() + 1, 0xFF);  // one byte past the row
    ClearRowPadding(row.data(), c.width, c.bits);
    EXPECT_EQ(std::vector<std::uint8_t>(row.begin(), row.end() - 1), c.row) << c.width << " x " << c.bits;
    EXPECT_EQ(row.back(), 0xFF) << c.width << " x " << c.bits;
  }
  // A zero-width row has no last byte, and its memory stays untouched.
  std::uint8_t untouched = 0xFF;
  ClearRowPadding(&untouched, 0, 1);
  EXPECT_EQ(untouched, 0xFF);
}

// With RangeCheck off, reads outside the image return FillColor and writes are dropped. With it
// on, both reads and writes throw EPGXYIndexOutOfRange with the shown message.
TEST(PixelGraphicTest, OutsideAccessFollowsRangeCheck) {
  TPixelGraphic image;
  image.Allocate(2, 2, 2);
  image.FillColor = 7;
  EXPECT_EQ(image.GetPixel(-1, 0), 7u);
  image.SetPixel(5, 5, 3);  // ignored
  image.RangeCheck = true;
  EXPECT_THROW(image.GetPixel(-1, 0), EPGXYIndexOutOfRange);
  try {
    image.SetPixel(2, 0, 1);
    FAIL();
  } catch (const EPGXYIndexOutOfRange& e) {
    EXPECT_STREQ(e.what(), "X, Y index out of range");
  }
}

// A 24-bit image has no palette, so PaletteColor hands back the index itself.
TEST(PixelGraphicTest, PaletteEntryOfTrueColorImageIsTheIndex) {
  TPixelGraphic image;
  image.Allocate(1, 1, 3);
  EXPECT_EQ(image.PaletteColor(5), 5u);
}

// A palette-less (pNone) image refuses palette writes. Setting a count gives it a palette of
// unknown identity, and indices outside 0..count-1 throw in both directions.
TEST(PixelGraphicTest, PaletteErrors) {
  TPixelGraphic image;
  image.Allocate(1, 1, 2);
  image.SetPaletteIdent(pNone);
  EXPECT_THROW(image.SetPaletteColor(0, 0), EPGNoPalette);
  image.SetPaletteCount(4);
  EXPECT_EQ(image.PaletteIdent(), pUnknown);
  EXPECT_THROW(image.SetPaletteColor(4, 0), EPGInvalidPaletteIndex);
  EXPECT_THROW(image.PaletteColor(-1), EPGInvalidPaletteIndex);
}

// Index 200 lies past a 2-entry palette, so its RGB value falls back to entry 0.
TEST(PixelGraphicTest, IndicesBeyondThePaletteReadAsEntryZero) {
  TPixelGraphic image;
  image.Allocate(2, 1, 2);
  image.SetPaletteCount(2);
  image.SetPaletteColor(0, RGBColor(1, 2, 3));
  image.SetPaletteColor(1, RGBColor(9, 9, 9));
  image.SetPixel(1, 0, 200);
  EXPECT_EQ(image.GetRGBPixel(1, 0), RGBColor(1, 2, 3));
}

// Allocating the same size again keeps the block but refills it with FillColor. A different size
// gets a new block, which reads as zero even though FillColor is 9.
TEST(PixelGraphicTest, SameSizeAllocateClearsToFillColor) {
  TPixelGraphic image;
  image.Allocate(3, 2, 2);
  image.FillColor = 9;
  image.Allocate(3, 2, 2);
  EXPECT_EQ(image.GetPixel(2, 1), 9u);
  image.Allocate(4, 2, 2);  // a new block is zero-filled
  EXPECT_EQ(image.GetPixel(2, 1), 0u);
}

// Width is checked before height, and each has its own message. 16 bits has no bit count number.
TEST(PixelGraphicTest, NegativeSizesAreRefused) {
  TPixelGraphic image;
  try {
    image.Allocate(-1, 1, 3);
    FAIL();
  } catch (const EPGInvalidSize& e) {
    EXPECT_STREQ(e.what(), "Negative width");
  }
  try {
    image.Allocate(1, -1, 3);
    FAIL();
  } catch (const EPGInvalidSize& e) {
    EXPECT_STREQ(e.what(), "Negative height");
  }
  EXPECT_THROW(TPixelGraphic::BitCountToNum(16), EPGInvalidBitCountNum);
}

// Sizes past the limits throw before any memory is taken, and the image keeps its 3×3 24-bit form:
// 9 bytes per row padded to 12, times 3 rows, gives 36.
TEST(PixelGraphicTest, HugeSizesAreRefusedBeforeAllocating) {
  TPixelGraphic image;
  image.Allocate(3, 3, 3);
  // The first size overflows by pixel count alone. The second also overflows any byte-count
  // arithmetic in int.
  for (auto [w, h, n] : {std::tuple{70000, 70000, 3}, std::tuple{0x7FFFFFFF, 0x7FFFFFFF, 0}}) {
    try {
      image.Allocate(w, h, n);
      FAIL() << w << "x" << h;
    } catch (const EPixelGraphic& e) {
      EXPECT_STREQ(e.what(), "CreateDIBSection failed");
    }
    // The refused size left the image as it was.
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.ImageByteSize(), 3 * 12);
  }
}

// BeginUpdate nests as a counter. Changes made inside fire nothing until the outermost EndUpdate,
// which then fires OnChange once for all of them.
TEST(PixelGraphicTest, OnChangeIsSuppressedInsideUpdates) {
  TPixelGraphic image;
  int changes = 0;
  image.OnChange = [&](TPixelGraphic&) { ++changes; };
  image.Allocate(2, 2, 3);
  EXPECT_EQ(changes, 1);
  image.BeginUpdate();
  image.BeginUpdate();
  image.Allocate(3, 3, 3);
  image.Clear();
  image.EndUpdate();
  EXPECT_EQ(changes, 1);
  image.EndUpdate();
  EXPECT_EQ(changes, 2);
}

// Assign copies pixels, palette, Dither and StretchMode but not PreviewLoad. The target keeps its
// own OnChange handler, which fires once. Assigning null resets the image to an empty 24-bit one.
TEST(PixelGraphicTest, AssignCopiesPixelsPaletteAndSettingsButNotEvents) {
  TPixelGraphic source;
  source.Allocate(3, 2, 2);
  source.SetPaletteCount(3);
  source.SetPaletteColor(2, RGBColor(10, 20, 30));
  source.SetPixel(1, 1, 2);
  source.Dither = false;
  source.StretchMode = smMedium;
  source.PreviewLoad = true;
  int sourceChanges = 0;
  source.OnChange = [&](TPixelGraphic&) { ++sourceChanges; };

  TPixelGraphic copy;
  int changes = 0;
  copy.OnChange = [&](TPixelGraphic&) { ++changes; };
  copy.Assign(&source);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(copy.GetRGBPixel(1, 1), RGBColor(10, 20, 30));
  EXPECT_EQ(copy.PaletteCount(), 3);
  EXPECT_FALSE(copy.Dither);
  EXPECT_EQ(copy.StretchMode, smMedium);
  EXPECT_FALSE(copy.PreviewLoad);
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.GetEmpty());
  EXPECT_EQ(copy.BitCountNum(), 3);
}

// The picture is scaled to fill the device area and centred. For example, 100×50 in 1000×1000
// becomes 1000×500, placed between y 250 and 750.
TEST(PixelGraphicTest, PrintRectangleKeepsTheProportions) {
  EXPECT_EQ(ComputePrintRect(100, 50, 1000, 1000, 1, 1), (TPrintRect{0, 250, 1000, 750}));
  EXPECT_EQ(ComputePrintRect(50, 100, 1000, 1000, 1, 1), (TPrintRect{250, 0, 750, 1000}));
  // Device pixels twice as wide as high: a square picture needs half as many columns.
  const TPrintRect r = ComputePrintRect(100, 100, 1000, 1000, 2, 1);
  // With an x-to-y device ratio of 2 to 1, the square picture gets 500 columns, centred from 250
  // to 750.
  EXPECT_EQ(r, (TPrintRect{250, 0, 750, 1000}));
}

TEST(PixelGraphicTest, PrintTitleNamesSizeAndColours) {
  TPixelGraphic image;
  image.Allocate(640, 480, 3);
  // The title is the given prefix, "Graphic", and then width × height × colour count, where 24
  // bits gives 2^24 = 16777216.
  EXPECT_EQ(PrintDocumentTitle("Lumora", image), "Lumora Graphic 640x480x16777216");
}

// WriteData writes a length that ReadData honours. Reading stops exactly at the image's end, so
// the "tail" written after it is still there for the next reader.
TEST(PixelGraphicTest, FormStreamingRoundTrip) {
  TPixelGraphic image;
  image.Allocate(3, 2, 3);
  image.SetPixel(2, 1, RGBColor(1, 2, 3));
  TMemoryStream stream;
  image.WriteData(stream);
  const char trailer[] = "tail";
  stream.Write(trailer, 4);
  stream.SetPosition(0);
  TPixelGraphic back;
  back.ReadData(stream);
  EXPECT_EQ(back.GetPixel(2, 1), RGBColor(1, 2, 3));
  char after[4];
  ASSERT_TRUE(stream.ReadExact(after, 4));
  EXPECT_EQ(std::string(after, 4), "tail");
}

TEST(PixelGraphicTest, ClipboardFormatsAndPackedDIBSize) {
  TPixelGraphic image;
  image.Allocate(3, 2, 0);
  image.SetPaletteIdent(pBlackWhite);
  image.SetPixel(0, 0, 1);
  // For a 3-pixel 1-bit image, the pixel rows take 4 padded bytes each, over 2 rows.
  EXPECT_EQ(image.PackedDIBSize(), 4 * 2 + 8 + 58);
  int format = 0;
  std::vector<std::uint8_t> data;
  image.SaveToClipboardFormat(format, data);
  EXPECT_EQ(format, CF_DIB_FORMAT);
  TPixelGraphic pasted;
  int changes = 0;
  pasted.OnChange = [&](TPixelGraphic&) { ++changes; };
  // Pasting fires the target's OnChange once and restores both the pixel and the black-and-white
  // palette identity.
  pasted.LoadFromClipboardFormat(CF_DIB_FORMAT, data);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(pasted.GetPixel(0, 0), 1u);
  EXPECT_EQ(pasted.PaletteIdent(), pBlackWhite);
  EXPECT_THROW(pasted.LoadFromClipboardFormat(3, data), EPGUnknownClipboardFormat);
  // Both a format other than the DIB format and an empty data block are refused with the same
  // exception.
  EXPECT_THROW(pasted.LoadFromClipboardFormat(CF_DIB_FORMAT, {}), EPGUnknownClipboardFormat);
}

}  // namespace
}  // namespace lumora
