#pragma once
// Colour management: a picture whose file embeds a colour profile (ICC) is converted to
// sRGB when it loads, and a display copy from sRGB to the monitor's profile. Transforms
// (lcms2, perceptual intent, 8 bits per sample) are made once per pair of profiles and
// kept; the rows of a large picture are converted on two threads, with the same result
// as on one (each pixel is converted on its own).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "imaging/core/pixel_graphic.h"

namespace lumora {

using TIccBytes = std::span<const std::uint8_t>;

// The largest profile a reader keeps (a JPEG can carry 255 segments of 65519 bytes).
inline constexpr std::size_t kMaxIccProfileBytes = 255 * 65519;

// The profile a JPEG file splits over APP2 segments, joined in order. Each payload is
// "ICC_PROFILE\0", the part's number (1..count), the count, then the part's bytes;
// payloads without that tag are passed over. A missing, repeated or inconsistent part
// gives no profile (empty), as does a file without one.
std::vector<std::uint8_t> JoinIccSegments(const std::vector<TIccBytes>& payloads);

// Converts the picture's colours from profile `from` to profile `to` (empty: sRGB):
// the pixels of a 24-bit picture, the palette of an indexed one (an RGB profile, or a
// grey profile for a grey palette). False, with the picture untouched, when a profile is
// broken, does not fit the picture (a CMYK profile on RGB colours) or no transform can
// be made from it.
bool ConvertPictureColors(TPixelGraphic& image, TIccBytes from, TIccBytes to = {});

// The load's step: with TCodecSettings::ColorManagement on, the picture's Metadata.IccProfile to
// sRGB; sets Metadata.IccConverted when it converted (a reader that converted already, as
// the JPEG reader does with CMYK, has set it, and the step passes). A profile that cannot be used leaves the
// pixels as stored and is dropped from the picture (a writer must not give it to them).
void ConvertEmbeddedProfileToSRGB(TPixelGraphic& image);

// A conversion of CMYK samples through a file's CMYK profile to sRGB (perceptual intent),
// made once per profile and kept like the others.
struct TColorTransform;
using TCmykConversion = std::shared_ptr<const TColorTransform>;

// Null when the profile is broken or not a CMYK one. `inverted`: the samples store 255 for
// no ink, as Adobe's CMYK files do.
TCmykConversion CmykToSRGB(TIccBytes profile, bool inverted);

// One row: CMYK samples (four a pixel) to the picture's blue, green, red.
void ConvertCmykRow(const TColorTransform& conversion, const std::uint8_t* cmyk, std::uint8_t* bgr, std::size_t pixels);

// The threads a conversion uses at most (0, the default: two); tests and benchmarks
// compare one with two.
void SetColorManagementThreads(int threads);

}  // namespace lumora
