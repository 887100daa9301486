/*
 * Converts a picture for a preview in one or two steps. With a fit size, it first converts to
 * 24-bit at that size, and returns that picture as is when no reduction is asked. It then applies
 * the requested conversion. A Stopped hook that answers true after a conversion gives null.
 */
#include "imaging/processing/preview_reduction.h"

namespace lumora {

std::unique_ptr<TPixelGraphic> ReducePreview(const TPixelGraphic& source, const TPreviewReduction& r,
                                             const TPreviewHooks& hooks) {
  // An empty Stopped hook counts as never stopped.
  auto stopped = [&] { return hooks.Stopped && hooks.Stopped(); };
  TConversionProgress progress;
  progress.OnProgress = hooks.OnProgress;
  progress.OnPaletteOptimized = hooks.OnPaletteOptimized;

  const TPixelGraphic* from = &source;
  std::unique_ptr<TPixelGraphic> fitted;
  if (r.FitWidth > 0 && r.FitHeight > 0) {
    TColorConversion fit = r.Conversion;
    fit.BitCount = 24;
    fit.Width = r.FitWidth;
    fit.Height = r.FitHeight;
    fit.ScaledWidth = fit.ScaledHeight = TColorConversion::kSameSize;
    fit.Left = fit.Top = 0;
    fitted = ConvertColorResolution(source, fit, progress);
    if (hooks.OnFitted) hooks.OnFitted();
    if (stopped()) return nullptr;
    if (!r.Reduce) {
      fitted->OnProgress = nullptr;
      return fitted;
    }
    from = fitted.get();
  }
  std::unique_ptr<TPixelGraphic> preview = ConvertColorResolution(*from, r.Conversion, progress);
  if (stopped()) return nullptr;
  preview->OnProgress = nullptr;
  return preview;
}

}  // namespace lumora
