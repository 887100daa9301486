#pragma once
// Colour profiles made with lcms2's own constructors for the colour-management tests
// (display profiles of known primaries and curves, profiles of colour lookup tables, broken
// ones), and loading a file with colour management on or off.
#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "imaging/core/codec_settings.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/stream.h"

namespace lumora::test {

using TProfileBytes = std::vector<std::uint8_t>;

// The profile's bytes (empty when lcms2 cannot save it); closes the profile.
inline TProfileBytes SavedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  TProfileBytes bytes(size);
  if (size == 0 || !cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
  cmsCloseProfile(profile);
  return bytes;
}

// A display profile of three primaries and one curve for all channels (taken over).
inline TProfileBytes RgbProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return SavedProfile(profile);
}

inline const cmsCIExyY kD65{0.3127, 0.3290, 1.0};
inline const cmsCIExyY kD50{0.3457, 0.3585, 1.0};

inline TProfileBytes AdobeRgbProfile() {
  return RgbProfile(kD65, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, cmsBuildGamma(nullptr, 563 / 256.0));
}

// The primaries of ProPhoto RGB: a gamut far wider than sRGB's.
inline TProfileBytes WideGamutProfile() {
  return RgbProfile(kD50, {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}}, cmsBuildGamma(nullptr, 1.8));
}

inline TProfileBytes DisplayP3Profile() {
  const double srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return RgbProfile(kD65, {{0.68, 0.32, 1}, {0.265, 0.69, 1}, {0.15, 0.06, 1}},
                    cmsBuildParametricToneCurve(nullptr, 4, srgbCurve));
}

inline TProfileBytes LinearGrayProfile() {
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
  cmsFreeToneCurve(linear);
  return SavedProfile(profile);
}

// A colour lookup table of `levels` a channel from `inputs` samples to 3, filled by
// `sample` (16-bit samples in, 16-bit values out) with `cargo`.
inline cmsStage* SampledTable(int levels, int inputs, cmsSAMPLER16 sample, void* cargo) {
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(levels), cmsUInt32Number(inputs), 3, nullptr);
  cmsStageSampleCLut16bit(table, sample, cargo, 0);
  return table;
}

// A profile of lookup tables through Lab: `toLab` from the device's samples (its A2B0),
// `fromLab` back (its B2A0; null for none). Takes the tables over.
inline TProfileBytes TableProfile(cmsProfileClassSignature deviceClass, cmsColorSpaceSignature space, cmsStage* toLab,
                                  cmsStage* fromLab) {
  // A profile's table is framed by curves (here identities).
  const auto framed = [](cmsStage* table) {
    const cmsUInt32Number in = cmsStageInputChannels(table), out = cmsStageOutputChannels(table);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, in, out);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, in, nullptr));
    cmsPipelineInsertStage(lut, cmsAT_END, table);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, out, nullptr));
    return lut;
  };
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, deviceClass);
  cmsSetColorSpace(profile, space);
  cmsSetPCS(profile, cmsSigLabData);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  for (auto [tag, table] : {std::pair{cmsSigAToB0Tag, toLab}, std::pair{cmsSigBToA0Tag, fromLab}}) {
    if (!table) continue;
    cmsPipeline* lut = framed(table);
    cmsWriteTag(profile, tag, lut);
    cmsPipelineFree(lut);
  }
  return SavedProfile(profile);
}

// A valid header whose tag table points far beyond the profile.
inline TProfileBytes Corrupted(TProfileBytes profile) {
  for (std::size_t i = 132; i + 12 <= profile.size() && i < 132 + 12 * std::size_t(profile[131]); i += 12) {
    profile[i + 4] = 0x7f;  // offset
    profile[i + 8] = 0x7f;  // size
  }
  return profile;
}

// The file loaded as the program loads it, with colour management on or off.
inline std::unique_ptr<TPixelGraphic> LoadManaged(const std::vector<std::uint8_t>& file, const char* extension,
                                                  bool managed = true) {
  TCodecSettings settings = CodecSettings();
  settings.ColorManagement = managed;
  TScopedCodecSettings scoped(settings);
  auto picture = std::make_unique<TPixelGraphic>();
  TMemoryStream stream(file.data(), file.size());
  picture->LoadFromStreamEx(stream, extension, 0);
  return picture;
}

// The largest difference of a channel between two pictures (256 when their sizes differ).
inline int LargestColorDifference(const TPixelGraphic& a, const TPixelGraphic& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 256;
  int largest = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TColor p = a.GetRGBPixel(x, y), q = b.GetRGBPixel(x, y);
      largest = std::max({largest, std::abs(GetRValue(p) - GetRValue(q)), std::abs(GetGValue(p) - GetGValue(q)),
                          std::abs(GetBValue(p) - GetBValue(q))});
    }
  return largest;
}

}  // namespace lumora::test
