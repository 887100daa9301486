/*
 * Draws filled rectangles and lines by writing pixels one at a time through a plot helper that
 * clips. Both entry points return at once for an empty picture and flush pending drawing before
 * touching any pixel. 24-bit pictures get their bytes written directly; other formats go through
 * SetRGBPixel.
 */
#include "imaging/processing/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lumora {
namespace {

// Points outside the picture are dropped here, so callers may pass any coordinates; the thin-line
// path of DrawLine depends on this, as it clips nothing itself.
void Plot(TPixelGraphic& image, int x, int y, TColor color) {
  if (!image.InImage(x, y)) return;
  if (image.BitCountNum() == 3) {
    // Bytes of a 24-bit row are in blue, green, red order.
    std::uint8_t* p = image.ScanLine(y) + 3 * x;
    p[0] = std::uint8_t(GetBValue(color));
    p[1] = std::uint8_t(GetGValue(color));
    p[2] = std::uint8_t(GetRValue(color));
  } else {
    image.SetRGBPixel(x, y, color);
  }
}

}  // namespace

void FillRectangle(TPixelGraphic& image, int left, int top, int right, int bottom, TColor color) {
  if (image.GetEmpty()) return;
  image.FlushPendingDrawing();
  // Clamping to 0..Width and 0..Height makes the loops skip an empty or wholly outside rectangle:
  // for left 5 and right 3 the x loop never runs.
  const int x0 = std::max(left, 0), x1 = std::min(right, image.Width());
  const int y0 = std::max(top, 0), y1 = std::min(bottom, image.Height());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Plot(image, x, y, color);
}

void DrawLine(TPixelGraphic& image, int x0, int y0, int x1, int y1, int penWidth, TColor color) {
  if (image.GetEmpty()) return;
  image.FlushPendingDrawing();
  if (penWidth <= 1) {
    // Bresenham from the first point up to, not including, the last.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy, x = x0, y = y0;
    // Trace for (0, 0) to (3, 1): dx 3, dy -1, err 2; it plots (0, 0), (1, 0), (2, 1) and stops on
    // reaching (3, 1). Equal end points plot nothing.
    while (x != x1 || y != y1) {
      Plot(image, x, y, color);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
    return;
  }
  // Pen width 3 gives half 1.5 and reach 2, so the scanned box is the segment's box grown by 2
  // pixels on each side, then cut to the picture.
  const double half = penWidth / 2.0;
  const int reach = int(std::ceil(half));
  const int left = std::max(std::min(x0, x1) - reach, 0), right = std::min(std::max(x0, x1) + reach, image.Width() - 1);
  const int top = std::max(std::min(y0, y1) - reach, 0), bottom = std::min(std::max(y0, y1) + reach, image.Height() - 1);
  const double vx = x1 - x0, vy = y1 - y0, length2 = vx * vx + vy * vy;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      // Distance from the pixel to the nearest point of the segment.
      double t = length2 > 0 ? ((x - x0) * vx + (y - y0) * vy) / length2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double ex = x - (x0 + t * vx), ey = y - (y0 + t * vy);
      if (ex * ex + ey * ey <= half * half) Plot(image, x, y, color);
    }
  }
}

}  // namespace lumora
