#pragma once
// Shared pieces of the fuzz targets of the registry readers: ReadImage and GetImageInfo
// on arbitrary bytes must end in a decoded picture or a library exception, within the
// limits policy.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/core/codec_settings.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"
#include "tests/support/registered_formats.h"

namespace {

// GetImageInfo of image `index`; a library exception is an expected answer.
inline void DescribeQuietly(lumora::TFileFormatReader& reader, const std::uint8_t* data, size_t size, int index) {
  lumora::TMemoryStream stream(data, size);
  lumora::TImageInfo info;
  try {
    reader.GetImageInfo(stream, index, info);
  } catch (const lumora::EPixelGraphic&) {
  }
}

// ReadImage of image `index` into `image`; a library exception is an expected answer.
inline void ReadQuietly(lumora::TFileFormatReader& reader, const std::uint8_t* data, size_t size,
                        lumora::TPixelGraphic& image, int index = 0) {
  lumora::TMemoryStream stream(data, size);
  try {
    reader.ReadImage(stream, image, index);
  } catch (const lumora::EPixelGraphic&) {
  }
}

// What a read of the input leaves that a caller can see, for comparing two ways of
// reading the same bytes: the message, the pixels and where the stream stands.
struct TReadOutcome {
  std::string error;
  std::vector<std::uint8_t> pixels;
  std::int64_t position = 0;
  bool operator==(const TReadOutcome&) const = default;
};

// The outcome of `read(stream, image)` on the input with the warning action given.
template <class F>
TReadOutcome ReadOutcome(const std::uint8_t* data, size_t size, lumora::TPGWarningAction action, F read) {
  TReadOutcome outcome;
  lumora::TMemoryStream stream(data, size);
  lumora::TPixelGraphic image;
  image.ReadWarningAction = action;
  try {
    read(stream, image);
  } catch (const lumora::EPixelGraphic& e) {
    outcome.error = e.what();
  }
  outcome.position = stream.Seek(0, lumora::SeekOrigin::Current);
  if (!image.GetEmpty())
    outcome.pixels.assign(image.PixelBlock(), image.PixelBlock() + std::size_t(image.RowStride()) * image.Height());
  return outcome;
}

// Runs the registered reader of `extension` over the input.
inline int FuzzRegisteredReader(const char* extension, const std::uint8_t* data, size_t size) {
  using namespace lumora;
  // Small limits keep hostile sizes from exhausting the fuzzer's memory.
  static TScopedImageLimits limits(TImageLimits{4096, 16 << 20});
  TCodecSettings settings = CodecSettings();
  settings.TIFFCountImages = size > 0 && (data[size - 1] & 1);
  TScopedCodecSettings scoped(settings);
  TFileFormatReader* reader = test::FindRegisteredReader(extension);
  if (!reader) return 0;
  {
    TPixelGraphic image;
    image.ReadWarningAction = size > 1 && (data[size - 2] & 1) ? pgwaIgnore : pgwaRaise;
    ReadQuietly(*reader, data, size, image);
  }
  for (int index : {0, 1}) DescribeQuietly(*reader, data, size, index);
  return 0;
}

}  // namespace
