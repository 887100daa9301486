#pragma once
// The PNG codec's operations, used by its registry entry (png_codec.cpp).
#include "imaging/core/registry.h"

namespace lumora {

class TStream;

// How ReadPngImage gets the rows: by default the pixel data of a non-interlaced file is
// read directly (png_pixel_data.h) and libpng reads the rows of the files that needs
// them; kLibpngOnly has libpng read every row (the reference the tests compare with).
enum class TPngRowReading { kDirectWherePossible, kLibpngOnly };

// Image 0 of the data (the registry entry has refused other indexes and set the
// display gamma, which a gAMA chunk replaces).
void ReadPngImage(TStream& stream, TPixelGraphic& image,
                  TPngRowReading reading = TPngRowReading::kDirectWherePossible);
void GetPngImageInfo(TStream& stream, TImageInfo& info);

// How WritePngImage compresses. The defaults are libpng's (zlib level 6, the row filter
// chosen per row); callers writing many small files, where time counts more than a few
// bytes, ask for a fast level and one filter for that save alone.
struct TPngWriteOptions {
  int ZlibLevel = -1;         // 0 to 9; -1 is zlib's default
  int RowFilters = -1;        // PNG_FILTER_* mask; -1 is libpng's choice
};
// Options for small files made in bulk: level 1 and the Sub filter, a fraction of the
// default's time for smooth pictures at a somewhat larger size.
inline constexpr TPngWriteOptions kFastPngWrite{1, 0x10};

void WritePngImage(TStream& stream, TPixelGraphic& image, const TPngWriteOptions& options = {});

}  // namespace lumora
