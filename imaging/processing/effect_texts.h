#pragma once
// The texts the effects, retouching tools and decorations show: dialog captions, messages
// and the names their editor commands give the undo copies.
#include <string_view>

#include "imaging/core/exceptions.h"

namespace lumora {

// Raised when an effect refuses its picture; the message is one of the texts below.
class EPGEffect : public EPixelGraphic {
 public:
  explicit EPGEffect(const std::string& message) : EPixelGraphic(message) {}
};

namespace effect_texts {

// Effect dialog: its own caption, and the captions the editor gives it per effect.
inline constexpr std::string_view kEffectDialog = "EFX";
inline constexpr std::string_view kSprayPaint = "Spray Paint";
inline constexpr std::string_view kMonochromeNoise = "Monochrome Noise";
inline constexpr std::string_view kColorNoise = "Color Noise";
inline constexpr std::string_view kMosaic = "Mosaic";
// Undo names of the commands that run without a dialog.
inline constexpr std::string_view kFisheye = "Fisheye";
inline constexpr std::string_view kSwirl = "Swirl";
inline constexpr std::string_view kEmboss = "Emboss";

// Retouching.
inline constexpr std::string_view kRedEyeCaption = "Red Eye Reduction";
inline constexpr std::string_view kRedEyeAmount = "Red Eye Reduction Amount";
inline constexpr std::string_view kRedEyeUndo = "Red Eye Reduction";
inline constexpr std::string_view kSelectEyeArea = "Select an eye area first";
inline constexpr std::string_view kRadialCaption = "Radial Adjustment (Barrel Distortion)";
inline constexpr std::string_view kRadialUndo = "Radial Adjust";
inline constexpr std::string_view kRadialNotApplied =
    "You did not Apply a radial adjustment. Reopen and click \"Apply\" before clicking \"OK\"";
inline constexpr std::string_view kInvalidValues = "Invalid values entered!";
// A picture narrower than 2 pixels has no radius to scale by.
inline constexpr std::string_view kRadialTooNarrow = "Radial adjustment needs a picture at least 2 pixels wide";
inline constexpr std::string_view kGaussianCaption = "Gaussian Blur";
inline constexpr std::string_view kGaussianUndo = "Gaussian Blur";
inline constexpr std::string_view kGaussianNot24Bit =
    "Gaussian Blur only works for 24-bit images. Convert the image first using Image/Color Resolution";

// Frames and decorations.
inline constexpr std::string_view kBorderCaption = "Border Options";
inline constexpr std::string_view kGradientUndo = "Gradient Border";
inline constexpr std::string_view kDropShadowUndo = "Drop Shadow";
inline constexpr std::string_view kWhiteBorderUndo = "White Border";
inline constexpr std::string_view kBevelUndo = "3D Bevel";

}  // namespace effect_texts
}  // namespace lumora
