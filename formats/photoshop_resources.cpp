/*
 * Reads and writes a run of 8BIM records. IptcFromResources walks the records from the start,
 * checks each header and size against what is left, and returns a copy of the first IPTC record's
 * data. ResourcesWithIptc builds a one-record run around given IPTC bytes.
 */
#include "formats/photoshop_resources.h"

#include <cstring>

namespace lumora::metadata {

std::vector<std::uint8_t> IptcFromResources(std::span<const std::uint8_t> r) {
  std::size_t at = 0;
  // Signature 4, id 2, the name's length byte: the least a record starts with.
  while (r.size() - at >= 7 && std::memcmp(r.data() + at, "8BIM", 4) == 0) {
    const std::uint16_t id = std::uint16_t(r[at + 4] << 8 | r[at + 5]);
    std::size_t name = 1 + std::size_t(r[at + 6]);
    // The length byte plus the name, rounded up to even: an empty name takes 2 bytes, a 3-byte
    // name 4.
    name += name & 1;
    if (r.size() - at - 6 < name + 4) break;
    const std::uint8_t* sizeAt = r.data() + at + 6 + name;
    const std::uint64_t size = std::uint64_t(sizeAt[0]) << 24 | sizeAt[1] << 16 | sizeAt[2] << 8 | sizeAt[3];
    const std::size_t dataAt = at + 6 + name + 4;
    if (size > r.size() - dataAt) break;
    if (id == kIptcResourceId) return {r.begin() + std::ptrdiff_t(dataAt), r.begin() + std::ptrdiff_t(dataAt + size)};
    // An odd size is followed by a pad byte; when that byte is missing at the very end, `at`
    // passes the size and the walk stops.
    at = dataAt + std::size_t(size) + (size & 1);
    if (at > r.size()) break;
  }
  return {};
}

std::vector<std::uint8_t> ResourcesWithIptc(std::span<const std::uint8_t> iptc) {
  const auto size = std::uint32_t(iptc.size());
  // The two zero bytes are the empty name, already padded to an even length.
  std::vector<std::uint8_t> r = {'8', 'B', 'I', 'M', kIptcResourceId >> 8, kIptcResourceId & 0xFF, 0, 0,
                                 std::uint8_t(size >> 24), std::uint8_t(size >> 16), std::uint8_t(size >> 8),
                                 std::uint8_t(size)};
  r.insert(r.end(), iptc.begin(), iptc.end());
  if (size & 1) r.push_back(0);
  return r;
}

}  // namespace lumora::metadata
