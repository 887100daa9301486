#pragma once
// PNG's row filters undone byte by byte, written out as the format defines them: the
// tests prove the codec's unfiltering equals this.
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace lumora::reference {

// Filter `type` undone on `row` (without its filter byte) after `prior` (the previous
// row unfiltered; empty for the first row); `bpp` bytes a whole pixel, at least 1.
inline std::vector<std::uint8_t> UnfilterRow(int type, const std::vector<std::uint8_t>& row,
                                             const std::vector<std::uint8_t>& prior, int bpp) {
  std::vector<std::uint8_t> out(row.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int a = i >= std::size_t(bpp) ? out[i - bpp] : 0;                      // left
    const int b = prior.empty() ? 0 : prior[i];                                   // above
    const int c = prior.empty() || i < std::size_t(bpp) ? 0 : prior[i - bpp];     // above left
    int predicted = 0;
    switch (type) {
      case 1: predicted = a; break;
      case 2: predicted = b; break;
      case 3: predicted = (a + b) / 2; break;
      case 4: {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        break;
      }
      default: break;
    }
    out[i] = std::uint8_t((row[i] + predicted) & 0xFF);
  }
  return out;
}

}  // namespace lumora::reference
