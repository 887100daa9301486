/*
 * Puts frames and decorations around pictures, working on 24-bit pixels. GradientFrame converts
 * each source row to BGR and blends it toward the frame colour with a weight from 0 to 1024 that
 * rises toward the edge. It stores the finished rows through the destination's row store. White
 * border and shadow frame draw on a white card, shrink the picture onto it and sharpen the card
 * back into the picture. Drop shadow instead enlarges the picture. Bevel, DrawFrameLine and
 * DrawSheetShadow change pixels in place and skip pictures that are not 24-bit.
 */
#include "imaging/processing/frames.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/processing/conv_filter.h"
#include "imaging/processing/gaussian_blur.h"
#include "imaging/processing/parallel_rows.h"
#include "imaging/processing/pixel_effects.h"
#include "imaging/processing/pixel_rows.h"
#include "imaging/processing/raster.h"
#include "imaging/processing/row_store.h"

namespace lumora {
namespace {

// Callers keep t within 0..1024, so the int cast never changes it.
void BlendPixel(std::uint8_t* p, const std::uint8_t* frame, std::int64_t t) {
  for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(BlendChannel(p[c], frame[c], int(t)));
}

// One row of the rectangular frame: up to four blends, each on the previous result.
void RectangleRow(std::uint8_t* row, int y, int w, int h, int f, const std::uint8_t* frame) {
  // span is at least 1 because GradientFrame calls this only with f >= 2.
  const std::int64_t span = f - 1;
  // The weight falls linearly from 1024 on row 0 to 0 on row f-1; e.g. f = 5 gives rows 0..4 the
  // weights 1024, 768, 512, 256 and 0, while -1 means no blend.
  const std::int64_t tTop = y < f ? ((f - 1) - std::int64_t(y)) * 1024 / span : -1;
  // This mirrors the top edge: with f = 5 and h = 100, rows 96..99 get 256, 512, 768 and 1024.
  const std::int64_t tBottom = y > h - f ? (std::int64_t(f) + y - h) * 1024 / span : -1;
  for (int x = 0; x < w; ++x) {
    std::uint8_t* p = row + 3 * x;
    if (tTop >= 0) BlendPixel(p, frame, tTop);
    if (tBottom >= 0) BlendPixel(p, frame, tBottom);
    // Corner pixels are blended once by the row weight and again by the column weight, so they
    // move further toward the colour than either edge does.
    if (x < f) BlendPixel(p, frame, ((f - 1) - std::int64_t(x)) * 1024 / span);
    if (x > w - f) BlendPixel(p, frame, (std::int64_t(f) + x - w) * 1024 / span);
  }
}

// One row of the elliptical frame: the distance to the inscribed ellipse along the ray
// from the centre, each axis scaled by the other's radius.
void EllipseRow(std::uint8_t* row, int y, int w, int h, int f, const std::uint8_t* frame) {
  // a and b are the half-axes between the centres of the outer pixels; GradientFrame's w, h >= 3
  // keeps both at least 1.
  const double a = (w - 1) / 2.0, b = (h - 1) / 2.0;
  const double gy = y - b;
  for (int x = 0; x < w; ++x) {
    std::uint8_t* p = row + 3 * x;
    const double gx = x - a;
    double ex, ey;
    if (gx != 0) {
      // (ex, ey) is where the ray from the centre meets the ellipse: solving (ex/a)^2 + (ey/b)^2 =
      // 1 with ey = ex * gy / gx gives this, and ex then takes the sign of gx.
      ex = b / std::sqrt((b / a) * (b / a) + (gy / gx) * (gy / gx));
      if (gx < 0) ex = -ex;
      ey = ex * gy / gx;
    } else {
      ex = 0;
      ey = gy > 0 ? b : -b;
    }
    // A pixel beyond the ellipse on either axis lies outside it and takes the plain frame colour.
    if (std::fabs(gx) > std::fabs(ex) || std::fabs(gy) > std::fabs(ey)) {
      std::copy(frame, frame + 3, p);
      continue;
    }
    // On a circle (a = b) both scale factors are 1, so d is the Euclidean distance from the pixel
    // to the ellipse.
    const double d = std::sqrt((gx - ex) * (gx - ex) * (b / a) + (gy - ey) * (gy - ey) * (a / b));
    if (d >= f - 1) continue;
    // d = 0 gives 1024; with f = 5, d = 1 gives floor(3 * 1024 / 4) = 768.
    BlendPixel(p, frame, std::int64_t(std::floor(((f - 1) - d) * 1024 / (f - 1))));
  }
}

// Lightening by k: Trunc(c * k), 255 from 256 up; darkening: Trunc(c * k).
void Scale(std::uint8_t* p, double k) {
  // e.g. 200 * 1.55 = 310 is capped at 255, and 200 * 0.7 gives 140.
  for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(std::min(std::trunc(p[c] * k), 255.0));
}

// A white 24-bit picture.
void WhiteCard(TPixelGraphic& card, int w, int h) {
  card.Allocate(w, h, 3);
  card.SetFillColor(RGBColor(255, 255, 255));
  card.Clear();
}

// The sharpening that finishes the white border and the shadow frame: `image` becomes
// the card sharpened.
void SharpenInto(TPixelGraphic& image, const TPixelGraphic& card) {
  TConvFilter sharpen;
  sharpen.SetSharpen(dsTent, false, 0.75, 70);
  image.ApplyFilter(sharpen, card);
}

// A white strip with a blurred line, copied into the card at (x, y).
void ShadowStrip(TPixelGraphic& card, int x, int y, int w, int h, int lx0, int ly0, int lx1, int ly1, int pen,
                 TColor color, double sigma) {
  // A zero or negative size, e.g. a shadow size of 0, draws nothing.
  if (w <= 0 || h <= 0) return;
  TPixelGraphic strip;
  WhiteCard(strip, w, h);
  DrawLine(strip, lx0, ly0, lx1, ly1, pen, color);
  // Blurring the strip on its own keeps the blur off the rest of the card.
  GaussianBlur(strip, sigma);
  card.CopyRectFrom(x, y, strip, 0, 0, w, h);
}

}  // namespace

void GradientFrame(TPixelGraphic& dest, TFrameShape shape, int frameWidth, const TPixelGraphic& source,
                   TColor color) {
  // When dest is the source, the size is already right, and skipping the resize keeps the pixels.
  if (&dest != &source) {
    dest.SetWidth(source.Width());
    dest.SetHeight(source.Height());
  }
  const int w = dest.Width(), h = dest.Height();
  if (dest.GetEmpty() || source.GetEmpty() || w == 0 || h == 0) return;
  dest.FlushPendingDrawing();
  source.FlushPendingDrawing();
  // The colour is stored in B, G, R order to match the rows that toBGR produces.
  const std::uint8_t frame[3] = {std::uint8_t(GetBValue(color)), std::uint8_t(GetGValue(color)),
                                 std::uint8_t(GetRValue(color))};
  // This case also keeps f - 1 from being zero in RectangleRow and keeps the ellipse axes from
  // being zero.
  const bool plain = w < 3 || h < 3 || frameWidth < 2;
  const pixel_rows::TColorTableBGR table(source);
  const pixel_rows::TRowToBGR toBGR = pixel_rows::RowToBGRFor(source.BitCountNum());
  TColorRowStore store(dest);
  TUpdateScope update(dest);
  TProgressScope progress(dest);
  RunDestinationRows(dest, 0, h - 1, !store.Indexed(), 8.0 * w, [&]() {
    // Each returned lambda owns its own row buffer, captured by value, and reuses it for every row
    // it handles.
    return [&, row = std::vector<std::uint8_t>(3 * size_t(w))](int y) mutable {
      if (plain) {
        for (int x = 0; x < w; ++x) std::copy(frame, frame + 3, &row[3 * size_t(x)]);
      } else {
        toBGR(source.ScanLine(y), 0, w, table, row.data());
        if (shape == fsEllipse) EllipseRow(row.data(), y, w, h, frameWidth, frame);
        else RectangleRow(row.data(), y, w, h, frameWidth, frame);
      }
      store.StoreRow(y, 0, w, row.data(), nullptr);
    };
  });
  dest.Changed();
}

// e.g. width 500 gives 15; widths below 34 give 0, so Bevel changes nothing.
int EditorBevelDepth(int width) { return int(0.03 * width); }

void Bevel(TPixelGraphic& image, int depth) {
  if (image.BitCountNum() != 3 || image.GetEmpty()) return;
  image.FlushPendingDrawing();
  const int w = image.Width(), h = image.Height();
  // Rings beyond half the picture touch nothing.
  depth = std::min(depth, std::max(w, h));
  auto at = [&](int x, int y) { return image.ScanLine(y) + 3 * x; };
  for (int i = 0; i < depth; ++i) {
    // x = W - i lies outside in ring 0 (its write is dropped); inside, it is the right
    // edge of the ring before.
    for (int x = i; x <= w - i; ++x) {
      if (x >= w) continue;
      // Where ring i's top and bottom rows are the same row, its pixels are scaled by both 1.55
      // and 0.7.
      if (i < h) Scale(at(x, i), 1.55);
      if (h - i - 1 >= 0) Scale(at(x, h - i - 1), 0.7);
    }
    for (int y = i + 1; y <= h - i - 1; ++y) {
      if (i < w) Scale(at(i, y), 1.3);
      // The right edge skips rows h-i-2 and h-i-1 of each ring, and the left edge does not.
      if (y < h - i - 2 && w - i - 1 >= 0) Scale(at(w - i - 1, y), 0.8);
    }
  }
  image.Changed();
}

void WhiteBorder(TPixelGraphic& image) {
  MakeTrueColor(image);
  const int w = image.Width(), h = image.Height();
  if (image.GetEmpty() || w == 0 || h == 0) return;
  TPixelGraphic card;
  card.Allocate(w, h, 3);
  // The card is its own source, so it keeps its size and gets a 20-pixel white gradient frame;
  // FillRectangle then paints the area from 8 pixels in white.
  GradientFrame(card, fsRectangle, 20, card, RGBColor(255, 255, 255));
  FillRectangle(card, 8, 8, w - 8, h - 8, RGBColor(255, 255, 255));
  // The picture shrinks into the card 28 pixels in from each side, e.g. 200 x 100 becomes 144 x
  // 44; at 56 pixels or fewer in either dimension the card stays blank.
  if (w > 56 && h > 56) card.StretchCopy(28, 28, w - 56, h - 56, image, 0, 0, w, h);
  SharpenInto(image, card);
}

void ShadowFrame(TPixelGraphic& image, int penWidth, int shadowSize) {
  MakeTrueColor(image);
  const int w = image.Width(), h = image.Height(), s = shadowSize, half = s / 2;
  if (image.GetEmpty() || w == 0 || h == 0) return;
  TPixelGraphic card;
  WhiteCard(card, w, h);
  card.StretchMode = smPrecise;
  const TColor grey = RGBColor(128, 128, 128);
  // The right strip has a vertical grey line from y = half to h - s, and the bottom strip a
  // horizontal one from x = half to w - s; both are blurred with sigma 3.
  ShadowStrip(card, w - s, 0, s, h, 0, half, 0, h - s, penWidth, grey, 3);
  ShadowStrip(card, 0, h - s, w, s, half, 0, w - s, 0, penWidth, grey, 3);
  // e.g. 300 x 200 with s = 10 shrinks the picture to 290 x 190 at the top-left, leaving the
  // strips visible.
  if (w - s > 0 && h - s > 0) card.StretchCopy(0, 0, w - s, h - s, image, 0, 0, w, h);
  SharpenInto(image, card);
}

void DropShadow(TPixelGraphic& image) {
  MakeTrueColor(image);
  const int w = image.Width(), h = image.Height();
  // e.g. 800 x 600 gives s = 20, half = 10 and pen = 4; a long side under 40 gives s = 0, so both
  // strips are skipped and the card keeps the picture's size.
  const int s = int(0.025 * std::max(w, h)), half = s / 2, pen = s / 10 + 2;
  TPixelGraphic result;
  WhiteCard(result, w + s, h + s);
  const TColor black = RGBColor(0, 0, 0);
  // The blur's sigma equals the pen width.
  ShadowStrip(result, w, 0, s, h + s, 0, half, 0, h, pen, black, pen);
  ShadowStrip(result, 0, h, w + s, s, half, 0, w, 0, pen, black, pen);
  result.CopyRectFrom(0, 0, image, 0, 0, w, h);
  // The picture becomes the larger card, with the original at the top-left and the shadow in the
  // extra s pixels.
  image.Assign(&result);
}

void DrawFrameLine(TPixelGraphic& image, TColor color) {
  if (image.BitCountNum() != 3 || image.GetEmpty()) return;
  const int w = image.Width(), h = image.Height();
  // The edges are drawn through SetPixel; with a width or height of 1, the same column or row is
  // set twice.
  for (int x = 0; x < w; ++x) {
    image.SetPixel(x, 0, color);
    image.SetPixel(x, h - 1, color);
  }
  for (int y = 0; y < h; ++y) {
    image.SetPixel(0, y, color);
    image.SetPixel(w - 1, y, color);
  }
}

void DrawSheetShadow(TPixelGraphic& sheet, int x, int y, int w, int h) {
  if (sheet.BitCountNum() != 3 || sheet.GetEmpty()) return;
  sheet.FlushPendingDrawing();
  // Each band is dimmed to p/2 + (p/12) * e, so e = 0 halves the pixel, and p = 240 with e = 5
  // gives 120 + 100 = 220: the outer bands stay lighter.
  auto dim = [&](std::int64_t px, std::int64_t py, int e) {
    // Points off the sheet are skipped, so the rectangle may reach past its edges; 64-bit
    // coordinates keep x + w + e from overflowing.
    if (px < 0 || py < 0 || px >= sheet.Width() || py >= sheet.Height()) return;
    std::uint8_t* p = sheet.ScanLine(int(py)) + 3 * px;
    for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(p[c] / 2 + (p[c] / 12) * e);
  };
  for (int e = 0; e <= 5; ++e) {
    const std::int64_t row = std::int64_t(y) + h + e, column = std::int64_t(x) + w + e;
    for (std::int64_t px = std::int64_t(x) + 6; px <= column; ++px) dim(px, row, e);
    // The column stops one row short because the row loop has already dimmed (column, row).
    for (std::int64_t py = std::int64_t(y) + 6; py <= row - 1; ++py) dim(column, py, e);
  }
  sheet.Changed();
}

void ApplyGradientFrame(TPixelGraphic& image, const TGradientFrameParams& params) {
  MakeTrueColor(image);
  // The width is clamped by its table row, and any shape other than ellipse becomes a rectangle.
  const int width = int(ClampParam(kGradientFrameParams[1], params.FrameWidth));
  GradientFrame(image, params.Shape == fsEllipse ? fsEllipse : fsRectangle, width, image, params.Color);
}

void ApplyBevel(TPixelGraphic& image, const TBevelParams& params) {
  MakeTrueColor(image);
  const int depth = int(ClampParam(kBevelParams[0], params.Depth));
  // A clamped depth of 0 selects the editor's depth from the picture's width.
  Bevel(image, depth > 0 ? depth : EditorBevelDepth(image.Width()));
}

void ApplyWhiteBorder(TPixelGraphic& image) { WhiteBorder(image); }

void ApplyShadowFrame(TPixelGraphic& image, const TShadowFrameParams& params) {
  // Each value is clamped by its table row: the pen to 1..1000 and the shadow to 0..65535.
  ShadowFrame(image, int(ClampParam(kShadowFrameParams[0], params.PenWidth)),
              int(ClampParam(kShadowFrameParams[1], params.ShadowSize)));
}

void ApplyDropShadow(TPixelGraphic& image) { DropShadow(image); }

}  // namespace lumora
