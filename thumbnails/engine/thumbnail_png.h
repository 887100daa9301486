#pragma once
// Thumbnails are small PNGs written by the hundred (cache entries, tiles): they are
// compressed with the PNG writer's fast options, which changes their size, never their
// pixels.
#include "imaging/core/pixel_graphic.h"

namespace lumora {
class TStream;
}

namespace lumora::thumbs {

// `picture` as a PNG on `stream`; pictures that are not 24-bit true colour take the
// registry's way (with its colour-resolution fallback) at the default level.
void WriteThumbnailPng(TStream& stream, TPixelGraphic& picture);

}  // namespace lumora::thumbs
