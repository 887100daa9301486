#pragma once
// The palette entry nearest to a colour, the first one in index order on equal squared
// distance: the answer of the exhaustive search, found by visiting the entries in the
// order of their green component outwards from the colour's green and stopping where the
// green difference alone exceeds the best distance so far.
// A plain table of fixed size (palettes of up to 256 entries), so that it can live in the
// colour cache's own block.
#include <cstdint>

#include "imaging/core/pg_types.h"

namespace lumora {

struct TNearestColorTable {
  static constexpr int kMaxEntries = 256;

  // `count` at most kMaxEntries.
  void Build(const TColor* palette, int count);
  // The index of the nearest entry; 0 for an empty palette, as the exhaustive search.
  std::uint32_t Nearest(int r, int g, int b) const;

 private:
  struct TEntry {
    std::int16_t g, r, b;
    std::uint16_t index;
  };
  int count_ = 0;
  std::uint16_t firstAtLeast_[257] = {};  // first position whose green is >= the value
  TEntry byGreen_[kMaxEntries] = {};      // ascending green, then index
};

}  // namespace lumora
