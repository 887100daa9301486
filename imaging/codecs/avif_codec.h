#pragma once
// The AVIF codec's pieces shared by its reader and writer files.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "imaging/core/codec_error.h"
#include "imaging/core/registry.h"

namespace lumora {

extern const TCodecError kAvifError;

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

// The registry writer (avif_writer.cpp): quality and speed from the codec settings.
std::unique_ptr<TFileFormatWriter> MakeAvifWriter();

}  // namespace lumora
