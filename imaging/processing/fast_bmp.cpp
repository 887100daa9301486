/*
 * Builds a row-pointer view over a 24-bit picture's own memory and copies pixels between two such
 * views.
 */
#include "imaging/processing/fast_bmp.h"

#include <cstring>

#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"

namespace lumora {

TFastBMP::TFastBMP(TPixelGraphic& image) : image_(&image) {
  if (image.BitCountNum() != 3) throw EPGInvalidBitCountNum(PGMessage(msgInvalidColorRes));
  // Pending drawing is flushed so the row pointers see current pixels; an empty picture keeps zero
  // size and no rows.
  image.FlushPendingDrawing();
  if (image.GetEmpty()) return;
  Width = image.Width();
  Height = image.Height();
  Gap = Width % 4;
  RowSize = image.RowStride();
  Rows.resize(size_t(Height));
  for (int y = 0; y < Height; ++y) Rows[size_t(y)] = image.ScanLine(y);
}

void TFastBMP::CopyFrom(const TFastBMP& other) {
  if (SameImage(other) || other.Width != Width || other.Height != Height) return;
  // Copies 3 * Width bytes per row, leaving the padding alone.
  for (int y = 0; y < Height; ++y) std::memcpy(Rows[size_t(y)], other.Rows[size_t(y)], 3 * size_t(Width));
}

}  // namespace lumora
