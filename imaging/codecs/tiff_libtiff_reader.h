#pragma once
// The TIFF files the own reader refuses for their compression (LZW, Deflate, JPEG, LZMA,
// ZSTD, fax), sample depth (16 bits), layout (tiles, separate planes) or colour space
// (CMYK, YCbCr, Lab), read through libtiff.
#include "imaging/core/registry.h"

namespace lumora {

class TStream;

// Reads directory `index` of the TIFF data from the stream's position into `image`.
// False, with the stream and the image untouched, when libtiff cannot open the data or
// does not read that kind of picture; a failure while decoding raises "TIFF: " with
// libtiff's own text.
bool ReadTiffThroughLibtiff(TStream& stream, TPixelGraphic& image, int index);

// Describes directory `index`; false when libtiff cannot open the data.
bool DescribeTiffThroughLibtiff(TStream& stream, int index, TImageInfo& info);

// Whether libtiff decodes the compression of directory `index` (the position is kept).
bool LibtiffReadsCompression(TStream& stream, int index);

// The number of directories (pages) of the TIFF data at the stream's position, as
// libtiff counts them; 0 when it cannot open the data. The position is kept.
int TiffPageCount(TStream& stream);

}  // namespace lumora
