/*
 * Decodes TIFF-structured data inside a byte source: the header, IFD tables and entry values, with
 * offsets counted from base and every read bounded by Length. Read and ReadSome, both bounded by
 * Length, are the paths to the source for the IFD and value reads, so ReadIfd, ValueBytes and
 * UnsignedValues share those bounds. ReadIfd keeps as many whole entries as the data holds and
 * reads the next IFD's offset only for a complete table.
 */
#include "formats/ifd_reader.h"

#include <algorithm>

#include "formats/byte_source.h"

namespace lumora::tiff {

// Types outside 1 to 12 (kIfd among them) size as 0, which makes their whole value 0 bytes.
int FieldTypeSize(std::uint16_t type) {
  switch (type) {
    case kByte: case kAscii: case kSByte: case kUndefined: return 1;
    case kShort: case kSShort: return 2;
    case kLong: case kSLong: case kFloat: return 4;
    case kRational: case kSRational: case kDouble: return 8;
    default: return 0;
  }
}

TIfdReader::TIfdReader(const TByteSource& source, std::uint64_t base, std::uint64_t end, TByteOrder order)
    : source_(source), base_(base), end_(std::max(base, end)), order_(order) {}

std::optional<TTiffHeader> TIfdReader::ReadHeader(const TByteSource& source, std::uint64_t base, std::uint64_t end) {
  std::array<std::uint8_t, kHeaderBytes> header{};
  if (end < base || end - base < kHeaderBytes || source.ReadAt(base, header) != header.size()) return std::nullopt;
  TTiffHeader result;
  if (header[0] == 'I' && header[1] == 'I') result.Order = TByteOrder::Intel;
  else if (header[0] == 'M' && header[1] == 'M') result.Order = TByteOrder::Motorola;
  else return std::nullopt;
  // A temporary reader decodes the magic and the offset in the byte order just found.
  const TIfdReader reader(source, base, end, result.Order);
  if (reader.U16(&header[2]) != kTiffMagic) return std::nullopt;
  result.FirstIfd = reader.U32(&header[4]);
  return result;
}

std::uint16_t TIfdReader::U16(const std::uint8_t* p) const {
  return order_ == TByteOrder::Intel ? std::uint16_t(p[0] | p[1] << 8) : std::uint16_t(p[0] << 8 | p[1]);
}

std::uint32_t TIfdReader::U32(const std::uint8_t* p) const {
  if (order_ == TByteOrder::Intel)
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

bool TIfdReader::Fits(std::uint64_t offset, std::uint64_t count) const {
  // Written as a subtraction so offset + count cannot overflow; with Length 100, offset 96 fits 4
  // bytes but not 5.
  return offset <= Length() && count <= Length() - offset;
}

bool TIfdReader::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
  return Fits(offset, out.size()) && source_.ReadAt(base_ + offset, out) == out.size();
}

std::vector<std::uint8_t> TIfdReader::ReadSome(std::uint64_t offset, std::size_t wanted) const {
  if (offset >= Length()) return {};
  std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(wanted, Length() - offset));
  // The vector shrinks to what the source actually returned.
  bytes.resize(source_.ReadAt(base_ + offset, bytes));
  return bytes;
}

std::optional<TIfd> TIfdReader::ReadIfd(std::uint64_t offset) const {
  std::array<std::uint8_t, 4> word{};
  if (!Read(offset, std::span(word).first(2))) return std::nullopt;
  TIfd ifd;
  ifd.DeclaredEntries = U16(word.data());
  // The entries read are those whose 12 bytes all lie inside the data (and were read).
  const std::uint64_t tableAt = offset + 2;
  const std::vector<std::uint8_t> table = ReadSome(tableAt, std::size_t(ifd.DeclaredEntries) * kEntryBytes);
  // E.g. 10 declared entries with 100 bytes after the count: 8 whole entries, Complete is false
  // and Next stays unset.
  const std::size_t whole = table.size() / kEntryBytes;
  ifd.Entries.reserve(whole);
  for (std::size_t i = 0; i < whole; ++i) {
    const std::uint8_t* p = table.data() + i * kEntryBytes;
    ifd.Entries.push_back(TIfdEntry{U16(p), U16(p + 2), U32(p + 4), {p[8], p[9], p[10], p[11]}});
  }
  // The next offset's position depends on the declared count, so it is read only when the whole
  // table was.
  if (ifd.Complete() && Read(tableAt + std::uint64_t(ifd.DeclaredEntries) * kEntryBytes, word)) {
    ifd.Next = U32(word.data());
  }
  return ifd;
}

std::uint64_t TIfdReader::ValueSize(const TIfdEntry& entry) {
  // Multiplied in 64 bits, so a count of 2^32-1 eight-byte values does not wrap.
  return std::uint64_t(entry.Count) * std::uint64_t(FieldTypeSize(entry.Type));
}

std::vector<std::uint8_t> TIfdReader::ValueBytes(const TIfdEntry& entry, std::size_t wanted) const {
  const std::uint64_t total = ValueSize(entry);
  wanted = std::size_t(std::min<std::uint64_t>(wanted, total));
  // A value of at most 4 bytes lies in the field itself, e.g. SHORT count 2; SHORT count 3 (6
  // bytes) is read at the offset the field holds.
  if (total <= entry.Field.size()) return std::vector<std::uint8_t>(entry.Field.begin(), entry.Field.begin() + wanted);
  return ReadSome(U32(entry.Field.data()), wanted);
}

bool TIfdReader::IsUnsigned(std::uint16_t type) { return type == kByte || type == kShort || type == kLong; }

std::optional<std::vector<std::uint32_t>> TIfdReader::UnsignedValues(const TIfdEntry& entry) const {
  if (!IsUnsigned(entry.Type)) return std::nullopt;
  const std::uint64_t total = ValueSize(entry);
  // Checked before anything is allocated: a count of 2^32-1 costs nothing unless the
  // data holds that many values.
  if (total > entry.Field.size() && !Fits(U32(entry.Field.data()), total)) return std::nullopt;
  const std::vector<std::uint8_t> bytes = ValueBytes(entry, std::size_t(total));
  if (bytes.size() != total) return std::nullopt;
  const int size = FieldTypeSize(entry.Type);
  // One value per count, each read as 1, 2 or 4 bytes in the reader's byte order.
  std::vector<std::uint32_t> values(entry.Count);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::uint8_t* v = bytes.data() + i * std::size_t(size);
    values[i] = size == 1 ? v[0] : size == 2 ? U16(v) : U32(v);
  }
  return values;
}

}  // namespace lumora::tiff
