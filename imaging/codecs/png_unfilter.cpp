// The filters run along the row one pixel after the other, since each pixel adds its
// left neighbour's result. The channels of a pixel are independent, so three- and
// four-byte pixels (8-bit RGB and RGBA, the bulk of real files) go through SSE2 one
// pixel at a time, all channels at once, in 16-bit lanes.
#include "imaging/codecs/png_unfilter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumora {
namespace {

int Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

void UnfilterScalar(int type, std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::size_t bpp) {
  switch (type) {
    case 1:
      for (std::size_t i = bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + row[i - bpp]);
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i) row[i] = std::uint8_t(row[i] + prior[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < bpp && i < n; ++i) row[i] = std::uint8_t(row[i] + (prior[i] >> 1));
      for (std::size_t i = bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + ((row[i - bpp] + prior[i]) >> 1));
      break;
    case 4:
      for (std::size_t i = 0; i < bpp && i < n; ++i) row[i] = std::uint8_t(row[i] + prior[i]);
      for (std::size_t i = bpp; i < n; ++i)
        row[i] = std::uint8_t(row[i] + Paeth(row[i - bpp], prior[i], prior[i - bpp]));
      break;
    default: break;
  }
}

#if defined(__SSE2__)
// One pixel of kBpp (3 or 4) bytes as 16-bit lanes, and back. The loads and stores
// touch exactly the pixel's bytes.
template <int kBpp>
__m128i LoadPixel(const std::uint8_t* p) {
  std::uint32_t v;
  if constexpr (kBpp == 4) {
    std::memcpy(&v, p, 4);
  } else {
    // Put together in a register: a 3-byte copy into memory read back as 4 bytes would
    // stall on store forwarding.
    std::uint16_t low;
    std::memcpy(&low, p, 2);
    v = low | std::uint32_t(p[2]) << 16;
  }
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}
template <int kBpp>
void StorePixel(std::uint8_t* p, __m128i v) {
  const std::uint32_t bytes = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
  std::memcpy(p, &bytes, kBpp);
}
__m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// Sub (1), Average (3) and Paeth (4) for pixels of kBpp bytes; sums modulo 256.
template <int kBpp, int kType>
void UnfilterPixels(std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
  const __m128i low = _mm_set1_epi16(0xFF);
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();  // left and upper left
  for (std::size_t i = 0; i + kBpp <= n; i += kBpp) {
    const __m128i x = LoadPixel<kBpp>(row + i);
    __m128i predicted;
    if constexpr (kType == 1) {
      predicted = a;
    } else if constexpr (kType == 3) {
      predicted = _mm_srli_epi16(_mm_add_epi16(a, LoadPixel<kBpp>(prior + i)), 1);
    } else {
      const __m128i b = LoadPixel<kBpp>(prior + i);
      const __m128i pa = Abs16(_mm_sub_epi16(b, c)), pb = Abs16(_mm_sub_epi16(a, c));
      const __m128i pc = Abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
      // a where pa <= pb and pa <= pc; else b where pb <= pc; else c.
      const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
      const __m128i notB = _mm_cmpgt_epi16(pb, pc);
      const __m128i bc = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
      predicted = _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bc));
      c = b;
    }
    a = _mm_and_si128(_mm_add_epi16(x, predicted), low);
    StorePixel<kBpp>(row + i, a);
  }
}

template <int kBpp>
void UnfilterPixels(int type, std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
  if (type == 1) UnfilterPixels<kBpp, 1>(row, prior, n);
  else if (type == 3) UnfilterPixels<kBpp, 3>(row, prior, n);
  else UnfilterPixels<kBpp, 4>(row, prior, n);
}
#endif

}  // namespace

bool UnfilterPngRow(int type, std::uint8_t* row, const std::uint8_t* prior, std::size_t rowBytes, int bpp) {
  if (type < 0 || type > 4) return false;
  if (type == 0 || rowBytes == 0) return true;
  const std::size_t step = static_cast<std::size_t>(bpp < 1 ? 1 : bpp);
  if (!prior) {
    // Against a row of zeros Up changes nothing, Average halves the left neighbour and
    // Paeth always predicts the left neighbour: Sub.
    if (type == 2) return true;
    if (type == 4) type = 1;
    if (type == 3) {
      for (std::size_t i = step; i < rowBytes; ++i) row[i] = std::uint8_t(row[i] + (row[i - step] >> 1));
      return true;
    }
  }
#if defined(__SSE2__)
  if (type != 2 && (step == 3 || step == 4) && rowBytes % step == 0) {
    if (step == 3) UnfilterPixels<3>(type, row, prior, rowBytes);
    else UnfilterPixels<4>(type, row, prior, rowBytes);
    return true;
  }
#endif
  UnfilterScalar(type, row, prior, rowBytes, step);
  return true;
}

}  // namespace lumora
