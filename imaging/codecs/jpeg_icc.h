#pragma once
// The colour profile of a JPEG file: its APP2 "ICC_PROFILE" segments, kept by libjpeg
// while it reads the header and joined in order.
#include <cstdint>
#include <vector>

#include "imaging/codecs/jpeg_support.h"

namespace lumora {

// Before jpeg_read_header: libjpeg keeps the APP2 segments.
void KeepIccSegments(TJpegDecompressor& d);

// After jpeg_read_header: the joined profile, or empty (none, or a part missing).
std::vector<std::uint8_t> JpegIccProfile(const TJpegDecompressor& d);

}  // namespace lumora
