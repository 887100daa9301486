#include "imaging/core/nearest_color.h"

#include <algorithm>
#include <climits>

namespace lumora {

void TNearestColorTable::Build(const TColor* palette, int count) {
  count_ = std::clamp(count, 0, kMaxEntries);
  for (int i = 0; i < count_; ++i)
    byGreen_[i] = {std::int16_t(GetGValue(palette[i])), std::int16_t(GetRValue(palette[i])),
                   std::int16_t(GetBValue(palette[i])), std::uint16_t(i)};
  std::stable_sort(byGreen_, byGreen_ + count_, [](const TEntry& a, const TEntry& b) { return a.g < b.g; });
  int at = 0;
  for (int g = 0; g <= 256; ++g) {
    while (at < count_ && byGreen_[at].g < g) ++at;
    firstAtLeast_[g] = static_cast<std::uint16_t>(at);
  }
}

std::uint32_t TNearestColorTable::Nearest(int r, int g, int b) const {
  int best = INT_MAX;
  std::uint32_t bestIndex = 0;
  // An entry replaces the best one when nearer, or as near with a lower index.
  auto consider = [&](const TEntry& e) {
    const int dr = r - e.r, dg = g - e.g, db = b - e.b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < best || (d == best && e.index < bestIndex)) {
      best = d;
      bestIndex = e.index;
    }
  };
  // Upwards from the first entry with green >= g, downwards from the one before; an
  // entry whose green alone is farther than the best can be no nearer, nor can any
  // entry beyond it on that side.
  int up = firstAtLeast_[g], down = up - 1;
  while (up < count_ || down >= 0) {
    if (up < count_) {
      const int dg = byGreen_[up].g - g;
      if (dg * dg > best) up = count_;
      else consider(byGreen_[up++]);
    }
    if (down >= 0) {
      const int dg = g - byGreen_[down].g;
      if (dg * dg > best) down = -1;
      else consider(byGreen_[down--]);
    }
  }
  return bestIndex;
}

}  // namespace lumora
