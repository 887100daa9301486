/*
 * Tests exif::ListExif on JPEG files, bare TIFF data and hostile blocks built with the
 * block-builder helpers, along with TagName, ExifOrientation, ExifDateTime, DecodeText and
 * ReadExifFile. A listing reports where the block was found (Source and Base), its byte order, and
 * one row per entry with description, value, IFD index and directory. Most checks run in both byte
 * orders, and the two orders must give the same rows. Hostile blocks must finish within two
 * seconds with a bounded number of rows and bounded text. Every prefix of a file must list no more
 * rows than the whole file.
 */
#include "formats/exif_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

#include "formats/exif_tags.h"
#include "tests/formats/exif_block_builder.h"
#include "tests/support/test_files.h"

namespace lumora::test {
namespace {

using exif::TByteOrder;
using exif::TExifListing;

// Description and value of every row, the way the window shows them.
std::vector<std::pair<std::string, std::string>> Shown(const TExifListing& listing) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const auto& row : listing.Rows) rows.emplace_back(row.Description, row.Value);
  return rows;
}

// nth counts down only on rows with the tag, so nth = 1 returns the second such row. "<missing>"
// makes an absent tag visible in a failed expectation, instead of it matching an empty value.
std::string ValueOf(const TExifListing& listing, std::uint16_t tag, int nth = 0) {
  for (const auto& row : listing.Rows)
    if (row.Tag == tag && nth-- == 0) return row.Value;
  return "<missing>";
}

// A camera-like block: the picture's IFD, the thumbnail's IFD and the Exif sub-IFD.
Bytes CameraBlock(TByteOrder order) {
  // BuildBlock appends the Exif pointer to the first IFD, so the listing has 14 rows in this
  // order: 6 from IFD0 (five entries plus the pointer), 3 from the thumbnail's IFD, then 5 from
  // the sub-IFD.
  return BuildBlock(
      order,
      {{Ascii(271, "Canon"), Ascii(272, "Canon PowerShot S40"), Numbers(274, exif::kShort, {1}),
        Numbers(282, exif::kRational, {180, 1}), Ascii(306, "2001:05:12 14:03:22")},
       {Numbers(259, exif::kShort, {6}), Numbers(513, exif::kLong, {5108}), Numbers(514, exif::kLong, {5000})}},
      std::vector<TEntry>{Numbers(33437, exif::kRational, {28, 10}),
                          Numbers(37380, exif::kSRational, {std::uint32_t(-1), 3}),
                          Bytes8(36864, exif::kUndefined, {48, 50, 49, 48}),
                          Ascii(36867, "2001:05:12 14:03:22"),
                          Numbers(40962, exif::kShort, {2272})});
}

class ExifByteOrder : public ::testing::TestWithParam<TByteOrder> {};

TEST_P(ExifByteOrder, CameraBlockRightAfterStartOfImage) {
  const Bytes file = JpegWithExif(CameraBlock(GetParam()));
  // "Exif", two zero bytes, then the byte-order mark at file position 12.
  ASSERT_EQ(file[12], GetParam() == TByteOrder::Intel ? 'I' : 'M');
  const TExifListing listing = exif::ListExif(file);
  EXPECT_EQ(listing.Source, exif::TBlockSource::JpegSegment);
  // Base is the file position of the mark, from which the block's offsets count.
  EXPECT_EQ(listing.Base, 12u);
  EXPECT_EQ(listing.Order, GetParam());
  EXPECT_FALSE(listing.Truncated);

  const auto rows = Shown(listing);
  ASSERT_EQ(rows.size(), 14u);
  EXPECT_EQ(rows[0], std::make_pair(std::string("Make"), std::string("Canon")));
  EXPECT_EQ(rows[3], std::make_pair(std::string("XResolution"), std::string("180/1")));
  EXPECT_EQ(rows[5].first, "ExifOffset");  // listed like any other entry, as a number
  // The thumbnail's IFD adds its own rows.
  EXPECT_EQ(rows[6], std::make_pair(std::string("Compression"), std::string("6")));
  EXPECT_EQ(rows[7], std::make_pair(std::string("JPEGInterchangeFormat"), std::string("5108")));
  // Index 1 marks the second IFD in the chain.
  EXPECT_EQ(listing.Rows[7].Index, 1);
  // The Exif sub-IFD is followed.
  EXPECT_EQ(rows[9], std::make_pair(std::string("F Number"), std::string("28/10")));
  EXPECT_EQ(rows[10], std::make_pair(std::string("Exposure Bias Value"), std::string("-1/3")));
  // UNDEFINED bytes are listed as comma-separated numbers.
  EXPECT_EQ(rows[11], std::make_pair(std::string("Exif Version"), std::string("48,50,49,48")));
  EXPECT_EQ(rows[13], std::make_pair(std::string("Exif Image Width"), std::string("2272")));
  EXPECT_EQ(listing.Rows[9].Directory, exif::TDirectory::Exif);
  EXPECT_EQ(exif::ExifDateTime(listing), "2001:05:12 14:03:22");
}

TEST_P(ExifByteOrder, BehindJfifSegmentTheBaseIs30) {
  // The APP0 segment placed before the APP1 takes 18 bytes, moving the mark from 12 to 30.
  const TExifListing listing = exif::ListExif(JpegWithExif(CameraBlock(GetParam()), true));
  EXPECT_EQ(listing.Base, 30u);
  EXPECT_EQ(listing.Rows.size(), 14u);
}

TEST_P(ExifByteOrder, FoundBehindSegmentsThatFillTheFirst64Bytes) {
  // An ICC-like APP2 and a long comment come first; the 64-byte search alone would miss the block.
  Bytes file = {0xFF, 0xD8};
  AppendSegment(file, 0xE0, JfifData());
  // Fill bytes of 'M' and 'I' could pass for byte-order marks, yet the block is still found
  // through the APP1 marker.
  AppendSegment(file, 0xE2, Bytes(3000, 0x4D));  // full of 'M'
  AppendSegment(file, 0xFE, Bytes(200, 'I'));
  AppendSegment(file, 0xE1, ExifSegmentData(CameraBlock(GetParam())));
  const TExifListing listing = exif::ListExif(file);
  EXPECT_EQ(listing.Source, exif::TBlockSource::JpegSegment);
  EXPECT_EQ(listing.Rows.size(), 14u);
}

TEST_P(ExifByteOrder, TiffFileAtItsStartWithAnIfdBeyond64KiB) {
  TBlockWriter w(GetParam());
  // The first IFD sits at 70000, past the first 64 KiB. Base 0 means the offsets count from the
  // start of the file.
  w.Header(42, 70000);
  w.bytes.resize(70000, 0xAB);  // pixel data before the IFD, as writers often place it
  w.Ifd({Numbers(256, exif::kLong, {640}), Ascii(305, "scanner")});
  const TExifListing listing = exif::ListExif(w.bytes);
  EXPECT_EQ(listing.Source, exif::TBlockSource::TiffFile);
  EXPECT_EQ(listing.Base, 0u);
  ASSERT_EQ(listing.Rows.size(), 2u);
  EXPECT_EQ(ValueOf(listing, 256), "640");
  EXPECT_EQ(ValueOf(listing, 305), "scanner");
}

TEST_P(ExifByteOrder, EveryFieldTypeInlineAndAtAnOffset) {
  // Each type gets a value that fits the entry's 4-byte field and, where the type allows, one with
  // more bytes that is stored at an offset: six BYTEs, three SHORTs, two LONGs.
  const std::vector<TEntry> entries = {
      Numbers(1, exif::kByte, {200}),                       Numbers(2, exif::kByte, {7, 1, 2, 3, 4, 5}),
      Numbers(3, exif::kSByte, {0xFB}),                     Numbers(4, exif::kShort, {65535}),
      Numbers(5, exif::kShort, {17, 1, 2}),                 Numbers(6, exif::kSShort, {0xFFFE}),
      Numbers(7, exif::kLong, {4000000000u}),               Numbers(8, exif::kLong, {9, 1}),
      Numbers(9, exif::kSLong, {std::uint32_t(-7)}),        Numbers(10, exif::kRational, {0, 0}),
      Numbers(11, exif::kSRational, {5, std::uint32_t(-9)}), Numbers(12, exif::kFloat, {0x3F800000}),
      Numbers(13, exif::kDouble, {0, 0x3FF00000}),          Raw(14, 99, 1, 5),
      Bytes8(15, exif::kUndefined, {}),                     Bytes8(16, exif::kUndefined, {1, 2, 3, 4, 5, 6}),
      Ascii(17, "ab"),                                      Ascii(18, "a longer text"),
      Raw(19, exif::kShort, 0, 0x12345678),
  };
  const TExifListing listing = exif::ListExif(JpegWithExif(BuildBlock(GetParam(), {entries})));
  // Integer types show only their first element (7, 17, 9), and signed ones come out negative:
  // 0xFB is -5 and 0xFFFE is -2. Rationals show as written fractions. FLOAT, DOUBLE, the unknown
  // type 99, an empty UNDEFINED and a count of 0 all give empty text.
  const std::vector<std::string> expected = {
      "200", "7", "-5", "65535", "17", "-2", "4000000000", "9", "-7", "0/0", "5/-9", "", "", "", "",
      "1,2,3,4,5,6", "ab", "a longer text", ""};
  ASSERT_EQ(listing.Rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(listing.Rows[i].Value, expected[i]) << "tag " << i + 1;
  // Tag 14 has no name, so its description is TagName's fallback form.
  EXPECT_EQ(listing.Rows[13].Description, "Undefined (14)");
}

INSTANTIATE_TEST_SUITE_P(BothOrders, ExifByteOrder, ::testing::Values(TByteOrder::Intel, TByteOrder::Motorola),
                         [](const auto& info) { return info.param == TByteOrder::Intel ? "Intel" : "Motorola"; });

TEST(ExifReader, BothByteOrdersListTheSameRows) {
  // The same descriptions and values must come out in both orders.
  EXPECT_EQ(Shown(exif::ListExif(JpegWithExif(CameraBlock(TByteOrder::Intel)))),
            Shown(exif::ListExif(JpegWithExif(CameraBlock(TByteOrder::Motorola)))));
}

TEST(ExifReader, TagNames) {
  EXPECT_EQ(exif::TagName(254), "NewSubFile Type");
  EXPECT_EQ(exif::TagName(34855), "ISO Speed Rating");
  EXPECT_EQ(exif::TagName(36867), "DateTime Original");
  EXPECT_EQ(exif::TagName(40965), "Exif Interoperability Offset");
  EXPECT_EQ(exif::TagName(41729), "Scene Type");
  // Unknown tags, including 0 and 65535, read "Undefined (n)".
  EXPECT_EQ(exif::TagName(0), "Undefined (0)");
  EXPECT_EQ(exif::TagName(37393), "Undefined (37393)");
  EXPECT_EQ(exif::TagName(65535), "Undefined (65535)");
}

TEST(ExifReader, FilesWithoutABlockListNothing) {
  Bytes plainJpeg = {0xFF, 0xD8};
  AppendSegment(plainJpeg, 0xE0, JfifData());
  AppendSegment(plainJpeg, 0xDB, Bytes(65, 1));
  plainJpeg.insert(plainJpeg.end(), {0xFF, 0xD9});
  Bytes bmp = {'B', 'M', 0x46, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 40, 0};
  bmp.resize(70, 0);
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0};
  gif.resize(40, 0);
  // None of these inputs holds an EXIF block: a JPEG with only JFIF and a 0xDB segment, a BMP
  // header, a GIF header, and inputs of 0 to 2 bytes. Each gives source None, no rows and no date.
  for (const Bytes& file : {plainJpeg, bmp, gif, Bytes{}, Bytes{'I'}, Bytes{'I', 'I'}}) {
    const TExifListing listing = exif::ListExif(file);
    EXPECT_EQ(listing.Source, exif::TBlockSource::None);
    EXPECT_TRUE(listing.Rows.empty());
    EXPECT_FALSE(exif::ExifDateTime(listing).has_value());
  }
}

TEST(ExifReader, HeaderSearchInTheFirst64Bytes) {
  struct TCase {
    std::size_t position;
    std::uint16_t magic;
    bool listed;
  };
  // The header search accepts a little-endian header that starts at position 62 but not at 63, and
  // only with magic 42. Base is where the header starts, which equals the number of filler bytes.
  for (const TCase& c : {TCase{5, 42, true}, TCase{62, 42, true}, TCase{63, 42, false}, TCase{5, 41, false},
                         TCase{5, 43, false}}) {
    Bytes file(c.position, 'x');
    TBlockWriter w(TByteOrder::Intel);
    w.Header(c.magic);
    w.Ifd({Ascii(271, "Maker")});
    file.insert(file.end(), w.bytes.begin(), w.bytes.end());
    const TExifListing listing = exif::ListExif(file);
    SCOPED_TRACE(testing::Message() << "at " << c.position << " magic " << c.magic);
    EXPECT_EQ(listing.Rows.size(), c.listed ? 1u : 0u);
    if (c.listed) {
      EXPECT_EQ(listing.Source, exif::TBlockSource::HeaderSearch);
      EXPECT_EQ(listing.Base, c.position);
    }
  }
}

TEST(ExifReader, DateTimeIsTheLastDateTimeEntryRead) {
  // Tag 306 appears in IFD0 and again in IFD1. The later one, 2002, is reported, and the sub-IFD's
  // 36867 is never used, so a block with only 36867 has no date.
  const Bytes block = BuildBlock(TByteOrder::Intel, {{Ascii(306, "2001:05:12 14:03:22")}, {Ascii(306, "2002:01:01 00:00:01")}},
                                 std::vector<TEntry>{Ascii(36867, "1999:09:09 09:09:09")});
  EXPECT_EQ(exif::ExifDateTime(exif::ListExif(JpegWithExif(block))), "2002:01:01 00:00:01");
  const Bytes onlyOriginal = BuildBlock(TByteOrder::Intel, {{Ascii(271, "x")}}, std::vector<TEntry>{Ascii(36867, "1999")});
  EXPECT_FALSE(exif::ExifDateTime(exif::ListExif(JpegWithExif(onlyOriginal))).has_value());
}

TEST(ExifReader, OrientationOfThePicturesIfd) {
  constexpr std::uint16_t kTag = exif::kTagOrientation;
  struct TCase {
    const char* name;
    std::vector<std::vector<TEntry>> chain;
    int ifd;
    std::optional<int> expected;
  };
  // Only a BYTE, SHORT or LONG value from 1 to 8 in the requested IFD counts. Zero, 9, 65542 as a
  // LONG, a signed value, text, a rational and a count-0 entry all give none, and ifd 0 never
  // looks in the thumbnail's IFD.
  const TCase cases[] = {
      {"short 6", {{Numbers(kTag, exif::kShort, {6})}}, 0, 6},
      {"long 3", {{Numbers(kTag, exif::kLong, {3})}}, 0, 3},
      {"byte 8", {{Numbers(kTag, exif::kByte, {8})}}, 0, 8},
      {"short 1", {{Numbers(kTag, exif::kShort, {1})}}, 0, 1},
      {"zero", {{Numbers(kTag, exif::kShort, {0})}}, 0, std::nullopt},
      {"nine", {{Numbers(kTag, exif::kShort, {9})}}, 0, std::nullopt},
      {"long beyond a short", {{Numbers(kTag, exif::kLong, {65536 + 6})}}, 0, std::nullopt},
      {"signed minus two", {{Numbers(kTag, exif::kSShort, {0xFFFE})}}, 0, std::nullopt},
      {"text", {{Ascii(kTag, "6")}}, 0, std::nullopt},
      {"rational", {{Numbers(kTag, exif::kRational, {6, 1})}}, 0, std::nullopt},
      {"no value", {{Raw(kTag, exif::kShort, 0, 6)}}, 0, std::nullopt},
      {"absent", {{Ascii(271, "Maker")}}, 0, std::nullopt},
      {"only the thumbnail's", {{Ascii(271, "Maker")}, {Numbers(kTag, exif::kShort, {6})}}, 0, std::nullopt},
      {"second page", {{Numbers(kTag, exif::kShort, {1})}, {Numbers(kTag, exif::kShort, {8})}}, 1, 8},
  };
  for (const TCase& c : cases) {
    for (TByteOrder order : {TByteOrder::Intel, TByteOrder::Motorola}) {
      SCOPED_TRACE(testing::Message() << c.name << (order == TByteOrder::Intel ? " II" : " MM"));
      const Bytes block = BuildBlock(order, c.chain);
      EXPECT_EQ(exif::ExifOrientation(exif::ListExif(JpegWithExif(block)), c.ifd), c.expected);
      // Each block is checked twice: inside a JPEG, and alone, where ListExif reads it as TIFF
      // data.
      EXPECT_EQ(exif::ExifOrientation(exif::ListExif(block), c.ifd), c.expected);  // the block as a TIFF file
    }
  }
  // An orientation in the Exif sub-IFD is not the picture's.
  const Bytes sub =
      BuildBlock(TByteOrder::Intel, {{Ascii(271, "x")}}, std::vector<TEntry>{Numbers(kTag, exif::kShort, {6})});
  EXPECT_FALSE(exif::ExifOrientation(exif::ListExif(JpegWithExif(sub))).has_value());
  // A block only the header search finds belongs to no format that carries one.
  Bytes found(5, 'x');
  const Bytes block = BuildBlock(TByteOrder::Intel, {{Numbers(kTag, exif::kShort, {6})}});
  found.insert(found.end(), block.begin(), block.end());
  const TExifListing listing = exif::ListExif(found);
  ASSERT_EQ(listing.Source, exif::TBlockSource::HeaderSearch);
  EXPECT_FALSE(exif::ExifOrientation(listing).has_value());
}

TEST(ExifHostile, EveryPrefixGivesTheOrientationOrNone) {
  const Bytes file =
      JpegWithExif(BuildBlock(TByteOrder::Motorola, {{Ascii(271, "Maker"), Numbers(274, exif::kShort, {6})}}));
  // A prefix may lose the orientation but must never report a different one.
  for (std::size_t n = 0; n <= file.size(); ++n) {
    const auto orientation = exif::ExifOrientation(exif::ListExif(std::span(file.data(), n)));
    if (orientation) {
      EXPECT_EQ(*orientation, 6) << n;
    }
  }
}

TEST(ExifText, Utf8Latin1ControlsAndTheCap) {
  auto decode = [](const std::string& s, bool cut = false) {
    return exif::DecodeText(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()), cut);
  };
  // DecodeText keeps valid UTF-8 and otherwise maps each byte from Latin-1, so the overlong pair
  // C0 AF becomes two 2-byte characters. Control characters become spaces, and the output stops at
  // 255 characters.
  EXPECT_EQ(decode("Caf\xC3\xA9"), "Caf\xC3\xA9");           // valid UTF-8 stays
  EXPECT_EQ(decode("Caf\xE9"), "Caf\xC3\xA9");               // else Latin-1
  EXPECT_EQ(decode("\xC0\xAF"), "\xC3\x80\xC2\xAF");         // an overlong form is not UTF-8
  EXPECT_EQ(decode("a\tb\nc\x7F"), "a b c ");                // one line, no tabs
  EXPECT_EQ(decode("<b>x</b>"), "<b>x</b>");                 // text, never markup: the window shows it plainly
  EXPECT_EQ(decode(std::string(300, 'z')), std::string(255, 'z'));
  std::string euros;
  for (int i = 0; i < 400; ++i) euros += "\xE2\x82\xAC";
  // 1000 bytes hold 333 euro signs and one stray byte. With cut set, the stray byte is taken as a
  // character cut off, the text stays UTF-8, and it is capped at 255 characters, which is 765
  // bytes. Without cut the whole text falls back to Latin-1, so the first byte E2 becomes C3 A2.
  EXPECT_EQ(decode(euros.substr(0, 1000), true), euros.substr(0, 255 * 3));  // cut mid-character: still UTF-8
  EXPECT_EQ(decode(euros.substr(0, 1000), false).rfind("\xC3\xA2", 0), 0u); // not cut: Latin-1
}

TEST(ExifReader, LongAsciiIsCutTo255Characters) {
  const TExifListing listing =
      exif::ListExif(JpegWithExif(BuildBlock(TByteOrder::Motorola, {{Ascii(270, std::string(400, 'q'))}})));
  // ASCII values are capped at 255 characters, the same limit as DecodeText's output.
  EXPECT_EQ(ValueOf(listing, 270), std::string(255, 'q'));
}

TEST(ExifReader, LongUndefinedValuesEndWithTheirByteCount) {
  const TExifListing listing = exif::ListExif(
      JpegWithExif(BuildBlock(TByteOrder::Intel, {{Bytes8(37500, exif::kUndefined, std::vector<std::uint8_t>(2000, 9))}})));
  // A long UNDEFINED value lists its first bytes, then an ellipsis and the full byte count, and
  // stays shorter than that count.
  const std::string value = ValueOf(listing, 37500);
  EXPECT_EQ(value.rfind("9,9,", 0), 0u);
  EXPECT_NE(value.find(",\u2026 (2000 bytes)"), std::string::npos);
  EXPECT_LT(value.size(), 2000u);
}

// Hostile blocks: each must end quickly with a small listing and no read outside the input.
struct THostileCase {
  const char* name;
  Bytes block;
  // The most rows the listing may have; each row's text is bounded separately, at 2100 characters.
  std::size_t maxRows;
};

Bytes HostileSelfPointingIfd() {
  TBlockWriter w(TByteOrder::Intel);
  w.Header();
  const auto [start, nextAt] = w.Ifd({Ascii(271, "loop")});
  // The IFD's next link is set to the IFD's own start.
  w.Set32(nextAt, start);
  return w.bytes;
}

Bytes HostileIfdsPointingAtEachOther() {
  TBlockWriter w(TByteOrder::Motorola);
  w.Header();
  const auto [first, firstNext] = w.Ifd({Ascii(271, "one")});
  const auto [second, secondNext] = w.Ifd({Ascii(272, "two")});
  // Each IFD's next link points at the other, so the chain of two loops.
  w.Set32(firstNext, second);
  w.Set32(secondNext, first);
  return w.bytes;
}

Bytes HostileSubIfd(std::uint32_t offset) {
  // A one-IFD block with the given Exif pointer; the listing always holds the Make row and the
  // pointer row.
  return BuildBlock(TByteOrder::Intel, {{Ascii(271, "x"), Raw(exif::kTagExifOffset, exif::kLong, 1, offset)}});
}

Bytes HostileHugeCounts() {
  // Byte sizes are count × element size: 0xFFFFFFFF ASCII and UNDEFINED bytes at offset 8,
  // 0xFFFFFFFF rationals of 8 bytes each, and 0x20000000 doubles of 8 bytes, which is 2^32 bytes.
  return BuildBlock(TByteOrder::Intel, {{Raw(270, exif::kAscii, 0xFFFFFFFF, 8), Raw(37500, exif::kUndefined, 0xFFFFFFFF, 8),
                                         Raw(282, exif::kRational, 0xFFFFFFFF, 8),
                                         // count × 8 is 2^32: in 32 bits it would wrap to 0 and read "inline"
                                         Raw(283, exif::kRational, 0x20000000, 0xFFFFFFF0),
                                         Raw(284, exif::kDouble, 0x20000000, 8)}});
}

Bytes HostileOffsetsPastTheEnd() {
  // Offsets near 2^32, at 60000 and at 0x7FFFFFFF, all beyond the end of the block.
  return BuildBlock(TByteOrder::Motorola, {{Raw(270, exif::kAscii, 20, 0xFFFFFFF0), Raw(282, exif::kRational, 1, 60000),
                                            Raw(37500, exif::kUndefined, 100, 0x7FFFFFFF)}});
}

Bytes HostileValuesOverlappingTheTable() {
  // Values "stored" at the IFD's own entries and at the header.
  return BuildBlock(TByteOrder::Intel, {{Raw(270, exif::kAscii, 30, 8), Raw(37500, exif::kUndefined, 40, 0),
                                         Raw(282, exif::kRational, 1, 10)}});
}

Bytes HostileEntryCountBeyondTheBlock() {
  TBlockWriter w(TByteOrder::Intel);
  w.Header();
  // The count claims 65535 entries, but the 100-byte block has 90 bytes after the header and
  // count. That is room for 7 whole entries, the case's row limit.
  w.Put16(0xFFFF);
  w.bytes.resize(100, 0x11);
  return w.bytes;
}

Bytes HostileFirstIfdPastTheEnd() {
  TBlockWriter w(TByteOrder::Motorola);
  // The first IFD at 0xFFFFFFF8 lies past any block; adding 8 to it reaches 2^32, which is 0 in 32
  // bits.
  w.Header(42, 0xFFFFFFF8);
  return w.bytes;
}

// As many entries as a 64 KiB segment holds, each pointing at a long value.
Bytes HostileFullSegment() {
  TBlockWriter w(TByteOrder::Intel);
  w.Header();
  // (65533 - 6 - 8 - 6) / 12 = 65513 / 12 = 5459 entries, the row limit in the case table. The
  // three subtracted sizes are the "Exif" identifier, the TIFF header, and the count plus next
  // link.
  const std::uint16_t entries = (65533 - 6 - 8 - 6) / 12;
  w.Put16(entries);
  for (std::uint16_t i = 0; i < entries; ++i) {
    w.Put16(37500);
    w.Put16(exif::kUndefined);
    w.Put32(0xFFFF);
    // Each entry claims 65535 bytes at offset 8, so every value starts inside the IFD itself.
    w.Put32(8);
  }
  w.Put32(8);  // and the chain points back at the first IFD
  return w.bytes;
}

TEST(ExifHostile, EndsQuicklyWithBoundedOutput) {
  const std::vector<THostileCase> cases = {
      {"IFD pointing at itself", HostileSelfPointingIfd(), 1},
      {"two IFDs pointing at each other", HostileIfdsPointingAtEachOther(), 2},
      {"sub-IFD offset inside the header", HostileSubIfd(4), 2},
      {"sub-IFD pointing at the first IFD", HostileSubIfd(8), 2},
      {"sub-IFD past the end", HostileSubIfd(0xFFFFFF00), 2},
      {"counts of 2^32-1 and 32-bit overflow", HostileHugeCounts(), 5},
      {"offsets past the end", HostileOffsetsPastTheEnd(), 3},
      {"values overlapping the entry table", HostileValuesOverlappingTheTable(), 3},
      {"entry count beyond the block", HostileEntryCountBeyondTheBlock(), 7},
      {"first IFD past the end", HostileFirstIfdPastTheEnd(), 0},
      {"64 KiB segment full of entries", HostileFullSegment(), 5459},
  };
  for (const THostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    // Each case is listed both inside a JPEG and alone. The row count, the total value text (2100
    // characters per row) and the time taken are all bounded.
    for (const Bytes& file : {JpegWithExif(c.block), c.block}) {
      ASSERT_LE(file.size(), 65535u + 4);
      const TExifListing listing = exif::ListExif(file);
      EXPECT_LE(listing.Rows.size(), c.maxRows);
      std::size_t text = 0;
      for (const auto& row : listing.Rows) text += row.Value.size();
      EXPECT_LE(text, listing.Rows.size() * 2100);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

TEST(ExifHostile, HugeCountsShowWhatTheBlockHolds) {
  const TExifListing listing = exif::ListExif(JpegWithExif(HostileHugeCounts()));
  ASSERT_EQ(listing.Rows.size(), 5u);
  // The 2^32-1 byte text at offset 8 reads the IFD's own bytes up to the first zero.
  EXPECT_LE(listing.Rows[0].Value.size(), 255u);
  // The full count is shown even though those bytes are not there.
  EXPECT_NE(listing.Rows[1].Value.find("(4294967295 bytes)"), std::string::npos);
  EXPECT_FALSE(listing.Rows[2].Value.empty());  // the first rational is inside the block
  EXPECT_EQ(listing.Rows[3].Value, "");         // 2^32 bytes at 0xFFFFFFF0: nothing there, not "inline"
  const TExifListing pastTheEnd = exif::ListExif(JpegWithExif(HostileOffsetsPastTheEnd()));
  ASSERT_EQ(pastTheEnd.Rows.size(), 3u);
  EXPECT_EQ(pastTheEnd.Rows[0].Value, "");
  EXPECT_EQ(pastTheEnd.Rows[1].Value, "");
  // An UNDEFINED value with nothing readable shows only an ellipsis and its count.
  EXPECT_EQ(pastTheEnd.Rows[2].Value, "\u2026 (100 bytes)");
}

TEST(ExifHostile, PointersInsideTheHeaderOrBackAtTheFirstIfdAreNotFollowed) {
  // Offsets 2, 4 and 7 land inside the 8-byte header, and 8 is IFD0 itself. None is followed, so
  // only Make and the pointer are listed.
  for (std::uint32_t offset : {2u, 4u, 7u, 8u}) {
    const TExifListing listing = exif::ListExif(JpegWithExif(HostileSubIfd(offset)));
    ASSERT_EQ(listing.Rows.size(), 2u) << offset;
  }
}

TEST(ExifHostile, EveryPrefixOfACameraFileIsSafe) {
  for (TByteOrder order : {TByteOrder::Intel, TByteOrder::Motorola}) {
    const Bytes file = JpegWithExif(CameraBlock(order));
    const std::size_t full = exif::ListExif(file).Rows.size();
    // Every prefix, from nothing up to the whole file, must list at most as many rows as the whole
    // file.
    for (std::size_t n = 0; n <= file.size(); ++n) {
      const Bytes prefix(file.begin(), file.begin() + long(n));
      EXPECT_LE(exif::ListExif(prefix).Rows.size(), full);
    }
  }
}

TEST(ExifHostile, SegmentLengthShorterThanTheBlockEndsTheBlock) {
  // The APP1 length says 20 bytes: the header and the entry count, but no entry.
  Bytes file = JpegWithExif(CameraBlock(TByteOrder::Intel));
  // Bytes 4 and 5 hold the APP1 length, high byte first. A length of 20 leaves no whole entry of
  // the block inside the segment.
  file[4] = 0;
  file[5] = 20;
  EXPECT_TRUE(exif::ListExif(file).Rows.empty());
}

TEST(ExifFile, ReadsAFileAndReportsOnesItCannotOpen) {
  TTempDir dir;
  WriteFileBytes(dir.file("camera.jpg"), JpegWithExif(CameraBlock(TByteOrder::Motorola)));
  EXPECT_EQ(exif::ReadExifFile(dir.file("camera.jpg")).Rows.size(), 14u);

  const TExifListing missing = exif::ReadExifFile(dir.file("missing.jpg"));
  EXPECT_TRUE(missing.Rows.empty());
  // A missing file reports the system's error text, and a directory also gives an error.
  EXPECT_EQ(missing.OpenError, "No such file or directory");
  EXPECT_FALSE(exif::ReadExifFile(dir.path().string()).OpenError.empty());
  // A FIFO is refused at once instead of waiting for a writer.
  ASSERT_EQ(mkfifo(dir.file("pipe.jpg").c_str(), 0600), 0);
  EXPECT_FALSE(exif::ReadExifFile(dir.file("pipe.jpg")).OpenError.empty());
}

TEST(ExifFile, LargeTiffReadThroughTheFileWindow) {
  TTempDir dir;
  TBlockWriter w(TByteOrder::Intel);
  // The IFD at 300000, and a value 10 bytes before it, lie far beyond the first 64 KiB and are
  // read from the file. The 8 zero bytes at 299990 come from the resize.
  w.Header(42, 300000);
  w.bytes.resize(300000, 0);
  w.Ifd({Ascii(305, "far"), Raw(37500, exif::kUndefined, 8, 299990)}, 0);
  WriteFileBytes(dir.file("far.tif"), w.bytes);
  const TExifListing listing = exif::ReadExifFile(dir.file("far.tif"));
  ASSERT_EQ(listing.Rows.size(), 2u);
  EXPECT_EQ(listing.Rows[0].Value, "far");
  EXPECT_EQ(listing.Rows[1].Value, "0,0,0,0,0,0,0,0");
}

}  // namespace
}  // namespace lumora::test
