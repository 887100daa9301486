#include "formats/exif_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <set>

#include "formats/byte_source.h"
#include "formats/exif_tags.h"

namespace lumora::exif {
namespace {

constexpr std::size_t kHeaderSearchBytes = 64;
constexpr std::uint16_t kTiffMagic = 42;
constexpr std::uint32_t kHeaderBytes = 8;  // byte order, magic, first IFD offset
constexpr std::uint32_t kEntryBytes = 12;
// Text is read up to the longest run that can still hold kMaxTextCharacters characters.
constexpr std::size_t kMaxTextBytes = kMaxTextCharacters * 4;
// Type 13 (IFD) is a LONG that points at an IFD; newer writers give the Exif pointer that type.
constexpr std::uint16_t kTypeIfd = 13;

struct TBlock {
  std::uint64_t base = 0;  // file position of the byte-order mark
  std::uint64_t end = 0;   // file position just past the block
  TByteOrder order = TByteOrder::Intel;
  std::uint32_t firstIfd = 0;
  TBlockSource source = TBlockSource::None;
};

std::uint16_t Get16(const std::uint8_t* p, TByteOrder order) {
  return order == TByteOrder::Intel ? std::uint16_t(p[0] | p[1] << 8) : std::uint16_t(p[0] << 8 | p[1]);
}

std::uint32_t Get32(const std::uint8_t* p, TByteOrder order) {
  if (order == TByteOrder::Intel)
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

bool ReadExact(const TByteSource& file, std::uint64_t position, std::span<std::uint8_t> out) {
  return file.ReadAt(position, out) == out.size();
}

// The TIFF header at `base`: byte order, the magic 42 (43 is BigTIFF, another layout) and
// the first IFD's offset.
std::optional<TBlock> ReadHeader(const TByteSource& file, std::uint64_t base, std::uint64_t end,
                                 TBlockSource source) {
  std::array<std::uint8_t, kHeaderBytes> header{};
  if (end < base || end - base < kHeaderBytes || !ReadExact(file, base, header)) return std::nullopt;
  TBlock block;
  if (header[0] == 'I' && header[1] == 'I') block.order = TByteOrder::Intel;
  else if (header[0] == 'M' && header[1] == 'M') block.order = TByteOrder::Motorola;
  else return std::nullopt;
  if (Get16(&header[2], block.order) != kTiffMagic) return std::nullopt;
  block.base = base;
  block.end = end;
  block.firstIfd = Get32(&header[4], block.order);
  block.source = source;
  return block;
}

// Walks the JPEG markers from SOI to the first APP1 segment that starts "Exif\0\0".
std::optional<TBlock> FindInJpeg(const TByteSource& file) {
  const std::uint64_t size = file.Size();
  std::array<std::uint8_t, 4> head{};
  if (!ReadExact(file, 0, std::span(head).first(2)) || head[0] != 0xFF || head[1] != 0xD8) return std::nullopt;
  std::uint64_t position = 2;
  for (int step = 0; step < kMaxJpegSegments; ++step) {
    if (!ReadExact(file, position, std::span(head).first(2)) || head[0] != 0xFF) return std::nullopt;
    const std::uint8_t marker = head[1];
    if (marker == 0xFF) {  // a fill byte before the marker
      position += 1;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      position += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data or the end: no APP1 after
    if (!ReadExact(file, position, head)) return std::nullopt;
    const std::uint32_t length = std::uint32_t(head[2]) << 8 | head[3];
    if (length < 2) return std::nullopt;
    const std::uint64_t dataStart = position + 4;
    const std::uint64_t segmentEnd = std::min<std::uint64_t>(position + 2 + length, size);
    if (marker == 0xE1) {
      static constexpr std::uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
      std::array<std::uint8_t, 6> id{};
      if (segmentEnd >= dataStart + id.size() && ReadExact(file, dataStart, id) &&
          std::memcmp(id.data(), kExifId, id.size()) == 0) {
        if (auto block = ReadHeader(file, dataStart + id.size(), segmentEnd, TBlockSource::JpegSegment)) return block;
      }
    }
    position += 2 + length;
  }
  return std::nullopt;
}

// A TIFF file: the header is the block's start and the block is the whole file.
std::optional<TBlock> FindInTiff(const TByteSource& file) {
  std::array<std::uint8_t, 4> head{};
  if (!ReadExact(file, 0, head)) return std::nullopt;
  const bool intel = head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0;
  const bool motorola = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42;
  if (!intel && !motorola) return std::nullopt;
  return ReadHeader(file, 0, file.Size(), TBlockSource::TiffFile);
}

// The first "II" among the first 64 bytes, else the first "MM"; the header must follow it.
std::optional<TBlock> FindByHeaderSearch(const TByteSource& file) {
  std::array<std::uint8_t, kHeaderSearchBytes> buffer{};
  const std::size_t got = file.ReadAt(0, buffer);
  for (const char mark : {'I', 'M'}) {
    for (std::size_t i = 0; i + 1 < got; ++i) {
      if (buffer[i] == mark && buffer[i + 1] == mark)
        return ReadHeader(file, i, file.Size(), TBlockSource::HeaderSearch);
    }
  }
  return std::nullopt;
}

std::optional<TBlock> FindBlock(const TByteSource& file) {
  if (auto block = FindInJpeg(file)) return block;
  if (auto block = FindInTiff(file)) return block;
  return FindByHeaderSearch(file);
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 character at bytes[i]; returns its length, or 0 when the bytes there
// are not a complete, shortest-form, non-surrogate character.
std::size_t DecodeUtf8(std::span<const std::uint8_t> bytes, std::size_t i, char32_t& c) {
  const std::uint8_t b = bytes[i];
  std::size_t length;
  char32_t minimum;
  if (b < 0x80) { c = b; return 1; }
  if ((b & 0xE0) == 0xC0) { length = 2; c = b & 0x1F; minimum = 0x80; }
  else if ((b & 0xF0) == 0xE0) { length = 3; c = b & 0x0F; minimum = 0x800; }
  else if ((b & 0xF8) == 0xF0) { length = 4; c = b & 0x07; minimum = 0x10000; }
  else return 0;
  if (bytes.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((bytes[i + k] & 0xC0) != 0x80) return 0;
    c = c << 6 | (bytes[i + k] & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

class TIfdWalker {
 public:
  TIfdWalker(const TByteSource& file, const TBlock& block, TExifListing& listing)
      : file_(file), block_(block), listing_(listing) {}

  void Walk() {
    std::optional<std::uint32_t> exifIfd;
    WalkChain(block_.firstIfd, TDirectory::Main, &exifIfd);
    if (exifIfd && *exifIfd != 0) WalkChain(*exifIfd, TDirectory::Exif, nullptr);
  }

 private:
  // Reads `out.size()` bytes at `offset` from the base, all inside the block.
  bool Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    const std::uint64_t length = block_.end - block_.base;
    if (offset > length || length - offset < out.size()) return false;
    return ReadExact(file_, block_.base + offset, out);
  }

  // Up to `wanted` bytes at `offset`, as many as lie inside the block.
  std::vector<std::uint8_t> ReadSome(std::uint64_t offset, std::size_t wanted) const {
    const std::uint64_t length = block_.end - block_.base;
    if (offset >= length) return {};
    std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(wanted, length - offset));
    bytes.resize(file_.ReadAt(block_.base + offset, bytes));
    return bytes;
  }

  void WalkChain(std::uint32_t offset, TDirectory directory, std::optional<std::uint32_t>* exifIfd) {
    for (int index = 0; offset != 0; ++index) {
      // An IFD never starts inside the header, and a chain that comes back to an IFD
      // already read (itself, its neighbour, the other chain) ends there.
      if (offset < kHeaderBytes || !visited_.insert(offset).second) return;
      if (int(visited_.size()) > kMaxDirectories) {
        listing_.Truncated = true;
        return;
      }
      std::array<std::uint8_t, 4> word{};
      if (!Read(offset, std::span(word).first(2))) return;
      const std::uint16_t entries = Get16(word.data(), block_.order);
      for (std::uint32_t i = 0; i < entries; ++i) {
        std::array<std::uint8_t, kEntryBytes> entry{};
        if (!Read(std::uint64_t(offset) + 2 + std::uint64_t(i) * kEntryBytes, entry)) return;
        if (listing_.Rows.size() >= kMaxRows) {
          listing_.Truncated = true;
          return;
        }
        AddRow(entry, directory, index, exifIfd);
      }
      if (!Read(std::uint64_t(offset) + 2 + std::uint64_t(entries) * kEntryBytes, word)) return;
      offset = Get32(word.data(), block_.order);
    }
  }

  void AddRow(const std::array<std::uint8_t, kEntryBytes>& entry, TDirectory directory, int index,
              std::optional<std::uint32_t>* exifIfd) {
    const TByteOrder order = block_.order;
    TExifRow row;
    row.Tag = Get16(&entry[0], order);
    row.Type = Get16(&entry[2], order);
    row.Count = Get32(&entry[4], order);
    row.Directory = directory;
    row.Index = index;
    row.Description = TagName(row.Tag);
    const std::uint8_t* field = &entry[8];
    if (exifIfd && row.Tag == kTagExifOffset && row.Count >= 1) {
      // The pointer is read by its own type: a SHORT in Motorola order sits in the
      // field's first two bytes.
      if (row.Type == kLong || row.Type == kTypeIfd) *exifIfd = Get32(field, order);
      else if (row.Type == kShort) *exifIfd = Get16(field, order);
    }
    row.Value = FormatValue(row, field);
    listing_.Rows.push_back(std::move(row));
  }

  // The value's bytes, at most `wanted` of them: in the entry when they fit in its four
  // bytes, else at the offset it holds, as far as the block goes.
  std::vector<std::uint8_t> ValueBytes(const TExifRow& row, const std::uint8_t* field, std::size_t wanted) const {
    const std::uint64_t total = std::uint64_t(row.Count) * std::uint64_t(FieldTypeSize(row.Type));
    wanted = std::size_t(std::min<std::uint64_t>(wanted, total));
    if (total <= 4) return std::vector<std::uint8_t>(field, field + wanted);
    return ReadSome(Get32(field, block_.order), wanted);
  }

  std::string FormatValue(const TExifRow& row, const std::uint8_t* field) const {
    const TByteOrder order = block_.order;
    switch (row.Type) {
      case kAscii: {
        std::vector<std::uint8_t> text = ValueBytes(row, field, kMaxTextBytes);
        const auto zero = std::find(text.begin(), text.end(), 0);
        const bool cut = zero == text.end() && row.Count > text.size();
        text.erase(zero, text.end());
        return DecodeText(text, cut);
      }
      case kUndefined: {
        const std::vector<std::uint8_t> bytes = ValueBytes(row, field, kMaxUndefinedBytes);
        std::string out;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          if (i) out += ',';
          out += std::to_string(bytes[i]);
        }
        // A value cut at the cap, or lying partly past the block, says how long it was.
        if (bytes.size() < row.Count) out += (out.empty() ? "" : ",") + std::string("\u2026 (") + std::to_string(row.Count) + " bytes)";
        return out;
      }
      default: break;
    }
    const int size = FieldTypeSize(row.Type);
    if (size == 0 || row.Type == kFloat || row.Type == kDouble) return {};
    const std::vector<std::uint8_t> first = ValueBytes(row, field, std::size_t(size));
    if (first.size() < std::size_t(size)) return {};  // no value, or it lies past the block
    const std::uint8_t* p = first.data();
    switch (row.Type) {
      case kByte: return std::to_string(p[0]);
      case kSByte: return std::to_string(std::int8_t(p[0]));
      case kShort: return std::to_string(Get16(p, order));
      case kSShort: return std::to_string(std::int16_t(Get16(p, order)));
      case kLong: return std::to_string(Get32(p, order));
      case kSLong: return std::to_string(std::int32_t(Get32(p, order)));
      case kRational: return std::to_string(Get32(p, order)) + "/" + std::to_string(Get32(p + 4, order));
      case kSRational:
        return std::to_string(std::int32_t(Get32(p, order))) + "/" + std::to_string(std::int32_t(Get32(p + 4, order)));
      default: return {};
    }
  }

  const TByteSource& file_;
  const TBlock& block_;
  TExifListing& listing_;
  std::set<std::uint32_t> visited_;
};

}  // namespace

std::string DecodeText(std::span<const std::uint8_t> bytes, bool cut) {
  std::vector<char32_t> characters;
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(bytes, i, c);
    if (length == 0) break;
    characters.push_back(c);
    i += length;
  }
  // Valid UTF-8 throughout, or up to a last character the reader cut in half.
  const bool utf8 = i == bytes.size() || (cut && bytes.size() - i < 4);
  if (!utf8) characters.assign(bytes.begin(), bytes.end());  // Latin-1: each byte is its code point
  std::string out;
  const std::size_t n = std::min(characters.size(), kMaxTextCharacters);
  for (std::size_t k = 0; k < n; ++k) AppendUtf8(out, IsControl(characters[k]) ? U' ' : characters[k]);
  return out;
}

TExifListing ListExif(const TByteSource& file) {
  TExifListing listing;
  const std::optional<TBlock> block = FindBlock(file);
  if (!block) return listing;
  listing.Source = block->source;
  listing.Order = block->order;
  listing.Base = block->base;
  TIfdWalker(file, *block, listing).Walk();
  return listing;
}

TExifListing ListExif(std::span<const std::uint8_t> file) { return ListExif(TMemorySource(file)); }

TExifListing ReadExifFile(const std::string& path) {
  const TFileSource file(path);
  if (!file.IsOpen()) {
    TExifListing listing;
    listing.OpenError = file.Error();
    return listing;
  }
  return ListExif(file);
}

std::optional<std::string> ExifDateTime(const TExifListing& listing) {
  std::optional<std::string> result;
  for (const TExifRow& row : listing.Rows)
    if (row.Tag == kTagDateTime) result = row.Value;
  return result;
}

std::optional<int> ExifOrientation(const TExifListing& listing, int ifd) {
  if (listing.Source != TBlockSource::JpegSegment && listing.Source != TBlockSource::TiffFile) return std::nullopt;
  for (const TExifRow& row : listing.Rows) {
    if (row.Tag != kTagOrientation || row.Directory != TDirectory::Main || row.Index != ifd) continue;
    if (row.Type != kShort && row.Type != kByte && row.Type != kLong) return std::nullopt;
    int value = 0;
    const char* end = row.Value.data() + row.Value.size();
    const auto [stop, error] = std::from_chars(row.Value.data(), end, value);
    if (error != std::errc() || stop != end || value < 1 || value > 8) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace lumora::exif
