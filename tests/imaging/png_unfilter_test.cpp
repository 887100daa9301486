// The codec's unfiltering against the filters written out literally, for every filter
// and pixel size, first rows and later ones, rows that end in a part pixel.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "imaging/codecs/png_unfilter.h"
#include "tests/support/png_filter_reference.h"

namespace lumora {
namespace {

std::vector<std::uint8_t> RandomBytes(std::size_t n, std::mt19937& rng, int range) {
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = std::uint8_t(rng() % range);
  return v;
}

TEST(PngUnfilterTest, EqualsTheLiteralRules) {
  std::mt19937 rng(5);
  // Bytes of a pixel: 1 (gray, palette, low depths), 2 (gray + alpha, gray 16), 3 and 4
  // (RGB, RGBA), 6 and 8 (16-bit colour). Row lengths include one that is not a whole
  // number of pixels, as the reader never passes but the function must survive.
  for (int bpp : {1, 2, 3, 4, 6, 8})
    for (std::size_t length : {std::size_t(1), std::size_t(bpp), std::size_t(3 * bpp), std::size_t(97 * bpp),
                               std::size_t(97 * bpp + 1)})
      for (int type = 0; type <= 4; ++type)
        for (bool first : {true, false})
          for (int range : {256, 3}) {  // all bytes, and values near zero (Paeth's ties)
            SCOPED_TRACE(testing::Message() << "bpp " << bpp << " length " << length << " type " << type
                                            << (first ? " first row" : "") << " range " << range);
            const std::vector<std::uint8_t> prior = first ? std::vector<std::uint8_t>{} : RandomBytes(length, rng, range);
            const std::vector<std::uint8_t> row = RandomBytes(length, rng, range);
            std::vector<std::uint8_t> actual = row;
            ASSERT_TRUE(UnfilterPngRow(type, actual.data(), first ? nullptr : prior.data(), length, bpp));
            ASSERT_EQ(actual, reference::UnfilterRow(type, row, prior, bpp));
          }
}

TEST(PngUnfilterTest, RefusesUnknownTypesAndLeavesTheRow) {
  std::vector<std::uint8_t> row = {1, 2, 3, 4, 5, 6};
  const std::vector<std::uint8_t> prior = {9, 9, 9, 9, 9, 9};
  for (int type : {5, 255, -1}) {
    EXPECT_FALSE(UnfilterPngRow(type, row.data(), prior.data(), row.size(), 3));
    EXPECT_EQ(row, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
  }
}

}  // namespace
}  // namespace lumora
