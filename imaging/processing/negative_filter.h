#pragma once
// Negative: every channel c becomes 255 - c.
#include "imaging/core/messages.h"
#include "imaging/processing/filter_params.h"
#include "imaging/processing/pg_filter.h"

namespace lumora {

inline constexpr TFilterInfo kNegativeFilterInfo{"negative", msgNegativeFilter, true, {}};

struct TNegativeParams {
  bool operator==(const TNegativeParams&) const = default;
};

class TNegativeFilter : public TBuiltinPointFilter {
 public:
  TColor FilterColor(TColor color) override;

 protected:
  std::unique_ptr<TColorMap> MakeColorMap() override;
};

// Nothing to set: the negative has no parameters.
inline void SetFilterParams(TNegativeFilter&, const TNegativeParams&) {}
// Filters the picture in place (an indexed picture through its palette).
void ApplyNegative(TPixelGraphic& image, const TNegativeParams& params = {});

}  // namespace lumora
