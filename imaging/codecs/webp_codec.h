#pragma once
// The WebP codec's pieces shared by its files and the animated display.
#include <cstdint>
#include <memory>
#include <span>

#include "imaging/core/codec_error.h"
#include "imaging/core/registry.h"

namespace lumora {

extern const TCodecError kWebPError;

// "RIFF" .... "WEBP"
bool IsWebPHeader(std::span<const std::uint8_t> header);

// The registry writer (webp_writer.cpp): quality and lossless from the codec settings.
std::unique_ptr<TFileFormatWriter> MakeWebPWriter();

}  // namespace lumora
