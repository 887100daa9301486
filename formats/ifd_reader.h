#pragma once
// The one reader of TIFF-structured data: the 8-byte header, an image file directory
// (IFD: a 16-bit entry count, 12-byte entries, the next IFD's offset) and an entry's
// value bytes. The TIFF codec reads its pictures' directories with it, the EXIF reader
// its metadata blocks.
//
// Hostile data is read safely: every offset is a full 32-bit value bounded by the data,
// nothing is read outside it, and a count is checked against the data before anything is
// allocated for it. What a caller does with a short directory or value is its own rule.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumora {
class TByteSource;
}

namespace lumora::tiff {

enum class TByteOrder { Intel, Motorola };

// Field types of an IFD entry.
enum TFieldType : std::uint16_t {
  kByte = 1,
  kAscii = 2,
  kShort = 3,
  kLong = 4,
  kRational = 5,
  kSByte = 6,
  kUndefined = 7,
  kSShort = 8,
  kSLong = 9,
  kSRational = 10,
  kFloat = 11,
  kDouble = 12,
  kIfd = 13,  // a LONG that points at an IFD; newer writers give the Exif pointer this type
};

// Bytes of one value of the type; 0 for a type this reader does not size (kIfd among them).
int FieldTypeSize(std::uint16_t type);

inline constexpr std::uint16_t kTiffMagic = 42;     // 43 is BigTIFF, another layout
inline constexpr std::uint32_t kHeaderBytes = 8;    // byte order, magic, first IFD offset
inline constexpr std::uint32_t kEntryBytes = 12;    // tag, type, count, value or offset

struct TIfdEntry {
  std::uint16_t Tag = 0;
  std::uint16_t Type = 0;
  std::uint32_t Count = 0;
  std::array<std::uint8_t, 4> Field{};  // the value itself when it fits, else its offset
};

struct TIfd {
  std::uint16_t DeclaredEntries = 0;
  std::vector<TIfdEntry> Entries;     // those lying inside the data, in order
  std::optional<std::uint32_t> Next;  // the next IFD's offset (0: none), unless it lies past the data
  bool Complete() const { return Entries.size() == DeclaredEntries; }
};

struct TTiffHeader {
  TByteOrder Order = TByteOrder::Intel;
  std::uint32_t FirstIfd = 0;
};

class TIfdReader {
 public:
  // The TIFF data from file position `base` (its byte-order mark) to `end`; offsets
  // count from `base`.
  TIfdReader(const TByteSource& source, std::uint64_t base, std::uint64_t end, TByteOrder order);

  // The header at `base`: "II" or "MM", the magic 42 and the first IFD's offset; none
  // when the data there is not one or ends before it.
  static std::optional<TTiffHeader> ReadHeader(const TByteSource& source, std::uint64_t base, std::uint64_t end);

  TByteOrder Order() const { return order_; }
  std::uint64_t Length() const { return end_ - base_; }
  std::uint16_t U16(const std::uint8_t* p) const;
  std::uint32_t U32(const std::uint8_t* p) const;

  // True when `count` bytes at `offset` lie inside the data.
  bool Fits(std::uint64_t offset, std::uint64_t count) const;
  // Reads out.size() bytes at `offset`; false unless all of them lie inside the data.
  bool Read(std::uint64_t offset, std::span<std::uint8_t> out) const;
  // Up to `wanted` bytes at `offset`, as many as lie inside the data.
  std::vector<std::uint8_t> ReadSome(std::uint64_t offset, std::size_t wanted) const;

  // The IFD at `offset`; none when even its entry count lies outside the data.
  std::optional<TIfd> ReadIfd(std::uint64_t offset) const;

  // count × the type's size: the bytes of the whole value (0 for an unsized type).
  static std::uint64_t ValueSize(const TIfdEntry& entry);
  // Up to `wanted` bytes of the value: in the entry when the whole value fits its four
  // bytes, else at the offset it holds, as far as the data goes.
  std::vector<std::uint8_t> ValueBytes(const TIfdEntry& entry, std::size_t wanted) const;
  // True for the types UnsignedValues reads: BYTE, SHORT and LONG.
  static bool IsUnsigned(std::uint16_t type);
  // Every value of a BYTE, SHORT or LONG entry; none for another type or when the
  // values do not all lie inside the data.
  std::optional<std::vector<std::uint32_t>> UnsignedValues(const TIfdEntry& entry) const;

 private:
  const TByteSource& source_;
  std::uint64_t base_;
  std::uint64_t end_;
  TByteOrder order_;
};

}  // namespace lumora::tiff
