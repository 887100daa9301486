#pragma once
// The PNG codec's operations, used by its registry entry (png_codec.cpp).
#include "imaging/core/registry.h"

namespace lumora {

class TStream;

// Image 0 of the data (the registry entry has refused other indexes and set the
// display gamma, which a gAMA chunk replaces).
void ReadPngImage(TStream& stream, TPixelGraphic& image);
void GetPngImageInfo(TStream& stream, TImageInfo& info);
void WritePngImage(TStream& stream, TPixelGraphic& image);

}  // namespace lumora
