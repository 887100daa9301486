// The nearest-colour search of the colour cache gives the exhaustive search's answer:
// the nearest entry, the first one in index order on equal distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "imaging/core/nearest_color.h"

namespace lumora {
namespace {

// Every entry in index order; a later one wins only when strictly nearer.
std::uint32_t LiteralNearest(const std::vector<TColor>& palette, int r, int g, int b) {
  std::uint32_t best = 0;
  int bestDistance = INT_MAX;
  for (size_t i = 0; i < palette.size(); ++i) {
    const int dr = r - GetRValue(palette[i]), dg = g - GetGValue(palette[i]), db = b - GetBValue(palette[i]);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) bestDistance = d, best = std::uint32_t(i);
  }
  return best;
}

std::vector<TColor> RandomPalette(int count, int distinct, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<TColor> pool;
  for (int i = 0; i < distinct; ++i) pool.push_back(RGBColor(rng() % 256, rng() % 256, rng() % 256));
  std::vector<TColor> palette;
  for (int i = 0; i < count; ++i) palette.push_back(pool[rng() % pool.size()]);
  return palette;
}

struct TPaletteCase {
  const char* name;
  std::vector<TColor> palette;
};

std::vector<TPaletteCase> PaletteCases() {
  std::vector<TColor> grays, sameGreen, greenLadder;
  for (int i = 0; i < 256; ++i) grays.push_back(RGBColor(i, i, i));
  for (int i = 0; i < 200; ++i) sameGreen.push_back(RGBColor((i * 37) % 256, 128, (i * 91) % 256));
  // Equal distances on both sides of a green, the higher index below it.
  for (int i = 0; i < 16; ++i) greenLadder.push_back(RGBColor(0, 255 - 16 * i, 0));
  return {
      {"random 256", RandomPalette(256, 256, 1)},
      {"random 252", RandomPalette(252, 252, 2)},
      {"repeated entries", RandomPalette(256, 12, 3)},
      {"grays", grays},
      {"one green", sameGreen},
      {"green ladder", greenLadder},
      {"ties across green", {RGBColor(0, 150, 0), RGBColor(0, 50, 0), RGBColor(50, 100, 0), RGBColor(0, 100, 50)}},
      {"ties reversed", {RGBColor(0, 100, 50), RGBColor(50, 100, 0), RGBColor(0, 50, 0), RGBColor(0, 150, 0)}},
      {"one entry", {RGBColor(10, 200, 30)}},
      {"no entry", {}},
  };
}

TEST(NearestColorSearchTest, AnswersAsTheExhaustiveSearchOverAColourGrid) {
  for (const TPaletteCase& c : PaletteCases()) {
    SCOPED_TRACE(c.name);
    TNearestColorTable search;
    search.Build(c.palette.data(), static_cast<int>(c.palette.size()));
    int mismatches = 0;
    for (int r = 0; r < 256 && mismatches < 5; r += 5)
      for (int g = 0; g < 256; g += 5)
        for (int b = 0; b < 256; b += 5) {
          const std::uint32_t expected = LiteralNearest(c.palette, r, g, b);
          const std::uint32_t got = search.Nearest(r, g, b);
          if (got != expected) {
            ADD_FAILURE() << "colour " << r << "," << g << "," << b << ": " << got << " not " << expected;
            ++mismatches;
          }
        }
  }
}

TEST(NearestColorSearchTest, AnswersAsTheExhaustiveSearchForColoursNearTheEntries) {
  // Colours a step or two from an entry are where ties and the pruning bound meet.
  std::mt19937 rng(7);
  for (const TPaletteCase& c : PaletteCases()) {
    if (c.palette.empty()) continue;
    SCOPED_TRACE(c.name);
    TNearestColorTable search;
    search.Build(c.palette.data(), static_cast<int>(c.palette.size()));
    for (int i = 0; i < 20000; ++i) {
      const TColor p = c.palette[rng() % c.palette.size()];
      auto near = [&](int v) { return std::clamp(v + int(rng() % 5) - 2, 0, 255); };
      const int r = near(GetRValue(p)), g = near(GetGValue(p)), b = near(GetBValue(p));
      ASSERT_EQ(search.Nearest(r, g, b), LiteralNearest(c.palette, r, g, b)) << r << "," << g << "," << b;
    }
  }
}

}  // namespace
}  // namespace lumora
