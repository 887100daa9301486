#pragma once
// The picture that stands in for a file whose thumbnail could not be made: a dark
// question mark on white, smaller than any tile, so it keeps its size on the tile.
#include "imaging/core/pixel_graphic.h"

namespace lumora::thumbs {

void DrawQuestionMark(TPixelGraphic& picture);

}  // namespace lumora::thumbs
