/*
 * Each effect walks the picture row by row, left to right, reading and writing single pixels. The
 * noise and spray effects draw from the caller's TProgramRandom in that fixed pixel order, so a
 * generator in a given state always gives the same picture. Clamp, Channel and FromBGR convert
 * between TColor and a three-entry channel array in blue, green, red order. Fisheye and Swirl map
 * each destination pixel back to a source position and read it through WrapSample, while Mosaic
 * and the blur change the picture they read.
 */
#pragma once
// Literal versions of the pixel effects, the Gaussian blur and the gradient frame, pixel
// by pixel through GetPixel/SetPixel exactly as the rules read, for proving the row-wise
// and multi-threaded library versions identical. Deliberately slow and plain; shared by
// the tests and the benchmarks. Pictures are 24-bit.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/gaussian_blur.h"
#include "imaging/processing/program_random.h"

namespace lumora::reference {

// Clamp keeps a channel in 0..255, so 260 becomes 255 and -3 becomes 0.
inline int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// Index 0 is blue, 1 green and 2 red, the same order FromBGR reads from its array.
inline int Channel(TColor c, int k) { return k == 0 ? GetBValue(c) : k == 1 ? GetGValue(c) : GetRValue(c); }
inline TColor FromBGR(const int bgr[3]) { return RGBColor(bgr[2], bgr[1], bgr[0]); }

// Each pixel takes three draws, for blue, green and red in that order, and subtracting amount / 2
// centres every offset on zero.
inline void AddColorNoise(TPixelGraphic& image, int amount, TProgramRandom& random) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const TColor c = image.GetPixel(x, y);
      int bgr[3];
      for (int k = 0; k < 3; ++k) bgr[k] = Clamp(Channel(c, k) + random.Random(amount) - amount / 2);
      image.SetPixel(x, y, FromBGR(bgr));
    }
}

// One draw per pixel is added to all three channels, so a grey pixel stays grey except where
// clamping cuts a channel.
inline void AddMonoNoise(TPixelGraphic& image, int amount, TProgramRandom& random) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const TColor c = image.GetPixel(x, y);
      const int d = random.Random(amount) - amount / 2;
      image.SetPixel(x, y, RGBColor(Clamp(GetRValue(c) + d), Clamp(GetGValue(c) + d), Clamp(GetBValue(c) + d)));
    }
}

// Each pixel draws r first, then an x offset, then a y offset. For example, r = 3 with Random(6)
// giving 1 shifts x by 3 - 1 = +2. Positions off the picture clamp to the nearest edge, and dest
// is written at every coordinate of source.
inline void Spray(const TPixelGraphic& source, TPixelGraphic& dest, int amount, TProgramRandom& random) {
  const int w = source.Width(), h = source.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int r = random.Random(amount);
      const int sx = std::min(std::max(x + r - random.Random(2 * r), 0), w - 1);
      const int sy = std::min(std::max(y + r - random.Random(2 * r), 0), h - 1);
      dest.SetPixel(x, y, source.GetPixel(sx, sy));
    }
}

inline void Emboss(TPixelGraphic& image) {
  TPixelGraphic before;
  // Every read comes from this copy, taken before any pixel is written.
  before.Assign(&image);
  const int w = image.Width(), h = image.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // q is the lower-right neighbour, clamped at the edges, so the last row and column compare
      // with the pixel beside or below, and the corner pixel compares with itself.
      const TColor p = before.GetPixel(x, y), q = before.GetPixel(std::min(x + 1, w - 1), std::min(y + 1, h - 1));
      int bgr[3];
      // The pixel is averaged with its neighbour's inverse, so a flat area gives (v + 255 - v) / 2
      // = 127 in every channel.
      for (int k = 0; k < 3; ++k) bgr[k] = (Channel(p, k) + (255 - Channel(q, k))) / 2;
      image.SetPixel(x, y, FromBGR(bgr));
    }
}

// Block by block, each block's sample read just before the block is filled.
inline void Mosaic(TPixelGraphic& image, int xBlock, int yBlock) {
  // Blocks smaller than one pixel leave the picture unchanged.
  if (xBlock < 1 || yBlock < 1) return;
  const int w = image.Width(), h = image.Height();
  for (int rowStart = 0; rowStart < h; rowStart += yBlock)
    for (int colStart = 0; colStart < w; colStart += xBlock) {
      // The sample sits ceil(xBlock / 2) past the block start, so a block of 5 uses offset 3 and a
      // block of 4 uses offset 2. A block cut off by the edge clamps its sample, e.g. w = 10,
      // colStart = 8, xBlock = 4 gives 10, which clamps to 9.
      const int sx = std::min(colStart + xBlock / 2 + xBlock % 2, w - 1);
      const int sy = std::min(rowStart + yBlock / 2 + yBlock % 2, h - 1);
      const TColor c = image.GetPixel(sx, sy);
      for (int y = rowStart; y < std::min(rowStart + yBlock, h); ++y)
        for (int x = colStart; x < std::min(colStart + xBlock, w); ++x) image.SetPixel(x, y, c);
    }
}

// Bilinear sample with wrap-around, in single precision.
inline TColor WrapSample(const TPixelGraphic& source, float sx, float sy) {
  const int w = source.Width(), h = source.Height();
  // int() truncates toward zero, so for negative positions ix is the integer above sx: sx = -1.25
  // gives ix = -1.
  int ix = int(sx), iy = int(sy);
  float wx0, wx1, wy0, wy1;
  if (sx >= 0) {
    wx1 = sx - float(ix);
    wx0 = 1 - wx1;
  } else {
    // For negative sx the weights swap sides. sx = -0.25 gives wx0 = 0.25 and wx1 = 0.75, and ix
    // then wraps to w - 1 with ix1 = 0. That samples the point w - 0.25, which is 0.25 from column
    // w - 1.
    wx0 = float(ix) - sx;
    wx1 = 1 - wx0;
  }
  if (sy >= 0) {
    wy1 = sy - float(iy);
    wy0 = 1 - wy1;
  } else {
    wy0 = float(iy) - sy;
    wy1 = 1 - wy0;
  }
  // Negative positions wrap, also those between -1 and 0 (Trunc 0).
  if (sx < 0) ix = w - ((-ix) % w) - 1;
  else if (ix >= w) ix = ix % w;
  // Rows wrap just as columns do.
  if (sy < 0) iy = h - ((-iy) % h) - 1;
  else if (iy >= h) iy = iy % h;
  // On the last column or row, the second sample wraps around to index 0.
  const int ix1 = ix == w - 1 ? 0 : ix + 1, iy1 = iy == h - 1 ? 0 : iy + 1;
  const TColor p00 = source.GetPixel(ix, iy), p10 = source.GetPixel(ix1, iy);
  const TColor p01 = source.GetPixel(ix, iy1), p11 = source.GetPixel(ix1, iy1);
  int bgr[3];
  for (int k = 0; k < 3; ++k) {
    float sum = 0;
    sum += (wx0 * wy0) * float(Channel(p00, k));
    sum += (wx1 * wy0) * float(Channel(p10, k));
    sum += (wx0 * wy1) * float(Channel(p01, k));
    sum += (wx1 * wy1) * float(Channel(p11, k));
    // nearbyint rounds in the current rounding mode, which by default sends halves to even.
    bgr[k] = Clamp(int(std::nearbyint(sum)));
  }
  return FromBGR(bgr);
}

inline void Fisheye(const TPixelGraphic& source, TPixelGraphic& dest, float amount) {
  const float cx = float(source.Width()) * 0.5f, cy = float(source.Height()) * 0.5f;
  // The radius scales with the destination's width, not the source's.
  const float radius = amount * float(dest.Width());
  for (int y = 0; y < dest.Height(); ++y)
    for (int x = 0; x < dest.Width(); ++x) {
      const float dx = float(x) - cx, dy = float(y) - cy;
      const float r = std::sqrt(dx * dx + dy * dy);
      float sx = cx, sy = cy;
      if (r != 0) {
        // This also catches a radius of zero or less, in which case every pixel off the centre
        // keeps its own colour. In that case source is read at dest's coordinates.
        if (!(r < radius)) {  // no finite image: the pixel stays
          dest.SetPixel(x, y, source.GetPixel(x, y));
          continue;
        }
        // m grows without bound as r nears the radius. With radius 100, r = 50 gives m = 50 (same
        // place), r = 75 gives m = 150 and r = 25 gives about 16.7.
        const float m = (1 / (1 - r / radius) - 1) * (radius * 0.5f);
        sx = cx + dx * m / r;
        sy = cy + dy * m / r;
        // Positions beyond this bound are not sampled, and the pixel keeps its own colour before
        // WrapSample would convert them to int.
        if (!(std::fabs(sx) < 1073741824.0f && std::fabs(sy) < 1073741824.0f)) {
          dest.SetPixel(x, y, source.GetPixel(x, y));
          continue;
        }
      }
      dest.SetPixel(x, y, WrapSample(source, sx, sy));
    }
}

inline void Swirl(const TPixelGraphic& source, TPixelGraphic& dest, int amount) {
  const float pi = 3.14159265358979323846f;
  // The centre lies between pixel centres, at (size - 1) / 2, unlike Fisheye's size / 2.
  const float cx = float(source.Width() - 1) * 0.5f, cy = float(source.Height() - 1) * 0.5f;
  for (int y = 0; y < dest.Height(); ++y)
    for (int x = 0; x < dest.Width(); ++x) {
      if (amount == 0) {
        dest.SetPixel(x, y, source.GetPixel(x, y));
        continue;
      }
      const float dx = float(x) - cx, dy = float(y) - cy;
      const float r = std::sqrt(dx * dx + dy * dy);
      float sx = cx, sy = cy;
      if (r != 0) {
        float theta;
        // When dx is 0, atan(dy / dx) cannot be used, so the pixel lies straight up or down.
        if (dx == 0) theta = dy > 0 ? pi / 2 : -pi / 2;
        else theta = std::atan(dy / dx) + (dx < 0 ? pi : 0.0f);
        // The angle falls by one radian for every `amount` pixels of distance, and adding pi/2
        // turns every sample a quarter turn. With amount = 10, a pixel at r = 10 reads from theta
        // + pi/2 - 1.
        const float a = theta - r / float(amount) + pi / 2;
        sx = cx + r * std::cos(a);
        sy = cy + r * std::sin(a);
      }
      dest.SetPixel(x, y, WrapSample(source, sx, sy));
    }
}

// Rows then columns, one pixel at a time, sums in double over k = -R..R.
inline void GaussianBlur(TPixelGraphic& image, double sigma) {
  const TGaussianKernel kernel = MakeGaussianKernel(sigma);
  const int w = image.Width(), h = image.Height(), radius = kernel.Radius;
  // After clamping, the sum is truncated, so 254.9 becomes 254.
  auto out = [](double v) { return v >= 255 ? 255 : v < 0 ? 0 : int(v); };
  std::vector<TColor> line;
  for (int y = 0; y < h; ++y) {
    // Each row is blurred into line and written back only once the whole row is done, so every
    // pixel reads unblurred neighbours. The column pass then reads the row-blurred picture.
    line.assign(size_t(w), 0);
    for (int x = 0; x < w; ++x) {
      int bgr[3];
      for (int c = 0; c < 3; ++c) {
        double v = 0;
        for (int k = -radius; k <= radius; ++k)
          v += double(kernel.Weight(k)) * Channel(image.GetPixel(std::min(std::max(x - k, 0), w - 1), y), c);
        bgr[c] = out(v);
      }
      line[size_t(x)] = FromBGR(bgr);
    }
    for (int x = 0; x < w; ++x) image.SetPixel(x, y, line[size_t(x)]);
  }
  for (int x = 0; x < w; ++x) {
    line.assign(size_t(h), 0);
    for (int y = 0; y < h; ++y) {
      int bgr[3];
      for (int c = 0; c < 3; ++c) {
        double v = 0;
        for (int k = -radius; k <= radius; ++k)
          v += double(kernel.Weight(k)) * Channel(image.GetPixel(x, std::min(std::max(y - k, 0), h - 1)), c);
        bgr[c] = out(v);
      }
      line[size_t(y)] = FromBGR(bgr);
    }
    for (int y = 0; y < h; ++y) image.SetPixel(x, y, line[size_t(y)]);
  }
}

// t is in 1024ths: 0 keeps c and 1024 gives f. At t = 512, channels 100 and 201 give (51200 +
// 102912) / 1024 = 150.
inline TColor Blend(TColor c, TColor f, int t) {
  auto b = [&](int cc, int ff) { return (cc * (1024 - t) + ff * t) / 1024; };
  return RGBColor(b(GetRValue(c), GetRValue(f)), b(GetGValue(c), GetGValue(f)), b(GetBValue(c), GetBValue(f)));
}

// The gradient frame into a 24-bit destination of the source's size.
inline void GradientFrame(TPixelGraphic& dest, int shape, int f, const TPixelGraphic& source, TColor color) {
  const int w = source.Width(), h = source.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TColor c = source.GetRGBPixel(x, y);
      // Pictures under 3 pixels in either direction, or frame widths under 2, are filled entirely
      // with the colour.
      if (w < 3 || h < 3 || f < 2) {
        c = color;
      } else if (shape == 0) {
        // Shape 0 ramps linearly along each edge. With f = 5, row 0 gets t = 4 * 1024 / 4 = 1024,
        // row 3 gets 256 and row 4 is untouched. Corners are blended twice in turn.
        if (y < f) c = Blend(c, color, ((f - 1) - y) * 1024 / (f - 1));
        if (y > h - f) c = Blend(c, color, (f + y - h) * 1024 / (f - 1));
        if (x < f) c = Blend(c, color, ((f - 1) - x) * 1024 / (f - 1));
        if (x > w - f) c = Blend(c, color, (f + x - w) * 1024 / (f - 1));
      } else {
        // a and b are the semi-axes through the pixel centres, and (ex, ey) is where the ray from
        // the centre through the pixel meets the ellipse.
        const double a = (w - 1) / 2.0, b = (h - 1) / 2.0, gx = x - a, gy = y - b;
        double ex = 0, ey = gy > 0 ? b : -b;
        if (gx != 0) {
          // Putting y = x * gy / gx into x²/a² + y²/b² = 1 gives x = b / sqrt((b/a)² + (gy/gx)²).
          ex = (gx > 0 ? 1 : -1) * b / std::sqrt((b / a) * (b / a) + (gy / gx) * (gy / gx));
          ey = ex * gy / gx;
        }
        // Pixels beyond the ellipse take the full colour.
        if (std::fabs(gx) > std::fabs(ex) || std::fabs(gy) > std::fabs(ey)) {
          c = color;
        } else {
          // d is the distance to the ellipse point, with x scaled by sqrt(b/a) and y by sqrt(a/b).
          // The blend falls from full at the ellipse to nothing at d = f - 1.
          const double d = std::sqrt((gx - ex) * (gx - ex) * (b / a) + (gy - ey) * (gy - ey) * (a / b));
          if (d < f - 1) c = Blend(c, color, int(std::floor(((f - 1) - d) * 1024 / (f - 1))));
        }
      }
      dest.SetPixel(x, y, c);
    }
}

}  // namespace lumora::reference
