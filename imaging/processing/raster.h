#pragma once
// Lines and rectangles drawn straight into a picture's pixels, with the platform's
// rectangle rules: a rectangle (left, top, right, bottom) covers columns left..right-1
// and rows top..bottom-1. Everything is clipped to the picture.
#include "imaging/core/pixel_graphic.h"

namespace lumora {

void FillRectangle(TPixelGraphic& image, int left, int top, int right, int bottom, TColor color);

// A line from (x0, y0) to (x1, y1) with a pen of the given width. A pen of width 1 or
// less draws the thin line without its last point; wider pens are centred on the line
// with round ends: every pixel whose centre lies within half the width of the segment.
void DrawLine(TPixelGraphic& image, int x0, int y0, int x1, int y1, int penWidth, TColor color);

}  // namespace lumora
