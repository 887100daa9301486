#pragma once
// A picture loaded and turned by whole quarter turns, as albums show, print and publish
// their entries.
#include <memory>
#include <string>

#include "imaging/core/pixel_graphic.h"

namespace lumora {

// Loads the file (upright as its EXIF orientation says, unless `upright` is false) and
// turns it `angle` degrees clockwise: 90, 180, 270 or 360 (the picture as it is). The
// turn is exact (width and height swap for 90 and 270) and keeps the pixel format and
// palette. nullptr for any other angle; raises what loading raises.
std::unique_ptr<TPixelGraphic> LoadRotatedImage(const std::string& fileName, int angle, bool upright = true);

}  // namespace lumora
