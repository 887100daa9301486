// PNG text chunks: written after IHDR, read back in order; hostile and cut-off files give
// what their intact chunks hold and never read past the end.
#include "formats/png_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora::png {
namespace {

using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

void Chunk(Bytes& out, const std::string& type, const Bytes& data, bool goodCrc = true) {
  Put32(out, std::uint32_t(data.size()));
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Put32(out, goodCrc ? PngCrc(body) : PngCrc(body) ^ 1);
}

Bytes Data(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A PNG's chunk sequence (its pixel data need not decode for these tests).
Bytes MinimalPng() {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
  Chunk(png, "IDAT", {0x78, 0x9C, 0x63, 0x60, 0x60, 0x60, 0, 0, 0, 4, 0, 1});
  Chunk(png, "IEND", {});
  return png;
}

TEST(PngText, CrcIsZlibs) {
  EXPECT_EQ(PngCrc(Data("123456789")), 0xCBF43926u);
  EXPECT_EQ(PngCrc(Data("IEND")), 0xAE426082u);  // every PNG ends with these bytes
}

TEST(PngText, WrittenChunksReadBackInOrderAfterTheHeader) {
  const TPngTexts texts = {
      {"Thumb::URI", "file:///tmp/a%20b.jpg"}, {"Thumb::MTime", "1700000000"}, {"Software", "Lumora"}};
  const Bytes png = WithPngTexts(MinimalPng(), texts);
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(ReadPngTexts(png), texts);
  // The text chunks follow IHDR directly and the rest of the file is unchanged.
  EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "tEXt");
  const Bytes original = MinimalPng();
  EXPECT_TRUE(std::equal(original.begin() + 33, original.end(), png.end() - (original.size() - 33)));
  EXPECT_EQ(FindPngText(texts, "Thumb::MTime"), "1700000000");
  EXPECT_FALSE(FindPngText(texts, "Thumb::Size").has_value());
}

TEST(PngText, InvalidKeywordsAndTextsAreLeftOut) {
  const TPngTexts texts = {{"", "empty keyword"},
                           {std::string(80, 'k'), "too long"},
                           {"tab\tin", "control character"},
                           {"Good", "zero\0inside"s},
                           {"Kept", "yes"}};
  EXPECT_EQ(ReadPngTexts(WithPngTexts(MinimalPng(), texts)), (TPngTexts{{"Kept", "yes"}}));
}

TEST(PngText, NotAPngOrNoHeaderGivesNothing) {
  EXPECT_FALSE(ReadPngTexts(Data("GIF89a")).has_value());
  EXPECT_FALSE(ReadPngTexts({}).has_value());
  EXPECT_TRUE(WithPngTexts(Data("GIF89a"), {{"a", "b"}}).empty());
  Bytes noHeader = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(noHeader, "IEND", {});
  EXPECT_TRUE(WithPngTexts(noHeader, {{"a", "b"}}).empty());
}

TEST(PngText, HostileChunksAreSkippedOrEndTheWalk) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
  Chunk(png, "tEXt", Data("Bad\0crc"s), false);
  Chunk(png, "tEXt", Data("NoZero"));
  Bytes compressed = Data("Zipped\0\1\0\0\0"s);
  Chunk(png, "iTXt", compressed);
  Chunk(png, "iTXt", Data("Intl\0\0\0en\0Titel\0Wert"s));
  Chunk(png, "tEXt", Data("Good\0one"s));
  Chunk(png, "IDAT", {1, 2, 3});
  Chunk(png, "tEXt", Data("After\0pixels"s));
  const TPngTexts expected = {{"Intl", "Wert"}, {"Good", "one"}};
  EXPECT_EQ(ReadPngTexts(png), expected);

  // Cut anywhere: the chunks wholly inside the cut are read, nothing more.
  for (size_t size = 8; size < png.size(); ++size) {
    const auto texts = ReadPngTexts({png.data(), size});
    ASSERT_TRUE(texts.has_value()) << size;
    ASSERT_LE(texts->size(), expected.size()) << size;
    for (size_t i = 0; i < texts->size(); ++i) ASSERT_EQ((*texts)[i], expected[i]) << size;
  }

  // A length that runs past the end, or beyond 2^31 - 1, ends the walk.
  const Bytes huge = WithPngTexts(MinimalPng(), {{"First", "1"}, {"Second", "2"}});
  const size_t lengthAt = 33 + 12 + 7;  // the second text chunk's length
  ASSERT_EQ(ReadPngTexts(huge)->size(), 2u);
  for (std::uint32_t length : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 1000u}) {
    Bytes bad = huge;
    for (int i = 0; i < 4; ++i) bad[lengthAt + i] = std::uint8_t(length >> (24 - 8 * i));
    EXPECT_EQ(ReadPngTexts(bad), (TPngTexts{{"First", "1"}})) << length;
  }
}

}  // namespace
}  // namespace lumora::png
