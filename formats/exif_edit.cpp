#include "formats/exif_edit.h"

#include <algorithm>
#include <cstring>

#include "formats/byte_source.h"
#include "formats/exif_tags.h"
#include "formats/ifd_reader.h"

namespace lumora::exif {
namespace {

using tiff::TIfd;
using tiff::TIfdEntry;
using tiff::TIfdReader;

constexpr std::uint16_t kTagThumbnailOffset = 513;

// Where bytes of the block are in use: from `start` to `end`.
struct TExtent {
  std::uint64_t start = UINT64_MAX;
  std::uint64_t end = 0;
  void Add(std::uint64_t from, std::uint64_t count) {
    start = std::min(start, from);
    end = std::max(end, from + count);
  }
};

bool IsPointer(const TIfdEntry& e) { return (e.Type == tiff::kLong || e.Type == tiff::kIfd) && e.Count == 1; }

// Writes into the block's copy: every write lies inside it or is left out.
class TBlockWriter {
 public:
  TBlockWriter(std::vector<std::uint8_t>& bytes, const TIfdReader& reader) : bytes_(bytes), reader_(reader) {}
  void Put16(std::uint64_t at, std::uint16_t v) {
    if (!Fits(at, 2)) return;
    const bool intel = reader_.Order() == tiff::TByteOrder::Intel;
    bytes_[at] = std::uint8_t(intel ? v : v >> 8);
    bytes_[at + 1] = std::uint8_t(intel ? v >> 8 : v);
  }
  void Put32(std::uint64_t at, std::uint32_t v) {
    const bool intel = reader_.Order() == tiff::TByteOrder::Intel;
    Put16(intel ? at : at + 2, std::uint16_t(v));
    Put16(intel ? at + 2 : at, std::uint16_t(v >> 16));
  }
  void PutEntry(std::uint64_t at, const TIfdEntry& e) {
    Put16(at, e.Tag);
    Put16(at + 2, e.Type);
    Put32(at + 4, e.Count);
    if (Fits(at + 8, 4)) std::memcpy(bytes_.data() + at + 8, e.Field.data(), 4);
  }
  void Zero(std::uint64_t at, std::uint64_t count) {
    if (at >= bytes_.size()) return;
    count = std::min<std::uint64_t>(count, bytes_.size() - at);
    std::fill_n(bytes_.begin() + std::ptrdiff_t(at), std::ptrdiff_t(count), std::uint8_t(0));
  }

 private:
  bool Fits(std::uint64_t at, std::uint64_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
  std::vector<std::uint8_t>& bytes_;
  const TIfdReader& reader_;
};

std::uint64_t EntryAt(std::uint64_t ifd, std::size_t index) { return ifd + 2 + index * tiff::kEntryBytes; }

// The IFD's table and the values it keeps outside it, as far as they lie in the block.
void AddIfdExtent(const TIfdReader& r, std::uint64_t offset, const TIfd& ifd, TExtent& extent) {
  extent.Add(offset, 2 + ifd.Entries.size() * tiff::kEntryBytes + (ifd.Next ? 4 : 0));
  for (const TIfdEntry& e : ifd.Entries) {
    const std::uint64_t size = TIfdReader::ValueSize(e);
    const std::uint32_t at = r.U32(e.Field.data());
    if (size > 4 && r.Fits(at, size)) extent.Add(at, size);
  }
}

// The sub-IFD an entry of `ifd` points at, with its offset.
std::optional<std::pair<std::uint32_t, TIfd>> SubIfd(const TIfdReader& r, const TIfd& ifd, std::uint16_t tag) {
  for (const TIfdEntry& e : ifd.Entries) {
    if (e.Tag != tag || !IsPointer(e)) continue;
    const std::uint32_t at = r.U32(e.Field.data());
    if (auto sub = r.ReadIfd(at)) return std::make_pair(at, std::move(*sub));
  }
  return std::nullopt;
}

// Zeros the GPS directories the first IFD points at and takes their entries out of its
// table (the later entries and the next-IFD offset move up; the freed bytes become zeros).
void RemoveGps(const TIfdReader& r, TBlockWriter& w, std::uint32_t ifdAt, TIfd& ifd) {
  std::vector<TIfdEntry> kept;
  for (const TIfdEntry& e : ifd.Entries) {
    if (e.Tag != kTagGpsOffset) {
      kept.push_back(e);
      continue;
    }
    if (!IsPointer(e)) continue;
    const std::uint32_t gpsAt = r.U32(e.Field.data());
    if (const std::optional<TIfd> gps = r.ReadIfd(gpsAt)) {
      for (const TIfdEntry& g : gps->Entries) {
        const std::uint64_t size = TIfdReader::ValueSize(g);
        if (size > 4) w.Zero(r.U32(g.Field.data()), size);
      }
      w.Zero(gpsAt, 2 + gps->Entries.size() * tiff::kEntryBytes + (gps->Next ? 4 : 0));
    }
  }
  const std::size_t removed = ifd.Entries.size() - kept.size();
  if (removed == 0) return;
  w.Put16(ifdAt, std::uint16_t(kept.size()));
  for (std::size_t i = 0; i < kept.size(); ++i) w.PutEntry(EntryAt(ifdAt, i), kept[i]);
  const std::uint64_t nextAt = EntryAt(ifdAt, kept.size());
  if (ifd.Next) w.Put32(nextAt, *ifd.Next);
  w.Zero(nextAt + (ifd.Next ? 4 : 0), removed * tiff::kEntryBytes);
  ifd.Entries = std::move(kept);
  ifd.DeclaredEntries = std::uint16_t(ifd.Entries.size());
}

// Where the kept directories end: the header, the first IFD, the Exif, interoperability
// and GPS directories with their values.
std::uint64_t KeptEnd(const TIfdReader& r, std::uint32_t ifdAt, const TIfd& ifd) {
  TExtent kept;
  kept.Add(0, tiff::kHeaderBytes);
  AddIfdExtent(r, ifdAt, ifd, kept);
  if (const auto gps = SubIfd(r, ifd, kTagGpsOffset)) AddIfdExtent(r, gps->first, gps->second, kept);
  if (const auto sub = SubIfd(r, ifd, kTagExifOffset)) {
    AddIfdExtent(r, sub->first, sub->second, kept);
    if (const auto interop = SubIfd(r, sub->second, kTagInteropOffset))
      AddIfdExtent(r, interop->first, interop->second, kept);
  }
  return kept.end;
}

// True when an entry of the first IFD could point at `from` or later: a pointer this
// editor does not follow would lose its target if the block were cut there.
bool AnyPointerFrom(const TIfdReader& r, const TIfd& ifd, std::uint64_t from) {
  return std::any_of(ifd.Entries.begin(), ifd.Entries.end(),
                     [&](const TIfdEntry& e) { return IsPointer(e) && r.U32(e.Field.data()) >= from; });
}

// Unlinks the thumbnail's IFD and cuts its bytes off where they end the block.
void DropThumbnail(const TIfdReader& r, TBlockWriter& w, std::uint32_t ifdAt, const TIfd& ifd,
                   std::vector<std::uint8_t>& bytes) {
  if (!ifd.Next || *ifd.Next == 0) return;
  std::optional<TIfd> thumbnail = r.ReadIfd(*ifd.Next);
  const std::uint32_t thumbnailAt = *ifd.Next;
  w.Put32(EntryAt(ifdAt, ifd.Entries.size()), 0);
  if (!thumbnail) return;
  TExtent cut;
  AddIfdExtent(r, thumbnailAt, *thumbnail, cut);
  for (const TIfdEntry& e : thumbnail->Entries)
    if (e.Tag == kTagThumbnailOffset && IsPointer(e))
      cut.start = std::min<std::uint64_t>(cut.start, r.U32(e.Field.data()));
  if (cut.start >= bytes.size() || cut.start < KeptEnd(r, ifdAt, ifd) || AnyPointerFrom(r, ifd, cut.start)) return;
  bytes.resize(cut.start);
}

// Rewrites the pixel size entries of the Exif sub-IFD in place: the value always fits the
// entry's own four bytes, as a SHORT or as a LONG.
void WritePixelSize(const TIfdReader& r, TBlockWriter& w, const TIfd& ifd, std::uint32_t width, std::uint32_t height) {
  const auto sub = SubIfd(r, ifd, kTagExifOffset);
  if (!sub) return;
  for (std::size_t i = 0; i < sub->second.Entries.size(); ++i) {
    const TIfdEntry& e = sub->second.Entries[i];
    if ((e.Tag != kTagPixelXDimension && e.Tag != kTagPixelYDimension) || e.Count != 1) continue;
    if (e.Type != tiff::kShort && e.Type != tiff::kLong) continue;
    const std::uint32_t value = e.Tag == kTagPixelXDimension ? width : height;
    const std::uint64_t at = EntryAt(sub->first, i);
    const bool asShort = e.Type == tiff::kShort && value <= 0xFFFF;
    w.Put16(at + 2, asShort ? tiff::kShort : tiff::kLong);
    if (asShort) {
      w.Put16(at + 8, std::uint16_t(value));
      w.Put16(at + 10, 0);
    } else {
      w.Put32(at + 8, value);
    }
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EditExifBlock(std::span<const std::uint8_t> block, const TExifEdit& edit) {
  std::vector<std::uint8_t> bytes(block.begin(), block.end());
  // Reads see the original bytes: the reader works on its own copy while the edits change `bytes`.
  const std::vector<std::uint8_t> original = bytes;
  const TMemorySource source(original);
  const std::optional<tiff::TTiffHeader> header = TIfdReader::ReadHeader(source, 0, original.size());
  if (!header) return std::nullopt;
  const TIfdReader r(source, 0, original.size(), header->Order);
  const std::uint32_t ifdAt = header->FirstIfd;
  std::optional<TIfd> ifd = r.ReadIfd(ifdAt);
  if (!ifd) return std::nullopt;
  TBlockWriter w(bytes, r);

  if (edit.DropGps && HasGpsDirectory(block)) {
    if (!ifd->Complete()) return std::nullopt;  // its table cannot be rewritten: nothing of it is kept
    RemoveGps(r, w, ifdAt, *ifd);
  }
  // After the GPS entries left: the table's entries are where the rewritten table has them.
  if (edit.Orientation) {
    for (std::size_t i = 0; i < ifd->Entries.size(); ++i) {
      const TIfdEntry& e = ifd->Entries[i];
      if (e.Tag == kTagOrientation && e.Type == tiff::kShort && e.Count >= 1)
        w.Put16(EntryAt(ifdAt, i) + 8, std::uint16_t(*edit.Orientation));
    }
  }
  if (edit.PixelSize) WritePixelSize(r, w, *ifd, edit.PixelSize->first, edit.PixelSize->second);
  if (edit.DropThumbnail) DropThumbnail(r, w, ifdAt, *ifd, bytes);
  // A hostile table can name a location again once rewritten (its count or the header's
  // offset overlapping what the edit wrote): then nothing of the block is kept.
  if (edit.DropGps && HasGpsDirectory(bytes)) return std::nullopt;
  return bytes;
}

bool HasGpsDirectory(std::span<const std::uint8_t> block) {
  const TMemorySource source(block);
  const std::optional<tiff::TTiffHeader> header = TIfdReader::ReadHeader(source, 0, block.size());
  if (!header) return false;
  const TIfdReader r(source, 0, block.size(), header->Order);
  const std::optional<TIfd> ifd = r.ReadIfd(header->FirstIfd);
  return ifd && std::any_of(ifd->Entries.begin(), ifd->Entries.end(),
                            [](const TIfdEntry& e) { return e.Tag == kTagGpsOffset; });
}

}  // namespace lumora::exif
