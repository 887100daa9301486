// The IFD reader on whole, cut and hostile directories: what it reads lies inside the
// data, what is cut short is reported as such, and counts never outrun the data.
#include "formats/ifd_reader.h"

#include <gtest/gtest.h>

#include "formats/byte_source.h"
#include "tests/formats/exif_block_builder.h"

namespace lumora {
namespace {

using test::Bytes;
using test::Numbers;
using test::Raw;
using test::TBlockWriter;
using tiff::TByteOrder;
using tiff::TIfdReader;

// A header, one IFD at 8 with three entries (a SHORT pair in the field, three LONGs
// after the table, a BYTE) and a next offset of 200.
Bytes ThreeEntries(TByteOrder order) {
  TBlockWriter w(order);
  w.Header();
  w.Ifd({Numbers(256, tiff::kShort, {640, 480}), Numbers(273, tiff::kLong, {70000, 2, 3}), Numbers(1, tiff::kByte, {9})},
        200);
  return w.bytes;
}

class IfdByteOrder : public ::testing::TestWithParam<TByteOrder> {};

TEST_P(IfdByteOrder, ReadsHeaderEntriesValuesAndNextOffset) {
  const Bytes data = ThreeEntries(GetParam());
  const TMemorySource source(data);
  const auto header = TIfdReader::ReadHeader(source, 0, data.size());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->Order, GetParam());
  EXPECT_EQ(header->FirstIfd, 8u);

  const TIfdReader reader(source, 0, data.size(), header->Order);
  const auto ifd = reader.ReadIfd(header->FirstIfd);
  ASSERT_TRUE(ifd);
  ASSERT_TRUE(ifd->Complete());
  ASSERT_EQ(ifd->Entries.size(), 3u);
  EXPECT_EQ(ifd->Next, 200u);
  EXPECT_EQ(ifd->Entries[1].Tag, 273);
  EXPECT_EQ(ifd->Entries[1].Type, tiff::kLong);
  EXPECT_EQ(ifd->Entries[1].Count, 3u);
  EXPECT_EQ(reader.UnsignedValues(ifd->Entries[0]), (std::vector<std::uint32_t>{640, 480}));
  EXPECT_EQ(reader.UnsignedValues(ifd->Entries[1]), (std::vector<std::uint32_t>{70000, 2, 3}));
  EXPECT_EQ(reader.UnsignedValues(ifd->Entries[2]), (std::vector<std::uint32_t>{9}));
}

INSTANTIATE_TEST_SUITE_P(BothOrders, IfdByteOrder, ::testing::Values(TByteOrder::Intel, TByteOrder::Motorola),
                         [](const auto& info) { return info.param == TByteOrder::Intel ? "Intel" : "Motorola"; });

TEST(IfdReader, HeaderIsRefusedUnlessWholeAndTiff) {
  struct TCase {
    const char* what;
    Bytes bytes;
  };
  const TCase cases[] = {
      {"seven bytes", {'I', 'I', 42, 0, 8, 0, 0}},
      {"BigTIFF magic 43", {'I', 'I', 43, 0, 8, 0, 0, 0}},
      {"mixed marks", {'I', 'M', 42, 0, 8, 0, 0, 0}},
      {"Motorola mark with Intel magic", {'M', 'M', 42, 0, 0, 0, 0, 8}},
  };
  for (const TCase& c : cases) {
    const TMemorySource source(c.bytes);
    EXPECT_FALSE(TIfdReader::ReadHeader(source, 0, c.bytes.size())) << c.what;
  }
  // The end given by the caller counts, not the source's size.
  const Bytes data = ThreeEntries(TByteOrder::Intel);
  const TMemorySource source(data);
  EXPECT_FALSE(TIfdReader::ReadHeader(source, 0, 7));
  EXPECT_FALSE(TIfdReader::ReadHeader(source, 8, 4));
}

// Cutting the data at every length through the IFD: the entry count, whole entries only,
// and the next offset only when it is all there.
TEST(IfdReader, CutDirectoryGivesTheWholeEntriesBeforeTheCut) {
  const Bytes data = ThreeEntries(TByteOrder::Intel);
  const TMemorySource source(data);
  const std::size_t table = 8 + 2, next = table + 3 * tiff::kEntryBytes;
  for (std::size_t end = 8; end <= next + 4; ++end) {
    SCOPED_TRACE(end);
    const TIfdReader reader(source, 0, end, TByteOrder::Intel);
    const auto ifd = reader.ReadIfd(8);
    if (end < table) {
      EXPECT_FALSE(ifd);
      continue;
    }
    ASSERT_TRUE(ifd);
    EXPECT_EQ(ifd->DeclaredEntries, 3);
    EXPECT_EQ(ifd->Entries.size(), std::min<std::size_t>(3, (end - table) / tiff::kEntryBytes));
    EXPECT_EQ(ifd->Complete(), end >= next);
    EXPECT_EQ(ifd->Next.has_value(), end == next + 4);
  }
}

TEST(IfdReader, OffsetsBeyondTheDataReadNothing) {
  const Bytes data = ThreeEntries(TByteOrder::Motorola);
  const TMemorySource source(data);
  const TIfdReader reader(source, 0, data.size(), TByteOrder::Motorola);
  for (std::uint64_t offset : {std::uint64_t(data.size()), std::uint64_t(data.size() - 1), std::uint64_t(0xFFFFFFFF),
                               std::uint64_t(0xFFFFFFFE)}) {
    EXPECT_FALSE(reader.ReadIfd(offset)) << offset;
    EXPECT_TRUE(reader.ReadSome(offset, 16).size() <= 1) << offset;
  }
  EXPECT_FALSE(reader.Fits(0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF));
}

// A base inside the source: offsets count from it, and its end is the data's end.
TEST(IfdReader, OffsetsCountFromTheBase) {
  Bytes data(30, 0xAB);
  const Bytes block = ThreeEntries(TByteOrder::Intel);
  data.insert(data.end(), block.begin(), block.end());
  data.resize(data.size() + 10, 0xCD);  // after the block: never read as the block's
  const TMemorySource source(data);
  const TIfdReader reader(source, 30, 30 + block.size(), TByteOrder::Intel);
  const auto ifd = reader.ReadIfd(8);
  ASSERT_TRUE(ifd && ifd->Complete());
  EXPECT_EQ(reader.UnsignedValues(ifd->Entries[1]), (std::vector<std::uint32_t>{70000, 2, 3}));
  EXPECT_EQ(reader.ReadSome(block.size() - 2, 8).size(), 2u);
}

// Values of hostile entries: nothing outside the data, no allocation for a count the
// data cannot hold, and only BYTE, SHORT and LONG as unsigned numbers.
TEST(IfdReader, HostileValues) {
  TBlockWriter w(TByteOrder::Intel);
  w.Header();
  const std::vector<test::TEntry> entries{Raw(1, tiff::kLong, 0xFFFFFFFF, 8), Raw(2, tiff::kShort, 3, 124),
                                          Raw(3, tiff::kLong, 1, 0x12345678),  Raw(4, tiff::kRational, 1, 8),
                                          Raw(5, tiff::kSShort, 1, 7),         Raw(6, tiff::kShort, 0, 0xFFFFFFFF),
                                          Raw(7, tiff::kByte, 4, 0x04030201),  Raw(8, 99, 0xFFFFFFFF, 8)};
  w.Ifd(entries);
  w.bytes.resize(128, 0);  // 8 + 2 + 96 + 4 = 110: entry 2's 6 bytes at 124 run past the end
  const TMemorySource source(w.bytes);
  const TIfdReader r(source, 0, w.bytes.size(), TByteOrder::Intel);
  const auto dir = r.ReadIfd(8);
  ASSERT_TRUE(dir && dir->Complete());
  const auto& e = dir->Entries;
  EXPECT_FALSE(r.UnsignedValues(e[0]));
  EXPECT_EQ(r.ValueBytes(e[0], 16).size(), 16u);  // a capped read of a huge value
  EXPECT_FALSE(r.UnsignedValues(e[1]));
  EXPECT_EQ(r.ValueBytes(e[1], 100).size(), 4u);  // as far as the data goes
  EXPECT_EQ(r.UnsignedValues(e[2]), (std::vector<std::uint32_t>{0x12345678}));
  EXPECT_FALSE(r.UnsignedValues(e[3]));
  EXPECT_EQ(r.ValueBytes(e[3], 100).size(), 8u);
  EXPECT_FALSE(r.UnsignedValues(e[4]));
  EXPECT_EQ(r.UnsignedValues(e[5]), std::vector<std::uint32_t>{});
  EXPECT_TRUE(r.ValueBytes(e[5], 100).empty());
  EXPECT_EQ(r.UnsignedValues(e[6]), (std::vector<std::uint32_t>{1, 2, 3, 4}));
  EXPECT_FALSE(r.UnsignedValues(e[7]));
  EXPECT_TRUE(r.ValueBytes(e[7], 100).empty());  // an unknown type has no size
}

}  // namespace
}  // namespace lumora
