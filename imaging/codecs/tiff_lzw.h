#pragma once
// The TIFF flavour of LZW compression (codes written high bit first, 9 to 12 bits wide,
// the width growing one code early as TIFF readers expect), for the writer's strips.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumora {

// Appends the compressed form of `size` bytes (one strip) to `out`: a Clear code first,
// an EndOfInformation code last.
void TiffLzwEncode(const std::uint8_t* data, size_t size, std::vector<std::uint8_t>& out);

}  // namespace lumora
