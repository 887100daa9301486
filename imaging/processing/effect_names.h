#pragma once
// What the effects, retouching tools and decorations are called (the names the effect
// registry gives them and the editor's undo copies take), and the messages with which
// they refuse a picture.
#include <string_view>

#include "imaging/core/exceptions.h"

namespace lumora {

// Raised when an effect refuses its picture; the message is one of the texts below.
class EPGEffect : public EPixelGraphic {
 public:
  explicit EPGEffect(const std::string& message) : EPixelGraphic(message) {}
};

namespace effect_texts {

inline constexpr std::string_view kSprayPaint = "Spray Paint";
inline constexpr std::string_view kMonochromeNoise = "Monochrome Noise";
inline constexpr std::string_view kColorNoise = "Color Noise";
inline constexpr std::string_view kMosaic = "Mosaic";
inline constexpr std::string_view kFisheye = "Fisheye";
inline constexpr std::string_view kSwirl = "Swirl";
inline constexpr std::string_view kEmboss = "Emboss";
inline constexpr std::string_view kPencilDrawing = "Pencil Drawing";
inline constexpr std::string_view kPosterize = "Posterize";
inline constexpr std::string_view kAntique = "Antique";

// Retouching.
inline constexpr std::string_view kRedEyeCaption = "Red Eye Reduction";
inline constexpr std::string_view kRadialCaption = "Radial Adjustment (Barrel Distortion)";
// A picture narrower than 2 pixels has no radius to scale by.
inline constexpr std::string_view kRadialTooNarrow = "Radial adjustment needs a picture at least 2 pixels wide";
inline constexpr std::string_view kGaussianCaption = "Gaussian Blur";
inline constexpr std::string_view kGaussianNot24Bit =
    "Gaussian Blur only works for 24-bit images. Convert the image first using Image/Color Resolution";

// Frames and decorations.
inline constexpr std::string_view kGradientUndo = "Gradient Border";
inline constexpr std::string_view kDropShadowUndo = "Drop Shadow";
inline constexpr std::string_view kWhiteBorderUndo = "White Border";
inline constexpr std::string_view kBevelUndo = "3D Bevel";

}  // namespace effect_texts
}  // namespace lumora
