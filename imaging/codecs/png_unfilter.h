#pragma once
// PNG's row filters undone: None, Sub, Up, Average and Paeth, byte for byte the rules of
// the format (a reader must give exactly these bytes).
#include <cstddef>
#include <cstdint>

namespace lumora {

// Undoes filter `type` on `row` (the row's `rowBytes` bytes after its filter byte) in
// place. `prior` is the previous row already unfiltered, or nullptr for the first row
// (a row of zeros); `bpp` is the bytes of a whole pixel, at least 1. Returns false for
// a type beyond Paeth (4), leaving the row as it was.
bool UnfilterPngRow(int type, std::uint8_t* row, const std::uint8_t* prior, std::size_t rowBytes, int bpp);

}  // namespace lumora
