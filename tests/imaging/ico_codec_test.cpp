// The registry's icon reader: entries of every size and bit depth it takes, the AND
// mask as the transparent colour, and files whose entries do not fit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <zlib.h>

#include "imaging/codecs/ico_codec.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/registry.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"
#include "tests/support/icon_test_builder.h"
#include "tests/support/reference_samples.h"
#include "tests/support/registered_formats.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

using test::IconFile;
using test::TIconSpec;

// Wraps the bytes in a memory stream and loads entry `index` through the registry, naming the
// format by the "ico" extension.
void Load(TPixelGraphic& image, const std::vector<std::uint8_t>& bytes, int index = 0) {
  TMemoryStream stream(bytes.data(), bytes.size());
  image.LoadFromStreamEx(stream, "ico", index);
}

// Returns the exception text, or an empty string when the entry loads. No expected message below
// is empty, so a load that succeeds fails any comparison with one.
std::string LoadError(const std::vector<std::uint8_t>& bytes, int index = 0) {
  TPixelGraphic image;
  try {
    Load(image, bytes, index);
  } catch (const EPixelGraphic& e) {
    return e.what();
  }
  return "";
}

// EXPECT_NE only records a failure, so a missing reader still returns a default-constructed
// TImageInfo rather than ending the test.
TImageInfo Info(const std::vector<std::uint8_t>& bytes) {
  TMemoryStream stream(bytes.data(), bytes.size());
  TFileFormatReader* reader = FindReader(stream, "ico");
  EXPECT_NE(reader, nullptr);
  TImageInfo info;
  if (reader) reader->GetImageInfo(stream, 0, info);
  return info;
}

class ICOReaderDecodes : public ::testing::TestWithParam<TIconSpec> {};

// A 1-bit entry at (1,0) has index 1 and is expected as RGB(3,5,7). At (0,0), (x + 2y) % 5 is 0,
// so that pixel is expected to be the transparent white. Index wraps at 1 << bitCount; a 4-bit
// entry wraps at 16.
TEST_P(ICOReaderDecodes, ColoursFromTheTableAndMaskedPixelsWhite) {
  const TIconSpec s = GetParam();
  TPixelGraphic image;
  Load(image, IconFile({s}));
  EXPECT_EQ(image.Width(), s.width);
  EXPECT_EQ(image.Height(), s.height);
  // Entries of every depth come out as 24-bit pixels; the AND mask only marks pixels, and the
  // alpha channel is not kept.
  EXPECT_EQ(image.BitCount(), 24);
  EXPECT_TRUE(image.Transparent);
  EXPECT_EQ(image.TransparentColor, 0x00FFFFFFu);
  const int colors = 1 << s.bitCount;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const int i = (x + y) % colors;
      const TColor want = (x + 2 * y) % 5 == 0 ? 0x00FFFFFF : RGBColor(i * 3, i * 5, i * 7);
      ASSERT_EQ(image.GetRGBPixel(x, y), want) << x << "," << y;
    }
  }
}

// Odd sizes make bitmap rows that end inside their 4-byte padding. A 17-pixel row at 4 bits is 68
// bits, which is 9 bytes of data padded to 12, so rows must be stepped by the padded length.
INSTANTIATE_TEST_SUITE_P(Entries, ICOReaderDecodes,
                         ::testing::Values(TIconSpec{16, 16, 1}, TIconSpec{16, 16, 4}, TIconSpec{16, 16, 8},
                                           TIconSpec{32, 32, 1}, TIconSpec{32, 32, 4}, TIconSpec{32, 32, 8},
                                           TIconSpec{48, 48, 1}, TIconSpec{48, 48, 4}, TIconSpec{48, 48, 8},
                                           TIconSpec{8, 8, 1}, TIconSpec{64, 64, 8}, TIconSpec{17, 9, 4},
                                           TIconSpec{33, 31, 1}, TIconSpec{24, 14, 8}));

// `name` becomes the test's name suffix. `index` is the entry asked for, and `message` is the
// exception text the load must raise.
struct TErrorCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  int index;
  const char* message;
};

std::vector<TErrorCase> ErrorCases() {
  auto outside = IconFile({{32, 32, 4}});
  outside.pop_back();  // the entry's last byte is missing
  auto shortEntry = IconFile({{16, 16, 4}});
  shortEntry[14] = std::uint8_t(shortEntry[14] - 8);  // the entry size says 8 bytes less
  auto compressed = IconFile({{16, 16, 8}});
  // The bitmap starts at byte 22, after the 6-byte header and one 16-byte directory entry. Its
  // compression field lies 16 bytes into the BITMAPINFOHEADER.
  compressed[22 + 16] = 1;  // RLE8
  auto cursor = IconFile({{32, 32, 4}}, 2);
  auto hugeOffset = IconFile({{16, 16, 4}});
  // Bytes 18 to 21 are the entry's 32-bit offset. Setting them to 0xFFFFFFFF makes offset plus
  // size pass 2^32.
  hugeOffset[18] = hugeOffset[19] = hugeOffset[20] = hugeOffset[21] = 0xFF;
  // Entries the reader will not decode, and indexes outside 0..count-1, give "Index out of
  // bounds". Entries or directories that do not lie within the bytes give "Not an Icon file". The
  // directory-cut bytes are reserved 0, type 1 and count 2, followed by only two bytes of a
  // directory entry.
  return {
      {"128 x 128", IconFile({{128, 128, 4}}), 0, "Index out of bounds"},
      {"32 bits, 257 pixels wide", IconFile({{257, 16, 32}}), 0, "Index out of bounds"},
      {"24 bits per pixel", IconFile({{16, 16, 24}}), 0, "Index out of bounds"},
      {"7 pixels wide", IconFile({{7, 16, 4}}), 0, "Index out of bounds"},
      {"65 pixels high", IconFile({{16, 65, 1}}), 0, "Index out of bounds"},
      {"compressed bitmap", compressed, 0, "Index out of bounds"},
      {"entry smaller than its bitmaps", shortEntry, 0, "Index out of bounds"},
      {"index beyond the entries", IconFile({{16, 16, 4}}), 1, "Index out of bounds"},
      {"negative index", IconFile({{16, 16, 4}}), -1, "Index out of bounds"},
      {"entry outside the file", outside, 0, "Not an Icon file"},
      {"offset beyond 4 GB", hugeOffset, 0, "Not an Icon file"},
      {"cursor", cursor, 0, "Unknown file format"},
      {"directory cut", std::vector<std::uint8_t>{0, 0, 1, 0, 2, 0, 16, 16}, 0, "Not an Icon file"},
  };
}

class ICOReaderError : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(ICOReaderError, RaisesTheReadersMessage) {
  const TErrorCase& c = GetParam();
  EXPECT_EQ(LoadError(c.bytes, c.index), c.message);
}

// gtest parameter names may hold only letters, digits and underscores, so "128 x 128" becomes
// "128___128".
INSTANTIATE_TEST_SUITE_P(Files, ICOReaderError, ::testing::ValuesIn(ErrorCases()), [](const auto& info) {
  std::string name = info.param.name;
  // isalnum takes the value as unsigned char; a negative char would be undefined behaviour.
  for (char& ch : name) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

// The mask handed to callers that draw the background themselves is the entry's AND
// bitmap, top-down, for every entry the reader decodes.
TEST_P(ICOReaderDecodes, MaskIsTheAndBitmapTopDown) {
  const TIconSpec s = GetParam();
  // Row 0 of the mask is the picture's top row, although the AND bitmap stores rows bottom-up.
  const TIconMask mask = ReadIconMask(IconFile({s}), 0);
  ASSERT_EQ(mask.width, s.width);
  ASSERT_EQ(mask.height, s.height);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) ASSERT_EQ(mask.At(x, y), (x + 2 * y) % 5 == 0) << x << "," << y;
}

// The mask reader refuses exactly what the picture reader refuses, with its message; a
// cursor is refused by the directory test (the registry never offers it to the reader).
TEST_P(ICOReaderError, MaskReaderRefusesTheSameFiles) {
  const TErrorCase& c = GetParam();
  std::string got;
  try {
    ReadIconMask(c.bytes, c.index);
  } catch (const EPixelGraphic& e) {
    got = e.what();
  }
  // `got` stays empty when nothing is thrown, so a file the mask reader accepts fails every case.
  EXPECT_EQ(got, std::string(c.message) == "Unknown file format" ? "Not an Icon file" : c.message);
}

// Every prefix length is tried, from 0 up to one byte short of the whole file, while asking for
// the second entry. The span views the bytes without copying them.
TEST(ICOReader, MaskOfEveryTruncationIsRefused) {
  const auto bytes = IconFile({{16, 16, 4}, {32, 32, 8}});
  for (size_t n = 0; n < bytes.size(); ++n) {
    const std::span<const std::uint8_t> cut(bytes.data(), n);
    EXPECT_THROW(ReadIconMask(cut, 1), EPixelGraphic) << n;
  }
}

// At (5,0), (5 + 0) % 5 is 0, so the pixel is masked. At (4,0) it is 4, so the pixel is not
// masked. At (3,1), 3 + 2 = 5, so the pixel is masked.
TEST(ICOReader, MaskOfTheSecondEntry) {
  const TIconMask mask = ReadIconMask(IconFile({{16, 16, 4}, {48, 40, 8}}), 1);
  EXPECT_EQ(mask.width, 48);
  EXPECT_EQ(mask.height, 40);
  EXPECT_TRUE(mask.At(5, 0));
  EXPECT_FALSE(mask.At(4, 0));
  EXPECT_TRUE(mask.At(3, 1));
}

TEST(ICOReader, SecondEntryIsChosenByIndex) {
  TPixelGraphic image;
  Load(image, IconFile({{16, 16, 4}, {48, 48, 8}}), 1);
  EXPECT_EQ(image.Width(), 48);
  // At (1,1), the index is (1 + 1) % 256 = 2, which gives RGB(6,10,14). (1 + 2) % 5 = 3, so the
  // pixel is not masked.
  EXPECT_EQ(image.GetRGBPixel(1, 1), RGBColor(6, 10, 14));
}

// Width and BitCount come from entry 0. The texts span all entries: sizes 16 to 48, and colours
// from 2 (1-bit) to 256 (8-bit).
TEST(ICOReader, InformationTexts) {
  const TImageInfo one = Info(IconFile({{32, 32, 4}}));
  EXPECT_EQ(one.ImageCount, 1);
  EXPECT_EQ(one.Width, 32);
  EXPECT_EQ(one.BitCount, 4);
  EXPECT_EQ(one.ColorsText, "16");
  const TImageInfo three = Info(IconFile({{32, 32, 4}, {16, 16, 8}, {48, 48, 1}}));
  EXPECT_EQ(three.ImageCount, 3);
  EXPECT_EQ(three.Width, 32);
  EXPECT_EQ(three.InfoText, "Sizes 16..48");
  EXPECT_EQ(three.ExtraText, "Colors 2..256");
}

// Steps of 3 keep the loop short, and n never reaches the full size. Exceptions other than
// EPixelGraphic are not caught, so they fail the test.
TEST(ICOReader, EveryTruncationEitherLoadsOrRaises) {
  const auto bytes = IconFile({{16, 16, 4}, {32, 32, 8}});
  for (size_t n = 0; n < bytes.size(); n += 3) {
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    TPixelGraphic image;
    try {
      Load(image, cut, 1);
      ADD_FAILURE() << "a cut file loaded at " << n;
    } catch (const EPixelGraphic&) {
    }
  }
}

// An icon whose one entry is the given bytes.
std::vector<std::uint8_t> IconWithEntry(const std::vector<std::uint8_t>& entry) {
  // Writes reserved 0, type 1 and count 1. The directory entry follows with zero width, height,
  // colour count and reserved bytes, then 1 plane, 32 bits, the entry's size, and offset 22 (6 +
  // 16).
  std::vector<std::uint8_t> f;
  test::Put16(f, 0);
  test::Put16(f, 1);
  test::Put16(f, 1);
  f.insert(f.end(), {0, 0, 0, 0});
  test::Put16(f, 1);
  test::Put16(f, 32);
  test::Put32(f, std::uint32_t(entry.size()));
  test::Put32(f, 22);
  f.insert(f.end(), entry.begin(), entry.end());
  return f;
}

// A PNG chunk is a big-endian length, a 4-byte type, the data, and a CRC32. The CRC covers type
// and data but not the length, which is why `start` is taken after the length.
void PutChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
  for (int shift : {24, 16, 8, 0}) png.push_back(std::uint8_t(data.size() >> shift));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  const std::uint32_t crc = std::uint32_t(crc32(0, png.data() + start, uInt(png.size() - start)));
  for (int shift : {24, 16, 8, 0}) png.push_back(std::uint8_t(crc >> shift));
}

// A PNG declaring width x height 8-bit RGBA pixels with an empty picture stream.
std::vector<std::uint8_t> PngWithoutPixels(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  for (std::uint32_t v : {width, height})
    for (int shift : {24, 16, 8, 0}) header.push_back(std::uint8_t(v >> shift));
  // Bit depth 8 and colour type 6 (RGBA), with the default compression, filter and interlace
  // methods.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  PutChunk(png, "IHDR", header);
  // The IDAT chunk holds no zlib stream at all, so decoding ends before any row is read.
  PutChunk(png, "IDAT", {});
  PutChunk(png, "IEND", {});
  return png;
}

TEST(ICOReader, DamagedAndHugePngEntriesGiveMessages) {
  // 60000 x 60000 pixels declared in 33 bytes: refused before anything is allocated.
  EXPECT_EQ(LoadError(IconWithEntry(PngWithoutPixels(60000, 60000))), "CreateDIBSection failed");
  {
    // The same entry is checked with the limits this object sets. The braces end its scope before
    // the checks that follow.
    TScopedImageLimits limits(TImageLimits{1 << 20, int64_t(1) << 40});
    EXPECT_EQ(LoadError(IconWithEntry(PngWithoutPixels(60000, 60000))), "Index out of bounds");
  }
  // A picture without its pixels.
  EXPECT_EQ(LoadError(IconWithEntry(PngWithoutPixels(16, 16))).rfind("PNG: ", 0), 0u);
  // The checks above have already run when the corpus is missing.
  if (test::CorpusDir().empty()) GTEST_SKIP() << "conformance corpus not found";
  const auto whole = test::ReadFileBytes((test::CorpusDir() / "ico/mozilla-reftest/ico-png/transparent-png.ico").string());
  // Damage starts at 22, past the header and the directory, so only the PNG data changes. Every
  // 9th byte is flipped by XOR.
  for (size_t at = 22; at < whole.size(); at += 9) {
    std::vector<std::uint8_t> damaged = whole;
    damaged[at] ^= 0x5A;
    const std::string message = LoadError(damaged);
    // An empty message means the damaged file still loaded.
    EXPECT_TRUE(message.empty() || message.rfind("PNG: ", 0) == 0 || message == "Index out of bounds") << message;
  }
}

// The manifest's header facts of entry `index`: "#0 32x32 32bpp size4264 #1 PNG" ->
// "32x32 32bpp size4264 " for entry 0, "PNG" for entry 1.
std::string EntryFacts(const std::string& facts, int index) {
  // A missing index gives an empty string. The trailing space lets a search for " 32bpp " match
  // the last fact.
  const std::string mark = "#" + std::to_string(index) + " ";
  const size_t at = facts.find(mark);
  if (at == std::string::npos) return "";
  const size_t end = facts.find(" #", at + mark.size());
  std::string entry = facts.substr(at + mark.size(), end == std::string::npos ? std::string::npos : end - at - mark.size());
  return entry == "PNG" ? entry : entry + " ";
}

// Icons of one 32-bit or PNG entry against the suites' renderings, composited over the
// icon's transparent colour (white).
TEST(ICOReaderCorpus, AlphaAndPngEntriesEqualTheSuitesRenderings) {
  // MANIFEST.tsv columns are: path, format, validity, verdicts, header facts, and reference path
  // (or "-").
  if (test::CorpusDir().empty()) GTEST_SKIP() << "conformance corpus not found";
  std::ifstream in(test::CorpusDir() / "MANIFEST.tsv");
  std::string line;
  int compared = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    // Rows are kept only for icons with a reference rendering and without a verdict about a second
    // entry.
    if (cols.size() < 6 || cols[1] != "ico" || cols[5] == "-" || cols[3].find("entry 1") != std::string::npos) continue;
    const std::string facts = EntryFacts(cols[4], 0);
    if (facts != "PNG" && facts.find(" 32bpp ") == std::string::npos) continue;
    if (facts.find("(layout") != std::string::npos) continue;
    SCOPED_TRACE(cols[0]);
    const auto reference = test::ReadReferenceSamples((test::CorpusDir() / cols[5]).string());
    ASSERT_TRUE(reference);
    TPixelGraphic image;
    image.LoadFromFile((test::CorpusDir() / cols[0]).string());
    std::string where;
    EXPECT_EQ(test::LargestDifference(image, *reference, 0x00FFFFFF, &where, /*colourForGray=*/true), 0) << where;
    // The mask the main window shows the icon with is the alpha channel's zero.
    const TIconMask mask = ReadIconMask(test::ReadFileBytes((test::CorpusDir() / cols[0]).string()), 0);
    int wrong = 0;
    for (int y = 0; y < mask.height; ++y)
      for (int x = 0; x < mask.width; ++x)
        wrong += mask.At(x, y) != (reference->HasAlpha() && reference->At(x, y, reference->Channels - 1) == 0);
    EXPECT_EQ(wrong, 0);
    ++compared;
  }
  // Requiring at least 20 comparisons keeps a thinned manifest from passing with nothing checked.
  EXPECT_GE(compared, 20);
}

// Each entry of the corpus's icons decodes or is refused as the manifest says.
TEST(ICOReaderCorpus, EntriesFollowTheManifestVerdicts) {
  if (test::CorpusDir().empty()) GTEST_SKIP() << "conformance corpus not found";
  std::ifstream in(test::CorpusDir() / "MANIFEST.tsv");
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    if (cols.size() < 4 || cols[1] != "ico") continue;
    const std::string path = (test::CorpusDir() / cols[0]).string();
    // "entry 0: decode 24-bit; entry 1: Index out of bounds" or a file-level refusal.
    std::stringstream verdicts(cols[3]);
    std::string verdict;
    // "entry 1: Index out of bounds" gives index 1 with that message. A verdict with no "entry "
    // prefix applies to entry 0.
    while (std::getline(verdicts, verdict, ';')) {
      while (!verdict.empty() && verdict[0] == ' ') verdict.erase(0, 1);
      int index = 0;
      std::string expect = verdict;
      if (verdict.rfind("entry ", 0) == 0) {
        index = std::stoi(verdict.substr(6));
        expect = verdict.substr(verdict.find(": ") + 2);
      }
      std::string got;
      TPixelGraphic image;
      // A "ReadImage: " verdict is checked through the reader directly, bypassing the registry's
      // format detection.
      const bool direct = expect.rfind("ReadImage: ", 0) == 0;
      if (direct) expect = expect.substr(11);
      // 32-bit entries with both bitmaps inside, and PNG entries, are read as well.
      const std::string facts = EntryFacts(cols[4], index);
      if (expect == "Index out of bounds" &&
          (facts == "PNG" || (facts.find(" 32bpp ") != std::string::npos && facts.find("(layout") == std::string::npos)))
        expect = "decode 24-bit";
      // An entry larger than its bitmaps still lies inside the file: it is read.
      if (expect == "Index out of bounds" && cols[2] == "valid" && cols[4].find("(layout") != std::string::npos &&
          cols[4].find("bpp") != std::string::npos) {
        // For "#0 16x16 4bpp ...", find("x") is 5, and +4 lands on '4', so stoi reads 4.
        const int bpp = std::stoi(cols[4].substr(cols[4].find("x") + 4));
        if (bpp <= 8) expect = "decode 24-bit";
      }
      try {
        if (direct) {
          TFileStream stream(path, TFileStream::OpenRead);
          test::ReaderFor("ico").ReadImage(stream, image, index);
        } else {
          image.LoadFromFileEx(path, index);
        }
        // Only 24-bit results match "decode 24-bit"; other depths give "decoded", which no verdict
        // uses.
        got = image.BitCount() == 24 ? "decode 24-bit" : "decoded";
      } catch (const EPixelGraphic& e) {
        got = e.what();
      }
      if (expect.rfind("refuse: ", 0) == 0) expect = expect.substr(8);
      // "refuse: " and "not recognised" wordings are mapped to the texts the loader raises.
      if (expect.rfind("not recognised", 0) == 0) expect = "Unknown file format";
      EXPECT_EQ(got, expect) << cols[0] << " entry " << index;
      ++checked;
    }
  }
  // More than 100 verdicts must be checked, so a short manifest fails.
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace lumora
