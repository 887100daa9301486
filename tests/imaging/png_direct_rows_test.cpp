// The PNG reader's direct reading of the pixel data against libpng reading every row
// (TPngRowReading::kLibpngOnly, the reader as it was): the same pixels, palette, fill
// colour and gamma, the same warnings and messages, the stream left at the same place,
// for the whole PNG corpus, for files of every colour type and depth, and for damaged
// copies (cut short, bytes changed, chunks added), where the direct reading declines
// and libpng gives its own answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/codecs/png_codec.h"
#include "imaging/codecs/png_pixel_data.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/warnings.h"
#include "tests/imaging/jpeg_png_test_util.h"

namespace lumora {
namespace {

using test::Bytes;

using test::TReadResult;

TReadResult Read(const Bytes& file, TPngRowReading reading, TPGWarningAction action) {
  return test::ReadResult(file, action,
                          [reading](TStream& stream, TPixelGraphic& image) { ReadPngImage(stream, image, reading); });
}

void ExpectSameAsLibpng(const Bytes& file) {
  for (TPGWarningAction action : {pgwaOKBox, pgwaRaise}) {
    SCOPED_TRACE(action == pgwaOKBox ? "warnings shown" : "warnings raised");
    const TReadResult direct = Read(file, TPngRowReading::kDirectWherePossible, action);
    const TReadResult libpng = Read(file, TPngRowReading::kLibpngOnly, action);
    EXPECT_EQ(direct.error, libpng.error);
    EXPECT_EQ(direct.warnings, libpng.warnings);
    EXPECT_EQ(direct.position, libpng.position);
    EXPECT_TRUE(direct == libpng) << "pixels, palette, fill colour or gamma differ";
  }
}

std::vector<std::filesystem::path> CorpusPngs() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path dir = test::CorpusDir() / "png";
  if (test::CorpusDir().empty() || !std::filesystem::is_directory(dir)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Damaged copies: cut at places in and after the pixel data, one byte of pixel data
// changed (with the chunk's CRC left, and made right again), the zlib header changed,
// a chunk after the pixel data, an empty IDAT after it, no IEND, bytes after IEND.
std::vector<Bytes> DamagedCopies(const Bytes& file) {
  std::vector<Bytes> copies;
  std::vector<test::PngChunkAt> idats;
  for (const test::PngChunkAt& c : test::PngChunks(file))
    if (c.type == "IDAT") idats.push_back(c);
  if (idats.empty()) return copies;
  const std::size_t dataStart = idats.front().offset + 8, dataEnd = idats.back().offset + idats.back().length;
  for (std::size_t cut : {dataStart + 1, (dataStart + dataEnd) / 2, dataEnd - 5, dataEnd - 1, dataEnd, dataEnd + 6,
                          file.size() - 1})
    if (cut < file.size()) copies.emplace_back(file.begin(), file.begin() + cut);
  auto withCrcFixed = [](Bytes b, const test::PngChunkAt& c) {
    const std::uint32_t crc =
        std::uint32_t(crc32(0, b.data() + c.offset + 4, static_cast<uInt>(c.length - 8)));
    for (int k = 0; k < 4; ++k) b[c.offset + c.length - 4 + k] = std::uint8_t(crc >> (24 - 8 * k));
    return b;
  };
  const test::PngChunkAt& last = idats.back();
  for (std::size_t at : {std::size_t(2), last.length / 2, last.length - 12 - 1}) {
    if (last.length <= 12 || at + 8 >= last.offset + last.length - 4 - last.offset) continue;
    Bytes changed = file;
    changed[last.offset + 8 + at] ^= 0x5A;
    copies.push_back(changed);
    copies.push_back(withCrcFixed(changed, last));
  }
  const test::PngChunkAt& first = idats.front();
  if (first.length > 14) {
    for (std::uint8_t cmf : {std::uint8_t(0x68), std::uint8_t(0x78)}) {
      Bytes header = file;
      header[first.offset + 8] = cmf;
      header[first.offset + 9] ^= cmf == 0x78 ? 0x20 : 0;  // a preset dictionary
      copies.push_back(withCrcFixed(header, first));
    }
  }
  const Bytes text = test::ChunkBytes({"tEXt", Bytes{'a', 0, 'b'}});
  const Bytes emptyIdat = test::ChunkBytes({"IDAT", {}});
  for (const Bytes* insert : {&text, &emptyIdat}) {
    Bytes added(file.begin(), file.begin() + dataEnd);
    added.insert(added.end(), insert->begin(), insert->end());
    added.insert(added.end(), file.begin() + dataEnd, file.end());
    copies.push_back(added);
  }
  Bytes trailing = file;
  trailing.insert(trailing.end(), {1, 2, 3});
  copies.push_back(trailing);
  return copies;
}

TEST(PngDirectRowsTest, CorpusReadsAsLibpngReadsIt) {
  const auto files = CorpusPngs();
  if (files.empty()) GTEST_SKIP() << "no PNG files under the conformance corpus";
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    ExpectSameAsLibpng(test::ReadFileBytes(path.string()));
  }
}

TEST(PngDirectRowsTest, DamagedCorpusCopiesReadAsLibpngReadsThem) {
  const auto files = CorpusPngs();
  if (files.empty()) GTEST_SKIP() << "no PNG files under the conformance corpus";
  for (const auto& path : files) {
    const std::vector<Bytes> copies = DamagedCopies(test::ReadFileBytes(path.string()));
    for (std::size_t i = 0; i < copies.size(); ++i) {
      SCOPED_TRACE(path.string() + " damaged copy " + std::to_string(i));
      ExpectSameAsLibpng(copies[i]);
    }
  }
}

// Files of every colour type and depth, large enough for several IDAT chunks and
// several of the direct reader's output blocks, with transparency of each kind.
std::vector<test::PngSpec> Specs() {
  std::vector<test::PngSpec> specs;
  const struct {
    int colorType;
    std::vector<int> depths;
  } kinds[] = {{PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},  {PNG_COLOR_TYPE_RGB, {8, 16}},
               {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},   {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
               {PNG_COLOR_TYPE_RGBA, {8, 16}}};
  for (const auto& kind : kinds)
    for (int depth : kind.depths)
      for (bool transparency : {false, true}) {
        test::PngSpec s;
        s.width = 301;
        s.height = 420;
        s.bitDepth = depth;
        s.colorType = kind.colorType;
        s.hasBackground = transparency;
        s.background.gray = s.background.red = 1;
        s.background.green = s.background.blue = 0;
        if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
          for (int i = 0; i < (1 << depth) - (depth > 1 ? 1 : 0); ++i)
            s.palette.push_back(png_color{png_byte(i * 7), png_byte(255 - i), png_byte(i * 3)});
          if (transparency) s.paletteAlpha = {0, 128};
        } else if (transparency && !(kind.colorType & PNG_COLOR_MASK_ALPHA)) {
          s.hasTransparentColor = true;
        }
        s.gamma = transparency ? 0.45455 : 0;
        test::FillPngRows(s, unsigned(depth * 31 + kind.colorType));
        specs.push_back(s);
      }
  return specs;
}

TEST(PngDirectRowsTest, EveryKindOfFileReadsAsLibpngReadsIt) {
  for (const test::PngSpec& s : Specs()) {
    SCOPED_TRACE(testing::Message() << "colour type " << s.colorType << " depth " << s.bitDepth
                                    << (s.hasBackground ? " with transparency and bKGD" : ""));
    const Bytes file = test::EncodePng(s);
    ExpectSameAsLibpng(file);
    for (const Bytes& copy : DamagedCopies(file)) ExpectSameAsLibpng(copy);
  }
}

// More pixel data than the header's rows (libpng: "Too much image data"), in one IDAT
// chunk and spread over several: the header is cut down after encoding.
TEST(PngDirectRowsTest, MorePixelDataThanRowsIsLeftToLibpng) {
  for (int width : {2, 300}) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    test::PngSpec s;
    s.width = width;
    s.height = 40;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    test::FillPngRows(s);
    Bytes file = test::EncodePng(s);
    const test::PngChunkAt ihdr = test::PngChunks(file).front();
    for (int shorter : {1, 39}) {
      Bytes cut = file;
      const Bytes header = test::ChunkBytes(
          {"IHDR", Bytes{0, 0, std::uint8_t(width >> 8), std::uint8_t(width), 0, 0, 0, std::uint8_t(40 - shorter), 8, 0, 0,
                         0, 0}});
      std::copy(header.begin(), header.end(), cut.begin() + ihdr.offset);
      ExpectSameAsLibpng(cut);
    }
  }
}

// Palette indices beyond the palette make libpng warn at the end of the rows: the
// direct reading leaves such files to it.
// (libpng writes no such file: the palette is cut afterwards.)
TEST(PngDirectRowsTest, IndicesBeyondThePaletteAreLeftToLibpng) {
  for (int depth : {1, 2, 4, 8}) {
    SCOPED_TRACE(testing::Message() << "depth " << depth);
    test::PngSpec s;
    s.width = 40;
    s.height = 30;
    s.bitDepth = depth;
    s.colorType = PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < (1 << depth); ++i) s.palette.push_back(png_color{png_byte(i), png_byte(2 * i), 9});
    test::FillPngRows(s);
    const Bytes full = test::EncodePng(s);
    for (const test::PngChunkAt& c : test::PngChunks(full)) {
      if (c.type != "PLTE") continue;
      Bytes cut(full.begin(), full.begin() + c.offset);
      const Bytes plte = test::ChunkBytes({"PLTE", Bytes(full.begin() + c.offset + 8, full.begin() + c.offset + 8 + 3)});
      cut.insert(cut.end(), plte.begin(), plte.end());
      cut.insert(cut.end(), full.begin() + c.offset + c.length, full.end());
      ExpectSameAsLibpng(cut);
    }
  }
}

// The direct reading itself: it takes the common files (so the comparisons above
// compare two ways of reading) and hands back the file's own rows.
TEST(PngDirectRowsTest, ReadsCleanFilesAndDeclinesDamagedOnes) {
  test::PngSpec s;
  s.width = 500;
  s.height = 700;
  test::FillPngRows(s);
  const Bytes file = test::EncodePng(s);
  const std::vector<test::PngChunkAt> chunks = test::PngChunks(file);
  const test::PngChunkAt& idat = *std::find_if(chunks.begin(), chunks.end(), [](auto& c) { return c.type == "IDAT"; });
  auto run = [&](const Bytes& bytes, Bytes* rows) {
    TMemoryStream stream(bytes.data(), bytes.size());
    stream.Seek(std::int64_t(idat.offset + 8), SeekOrigin::Begin);
    TPngRawLayout layout;
    layout.width = s.width;
    layout.height = s.height;
    layout.channels = 3;
    return ReadPngPixelData(stream, GetBE32(bytes.data() + idat.offset), layout, [&](int, const std::uint8_t* raw) {
      if (rows) rows->insert(rows->end(), raw, raw + 3 * s.width);
      return false;
    });
  };
  Bytes rows;
  EXPECT_EQ(run(file, &rows), TPngPixelDataOutcome::kRead);
  EXPECT_EQ(rows, s.rows);
  for (const Bytes& copy : DamagedCopies(file)) {
    const bool onlyAppended = copy.size() > file.size() && std::equal(file.begin(), file.end(), copy.begin());
    if (copy.size() > idat.offset + 8 && !onlyAppended) {
      EXPECT_EQ(run(copy, nullptr), TPngPixelDataOutcome::kDeclined);
    }
  }
}

}  // namespace
}  // namespace lumora
