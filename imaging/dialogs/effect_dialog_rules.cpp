/*
 * Holds the effect dialog's decisions as free functions: which registry entry and start position
 * each dialog effect uses, how large the reduced preview is, and how one effect runs for a slider
 * position from a reference picture into a working picture. It also holds the digit-field key
 * filter and the red-eye recompute used by other dialogs. The effect dialog calls
 * DialogEffectEntry and DialogEffectStart when it is built, EffectPreviewSize when given a
 * picture, and RunDialogEffect for each slider position.
 */
#include "imaging/dialogs/effect_dialog_rules.h"

#include <algorithm>
#include <cmath>

#include "imaging/processing/fast_bmp.h"
#include "imaging/processing/pixel_effects.h"
#include "imaging/processing/retouch.h"

namespace lumora {

const TEffectEntry& DialogEffectEntry(TDialogEffect effect) {
  // The name stays "spray" for a value outside the six cases.
  std::string_view name = "spray";
  switch (effect) {
    case TDialogEffect::Spray: name = "spray"; break;
    case TDialogEffect::MonoNoise: name = "mono-noise"; break;
    case TDialogEffect::ColorNoise: name = "color-noise"; break;
    case TDialogEffect::Mosaic: name = "mosaic"; break;
    case TDialogEffect::Fisheye: name = "fisheye"; break;
    case TDialogEffect::Swirl: name = "swirl"; break;
  }
  return *FindEffect(name);
}

int DialogEffectStart(TDialogEffect effect) {
  const TFilterParam& param = DialogEffectEntry(effect).params[0];
  if (effect == TDialogEffect::Fisheye || effect == TDialogEffect::Swirl)
    return SliderPosition(param, param.defaultValue);
  return SliderMin(param);
}

std::string_view DialogEffectCaption(TDialogEffect effect) { return DialogEffectEntry(effect).title; }

TPreviewSize EffectPreviewSize(int width, int height) {
  // A non-positive side yields a 1 x 1 preview.
  if (width <= 0 || height <= 0) return {1, 1};
  const double ratio = double(width) / height;
  // Example: 1200 x 800 has ratio 1.5 and gives 240 x 160, while 600 x 900 gives 160 x 240. A
  // square takes the second branch and gives 240 x 240. 10000 x 1 would round to height 0, and the
  // max keeps it at 1.
  if (ratio > 1) return {240, std::max(1, int(std::nearbyint(240 / ratio)))};
  return {std::max(1, int(std::nearbyint(ratio * 240))), 240};
}

void RunDialogEffect(TDialogEffect effect, const TPixelGraphic& reference, TPixelGraphic& working, int position,
                     double scale) {
  // Without a reference, or with sizes that differ, the working picture is left as it is.
  if (reference.GetEmpty() || working.Width() != reference.Width() || working.Height() != reference.Height()) return;
  TPixelGraphic& source = const_cast<TPixelGraphic&>(reference);  // only read through the view
  TFastBMP from(source), to(working);
  // Rounds to the nearest pixel: position 7 at scale 0.2 is lround(1.4) = 1.
  const auto scaled = [scale](double pixels) { return int(std::lround(pixels * scale)); };
  if (effect == TDialogEffect::Spray) {
    Spray(from, to, scaled(position));
  } else if (effect == TDialogEffect::Fisheye) {
    // Fisheye's amount is the table's value for the position and is not scaled, since it is not
    // counted in pixels.
    Fisheye(from, to, float(SliderValue(DialogEffectEntry(effect).params[0], position)));
  } else if (effect == TDialogEffect::Swirl) {
    // A twist of 0 pixels per radian is none; a scaled amount never becomes one.
    const int amount = scaled(position);
    // Example: position 2 at scale 0.2 scales to lround(0.4) = 0, which becomes 1, and position -2
    // becomes -1; only position 0 gives 0.
    Swirl(from, to, amount == 0 && position != 0 ? (position > 0 ? 1 : -1) : amount);
  } else {
    // Noise and mosaic work in place on one bitmap, so the reference is copied in first; the noise
    // amounts are the raw position, not scaled.
    to.CopyFrom(from);
    if (effect == TDialogEffect::MonoNoise) AddMonoNoise(to, position);
    else if (effect == TDialogEffect::ColorNoise) AddColorNoise(to, position);
    else Mosaic(to, scaled(position), scaled(position));
  }
  // Marks the working picture as changed after its pixels were written through the views.
  working.Changed();
}

bool DigitFieldAccepts(std::u16string_view typed) {
  // A single control character, such as Backspace, Tab, Return or Escape, passes. An empty text
  // also passes, since all_of holds on an empty range; this covers keys that type nothing.
  if (typed.size() == 1 && (typed[0] < 0x20 || typed[0] == 0x7F)) return true;  // an editing key
  return std::all_of(typed.begin(), typed.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

void RecomputeRedEye(const TPixelGraphic& area, TPixelGraphic& shown, int position) {
  // Starts from the area on every call, so reductions at earlier positions do not accumulate.
  shown.Assign(&area);
  ReduceRedEye(shown, RedEyeThresholds(position));
}

}  // namespace lumora
