/*
 * Maps the effect dialog's choices onto the pixel effects: a caption per effect, a preview size,
 * and a run that wraps the reference and working pictures in TFastBMP views. DialogEffectResult
 * makes a full-size 24-bit copy and sends it through that same run. The remaining helpers stand
 * alone.
 */
#include "imaging/processing/effect_dialog_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "imaging/processing/effect_texts.h"
#include "imaging/processing/fast_bmp.h"
#include "imaging/processing/pixel_effects.h"
#include "imaging/processing/retouch.h"

namespace lumora {

std::string_view DialogEffectCaption(TDialogEffect effect) {
  switch (effect) {
    case TDialogEffect::Spray: return effect_texts::kSprayPaint;
    case TDialogEffect::MonoNoise: return effect_texts::kMonochromeNoise;
    case TDialogEffect::ColorNoise: return effect_texts::kColorNoise;
    case TDialogEffect::Mosaic: return effect_texts::kMosaic;
  }
  // Reached only for a value outside the four enumerators.
  return effect_texts::kEffectDialog;
}

TPreviewSize EffectPreviewSize(int width, int height) {
  if (width <= 0 || height <= 0) return {1, 1};
  const double ratio = double(width) / height;
  // Example: 800 x 600 gives ratio 1.333 and 240 x 180; a square picture takes the second branch
  // and gives 240 x 240.
  if (ratio > 1) return {240, std::max(1, int(std::nearbyint(240 / ratio)))};
  return {std::max(1, int(std::nearbyint(ratio * 240))), 240};
}

void RunDialogEffect(TDialogEffect effect, const TPixelGraphic& reference, TPixelGraphic& working, int position) {
  // An empty reference or a size mismatch leaves the working picture untouched. A picture that is
  // not 24-bit makes TFastBMP raise.
  if (reference.GetEmpty() || working.Width() != reference.Width() || working.Height() != reference.Height()) return;
  TPixelGraphic& source = const_cast<TPixelGraphic&>(reference);  // only read through the view
  TFastBMP from(source), to(working);
  if (effect == TDialogEffect::Spray) {
    Spray(from, to, position);
  } else {
    to.CopyFrom(from);
    if (effect == TDialogEffect::MonoNoise) AddMonoNoise(to, position);
    else if (effect == TDialogEffect::ColorNoise) AddColorNoise(to, position);
    else Mosaic(to, position, position);
  }
  // The views wrote straight into row memory, so the picture is told of the change afterwards.
  working.Changed();
}

std::unique_ptr<TPixelGraphic> DialogEffectResult(TDialogEffect effect, const TPixelGraphic& picture, int position) {
  TPixelGraphic source;
  source.Allocate(picture.Width(), picture.Height(), 3);
  if (!picture.GetEmpty()) source.StretchFrom(picture);
  auto result = std::make_unique<TPixelGraphic>();
  result->Assign(&source);
  // For an empty picture RunDialogEffect returns at once, and the blank copy comes back.
  RunDialogEffect(effect, source, *result, position);
  return result;
}

bool DigitFieldAccepts(std::u16string_view typed) {
  if (typed.size() == 1 && (typed[0] < 0x20 || typed[0] == 0x7F)) return true;  // an editing key
  return std::all_of(typed.begin(), typed.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

void RecomputeRedEye(const TPixelGraphic& area, TPixelGraphic& shown, int position) {
  // Starting from the area each time keeps repeated slider moves from compounding.
  shown.Assign(&area);
  ReduceRedEye(shown, RedEyeThresholds(position));
}

std::string GaussianStrengthText(int position) {
  char text[32];
  // Position 7 gives 0.7000000000000001 as a double, which %.15g prints as "0.7".
  std::snprintf(text, sizeof text, "%.15g", position * 0.1);
  return text;
}

}  // namespace lumora
