// Fuzz target of the colour-profile reading: the bytes as JPEG APP2 payloads to join (each
// a 16-bit big-endian length and that many bytes) and, joined or whole, as the profile of a
// 24-bit picture and of an indexed one, and as a CMYK file's profile for a row of inks. A profile lcms2 cannot use must
// leave the picture as it was; nothing may crash or read outside the data.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/core/color_management.h"
#include "imaging/core/pixel_graphic.h"

namespace {

std::vector<lumora::TIccBytes> Payloads(const std::uint8_t* data, size_t size) {
  std::vector<lumora::TIccBytes> payloads;
  size_t at = 0;
  while (at + 2 <= size) {
    const size_t length = std::min<size_t>((size_t(data[at]) << 8) | data[at + 1], size - at - 2);
    payloads.emplace_back(data + at + 2, length);
    at += 2 + length;
  }
  return payloads;
}

void Convert(lumora::TIccBytes profile) {
  lumora::TPixelGraphic color;
  color.Allocate(7, 3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 21; ++x) color.ScanLine(y)[x] = std::uint8_t(x * 12 + y);
  const std::vector<std::uint8_t> before(color.ScanLine(2), color.ScanLine(2) + 21);
  if (!lumora::ConvertPictureColors(color, profile) && !std::equal(before.begin(), before.end(), color.ScanLine(2)))
    std::abort();  // refused, yet changed
  lumora::TPixelGraphic indexed;
  indexed.Allocate(4, 2, 2);
  lumora::ConvertPictureColors(indexed, profile);
  for (const bool inverted : {false, true}) {
    if (const lumora::TCmykConversion cmyk = lumora::CmykToSRGB(profile, inverted)) {
      std::uint8_t inks[4 * 9], bgr[3 * 9];
      for (int i = 0; i < 36; ++i) inks[i] = std::uint8_t(i * 29);
      lumora::ConvertCmykRow(*cmyk, inks, bgr, 9);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::vector<std::uint8_t> joined = lumora::JoinIccSegments(Payloads(data, size));
  if (!joined.empty()) Convert(joined);
  Convert({data, size});
  return 0;
}
