/*
 * Pulls the EXIF, XMP, ICC and IPTC blocks out of a picture file, and rewrites a JPEG's EXIF and
 * XMP segments. ReadMetadataBlocks sniffs the first 12 bytes and hands the source to one format
 * walker, which fills the shared TMetadataBlocks. Every file read goes through ReadBytes, so a
 * length that runs past the file or over kMaxBlockBytes ends the walk or drops the block. The JPEG
 * and WebP walkers keep the first EXIF and XMP block found, the PNG walker the first non-empty
 * one, and all three stop after a fixed number of segments or chunks. ExifFromItemPayload and
 * JpegWithMetadata work only on bytes already in memory.
 */
#include "formats/metadata_blocks.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

#include "formats/byte_source.h"
#include "formats/exif_directories.h"
#include "formats/ifd_reader.h"
#include "formats/photoshop_resources.h"

namespace lumora::metadata {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Upper bounds on the JPEG segments and PNG or WebP chunks visited; a walk that reaches one stops
// and keeps what it has found.
constexpr int kMaxJpegSegments = 1024;
constexpr int kMaxChunks = 65536;
// Tag numbers of the first-directory TIFF fields read for the XMP packet and the ICC profile.
constexpr std::uint16_t kTagXmp = 700;
constexpr std::uint16_t kTagIccProfile = 34675;

// `count` bytes at `position`; none unless all of them are in the file.
std::optional<Bytes> ReadBytes(const TByteSource& file, std::uint64_t position, std::uint64_t count) {
  // count is compared with Size() - position instead of adding position + count, so a huge count
  // cannot wrap. For example, position 100 in a 120-byte file allows at most 20 bytes.
  if (position > file.Size() || count > file.Size() - position || count > kMaxBlockBytes) return std::nullopt;
  Bytes bytes(count);
  // A short read from the source also yields nothing.
  if (file.ReadAt(position, bytes) != count) return std::nullopt;
  return bytes;
}

bool StartsWith(const Bytes& bytes, std::string_view id) {
  return bytes.size() >= id.size() && std::memcmp(bytes.data(), id.data(), id.size()) == 0;
}

// The first byte is cast so that the shift by 24 stays unsigned; the others are promoted to int
// and fit after shifting.
std::uint32_t BigEndian32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

// The zlib stream inflated; empty when it is broken or inflates past kMaxBlockBytes.
Bytes Inflate(std::span<const std::uint8_t> data) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  Bytes out;
  std::array<std::uint8_t, 16384> buffer{};
  // zlib's input pointer is non-const, but inflate only reads through it.
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  int status = Z_OK;
  // Each round inflates into the 16 KiB buffer and appends the part it filled, so a 40 KiB result
  // takes three rounds.
  while (status == Z_OK) {
    z.next_out = buffer.data();
    z.avail_out = uInt(buffer.size());
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
    // Stops once the output passes the cap, or when all input is used while the buffer still had
    // room, which means the stream was cut short.
    if (out.size() > kMaxBlockBytes || (status == Z_OK && z.avail_in == 0 && z.avail_out != 0)) break;
  }
  inflateEnd(&z);
  // Only a stream that reached its end within the cap counts; a truncated one yields no partial
  // block.
  return status == Z_STREAM_END && out.size() <= kMaxBlockBytes ? out : Bytes{};
}

// The profile's chunks, joined in their numbers' order when all of one count are there.
Bytes JoinIccChunks(const std::map<int, Bytes>& chunks, int count) {
  // The map is ordered and its keys are distinct, so count keys running from 1 to count must be
  // exactly 1 through count. With count 3, {1, 3} fails on the size and {0, 1, 2} fails on the
  // first number.
  if (count <= 0 || int(chunks.size()) != count || chunks.begin()->first != 1 || chunks.rbegin()->first != count)
    return {};
  Bytes icc;
  for (const auto& [number, data] : chunks) icc.insert(icc.end(), data.begin(), data.end());
  return icc.size() <= kMaxBlockBytes ? icc : Bytes{};
}

void ReadJpeg(const TByteSource& file, TMetadataBlocks& blocks) {
  const std::string_view exifId(kJpegExifId, sizeof kJpegExifId);
  const std::string_view xmpId(kJpegXmpId, sizeof kJpegXmpId);
  const std::string_view iccId(kJpegIccId, sizeof kJpegIccId);
  const std::string_view photoshopId(kJpegPhotoshopId, sizeof kJpegPhotoshopId);
  Bytes resources;  // the APP13 segments' resources, one run across the segments
  std::map<int, Bytes> iccChunks;
  int iccCount = 0;
  bool iccBroken = false;
  // Starts right after the two SOI bytes checked by the caller.
  std::uint64_t position = 2;
  for (int step = 0; step < kMaxJpegSegments; ++step) {
    const std::optional<Bytes> head = ReadBytes(file, position, 2);
    if (!head || (*head)[0] != 0xFF) break;
    const std::uint8_t marker = (*head)[1];
    // A 0xFF fill byte before a marker is skipped one byte at a time.
    if (marker == 0xFF) {
      position += 1;
      continue;
    }
    // SOI, TEM and RST0 to RST7 have no length field, so only their two marker bytes are skipped.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      position += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;  // metadata comes before the image data
    const std::optional<Bytes> length = ReadBytes(file, position + 2, 2);
    if (!length) break;
    // The big-endian length counts its own two bytes, so the payload is size - 2 bytes and the
    // next marker sits at position + 2 + size. For example, size 16 gives 14 payload bytes and a
    // next marker 18 bytes on.
    const std::uint32_t size = std::uint32_t((*length)[0]) << 8 | (*length)[1];
    if (size < 2) break;
    if (marker == 0xE1 || marker == 0xE2 || marker == 0xED) {
      // A segment cut off by the end of the file stops the walk; blocks found before it are kept.
      const std::optional<Bytes> data = ReadBytes(file, position + 4, size - 2);
      if (!data) break;
      // The stored block starts after the 6-byte identifier.
      if (marker == 0xE1 && blocks.Exif.empty() && StartsWith(*data, exifId)) {
        blocks.Exif.assign(data->begin() + std::ptrdiff_t(exifId.size()), data->end());
      } else if (marker == 0xE1 && blocks.Xmp.empty() && StartsWith(*data, xmpId)) {
        blocks.Xmp.assign(data->begin() + std::ptrdiff_t(xmpId.size()), data->end());
      } else if (marker == 0xE2 && StartsWith(*data, iccId) && data->size() >= iccId.size() + 2) {
        // The two bytes after the identifier are this chunk's number and the total count, each 0
        // to 255.
        const int number = (*data)[iccId.size()];
        const int count = (*data)[iccId.size() + 1];
        // A count that differs from an earlier chunk's, or a number seen twice, marks the profile
        // broken, and then no ICC block is kept.
        iccBroken |= (iccCount != 0 && count != iccCount) || iccChunks.count(number) != 0;
        iccCount = count;
        iccChunks[number].assign(data->begin() + std::ptrdiff_t(iccId.size() + 2), data->end());
      } else if (marker == 0xED && StartsWith(*data, photoshopId) && resources.size() + data->size() <= kMaxBlockBytes) {
        resources.insert(resources.end(), data->begin() + std::ptrdiff_t(photoshopId.size()), data->end());
      }
    }
    // Segments of other markers are stepped over by their length without being read.
    position += 2 + size;
  }
  if (!iccBroken) blocks.Icc = JoinIccChunks(iccChunks, iccCount);
  // Called even when no APP13 segment was found.
  blocks.Iptc = IptcFromResources(resources);
}

// iCCP: name, zero, method 0, the zlib stream.
Bytes PngProfile(const Bytes& data) {
  // The profile name ends at the first zero; the byte after it is the compression method, which
  // must be 0.
  const auto zero = std::find(data.begin(), data.end(), 0);
  if (zero == data.end() || data.end() - zero < 2 || zero[1] != 0) return {};
  return Inflate(std::span(&*zero + 2, std::size_t(data.end() - zero - 2)));
}

// iTXt of the keyword "XML:com.adobe.xmp": keyword, zero, compression flag and method,
// language, zero, translated keyword, zero, the text.
Bytes PngXmp(const Bytes& data) {
  constexpr std::string_view kKeyword("XML:com.adobe.xmp\0", 18);
  // The keyword includes its zero, so "XML:com.adobe.xmpX" does not match; the flag and method
  // bytes must follow it.
  if (!StartsWith(data, kKeyword) || data.size() < kKeyword.size() + 2) return {};
  const bool compressed = data[kKeyword.size()] != 0;
  // Skips the language tag up to its zero, then the translated keyword up to its zero; the text
  // starts after the second zero.
  auto text = std::find(data.begin() + std::ptrdiff_t(kKeyword.size() + 2), data.end(), 0);
  if (text != data.end()) text = std::find(text + 1, data.end(), 0);
  if (text == data.end()) return {};
  const std::span<const std::uint8_t> rest(&*text + 1, std::size_t(data.end() - text - 1));
  // A non-zero flag means the text is zlib data; otherwise it is copied as it is. A non-XMP iTXt
  // yields nothing, so a later chunk can still fill Xmp.
  return compressed ? Inflate(rest) : Bytes(rest.begin(), rest.end());
}

void ReadPng(const TByteSource& file, TMetadataBlocks& blocks) {
  // Starts after the 8-byte PNG signature.
  std::uint64_t position = 8;
  for (int step = 0; step < kMaxChunks; ++step) {
    const std::optional<Bytes> head = ReadBytes(file, position, 8);
    if (!head) break;
    // A chunk is a 4-byte big-endian length, the 4-byte type, the data and a 4-byte CRC, which
    // gives the step of 12 + length. The CRC is not checked.
    const std::uint32_t length = BigEndian32(head->data());
    const std::string_view type(reinterpret_cast<const char*>(head->data() + 4), 4);
    if (type == "IEND") break;
    if (type == "eXIf" || type == "iCCP" || type == "iTXt") {
      const std::optional<Bytes> data = ReadBytes(file, position + 8, length);
      if (!data) break;
      if (type == "eXIf" && blocks.Exif.empty()) blocks.Exif = *data;
      if (type == "iCCP" && blocks.Icc.empty()) blocks.Icc = PngProfile(*data);
      if (type == "iTXt" && blocks.Xmp.empty()) blocks.Xmp = PngXmp(*data);
    }
    // Stepping past the end of the file ends the loop at the next ReadBytes.
    position += 12 + std::uint64_t(length);
  }
}

void ReadWebP(const TByteSource& file, TMetadataBlocks& blocks) {
  // Starts after the 12-byte RIFF header checked by the caller.
  std::uint64_t position = 12;
  for (int step = 0; step < kMaxChunks; ++step) {
    const std::optional<Bytes> head = ReadBytes(file, position, 8);
    if (!head) break;
    // A WebP chunk header is the four-character type followed by a little-endian 32-bit size.
    const std::uint32_t length = LittleEndian32(head->data() + 4);
    const std::string_view type(reinterpret_cast<const char*>(head->data()), 4);
    if (type == "EXIF" || type == "XMP " || type == "ICCP") {
      std::optional<Bytes> data = ReadBytes(file, position + 8, length);
      if (!data) break;
      // Some writers keep the JPEG segment's "Exif\0\0" in front of the block.
      if (type == "EXIF" && StartsWith(*data, std::string_view(kJpegExifId, sizeof kJpegExifId)))
        data->erase(data->begin(), data->begin() + sizeof kJpegExifId);
      Bytes& block = type == "EXIF" ? blocks.Exif : type == "XMP " ? blocks.Xmp : blocks.Icc;
      if (block.empty()) block = std::move(*data);
    }
    // Chunk data is padded to an even length, so a 5-byte chunk advances 8 + 5 + 1 = 14 bytes.
    position += 8 + std::uint64_t(length) + (length & 1);
  }
}

void ReadTiff(const TByteSource& file, TMetadataBlocks& blocks) {
  // Every file not recognised as JPEG, PNG or WebP ends up here, and without a TIFF header no
  // block is filled.
  const std::optional<tiff::TTiffHeader> header = tiff::TIfdReader::ReadHeader(file, 0, file.Size());
  if (!header) return;
  const tiff::TIfdReader reader(file, 0, file.Size(), header->Order);
  // Only the first directory is read.
  const std::optional<tiff::TIfd> ifd = reader.ReadIfd(header->FirstIfd);
  if (!ifd) return;
  for (const tiff::TIfdEntry& e : ifd->Entries) {
    if (e.Tag != kTagXmp && e.Tag != kTagIccProfile) continue;
    const std::uint64_t size = tiff::TIfdReader::ValueSize(e);
    // Only fields whose type has one-byte elements are taken, and empty or oversized values are
    // skipped.
    if (size == 0 || size > kMaxBlockBytes || tiff::FieldTypeSize(e.Type) != 1) continue;
    Bytes value = reader.ValueBytes(e, std::size_t(size));
    if (value.size() != size) continue;
    (e.Tag == kTagXmp ? blocks.Xmp : blocks.Icc) = std::move(value);
  }
  // The camera, dates and author of the first page, with the Exif and GPS directories.
  blocks.Exif = exif::WriteExifBlock(exif::ReadTiffExif(reader, *ifd));
}

}  // namespace

TMetadataBlocks ReadMetadataBlocks(const TByteSource& file) {
  TMetadataBlocks blocks;
  // Files shorter than 12 bytes give a shorter head, and fewer than 4 bytes yield empty blocks.
  const std::optional<Bytes> head = ReadBytes(file, 0, std::min<std::uint64_t>(12, file.Size()));
  if (!head || head->size() < 4) return blocks;
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const Bytes& h = *head;
  if (h[0] == 0xFF && h[1] == 0xD8) ReadJpeg(file, blocks);
  else if (h.size() >= 8 && std::memcmp(h.data(), kPng, 8) == 0) ReadPng(file, blocks);
  else if (h.size() == 12 && StartsWith(h, "RIFF") && std::memcmp(h.data() + 8, "WEBP", 4) == 0) ReadWebP(file, blocks);
  else ReadTiff(file, blocks);
  return blocks;
}

TMetadataBlocks ReadMetadataBlocks(std::span<const std::uint8_t> file) {
  // Wraps the bytes in TMemorySource so that the same walkers read memory.
  return ReadMetadataBlocks(TMemorySource(file));
}

std::vector<std::uint8_t> ExifFromItemPayload(std::span<const std::uint8_t> payload) {
  const auto tiffAt = [&](std::uint64_t at) {
    // Rejects a start past the payload, fewer than 4 bytes left, or a block longer than
    // kMaxBlockBytes. It then accepts only "II" with 42, 0 or "MM" with 0, 42.
    if (at > payload.size() || payload.size() - at < 4 || payload.size() - at > kMaxBlockBytes) return false;
    const std::uint8_t* p = payload.data() + at;
    return (p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) || (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42);
  };
  std::optional<std::uint64_t> start;
  // Layouts are tried in this order: a TIFF header at 0, then at 4 plus the big-endian offset
  // (offset 0 puts it at 4), then after a 6-byte "Exif\0\0" prefix.
  if (tiffAt(0)) start = 0;
  else if (payload.size() >= 4 && tiffAt(4 + std::uint64_t(BigEndian32(payload.data())))) start = 4 + BigEndian32(payload.data());
  else if (payload.size() >= 6 && std::memcmp(payload.data(), kJpegExifId, sizeof kJpegExifId) == 0 && tiffAt(6)) start = 6;
  if (!start) return {};
  return Bytes(payload.begin() + std::ptrdiff_t(*start), payload.end());
}

std::optional<Bytes> JpegWithMetadata(std::span<const std::uint8_t> jpeg, std::span<const std::uint8_t> exif,
                                      std::span<const std::uint8_t> xmp) {
  // A segment length is 16 bits and counts its own two bytes, so identifier and data together may
  // hold at most 65535 - 2 bytes.
  constexpr std::size_t kMaxSegmentData = 65533;
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
  const auto segment = [](Bytes& out, std::uint8_t marker, std::string_view id, std::span<const std::uint8_t> data) {
    // A block that is empty or too large for one segment is not written, while the file's own
    // segments of that kind are still dropped below.
    if (data.empty() || id.size() + data.size() > kMaxSegmentData) return;
    // A 1000-byte EXIF block gives 2 + 6 + 1000 = 1008, written as 0x03, 0xF0.
    const std::size_t length = 2 + id.size() + data.size();
    out.insert(out.end(), {0xFF, marker, std::uint8_t(length >> 8), std::uint8_t(length)});
    out.insert(out.end(), id.begin(), id.end());
    out.insert(out.end(), data.begin(), data.end());
  };
  const auto startsWith = [](std::span<const std::uint8_t> data, std::string_view id) {
    return data.size() >= id.size() && std::memcmp(data.data(), id.data(), id.size()) == 0;
  };
  Bytes out = {0xFF, 0xD8};
  bool written = false;
  std::size_t at = 2;
  for (int step = 0; step < kMaxJpegSegments; ++step) {
    // at never passes jpeg.size(), because each length is checked against the rest of the data
    // below, so this subtraction cannot wrap.
    if (jpeg.size() - at < 4 || jpeg[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = jpeg[at + 1];
    const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    // The new segments go before the first marker other than APP0, so they follow the SOI and any
    // JFIF segment. This also holds when that first marker is SOS.
    if (marker != 0xE0 && !written) {
      segment(out, 0xE1, std::string_view(kJpegExifId, sizeof kJpegExifId), exif);
      segment(out, 0xE1, std::string_view(kJpegXmpId, sizeof kJpegXmpId), xmp);
      written = true;
    }
    if (marker == 0xDA) {  // the image data and all after it, as they are
      out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(at), jpeg.end());
      return out;
    }
    // The whole segment, marker and length included, must lie within the data.
    if (length < 2 || length > jpeg.size() - at - 2) return std::nullopt;
    const std::span<const std::uint8_t> data = jpeg.subspan(at + 4, length - 2);
    // APP1 segments carrying EXIF, XMP or extended XMP are dropped; every other segment is copied
    // unchanged.
    const bool replaced = marker == 0xE1 && (startsWith(data, std::string_view(kJpegExifId, sizeof kJpegExifId)) ||
                                             startsWith(data, std::string_view(kJpegXmpId, sizeof kJpegXmpId)) ||
                                             startsWith(data, std::string_view(kJpegXmpExtensionId, sizeof kJpegXmpExtensionId)));
    if (!replaced) out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(at), jpeg.begin() + std::ptrdiff_t(at + 2 + length));
    at += 2 + length;
  }
  // Running out of the segment budget before SOS yields nothing.
  return std::nullopt;
}

TMetadataBlocks ReadMetadataFile(const std::string& path) {
  const TFileSource file(path);
  // A file that cannot be opened yields empty blocks.
  if (!file.IsOpen()) return {};
  return ReadMetadataBlocks(file);
}

}  // namespace lumora::metadata
