#pragma once
// Packed device-independent bitmaps: made from a picture, written as a BMP file. The writer
// checks the header against the block it was given, so a lying header never makes it read
// past the block.
#include <string>

#include "platform/scanner/twain_protocol.h"

namespace lumora {
class TPixelGraphic;
}

namespace lumora::twain {

// The picture as a packed DIB: 40-byte header, the full colour table for 1, 4 and 8 bits,
// the rows bottom-up and padded to 4 bytes. Null for an empty picture.
TDibHandle PackDib(const TPixelGraphic& picture);

inline constexpr int kBmpWritten = 0;
inline constexpr int kBmpCannotCreate = -2;
inline constexpr int kBmpCannotLock = -3;
inline constexpr int kBmpCannotWrite = -4;

// Writes the DIB as a BMP file (through a temporary file renamed over `path`): 0, or -2
// when the file cannot be created, -3 for no block, -4 when the header does not fit the
// block (sizes, bit-field masks, headers other than 40 bytes, files above 4 GiB) or
// writing fails. For uncompressed rows the header's image size is set from the size.
int TWAIN_WriteImageToBmp(const TDibHandle& dib, const std::string& path);

inline void TWAIN_ReleaseImageHandle(TDibHandle& dib) { dib.reset(); }

}  // namespace lumora::twain
