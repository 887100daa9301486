#pragma once
// The pixel data of a non-interlaced PNG read straight from its IDAT chunks: CRCs
// checked, the zlib stream inflated by ISA-L (several times zlib's speed) and the rows
// unfiltered here. It takes over from libpng only for files that libpng would read
// without a single warning or error, and says so before it decides anything: whatever
// it does not recognise as such (a CRC, zlib or filter fault, too little or too much
// data, chunks between or after the IDATs other than IEND, palette indices beyond the
// palette) makes it decline, and the caller rewinds and lets libpng read the rows, with
// its messages and warnings as always.
//
// One difference remains, on crafted files only: ISA-L accepts a dynamic Huffman code
// that leaves codes unused (an incomplete code), which zlib refuses ("invalid
// literal/lengths set"). Such a stream decodes here when its Adler-32 is right; the
// fuzz target allows for exactly this.
#include <cstdint>
#include <functional>

namespace lumora {

class TStream;

struct TPngRawLayout {
  int width = 0, height = 0;
  int bitDepth = 8;     // 1, 2, 4, 8 or 16
  int channels = 1;     // samples per pixel
  int paletteSize = 0;  // entries of the palette of an indexed file; 0 otherwise
};

enum class TPngPixelDataOutcome {
  kRead,      // every row delivered; the stream stands after the IEND chunk
  kAborted,   // the row consumer asked to stop
  kDeclined,  // not read here; the stream stands somewhere in the pixel data
};

// The stream stands at the data of the first IDAT chunk, whose declared length is
// `idatLength`. `row(y, raw)` receives each row unfiltered (the file's own samples,
// top row first) and returns true to stop.
TPngPixelDataOutcome ReadPngPixelData(TStream& stream, std::uint32_t idatLength, const TPngRawLayout& layout,
                                      const std::function<bool(int, const std::uint8_t*)>& row);

// Bytes of one unfiltered row of `layout` (without the filter byte).
std::size_t PngRawRowBytes(const TPngRawLayout& layout);

}  // namespace lumora
