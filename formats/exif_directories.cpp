/*
 * Reads TIFF-structured directories into tag-and-value fields and lays them out again as bytes.
 * ReadAll follows the first IFD to its Exif sub-IFD, that one's interoperability sub-IFD and the
 * GPS sub-IFD, all sharing one byte budget, and drops pointer entries because their offsets are
 * rebuilt on writing. LayOutExif uses TLayout to place the sub-IFDs into a data area first,
 * interoperability before Exif so its offset is known, and then the main entries with the new
 * pointers. WriteExifBlock puts the header and main table before that data, at an offset computed
 * from MainEntryCount, which must agree with what LayOutExif produces.
 */
#include "formats/exif_directories.h"

#include <algorithm>
#include <set>

#include "formats/byte_source.h"
#include "formats/exif_tags.h"

namespace lumora::exif {
namespace {

using tiff::TByteOrder;
using tiff::TIfd;
using tiff::TIfdEntry;
using tiff::TIfdReader;

constexpr std::uint16_t kTagInterop = 40965;
constexpr std::uint16_t kTagSubIfds = 330;

// Pointer tags are never kept as fields: their old offsets would be wrong in a block laid out
// again, so LayOutExif writes fresh ones.
bool IsPointerTag(std::uint16_t tag) {
  return tag == kTagExifOffset || tag == kTagGpsOffset || tag == kTagInterop || tag == kTagSubIfds;
}

// Only a single LONG or IFD value is followed as an offset; any other shape of a pointer tag is
// neither followed nor kept.
bool IsPointer(const TIfdEntry& e) { return (e.Type == tiff::kLong || e.Type == tiff::kIfd) && e.Count == 1; }

// The entries of one directory with their values, each tag once, as far as `budget` (the
// bytes the block may still grow by) allows.
std::vector<TExifField> ReadFields(const TIfdReader& r, const TIfd& ifd, bool structureToo, std::size_t& budget) {
  std::vector<TExifField> fields;
  std::set<std::uint16_t> seen;
  for (const TIfdEntry& e : ifd.Entries) {
    // A repeated tag is skipped because the set insert fails, so the first entry of a tag wins.
    if (IsPointerTag(e.Tag) || (!structureToo && IsImageStructureTag(e.Tag)) || !seen.insert(e.Tag).second) continue;
    const std::uint64_t size = TIfdReader::ValueSize(e);
    // The cost of a field is its entry plus, for a value longer than 4 bytes, the value and one
    // possible pad byte, matching TLayout's padding. A 10-byte value costs kEntryBytes + 11.
    const std::uint64_t cost = tiff::kEntryBytes + (size > 4 ? size + 1 : 0);
    if (tiff::FieldTypeSize(e.Type) == 0 || cost > budget) continue;  // an empty text is a value too
    std::vector<std::uint8_t> value = r.ValueBytes(e, std::size_t(size));
    // A value cut short by the end of the data is dropped rather than kept short.
    if (value.size() != size) continue;
    // Only kept fields are charged, so a skipped field leaves room for later ones.
    budget -= std::size_t(cost);
    fields.push_back({e.Tag, e.Type, e.Count, std::move(value)});
  }
  return fields;
}

std::optional<TIfd> SubIfd(const TIfdReader& r, const TIfd& ifd, std::uint16_t tag) {
  for (const TIfdEntry& e : ifd.Entries)
    if (e.Tag == tag && IsPointer(e)) return r.ReadIfd(r.U32(e.Field.data()));
  return std::nullopt;
}

TExifDirectories ReadAll(const TIfdReader& r, const TIfd& ifd, bool structureToo) {
  // The budget leaves out each table's count and next-offset words, so WriteExifBlock still checks
  // the final size.
  std::size_t budget = kMaxExifBytes - tiff::kHeaderBytes;
  TExifDirectories d;
  d.Order = r.Order();
  d.Main = ReadFields(r, ifd, structureToo, budget);
  if (const std::optional<TIfd> exif = SubIfd(r, ifd, kTagExifOffset)) {
    d.Exif = ReadFields(r, *exif, true, budget);
    // The interoperability directory is looked for only inside the Exif directory.
    if (const std::optional<TIfd> interop = SubIfd(r, *exif, kTagInterop)) d.Interop = ReadFields(r, *interop, true, budget);
  }
  if (const std::optional<TIfd> gps = SubIfd(r, ifd, kTagGpsOffset)) d.Gps = ReadFields(r, *gps, true, budget);
  return d;
}

// Intel order puts the low byte first: 0x1234 gives 34 12, Motorola gives 12 34.
void Put16(std::uint8_t* p, std::uint16_t v, TByteOrder order) {
  const bool intel = order == TByteOrder::Intel;
  p[intel ? 0 : 1] = std::uint8_t(v);
  p[intel ? 1 : 0] = std::uint8_t(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v, TByteOrder order) {
  const bool intel = order == TByteOrder::Intel;
  Put16(p + (intel ? 0 : 2), std::uint16_t(v), order);
  Put16(p + (intel ? 2 : 0), std::uint16_t(v >> 16), order);
}

// The value in the other byte order: each number turned round (a rational is two).
std::vector<std::uint8_t> Swapped(const TExifField& f) {
  // A rational is swapped as two 4-byte halves. Single-byte types stay unchanged, and trailing
  // bytes short of a whole unit are left as they are.
  const int unit = f.Type == tiff::kRational || f.Type == tiff::kSRational ? 4 : tiff::FieldTypeSize(f.Type);
  std::vector<std::uint8_t> v = f.Value;
  if (unit > 1)
    for (std::size_t at = 0; at + std::size_t(unit) <= v.size(); at += std::size_t(unit))
      std::reverse(v.begin() + std::ptrdiff_t(at), v.begin() + std::ptrdiff_t(at + std::size_t(unit)));
  return v;
}

class TLayout {
 public:
  // dataAt is where the caller writes `data`, counted from the TIFF header; Here turns a position
  // in `data` into the offset an entry stores.
  TLayout(TByteOrder from, TByteOrder to, std::uint32_t dataAt) : from_(from), to_(to), dataAt_(dataAt) {}
  std::vector<std::uint8_t> data;

  // The entries of a directory in tag order, their long values appended to the data.
  // The values are laid out in tag order too, so the same directories give the same bytes.
  std::vector<TIfdEntry> Entries(std::vector<TExifField> fields, const std::vector<TIfdEntry>& pointers) {
    std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.Tag < b.Tag; });
    std::vector<TIfdEntry> entries = pointers;
    for (const TExifField& f : fields) {
      const std::vector<std::uint8_t> value = from_ == to_ ? f.Value : Swapped(f);
      TIfdEntry e{f.Tag, f.Type, f.Count, {}};
      // A value of up to 4 bytes sits left-justified in the entry's field, and the rest stays
      // zero.
      if (value.size() <= 4) {
        std::copy(value.begin(), value.end(), e.Field.begin());
      } else {
        // An odd data size gets a pad byte so each value stored outside its entry starts at an
        // even offset.
        if (data.size() & 1) data.push_back(0);
        Put32(e.Field.data(), Here(), to_);
        data.insert(data.end(), value.begin(), value.end());
      }
      entries.push_back(e);
    }
    // The pointer entries were added unsorted, so the merged list is sorted again.
    std::stable_sort(entries.begin(), entries.end(), [](const TIfdEntry& a, const TIfdEntry& b) { return a.Tag < b.Tag; });
    return entries;
  }

  // A sub-IFD with its values; the pointer entry of `tag` to it.
  TIfdEntry Directory(std::uint16_t tag, const std::vector<TExifField>& fields, const std::vector<TIfdEntry>& pointers) {
    if (data.size() & 1) data.push_back(0);
    const std::uint32_t at = Here();
    const std::size_t table = data.size();
    // The table is reserved before Entries appends the values, so the values follow the table. Its
    // size counts the pointers plus one entry per field, as Entries returns, and the next-IFD
    // offset stays zero.
    data.resize(data.size() + 2 + tiff::kEntryBytes * (fields.size() + pointers.size()) + 4, 0);
    const std::vector<TIfdEntry> entries = Entries(fields, pointers);
    // `p` is taken only after Entries, because Entries may grow `data` and move it.
    std::uint8_t* p = data.data() + table;
    Put16(p, std::uint16_t(entries.size()), to_);
    for (std::size_t i = 0; i < entries.size(); ++i) PutEntry(p + 2 + i * tiff::kEntryBytes, entries[i]);
    return Pointer(tag, at);
  }

  TIfdEntry Pointer(std::uint16_t tag, std::uint32_t at) const {
    TIfdEntry e{tag, tiff::kLong, 1, {}};
    Put32(e.Field.data(), at, to_);
    return e;
  }

  void PutEntry(std::uint8_t* p, const TIfdEntry& e) const {
    Put16(p, e.Tag, to_);
    Put16(p + 2, e.Type, to_);
    Put32(p + 4, e.Count, to_);
    // The field is copied unchanged, since Entries and Pointer already wrote it in the target
    // order.
    std::copy(e.Field.begin(), e.Field.end(), p + 8);
  }

 private:
  std::uint32_t Here() const { return dataAt_ + std::uint32_t(data.size()); }
  TByteOrder from_, to_;
  std::uint32_t dataAt_;
};

}  // namespace

bool IsImageStructureTag(std::uint16_t tag) {
  static const std::set<std::uint16_t> kTags = {
      254, 255, 256, 257, 258, 259, 262, 263, 264, 265, 266, 273, 277, 278, 279, 280, 281, 282, 283, 284,
      288, 289, 290, 291, 292, 293, 296, 297, 301, 317, 318, 319, 320, 321, 322, 323, 324, 325, 330, 332,
      333, 334, 336, 338, 339, 340, 341, 347, 512, 513, 514, 515, 517, 518, 519, 520, 521, 529, 530, 531,
      532, 700,
      33550, 33922, 34264, 34735, 34736, 34737,  // GeoTIFF: where the pixels lie on a map
      34377, 37724,                              // Photoshop's resources and layers, thumbnails among them
      34675};
  return kTags.count(tag) != 0;
}

// Structure tags are kept here, since a block has no pixels of its own to describe.
std::optional<TExifDirectories> ReadExifDirectories(std::span<const std::uint8_t> block) {
  const TMemorySource source(block);
  const std::optional<tiff::TTiffHeader> header = TIfdReader::ReadHeader(source, 0, block.size());
  if (!header) return std::nullopt;
  const TIfdReader r(source, 0, block.size(), header->Order);
  const std::optional<TIfd> ifd = r.ReadIfd(header->FirstIfd);
  if (!ifd) return std::nullopt;
  return ReadAll(r, *ifd, true);
}

// Structure tags are dropped only from the first IFD; ReadAll reads the sub-IFDs with every tag.
TExifDirectories ReadTiffExif(const TIfdReader& reader, const TIfd& ifd) { return ReadAll(reader, ifd, false); }

std::size_t MainEntryCount(const TExifDirectories& d) {
  // The Exif pointer counts when Exif or interoperability fields exist, since interoperability is
  // reached through Exif. With 5 main fields, no Exif fields, 2 interoperability fields and no
  // GPS, the count is 6.
  return d.Main.size() + !(d.Exif.empty() && d.Interop.empty()) + !d.Gps.empty();
}

TExifLayout LayOutExif(const TExifDirectories& d, TByteOrder order, std::uint32_t dataAt) {
  TLayout layout(d.Order, order, dataAt);
  std::vector<TIfdEntry> pointers;
  // An empty Exif directory is still written when it has to carry the interoperability pointer.
  if (!d.Exif.empty() || !d.Interop.empty()) {
    std::vector<TIfdEntry> exifPointers;
    if (!d.Interop.empty()) exifPointers.push_back(layout.Directory(kTagInterop, d.Interop, {}));
    pointers.push_back(layout.Directory(kTagExifOffset, d.Exif, exifPointers));
  }
  if (!d.Gps.empty()) pointers.push_back(layout.Directory(kTagGpsOffset, d.Gps, {}));
  TExifLayout out;
  out.Main = layout.Entries(d.Main, pointers);
  out.Data = std::move(layout.data);
  return out;
}

std::vector<std::uint8_t> WriteExifBlock(const TExifDirectories& d) {
  if (d.Empty()) return {};
  const std::size_t count = MainEntryCount(d);
  // The data starts right after the main table: header, count word, entries and the next-IFD word.
  const auto dataAt = std::uint32_t(tiff::kHeaderBytes + 2 + tiff::kEntryBytes * count + 4);
  const TExifLayout layout = LayOutExif(d, d.Order, dataAt);
  std::vector<std::uint8_t> block(dataAt, 0);
  block[0] = block[1] = d.Order == TByteOrder::Intel ? 'I' : 'M';
  Put16(&block[2], tiff::kTiffMagic, d.Order);
  // The first IFD starts right after the header.
  Put32(&block[4], tiff::kHeaderBytes, d.Order);
  Put16(&block[8], std::uint16_t(layout.Main.size()), d.Order);
  // This writer only formats entries, so its orders match and its data offset is unused.
  const TLayout writer(d.Order, d.Order, 0);
  for (std::size_t i = 0; i < layout.Main.size(); ++i)
    writer.PutEntry(&block[tiff::kHeaderBytes + 2 + i * tiff::kEntryBytes], layout.Main[i]);
  block.insert(block.end(), layout.Data.begin(), layout.Data.end());
  // An oversized block gives the same empty result as having no directories.
  return block.size() <= kMaxExifBytes ? block : std::vector<std::uint8_t>{};
}

}  // namespace lumora::exif
