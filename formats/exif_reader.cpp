/*
 * Finds the TIFF-structured metadata block in a byte source and lists its entries as text rows.
 * FindBlock tries three places in turn: the JPEG marker walk, a TIFF header at byte 0, then a
 * search for a byte-order mark among the first bytes. The TBlock it returns gives a TIfdWalker the
 * byte range, byte order and first IFD. The walker reads the main IFD chain and notes the Exif and
 * GPS pointers it passes, then reads the Exif chain, then the GPS directory; one visited set spans
 * all three. Each entry becomes a row through FormatValue, and ASCII text goes through DecodeText.
 */
#include "formats/exif_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <set>

#include "formats/byte_source.h"
#include "formats/exif_tags.h"
#include "formats/ifd_reader.h"

namespace lumora::exif {
namespace {

constexpr std::size_t kHeaderSearchBytes = 64;
// Text is read up to the longest run that can still hold kMaxTextCharacters characters.
constexpr std::size_t kMaxTextBytes = kMaxTextCharacters * 4;

// What FindBlock hands the walker: the block's byte range and byte order, and where its first IFD
// lies, with offsets counted from base.
struct TBlock {
  std::uint64_t base = 0;  // file position of the byte-order mark
  std::uint64_t end = 0;   // file position just past the block
  TByteOrder order = TByteOrder::Intel;
  // Offset of the first IFD from base, as the header gives it; nothing here checks it against the
  // block.
  std::uint32_t firstIfd = 0;
  TBlockSource source = TBlockSource::None;
};

// True only when every requested byte was read; a short read at the file's end counts as failure.
bool ReadExact(const TByteSource& file, std::uint64_t position, std::span<std::uint8_t> out) {
  return file.ReadAt(position, out) == out.size();
}

// The TIFF header at `base` (43 in place of 42 is BigTIFF, another layout).
std::optional<TBlock> ReadHeader(const TByteSource& file, std::uint64_t base, std::uint64_t end,
                                 TBlockSource source) {
  const std::optional<tiff::TTiffHeader> header = tiff::TIfdReader::ReadHeader(file, base, end);
  if (!header) return std::nullopt;
  TBlock block;
  block.order = header->Order;
  block.base = base;
  block.end = end;
  block.firstIfd = header->FirstIfd;
  block.source = source;
  return block;
}

// Walks the JPEG markers from SOI to the first APP1 segment that starts "Exif\0\0".
std::optional<TBlock> FindInJpeg(const TByteSource& file) {
  const std::uint64_t size = file.Size();
  std::array<std::uint8_t, 4> head{};
  // A JPEG must open with SOI (FF D8); anything else is not walked.
  if (!ReadExact(file, 0, std::span(head).first(2)) || head[0] != 0xFF || head[1] != 0xD8) return std::nullopt;
  std::uint64_t position = 2;
  // Each marker, fill byte and segment takes one step, so a file with many small segments is given
  // up after kMaxJpegSegments steps.
  for (int step = 0; step < kMaxJpegSegments; ++step) {
    if (!ReadExact(file, position, std::span(head).first(2)) || head[0] != 0xFF) return std::nullopt;
    const std::uint8_t marker = head[1];
    if (marker == 0xFF) {  // a fill byte before the marker
      position += 1;
      continue;
    }
    // SOI, TEM and the restart markers RST0 to RST7 stand alone: two bytes with no length field.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      position += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data or the end: no APP1 after
    // Reads the marker and the big-endian length together; the length counts its own two bytes but
    // not the marker. E.g. FF E1 00 10: length 16, data from position+4, next marker at
    // position+18.
    if (!ReadExact(file, position, head)) return std::nullopt;
    const std::uint32_t length = std::uint32_t(head[2]) << 8 | head[3];
    // A length below 2 cannot even cover its own two bytes.
    if (length < 2) return std::nullopt;
    const std::uint64_t dataStart = position + 4;
    // A segment claiming more than the file holds is clipped to the file, so the block never runs
    // past the data.
    const std::uint64_t segmentEnd = std::min<std::uint64_t>(position + 2 + length, size);
    if (marker == 0xE1) {
      static constexpr std::uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
      std::array<std::uint8_t, 6> id{};
      if (segmentEnd >= dataStart + id.size() && ReadExact(file, dataStart, id) &&
          std::memcmp(id.data(), kExifId, id.size()) == 0) {
        // The TIFF header starts right after the six identifier bytes; an APP1 segment whose
        // header does not read is passed over and the walk goes on.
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
  // The magic must be 42 in the mark's byte layout, so a BigTIFF header (43) is not taken here.
  const bool intel = head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0;
  const bool motorola = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42;
  if (!intel && !motorola) return std::nullopt;
  return ReadHeader(file, 0, file.Size(), TBlockSource::TiffFile);
}

// The first "II" among the first 64 bytes, else the first "MM"; the header must follow it.
std::optional<TBlock> FindByHeaderSearch(const TByteSource& file) {
  std::array<std::uint8_t, kHeaderSearchBytes> buffer{};
  const std::size_t got = file.ReadAt(0, buffer);
  // All the searched bytes are tried for "II" before any "MM": with "MM" at byte 4 and "II" at
  // byte 30, the block starts at 30. The first pair found decides; if no header reads there, the
  // search ends without trying later pairs.
  for (const char mark : {'I', 'M'}) {
    for (std::size_t i = 0; i + 1 < got; ++i) {
      if (buffer[i] == mark && buffer[i + 1] == mark)
        return ReadHeader(file, i, file.Size(), TBlockSource::HeaderSearch);
    }
  }
  return std::nullopt;
}

std::optional<TBlock> FindBlock(const TByteSource& file) {
  // A JPEG is tried first, and the header search, which accepts any "II" or "MM" pair, comes last
  // as the loosest test.
  if (auto block = FindInJpeg(file)) return block;
  if (auto block = FindInTiff(file)) return block;
  return FindByHeaderSearch(file);
}

// C0 and C1 control characters, as code points; DecodeText turns them into spaces.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Encodes one code point, e.g. U+00E9 as C3 A9: 0xC0|0x03, then 0x80|0x29.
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
  // The lead byte sets the length and keeps its payload bits; each continuation byte then adds six
  // bits. E.g. C3 A9: 0x03, then 0x03<<6|0x29 = 0xE9.
  if ((b & 0xE0) == 0xC0) { length = 2; c = b & 0x1F; minimum = 0x80; }
  else if ((b & 0xF0) == 0xE0) { length = 3; c = b & 0x0F; minimum = 0x800; }
  else if ((b & 0xF8) == 0xF0) { length = 4; c = b & 0x07; minimum = 0x10000; }
  else return 0;
  // A character running past the end of the bytes is incomplete.
  if (bytes.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((bytes[i + k] & 0xC0) != 0x80) return 0;
    c = c << 6 | (bytes[i + k] & 0x3F);
  }
  // Overlong forms fail the minimum for their length: C0 80 decodes to 0, below 0x80.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

// Walks one block's IFDs and writes rows and GPS fields into the listing it was given; its visited
// set and GPS pointer carry state from one chain to the next.
class TIfdWalker {
 public:
  TIfdWalker(const TByteSource& file, const TBlock& block, TExifListing& listing)
      : ifd_(file, block.base, block.end, block.order), firstIfd_(block.firstIfd), listing_(listing) {}

  void Walk() {
    std::optional<std::uint32_t> exifIfd;
    // The main chain goes first because it supplies both pointers; only this call fills exifIfd.
    WalkChain(firstIfd_, TDirectory::Main, &exifIfd);
    if (exifIfd && *exifIfd != 0) WalkChain(*exifIfd, TDirectory::Exif, nullptr);
    // The GPS directory is read after both chains, so an offset already read as an IFD of either
    // chain is skipped there.
    if (gpsIfd_) ReadGps(*gpsIfd_);
  }

 private:
  // exifIfd is non-null only for the main chain, so pointers met in the Exif chain are not
  // followed.
  void WalkChain(std::uint32_t offset, TDirectory directory, std::optional<std::uint32_t>* exifIfd) {
    for (int index = 0; offset != 0; ++index) {
      // An IFD never starts inside the header, and a chain that comes back to an IFD
      // already read (itself, its neighbour, the other chain) ends there.
      if (offset < tiff::kHeaderBytes || !visited_.insert(offset).second) return;
      // The check comes after the insert, so the 65th distinct IFD across both chains sets
      // Truncated and is not read.
      if (int(visited_.size()) > kMaxDirectories) {
        listing_.Truncated = true;
        return;
      }
      const std::optional<tiff::TIfd> ifd = ifd_.ReadIfd(offset);
      if (!ifd) return;
      for (const tiff::TIfdEntry& entry : ifd->Entries) {
        // The row cap is checked before each entry and ends this chain's walk at once, not just
        // the current IFD.
        if (listing_.Rows.size() >= kMaxRows) {
          listing_.Truncated = true;
          return;
        }
        AddRow(entry, directory, index, exifIfd);
      }
      // A directory cut short by the block's end is listed as far as it goes.
      if (!ifd->Next) return;
      offset = *ifd->Next;
    }
  }

  void AddRow(const tiff::TIfdEntry& entry, TDirectory directory, int index, std::optional<std::uint32_t>* exifIfd) {
    TExifRow row;
    row.Tag = entry.Tag;
    row.Type = entry.Type;
    row.Count = entry.Count;
    row.Directory = directory;
    row.Index = index;
    row.Description = TagName(row.Tag);
    const std::uint8_t* field = entry.Field.data();
    // Any IFD of the main chain may set the Exif pointer, and a later one overwrites an earlier
    // one.
    if (exifIfd && row.Tag == kTagExifOffset && row.Count >= 1) {
      // The pointer is read by its own type: a SHORT in Motorola order sits in the
      // field's first two bytes.
      if (row.Type == kLong || row.Type == tiff::kIfd) *exifIfd = ifd_.U32(field);
      else if (row.Type == kShort) *exifIfd = ifd_.U16(field);
    }
    // The GPS pointer is taken only from the picture's IFD (index 0), and only with type LONG or
    // IFD.
    if (exifIfd && index == 0 && row.Tag == kTagGpsOffset && row.Count >= 1 &&
        (row.Type == kLong || row.Type == tiff::kIfd))
      gpsIfd_ = ifd_.U32(field);
    row.Value = FormatValue(entry);
    listing_.Rows.push_back(std::move(row));
  }

  std::string FormatValue(const tiff::TIfdEntry& entry) const {
    switch (entry.Type) {
      case kAscii: {
        // With no NUL among the bytes read while the count promises more, the reader stopped early
        // and the last character may be split. E.g. count 2000 without NUL: 1020 bytes read, cut
        // is true.
        std::vector<std::uint8_t> text = ifd_.ValueBytes(entry, kMaxTextBytes);
        const auto zero = std::find(text.begin(), text.end(), 0);
        const bool cut = zero == text.end() && entry.Count > text.size();
        // Text from the first NUL on is dropped, the terminator with it.
        text.erase(zero, text.end());
        return DecodeText(text, cut);
      }
      case kUndefined: {
        const std::vector<std::uint8_t> bytes = ifd_.ValueBytes(entry, kMaxUndefinedBytes);
        std::string out;
        // Each byte is listed in decimal, e.g. 48,50,50,48.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          if (i) out += ',';
          out += std::to_string(bytes[i]);
        }
        // A value cut at the cap, or lying partly past the block, says how long it was.
        if (bytes.size() < entry.Count) out += (out.empty() ? "" : ",") + std::string("\u2026 (") + std::to_string(entry.Count) + " bytes)";
        return out;
      }
      default: break;
    }
    // Only the first value of a numeric entry is shown; FLOAT, DOUBLE and types with no size give
    // an empty value.
    const int size = FieldTypeSize(entry.Type);
    if (size == 0 || entry.Type == kFloat || entry.Type == kDouble) return {};
    const std::vector<std::uint8_t> first = ifd_.ValueBytes(entry, std::size_t(size));
    if (first.size() < std::size_t(size)) return {};  // no value, or it lies past the block
    const std::uint8_t* p = first.data();
    switch (entry.Type) {
      case kByte: return std::to_string(p[0]);
      case kSByte: return std::to_string(std::int8_t(p[0]));
      case kShort: return std::to_string(ifd_.U16(p));
      case kSShort: return std::to_string(std::int16_t(ifd_.U16(p)));
      case kLong: return std::to_string(ifd_.U32(p));
      case kSLong: return std::to_string(std::int32_t(ifd_.U32(p)));
      // Both parts are printed as read, so a zero denominator shows as, e.g., 1/0.
      case kRational: return std::to_string(ifd_.U32(p)) + "/" + std::to_string(ifd_.U32(p + 4));
      case kSRational:
        return std::to_string(std::int32_t(ifd_.U32(p))) + "/" + std::to_string(std::int32_t(ifd_.U32(p + 4)));
      default: return {};
    }
  }

  // The GPS directory's reference letters, position (up to three rationals) and altitude.
  void ReadGps(std::uint32_t offset) {
    // The GPS directory shares the visited set, so one already read as a main or Exif IFD is not
    // read again and Gps stays unset.
    if (offset < tiff::kHeaderBytes || !visited_.insert(offset).second) return;
    const std::optional<tiff::TIfd> ifd = ifd_.ReadIfd(offset);
    if (!ifd) return;
    TGpsFields gps;
    for (const tiff::TIfdEntry& entry : ifd->Entries) {
      if (entry.Type == kAscii && (entry.Tag == 1 || entry.Tag == 3)) {
        // Only the reference's first byte is kept.
        std::vector<std::uint8_t> text = ifd_.ValueBytes(entry, 1);
        (entry.Tag == 1 ? gps.LatitudeRef : gps.LongitudeRef) = text.empty() ? "" : std::string(1, char(text[0]));
      } else if (entry.Type == kRational && (entry.Tag == 2 || entry.Tag == 4 || entry.Tag == 6)) {
        // At most three rationals (degrees, minutes, seconds) are read; fewer when the data ends,
        // since only whole 8-byte pairs become values.
        const std::vector<std::uint8_t> bytes = ifd_.ValueBytes(entry, std::min<std::size_t>(entry.Count, 3) * 8);
        std::vector<double> values;
        for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8)
          values.push_back(RationalValue(ifd_.U32(&bytes[i]), ifd_.U32(&bytes[i + 4])));
        if (entry.Tag == 6) {
          if (!values.empty()) gps.Altitude = values[0];
        } else {
          (entry.Tag == 2 ? gps.Latitude : gps.Longitude) = std::move(values);
        }
      } else if (entry.Tag == 5 && entry.Type == kByte && entry.Count >= 1) {
        // The altitude reference is read straight from the entry's field, where a one-byte value
        // sits in its first byte.
        gps.BelowSeaLevel = entry.Field[0] == 1;
      }
    }
    // Gps is set whenever the directory reads, even if it holds none of these tags.
    listing_.Gps = std::move(gps);
  }

  const tiff::TIfdReader ifd_;
  const std::uint32_t firstIfd_;
  // Set by AddRow during the main chain and read by Walk afterwards.
  std::optional<std::uint32_t> gpsIfd_;
  TExifListing& listing_;
  // Offsets of every IFD read so far, across both chains and the GPS directory.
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
  // The cap applies after decoding, so 300 ASCII bytes give 255 characters.
  const std::size_t n = std::min(characters.size(), kMaxTextCharacters);
  for (std::size_t k = 0; k < n; ++k) AppendUtf8(out, IsControl(characters[k]) ? U' ' : characters[k]);
  return out;
}

// Source None with no rows means no block was found; Source, Order and Base are set before the
// walk, so they hold even when the walk reads nothing.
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

// Only this path sets OpenError, which tells a file that did not open from one with no block.
TExifListing ReadExifFile(const std::string& path) {
  const TFileSource file(path);
  if (!file.IsOpen()) {
    TExifListing listing;
    listing.OpenError = file.Error();
    return listing;
  }
  return ListExif(file);
}

double RationalValue(std::uint32_t numerator, std::uint32_t denominator) {
  // E.g. 1/125 gives 0.008.
  return denominator == 0 ? std::numeric_limits<double>::quiet_NaN() : double(numerator) / double(denominator);
}

std::optional<std::string> ExifDateTime(const TExifListing& listing) {
  std::optional<std::string> result;
  // Rows of either chain and any IFD index count here.
  for (const TExifRow& row : listing.Rows)
    if (row.Tag == kTagDateTime) result = row.Value;
  return result;
}

std::optional<int> ExifOrientation(const TExifListing& listing, int ifd) {
  // A block found by the header search gives no orientation.
  if (listing.Source != TBlockSource::JpegSegment && listing.Source != TBlockSource::TiffFile) return std::nullopt;
  for (const TExifRow& row : listing.Rows) {
    // The first matching row decides; a later duplicate for the same IFD is not looked at.
    if (row.Tag != kTagOrientation || row.Directory != TDirectory::Main || row.Index != ifd) continue;
    if (row.Type != kShort && row.Type != kByte && row.Type != kLong) return std::nullopt;
    int value = 0;
    const char* end = row.Value.data() + row.Value.size();
    // The row's text must parse whole, so an empty value (one lying past the block) gives none.
    const auto [stop, error] = std::from_chars(row.Value.data(), end, value);
    if (error != std::errc() || stop != end || value < 1 || value > 8) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace lumora::exif
