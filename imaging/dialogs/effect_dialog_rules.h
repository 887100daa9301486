#pragma once
// What the effect and retouching dialogs decide, as plain functions: the effect dialog's
// effects, preview size and per-position run, the red-eye dialog's recompute, and the key
// filter of digits-only fields.
#include <string>
#include <string_view>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/effect_registry.h"

namespace lumora {

// The effect dialog's effects: the menu tags 1..4, then the lens effects.
enum class TDialogEffect { Spray = 1, MonoNoise = 2, ColorNoise = 3, Mosaic = 4, Fisheye = 5, Swirl = 6 };
// The effect's entry in the effect registry ("spray", "mono-noise", "color-noise",
// "mosaic", "fisheye", "swirl"): its table gives the dialog's slider, its title the caption.
const TEffectEntry& DialogEffectEntry(TDialogEffect effect);
// "Spray Paint", "Monochrome Noise", "Color Noise", "Mosaic", "Fisheye", "Swirl".
std::string_view DialogEffectCaption(TDialogEffect effect);
// Where the slider starts: at 0, where nothing changes, for the first four; at the
// table's default amount for the lens effects, which always change the picture.
int DialogEffectStart(TDialogEffect effect);

struct TPreviewSize {
  int Width, Height;
};
// The reduced copy's size: fits 240 x 240 with the picture's aspect ratio (ratio above 1:
// 240 x Round(240 / ratio), else Round(ratio * 240) x 240), at least 1 x 1.
TPreviewSize EffectPreviewSize(int width, int height);

// Runs the dialog's effect for slider position P: spray, fisheye and swirl read the
// reference and write the working picture; the others copy the reference into the
// working picture first and run on it (mosaic with P x P blocks). Both are 24-bit
// pictures of one size. `scale` is the reference's size over the picture's: the amounts
// counted in pixels (spray's distance, mosaic's blocks, swirl's radius) are scaled by it,
// so the preview looks as the result will at that size.
void RunDialogEffect(TDialogEffect effect, const TPixelGraphic& reference, TPixelGraphic& working, int position,
                     double scale = 1);

// A digits-only field's key filter: what a key would type (the key event's text) may
// reach the field when it types no character (arrows, Home), is an editing key
// (Backspace, Delete, Tab, Return, Escape) or consists of the digits 0 to 9. Every other
// character is dropped.
bool DigitFieldAccepts(std::u16string_view typed);

// The red-eye dialog's recompute: `shown` becomes a copy of the area, reduced for the
// slider position.
void RecomputeRedEye(const TPixelGraphic& area, TPixelGraphic& shown, int position);

}  // namespace lumora
