// Fuzz target of the icon reader: every entry, its mask, and the information pass.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_fuzz.h"
#include "imaging/codecs/ico_codec.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // These limits apply to every read in this call and end with it.
  TScopedImageLimits limits({4096, std::int64_t(64) << 20});
  TFileFormatReader& reader = test::ReaderFor("ico");
  DescribeQuietly(reader, data, size, 0);
  // The first four entries are tried whatever count the file declares.
  for (int index = 0; index < 4; ++index) {
    TPixelGraphic image;
    ReadQuietly(reader, data, size, image, index);
    try {
      // An EPixelGraphic is an accepted refusal; any other exception escapes and is reported by
      // the fuzzer.
      const TIconMask mask = ReadIconMask({data, size}, index);
      // A mask must hold one flag per pixel; the trap makes a mismatch count as a crash.
      if (mask.masked.size() != std::size_t(mask.width) * std::size_t(mask.height)) __builtin_trap();
    } catch (const EPixelGraphic&) {
    }
  }
  return 0;
}
