#pragma once
// The texts of the effect, retouching and border dialogs: captions, labels, messages and
// the undo names of their commands. The effects' own names and refusals are in
// imaging/processing/effect_names.h.
#include <string_view>

#include "imaging/processing/effect_names.h"

namespace lumora::effect_texts {

// Effect dialog: its own caption (the editor gives it the effect's name).
inline constexpr std::string_view kEffectDialog = "EFX";

// Retouching.
inline constexpr std::string_view kRedEyeUndo = "Red Eye Reduction";
inline constexpr std::string_view kSelectEyeArea = "Select an eye area first";
inline constexpr std::string_view kRadialUndo = "Radial Adjust";
inline constexpr std::string_view kRadialNotApplied =
    "You did not Apply a radial adjustment. Reopen and click \"Apply\" before clicking \"OK\"";
inline constexpr std::string_view kInvalidValues = "Invalid values entered!";
inline constexpr std::string_view kGaussianUndo = "Gaussian Blur";
// The Gaussian dialog's value label until its slider first moves.
inline constexpr std::string_view kGaussianFirstValue = "3.0";

// Frames and decorations.
inline constexpr std::string_view kBorderCaption = "Border Options";

}  // namespace lumora::effect_texts
