// The Gaussian blur, computed a row at a time: each output value is the sum over
// k = -R..R of w[k] * p[k] accumulated in double precision in that order, as the literal
// loop does; the loops run across the pixels of a row (so the compiler can use vector
// instructions) and rows go to both cores. Horizontally a row is first widened with its
// repeated edge pixels, so both passes are the same "add w times a row" loop.
#include "imaging/processing/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <vector>

#include "imaging/processing/effect_texts.h"
#include "imaging/processing/parallel_rows.h"
#include "imaging/processing/pixel_effects.h"

namespace lumora {
namespace {

constexpr float kTailMass = 1.0f / 510;

// acc[i] += w * src[i]: two operations per value in double precision, never contracted.
template <class T>
void AddScaledPortable(double* acc, const T* src, double w, size_t n) {
  for (size_t i = 0; i < n; ++i) acc[i] += w * double(src[i]);
}

// The same with four values per instruction: a multiply, then an add (no fused form).
__attribute__((target("avx2"))) void AddScaledAvx2(double* acc, const std::uint8_t* src, double w, size_t n) {
  const __m256d weight = _mm256_set1_pd(w);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::int64_t eight;
    std::memcpy(&eight, src + i, 8);
    const __m128i bytes = _mm_cvtsi64_si128(eight);
    const __m256i ints = _mm256_cvtepu8_epi32(bytes);
    const __m256d lo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(ints));
    const __m256d hi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(ints, 1));
    _mm256_storeu_pd(acc + i, _mm256_add_pd(_mm256_loadu_pd(acc + i), _mm256_mul_pd(weight, lo)));
    _mm256_storeu_pd(acc + i + 4, _mm256_add_pd(_mm256_loadu_pd(acc + i + 4), _mm256_mul_pd(weight, hi)));
  }
  for (; i < n; ++i) acc[i] += w * double(src[i]);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

using TAddScaled = void (*)(double*, const std::uint8_t*, double, size_t);

TAddScaled AddScaledFor() {
  return TransformSimdAllowed() && HasAvx2() ? AddScaledAvx2 : AddScaledPortable<std::uint8_t>;
}

// Trunc for 0 <= v < 255, 255 from 255 up, 0 below 0.
inline std::uint8_t Truncated(double v) {
  if (v >= 255) return 255;
  if (v < 0) return 0;
  return std::uint8_t(v);
}

void StoreTruncated(const double* acc, std::uint8_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = Truncated(acc[i]);
}

// Values of a row are summed a tile at a time so the sums stay in the first-level cache
// while every tap adds to them.
constexpr size_t kTile = 1024;

// Runs rows 0..count-1 in bands so that progress can be reported between them.
void RunBands(int count, double workPerRow, int percentFrom, const TBlurProgress& progress,
              const std::function<void(int from, int to)>& work) {
  const int bands = progress ? std::min(count, 50) : 1;
  for (int b = 0; b < bands; ++b) {
    const int from = int(std::int64_t(count) * b / bands), to = int(std::int64_t(count) * (b + 1) / bands);
    auto ranges = SplitRanges(to - from, workPerRow);
    for (auto& r : ranges) r = {r.first + from, r.second + from};
    RunRanges(ranges, work);
    if (progress) progress(percentFrom + int(std::int64_t(to) * 50 / count));
  }
}

}  // namespace

TGaussianKernel MakeGaussianKernel(double sigma) {
  TGaussianKernel k;
  constexpr int n = TGaussianKernel::kMaxRadius;
  if (!(sigma > 0)) {
    k.Weights[n] = 1;
    return k;
  }
  float sum = 0;
  for (int i = -n; i <= n; ++i) {
    const double q = i / sigma;
    k.Weights[size_t(n + i)] = float(std::exp(-(q * q) / 2));
    sum += k.Weights[size_t(n + i)];
  }
  for (float& w : k.Weights) w /= sum;
  int radius = n;
  float tail = 0;
  while (tail < kTailMass && radius > 1) {
    tail += 2 * k.Weights[size_t(n + radius)];
    --radius;
  }
  sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += k.Weights[size_t(n + i)];
  for (int i = -n; i <= n; ++i) {
    float& w = k.Weights[size_t(n + i)];
    w = i >= -radius && i <= radius ? w / sum : 0;
  }
  k.Radius = radius;
  return k;
}

void GaussianBlur(TPixelGraphic& image, double sigma, const TBlurProgress& progress) {
  if (image.BitCountNum() != 3) throw EPGEffect(std::string(effect_texts::kGaussianNot24Bit));
  image.FlushPendingDrawing();
  const int w = image.Width(), h = image.Height();
  if (image.GetEmpty() || w == 0 || h == 0) return;
  const TGaussianKernel kernel = MakeGaussianKernel(sigma);
  const int radius = kernel.Radius;
  const size_t values = 3 * size_t(w);
  const TAddScaled addScaled = AddScaledFor();
  const double taps = 2.0 * radius + 1;

  // Where every tap of a window sees the same value p, the sum is the same sequence of
  // operations for every such window: look it up.
  std::array<std::uint8_t, 256> uniform{};
  for (int p = 0; p < 256; ++p) {
    double v = 0;
    for (int k = -radius; k <= radius; ++k) v += double(kernel.Weight(k)) * double(p);
    uniform[size_t(p)] = Truncated(v);
  }
  // Sums values [from, to) of a row from the rows the taps see, a tile at a time.
  auto sumRange = [&](double* acc, size_t from, size_t to, auto tapRow, std::uint8_t* out) {
    for (size_t t = from; t < to; t += kTile) {
      const size_t n = std::min(kTile, to - t);
      std::fill_n(acc, n, 0.0);
      for (int k = -radius; k <= radius; ++k) addScaled(acc, tapRow(k) + t, double(kernel.Weight(k)), n);
      StoreTruncated(acc, out + t, n);
    }
  };

  // Horizontal pass into a copy of the rows: sample x - k of a row widened by R repeated
  // pixels on both sides starts at offset 3 * (R - k).
  std::vector<std::uint8_t> across(values * size_t(h));
  RunBands(h, taps * double(w), 0, progress, [&](int y0, int y1) {
    std::vector<std::uint8_t> wide(3 * (size_t(w) + 2 * size_t(radius)));
    std::vector<double> acc(std::min(kTile, values));
    std::vector<int> runEnd(static_cast<size_t>(w));
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* row = image.ScanLine(y);
      std::uint8_t* out = &across[values * size_t(y)];
      for (int i = 0; i < radius; ++i) {
        std::memcpy(&wide[3 * size_t(i)], row, 3);
        std::memcpy(&wide[3 * (size_t(radius) + size_t(w) + size_t(i))], row + 3 * (w - 1), 3);
      }
      std::memcpy(&wide[3 * size_t(radius)], row, values);
      // The last column of the run of equal pixels each column is in.
      runEnd[size_t(w - 1)] = w - 1;
      for (int x = w - 2; x >= 0; --x)
        runEnd[size_t(x)] = std::memcmp(row + 3 * x, row + 3 * x + 3, 3) == 0 ? runEnd[size_t(x + 1)] : x;
      auto tapRow = [&](int k) { return &wide[3 * size_t(radius - k)]; };
      int x = 0;
      while (x < w) {
        auto flat = [&](int at) { return runEnd[size_t(std::max(at - radius, 0))] >= std::min(at + radius, w - 1); };
        const int begin = x;
        if (flat(x)) {
          for (; x < w && flat(x); ++x)
            for (int c = 0; c < 3; ++c) out[3 * x + c] = uniform[row[3 * x + c]];
        } else {
          while (x < w && !flat(x)) ++x;
          sumRange(acc.data(), 3 * size_t(begin), 3 * size_t(x), tapRow, out);
        }
      }
    }
  });

  // The first row of the run of equal rows each row is in.
  std::vector<int> runStart(size_t(h), 0);
  for (int y = 1; y < h; ++y)
    runStart[size_t(y)] =
        std::memcmp(&across[values * size_t(y)], &across[values * size_t(y - 1)], values) == 0 ? runStart[size_t(y - 1)]
                                                                                                : y;

  // Vertical pass back into the picture: row y takes rows y - k, clamped to the picture.
  RunBands(h, taps * double(w), 50, progress, [&](int y0, int y1) {
    std::vector<double> acc(std::min(kTile, values));
    for (int y = y0; y < y1; ++y) {
      std::uint8_t* out = image.ScanLine(y);
      if (runStart[size_t(std::min(y + radius, h - 1))] <= std::max(y - radius, 0)) {
        const std::uint8_t* same = &across[values * size_t(y)];
        for (size_t i = 0; i < values; ++i) out[i] = uniform[same[i]];
        continue;
      }
      auto tapRow = [&](int k) { return &across[values * size_t(std::clamp(y - k, 0, h - 1))]; };
      sumRange(acc.data(), 0, values, tapRow, out);
    }
  });
}

void ApplyGaussianBlur(TPixelGraphic& image, const TGaussianParams& params) {
  MakeTrueColor(image);
  GaussianBlur(image, ClampParam(kGaussianParams[0], params.Sigma));
  image.Changed();
}

}  // namespace lumora
