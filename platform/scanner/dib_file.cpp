/*
 * Builds packed DIB blocks from pictures and writes such blocks out as BMP files. PackDib puts a
 * 40-byte info header, a colour table of four bytes per entry and the pixel block into one shared
 * byte vector. TWAIN_WriteImageToBmp derives the sizes again from that header, bounds them by the
 * block, prefixes the 14-byte file header and streams the result through WriteFileSafely.
 */
#include "platform/scanner/dib_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "imaging/core/pg_types.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"

namespace lumora::twain {

namespace {

constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kBiRgb = 0;

// Little-endian read with no bounds check; the writer only reads offsets below 40, which its size
// check at the start covers.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

void Put16(std::uint8_t* to, std::uint32_t value) {
  to[0] = std::uint8_t(value);
  to[1] = std::uint8_t(value >> 8);
}

void Put32(std::uint8_t* to, std::uint32_t value) {
  Put16(to, value);
  Put16(to + 2, value >> 16);
}

bool ValidBitCount(std::int64_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

TDibHandle PackDib(const TPixelGraphic& picture) {
  if (picture.GetEmpty()) return nullptr;
  const std::vector<TColor> table = picture.ColorTable();
  const std::size_t imageSize = std::size_t(picture.ImageByteSize());
  // The vector is zero-filled, so the header fields not written below (resolution, important
  // colours) stay 0.
  auto dib = std::make_shared<std::vector<std::uint8_t>>(kInfoHeaderSize + 4 * table.size() + imageSize);
  std::uint8_t* h = dib->data();
  Put32(h, kInfoHeaderSize);
  Put32(h + 4, std::uint32_t(picture.Width()));
  Put32(h + 8, std::uint32_t(picture.Height()));
  Put16(h + 12, 1);
  Put16(h + 14, std::uint32_t(picture.BitCount()));
  Put32(h + 16, kBiRgb);
  Put32(h + 20, std::uint32_t(imageSize));
  Put32(h + 32, std::uint32_t(table.size()));
  std::uint8_t* entry = h + kInfoHeaderSize;
  // Each entry is stored blue, green, red with a zero fourth byte, the order a DIB colour table
  // uses.
  for (TColor colour : table) {
    entry[0] = std::uint8_t(GetBValue(colour));
    entry[1] = std::uint8_t(GetGValue(colour));
    entry[2] = std::uint8_t(GetRValue(colour));
    entry += 4;
  }
  std::memcpy(entry, picture.PixelBlock(), imageSize);
  return dib;
}

int TWAIN_WriteImageToBmp(const TDibHandle& dib, const std::string& path) {
  if (!dib) return kBmpCannotLock;
  std::vector<std::uint8_t>& block = *dib;
  if (block.size() < kInfoHeaderSize || Get32(block, 0) != kInfoHeaderSize) return kBmpCannotWrite;
  const std::int64_t width = std::int32_t(Get32(block, 4));
  const std::int64_t height = std::llabs(std::int32_t(Get32(block, 8)));  // negative: top-down rows
  const std::int64_t bitCount = block[14] | block[15] << 8;
  const std::uint32_t compression = Get32(block, 16);
  std::int64_t colours = Get32(block, 32);
  // An 8-bit DIB with a zero count gets a 256-entry table, that is 1024 bytes.
  if (colours == 0 && bitCount <= 8) colours = std::int64_t(1) << bitCount;
  std::int64_t imageSize = Get32(block, 20);
  if (compression == kBiRgb) {
    if (width < 0 || !ValidBitCount(bitCount)) return kBmpCannotWrite;
    const std::int64_t stride = ((width * bitCount + 31) / 32) * 4;  // below 2^40: no overflow
    if (stride != 0 && height > std::int64_t(UINT32_MAX) / stride) return kBmpCannotWrite;
    // For uncompressed rows the header's size is ignored and recomputed: 100 pixels at 24 bits
    // give a stride of (2400 + 31) / 32 * 4 = 300 bytes, so 50 rows need 15000.
    imageSize = height * stride;
  } else if (imageSize == 0 || compression == 3) {
    return kBmpCannotWrite;  // bit-field masks would move the rows; no size to write
  }
  // In the 8-bit case the pixels start at 14 + 40 + 1024 = 1078 bytes into the file.
  const std::int64_t offBits = std::int64_t(kFileHeaderSize + kInfoHeaderSize) + 4 * colours;
  const std::int64_t fileSize = offBits + imageSize;
  // The second test keeps the write inside the block, because everything after the 14-byte file
  // header is taken from it.
  if (fileSize > std::int64_t(UINT32_MAX) || fileSize - std::int64_t(kFileHeaderSize) > std::int64_t(block.size()))
    return kBmpCannotWrite;
  // The corrected size is stored back into the caller's block, not into a copy.
  Put32(block.data() + 20, std::uint32_t(imageSize));

  std::uint8_t header[kFileHeaderSize] = {'B', 'M'};
  Put32(header + 2, std::uint32_t(fileSize));
  Put32(header + 10, std::uint32_t(offBits));
  bool created = false;
  try {
    WriteFileSafely(path, [&](TStream& out) {
      created = true;
      out.Write(header, sizeof header);
      out.Write(block.data(), std::size_t(fileSize) - kFileHeaderSize);
    });
  } catch (const std::exception&) {
    // created tells whether the writer callback was reached: an exception before it reports -2,
    // one from within it reports -4.
    return created ? kBmpCannotWrite : kBmpCannotCreate;
  }
  return kBmpWritten;
}

}  // namespace lumora::twain
