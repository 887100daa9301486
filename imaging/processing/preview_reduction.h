#pragma once
// Fit and reduce for a preview: the copy of a picture that a viewer or a file dialog's
// preview pane draws. Up to two steps: the picture resampled to the fitted size in
// 24 bits, then converted to the display's colours (ConvertColorResolution).
#include <functional>
#include <memory>

#include "imaging/core/color_conversion.h"

namespace lumora {

struct TPreviewReduction {
  // First resample into a 24-bit picture of FitWidth x FitHeight (0 x 0: no such step).
  int FitWidth = 0, FitHeight = 0;
  // Then convert the (fitted) picture; without Reduce the fitted picture is the preview.
  // The conversion's stretch mode, dithering and allocation rule serve the fit as well.
  bool Reduce = true;
  TColorConversion Conversion;
};

struct TPreviewHooks {
  TPGProgressEvent OnProgress;  // every step reports here; setting abort ends the step
  std::function<void()> OnFitted;
  std::function<void()> OnPaletteOptimized;
  std::function<bool()> Stopped;  // asked between steps; true gives no preview
};

// The preview, or nullptr when Stopped said so.
std::unique_ptr<TPixelGraphic> ReducePreview(const TPixelGraphic& source, const TPreviewReduction& reduction,
                                             const TPreviewHooks& hooks = {});

}  // namespace lumora
