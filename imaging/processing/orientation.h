#pragma once
// The EXIF orientation: where the stored rows lie in the scene the camera saw, 1 to 8.
// 1 is as stored; 2 mirrored left to right; 3 upside down; 4 mirrored top to bottom;
// 5 mirrored across the main diagonal; 6 shown after a quarter turn clockwise; 7
// mirrored across the other diagonal; 8 shown after a quarter turn anticlockwise.
#include "imaging/core/pixel_graphic.h"

namespace lumora {

inline constexpr int kOrientationAsStored = 1;

constexpr bool IsOrientation(int value) { return value >= 1 && value <= 8; }
// 5 to 8: the upright picture's width is the stored height.
constexpr bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Turns and mirrors the stored picture upright with exact quarter turns and mirrors (raw
// values move; the palette stays). Other values leave it as it is.
void ApplyOrientation(TPixelGraphic& image, int orientation);

}  // namespace lumora
