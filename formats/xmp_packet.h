#pragma once
// The few edits a picture's XMP packet needs when the picture is saved again. The packet
// is XML text; these edits change single characters in place or look for text, so a
// packet they do not understand is kept as it is.
#include <cstdint>
#include <span>
#include <vector>

namespace lumora::xmp {

// The packet with each one-digit "tiff:Orientation" value (attribute or element) set to
// `orientation` (1 to 8).
std::vector<std::uint8_t> WithOrientation(std::span<const std::uint8_t> packet, int orientation);

// True when the packet names a location property (a GPS property of any namespace).
bool HasLocation(std::span<const std::uint8_t> packet);

}  // namespace lumora::xmp
