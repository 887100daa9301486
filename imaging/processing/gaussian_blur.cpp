// The Gaussian blur, computed a row at a time: each output value is the sum over
// k = -R..R of w[k] * p[k] accumulated in double precision in that order, as the literal
// loop does. Both passes read rows of doubles (a row widened by its repeated edge pixels
// horizontally; a ring of rows, a strip of columns at a time, vertically), so every tap
// is one load and the loops run across the pixels of a row. Pieces of rows (first pass)
// and strips of columns (second pass) go to the cores as they become free.
//
// Where the weights allow it the sums are exact: every weight is a float, i.e. a whole
// multiple of its last mantissa bit. When all of them are whole multiples of 2^-44 and
// they add up to less than 2, every product w * p (p <= 255) and every partial sum is a
// whole multiple of 2^-44 below 2^9, so it has at most 53 significant bits and double
// precision holds it exactly: each addition is exact and the total is the same in any
// order, fused multiply-add included. Then the vector code may use fused multiply-adds;
// otherwise it keeps the literal multiply-then-add in the literal order.
#include "imaging/processing/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <vector>

#include "imaging/processing/effect_names.h"
#include "imaging/processing/parallel_rows.h"
#include "imaging/processing/pixel_effects.h"

namespace lumora {
namespace {

constexpr float kTailMass = 1.0f / 510;

// Trunc for 0 <= v < 255, 255 from 255 up, 0 below 0.
inline std::uint8_t Truncated(double v) {
  if (v >= 255) return 255;
  if (v < 0) return 0;
  return std::uint8_t(v);
}

// out[i] = Truncated(sum over j of weights[j] * src[j][i]) for i in [from, to), summed in
// the order of j, a multiply then an add.
using TSumTaps = void (*)(const double* const* src, int taps, const double* weights, size_t from, size_t to,
                          std::uint8_t* out);

void SumTapsPortable(const double* const* src, int taps, const double* weights, size_t from, size_t to,
                     std::uint8_t* out) {
  for (size_t i = from; i < to; ++i) {
    double v = 0;
    for (int j = 0; j < taps; ++j) v += weights[j] * src[j][i];
    out[i] = Truncated(v);
  }
}

// Thirty-two values at a time in eight registers of four doubles (a tap's weight is
// loaded once for all of them); the last few as the portable loop does. With `Fused` each tap is one fused multiply-add (only
// for weights whose sums are exact, see above).
template <bool Fused>
__attribute__((target("avx2,fma"), always_inline)) inline __m256d Tap(__m256d acc, __m256d w, const double* s) {
  if constexpr (Fused) return _mm256_fmadd_pd(w, _mm256_loadu_pd(s), acc);
  else return _mm256_add_pd(acc, _mm256_mul_pd(w, _mm256_loadu_pd(s)));
}

// The sums are never negative: limit to 255, truncate, pack sixteen to bytes.
__attribute__((target("avx2"), always_inline)) inline void Store16(__m256d a0, __m256d a1, __m256d a2, __m256d a3,
                                                                  std::uint8_t* out) {
  const __m256d top = _mm256_set1_pd(255);
  const __m128i i0 = _mm256_cvttpd_epi32(_mm256_min_pd(a0, top)), i1 = _mm256_cvttpd_epi32(_mm256_min_pd(a1, top));
  const __m128i i2 = _mm256_cvttpd_epi32(_mm256_min_pd(a2, top)), i3 = _mm256_cvttpd_epi32(_mm256_min_pd(a3, top));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(_mm_packs_epi32(i0, i1), _mm_packs_epi32(i2, i3)));
}

template <bool Fused>
__attribute__((target("avx2,fma"))) void SumTapsAvx2(const double* const* src, int taps, const double* weights,
                                                     size_t from, size_t to, std::uint8_t* out) {
  size_t i = from;
  for (; i + 32 <= to; i += 32) {
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    for (int j = 0; j < taps; ++j) {
      const __m256d w = _mm256_broadcast_sd(&weights[j]);
      const double* s = src[j] + i;
      a0 = Tap<Fused>(a0, w, s);
      a1 = Tap<Fused>(a1, w, s + 4);
      a2 = Tap<Fused>(a2, w, s + 8);
      a3 = Tap<Fused>(a3, w, s + 12);
      a4 = Tap<Fused>(a4, w, s + 16);
      a5 = Tap<Fused>(a5, w, s + 20);
      a6 = Tap<Fused>(a6, w, s + 24);
      a7 = Tap<Fused>(a7, w, s + 28);
    }
    Store16(a0, a1, a2, a3, out + i);
    Store16(a4, a5, a6, a7, out + i + 16);
  }
  // The portable loop keeps the literal order, which gives the same sums as fused
  // multiply-adds where those are allowed. The compiler turns this call into a jump
  // without clearing the upper halves of the vector registers; left set they slow every
  // later non-VEX instruction on this thread (libm, the SSE code of other effects).
  _mm256_zeroupper();
  SumTapsPortable(src, taps, weights, i, to, out);
}

bool HasAvx2Fma() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}

}  // namespace

bool GaussianSumsAreExact(const TGaussianKernel& kernel) {
  double sum = 0;
  for (int k = -kernel.Radius; k <= kernel.Radius; ++k) {
    const double scaled = std::ldexp(double(kernel.Weight(k)), 44);
    if (scaled != std::floor(scaled)) return false;
    sum += double(kernel.Weight(k));
  }
  return sum < 2;
}

namespace {

TSumTaps SumTapsFor(const TGaussianKernel& kernel) {
  if (!TransformSimdAllowed() || !HasAvx2Fma()) return SumTapsPortable;
  return GaussianSumsAreExact(kernel) ? SumTapsAvx2<true> : SumTapsAvx2<false>;
}

void ToDoublesPortable(const std::uint8_t* from, double* to, size_t n) {
  for (size_t i = 0; i < n; ++i) to[i] = from[i];
}

__attribute__((target("avx2"))) void ToDoublesAvx2(const std::uint8_t* from, double* to, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::int64_t eight;
    std::memcpy(&eight, from + i, 8);
    const __m256i ints = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(eight));
    _mm256_storeu_pd(to + i, _mm256_cvtepi32_pd(_mm256_castsi256_si128(ints)));
    _mm256_storeu_pd(to + i + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(ints, 1)));
  }
  ToDoublesPortable(from + i, to + i, n - i);
}

using TToDoubles = void (*)(const std::uint8_t* from, double* to, size_t n);

// Columns of the vertical pass are summed a strip (at most this many values) at a time,
// so that the ring of rows the taps read stays in the second-level cache.
constexpr size_t kStrip = 1024;

// Where a blur reports its progress: the caller's percent function and the picture's
// progress events, whose handler may ask to stop.
struct TBlurReport {
  TPixelGraphic& image;
  const TBlurProgress& progress;
  bool Wanted() const { return progress || image.OnProgress; }
  // True when the picture's handler asked to stop.
  bool Step(int percent) const {
    if (progress) progress(percent);
    return image.Progress(percent, 100);
  }
};

// Runs rows 0..count-1 in bands so that progress can be reported between them, each band
// in pieces of `chunk` rows shared out to the cores as they become free. False when the
// picture's handler asked to stop (after a whole band).
bool RunBands(int count, int chunk, double workPerRow, int percentFrom, const TBlurReport& report,
              const std::function<void(int from, int to)>& work) {
  const int bands = report.Wanted() ? std::min(count, 50) : 1;
  for (int b = 0; b < bands; ++b) {
    const int from = int(std::int64_t(count) * b / bands), to = int(std::int64_t(count) * (b + 1) / bands);
    RunChunks(to - from, chunk, workPerRow, [&](int a, int b) { work(a + from, b + from); });
    if (report.Wanted() && report.Step(percentFrom + int(std::int64_t(to) * 50 / count))) return false;
  }
  return true;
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
  const TBlurReport report{image, progress};
  TProgressScope scope(image);
  const TGaussianKernel kernel = MakeGaussianKernel(sigma);
  const int radius = kernel.Radius, taps = 2 * radius + 1;
  const size_t values = 3 * size_t(w);
  const TSumTaps sumTaps = SumTapsFor(kernel);
  const TToDoubles toDoubles = sumTaps == SumTapsPortable ? ToDoublesPortable : ToDoublesAvx2;
  // weights[j] is the weight of k = j - R.
  std::vector<double> weights(static_cast<size_t>(taps));
  for (int k = -radius; k <= radius; ++k) weights[size_t(k + radius)] = double(kernel.Weight(k));

  // Where every tap of a window sees the same value p, the sum is the same sequence of
  // operations for every such window: look it up.
  std::array<std::uint8_t, 256> uniform{};
  for (int p = 0; p < 256; ++p) {
    double v = 0;
    for (int k = -radius; k <= radius; ++k) v += double(kernel.Weight(k)) * double(p);
    uniform[size_t(p)] = Truncated(v);
  }

  // Horizontal pass, each row in place: sample x - k of a copy of the row widened by R
  // repeated pixels on both sides starts at offset 3 * (R - k).
  const bool horizontalDone = RunBands(h, 64, taps * double(w), 0, report, [&](int y0, int y1) {
    std::vector<std::uint8_t> wide(3 * (size_t(w) + 2 * size_t(radius)));
    std::vector<double> wideValues(wide.size());
    std::vector<const double*> src(static_cast<size_t>(taps));
    for (int k = -radius; k <= radius; ++k) src[size_t(k + radius)] = &wideValues[3 * size_t(radius - k)];
    const std::uint8_t* row = &wide[3 * size_t(radius)];  // the row as it was
    for (int y = y0; y < y1; ++y) {
      std::uint8_t* out = image.ScanLine(y);
      for (int i = 0; i < radius; ++i) {
        std::memcpy(&wide[3 * size_t(i)], out, 3);
        std::memcpy(&wide[3 * (size_t(radius) + size_t(w) + size_t(i))], out + 3 * (w - 1), 3);
      }
      std::memcpy(&wide[3 * size_t(radius)], out, values);
      // A window is one value only inside a run of at least R + 1 equal pixels (the
      // window clamped to the row), and such a run holds two columns a multiple of
      // s = (R + 1) / 2 apart: only around those are runs looked for. Columns in flat
      // windows take the uniform table, the others are summed (both give the same
      // bytes; the table is only quicker).
      auto same = [&](int a, int b) { return std::memcmp(row + 3 * a, row + 3 * b, 3) == 0; };
      const int step = std::max(1, (radius + 1) / 2);
      bool converted = false;
      auto sum = [&](int from, int to) {
        if (from >= to) return;
        if (!converted) toDoubles(wide.data(), wideValues.data(), wide.size());
        converted = true;
        sumTaps(src.data(), taps, weights.data(), 3 * size_t(from), 3 * size_t(to), out);
      };
      int done = 0, scanned = 0;
      for (int at = 0; at + step < w; at += step) {
        if (at < scanned || !same(at, at + step)) continue;
        int first = at, last = at;
        while (first > 0 && same(first - 1, first)) --first;
        while (last + 1 < w && same(last, last + 1)) ++last;
        scanned = last + 1;
        // Flat: max(x - R, 0) >= first and min(x + R, w - 1) <= last.
        const int flatFrom = first == 0 ? 0 : first + radius, flatTo = last == w - 1 ? w - 1 : last - radius;
        if (flatFrom > flatTo) continue;
        sum(done, flatFrom);
        for (int i = 3 * flatFrom; i < 3 * (flatTo + 1); ++i) out[i] = uniform[row[i]];
        done = flatTo + 1;
      }
      sum(done, w);
    }
  });

  if (!horizontalDone) return;

  // The first row of the run of equal rows each row is in.
  std::vector<int> runStart(size_t(h), 0);
  for (int y = 1; y < h; ++y)
    runStart[size_t(y)] =
        std::memcmp(image.ScanLine(y), image.ScanLine(y - 1), values) == 0 ? runStart[size_t(y - 1)] : y;

  // Vertical pass, in place too, a strip of columns at a time from the top row to the
  // bottom one (the strips go to the cores): row y takes rows y - k, clamped to the
  // picture, from a ring of rows kept as doubles where row j sits at slot (j + R) mod
  // (2R + 1). Row y + R enters the ring before row y is overwritten, so the ring always
  // holds the rows as the first pass left them.
  const size_t strip = std::clamp<size_t>((values / 8 + 31) / 32 * 32, 64, kStrip);
  const int strips = int((values + strip - 1) / strip);
  RunBands(strips, 1, taps * double(strip) * h / 3, 50, report, [&](int s0, int s1) {
    // Rows start on cache lines, so no load of four doubles straddles two.
    std::vector<double> ringStore(size_t(taps) * strip + 8);
    double* ring = ringStore.data() + (8 - (reinterpret_cast<std::uintptr_t>(ringStore.data()) / 8) % 8) % 8;
    std::vector<const double*> src(static_cast<size_t>(taps));
    auto slot = [&](int y) { return &ring[size_t((y + radius) % taps) * strip]; };
    for (size_t from = size_t(s0) * strip; from < std::min(values, size_t(s1) * strip); from += strip) {
      const size_t n = std::min(strip, values - from);
      auto load = [&](int y) { toDoubles(image.ScanLine(std::clamp(y, 0, h - 1)) + from, slot(y), n); };
      for (int y = -radius; y < radius; ++y) load(y);
      for (int y = 0; y < h; ++y) {
        load(y + radius);
        std::uint8_t* out = image.ScanLine(y) + from;
        if (runStart[size_t(std::min(y + radius, h - 1))] <= std::max(y - radius, 0)) {
          for (size_t i = 0; i < n; ++i) out[i] = uniform[out[i]];
          continue;
        }
        for (int k = -radius; k <= radius; ++k) src[size_t(k + radius)] = slot(y - k);
        sumTaps(src.data(), taps, weights.data(), 0, n, out);
      }
    }
  });
}

void ApplyGaussianBlur(TPixelGraphic& image, const TGaussianParams& params) {
  MakeTrueColor(image);
  GaussianBlur(image, ClampParam(kGaussianParams[0], params.Sigma));
  image.Changed();
}

}  // namespace lumora
