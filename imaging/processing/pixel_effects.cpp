// The pixel effects. Noise and spray draw random numbers in pixel order and so run on one
// thread; emboss, mosaic, fisheye and swirl compute rows that depend only on the picture
// before the effect, so their rows are shared between the cores with identical results.
#include "imaging/processing/pixel_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <vector>

#include "imaging/processing/parallel_rows.h"
#include "imaging/processing/program_random.h"

namespace lumora {
namespace {

inline std::uint8_t Clamp255(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }

// Pixels beyond this distance from the origin cannot be sampled (their integer column
// would not fit); fisheye treats such positions like those beyond its radius.
constexpr float kSampleLimit = 1073741824.0f;  // 2^30

// One axis of the bilinear sample with wrap-around: the two columns (or rows) and their
// weights. Trunc moves towards zero, so for negative positions the weights swap roles and
// the wrapped column is one lower, which together sample at s + n. Positions between -1
// and 0 wrap the same way (their Trunc is 0, not negative): left to the positive rule
// they would sample one pixel to the right of where they are.
struct TAxisSample {
  int i0, i1;
  float w0, w1;
};

inline TAxisSample WrapAxis(float s, int n) {
  int i = int(s);
  TAxisSample a;
  if (s >= 0) {
    const float f = s - float(i);
    a.w0 = 1 - f;
    a.w1 = f;
  } else {
    const float f = float(i) - s;
    a.w0 = f;
    a.w1 = 1 - f;
  }
  // The same as n - ((-i) mod n) - 1 and i mod n, without a division for positions
  // within one picture size of it.
  if (s < 0) i = -i < n ? n + i - 1 : n - ((-i) % n) - 1;
  else if (i >= n) i = i < 2 * n ? i - n : i % n;
  a.i0 = i;
  a.i1 = i == n - 1 ? 0 : i + 1;
  return a;
}

// The three channels of a pixel as the first three of four float lanes (the fourth is
// not used). With `Wide` the pixel is read as four bytes, for pixels that are not the
// last of their row (the byte after one is still in the picture's memory).
template <bool Wide>
inline __m128 PixelLanes(const std::uint8_t* p) {
  int bgr;
  if constexpr (Wide) std::memcpy(&bgr, p, 4);
  else bgr = p[0] | (p[1] << 8) | (p[2] << 16);
  const __m128i zero = _mm_setzero_si128();
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bgr), zero), zero));
}

template <bool Wide>
inline __m128 WeightedSum(const std::uint8_t* row0, const std::uint8_t* row1, const TAxisSample& ax,
                          const TAxisSample& ay) {
  const float w00 = ax.w0 * ay.w0, w10 = ax.w1 * ay.w0, w01 = ax.w0 * ay.w1, w11 = ax.w1 * ay.w1;
  __m128 sum = _mm_mul_ps(_mm_set1_ps(w00), PixelLanes<Wide>(row0 + 3 * ax.i0));
  sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w10), PixelLanes<Wide>(row0 + 3 * ax.i1)));
  sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w01), PixelLanes<Wide>(row1 + 3 * ax.i0)));
  return _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w11), PixelLanes<Wide>(row1 + 3 * ax.i1)));
}

// Dest pixel = Round(sum of the four weighted source pixels), per channel, in single
// precision: the channels side by side in the lanes of one register, each lane the same
// products and additions in the same order; the conversion rounds to nearest even (the
// processor's rounding mode, as std::nearbyint), the packing limits to 0..255.
// The two axes of a sample and its two source rows.
struct TSampleAt {
  TAxisSample ax, ay;
  const std::uint8_t* row0;
  const std::uint8_t* row1;
};

inline TSampleAt SampleAt(const TFastBMP& source, float sx, float sy) {
  TSampleAt at{WrapAxis(sx, source.Width), WrapAxis(sy, source.Height), nullptr, nullptr};
  at.row0 = source.Rows[size_t(at.ay.i0)];
  at.row1 = source.Rows[size_t(at.ay.i1)];
  return at;
}

__attribute__((always_inline)) inline void SampleInto(const TFastBMP& source, const TSampleAt& at, std::uint8_t* out) {
  const int last = source.Width - 1;
  const __m128 sum = at.ax.i0 != last && at.ax.i1 != last ? WeightedSum<true>(at.row0, at.row1, at.ax, at.ay)
                                                          : WeightedSum<false>(at.row0, at.row1, at.ax, at.ay);
  const __m128i ints = _mm_cvtps_epi32(sum);
  const int bgr = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(ints, ints), ints));
  out[0] = std::uint8_t(bgr);
  out[1] = std::uint8_t(bgr >> 8);
  out[2] = std::uint8_t(bgr >> 16);
}

// The sample positions of up to 64 pixels of a row; `keep` marks pixels that stay.
struct TRowPositions {
  static constexpr int kMax = 64;
  alignas(16) float sx[kMax + 3], sy[kMax + 3];
  bool keep[kMax];
};

// Runs a row computer (for columns x0..x1-1 of a row) over the destination on the cores. When source and
// destination are one picture the source is read from a copy taken first. With a progress handler on the
// destination picture the rows go in bands, each reported (step of the picture's height) on this thread;
// a handler that asks to abort stops after the band in hand.
template <class RowFn>
void MapRows(const TFastBMP& source, TFastBMP& dest, double workPerPixel, RowFn rowFn) {
  if (dest.Width != source.Width || dest.Height != source.Height || dest.Width == 0 || dest.Height == 0) return;
  TPixelGraphic copy;
  const TFastBMP* reading = &source;
  std::unique_ptr<TFastBMP> copyView;
  if (source.SameImage(dest)) {
    copy.Assign(&source.Image());
    copyView = std::make_unique<TFastBMP>(copy);
    reading = copyView.get();
  }
  // Blocks of 16 rows by 64 columns: the source pixels a block samples lie close
  // together, so they stay in the first-level cache while the block is computed.
  constexpr int kBlockWidth = TRowPositions::kMax;
  TPixelGraphic& image = dest.Image();
  const bool reporting = bool(image.OnProgress);
  const int h = dest.Height, bands = reporting ? std::min(h, 50) : 1;
  TProgressScope progress(image);
  for (int b = 0; b < bands; ++b) {
    const int from = int(std::int64_t(h) * b / bands), to = int(std::int64_t(h) * (b + 1) / bands);
    RunChunks(to - from, 16, workPerPixel * dest.Width, [&](int y0, int y1) {
      for (int x0 = 0; x0 < dest.Width; x0 += kBlockWidth) {
        const int x1 = std::min(dest.Width, x0 + kBlockWidth);
        for (int y = from + y0; y < from + y1; ++y) rowFn(*reading, y, x0, x1, dest.Rows[size_t(y)] + 3 * x0);
      }
    });
    if (reporting && progress.Step(to, h)) return;
  }
}

}  // namespace

void AddColorNoise(TFastBMP& buffer, int amount) {
  TProgramRandom& random = ProgramRandom();
  const int half = amount / 2;
  for (int y = 0; y < buffer.Height; ++y) {
    std::uint8_t* p = buffer.Rows[size_t(y)];
    for (int i = 0; i < 3 * buffer.Width; ++i) p[i] = Clamp255(p[i] + random.Random(amount) - half);
  }
}

void AddMonoNoise(TFastBMP& buffer, int amount) {
  TProgramRandom& random = ProgramRandom();
  const int half = amount / 2;
  for (int y = 0; y < buffer.Height; ++y) {
    std::uint8_t* p = buffer.Rows[size_t(y)];
    for (int x = 0; x < buffer.Width; ++x, p += 3) {
      const int d = random.Random(amount) - half;
      p[0] = Clamp255(p[0] + d);
      p[1] = Clamp255(p[1] + d);
      p[2] = Clamp255(p[2] + d);
    }
  }
}

void Spray(const TFastBMP& source, TFastBMP& dest, int amount) {
  const int w = dest.Width, h = dest.Height;
  if (w != source.Width || h != source.Height || w == 0 || h == 0) return;
  TPixelGraphic copy;
  std::unique_ptr<TFastBMP> copyView;
  const TFastBMP* from = &source;
  if (source.SameImage(dest)) {
    copy.Assign(&source.Image());
    copyView = std::make_unique<TFastBMP>(copy);
    from = copyView.get();
  }
  TProgramRandom& random = ProgramRandom();
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = dest.Rows[size_t(y)];
    for (int x = 0; x < w; ++x, out += 3) {
      const int r = random.Random(amount);
      const int sx = std::min(std::max(x + r - random.Random(2 * r), 0), w - 1);
      const int sy = std::min(std::max(y + r - random.Random(2 * r), 0), h - 1);
      std::memcpy(out, from->Rows[size_t(sy)] + 3 * sx, 3);
    }
  }
}

void Emboss(TFastBMP& buffer) {
  const int w = buffer.Width, h = buffer.Height;
  if (w == 0 || h == 0) return;
  // Each range works down its rows in place; the row below its last one belongs to the
  // next range, so its state before the effect is saved first.
  const auto ranges = SplitRanges(h, 2.0 * w);
  std::vector<std::vector<std::uint8_t>> below(ranges.size());
  for (size_t k = 0; k < ranges.size(); ++k) {
    const int next = std::min(ranges[k].second, h - 1);
    below[k].assign(buffer.Rows[size_t(next)], buffer.Rows[size_t(next)] + 3 * size_t(w));
  }
  RunRanges(ranges, [&](int y0, int y1) {
    size_t k = 0;
    while (ranges[k].first != y0) ++k;
    std::vector<std::uint8_t> ownCopy;
    for (int y = y0; y < y1; ++y) {
      std::uint8_t* p = buffer.Rows[size_t(y)];
      // The neighbour row as it was: the next row (not yet changed), the saved row below
      // the range, or for the last row a copy of itself.
      const std::uint8_t* q;
      if (y == h - 1) {
        ownCopy.assign(p, p + 3 * size_t(w));
        q = ownCopy.data();
      } else if (y == y1 - 1) {
        q = below[k].data();
      } else {
        q = buffer.Rows[size_t(y + 1)];
      }
      for (int x = 0; x < w; ++x) {
        const int nx = std::min(x + 1, w - 1);
        for (int c = 0; c < 3; ++c) p[3 * x + c] = std::uint8_t((p[3 * x + c] + (255 - q[3 * nx + c])) / 2);
      }
    }
  });
}

void Mosaic(TFastBMP& buffer, int xBlock, int yBlock) {
  const int w = buffer.Width, h = buffer.Height;
  if (xBlock < 1 || yBlock < 1 || w == 0 || h == 0) return;
  // Every block's sample is a pixel before the effect: take them all first.
  const int cols = (w + xBlock - 1) / xBlock, rows = (h + yBlock - 1) / yBlock;
  const int dx = xBlock / 2 + xBlock % 2, dy = yBlock / 2 + yBlock % 2;
  std::vector<std::uint8_t> samples(3 * size_t(cols) * size_t(rows));
  for (int by = 0; by < rows; ++by) {
    const int sy = std::min(std::int64_t(by) * yBlock + dy, std::int64_t(h - 1));
    for (int bx = 0; bx < cols; ++bx) {
      const int sx = int(std::min(std::int64_t(bx) * xBlock + dx, std::int64_t(w - 1)));
      std::memcpy(&samples[3 * (size_t(by) * size_t(cols) + size_t(bx))], buffer.Rows[size_t(sy)] + 3 * sx, 3);
    }
  }
  RunRanges(SplitRanges(h, w), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* sample = &samples[3 * size_t(y / yBlock) * size_t(cols)];
      std::uint8_t* p = buffer.Rows[size_t(y)];
      for (int x = 0; x < w; ++x) std::memcpy(p + 3 * x, sample + 3 * (x / xBlock), 3);
    }
  });
}

// The columns x..x+3 as floats minus the centre.
inline __m128 ColumnsFrom(int x, __m128 centre) {
  return _mm_sub_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3))), centre);
}

// Fills pixels xBegin.. of row y from the positions: first where every sample lies (and
// asking the cache for those pixels), then the samples, so the reads of many pixels are
// under way at once.
inline void SampleRow(const TFastBMP& from, int y, int xBegin, int n, const TRowPositions& at, std::uint8_t* out) {
  TSampleAt samples[TRowPositions::kMax];
  for (int k = 0; k < n; ++k) {
    if (at.keep[k]) continue;
    samples[k] = SampleAt(from, at.sx[k], at.sy[k]);
    _mm_prefetch(reinterpret_cast<const char*>(samples[k].row0 + 3 * samples[k].ax.i0), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(samples[k].row1 + 3 * samples[k].ax.i0), _MM_HINT_T0);
  }
  const std::uint8_t* own = from.Rows[size_t(y)] + 3 * xBegin;
  for (int k = 0; k < n; ++k, out += 3) {
    if (at.keep[k]) std::memcpy(out, own + 3 * k, 3);
    else SampleInto(from, samples[k], out);
  }
}

// The row computers below work out the sample positions of four pixels at a time in the
// lanes of a register (each lane the same single-precision operations in the same order
// as for one pixel, so the same values), then decide pixel by pixel.
void Fisheye(const TFastBMP& source, TFastBMP& dest, float amount) {
  const float cx = float(source.Width) * 0.5f, cy = float(source.Height) * 0.5f;
  const float radius = amount * float(dest.Width);
  MapRows(source, dest, 40, [=](const TFastBMP& from, int y, int xBegin, int xEnd, std::uint8_t* out) {
    const float dy = float(y) - cy;
    const __m128 vdy = _mm_set1_ps(dy), dy2 = _mm_mul_ps(vdy, vdy), vcx = _mm_set1_ps(cx), vcy = _mm_set1_ps(cy);
    const __m128 vradius = _mm_set1_ps(radius), one = _mm_set1_ps(1), half = _mm_set1_ps(radius * 0.5f);
    TRowPositions at;
    alignas(16) float rs[TRowPositions::kMax + 3];
    const int n = xEnd - xBegin;
    for (int k = 0; k < n; k += 4) {
      const __m128 dx = ColumnsFrom(xBegin + k, vcx);
      const __m128 r = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dy2));
      const __m128 m = _mm_mul_ps(_mm_sub_ps(_mm_div_ps(one, _mm_sub_ps(one, _mm_div_ps(r, vradius))), one), half);
      _mm_store_ps(rs + k, r);
      _mm_store_ps(at.sx + k, _mm_add_ps(vcx, _mm_div_ps(_mm_mul_ps(dx, m), r)));
      _mm_store_ps(at.sy + k, _mm_add_ps(vcy, _mm_div_ps(_mm_mul_ps(vdy, m), r)));
    }
    for (int k = 0; k < n; ++k) {
      if (rs[k] == 0) {
        at.sx[k] = cx;
        at.sy[k] = cy;
        at.keep[k] = false;
      } else {
        // At or beyond the radius the lens has no finite image: keep the pixel.
        at.keep[k] = !(rs[k] < radius) || !(std::fabs(at.sx[k]) < kSampleLimit && std::fabs(at.sy[k]) < kSampleLimit);
      }
    }
    SampleRow(from, y, xBegin, n, at, out);
  });
}

void Swirl(const TFastBMP& source, TFastBMP& dest, int amount) {
  if (amount == 0) {
    dest.CopyFrom(source);
    return;
  }
  constexpr float kPi = 3.14159265358979323846f;
  const float cx = float(source.Width - 1) * 0.5f, cy = float(source.Height - 1) * 0.5f;
  const float famount = float(amount);
  MapRows(source, dest, 60, [=](const TFastBMP& from, int y, int xBegin, int xEnd, std::uint8_t* out) {
    const float dy = float(y) - cy;
    const __m128 vdy = _mm_set1_ps(dy), dy2 = _mm_mul_ps(vdy, vdy), vcx = _mm_set1_ps(cx);
    const __m128 vamount = _mm_set1_ps(famount);
    TRowPositions at;
    alignas(16) float dxs[TRowPositions::kMax + 3], rs[TRowPositions::kMax + 3];
    alignas(16) float quotients[TRowPositions::kMax + 3], turns[TRowPositions::kMax + 3];
    const int n = xEnd - xBegin;
    for (int k = 0; k < n; k += 4) {
      const __m128 dx = ColumnsFrom(xBegin + k, vcx);
      const __m128 r = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dy2));
      _mm_store_ps(dxs + k, dx);
      _mm_store_ps(rs + k, r);
      _mm_store_ps(quotients + k, _mm_div_ps(vdy, dx));
      _mm_store_ps(turns + k, _mm_div_ps(r, vamount));
    }
    for (int k = 0; k < n; ++k) {
      at.keep[k] = false;
      at.sx[k] = cx;
      at.sy[k] = cy;
      if (rs[k] == 0) continue;
      float theta;
      if (dxs[k] == 0) {
        theta = dy > 0 ? kPi / 2 : -kPi / 2;
      } else {
        theta = std::atan(quotients[k]);
        if (dxs[k] < 0) theta += kPi;
      }
      const float a = theta - turns[k] + kPi / 2;
      at.sx[k] = cx + rs[k] * std::cos(a);
      at.sy[k] = cy + rs[k] * std::sin(a);
    }
    SampleRow(from, y, xBegin, n, at, out);
  });
}

void MakeTrueColor(TPixelGraphic& image) {
  if (image.BitCountNum() == 3) return;
  TPixelGraphic copy;
  copy.Allocate(image.Width(), image.Height(), 3);
  copy.CopyRectFrom(0, 0, image, 0, 0, image.Width(), image.Height());
  image.Assign(&copy);
}

namespace {

int Whole(const TFilterParam& p, double v) { return int(ClampParam(p, v)); }

// A second buffer for the effects that read one picture and write another.
template <class Fn>
void IntoCopy(TPixelGraphic& image, Fn fn) {
  MakeTrueColor(image);
  TPixelGraphic source;
  source.Assign(&image);
  TFastBMP from(source), to(image);
  fn(from, to);
  image.Changed();
}

}  // namespace

void ApplyColorNoise(TPixelGraphic& image, const TNoiseParams& params) {
  MakeTrueColor(image);
  TFastBMP buffer(image);
  AddColorNoise(buffer, Whole(kNoiseParams[0], params.Amount));
  image.Changed();
}

void ApplyMonoNoise(TPixelGraphic& image, const TNoiseParams& params) {
  MakeTrueColor(image);
  TFastBMP buffer(image);
  AddMonoNoise(buffer, Whole(kNoiseParams[0], params.Amount));
  image.Changed();
}

void ApplySpray(TPixelGraphic& image, const TSprayParams& params) {
  IntoCopy(image, [&](const TFastBMP& from, TFastBMP& to) { Spray(from, to, Whole(kSprayParams[0], params.Amount)); });
}

void ApplyEmboss(TPixelGraphic& image) {
  MakeTrueColor(image);
  TFastBMP buffer(image);
  Emboss(buffer);
  image.Changed();
}

void ApplyMosaic(TPixelGraphic& image, const TMosaicParams& params) {
  MakeTrueColor(image);
  TFastBMP buffer(image);
  Mosaic(buffer, Whole(kMosaicParams[0], params.XBlock), Whole(kMosaicParams[1], params.YBlock));
  image.Changed();
}

void ApplyFisheye(TPixelGraphic& image, const TFisheyeParams& params) {
  const float amount = float(ClampParam(kFisheyeParams[0], params.Amount));
  IntoCopy(image, [&](const TFastBMP& from, TFastBMP& to) { Fisheye(from, to, amount); });
}

void ApplySwirl(TPixelGraphic& image, const TSwirlParams& params) {
  IntoCopy(image, [&](const TFastBMP& from, TFastBMP& to) { Swirl(from, to, Whole(kSwirlParams[0], params.Amount)); });
}

}  // namespace lumora
