#pragma once
// Row forms of the point filters (TColorMap): three channel tables, and a memo of
// computed colours for the colour models whose arithmetic is costly. Each gives exactly the colours its per-colour function gives.
#include <cstdint>
#include <vector>

#include "imaging/core/pg_types.h"
#include "imaging/processing/pg_filter.h"

namespace lumora {

struct TChannelTables {
  std::uint8_t red[256], green[256], blue[256];
};

class TChannelTablesMap : public TColorMap {
 public:
  explicit TChannelTablesMap(const TChannelTables& tables) : t_(tables) {}
  void Map(const std::uint8_t* in, std::uint8_t* out, int count) override {
    for (int i = 0; i < count; ++i, in += 3, out += 3) {
      const std::uint8_t b = t_.blue[in[0]], g = t_.green[in[1]], r = t_.red[in[2]];
      out[0] = b, out[1] = g, out[2] = r;
    }
  }

 private:
  TChannelTables t_;
};

inline void StoreBGR(TColor c, std::uint8_t* out) {
  out[0] = std::uint8_t(GetBValue(c));
  out[1] = std::uint8_t(GetGValue(c));
  out[2] = std::uint8_t(GetRValue(c));
}

// F: TColor(TColor). A direct-mapped memo of 64 K colours remembers its results; a
// colour is computed again only after another one took its slot. Neighbouring pixels
// of a picture mostly share few colours, so most pixels are look-ups.
template <class F>
class TColorMemoMap : public TColorMap {
 public:
  explicit TColorMemoMap(F f) : f_(f), entries_(size_t(1) << kBits) {}
  void Map(const std::uint8_t* in, std::uint8_t* out, int count) override {
    for (int i = 0; i < count; ++i, in += 3, out += 3) {
      const TColor c = RGBColor(in[2], in[1], in[0]);
      TEntry& e = entries_[(c * 2654435761u) >> (32 - kBits)];
      if (e.key != (c | kFilled)) e = {c | kFilled, f_(c)};
      StoreBGR(e.value, out);
    }
  }

 private:
  static constexpr int kBits = 16;
  static constexpr TColor kFilled = 0x1000000;  // above every colour: marks a used slot
  struct TEntry {
    TColor key = 0, value = 0;
  };
  F f_;
  std::vector<TEntry> entries_;
};

}  // namespace lumora
