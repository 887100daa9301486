#pragma once
// Negative: every channel c becomes 255 - c.
#include "imaging/core/messages.h"
#include "imaging/processing/filter_params.h"

namespace lumora {

inline constexpr TFilterInfo kNegativeFilterInfo{"negative", msgNegativeFilter, true, {}};

struct TNegativeParams {
  bool operator==(const TNegativeParams&) const = default;
};

}  // namespace lumora
