#include "imaging/codecs/png_pixel_data.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/codecs/png_unfilter.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;
constexpr std::size_t kInputBlock = 256 * 1024;
constexpr std::size_t kOutputBlock = 512 * 1024;

std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* data, std::size_t count) {
  return crc32_gzip_refl(crc, data, count);
}

// Walks the IDAT chunks, handing out their data and checking each CRC.
class TIdatReader {
 public:
  TIdatReader(TStream& stream, std::uint32_t firstLength) : stream_(stream), left_(firstLength) {
    static const std::uint8_t kType[4] = {'I', 'D', 'A', 'T'};
    crc_ = Crc(0, kType, 4);
  }

  // Up to `capacity` bytes of data; 0 once the IDAT chunks are over. False for a fault.
  bool Next(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
    got = 0;
    while (left_ == 0) {
      if (over_) return true;
      if (!FinishChunk()) return false;
    }
    const std::size_t want = std::min<std::size_t>(capacity, left_);
    if (stream_.Read(buffer, want) != want) return false;
    crc_ = Crc(crc_, buffer, want);
    left_ -= static_cast<std::uint32_t>(want);
    got = want;
    return true;
  }

  // True when the data of the last IDAT was all handed out and the next chunk is an
  // empty IEND with its right CRC (read, so the stream stands after it).
  bool EndsCleanly() {
    if (left_ != 0) return false;
    if (!over_ && !FinishChunk()) return false;
    return over_ && afterIdat_ == 0 && std::memcmp(afterType_, "IEND", 4) == 0 && ReadIendCrc();
  }

 private:
  // Checks the CRC of the current chunk and reads the next header.
  bool FinishChunk() {
    std::uint8_t tail[12];
    if (stream_.Read(tail, 12) != 12) return false;
    if (GetBE32(tail) != crc_) return false;
    const std::uint32_t length = GetBE32(tail + 4);
    if (length > kMaxChunkLength) return false;
    if (std::memcmp(tail + 8, "IDAT", 4) != 0) {
      over_ = true;
      afterIdat_ = length;
      std::memcpy(afterType_, tail + 8, 4);
      return true;
    }
    left_ = length;
    crc_ = Crc(0, tail + 8, 4);
    return true;
  }
  bool ReadIendCrc() {
    std::uint8_t crc[4];
    static const std::uint8_t kType[4] = {'I', 'E', 'N', 'D'};
    return stream_.Read(crc, 4) == 4 && GetBE32(crc) == Crc(0, kType, 4);
  }

  TStream& stream_;
  std::uint32_t left_;
  std::uint32_t crc_ = 0;
  bool over_ = false;
  std::uint32_t afterIdat_ = 0;
  char afterType_[4] = {};
};

// The largest palette index in a row of indices of `bitDepth` bits.
int LargestIndex(const std::uint8_t* row, int width, int bitDepth) {
  int largest = 0;
  if (bitDepth == 8) {
    for (int x = 0; x < width; ++x) largest = std::max<int>(largest, row[x]);
    return largest;
  }
  const int perByte = 8 / bitDepth, mask = (1 << bitDepth) - 1;
  for (int x = 0; x < width; ++x) {
    const int shift = 8 - bitDepth * (x % perByte + 1);
    largest = std::max(largest, (row[x / perByte] >> shift) & mask);
  }
  return largest;
}

}  // namespace

std::size_t PngRawRowBytes(const TPngRawLayout& layout) {
  return (std::size_t(layout.width) * layout.channels * layout.bitDepth + 7) / 8;
}

TPngPixelDataOutcome ReadPngPixelData(TStream& stream, std::uint32_t idatLength, const TPngRawLayout& layout,
                                      const std::function<bool(int, const std::uint8_t*)>& row) {
  constexpr auto kDeclined = TPngPixelDataOutcome::kDeclined;
  const std::size_t rowBytes = PngRawRowBytes(layout);
  const std::size_t stride = rowBytes + 1;  // with the filter byte
  const int bpp = std::max(1, layout.channels * layout.bitDepth / 8);
  const std::uint64_t expected = std::uint64_t(stride) * std::uint64_t(layout.height);
  if (expected > 0xFFFFFFFFu) return kDeclined;  // beyond ISA-L's 32-bit output count

  TIdatReader idat(stream, idatLength);
  std::vector<std::uint8_t> input(kInputBlock);
  // Whole rows per output block, at least two.
  const std::size_t rowsPerBlock = std::max<std::size_t>(2, kOutputBlock / stride);
  std::vector<std::uint8_t> output(rowsPerBlock * stride);
  std::vector<std::uint8_t> prior(rowBytes);
  auto state = std::make_unique<inflate_state>();
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_ZLIB;

  // zlib and libpng accept a 32 KiB window only when the header says so (CINFO 7);
  // smaller windows, preset dictionaries and bad header checks are left to them.
  std::size_t got = 0;
  if (!idat.Next(input.data(), input.size(), got)) return kDeclined;
  if (got < 2 || input[0] != 0x78 || (input[0] * 256 + input[1]) % 31 != 0 || (input[1] & 0x20)) return kDeclined;
  state->next_in = input.data();
  state->avail_in = static_cast<std::uint32_t>(got);

  int y = 0;
  std::size_t filled = 0;  // bytes of the output block holding inflated data
  std::uint8_t spill[16];  // catches inflated bytes beyond the last row
  while (true) {
    const bool rowsDone = y == layout.height;
    // Never more than the rows hold: what comes beyond goes to the spill.
    const std::uint64_t rest = expected - state->total_out;
    state->next_out = rowsDone ? spill : output.data() + filled;
    state->avail_out = rowsDone ? sizeof spill
                                : static_cast<std::uint32_t>(std::min<std::uint64_t>(output.size() - filled, rest));
    if (isal_inflate(state.get()) != ISAL_DECOMP_OK) return kDeclined;
    if (rowsDone) {
      if (state->total_out != expected) return kDeclined;  // more data than rows
    } else {
      filled = static_cast<std::size_t>(state->next_out - output.data());
      const std::size_t complete = filled / stride;
      if (y + complete > std::size_t(layout.height)) return kDeclined;  // cannot happen: output is capped
      for (std::size_t k = 0; k < complete; ++k) {
        std::uint8_t* filtered = output.data() + k * stride;
        std::uint8_t* raw = filtered + 1;
        if (!UnfilterPngRow(filtered[0], raw, y == 0 ? nullptr : prior.data(), rowBytes, bpp)) return kDeclined;
        if (layout.paletteSize > 0 && LargestIndex(raw, layout.width, layout.bitDepth) >= layout.paletteSize)
          return kDeclined;
        std::memcpy(prior.data(), raw, rowBytes);
        if (row(y, raw)) return TPngPixelDataOutcome::kAborted;
        ++y;
      }
      const std::size_t rest = filled - complete * stride;
      if (rest > 0 && complete > 0) std::memmove(output.data(), output.data() + complete * stride, rest);
      filled = rest;
    }
    if (state->block_state == ISAL_BLOCK_FINISH) break;
    if (state->avail_in == 0) {
      if (!idat.Next(input.data(), input.size(), got) || got == 0) return kDeclined;
      state->next_in = input.data();
      state->avail_in = static_cast<std::uint32_t>(got);
    }
  }
  // The stream must end with the last row, exactly at the end of the last IDAT.
  if (y != layout.height || state->total_out != expected || state->avail_in != 0 || state->read_in_length >= 8)
    return kDeclined;
  return idat.EndsCleanly() ? TPngPixelDataOutcome::kRead : kDeclined;
}

}  // namespace lumora
