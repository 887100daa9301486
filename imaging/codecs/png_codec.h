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
void WritePngImage(TStream& stream, TPixelGraphic& image);

}  // namespace lumora
