#pragma once
// The packed-pixel rule, written once: how many bytes a row of pixels takes, and where a
// 1, 4 or 8-bit index sits in it (the first pixel in the high bits of its byte). The
// pixel block stores its indexed rows this way, and so do BMP, ICO, PNG, PCX, TIFF and
// PBM rows, so codecs, transforms and widgets all read and write indices through here.
#include <cstdint>

namespace lumora {

// Bits per pixel of the pixel block's formats (TPixelGraphic::BitCountNum 0..3).
constexpr int BitsOfFormat(int bitCountNum) {
  constexpr int kBits[4] = {1, 4, 8, 24};
  return kBits[bitCountNum & 3];
}

// Bytes that hold `width` pixels of `bitCount` bits, unpadded.
constexpr int64_t PackedRowBytes(int64_t width, int bitCount) { return (bitCount * width + 7) / 8; }

// The same rounded up to whole 4-byte words: the row stride of the pixel block (and BMP).
constexpr int64_t RowStride(int64_t width, int bitCount) { return ((bitCount * width + 31) / 32) * 4; }

// The bit of pixel x in its byte of a 1-bit row.
constexpr std::uint8_t PackedBitMask(int x) { return std::uint8_t(0x80 >> (x & 7)); }

// The bits of a row's last byte that hold pixels, for `width` pixels of `bitCount` bits:
// the rest are padding. 0xFF when the pixels fill the byte.
constexpr std::uint8_t LastBytePixelMask(int64_t width, int bitCount) {
  const int used = int((width * bitCount) & 7);
  return used == 0 ? std::uint8_t(0xFF) : std::uint8_t(0xFF00 >> used);
}

// Clears the padding bits after the last pixel of an unpadded row (1 or 4 bits per
// pixel; a row of whole bytes is left as it is).
inline void ClearRowPadding(std::uint8_t* row, int64_t width, int bitCount) {
  const int64_t bytes = PackedRowBytes(width, bitCount);
  if (bytes > 0) row[bytes - 1] &= LastBytePixelMask(width, bitCount);
}

// Index of pixel x in a row of kBits (1, 4 or 8) bits per pixel.
template <int kBits>
inline std::uint32_t GetPackedIndex(const std::uint8_t* row, int x) {
  static_assert(kBits == 1 || kBits == 4 || kBits == 8);
  if constexpr (kBits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1u;
  else if constexpr (kBits == 4) return (x & 1) ? (row[x >> 1] & 0x0Fu) : std::uint32_t(row[x >> 1] >> 4);
  else return row[x];
}

// Stores an index as TPixelGraphic::SetPixel does: in 1-bit rows only 1 sets the bit, in
// 4-bit rows the low nibble is kept, in 8-bit rows the low byte.
template <int kBits>
inline void SetPackedIndex(std::uint8_t* row, int x, std::uint32_t value) {
  static_assert(kBits == 1 || kBits == 4 || kBits == 8);
  if constexpr (kBits == 1) {
    const std::uint8_t mask = PackedBitMask(x);
    if (value == 1) row[x >> 3] |= mask;
    else row[x >> 3] &= std::uint8_t(~mask);
  } else if constexpr (kBits == 4) {
    std::uint8_t& b = row[x >> 1];
    if (x & 1) b = std::uint8_t((b & 0xF0) | (value & 0x0F));
    else b = std::uint8_t((b & 0x0F) | ((value & 0x0F) << 4));
  } else {
    row[x] = std::uint8_t(value);
  }
}

// The same with the bits per pixel known at run time (anything but 1 and 4 reads bytes).
inline std::uint32_t PackedIndex(const std::uint8_t* row, int x, int bitCount) {
  switch (bitCount) {
    case 1: return GetPackedIndex<1>(row, x);
    case 4: return GetPackedIndex<4>(row, x);
    default: return GetPackedIndex<8>(row, x);
  }
}

inline void SetPackedIndex(std::uint8_t* row, int x, int bitCount, std::uint32_t value) {
  switch (bitCount) {
    case 1: SetPackedIndex<1>(row, x, value); break;
    case 4: SetPackedIndex<4>(row, x, value); break;
    default: SetPackedIndex<8>(row, x, value);
  }
}

}  // namespace lumora
