#pragma once
// Cropping to a rectangle: the editor's Crop (its selection) and lumora-cli --crop.
#include "imaging/core/pixel_graphic.h"

namespace lumora {

// A rectangle of whole pixels: columns Left .. Left + Width - 1, rows Top .. Top + Height - 1
// (the viewer's SelectionLeft/Top/Width/Height).
struct TCropRect {
  int Left = 0, Top = 0, Width = 1, Height = 1;
  bool operator==(const TCropRect&) const = default;
};

// True when the rectangle holds at least one pixel and every one of them lies inside a
// width x height picture.
bool CropRectInside(int width, int height, const TCropRect& rect);

// Replaces `image` by the rectangle: a picture of the rectangle's size with the source's
// colour resolution and palette, pixel (j, i) holding the raw value of (Left + j, Top + i).
// A rectangle not inside the picture raises EPixelGraphic and leaves the image unchanged.
void ApplyCrop(TPixelGraphic& image, const TCropRect& rect);

}  // namespace lumora
