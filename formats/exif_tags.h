#pragma once
// The names and field types of the tags an EXIF block holds, as the EXIF window lists them.
#include <cstdint>
#include <string>

namespace lumora::exif {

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
};

// Tags the reader acts on.
inline constexpr std::uint16_t kTagOrientation = 274;
inline constexpr std::uint16_t kTagDateTime = 306;
inline constexpr std::uint16_t kTagExifOffset = 34665;

// Bytes of one value of the type; 0 for a type this reader does not know.
int FieldTypeSize(std::uint16_t type);

// The tag's name, or "Undefined (" + its decimal number + ")".
std::string TagName(std::uint16_t tag);

}  // namespace lumora::exif
