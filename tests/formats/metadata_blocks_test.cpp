// The metadata blocks collected from JPEG, PNG, WebP and TIFF files, with split and
// broken profiles and cut files; and the XMP packet's edits.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>

#include "formats/exif_reader.h"
#include "formats/metadata_blocks.h"
#include "formats/photoshop_resources.h"
#include "formats/png_text.h"
#include "formats/xmp_packet.h"
#include "tests/formats/exif_block_builder.h"

namespace lumora::test {
namespace {

// Copies the string's characters as bytes with no terminating zero; a '\0' inside the string is
// kept.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Joins the parts end to end in the order given; an empty list gives empty bytes.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// An Intel-order EXIF block holding only an orientation of 6; tests compare what is read back
// against these exact bytes.
const Bytes kBlock = BuildBlock(exif::TByteOrder::Intel, {{Numbers(exif::kTagOrientation, exif::kShort, {6})}});
// The packet has an orientation attribute and no GPS property, which the last test relies on.
const Bytes kXmp = Text("<x:xmpmeta><rdf:Description tiff:Orientation=\"6\"/></x:xmpmeta>");

// Each byte is i * 7 + 1 cut to 8 bits (0 gives 1, 36 gives 253, 37 gives 4), so parts taken from
// different offsets differ and a join in the wrong order does not compare equal.
Bytes Profile(std::size_t size) {
  Bytes icc(size);
  for (std::size_t i = 0; i < size; ++i) icc[i] = std::uint8_t(i * 7 + 1);
  return icc;
}

// An APP2 payload: the ICC_PROFILE text, a zero byte, then this part's number and the total part
// count, one byte each, then the part.
Bytes IccSegment(int number, int count, const Bytes& part) {
  return Concat({Text("ICC_PROFILE"), Bytes{0, std::uint8_t(number), std::uint8_t(count)}, part});
}

// SOI, the segments in the order given, a start of scan and EOI.
Bytes Jpeg(const std::vector<std::pair<std::uint8_t, Bytes>>& segments) {
  // The start-of-image marker, then each segment through AppendSegment, then a start of scan with
  // a three-byte body, two bytes of image data and the end-of-image marker.
  Bytes out = {0xFF, 0xD8};
  for (const auto& [marker, data] : segments) AppendSegment(out, marker, data);
  AppendSegment(out, 0xDA, Bytes{0, 0, 0});
  out.insert(out.end(), {0x12, 0x34, 0xFF, 0xD9});
  return out;
}

// Parts 2, 3 and 1 of a 300-byte profile (150, 50 and 100 bytes) come out of order and between
// EXIF and XMP segments, so the join must follow the part numbers, not the segment order.
TEST(MetadataBlocks, JpegProfileSplitOverSegmentsIsJoinedInItsNumbersOrder) {
  const Bytes icc = Profile(300);
  const Bytes a(icc.begin(), icc.begin() + 100), b(icc.begin() + 100, icc.begin() + 250),
      c(icc.begin() + 250, icc.end());
  const Bytes file = Jpeg({{0xE0, JfifData()},
                           {0xE1, ExifSegmentData(kBlock)},
                           {0xE2, IccSegment(2, 3, b)},
                           {0xE1, Concat({Text("http://ns.adobe.com/xap/1.0/"), Bytes{0}, kXmp})},
                           {0xE2, IccSegment(3, 3, c)},
                           {0xE2, IccSegment(1, 3, a)}});
  const metadata::TMetadataBlocks blocks = metadata::ReadMetadataBlocks(file);
  EXPECT_EQ(blocks.Exif, kBlock);
  EXPECT_EQ(blocks.Xmp, kXmp);
  EXPECT_EQ(blocks.Icc, icc);
}

// Each case is a list of (part number, part count) pairs, one APP2 segment per pair; in every case
// the profile comes back empty, never as a partial join.
TEST(MetadataBlocks, JpegProfileWithAMissingOrRepeatedPartIsNone) {
  const Bytes part = Profile(40);
  const std::vector<std::vector<std::pair<int, int>>> cases = {
      {{1, 2}},          // the second of two is missing
      {{1, 2}, {1, 2}},  // the first twice
      {{1, 2}, {2, 3}},  // the counts disagree
      {{0, 1}},          // numbers start at 1
      {{1, 0}},          // a count of none
  };
  for (const auto& numbers : cases) {
    std::vector<std::pair<std::uint8_t, Bytes>> segments;
    for (const auto& [number, count] : numbers) segments.push_back({0xE2, IccSegment(number, count, part)});
    EXPECT_TRUE(metadata::ReadMetadataBlocks(Jpeg(segments)).Icc.empty()) << numbers.size();
  }
}

// A big-endian 32-bit data length, the four-letter type, the data, and a big-endian CRC taken over
// type and data only.
Bytes PngChunk(const std::string& type, const Bytes& data) {
  Bytes chunk = {std::uint8_t(data.size() >> 24), std::uint8_t(data.size() >> 16), std::uint8_t(data.size() >> 8),
                 std::uint8_t(data.size())};
  Bytes typed = Concat({Text(type), data});
  const std::uint32_t crc = png::PngCrc(typed);
  return Concat({chunk, typed,
                 Bytes{std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)}});
}

// Compresses into a buffer of compressBound size and then shrinks it to the size compress reports;
// a failed call marks the test failed but the buffer is still returned.
Bytes Deflate(const Bytes& data) {
  uLongf size = compressBound(uLong(data.size()));
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, data.data(), uLong(data.size())), Z_OK);
  out.resize(size);
  return out;
}

// A 1x1 PNG. The iCCP chunk has a profile name, its zero terminator and a zero compression-method
// byte before the stream; the iTXt keyword is followed by five zero bytes for an uncompressed text
// with no language or translated keyword; eXIf comes after IDAT, so the reader must keep scanning
// past the pixel data.
Bytes Png(const Bytes& profileStream) {
  return Concat({Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A},
                 PngChunk("IHDR", Bytes{0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0}),
                 PngChunk("iCCP", Concat({Text("Camera RGB"), Bytes{0, 0}, profileStream})),
                 PngChunk("iTXt", Concat({Text("XML:com.adobe.xmp"), Bytes{0, 0, 0, 0, 0}, kXmp})),
                 PngChunk("IDAT", Bytes{1, 2, 3}), PngChunk("eXIf", kBlock), PngChunk("IEND", {})});
}

// The profile is compressed before it is stored, so equality shows the whole iCCP stream was
// inflated.
TEST(MetadataBlocks, PngProfileIsInflatedAndExifAfterThePixelsFound) {
  const Bytes icc = Profile(5000);
  const metadata::TMetadataBlocks blocks = metadata::ReadMetadataBlocks(Png(Deflate(icc)));
  EXPECT_EQ(blocks.Icc, icc);
  EXPECT_EQ(blocks.Exif, kBlock);
  EXPECT_EQ(blocks.Xmp, kXmp);
}

// Halving the stream leaves it unfinished, and zeroing its first byte then spoils the zlib header
// too; neither gives a partial profile.
TEST(MetadataBlocks, BrokenPngProfileStreamIsNone) {
  Bytes stream = Deflate(Profile(5000));
  stream.resize(stream.size() / 2);
  EXPECT_TRUE(metadata::ReadMetadataBlocks(Png(stream)).Icc.empty());
  stream[0] = 0;
  EXPECT_TRUE(metadata::ReadMetadataBlocks(Png(stream)).Icc.empty());
}

TEST(MetadataBlocks, WebPChunksWithAndWithoutTheJpegPrefix) {
  // A RIFF chunk: type, a little-endian size with only the low two bytes set, the data and a pad
  // byte when the size is odd.
  auto chunk = [](const std::string& type, const Bytes& data) {
    Bytes c = Concat({Text(type), Bytes{std::uint8_t(data.size()), std::uint8_t(data.size() >> 8), 0, 0}, data});
    if (data.size() & 1) c.push_back(0);
    return c;
  };
  const Bytes icc = Profile(33);
  // The EXIF chunk is tried bare and with the prefix ExifSegmentData adds; the reader must give
  // the same block both times.
  for (const bool prefixed : {false, true}) {
    const Bytes exifData = prefixed ? ExifSegmentData(kBlock) : kBlock;
    const Bytes body = Concat({Text("WEBP"), chunk("VP8X", Bytes(10, 0)), chunk("ICCP", icc),
                               chunk("VP8 ", Bytes(11, 0)), chunk("EXIF", exifData), chunk("XMP ", kXmp)});
    const Bytes file =
        Concat({Text("RIFF"), Bytes{std::uint8_t(body.size()), std::uint8_t(body.size() >> 8), 0, 0}, body});
    const metadata::TMetadataBlocks blocks = metadata::ReadMetadataBlocks(file);
    EXPECT_EQ(blocks.Exif, kBlock) << prefixed;
    EXPECT_EQ(blocks.Icc, icc);
    EXPECT_EQ(blocks.Xmp, kXmp);
  }
}

// A bare Motorola-order TIFF whose tag 700 holds the XMP as BYTEs and tag 34675 the profile as
// UNDEFINED; with no descriptive tag beside 256, the EXIF block stays empty.
TEST(MetadataBlocks, TiffProfileAndXmpTags) {
  const Bytes icc = Profile(20);
  const Bytes tiff = BuildBlock(
      exif::TByteOrder::Motorola,
      {{Numbers(256, exif::kShort, {1}), Bytes8(700, exif::kByte, kXmp), Bytes8(34675, exif::kUndefined, icc)}});
  const metadata::TMetadataBlocks blocks = metadata::ReadMetadataBlocks(tiff);
  EXPECT_EQ(blocks.Icc, icc);
  EXPECT_EQ(blocks.Xmp, kXmp);
  EXPECT_TRUE(blocks.Exif.empty());
}

// The Photoshop 3.0 text with its zero terminator, then the resource records.
Bytes PhotoshopSegment(const Bytes& resources) { return Concat({Text(std::string("Photoshop 3.0") + '\0'), resources}); }

// A resource record: signature, id, name (a length byte, padded to even), size, data (padded).
Bytes Resource(std::uint16_t id, const std::string& name, const Bytes& data, std::uint32_t size) {
  // The name's length byte and characters are padded with a zero to an even total. Size is passed
  // apart from data, so a record can declare a size its data does not have.
  Bytes r = Concat({Text("8BIM"), Bytes{std::uint8_t(id >> 8), std::uint8_t(id)}, Bytes{std::uint8_t(name.size())},
                    Text(name)});
  if (r.size() & 1) r.push_back(0);
  r.insert(r.end(), {std::uint8_t(size >> 24), std::uint8_t(size >> 16), std::uint8_t(size >> 8), std::uint8_t(size)});
  r.insert(r.end(), data.begin(), data.end());
  if (data.size() & 1) r.push_back(0);
  return r;
}

const Bytes kIptc = {0x1C, 0x02, 0x78, 0x00, 0x07, 'C', 'a', 'p', 't', 'i', 'o', 'n'};  // 2:120 Caption, odd length

// Odd-length names and data exercise the padding; a size past the data, a huge size, an earlier
// record whose size overruns, or a broken signature must all give nothing rather than a misplaced
// read.
TEST(PhotoshopResources, TheIptcRecordIsFoundAmongTheOthers) {
  const Bytes thumbnail(9, 0xAB);
  const struct {
    const char* name;
    Bytes resources;
    Bytes iptc;
  } cases[] = {
      {"alone", Resource(0x0404, "", kIptc, 12), kIptc},
      {"after a named record with odd data", Concat({Resource(0x040C, "Thumb", thumbnail, 9), Resource(0x0404, "", kIptc, 12)}), kIptc},
      {"with a name of odd length", Resource(0x0404, "IPTC", kIptc, 12), kIptc},
      {"none", Resource(0x040C, "", thumbnail, 9), {}},
      {"size past the data", Resource(0x0404, "", kIptc, 13), {}},
      {"huge size", Resource(0x0404, "", kIptc, 0xFFFFFFFF), {}},
      {"a record before it overstating its size", Concat({Resource(0x040C, "", thumbnail, 30), Resource(0x0404, "", kIptc, 12)}), {}},
      {"no signature", Concat({Text("8BIX"), Resource(0x0404, "", kIptc, 12)}), {}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(metadata::IptcFromResources(c.resources), c.iptc);
    // A cut run may lose the IPTC data but must never return anything else.
    for (std::size_t n = 0; n < c.resources.size(); ++n) {
      const Bytes cut = metadata::IptcFromResources(std::span(c.resources.data(), n));
      EXPECT_TRUE(cut.empty() || cut == c.iptc) << n;
    }
  }
  // ResourcesWithIptc wraps the data in resources that the lookup reads back unchanged.
  EXPECT_EQ(metadata::IptcFromResources(metadata::ResourcesWithIptc(kIptc)), kIptc);
}

// Resources over several APP13 segments are one run: a record may span two segments.
TEST(MetadataBlocks, JpegIptcRecordSplitOverSegments) {
  // The thumbnail record is 22 bytes (4 + 2 + name byte, padded to 8, size 4, data 9 padded to
  // 10), so the first 25 bytes end 3 bytes into the IPTC record's signature and the two APP13
  // payloads must be joined before parsing.
  const Bytes resources = Concat({Resource(0x040C, "", Bytes(9, 1), 9), Resource(0x0404, "", kIptc, 12)});
  const Bytes first(resources.begin(), resources.begin() + 25), second(resources.begin() + 25, resources.end());
  const Bytes file = Jpeg({{0xE0, JfifData()}, {0xED, PhotoshopSegment(first)}, {0xED, PhotoshopSegment(second)}});
  EXPECT_EQ(metadata::ReadMetadataBlocks(file).Iptc, kIptc);
  for (std::size_t n = 0; n < file.size(); ++n) {
    const Bytes cut = metadata::ReadMetadataBlocks(std::span(file.data(), n)).Iptc;
    EXPECT_TRUE(cut.empty() || cut == kIptc) << n;
  }
}

// A JPEG whose EXIF and XMP are replaced keeps every other segment and the image data.
TEST(MetadataBlocks, JpegWithMetadataReplacesOnlyTheExifAndXmp) {
  // Besides EXIF and XMP, the source has an XMP extension segment, a one-part profile and an IPTC
  // record; the expected file drops the EXIF, XMP and extension segments and puts the new EXIF
  // right after JFIF, keeping the rest in order.
  const Bytes icc = IccSegment(1, 1, Profile(40));
  const Bytes extension = Concat({Text(std::string("http://ns.adobe.com/xmp/extension/") + '\0'), Bytes(40, 'x')});
  const Bytes xmpSegment = Concat({Text(std::string("http://ns.adobe.com/xap/1.0/") + '\0'), kXmp});
  const Bytes source = Jpeg({{0xE0, JfifData()}, {0xE1, ExifSegmentData(kBlock)}, {0xE1, xmpSegment},
                             {0xE1, extension}, {0xE2, icc}, {0xED, PhotoshopSegment(Resource(0x0404, "", kIptc, 12))}});
  // The replacement is in the other byte order with one ASCII tag, so it cannot be mistaken for
  // the source's block.
  const Bytes newBlock = BuildBlock(exif::TByteOrder::Motorola, {{Ascii(271, "Other")}});
  const auto replaced = metadata::JpegWithMetadata(source, newBlock, {});
  ASSERT_TRUE(replaced);
  const Bytes expected = Jpeg({{0xE0, JfifData()}, {0xE1, ExifSegmentData(newBlock)}, {0xE2, icc},
                               {0xED, PhotoshopSegment(Resource(0x0404, "", kIptc, 12))}});
  EXPECT_EQ(*replaced, expected);
  // Nothing to put in: the blocks are left out.
  const Bytes bare = Jpeg({{0xE0, JfifData()}, {0xE2, icc}, {0xED, PhotoshopSegment(Resource(0x0404, "", kIptc, 12))}});
  EXPECT_EQ(metadata::JpegWithMetadata(source, {}, {}), bare);
  // A file cut before its image data, or no JPEG at all, gives none.
  for (std::size_t n = 0; n < source.size(); ++n) {
    // The start of scan (marker, length, 3 bytes) and 4 bytes after it end the file.
    const bool reachesScan = n >= source.size() - 11 + 4;
    // The last 11 bytes are the start of scan (7) and the 4 after it; a result comes once the cut
    // keeps the scan marker and its length field, the first 4 of those 11.
    EXPECT_EQ(metadata::JpegWithMetadata(std::span(source.data(), n), newBlock, kXmp).has_value(), reachesScan) << n;
  }
  EXPECT_FALSE(metadata::JpegWithMetadata(Text("not a jpeg"), newBlock, kXmp));
}

// A TIFF's descriptive tags and Exif directory become an EXIF block; its structure stays.
TEST(MetadataBlocks, TiffDescriptiveTagsBecomeAnExifBlock) {
  // Tags 256 and 34675 are structure; 271 and 306 are descriptive, and 33434 sits in the Exif
  // directory given by the third argument.
  const Bytes tiff = BuildBlock(exif::TByteOrder::Motorola,
                                {{Numbers(256, exif::kShort, {1}), Ascii(271, "Maker"), Ascii(306, "2024:01:02 03:04:05"),
                                  Bytes8(34675, exif::kUndefined, Profile(20))}},
                                std::vector<TEntry>{Numbers(33434, exif::kRational, {1, 60})});
  const metadata::TMetadataBlocks blocks = metadata::ReadMetadataBlocks(tiff);
  std::vector<std::string> rows;
  // JpegWithExif wraps the block so ListExif can read it; the Exif directory pointer tag is
  // skipped because its value is an offset that depends on layout.
  for (const exif::TExifRow& r : exif::ListExif(JpegWithExif(blocks.Exif)).Rows)
    if (r.Tag != exif::kTagExifOffset) rows.push_back(std::to_string(r.Tag) + "=" + r.Value);
  const std::vector<std::string> expected = {"271=Maker", "306=2024:01:02 03:04:05", "33434=1/60"};
  EXPECT_EQ(rows, expected);
  // Every prefix of the file reads, and what it gives is some of those rows.
  for (std::size_t n = 0; n < tiff.size(); ++n) {
    // A cut file may lose rows and may keep tag 34665 without the directory it points to, but no
    // other row may hold a value the whole file lacks.
    const Bytes exif = metadata::ReadMetadataBlocks(std::span(tiff.data(), n)).Exif;
    for (const exif::TExifRow& r : exif::ListExif(JpegWithExif(exif)).Rows)
      EXPECT_TRUE(r.Tag == 34665 || std::find(expected.begin(), expected.end(), std::to_string(r.Tag) + "=" + r.Value) !=
                                        expected.end())
          << n << " " << r.Tag;
  }
}

// Every prefix of each file reads without a crash and finds nothing that is not in it.
TEST(MetadataBlocks, CutFilesGiveWhatTheyHold) {
  // A JPEG with EXIF and a one-part profile, and a PNG with a compressed profile.
  const Bytes icc = Profile(300);
  const std::vector<Bytes> files = {Jpeg({{0xE1, ExifSegmentData(kBlock)}, {0xE2, IccSegment(1, 1, icc)}}),
                                    Png(Deflate(icc))};
  for (const Bytes& file : files) {
    for (std::size_t n = 0; n < file.size(); ++n) {
      const metadata::TMetadataBlocks blocks = metadata::ReadMetadataBlocks(std::span(file.data(), n));
      EXPECT_TRUE(blocks.Exif.empty() || blocks.Exif == kBlock) << n;
      EXPECT_TRUE(blocks.Icc.empty() || blocks.Icc == icc) << n;
    }
  }
}

// Each orientation attribute, in either quote style, and each orientation element takes the value
// given; anything that is not a complete orientation of 1 to 8 comes back byte for byte.
TEST(XmpPacket, OrientationAttributesAndElementsBecomeTheValueGiven) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<d tiff:Orientation=\"6\"/>", "<d tiff:Orientation=\"1\"/>"},
      {"<d tiff:Orientation='8'/>", "<d tiff:Orientation='1'/>"},
      {"<tiff:Orientation>3</tiff:Orientation>", "<tiff:Orientation>1</tiff:Orientation>"},
      {"<tiff:Orientation>12</tiff:Orientation>", "<tiff:Orientation>12</tiff:Orientation>"},  // not one of 1 to 8
      {"<d tiff:Orientation=\"", "<d tiff:Orientation=\""},                                    // cut short
      {"tiff:Orientation", "tiff:Orientation"},
      {"no orientation", "no orientation"},
  };
  for (const auto& [in, out] : cases) {
    const Bytes edited = xmp::WithOrientation(Text(in), 1);
    EXPECT_EQ(std::string(edited.begin(), edited.end()), out) << in;
  }
}

// Any exif:GPS property, as attribute or element, counts as a location; kXmp holds only an
// orientation.
TEST(XmpPacket, LocationIsAnyGpsProperty) {
  EXPECT_TRUE(xmp::HasLocation(Text("<d exif:GPSLatitude=\"48,51.5N\"/>")));
  EXPECT_TRUE(xmp::HasLocation(Text("<exif:GPSAltitude>1</exif:GPSAltitude>")));
  EXPECT_FALSE(xmp::HasLocation(kXmp));
}

}  // namespace
}  // namespace lumora::test
