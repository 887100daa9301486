/*
 * Holds one table of named effects, each pairing a parameter table with a function pointer that
 * clamps the caller's values and calls the effect. Runner builds that function at compile time
 * from a table reference and a lambda, so the lambda reads values through TValues rather than a
 * raw span. EffectEntries exposes the table in order, and FindEffect searches it.
 */
#include "imaging/processing/effect_registry.h"

#include "imaging/processing/effect_names.h"
#include "imaging/processing/frames.h"
#include "imaging/processing/gaussian_blur.h"
#include "imaging/processing/pixel_effects.h"
#include "imaging/processing/retouch.h"
#include "imaging/processing/stylize.h"

namespace lumora {
namespace {

// The values of a table's parameters, clamped, defaults where none was given.
class TValues {
 public:
  // Keeps only views: the table and the caller's values must outlive the object, which lives for
  // one runner call.
  TValues(std::span<const TFilterParam> params, std::span<const double> values) : params_(params), values_(values) {}
  // i must be below the table's size. Values past the table's end are ignored, and missing ones
  // take the default, which also passes through ClampParam.
  double operator[](size_t i) const {
    const TFilterParam& p = params_[i];
    return ClampParam(p, i < values_.size() ? values_[i] : p.defaultValue);
  }
  // Truncation is exact for whole-number parameters because ClampParam has already rounded them;
  // 2.5 arrives here as 2.
  int Whole(size_t i) const { return int((*this)[i]); }

 private:
  std::span<const TFilterParam> params_;
  std::span<const double> values_;
};

// The returned lambda captures nothing, so it converts to the plain function pointer that
// TEffectEntry::apply holds. kTable must be an object with static storage to serve as a template
// argument.
template <const auto& kTable, auto run>
constexpr auto Runner() {
  return [](TPixelGraphic& image, std::span<const double> values) { run(image, TValues(kTable, values)); };
}

// C++ allows no zero-length array, so the effects without parameters bind to this one-element
// table. Their lambdas never index it, and their entries list an empty span instead.
inline constexpr TFilterParam kNoParams[1] = {};

const TEffectEntry kEntries[] = {
    {"spray", effect_texts::kSprayPaint, kSprayParams,
     Runner<kSprayParams, [](TPixelGraphic& i, const TValues& v) { ApplySpray(i, {v.Whole(0)}); }>()},
    {"mono-noise", effect_texts::kMonochromeNoise, kNoiseParams,
     Runner<kNoiseParams, [](TPixelGraphic& i, const TValues& v) { ApplyMonoNoise(i, {v.Whole(0)}); }>()},
    {"color-noise", effect_texts::kColorNoise, kNoiseParams,
     Runner<kNoiseParams, [](TPixelGraphic& i, const TValues& v) { ApplyColorNoise(i, {v.Whole(0)}); }>()},
    {"mosaic", effect_texts::kMosaic, kMosaicParams,
     Runner<kMosaicParams, [](TPixelGraphic& i, const TValues& v) { ApplyMosaic(i, {v.Whole(0), v.Whole(1)}); }>()},
    {"emboss", effect_texts::kEmboss, std::span<const TFilterParam>(),
     Runner<kNoParams, [](TPixelGraphic& i, const TValues&) { ApplyEmboss(i); }>()},
    {"fisheye", effect_texts::kFisheye, kFisheyeParams,
     Runner<kFisheyeParams, [](TPixelGraphic& i, const TValues& v) { ApplyFisheye(i, {float(v[0])}); }>()},
    {"swirl", effect_texts::kSwirl, kSwirlParams,
     Runner<kSwirlParams, [](TPixelGraphic& i, const TValues& v) { ApplySwirl(i, {v.Whole(0)}); }>()},
    {"pencil", effect_texts::kPencilDrawing, kPencilParams,
     Runner<kPencilParams, [](TPixelGraphic& i, const TValues& v) { ApplyPencilDrawing(i, {v[0], v[1]}); }>()},
    {"posterize", effect_texts::kPosterize, kPosterizeParams,
     Runner<kPosterizeParams, [](TPixelGraphic& i, const TValues& v) { ApplyPosterize(i, {v.Whole(0)}); }>()},
    {"antique", effect_texts::kAntique, std::span<const TFilterParam>(),
     Runner<kNoParams, [](TPixelGraphic& i, const TValues&) { ApplyAntique(i); }>()},
    {"red-eye", effect_texts::kRedEyeCaption, kRedEyeParams,
     Runner<kRedEyeParams, [](TPixelGraphic& i, const TValues& v) {
       // The five values are passed in the order of kRedEyeParams.
       ApplyRedEye(i, {v.Whole(0), v.Whole(1), v.Whole(2), v.Whole(3), v.Whole(4)});
     }>()},
    {"radial", effect_texts::kRadialCaption, kRadialParams,
     Runner<kRadialParams, [](TPixelGraphic& i, const TValues& v) { ApplyRadialAdjust(i, {v[0], v[1], v[2], v[3]}); }>()},
    {"gaussian-blur", effect_texts::kGaussianCaption, kGaussianParams,
     Runner<kGaussianParams, [](TPixelGraphic& i, const TValues& v) { ApplyGaussianBlur(i, {v[0]}); }>()},
    {"gradient-frame", effect_texts::kGradientUndo, kGradientFrameParams,
     Runner<kGradientFrameParams, [](TPixelGraphic& i, const TValues& v) {
       // The first value picks the frame shape by its number, and the last three go to RGBColor in
       // table order.
       ApplyGradientFrame(i, {TFrameShape(v.Whole(0)), v.Whole(1), RGBColor(v.Whole(2), v.Whole(3), v.Whole(4))});
     }>()},
    {"drop-shadow", effect_texts::kDropShadowUndo, std::span<const TFilterParam>(),
     Runner<kNoParams, [](TPixelGraphic& i, const TValues&) { ApplyDropShadow(i); }>()},
    {"white-border", effect_texts::kWhiteBorderUndo, std::span<const TFilterParam>(),
     Runner<kNoParams, [](TPixelGraphic& i, const TValues&) { ApplyWhiteBorder(i); }>()},
    {"shadow-frame", "Shadow Frame", kShadowFrameParams,
     Runner<kShadowFrameParams, [](TPixelGraphic& i, const TValues& v) { ApplyShadowFrame(i, {v.Whole(0), v.Whole(1)}); }>()},
    {"bevel", effect_texts::kBevelUndo, kBevelParams,
     Runner<kBevelParams, [](TPixelGraphic& i, const TValues& v) { ApplyBevel(i, {v.Whole(0)}); }>()},
};

}  // namespace

std::span<const TEffectEntry> EffectEntries() { return kEntries; }

const TEffectEntry* FindEffect(std::string_view name) {
  // Uses an exact, case-sensitive comparison, and the first entry with that name wins; the
  // eighteen names all differ.
  for (const TEffectEntry& e : kEntries)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace lumora
