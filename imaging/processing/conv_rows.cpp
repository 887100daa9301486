// TConvFilter a row at a time. Columns whose whole kernel lies inside the source share
// the row's weight sum, so their channel sums are plain integer dot products (vector
// code where the processor has it) mapped through a table of results per weight sum;
// the columns near the left and right edges are summed cell by cell, skipping the cells
// outside, exactly as FilterPixel does. Rows of indexed sources are expanded once into
// colours and kept while the kernel needs them.
#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/conv_rows.h"
#include "imaging/processing/parallel_rows.h"
#include "imaging/processing/pixel_rows.h"

namespace lumora {
namespace {

// A kernel cell over the interior of one row: its weight and the source byte under the
// first interior channel.
struct TTap {
  const std::uint8_t* p;
  int w;
};

void DotProducts(const TTap* taps, size_t tapCount, size_t n, std::int32_t* out) {
  for (size_t k = 0; k < n; ++k) {
    std::int32_t sum = 0;
    for (size_t t = 0; t < tapCount; ++t) sum += taps[t].w * taps[t].p[k];
    out[k] = sum;
  }
}

// Sixteen channels at a time, every tap in turn; the sums are the integers above.
__attribute__((target("avx2"))) void DotProductsAvx2(const TTap* taps, size_t tapCount, size_t n, std::int32_t* out) {
  size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
    for (size_t t = 0; t < tapCount; ++t) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[t].p + k));
      const __m256i w = _mm256_set1_epi32(taps[t].w);
      lo = _mm256_add_epi32(lo, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(bytes), w));
      hi = _mm256_add_epi32(hi, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8)), w));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k + 8), hi);
  }
  for (; k < n; ++k) {
    std::int32_t sum = 0;
    for (size_t t = 0; t < tapCount; ++t) sum += taps[t].w * taps[t].p[k];
    out[k] = sum;
  }
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

class TConvRows : public TFilterRows {
 public:
  TConvRows(const TConvFilter& f, const TPixelGraphic& source)
      : source_(source),
        kw_(f.Width()),
        kh_(f.Height()),
        xOff_(f.XOffset),
        yOff_(f.YOffset),
        kernel_(f.Weights()),
        factor_(f.Factor),
        bias_(ConvBiasTerm(f.Bias)),
        sw_(source.Width()),
        sh_(source.Height()),
        table_(source),
        toBGR_(pixel_rows::RowToBGRFor(source.BitCountNum())),
        simd_(TransformSimdAllowed() && HasAvx2()) {
    std::int64_t negative = 0, positive = 0;
    for (int w : kernel_) (w < 0 ? negative : positive) += w;
    lowest_ = 255 * negative;
    highest_ = 255 * positive;
    // Interior sums are 32-bit integers; larger kernels go cell by cell in 64 bits.
    const bool narrow = highest_ - lowest_ <= INT32_MAX;
    firstInterior_ = narrow ? std::max<std::int64_t>(0, -std::int64_t(xOff_)) : sw_;
    lastInterior_ = std::min<std::int64_t>(sw_ - 1, std::int64_t(sw_) - kw_ - xOff_);
    const size_t rangeSize = size_t(highest_ - lowest_ + 1);
    useTables_ = narrow && (rangeSize <= 65536 || rangeSize * 8 <= 3 * size_t(sw_) * size_t(sh_));
    if (source.BitCountNum() != 3) {
      slots_.assign(size_t(kh_) + 1, {INT64_MIN, std::vector<std::uint8_t>(3 * size_t(sw_))});
    }
  }

  void Row(int y, std::uint8_t* out) override {
    rows_.clear();
    for (int i = 0; i < kh_; ++i) {
      const std::int64_t sy = std::int64_t(y) + i + yOff_;
      if (sy >= 0 && sy < sh_) rows_.push_back({i, SourceRow(int(sy), y)});
    }
    const std::int64_t first = firstInterior_, last = lastInterior_;
    for (std::int64_t x = 0; x < std::min<std::int64_t>(first, sw_); ++x) EdgePixel(int(x), out);
    for (std::int64_t x = std::max(first, last + 1); x < sw_; ++x) EdgePixel(int(x), out);
    if (first <= last) Interior(int(first), int(last), out);
  }

 private:
  struct TKernelRow {
    int i;
    const std::uint8_t* bgr;
  };
  struct TSlot {
    std::int64_t row;  // INT64_MIN: empty
    std::vector<std::uint8_t> bgr;
  };

  // Source row sy as colours: a 24-bit row itself, an indexed one expanded. One slot
  // more than the kernel has rows, so a slot outside the rows of output row y is free.
  const std::uint8_t* SourceRow(int sy, int y) {
    if (slots_.empty()) return source_.ScanLine(sy);
    const std::int64_t needFrom = std::int64_t(y) + yOff_, needTo = needFrom + kh_ - 1;
    TSlot* victim = nullptr;
    for (TSlot& s : slots_) {
      if (s.row == sy) return s.bgr.data();
      if (s.row < needFrom || s.row > needTo) victim = &s;
    }
    toBGR_(source_.ScanLine(sy), 0, sw_, table_, victim->bgr.data());
    victim->row = sy;
    return victim->bgr.data();
  }

  void EdgePixel(int x, std::uint8_t* out) {
    std::int64_t s = 0, sb = 0, sg = 0, sr = 0;
    for (const TKernelRow& row : rows_) {
      for (int j = 0; j < kw_; ++j) {
        const std::int64_t sx = std::int64_t(x) + j + xOff_;
        if (sx < 0 || sx >= sw_) continue;
        const std::int64_t w = kernel_[size_t(j + row.i * kw_)];
        const std::uint8_t* p = row.bgr + 3 * sx;
        s += w;
        sb += w * p[0];
        sg += w * p[1];
        sr += w * p[2];
      }
    }
    std::uint8_t* o = out + 3 * std::int64_t(x);
    o[0] = ConvChannel(factor_, bias_, sb, s);
    o[1] = ConvChannel(factor_, bias_, sg, s);
    o[2] = ConvChannel(factor_, bias_, sr, s);
  }

  void Interior(int first, int last, std::uint8_t* out) {
    taps_.clear();
    std::int64_t s = 0;
    for (const TKernelRow& row : rows_) {
      for (int j = 0; j < kw_; ++j) {
        const int w = kernel_[size_t(j + row.i * kw_)];
        s += w;
        if (w != 0) taps_.push_back({row.bgr + 3 * (std::int64_t(first) + j + xOff_), w});
      }
    }
    const size_t n = 3 * size_t(last - first + 1);
    sums_.resize(n);
    if (simd_) DotProductsAvx2(taps_.data(), taps_.size(), n, sums_.data());
    else DotProducts(taps_.data(), taps_.size(), n, sums_.data());
    std::uint8_t* o = out + 3 * std::int64_t(first);
    if (!useTables_) {
      for (size_t k = 0; k < n; ++k) o[k] = ConvChannel(factor_, bias_, sums_[k], s);
      return;
    }
    const std::uint8_t* table = TableFor(s) - lowest_;
    for (size_t k = 0; k < n; ++k) o[k] = table[sums_[k]];
  }

  // The channel of every possible sum, for the weight sum s.
  const std::uint8_t* TableFor(std::int64_t s) {
    std::vector<std::uint8_t>& table = tables_[s];
    if (table.empty()) {
      table.resize(size_t(highest_ - lowest_ + 1));
      for (std::int64_t v = lowest_; v <= highest_; ++v) table[size_t(v - lowest_)] = ConvChannel(factor_, bias_, v, s);
    }
    return table.data();
  }

  const TPixelGraphic& source_;
  const int kw_, kh_, xOff_, yOff_;
  const std::vector<int> kernel_;
  const double factor_, bias_;
  const int sw_, sh_;
  const pixel_rows::TColorTableBGR table_;
  const pixel_rows::TRowToBGR toBGR_;
  const bool simd_;
  std::int64_t lowest_ = 0, highest_ = 0;  // the range of any channel sum
  std::int64_t firstInterior_ = 0, lastInterior_ = -1;
  bool useTables_ = false;
  std::vector<TSlot> slots_;
  std::vector<TKernelRow> rows_;
  std::vector<TTap> taps_;
  std::vector<std::int32_t> sums_;
  std::map<std::int64_t, std::vector<std::uint8_t>> tables_;
};

}  // namespace

std::unique_ptr<TFilterRows> MakeConvRows(const TConvFilter& filter, const TPixelGraphic& source) {
  return std::make_unique<TConvRows>(filter, source);
}

}  // namespace lumora
