#pragma once
// What the effect and retouching dialogs decide, as plain functions: the effect dialog's
// preview size and its per-position run, the red-eye dialog's recompute, the Gaussian
// dialog's value text, the border dialog's width filter.
#include <memory>
#include <string>
#include <string_view>

#include "imaging/core/pixel_graphic.h"

namespace lumora {

// The effect dialog's effects in the order of their menu tags 1..4.
enum class TDialogEffect { Spray = 1, MonoNoise = 2, ColorNoise = 3, Mosaic = 4 };
// "Spray Paint", "Monochrome Noise", "Color Noise", "Mosaic".
std::string_view DialogEffectCaption(TDialogEffect effect);

struct TPreviewSize {
  int Width, Height;
};
// The reduced copy's size: fits 240 x 240 with the picture's aspect ratio (ratio above 1:
// 240 x Round(240 / ratio), else Round(ratio * 240) x 240), at least 1 x 1.
TPreviewSize EffectPreviewSize(int width, int height);

// Runs the dialog's effect for slider position P: spray reads the reference and writes
// the working picture; the others copy the reference into the working picture first and
// run on it (mosaic with P x P blocks). Both are 24-bit pictures of one size.
void RunDialogEffect(TDialogEffect effect, const TPixelGraphic& reference, TPixelGraphic& working, int position);

// What OK makes of the picture: the effect at position P on a full-size 24-bit copy (fresh
// random numbers). Runs on any one thread.
std::unique_ptr<TPixelGraphic> DialogEffectResult(TDialogEffect effect, const TPixelGraphic& picture, int position);

// A digits-only field's key filter: what a key would type (the key event's text) may
// reach the field when it types no character (arrows, Home), is an editing key
// (Backspace, Delete, Tab, Return, Escape) or consists of the digits 0 to 9. Every other
// character is dropped.
bool DigitFieldAccepts(std::u16string_view typed);

// The red-eye dialog's recompute: `shown` becomes a copy of the area, reduced for the
// slider position.
void RecomputeRedEye(const TPixelGraphic& area, TPixelGraphic& shown, int position);

// The Gaussian dialog's value label for a slider position: position * 0.1 with up to 15
// significant digits ("3", "0.7", "10").
std::string GaussianStrengthText(int position);

}  // namespace lumora
