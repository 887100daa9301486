// An EXIF block's directories read and written again: every row and the GPS position
// come back in both byte orders, and hostile or cut blocks give what lies inside them.
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/exif_directories.h"
#include "formats/exif_reader.h"
#include "formats/metadata_blocks.h"
#include "tests/formats/exif_block_builder.h"

namespace lumora::test {
namespace {

// The tag of the Exif sub-IFD's link to its interoperability IFD. RowTexts drops it along with the
// other two pointer tags, because rewriting moves the IFDs they point at and their values need not
// match.
constexpr std::uint16_t kInterop = 40965;

// The picture's IFD (make, orientation, resolution), the Exif sub-IFD with an
// interoperability IFD, and a GPS directory with a latitude.
Bytes CameraBlock(exif::TByteOrder order) {
  // Pointer entries are written with value 0 and patched below, once Ifd has placed the directory
  // they point at. Ifd returns where the IFD starts and where its next-IFD link sits.
  TBlockWriter w(order);
  w.Header();
  const auto [ifd0, next0] = w.Ifd({Ascii(271, "Canon EOS"), Numbers(exif::kTagOrientation, exif::kShort, {6}),
                                    Numbers(282, exif::kRational, {72, 1}), Ascii(315, ""),
                                    Raw(exif::kTagExifOffset, exif::kLong, 1, 0),
                                    Raw(exif::kTagGpsOffset, exif::kLong, 1, 0)});
  (void)next0;
  const auto [sub, subNext] =
      w.Ifd({Numbers(33434, exif::kRational, {1, 250}), Numbers(34855, exif::kShort, {100, 200}),
             Ascii(36867, "2024:05:01 10:00:00"), Numbers(40962, exif::kLong, {4000}),
             Raw(kInterop, exif::kLong, 1, 0)});
  (void)subNext;
  // An IFD is a 2-byte entry count followed by 12-byte entries whose value field starts 8 bytes
  // in. This patches the fifth entry, the Exif pointer: if ifd0 were 8, the field would be at 8 +
  // 2 + 48 + 8 = 66.
  w.Set32(ifd0 + 2 + 4 * 12 + 8, sub);
  const auto [interop, interopNext] = w.Ifd({Ascii(1, "R98")});
  (void)interopNext;
  // The same arithmetic inside the sub-IFD, whose fifth entry is the interoperability pointer.
  w.Set32(sub + 2 + 4 * 12 + 8, interop);
  // A latitude of 48 degrees, 51 minutes and 2999/100 seconds, each a numerator/denominator pair,
  // with "N" as its reference.
  const auto [gps, gpsNext] = w.Ifd({Ascii(1, "N"), Numbers(2, exif::kRational, {48, 1, 51, 1, 2999, 100})});
  (void)gpsNext;
  // The GPS pointer is IFD0's sixth entry, so the index is 5.
  w.Set32(ifd0 + 2 + 5 * 12 + 8, gps);
  return w.bytes;
}

// Tag, type, count and value of each row but the pointers, whose offsets move.
std::vector<std::string> RowTexts(const exif::TExifListing& listing) {
  std::vector<std::string> rows;
  for (const exif::TExifRow& r : listing.Rows)
    if (r.Tag != exif::kTagExifOffset && r.Tag != exif::kTagGpsOffset && r.Tag != kInterop)
      rows.push_back(std::to_string(r.Tag) + " " + std::to_string(r.Type) + " " + std::to_string(r.Count) + " " +
                     r.Value);
  std::sort(rows.begin(), rows.end());
  return rows;
}

// An empty result stands for a block that ReadExifDirectories refused, and the callers' emptiness
// checks turn that into a failure.
Bytes Rewritten(const Bytes& block) {
  const auto directories = exif::ReadExifDirectories(block);
  return directories ? exif::WriteExifBlock(*directories) : Bytes{};
}

class ExifDirectoriesTest : public ::testing::TestWithParam<exif::TByteOrder> {};

TEST_P(ExifDirectoriesTest, WrittenAgainEveryRowAndThePositionComeBack) {
  const Bytes block = CameraBlock(GetParam());
  const Bytes written = Rewritten(block);
  ASSERT_FALSE(written.empty());
  // ListExif reads whole files, so both blocks are wrapped in a JPEG first. The latitude and its
  // reference come back through the Gps fields, not through the rows.
  const exif::TExifListing before = exif::ListExif(JpegWithExif(block));
  const exif::TExifListing after = exif::ListExif(JpegWithExif(written));
  EXPECT_EQ(RowTexts(after), RowTexts(before));
  EXPECT_EQ(after.Rows.size(), before.Rows.size());
  ASSERT_TRUE(after.Gps);
  EXPECT_EQ(after.Gps->Latitude, before.Gps->Latitude);
  EXPECT_EQ(after.Gps->LatitudeRef, "N");
  const auto directories = exif::ReadExifDirectories(written);
  ASSERT_TRUE(directories);
  EXPECT_EQ(directories->Order, GetParam());
  ASSERT_EQ(directories->Interop.size(), 1u);
  // An ASCII value keeps its terminating zero byte in the field.
  EXPECT_EQ(directories->Interop[0].Value, Bytes({'R', '9', '8', 0}));
  // Written once more, the same bytes.
  EXPECT_EQ(Rewritten(written), written);
}

// The third argument names each instance after its byte order instead of its index.
INSTANTIATE_TEST_SUITE_P(Orders, ExifDirectoriesTest,
                         ::testing::Values(exif::TByteOrder::Intel, exif::TByteOrder::Motorola),
                         [](const auto& info) { return info.param == exif::TByteOrder::Intel ? "Intel" : "Motorola"; });

// Every cut of 10 bytes or more is read: 8 header bytes plus the first IFD's 2-byte entry count;
// anything shorter has no directory. The rewritten block must stay within kMaxExifBytes and may
// only hold rows the whole block has, so a cut never yields an invented or garbled value.
TEST(ExifDirectories, EveryCutOfABlockGivesWhatLiesInsideIt) {
  const Bytes block = CameraBlock(exif::TByteOrder::Motorola);
  for (std::size_t size = 0; size < block.size(); ++size) {
    const Bytes cut(block.begin(), block.begin() + std::ptrdiff_t(size));
    const auto directories = exif::ReadExifDirectories(cut);
    EXPECT_EQ(directories.has_value(), size >= 10) << size;
    if (!directories) continue;
    const Bytes written = exif::WriteExifBlock(*directories);
    EXPECT_LE(written.size(), exif::kMaxExifBytes);
    // What came through is in the whole block's rows.
    const std::vector<std::string> all = RowTexts(exif::ListExif(JpegWithExif(block)));
    for (const std::string& row : RowTexts(exif::ListExif(JpegWithExif(written))))
      EXPECT_NE(std::find(all.begin(), all.end(), row), all.end()) << size << ": " << row;
  }
}

// Each case is one picture IFD built with BuildBlock. kept lists, in order, the tags that
// ReadExifDirectories leaves in Main.
struct THostileCase {
  const char* name;
  std::vector<TEntry> main;
  std::vector<std::uint16_t> kept;  // the tags of the picture's IFD that come through
};

TEST(ExifDirectories, HostileEntriesAreLeftOut) {
  // An ASCII value of 4000 bytes at offset 8 runs past the block. 0x40000000 rationals of 8 bytes
  // each need 2^33 bytes, more than 32 bits hold. Type 99 has no element size. A repeated tag
  // keeps a single entry. An Exif pointer near 2^32, or at 8 where IFD0 itself starts, is dropped;
  // in the last case nothing else remains.
  const THostileCase cases[] = {
      {"value past the block", {Ascii(271, "Make"), Raw(272, exif::kAscii, 4000, 8)}, {271}},
      {"count that overflows", {Raw(272, exif::kRational, 0x40000000, 8), Ascii(305, "Soft")}, {305}},
      {"type without a size", {Raw(272, 99, 1, 0), Numbers(274, exif::kShort, {1})}, {274}},
      {"the same tag twice", {Ascii(271, "First"), Ascii(271, "Second")}, {271}},
      {"pointers out of range", {Raw(exif::kTagExifOffset, exif::kLong, 1, 0xFFFFFFF0), Ascii(271, "M")}, {271}},
      {"exif pointer at its own IFD", {Raw(exif::kTagExifOffset, exif::kLong, 1, 8)}, {}},
  };
  for (const THostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes block = BuildBlock(exif::TByteOrder::Intel, {c.main});
    const auto directories = exif::ReadExifDirectories(block);
    ASSERT_TRUE(directories);
    std::vector<std::uint16_t> tags;
    for (const exif::TExifField& f : directories->Main) tags.push_back(f.Tag);
    EXPECT_EQ(tags, c.kept);
    EXPECT_LE(exif::WriteExifBlock(*directories).size(), exif::kMaxExifBytes);
  }
}

TEST(ExifDirectories, ALongValueThatWouldPassASegmentIsLeftOut) {
  // 70000 bytes is more than the 65535 that a JPEG segment's 16-bit length allows. The comment
  // entry is dropped, Make survives, and the remaining directory still writes a non-empty block.
  const std::string comment(70000, 'x');
  const Bytes block = BuildBlock(exif::TByteOrder::Intel, {{Ascii(270, comment), Ascii(271, "Make")}});
  const auto directories = exif::ReadExifDirectories(block);
  ASSERT_TRUE(directories);
  ASSERT_EQ(directories->Main.size(), 1u);
  EXPECT_EQ(directories->Main[0].Tag, 271);
  EXPECT_FALSE(exif::WriteExifBlock(*directories).empty());
}

TEST(ExifDirectories, StructureTagsAreTheWritersOwn) {
  // IsImageStructureTag must claim every tag of the first list and none of the second, which holds
  // descriptive tags such as Make (271) and orientation (274).
  for (std::uint16_t tag : {256, 257, 273, 279, 282, 296, 320, 513, 700, 34675}) EXPECT_TRUE(exif::IsImageStructureTag(tag)) << tag;
  for (std::uint16_t tag : {270, 271, 272, 274, 305, 306, 315, 33432}) EXPECT_FALSE(exif::IsImageStructureTag(tag)) << tag;
}

// The Exif item of an ISO media file: a TIFF header after the offset the payload starts with.
TEST(ExifFromItemPayload, FindsTheHeaderWhereThePayloadSays) {
  // A minimal little-endian TIFF header: the mark, 42, the first IFD at 8, and an empty entry
  // count, 10 bytes in all.
  const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
  const auto with = [&](Bytes prefix) {
    prefix.insert(prefix.end(), tiff.begin(), tiff.end());
    return prefix;
  };
  // The leading 4 bytes are read high byte first, so {0,0,0,6} skips the six bytes "Exif\0\0" to
  // reach the header. A payload that starts with "II" or "Exif" is taken without an offset.
  // 0x7FFFFFFF points beyond the payload, and 2 lands two bytes into the header, where no mark
  // begins.
  const struct {
    const char* name;
    Bytes payload;
    bool found;
  } cases[] = {
      {"offset zero", with({0, 0, 0, 0}), true},
      {"offset past some bytes", with({0, 0, 0, 6, 'E', 'x', 'i', 'f', 0, 0}), true},
      {"no offset", tiff, true},
      {"JPEG segment identifier", with({'E', 'x', 'i', 'f', 0, 0}), true},
      {"offset past the end", with({0x7F, 0xFF, 0xFF, 0xFF}), false},
      {"offset at no header", with({0, 0, 0, 2}), false},
      {"cut short", {0, 0, 0, 0, 'I', 'I'}, false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Success returns exactly the TIFF bytes without any of the prefix; failure returns an empty
    // result.
    EXPECT_EQ(metadata::ExifFromItemPayload(c.payload), c.found ? tiff : Bytes{});
  }
}

}  // namespace
}  // namespace lumora::test
