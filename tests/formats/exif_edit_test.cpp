// The EXIF block edits of a save: orientation, thumbnail and GPS directory, in both byte
// orders, and hostile blocks that must neither crash nor grow.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "formats/exif_edit.h"
#include "formats/exif_reader.h"
#include "tests/formats/exif_block_builder.h"

namespace lumora::test {
namespace {

// Used as the latitude's seconds numerator, so that Contains can show whether the GPS values'
// bytes remain anywhere in the block.
constexpr std::uint32_t kLatitudeSeconds = 0x5A5A1234;  // a value easy to find among the bytes

// IFD0 (orientation 6, make, GPS pointer), IFD1 (a thumbnail at the block's end), the Exif
// sub-IFD and the GPS directory with a latitude.
struct TCameraBlock {
  Bytes bytes;
  std::size_t thumbnailStart = 0;
};

TCameraBlock CameraBlock(exif::TByteOrder order) {
  TBlockWriter w(order);
  w.Header();
  const auto [ifd0, next0] =
      w.Ifd({Ascii(271, "Canon EOS"), Numbers(exif::kTagOrientation, exif::kShort, {6}),
             Raw(exif::kTagExifOffset, exif::kLong, 1, 0), Raw(exif::kTagGpsOffset, exif::kLong, 1, 0)});
  const auto [sub, subNext] = w.Ifd({Numbers(33434, exif::kRational, {1, 250}), Ascii(36867, "2024:05:01 10:00:00")});
  // ExifOffset is IFD0's third entry: past the 2-byte count and two 12-byte entries, then 8 bytes
  // into the entry to reach its value field.
  w.Set32(ifd0 + 2 + 2 * 12 + 8, sub);
  const auto [gps, gpsNext] =
      w.Ifd({Ascii(1, "N"), Numbers(2, exif::kRational, {48, 1, 51, 1, kLatitudeSeconds, 100})});
  // The GPS pointer is IFD0's fourth entry.
  w.Set32(ifd0 + 2 + 3 * 12 + 8, gps);
  TCameraBlock block;
  block.thumbnailStart = w.bytes.size();
  // The thumbnail starts right after IFD1, which is a 2-byte count, 24 bytes of entries and a
  // 4-byte next link. If IFD1 began at 200, jpegAt would be 200 + 2 + 24 + 4 = 230.
  const auto jpegAt = std::uint32_t(w.bytes.size() + 2 + 2 * 12 + 4);
  const auto [ifd1, next1] = w.Ifd({Numbers(513, exif::kLong, {jpegAt}), Numbers(514, exif::kLong, {6})});
  // Links IFD0's next-IFD field to IFD1, making IFD1 the second IFD of the chain, whose rows carry
  // Index 1.
  w.Set32(next0, ifd1);
  // Six bytes that open with the JPEG start marker and close with the end marker, matching the
  // length 6 given in tag 514.
  for (std::uint8_t b : {0xFF, 0xD8, 0x11, 0x22, 0xFF, 0xD9}) w.bytes.push_back(b);
  block.bytes = w.bytes;
  return block;
}

// ListExif reads files, so the block is wrapped in a JPEG first.
std::vector<exif::TExifRow> Rows(const Bytes& block) { return exif::ListExif(JpegWithExif(block)).Rows; }

// index is the row's place in the IFD chain: 0 for the picture's IFD and 1 for the thumbnail's.
bool HasRow(const std::vector<exif::TExifRow>& rows, std::uint16_t tag, int index = 0) {
  return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.Tag == tag && r.Index == index; });
}

// Writes the value the way the block stores a 32-bit number in that order, then searches for those
// four bytes.
bool Contains(const Bytes& bytes, std::uint32_t value, exif::TByteOrder order) {
  TBlockWriter w(order);
  w.Put32(value);
  return std::search(bytes.begin(), bytes.end(), w.bytes.begin(), w.bytes.end()) != bytes.end();
}

class ExifEditTest : public ::testing::TestWithParam<exif::TByteOrder> {};

// Changing the orientation must rewrite the value in place. The size stays the same, and the rows,
// compared position by position, keep every other value.
TEST_P(ExifEditTest, OrientationBecomesOneAndTheRestStays) {
  const TCameraBlock camera = CameraBlock(GetParam());
  const auto edited = exif::EditExifBlock(camera.bytes, exif::TExifEdit{1, false, false});
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->size(), camera.bytes.size());
  const exif::TExifListing listing = exif::ListExif(JpegWithExif(*edited));
  EXPECT_EQ(exif::ExifOrientation(listing), 1);
  std::vector<exif::TExifRow> before = Rows(camera.bytes), after = listing.Rows;
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i].Tag != exif::kTagOrientation) {
      EXPECT_EQ(before[i].Value, after[i].Value) << before[i].Description;
    }
}

// Dropping the thumbnail cuts the block back to thumbnailStart and unlinks IFD1. The rows of IFD0
// and of the sub-IFD remain.
TEST_P(ExifEditTest, ThumbnailIsUnlinkedAndItsBytesCutOff) {
  const TCameraBlock camera = CameraBlock(GetParam());
  const auto edited = exif::EditExifBlock(camera.bytes, exif::TExifEdit{std::nullopt, true, false});
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->size(), camera.thumbnailStart);
  const auto rows = Rows(*edited);
  EXPECT_FALSE(HasRow(rows, 513, 1));
  EXPECT_TRUE(HasRow(rows, 271));
  EXPECT_TRUE(HasRow(rows, 36867));
}

// The GPS directory's bytes are overwritten rather than cut. The size is unchanged, yet the
// seconds value can no longer be found and the pointer entry is gone.
TEST_P(ExifEditTest, GpsDirectoryGoesWithItsValuesAndTheRestStays) {
  const exif::TByteOrder order = GetParam();
  const TCameraBlock camera = CameraBlock(order);
  ASSERT_TRUE(exif::HasGpsDirectory(camera.bytes));
  ASSERT_TRUE(Contains(camera.bytes, kLatitudeSeconds, order));
  const auto edited = exif::EditExifBlock(camera.bytes, exif::TExifEdit{std::nullopt, false, true});
  ASSERT_TRUE(edited);
  EXPECT_FALSE(exif::HasGpsDirectory(*edited));
  EXPECT_FALSE(Contains(*edited, kLatitudeSeconds, order));
  EXPECT_EQ(edited->size(), camera.bytes.size());
  const auto rows = Rows(*edited);
  for (std::uint16_t tag : {271, 274, 33434, 36867}) EXPECT_TRUE(HasRow(rows, tag)) << tag;
  EXPECT_TRUE(HasRow(rows, 513, 1));  // the thumbnail's IFD still follows the first one
  EXPECT_FALSE(HasRow(rows, exif::kTagGpsOffset));
}

TEST_P(ExifEditTest, AllEditsTogether) {
  const TCameraBlock camera = CameraBlock(GetParam());
  // All three changes at once must give each one's own result.
  const auto edited = exif::EditExifBlock(camera.bytes, exif::TExifEdit{1, true, true});
  ASSERT_TRUE(edited);
  const exif::TExifListing listing = exif::ListExif(JpegWithExif(*edited));
  EXPECT_EQ(exif::ExifOrientation(listing), 1);
  EXPECT_FALSE(HasRow(listing.Rows, 513, 1));
  EXPECT_FALSE(exif::HasGpsDirectory(*edited));
  EXPECT_TRUE(HasRow(listing.Rows, 36867));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifEditTest,
                         ::testing::Values(exif::TByteOrder::Intel, exif::TByteOrder::Motorola));

TEST(ExifEdit, BlocksWithoutAFirstIfdAreNone) {
  // None of these blocks has a readable first IFD: an empty block, a header without an offset,
  // magic 43, and a first IFD at 200 in a 10-byte block. The result is empty whatever the edit.
  EXPECT_FALSE(exif::EditExifBlock(Bytes{}, {}));
  EXPECT_FALSE(exif::EditExifBlock(Bytes{'I', 'I', 42, 0}, {}));
  EXPECT_FALSE(exif::EditExifBlock(Bytes{'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0}, {}));  // BigTIFF
  EXPECT_FALSE(exif::EditExifBlock(Bytes{'I', 'I', 42, 0, 200, 0, 0, 0, 0, 0}, exif::TExifEdit{1, false, false}));
}

TEST(ExifEdit, AFirstIfdCutShortLosesTheBlockWhenTheLocationMustGo) {
  TBlockWriter w(exif::TByteOrder::Intel);
  w.Header();
  w.Ifd({Ascii(271, "X"), Raw(exif::kTagGpsOffset, exif::kLong, 1, 100), Raw(50000, exif::kShort, 1, 0)});
  // Cut inside the first IFD's table, after the GPS entry: the table cannot be rewritten.
  const Bytes cut(w.bytes.begin(), w.bytes.begin() + 8 + 2 + 2 * 12 + 6);
  // Cut at 8 + 2 + 24 + 6 = 40 bytes, the third entry keeps 6 of its 12 bytes while the GPS
  // pointer, the second entry, is whole. The GPS directory is therefore still detected.
  ASSERT_TRUE(exif::HasGpsDirectory(cut));
  EXPECT_FALSE(exif::EditExifBlock(cut, exif::TExifEdit{std::nullopt, false, true}));
  // An orientation-only edit needs no rewritten table, so it still returns a block.
  EXPECT_TRUE(exif::EditExifBlock(cut, exif::TExifEdit{1, false, false}));
}

// Every prefix of a real block, and blocks whose pointers lead outside, into themselves
// or into each other: no crash, never longer than the block.
TEST(ExifEdit, HostileBlocksNeverGrowNorCrash) {
  const TCameraBlock camera = CameraBlock(exif::TByteOrder::Motorola);
  std::vector<Bytes> hostile;
  // Every prefix, from 0 bytes up to the whole block.
  for (std::size_t n = 0; n <= camera.bytes.size(); ++n)
    hostile.emplace_back(camera.bytes.begin(), camera.bytes.begin() + long(n));
  const std::vector<std::uint32_t> pointers = {
      0, 8, 0xFFFFFFFF, 0xFFFFFFF0, std::uint32_t(camera.bytes.size()), std::uint32_t(camera.bytes.size() - 1)};
  for (std::uint32_t p : pointers) {
    for (std::uint16_t tag : {exif::kTagGpsOffset, exif::kTagExifOffset}) {
      TBlockWriter w(exif::TByteOrder::Intel);
      w.Header();
      const auto [ifd0, next0] =
          w.Ifd({Raw(tag, exif::kLong, 1, p), Numbers(exif::kTagOrientation, exif::kShort, {3})}, p);
      (void)ifd0;
      (void)next0;
      hostile.push_back(w.bytes);
    }
    TBlockWriter w(exif::TByteOrder::Intel);
    w.Header();
    // A thumbnail offset of p with a length of 0xFFFFFFFF, and an undefined value of 2^32 - 1
    // bytes at p.
    w.Ifd(
        {Raw(513, exif::kLong, 1, p), Raw(514, exif::kLong, 1, 0xFFFFFFFF), Raw(700, exif::kUndefined, 0xFFFFFFFF, p)},
        8);
    hostile.push_back(w.bytes);
  }
  // An IFD at 8 whose count claims 0xFFFF entries. Only one entry follows before the 20-byte block
  // ends: 0x0112, which is tag 274, a SHORT with value 6.
  Bytes countFFFF = {'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0};
  hostile.push_back(countFFFF);
  for (const Bytes& block : hostile) {
    // All edits at once, including a width of 70000 that needs a LONG. Any block that comes back
    // may not be longer than its input.
    const auto edited = exif::EditExifBlock(block, exif::TExifEdit{1, true, true, std::pair(70000u, 5u)});
    if (edited) {
      EXPECT_LE(edited->size(), block.size());
    }
  }
}

// The pixel size a resized picture is written at: each entry rewritten in its own field,
// a SHORT widened to a LONG when the number needs it, the rest of the block unchanged.
TEST(ExifEdit, PixelSizeIsWrittenIntoTheExifDirectory) {
  const struct {
    const char* name;
    std::uint16_t type;
    std::pair<std::uint32_t, std::uint32_t> size;
    // The type the X dimension must have after the edit.
    std::uint16_t writtenType;
  } cases[] = {
      {"short stays short", exif::kShort, {640, 480}, exif::kShort},
      {"short widened", exif::kShort, {70000, 480}, exif::kLong},
      {"long stays long", exif::kLong, {640, 480}, exif::kLong},
  };
  for (const exif::TByteOrder order : {exif::TByteOrder::Intel, exif::TByteOrder::Motorola}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // BuildBlock's third argument holds the Exif sub-IFD's entries, which is where the pixel
      // dimensions live.
      const Bytes block = BuildBlock(order, {{Ascii(271, "Make")}},
                                     std::vector<TEntry>{Numbers(33434, exif::kRational, {1, 250}),
                                                         Numbers(exif::kTagPixelXDimension, c.type, {4000}),
                                                         Numbers(exif::kTagPixelYDimension, c.type, {3000})});
      exif::TExifEdit edit;
      edit.PixelSize = c.size;
      const auto edited = exif::EditExifBlock(block, edit);
      ASSERT_TRUE(edited);
      // Widening a single SHORT to a LONG still fits the 4-byte value field, so the block keeps
      // its size.
      ASSERT_EQ(edited->size(), block.size());
      std::map<std::uint16_t, exif::TExifRow> rows;
      for (const exif::TExifRow& r : Rows(*edited)) rows[r.Tag] = r;
      EXPECT_EQ(rows[exif::kTagPixelXDimension].Value, std::to_string(c.size.first));
      EXPECT_EQ(rows[exif::kTagPixelYDimension].Value, std::to_string(c.size.second));
      EXPECT_EQ(rows[exif::kTagPixelXDimension].Type, c.writtenType);
      // The unedited block's third row, after Make and the sub-IFD pointer, is entry 33434, and
      // its value must be unchanged.
      EXPECT_EQ(rows[33434].Value, Rows(block)[2].Value);
    }
  }
  // Without the entries nothing changes.
  const Bytes plain = CameraBlock(exif::TByteOrder::Intel).bytes;
  exif::TExifEdit edit;
  edit.PixelSize = std::pair(10u, 10u);
  // CameraBlock has no pixel-dimension entries, so the edit returns the same bytes.
  EXPECT_EQ(exif::EditExifBlock(plain, edit), plain);
}

}  // namespace
}  // namespace lumora::test
