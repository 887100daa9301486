#pragma once
// Builds small EXIF blocks (a TIFF header, IFD chains, an Exif sub-IFD) in either byte
// order, and wraps them in JPEG files, for the EXIF reader's tests and fuzz seeds.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/exif_reader.h"
#include "formats/exif_tags.h"

namespace lumora::test {

using Bytes = std::vector<std::uint8_t>;

struct TEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  // The values as numbers: one per value (two for a rational). Encoded in the block's
  // order when it is built; unused when `raw` is set.
  std::vector<std::uint32_t> values;
  // Set: the value field (4 bytes) taken as it is, whatever count and type say.
  std::optional<std::uint32_t> raw;
};

inline TEntry Ascii(std::uint16_t tag, const std::string& text) {
  TEntry e{tag, exif::kAscii, std::uint32_t(text.size() + 1), {}, {}};
  for (unsigned char c : text) e.values.push_back(c);
  e.values.push_back(0);
  return e;
}
inline TEntry Bytes8(std::uint16_t tag, std::uint16_t type, const std::vector<std::uint8_t>& bytes) {
  TEntry e{tag, type, std::uint32_t(bytes.size()), {}, {}};
  for (auto b : bytes) e.values.push_back(b);
  return e;
}
inline TEntry Numbers(std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> values) {
  const bool rational = type == exif::kRational || type == exif::kSRational;
  const auto count = std::uint32_t(rational ? values.size() / 2 : values.size());
  return TEntry{tag, type, count, std::move(values), {}};
}
inline TEntry Raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t field) {
  return TEntry{tag, type, count, {}, field};
}

class TBlockWriter {
 public:
  explicit TBlockWriter(exif::TByteOrder order) : order_(order) {}
  Bytes bytes;

  void Put16(std::uint16_t v) {
    if (order_ == exif::TByteOrder::Intel) { bytes.push_back(v & 0xFF); bytes.push_back(v >> 8); }
    else { bytes.push_back(v >> 8); bytes.push_back(v & 0xFF); }
  }
  void Put32(std::uint32_t v) {
    if (order_ == exif::TByteOrder::Intel) { Put16(v & 0xFFFF); Put16(v >> 16); }
    else { Put16(v >> 16); Put16(v & 0xFFFF); }
  }
  void Set32(std::size_t at, std::uint32_t v) {
    TBlockWriter w(order_);
    w.Put32(v);
    std::copy(w.bytes.begin(), w.bytes.end(), bytes.begin() + long(at));
  }
  void Header(std::uint16_t magic = 42, std::uint32_t firstIfd = 8) {
    const char mark = order_ == exif::TByteOrder::Intel ? 'I' : 'M';
    bytes.push_back(std::uint8_t(mark));
    bytes.push_back(std::uint8_t(mark));
    Put16(magic);
    Put32(firstIfd);
  }
  // The value bytes of an entry in this order.
  Bytes Encode(const TEntry& e) const {
    TBlockWriter w(order_);
    const int size = exif::FieldTypeSize(e.type);
    for (std::uint32_t v : e.values) {
      if (size == 2) w.Put16(std::uint16_t(v));
      else if (size == 4 || size == 8) w.Put32(v);
      else w.bytes.push_back(std::uint8_t(v));
    }
    return w.bytes;
  }
  // Writes an IFD at the end of the bytes, its large values right after its table.
  // Returns the offsets of the IFD and of its next-IFD field.
  std::pair<std::uint32_t, std::uint32_t> Ifd(const std::vector<TEntry>& entries, std::uint32_t next = 0) {
    const auto start = std::uint32_t(bytes.size());
    Put16(std::uint16_t(entries.size()));
    std::uint32_t data = start + 2 + std::uint32_t(entries.size()) * 12 + 4;
    std::vector<Bytes> outOfLine;
    for (const TEntry& e : entries) {
      Put16(e.tag);
      Put16(e.type);
      Put32(e.count);
      if (e.raw) {
        Put32(*e.raw);
        continue;
      }
      Bytes value = Encode(e);
      if (value.size() <= 4) {
        value.resize(4, 0);
        bytes.insert(bytes.end(), value.begin(), value.end());
      } else {
        Put32(data);
        data += std::uint32_t(value.size());
        outOfLine.push_back(std::move(value));
      }
    }
    const auto nextAt = std::uint32_t(bytes.size());
    Put32(next);
    for (const Bytes& v : outOfLine) bytes.insert(bytes.end(), v.begin(), v.end());
    return {start, nextAt};
  }

 private:
  exif::TByteOrder order_;
};

// A TIFF-structured block: the main chain's IFDs in order, then the Exif sub-IFD, whose
// pointer (a LONG "ExifOffset") is added to the first IFD.
inline Bytes BuildBlock(exif::TByteOrder order, std::vector<std::vector<TEntry>> chain,
                        const std::optional<std::vector<TEntry>>& exifIfd = std::nullopt) {
  TBlockWriter w(order);
  w.Header();
  std::optional<std::size_t> exifPointerField;
  if (exifIfd && !chain.empty()) chain.front().push_back(Raw(exif::kTagExifOffset, exif::kLong, 1, 0));
  std::optional<std::uint32_t> previousNext;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const auto [start, nextAt] = w.Ifd(chain[i]);
    if (previousNext) w.Set32(*previousNext, start);
    previousNext = nextAt;
    if (i == 0 && exifIfd) exifPointerField = start + 2 + (chain[0].size() - 1) * 12 + 8;
  }
  if (exifIfd) {
    const auto [start, nextAt] = w.Ifd(*exifIfd);
    (void)nextAt;
    if (exifPointerField) w.Set32(*exifPointerField, start);
  }
  return w.bytes;
}

inline void AppendSegment(Bytes& out, std::uint8_t marker, const Bytes& data) {
  out.push_back(0xFF);
  out.push_back(marker);
  const std::size_t length = data.size() + 2;
  out.push_back(std::uint8_t(length >> 8));
  out.push_back(std::uint8_t(length & 0xFF));
  out.insert(out.end(), data.begin(), data.end());
}

inline Bytes ExifSegmentData(const Bytes& block) {
  Bytes data = {'E', 'x', 'i', 'f', 0, 0};
  data.insert(data.end(), block.begin(), block.end());
  return data;
}

// The JFIF APP0 payload: 14 bytes, 18 with the marker and the length.
inline Bytes JfifData() { return {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}; }

// SOI, optionally a JFIF APP0, the Exif APP1, then EOI: enough for the reader.
inline Bytes JpegWithExif(const Bytes& block, bool jfifFirst = false) {
  Bytes out = {0xFF, 0xD8};
  if (jfifFirst) AppendSegment(out, 0xE0, JfifData());
  AppendSegment(out, 0xE1, ExifSegmentData(block));
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

// A whole JPEG file's bytes with an Exif segment saying `orientation` put right after SOI.
inline Bytes WithOrientation(const Bytes& jpeg, int orientation, exif::TByteOrder order = exif::TByteOrder::Intel) {
  const Bytes block = BuildBlock(order, {{Numbers(exif::kTagOrientation, exif::kShort, {std::uint32_t(orientation)})}});
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  AppendSegment(out, 0xE1, ExifSegmentData(block));
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace lumora::test
