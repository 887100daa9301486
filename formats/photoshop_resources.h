#pragma once
// Photoshop's image resources as JPEG files carry them in APP13 segments that start
// "Photoshop 3.0\0": a run of "8BIM" records (a 16-bit id, a padded Pascal name, a 32-bit
// size, the data padded to an even length). The IPTC record (id 0x0404: caption,
// keywords, credit, the photographer's texts) is the one kept when a picture is saved.
//
// Hostile data is read safely: every record is checked against the data, and a record
// that does not fit ends the walk.
#include <cstdint>
#include <span>
#include <vector>

namespace lumora::metadata {

inline constexpr char kJpegPhotoshopId[] = "Photoshop 3.0";  // 14 bytes with the end zero
inline constexpr std::uint16_t kIptcResourceId = 0x0404;

// The IPTC record of the resources; empty when they hold none.
std::vector<std::uint8_t> IptcFromResources(std::span<const std::uint8_t> resources);

// Resources holding only the IPTC record, with an empty name.
std::vector<std::uint8_t> ResourcesWithIptc(std::span<const std::uint8_t> iptc);

}  // namespace lumora::metadata
