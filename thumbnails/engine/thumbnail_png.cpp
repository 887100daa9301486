/*
 * Writes a thumbnail as PNG: 24-bit pictures through the fast PNG writer, all others through the
 * registry's generic save.
 */
#include "thumbnails/engine/thumbnail_png.h"

#include "imaging/codecs/png_codec.h"
#include "imaging/core/registry.h"

namespace lumora::thumbs {

void WriteThumbnailPng(TStream& stream, TPixelGraphic& picture) {
  picture.FlushPendingDrawing();
  if (picture.BitCountNum() == 3) WritePngImage(stream, picture, kFastPngWrite);
  else SaveGraphic(picture, stream, "png");
}

}  // namespace lumora::thumbs
