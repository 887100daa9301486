// The pixel effects. Noise and spray draw random numbers in pixel order and so run on one
// thread; emboss, mosaic, fisheye and swirl compute rows that depend only on the picture
// before the effect, so their rows are shared between the cores with identical results.
#include "imaging/processing/pixel_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
  if (s < 0) i = n - ((-i) % n) - 1;
  else if (i >= n) i = i % n;
  a.i0 = i;
  a.i1 = i == n - 1 ? 0 : i + 1;
  return a;
}

// Dest pixel = Round(sum of the four weighted source pixels), per channel, in single
// precision.
inline void SampleInto(const TFastBMP& source, float sx, float sy, std::uint8_t* out) {
  const TAxisSample ax = WrapAxis(sx, source.Width), ay = WrapAxis(sy, source.Height);
  const std::uint8_t* p00 = source.Rows[size_t(ay.i0)] + 3 * ax.i0;
  const std::uint8_t* p10 = source.Rows[size_t(ay.i0)] + 3 * ax.i1;
  const std::uint8_t* p01 = source.Rows[size_t(ay.i1)] + 3 * ax.i0;
  const std::uint8_t* p11 = source.Rows[size_t(ay.i1)] + 3 * ax.i1;
  const float w00 = ax.w0 * ay.w0, w10 = ax.w1 * ay.w0, w01 = ax.w0 * ay.w1, w11 = ax.w1 * ay.w1;
  for (int c = 0; c < 3; ++c) {
    float sum = 0;
    sum += w00 * float(p00[c]);
    sum += w10 * float(p10[c]);
    sum += w01 * float(p01[c]);
    sum += w11 * float(p11[c]);
    out[c] = Clamp255(int(std::nearbyint(sum)));
  }
}

// Runs a row computer over the destination's rows on the cores. When source and
// destination are one picture the source is read from a copy taken first.
template <class RowFn>
void MapRows(const TFastBMP& source, TFastBMP& dest, double workPerPixel, RowFn rowFn) {
  if (dest.Width != source.Width || dest.Height != source.Height || dest.Width == 0 || dest.Height == 0) return;
  TPixelGraphic copy;
  const TFastBMP* from = &source;
  std::unique_ptr<TFastBMP> copyView;
  if (source.SameImage(dest)) {
    copy.Assign(&source.Image());
    copyView = std::make_unique<TFastBMP>(copy);
    from = copyView.get();
  }
  RunRanges(SplitRanges(dest.Height, workPerPixel * dest.Width), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) rowFn(*from, y, dest.Rows[size_t(y)]);
  });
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

void Fisheye(const TFastBMP& source, TFastBMP& dest, float amount) {
  const float cx = float(source.Width) * 0.5f, cy = float(source.Height) * 0.5f;
  const float radius = amount * float(dest.Width);
  MapRows(source, dest, 40, [=](const TFastBMP& from, int y, std::uint8_t* out) {
    const float dy = float(y) - cy;
    for (int x = 0; x < from.Width; ++x, out += 3) {
      const float dx = float(x) - cx;
      const float r = std::sqrt(dx * dx + dy * dy);
      float sx = cx, sy = cy;
      if (r != 0) {
        // At or beyond the radius the lens has no finite image: keep the pixel.
        if (!(r < radius)) {
          std::memcpy(out, from.Rows[size_t(y)] + 3 * x, 3);
          continue;
        }
        const float m = (1 / (1 - r / radius) - 1) * (radius * 0.5f);
        sx = cx + dx * m / r;
        sy = cy + dy * m / r;
        if (!(std::fabs(sx) < kSampleLimit && std::fabs(sy) < kSampleLimit)) {
          std::memcpy(out, from.Rows[size_t(y)] + 3 * x, 3);
          continue;
        }
      }
      SampleInto(from, sx, sy, out);
    }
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
  MapRows(source, dest, 60, [=](const TFastBMP& from, int y, std::uint8_t* out) {
    const float dy = float(y) - cy;
    for (int x = 0; x < from.Width; ++x, out += 3) {
      const float dx = float(x) - cx;
      const float r = std::sqrt(dx * dx + dy * dy);
      float sx = cx, sy = cy;
      if (r != 0) {
        float theta;
        if (dx == 0) {
          theta = dy > 0 ? kPi / 2 : -kPi / 2;
        } else {
          theta = std::atan(dy / dx);
          if (dx < 0) theta += kPi;
        }
        const float a = theta - r / famount + kPi / 2;
        sx = cx + r * std::cos(a);
        sy = cy + r * std::sin(a);
      }
      SampleInto(from, sx, sy, out);
    }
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
