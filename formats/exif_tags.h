#pragma once
// The names and field types of the tags an EXIF block holds, as the EXIF window lists them.
#include <cstdint>
#include <string>

#include "formats/ifd_reader.h"

namespace lumora::exif {

// The field types and their sizes are the IFD reader's.
using tiff::TFieldType;
using tiff::kByte, tiff::kAscii, tiff::kShort, tiff::kLong, tiff::kRational, tiff::kSByte, tiff::kUndefined,
    tiff::kSShort, tiff::kSLong, tiff::kSRational, tiff::kFloat, tiff::kDouble;
using tiff::FieldTypeSize;

// Tags the reader acts on.
inline constexpr std::uint16_t kTagOrientation = 274;
inline constexpr std::uint16_t kTagDateTime = 306;
inline constexpr std::uint16_t kTagExifOffset = 34665;
inline constexpr std::uint16_t kTagGpsOffset = 34853;

// The tag's name, or "Undefined (" + its decimal number + ")".
std::string TagName(std::uint16_t tag);

}  // namespace lumora::exif
