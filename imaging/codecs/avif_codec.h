#pragma once
// The AVIF codec's pieces shared by its reader and writer files.
#include <avif/avif.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "imaging/codecs/late_library.h"
#include "imaging/core/codec_error.h"
#include "imaging/core/registry.h"

#define LUMORA_AVIF_FUNCTIONS(X) \
  X(avifDecoderCreate)           \
  X(avifDecoderDestroy)          \
  X(avifDecoderNextImage)        \
  X(avifDecoderParse)            \
  X(avifDecoderSetIOFile)        \
  X(avifDecoderSetIOMemory)      \
  X(avifEncoderCreate)           \
  X(avifEncoderDestroy)          \
  X(avifEncoderWrite)            \
  X(avifImageCreate)             \
  X(avifImageDestroy)            \
  X(avifImageRGBToYUV)           \
  X(avifImageSetMetadataExif)    \
  X(avifImageSetMetadataXMP)     \
  X(avifImageSetProfileICC)      \
  X(avifImageYUVToRGB)           \
  X(avifPixelFormatToString)     \
  X(avifRGBImagePixelSize)       \
  X(avifRGBImageSetDefaults)     \
  X(avifRWDataFree)              \
  X(avifResultToString)

namespace lumora {

extern const TCodecError kAvifError;

struct TAvifLibrary {
  LUMORA_AVIF_FUNCTIONS(LUMORA_LATE_MEMBER)
};
// libavif, opened on first use (late_library.h); raises the codec's error when it
// cannot be.
const TAvifLibrary& Avif();

// An "ftyp" box with an AVIF brand ("avif" still pictures, "avis" sequences).
bool IsAvifHeader(std::span<const std::uint8_t> header);

// Raises the codec's error with libavif's text of an avifResult.
[[noreturn]] void RaiseAvifResult(int result);

// The EXIF block and XMP packet of an AVIF file, from its header alone (no pixels are
// decoded); empty when the file is no AVIF file or carries none.
struct TAvifMetadata {
  std::vector<std::uint8_t> Exif, Xmp;
};
TAvifMetadata ReadAvifMetadata(const std::string& path);
TAvifMetadata ReadAvifMetadata(std::span<const std::uint8_t> file);

// The registry writer (avif_writer.cpp): quality and speed from the codec settings.
std::unique_ptr<TFileFormatWriter> MakeAvifWriter();

}  // namespace lumora
