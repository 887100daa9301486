#pragma once
// The JPEG codec's operations, used by its registry entries (jpeg_codec.cpp).
#include <cstdint>

#include "imaging/core/registry.h"

namespace lumora {

class TStream;

// How ReadJpegImage decodes a large sequential file: by default a second thread decodes
// its lower part (jpeg_lower_rows.h); kOneThread decodes every row on the caller's
// thread (the reference the tests compare with); kTwoThreadsEvenWhenSmall splits every
// sequential file of two iMCU rows or more (for the tests, whose files are small).
enum class TJpegRowReading { kTwoThreadsWherePossible, kOneThread, kTwoThreadsEvenWhenSmall };

// Image 0 of the data (the registry entry has refused other indexes and set the
// display gamma: JPEG files carry none).
void ReadJpegImage(TStream& stream, TPixelGraphic& image,
                   TJpegRowReading reading = TJpegRowReading::kTwoThreadsWherePossible);
void GetJpegImageInfo(TStream& stream, TImageInfo& info);
void WriteJpegImage(TStream& stream, TPixelGraphic& image);

// The DCT scale denominator (1, 2, 4 or 8) for a preview of a width x height picture
// shown in a boxWidth x boxHeight box: the largest reduction whose result still covers
// the size the picture is fitted to. 1 when there is no box.
int JpegPreviewScaleDenominator(std::int64_t width, std::int64_t height, int boxWidth, int boxHeight);

}  // namespace lumora
