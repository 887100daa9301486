#include "imaging/processing/crop.h"

#include <cstdint>
#include <string>

#include "imaging/core/exceptions.h"

namespace lumora {

bool CropRectInside(int width, int height, const TCropRect& rect) {
  if (rect.Left < 0 || rect.Top < 0 || rect.Width < 1 || rect.Height < 1) return false;
  return std::int64_t(rect.Left) + rect.Width <= width && std::int64_t(rect.Top) + rect.Height <= height;
}

void ApplyCrop(TPixelGraphic& image, const TCropRect& rect) {
  if (image.GetEmpty() || !CropRectInside(image.Width(), image.Height(), rect)) {
    throw EPixelGraphic("Crop rectangle " + std::to_string(rect.Left) + "," + std::to_string(rect.Top) + "," +
                        std::to_string(rect.Width) + "," + std::to_string(rect.Height) + " is outside the " +
                        std::to_string(image.Width()) + "x" + std::to_string(image.Height()) + " picture");
  }
  // The picture keeps its own settings (stretch mode, dithering, events, ...): the
  // source is a copy and the picture itself is reallocated.
  TPixelGraphic source;
  source.Assign(&image);
  TUpdateScope update(image);
  image.Allocate(rect.Width, rect.Height, source.BitCountNum());
  if (source.BitCountNum() != 3) image.CopyPalette(source);
  // The same colour resolution and palette on both sides: the copy moves raw values.
  image.CopyRectFrom(0, 0, source, rect.Left, rect.Top, rect.Width, rect.Height);
}

}  // namespace lumora
