/*
 * Red-eye reduction and the radial adjustment. ReduceRedEye blackens reddish pixels of a 24-bit
 * area inside its inscribed circle, and ApplyRedEye cuts that area from the picture, reduces it
 * and copies it back. RadialAdjust builds a 24-bit copy in which each pixel is a bilinear sample
 * taken at a radius rescaled by a cubic polynomial, with the rows spread over RunDestinationRows.
 * ApplyRadialAdjust clamps the coefficients and replaces the picture with that copy.
 */
#include "imaging/processing/retouch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "imaging/processing/effect_names.h"
#include "imaging/processing/parallel_rows.h"
#include "imaging/processing/pixel_effects.h"

namespace lumora {

// Amount 20 gives Red 80, Green 120, Blue 120; higher amounts lower the red bar and raise the
// others, so more pixels match.
TRedEyeThresholds RedEyeThresholds(int amount) { return {100 - amount, 100 + amount, 100 + amount}; }

void ReduceRedEye(TPixelGraphic& area, const TRedEyeThresholds& t) {
  if (area.BitCountNum() != 3 || area.GetEmpty()) return;
  area.FlushPendingDrawing();
  const int w = area.Width(), h = area.Height();
  const int cx = w / 2, cy = h / 2;
  // The radius is half the smaller side: a 5 x 3 area has centre (2, 1) and radius 1, so pixel (0,
  // 1) with dx -2 is skipped. 64-bit values keep the squares from overflowing.
  const std::int64_t a = w < h ? w / 2 : h / 2;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = area.ScanLine(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const std::int64_t dx = x - cx, dy = y - cy;
      // sqrt(dx^2 + dy^2) <= a, in whole numbers.
      if (dx * dx + dy * dy > a * a) continue;
      // p[2], p[1] and p[0] are the red, green and blue bytes of the pixel.
      if (p[2] > t.Red && p[1] < t.Green && p[0] < t.Blue) p[0] = p[1] = p[2] = 0;
    }
  }
  area.Changed();
}

void ApplyRedEye(TPixelGraphic& image, const TRedEyeParams& params) {
  // Making the picture 24-bit first gives the area and the picture the same format for both
  // rectangle copies.
  MakeTrueColor(image);
  const int x0 = std::max(params.X, 0), y0 = std::max(params.Y, 0);
  // The 64-bit sum cannot overflow for any int X and Width; X -10 with Width 30 on a 100-wide
  // picture gives columns 0..19.
  const int x1 = int(std::min<std::int64_t>(std::int64_t(params.X) + params.Width, image.Width()));
  const int y1 = int(std::min<std::int64_t>(std::int64_t(params.Y) + params.Height, image.Height()));
  if (x1 <= x0 || y1 <= y0) return;
  TPixelGraphic area;
  area.Allocate(x1 - x0, y1 - y0, 3);
  area.CopyRectFrom(0, 0, image, x0, y0, x1 - x0, y1 - y0);
  // The amount is clamped to the slider's -50..80 before the thresholds are made.
  ReduceRedEye(area, RedEyeThresholds(int(ClampParam(kRedEyeParams[0], params.Amount))));
  image.CopyRectFrom(x0, y0, area, 0, 0, x1 - x0, y1 - y0);
}

namespace {

// The angle of (dx, dy) in 0..2 pi, with the axes decided exactly.
double Angle(int dx, int dy) {
  constexpr double pi = std::numbers::pi;
  // Axes are settled before atan so that dx 0 never divides. The quadrant steps move atan's
  // -pi/2..pi/2 into 0..2 pi: dx -1, dy -1 gives pi/4 + pi, and dx 1, dy -1 gives -pi/4 + 2 pi.
  if (dx == 0) return dy == 0 ? 0 : dy > 0 ? pi / 2 : 3 * pi / 2;
  if (dy == 0) return dx > 0 ? 0 : pi;
  double phi = std::atan(double(dy) / double(dx));
  if (dx > 0 && dy < 0) phi += 2 * pi;
  if (dx < 0) phi += pi;
  return phi;
}

// Beyond this a sample position is outside any picture (and its Trunc would not fit).
constexpr double kFarOutside = 1e9;

}  // namespace

void RadialAdjust(TPixelGraphic& dest, const TPixelGraphic& source, const TRadialParams& params) {
  const int w = source.Width(), h = source.Height();
  // At width 1 the centre column cx is 0, and rn divides by cx.
  if (w < 2) throw EPGEffect(std::string(effect_texts::kRadialTooNarrow));
  // The source is copied to 24 bits, and its fill colour read, before dest is allocated, so every
  // later read comes from the copy as BGR triples whatever the source format.
  TPixelGraphic from;
  from.Allocate(w, h, 3);
  from.CopyRectFrom(0, 0, source, 0, 0, w, h);
  const TColor fill = source.FillColorAsColor();
  const std::uint8_t fillBGR[3] = {std::uint8_t(GetBValue(fill)), std::uint8_t(GetGValue(fill)),
                                   std::uint8_t(GetRValue(fill))};
  dest.Allocate(w, h, 3);
  const int cx = w / 2, cy = h / 2;
  const double a = params.Outer, b = params.Middle, c = params.Inner, d = params.Scaling;
  auto pixel = [&](std::int64_t x, std::int64_t y) -> const std::uint8_t* {
    // Any position outside the copy reads the fill colour, so bilinear neighbours past the border
    // blend towards it.
    if (x < 0 || y < 0 || x >= w || y >= h) return fillBGR;
    return from.ScanLine(int(y)) + 3 * x;
  };
  TProgressScope progressScope(dest);
  RunDestinationRows(dest, 0, h - 1, true, 80.0 * w, [&]() {
    return [&](int y) {
      std::uint8_t* out = dest.ScanLine(y);
      for (int x = 0; x < w; ++x, out += 3) {
        const int dx = x - cx, dy = y - cy;
        const double phi = Angle(dx, dy);
        // rn is measured in half-widths on both axes. With the defaults a -0.02 and d 1 and width
        // 200, pixel x 199 on the centre row has rn 0.99 and rs about 97.08, so it samples at
        // about x 197.08, nearer the centre.
        const double rn = std::sqrt(double(dx) * dx + double(dy) * dy) / cx;
        const double rs = cx * rn * (a * rn * rn * rn + b * rn * rn + c * rn + d);
        const double sx = cx + rs * std::cos(phi), sy = cy + rs * std::sin(phi);
        // The negated comparison also sends NaN to the fill colour.
        if (!(std::fabs(sx) < kFarOutside && std::fabs(sy) < kFarOutside)) {
          std::copy(fillBGR, fillBGR + 3, out);
          continue;
        }
        const std::int64_t ix = std::int64_t(sx), iy = std::int64_t(sy);
        // When the sample lands in the pixel's own cell, the pixel is copied unchanged and the
        // fractional offset is dropped; the centre pixel, with rs 0, always takes this path.
        if (ix == x && iy == y) {
          std::copy(pixel(x, y), pixel(x, y) + 3, out);
          continue;
        }
        const double fx = sx - double(ix), fy = sy - double(iy);
        const std::uint8_t* p00 = pixel(ix, iy);
        const std::uint8_t* p10 = pixel(ix + 1, iy);
        const std::uint8_t* p01 = pixel(ix, iy + 1);
        const std::uint8_t* p11 = pixel(ix + 1, iy + 1);
        for (int ch = 0; ch < 3; ++ch) {
          // The four neighbours are weighted by the fractional offsets; the sum is rounded and
          // clamped to a byte.
          const double v = (1 - fx) * (1 - fy) * p00[ch] + fx * (1 - fy) * p10[ch] + (1 - fx) * fy * p01[ch] +
                           fx * fy * p11[ch];
          out[ch] = std::uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0));
        }
      }
    };
  });
  dest.Changed();
}

void ApplyRadialAdjust(TPixelGraphic& image, const TRadialParams& params) {
  TRadialParams p;
  // Each coefficient is clamped to its parameter's range before use.
  p.Outer = ClampParam(kRadialParams[0], params.Outer);
  p.Middle = ClampParam(kRadialParams[1], params.Middle);
  p.Inner = ClampParam(kRadialParams[2], params.Inner);
  p.Scaling = ClampParam(kRadialParams[3], params.Scaling);
  TPixelGraphic result;
  RadialAdjust(result, image, p);
  image.Assign(&result);
}

}  // namespace lumora
