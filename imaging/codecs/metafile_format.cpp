// Metafile headers, sizes and the bounded record walker.
#include "imaging/codecs/metafile_format.h"

#include <algorithm>
#include <cmath>

#include "imaging/core/messages.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

// round(value * 96 / perInch), at least 1, at most the pixel side limit.
int ToScreenPixels(std::int64_t value, std::int64_t perInch) {
  // For example 1440 units at 1440 per inch give 96 pixels; zero or negative sizes become 1.
  // Callers pass a non-zero perInch: the placeable header's scale only when non-zero, 96
  // otherwise, and 2540 for an EMF frame.
  const double px = std::nearbyint(double(value) * kMetafileScreenDpi / double(perInch));
  return int(std::clamp(px, 1.0, double(TMetafileLimits::MaxPixelSide)));
}

// Width and height must be positive, and right and bottom must stay under the signed 16-bit
// maximum.
bool ProperBox(const TMetafileBox& b) { return b.left < b.right && b.top < b.bottom && b.right < 32767 && b.bottom < 32767; }

// The first CreatePalette record of a WMF gives the picture's palette.
void ReadWMFPalette(TMetafile& mf) {
  WalkMetafileRecords(mf, [&](const TMetafileRecord& r) {
    if (r.type != kMetaCreatePalette) return true;
    const TParamReader in{r.params};
    // The declared count at offset 2 is capped by the entries that fit after the 4-byte head: 20
    // parameter bytes with a count of 10 give (20 - 4) / 4 = 4 entries.
    const int count = std::min<int>(in.U16(2), int((r.params.size() >= 4 ? r.params.size() - 4 : 0) / 4));
    mf.paletteEntries = count;
    for (int i = 0; i < count; ++i) {
      const std::size_t o = 4 + 4 * std::size_t(i);
      // Each entry's bytes are red, green and blue, then a flags byte that is dropped.
      mf.palette.push_back(std::uint32_t(r.params[o]) | (std::uint32_t(r.params[o + 1]) << 8) |
                           (std::uint32_t(r.params[o + 2]) << 16));
    }
    // Returning false stops the walk, so later CreatePalette records are ignored.
    return false;
  });
}

TMetafile ParseWMF(std::span<const std::uint8_t> bytes, const TCodecError& error) {
  TMetafile mf;
  mf.kind = TMetafileKind::WMF;
  std::size_t start = 0;
  // Without a usable placeable header the box spans 0 to 99 by 0 to 49 at 96 per inch; as Width
  // and Height subtract the edges, that gives 99 by 49 pixels.
  TMetafileBox box{0, 0, kMetafileDefaultWidth - 1, kMetafileDefaultHeight - 1};
  int inch = kMetafileScreenDpi;
  // Placeable layout: key, handle, the box at bytes 6 to 13, units per inch at 14, then reserved
  // bytes and the checksum at 20.
  if (bytes.size() >= 4 && GetLE32(bytes.data()) == kPlaceableKey) {
    if (bytes.size() < std::size_t(kPlaceableHeaderSize)) error.Raise(msgInvalidMetafile);
    mf.placeable = true;
    start = kPlaceableHeaderSize;
    const TParamReader in{bytes};
    const TMetafileBox fileBox{in.S16(6), in.S16(8), in.S16(10), in.S16(12)};
    const int fileInch = in.U16(14);
    // A header the platform would refuse (bad checksum, no scale) is replaced by the
    // synthetic one, as is a box that is not a proper rectangle.
    if (PlaceableChecksum(bytes.data()) == in.U16(20) && fileInch != 0 && ProperBox(fileBox)) {
      box = fileBox;
      inch = fileInch;
    }
  }
  // start is 0 or 22, and a placeable file has already been checked to hold 22 bytes, so the
  // subtraction cannot wrap.
  if (bytes.size() - start < std::size_t(kWMFHeaderSize)) error.Raise(msgInvalidMetafile);
  const TParamReader header{bytes.subspan(start, kWMFHeaderSize)};
  const int type = header.U16(0);
  if ((type != 1 && type != 2) || header.U16(2) != 9) error.Raise(msgInvalidMetafile);
  // The header word at 10 is the object table size, capped so a file cannot make the player
  // allocate more slots.
  mf.objectCount = std::min<int>(header.U16(10), TMetafileLimits::MaxObjects);
  mf.box = box;
  mf.unitsPerInch = inch;
  mf.widthPx = ToScreenPixels(box.Width(), inch);
  mf.heightPx = ToScreenPixels(box.Height(), inch);
  // Only the standard header and records are kept; the walker finds the first record from the
  // header size word it carries.
  mf.records.assign(bytes.begin() + std::ptrdiff_t(start), bytes.end());
  // Must follow the assignment of records, which is what the walker reads.
  ReadWMFPalette(mf);
  return mf;
}

TMetafile ParseEMF(std::span<const std::uint8_t> bytes, const TCodecError& error) {
  TMetafile mf;
  mf.kind = TMetafileKind::EMF;
  if (bytes.size() < std::size_t(kEMFMinHeaderSize)) error.Raise(msgInvalidMetafile);
  const TParamReader in{bytes};
  const std::uint32_t headerSize = in.U32(4);
  // Besides the type and the " EMF" signature, the declared header size must be a multiple of 4,
  // at least the minimum and inside the data.
  if (in.U32(0) != kEMRHeader || headerSize < std::uint32_t(kEMFMinHeaderSize) || headerSize % 4 != 0 ||
      headerSize > bytes.size() || in.U32(40) != kEMFSignature) {
    error.Raise(msgInvalidMetafile);
  }
  // The bounds are in device units at offset 8; the frame at offset 24 is in 0.01 mm.
  mf.bounds = {in.S32(8), in.S32(12), in.S32(16), in.S32(20)};
  mf.box = {in.S32(24), in.S32(28), in.S32(32), in.S32(36)};
  mf.objectCount = std::min<int>(in.U16(56), TMetafileLimits::MaxObjects);
  // Capped at 65536 so the later palette count stays bounded.
  mf.paletteEntries = int(std::min<std::uint32_t>(in.U32(68), 1u << 16));
  mf.devicePixelsX = in.S32(72);
  mf.devicePixelsY = in.S32(76);
  mf.deviceMmX = in.S32(80);
  mf.deviceMmY = in.S32(84);
  // Taken in 64 bits so the difference of two extreme 32-bit edges cannot overflow.
  const std::int64_t frameW = std::int64_t(mf.box.right) - mf.box.left;
  const std::int64_t frameH = std::int64_t(mf.box.bottom) - mf.box.top;
  const std::int64_t boundsW = std::int64_t(mf.bounds.right) - mf.bounds.left + 1;
  const std::int64_t boundsH = std::int64_t(mf.bounds.bottom) - mf.bounds.top + 1;
  // The frame is in 0.01 mm, 2540 to the inch: a frame of 21000 (210 mm) gives 21000 * 96 / 2540 =
  // 793.7, so 794 pixels.
  if (frameW > 0 && frameH > 0) {
    mf.widthPx = ToScreenPixels(frameW, 2540);
    mf.heightPx = ToScreenPixels(frameH, 2540);
  } else if (boundsW > 0 && boundsH > 0) {
    mf.widthPx = int(std::min<std::int64_t>(boundsW, TMetafileLimits::MaxPixelSide));
    mf.heightPx = int(std::min<std::int64_t>(boundsH, TMetafileLimits::MaxPixelSide));
  } else {
    mf.widthPx = kMetafileDefaultWidth;
    mf.heightPx = kMetafileDefaultHeight;
  }
  // The whole file is kept, so the walk starts with the header record itself.
  mf.records.assign(bytes.begin(), bytes.end());
  return mf;
}

}  // namespace

bool IsWMFSignature(std::span<const std::uint8_t> h) {
  if (h.size() < 12) return false;
  // The placeable key alone is enough; otherwise the standard header must look sane: type 0 or 1,
  // header size 9 words, a non-zero version, a size field above 18 and a non-zero object count.
  if (GetLE32(h.data()) == kPlaceableKey) return true;
  const int type = GetLE16(h.data());
  return (type == 0 || type == 1) && GetLE16(h.data() + 2) == 9 && GetLE16(h.data() + 4) != 0 &&
         GetLE32(h.data() + 6) > 18 && GetLE16(h.data() + 10) > 0;
}

bool IsEMFSignature(std::span<const std::uint8_t> h) {
  if (h.size() < 8 || GetLE32(h.data()) != kEMRHeader) return false;
  // Headers of 100 bytes or less pass on their type alone; longer ones must also carry the
  // signature at offset 40.
  if (GetLE32(h.data() + 4) <= 100) return true;
  // Headers of later versions are longer; they carry the " EMF" signature.
  return h.size() >= 44 && GetLE32(h.data() + 40) == kEMFSignature;
}

std::uint16_t PlaceableChecksum(const std::uint8_t* header) {
  std::uint16_t sum = 0;
  // Words 0 to 9 cover bytes 0 to 19, so the checksum word at 20 is not part of its own sum.
  for (int i = 0; i < 10; ++i) sum ^= GetLE16(header + 2 * i);
  return sum;
}

std::vector<std::uint8_t> SyntheticPlaceableHeader(int right, int bottom, int unitsPerInch) {
  // Each edge is held to 2 to 32767 so the box stays a proper, positive 16-bit rectangle.
  const auto fit = [](int v) { return std::clamp(v, 2, 32767); };
  // Zero-filled, so the handle, left, top and reserved fields stay 0.
  std::vector<std::uint8_t> h(kPlaceableHeaderSize, 0);
  PutLE32(h.data(), kPlaceableKey);
  PutLE16(h.data() + 10, std::uint32_t(fit(right)));
  PutLE16(h.data() + 12, std::uint32_t(fit(bottom)));
  PutLE16(h.data() + 14, std::uint32_t(unitsPerInch));
  // Computed last, after every field it covers is written.
  PutLE16(h.data() + 20, PlaceableChecksum(h.data()));
  return h;
}

TMetafile ParseMetafile(std::span<const std::uint8_t> bytes, TMetafileKind kind, const TCodecError& error) {
  return kind == TMetafileKind::WMF ? ParseWMF(bytes, error) : ParseEMF(bytes, error);
}

TWalkEnd WalkMetafileRecords(const TMetafile& mf, const std::function<bool(const TMetafileRecord&)>& visit) {
  const std::span<const std::uint8_t> data(mf.records);
  std::size_t pos = 0;
  int count = 0;
  if (mf.kind == TMetafileKind::WMF) {
    if (data.size() < std::size_t(kWMFHeaderSize)) return TWalkEnd::Malformed;
    // The header word at 2 is the header size in words; the usual 9 puts the first record at byte
    // 18.
    pos = std::size_t(GetLE16(data.data() + 2)) * 2;
  }
  // A WMF record head is a 32-bit size in words and a 16-bit function; an EMF head is a 32-bit
  // type and a 32-bit size in bytes.
  const std::size_t fieldBytes = mf.kind == TMetafileKind::WMF ? 6 : 8;
  while (true) {
    // Landing exactly on the end is a normal finish; a partial head left over means the data is
    // cut.
    if (data.size() - pos < fieldBytes) return pos == data.size() ? TWalkEnd::EndOfData : TWalkEnd::Malformed;
    // Counted before the record is read, so at most MaxRecords records are ever visited.
    if (++count > TMetafileLimits::MaxRecords) return TWalkEnd::RecordCap;
    std::uint64_t size;
    std::uint32_t type;
    if (mf.kind == TMetafileKind::WMF) {
      // Widened to 64 bits before doubling so a huge word count cannot wrap.
      size = std::uint64_t(GetLE32(data.data() + pos)) * 2;
      type = GetLE16(data.data() + pos + 4);
    } else {
      type = GetLE32(data.data() + pos);
      size = GetLE32(data.data() + pos + 4);
      if (size % 4 != 0) return TWalkEnd::Malformed;
    }
    // A size below the head would leave pos where it is or move it back and loop; one past the
    // data would read outside the records.
    if (size < fieldBytes || size > data.size() - pos) return TWalkEnd::Malformed;
    const TMetafileRecord record{type, data.subspan(pos + fieldBytes, std::size_t(size) - fieldBytes), pos};
    if (!visit(record)) return TWalkEnd::Stopped;
    // The end record is visited before the walk ends.
    if ((mf.kind == TMetafileKind::WMF && type == kMetaEOF) || (mf.kind == TMetafileKind::EMF && type == kEMREOF))
      return TWalkEnd::EndRecord;
    pos += std::size_t(size);
  }
}

std::optional<TMetafileRegion> ParseWMFRegion(std::span<const std::uint8_t> params) {
  constexpr std::size_t kHead = 22;
  const TParamReader in{params};
  // The object type at offset 2 must be 6 (a region); the scan count sits at 10 and the bounds at
  // 14 to 21.
  if (!in.Has(0, kHead) || in.U16(2) != 6) return std::nullopt;
  TMetafileRegion region;
  region.bounds = {in.S16(14), in.S16(16), in.S16(18), in.S16(20)};
  const int scans = in.U16(10);
  if (scans == 0) {
    if (region.bounds.left < region.bounds.right && region.bounds.top < region.bounds.bottom)
      region.rects.push_back(region.bounds);
    return region;
  }
  std::size_t o = kHead;
  for (int i = 0; i < scans; ++i) {
    if (!in.Has(o, 6)) return std::nullopt;
    const int count = in.U16(o);
    const int top = in.S16(o + 2), bottom = in.S16(o + 4);
    // A scan with count 4 has its pairs at o+6 to o+13, the repeated count at o+14 and the next
    // scan at o+16.
    const std::size_t pairsAt = o + 6, tailAt = pairsAt + 2 * std::size_t(count);
    if (count % 2 != 0 || !in.Has(tailAt, 2) || in.U16(tailAt) != count) return std::nullopt;
    // The cap is checked before any rectangle of the scan is added, counting empty pairs too.
    if (region.rects.size() + std::size_t(count / 2) > std::size_t(TMetafileLimits::MaxRegionRects)) return std::nullopt;
    for (int k = 0; k < count / 2; ++k) {
      const int left = in.S16(pairsAt + 4 * std::size_t(k)), right = in.S16(pairsAt + 4 * std::size_t(k) + 2);
      if (left < right && top < bottom) region.rects.push_back({left, top, right, bottom});
    }
    o = tailAt + 2;
  }
  return region;
}

std::optional<TMetafileRegion> ParseRegionData(std::span<const std::uint8_t> data) {
  constexpr std::size_t kHead = 32, kRect = 16;
  const TParamReader in{data};
  // The header must state its own size as 32 and type 1.
  if (!in.Has(0, kHead) || in.U32(0) != kHead || in.U32(4) != 1) return std::nullopt;
  const std::uint32_t count = in.U32(8);
  // The count is capped before the multiplication, so the fit check and reserve stay within 65536
  // rectangles.
  if (count > std::uint32_t(TMetafileLimits::MaxRegionRects) || !in.Has(kHead, std::size_t(count) * kRect))
    return std::nullopt;
  TMetafileRegion region;
  region.bounds = {in.S32(16), in.S32(20), in.S32(24), in.S32(28)};
  region.rects.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t o = kHead + kRect * i;
    const TMetafileBox r{in.S32(o), in.S32(o + 4), in.S32(o + 8), in.S32(o + 12)};
    if (r.left < r.right && r.top < r.bottom) region.rects.push_back(r);
  }
  return region;
}

std::optional<TMetafileRegion> EMFRecordRegion(const TMetafileRecord& record, bool* emptyBlock) {
  // Where the byte count and the block sit in the parameters (after type and size).
  std::size_t countAt = 0, blockAt = 0;
  switch (record.type) {
    // Offsets count from the parameters: FillRgn has 16 bytes of bounds, the byte count at 16, a
    // brush index at 20 and the block at 24.
    case kEMRFillRgn: countAt = 16, blockAt = 24; break;    // bounds, count, brush
    case kEMRFrameRgn: countAt = 16, blockAt = 32; break;   // bounds, count, brush, stroke size
    case kEMRInvertRgn:
    case kEMRPaintRgn: countAt = 16, blockAt = 20; break;   // bounds, count
    case kEMRExtSelectClipRgn: countAt = 0, blockAt = 8; break;  // count, mode
    default: return std::nullopt;
  }
  const TParamReader in{record.params};
  if (!in.Has(countAt, 4)) return std::nullopt;
  const std::uint32_t count = in.U32(countAt);
  // Set before the block is checked, so it reports an empty block even when nothing can be parsed.
  if (emptyBlock) *emptyBlock = count == 0;
  // The block must fit both its own byte count and the record's parameters.
  if (!in.Has(blockAt, count)) return std::nullopt;
  return ParseRegionData(record.params.subspan(blockAt, count));
}

}  // namespace lumora
