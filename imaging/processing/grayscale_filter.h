#pragma once
// Grayscale: every colour becomes the grey of its luminance, weighted by how bright the
// eye sees red, green and blue, or their plain average.
#include "imaging/core/messages.h"
#include "imaging/processing/filter_params.h"
#include "imaging/processing/pg_filter.h"

namespace lumora {

inline constexpr TFilterParam kGrayScaleParams[] = {
    {.name = "weighted", .caption = msgRGBWeighting, .control = TParamControl::CheckBox, .max = 1, .defaultValue = 1},
};
inline constexpr TFilterInfo kGrayScaleFilterInfo{"grayscale", msgGrayScaleFilter, true, kGrayScaleParams};

struct TGrayScaleParams {
  bool RGBWeighting = DefaultOf(kGrayScaleParams, "weighted") != 0;
  bool operator==(const TGrayScaleParams&) const = default;
};

class TGrayScaleFilter : public TBuiltinPointFilter {
 public:
  bool RGBWeighting = true;
  TColor FilterColor(TColor color) override;

 protected:
  std::unique_ptr<TColorMap> MakeColorMap() override;
};

void SetFilterParams(TGrayScaleFilter& filter, const TGrayScaleParams& params);
// Filters the picture in place (an indexed picture through its palette).
void ApplyGrayScale(TPixelGraphic& image, const TGrayScaleParams& params);

}  // namespace lumora
