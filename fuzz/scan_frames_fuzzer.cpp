// A scanner's frames are untrusted: arbitrary parameters and bytes must end in a picture
// within the limits or a clear failure, never a crash or an unbounded allocation.
// Input: per frame a 16-byte header (format, last, depth, pad, bytes per line, pixels per
// line, lines as 32-bit little-endian), a 16-bit byte count, then that many bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/core/pixel_graphic.h"
#include "imaging/core/size_limits.h"
#include "platform/scanner/scan_frames.h"
#include "tests/scanner/fake_scan_source.h"

namespace {

std::int32_t Int32(const std::uint8_t* p) {
  std::uint32_t v =
      std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
  std::int32_t out;
  std::memcpy(&out, &v, 4);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace lumora;
  TImageLimits limits;
  limits.MaxDimension = 4096;
  limits.MaxPixelBytes = 16 << 20;
  TScopedImageLimits scoped(limits);
  test::TFakeScanSource source;
  source.ChunkSize = 4093;
  std::size_t at = 0;
  while (at + 18 <= size && source.Frames.size() < 5) {
    test::TFakeFrame frame;
    const std::uint8_t* h = data + at;
    frame.Parameters.Format = TScanFrameFormat(h[0] % 5);
    frame.Parameters.LastFrame = h[1] & 1;
    frame.Parameters.Depth = h[2];
    frame.Parameters.BytesPerLine = Int32(h + 4);
    frame.Parameters.PixelsPerLine = Int32(h + 8);
    frame.Parameters.Lines = Int32(h + 12);
    const std::size_t count = std::size_t(h[16]) | std::size_t(h[17]) << 8;
    at += 18;
    const std::size_t take = std::min(count, size - at);
    frame.Bytes.assign(data + at, data + at + take);
    at += take;
    source.Frames.push_back(std::move(frame));
  }
  TPixelGraphic image;
  const TAcquireResult result = AcquireImage(source, image);
  if (result.Ok() && (image.Width() <= 0 || image.Height() <= 0)) __builtin_trap();
  if (source.Cancels != 1) __builtin_trap();
  return 0;
}
