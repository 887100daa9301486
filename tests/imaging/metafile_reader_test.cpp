// The metafile readers: signatures, placeable and synthetic headers, sizes, palettes,
// PreviewLoad, the renderer seam, the record walker and hostile or truncated files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/codecs/metafile_format.h"
#include "imaging/codecs/metafile_renderer.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"
#include "imaging/core/stream.h"
#include "tests/support/cli_run.h"
#include "tests/support/metafile_test_builder.h"
#include "tests/support/test_files.h"

namespace lumora {
namespace {

using namespace test::metafile;

// Passes an empty extension to FindReader, so only the bytes' signature picks the reader. Returns
// that reader's extension, or "none" when no reader claims the bytes.
std::string FoundReader(const Bytes& bytes) {
  TMemoryStream stream(bytes.data(), bytes.size());
  const TFileFormatReader* reader = FindReader(stream, "");
  return reader ? reader->Extension : "none";
}

// Uses the registered reader whose Extension equals ext exactly, so ext must name a registered
// reader. Reads header information for picture index 0 only and does not load any pixels.
TImageInfo Info(const Bytes& bytes, const char* ext) {
  TFileFormatReader* reader = nullptr;
  for (const auto& r : FileFormatReaders())
    if (r->Extension == ext) reader = r.get();
  TMemoryStream stream(bytes.data(), bytes.size());
  TImageInfo info;
  reader->GetImageInfo(stream, 0, info);
  return info;
}

// The reader's own part of a load: the picture it makes before the player draws, here a
// player that draws nothing.
void DrawNothing(const TMetafile&, TPixelGraphic&) {}

// Installs a metafile renderer for the lifetime of the object and restores the previous one on
// destruction. This keeps one test's renderer from leaking into later tests. Copying is deleted so
// the saved renderer is restored exactly once.
class TScopedRenderer {
 public:
  explicit TScopedRenderer(TMetafileRenderer renderer) : saved_(MetafileRenderer()) { SetMetafileRenderer(renderer); }
  ~TScopedRenderer() { SetMetafileRenderer(saved_); }
  TScopedRenderer(const TScopedRenderer&) = delete;
  TScopedRenderer& operator=(const TScopedRenderer&) = delete;

 private:
  // The renderer that was installed before this object took over.
  TMetafileRenderer saved_;
};

// The renderer stays installed only for this one load, and the guard also restores it when the
// load throws. By default the renderer draws nothing, so the test sees the picture the reader
// itself makes. The empty extension makes the format come from the signature again.
void Load(const Bytes& bytes, TPixelGraphic& image, TMetafileRenderer renderer = &DrawNothing) {
  const TScopedRenderer player(renderer);
  TMemoryStream stream(bytes.data(), bytes.size());
  image.LoadFromStreamEx(stream, "", 0);
}

TEST(MetafileReaderTest, SignaturesChooseTheReader) {
  const TPlaceable placeable;
  // The plain header's signature wants a file of more than 18 words and objects.
  const std::vector<Bytes> records{WmfRecord(0x020B, {0, 0}), WmfRecord(0x020C, {10, 10})};
  // The two records make the file longer than the bare header, which the plain signature needs.
  Bytes plain = Wmf(nullptr, records);
  // Header only: exactly 18 words, which the plain signature refuses.
  Bytes tiny = Wmf(nullptr);
  // Long enough, but the last argument 0 leaves the header with no objects, and the signature
  // refuses that as well.
  Bytes noObjects = Wmf(nullptr, records, 0);
  // For EMF, a 100-byte header without the signature is still claimed, while a 108-byte header is
  // claimed only when it carries the signature.
  struct {
    const char* name;
    Bytes bytes;
    const char* reader;
  } cases[] = {
      {"placeable", Wmf(&placeable), "wmf"},
      {"plain header", plain, "wmf"},
      {"plain header without objects", noObjects, "none"},
      {"plain header of 18 words", tiny, "none"},
      {"emf header of 88 bytes", Emf(88), "emf"},
      {"emf header of 100 bytes, no signature", Emf(100, false), "emf"},
      {"emf header of 108 bytes without signature", Emf(108, false), "none"},
      {"emf header of 108 bytes with signature", Emf(108), "emf"},
      {"emf header of 208 bytes with signature", Emf(208), "emf"},
  };
  for (const auto& c : cases) EXPECT_EQ(FoundReader(c.bytes), c.reader) << c.name;
}

TEST(MetafileReaderTest, InfoFromTheHeaders) {
  const TPlaceable placeable;  // 1440 x 720 units at 1440 per inch: 1 x 0.5 inch
  TImageInfo info = Info(Wmf(&placeable), "wmf");
  // 1 inch at 96 pixels per inch gives 96, and 0.5 inch gives 48.
  EXPECT_EQ(info.Width, 96);
  EXPECT_EQ(info.Height, 48);
  EXPECT_EQ(info.ExtraText, "Placeable, Aldus header");
  // A metafile without a palette reports 24-bit colour.
  EXPECT_EQ(info.ColorsText, "16.7M");
  EXPECT_EQ(info.BitCount, 24);
  EXPECT_EQ(info.ImageCount, 1);

  // Without a placeable header the synthetic box (0,0)-(99,49) at screen resolution.
  info = Info(Wmf(nullptr), "wmf");
  EXPECT_EQ(info.ExtraText, "No header");
  // The synthetic box runs to 99 and 49, so the sizes are 99 x 49, not 100 x 50.
  EXPECT_EQ(info.Width, 99);
  EXPECT_EQ(info.Height, 49);

  // A header whose checksum or box the platform would refuse gets the synthetic box.
  for (TPlaceable bad : {TPlaceable{.badChecksum = true}, TPlaceable{.right = 0}, TPlaceable{.inch = 0}}) {
    // A bad checksum, a zero right edge and zero units per inch each fall back to the synthetic
    // box. ExtraText still reports the placeable header, because the file has one.
    info = Info(Wmf(&bad), "wmf");
    EXPECT_EQ(info.Width, 99);
    EXPECT_EQ(info.ExtraText, "Placeable, Aldus header");
  }

  // The frame is 2540 x 1270 at 2540 units per inch, which at 96 pixels per inch gives 96 x 48.
  info = Info(Emf(88, true, 2540, 1270), "emf");  // 1 x 0.5 inch frame
  EXPECT_EQ(info.Width, 96);
  EXPECT_EQ(info.Height, 48);
  // EMF files carry no header text.
  EXPECT_EQ(info.ExtraText, "");
  EXPECT_EQ(Info(Emf(88, true, 2540, 1270, 16), "emf").ColorsText, "16");
}

// Palette size sets the depth: 2 entries give 1 bit, 3 to 16 give 4 bits, 17 to 256 give 8 bits,
// and no palette gives 24 bits.
TEST(MetafileReaderTest, PaletteDecidesTheDepthAndThePictureIsWhite) {
  const TPlaceable placeable;
  struct {
    int entries, bitCount;
  } cases[] = {{2, 1}, {3, 4}, {16, 4}, {17, 8}, {256, 8}, {0, 24}};
  for (const auto& c : cases) {
    TPixelGraphic image;
    // A palette record is added only when the case asks for entries.
    Load(Wmf(&placeable, c.entries ? std::vector<Bytes>{CreatePalette(c.entries)} : std::vector<Bytes>{}), image);
    EXPECT_EQ(image.BitCount(), c.bitCount) << c.entries;
    EXPECT_EQ(image.Width(), 96);
    EXPECT_EQ(image.Height(), 48);
    // Only the 24-bit picture is checked for white, at its first and last pixels. The indexed
    // pictures must instead keep exactly the requested number of palette entries.
    if (c.bitCount == 24) {
      EXPECT_EQ(image.GetRGBPixel(0, 0), 0x00FFFFFFu);
      EXPECT_EQ(image.GetRGBPixel(95, 47), 0x00FFFFFFu);
    } else {
      EXPECT_EQ(image.PaletteCount(), c.entries);
    }
  }
}

// The file is 1000 x 300 at 96 per inch, so a full load gives 1000 x 300. A preview scales the
// longer side to 130 and the other side by the same factor: 300 * 130 / 1000 = 39.
TEST(MetafileReaderTest, PreviewLoadKeepsBothSidesWithin130) {
  const TPlaceable wide{.right = 1000, .bottom = 300, .inch = 96};
  TPixelGraphic image;
  image.PreviewLoad = true;
  Load(Wmf(&wide), image);
  EXPECT_EQ(image.Width(), 130);
  EXPECT_EQ(image.Height(), 39);
  TPixelGraphic full;
  Load(Wmf(&wide), full);
  EXPECT_EQ(full.Width(), 1000);
  EXPECT_EQ(full.Height(), 300);
}

// Call count and picture width captured by CountingRenderer. They are read by
// RegisteredRendererDrawsAtThePictureSize.
int g_renderCalls = 0;
int g_renderWidth = 0;
// Records the call and the picture's width at the moment of drawing, and checks that the file was
// parsed as EMF.
void CountingRenderer(const TMetafile& mf, TPixelGraphic& image) {
  ++g_renderCalls;
  g_renderWidth = image.Width();
  EXPECT_EQ(mf.kind, TMetafileKind::EMF);
}

// The renderer runs once, and it sees a picture already sized to 96, so sizing happens before
// drawing.
TEST(MetafileReaderTest, RegisteredRendererDrawsAtThePictureSize) {
  TPixelGraphic image;
  Load(Emf(88), image, &CountingRenderer);
  EXPECT_EQ(g_renderCalls, 1);
  EXPECT_EQ(g_renderWidth, 96);
}

// Returns the message of an EPGMetafileReader. Any other EPixelGraphic gets an "other: " prefix so
// that a wrong exception type fails the comparison. Returns an empty string when nothing is
// thrown. The EPGMetafileReader handler is tried first.
std::string Refusal(const Bytes& bytes, const char* ext) {
  try {
    Info(bytes, ext);
  } catch (const EPGMetafileReader& e) {
    return e.what();
  } catch (const EPixelGraphic& e) {
    return std::string("other: ") + e.what();
  }
  return "";
}

TEST(MetafileReaderTest, DamagedHeadersAreInvalidMetafiles) {
  const TPlaceable placeable;
  Bytes wmf = Wmf(&placeable);
  Bytes emf = Emf(88);
  Bytes wrongHeaderSize = Wmf(nullptr);
  // Byte 2 of a file without a placeable header is changed so that the header size reads 8 words
  // instead of 9.
  wrongHeaderSize[2] = 8;
  Bytes emfNoSignature = Emf(88, false);
  Bytes emfHeaderPastFile = Emf(88);
  // The EMF header's size field at offset 4 now points far past the 88-byte file.
  PutLE32(emfHeaderPastFile.data() + 4, 4096);
  Bytes emfOddSize = Emf(88);
  // 90 is not a multiple of 4.
  PutLE32(emfOddSize.data() + 4, 90);
  struct {
    const char* name;
    Bytes bytes;
    const char* ext;
  } cases[] = {
      {"placeable header cut", Bytes(wmf.begin(), wmf.begin() + 20), "wmf"},
      {"metafile header cut", Bytes(wmf.begin(), wmf.begin() + 30), "wmf"},
      {"header size not 9 words", wrongHeaderSize, "wmf"},
      {"emf cut", Bytes(emf.begin(), emf.begin() + 60), "emf"},
      {"emf without signature", emfNoSignature, "emf"},
      {"emf header past the file", emfHeaderPastFile, "emf"},
      {"emf header size not a multiple of 4", emfOddSize, "emf"},
      {"empty", Bytes{}, "emf"},
  };
  // Every damaged header, including an empty file, must give exactly "Invalid Metafile" from
  // EPGMetafileReader.
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.bytes, c.ext), "Invalid Metafile") << c.name;
}

// The records the walker visits and how the walk ends.
std::pair<std::vector<std::uint32_t>, TWalkEnd> Walk(const Bytes& bytes, TMetafileKind kind) {
  // The empty EPGMetafileReader is the error that parsing raises on bad input.
  const TMetafile mf = ParseMetafile(bytes, kind, TCodecError::Of<EPGMetafileReader>(""));
  std::vector<std::uint32_t> types;
  // Returning true keeps the walk going. Each visited record's parameters must lie inside
  // mf.records.
  const TWalkEnd end = WalkMetafileRecords(mf, [&](const TMetafileRecord& r) {
    EXPECT_LE(r.offset + r.params.size(), mf.records.size());
    types.push_back(r.type);
    return true;
  });
  return {types, end};
}

TEST(MetafileReaderTest, WalkerStopsAtTheEndOrAtAnImpossibleRecord) {
  const TPlaceable placeable;
  auto [types, end] = Walk(Wmf(&placeable, {WmfRecord(0x020B, {0, 0}), WmfRecord(0x020C, {10, 10})}), TMetafileKind::WMF);
  // The end record has type 0. It is visited, and then the walk ends with EndRecord.
  EXPECT_EQ(types, (std::vector<std::uint32_t>{0x020B, 0x020C, 0}));
  EXPECT_EQ(end, TWalkEnd::EndRecord);

  // Record sizes of 0 and 2 are too small, and the two large values run far past the file. Each
  // one is written into the size field of the second record.
  for (std::uint32_t size : {0u, 2u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
    Bytes bad = WmfRecord(0x020B, {0, 0});
    PutLE32(bad.data(), size);
    std::tie(types, end) = Walk(Wmf(&placeable, {WmfRecord(0x020C, {1, 1}), bad}), TMetafileKind::WMF);
    // The good record before the bad one is still visited, but the bad one is not.
    EXPECT_EQ(types, (std::vector<std::uint32_t>{0x020C})) << size;
    EXPECT_EQ(end, TWalkEnd::Malformed) << size;
  }

  // A file cut inside a record and one without the end record.
  Bytes cut = Wmf(&placeable, {WmfRecord(0x020B, {0, 0})});
  // The end record is the last 6 bytes, so cutting 8 bytes also removes 2 bytes of the record
  // before it. That leaves a truncated record, which the walk reports as Malformed.
  cut.resize(cut.size() - 8);
  EXPECT_EQ(Walk(cut, TMetafileKind::WMF).second, TWalkEnd::Malformed);
  Bytes noEnd = Wmf(&placeable, {WmfRecord(0x020B, {0, 0})});
  // Cutting exactly 6 bytes removes only the end record, so the data simply runs out.
  noEnd.resize(noEnd.size() - 6);
  EXPECT_EQ(Walk(noEnd, TMetafileKind::WMF).second, TWalkEnd::EndOfData);

  // The header record (type 1) is followed by the end record (type 14).
  std::tie(types, end) = Walk(Emf(108), TMetafileKind::EMF);
  EXPECT_EQ(types, (std::vector<std::uint32_t>{1, 14}));
  EXPECT_EQ(end, TWalkEnd::EndRecord);
  // Rewrites the size of the record after the 88-byte header. 0 and 4 are too small, 22 is not a
  // multiple of 4, and 0xFFFFFFFC runs past the file. Only the header is visited.
  for (std::uint32_t size : {0u, 4u, 22u, 0xFFFFFFFCu}) {
    Bytes bad = Emf(88);
    PutLE32(bad.data() + 88 + 4, size);
    std::tie(types, end) = Walk(bad, TMetafileKind::EMF);
    EXPECT_EQ(types, (std::vector<std::uint32_t>{1})) << size;
    EXPECT_EQ(end, TWalkEnd::Malformed) << size;
  }
}

// Region records: the rectangles of well-formed regions; nothing for every damaged or
// truncated one, so a player never reads past a region's record.
TEST(MetafileReaderTest, WmfRegionObjects) {
  const std::vector<TMetafileBox> two{{10, 20, 30, 40}, {5, 40, 50, 45}};
  Bytes oddCount = WmfRegion(two), countsDiffer = WmfRegion(two), scanPastEnd = WmfRegion(two);
  // Sets the first scan's x-value count to 3, an odd count.
  PutLE16(oddCount.data() + 22, 3);
  // A one-rectangle scan is 12 bytes, so the scan's trailing count sits 10 bytes after its leading
  // one. Setting it to 4 makes the two counts disagree.
  PutLE16(countsDiffer.data() + 22 + 12 - 2, 4);
  PutLE16(scanPastEnd.data() + 10, 3);  // three scans, two written
  Bytes headOnly = WmfRegion({});
  // Writes 1, 2, 8, 9 into the words at 14, 16, 18 and 20. A region without scans reads these back
  // as its only rectangle.
  for (int i = 0; i < 4; ++i) PutLE16(headOnly.data() + 14 + 2 * i, std::uint32_t(std::vector<int>{1, 2, 8, 9}[size_t(i)]));
  // A band whose top equals its bottom gives no rectangle.
  Bytes emptyBand = WmfRegion({{10, 20, 30, 20}});
  const Bytes whole = WmfRegion(two);
  struct TCase {
    const char* name;
    Bytes bytes;
    std::optional<std::vector<TMetafileBox>> rects;
  };
  const std::vector<TCase> cases{
      {"two scans", WmfRegion(two), two},
      {"no scans: the bounding rectangle", headOnly, std::vector<TMetafileBox>{{1, 2, 8, 9}}},
      {"empty band adds nothing", emptyBand, std::vector<TMetafileBox>{}},
      {"not a region object", WmfRegion(two, 5), std::nullopt},
      {"odd count of x values", oddCount, std::nullopt},
      {"counts of a scan differ", countsDiffer, std::nullopt},
      {"scan count beyond the record", scanPastEnd, std::nullopt},
      {"head cut", Bytes(whole.begin(), whole.begin() + 21), std::nullopt},
  };
  // Whether a region was parsed must match the case. When one was, the rectangle count and every
  // coordinate must match too.
  for (const TCase& c : cases) {
    const auto region = ParseWMFRegion(c.bytes);
    ASSERT_EQ(region.has_value(), c.rects.has_value()) << c.name;
    if (!region) continue;
    ASSERT_EQ(region->rects.size(), c.rects->size()) << c.name;
    for (size_t i = 0; i < region->rects.size(); ++i) {
      const TMetafileBox& got = region->rects[i];
      const TMetafileBox& want = (*c.rects)[i];
      EXPECT_TRUE(got.left == want.left && got.top == want.top && got.right == want.right && got.bottom == want.bottom)
          << c.name << " rect " << i;
    }
  }
  // Every proper prefix of a valid region, including the empty one, must be refused.
  for (size_t n = 0; n < whole.size(); ++n)
    EXPECT_FALSE(ParseWMFRegion(std::span(whole.data(), n))) << "cut at " << n;
}

TEST(MetafileReaderTest, EmfRegionBlocksAreBoundedByTheirRecords) {
  const std::vector<TMetafileBox> rects{{0, 0, 10, 10}, {-5, 20, 40, 30}};
  const Bytes block = RegionData(rects);
  Bytes hugeCount = block, wrongType = block, wrongHead = block;
  // A rectangle count far beyond the block.
  PutLE32(hugeCount.data() + 8, 0x10000000);
  PutLE32(wrongType.data() + 4, 2);
  PutLE32(wrongHead.data(), 40);
  // A negative left edge survives parsing.
  EXPECT_EQ(ParseRegionData(block)->rects.size(), 2u);
  EXPECT_EQ(ParseRegionData(block)->rects[1].left, -5);
  for (const Bytes& bad : {hugeCount, wrongType, wrongHead}) EXPECT_FALSE(ParseRegionData(bad));
  // Every cut of the block, down to zero bytes, is refused.
  for (size_t n = 0; n < block.size(); ++n) EXPECT_FALSE(ParseRegionData(std::span(block.data(), n))) << n;

  // The record's byte count bounds the block: a count past the record, or one that
  // cuts the rectangles, gives nothing; a zero count is an empty block.
  struct TCase {
    const char* name;
    std::uint32_t type;
    std::vector<std::int32_t> params;
    Bytes raw;
    std::optional<size_t> rects;
    bool empty;
  };
  // The block's byte count, stored in each record as its region size. The position of the size
  // among the parameters differs from record type to record type.
  const auto n = std::int32_t(block.size());
  const std::vector<TCase> cases{
      {"clip selection", kEMRExtSelectClipRgn, {n, 5}, block, 2, false},
      {"fill", kEMRFillRgn, {0, 0, 9, 9, n, 1}, block, 2, false},
      {"frame", kEMRFrameRgn, {0, 0, 9, 9, n, 1, 2, 2}, block, 2, false},
      {"invert", kEMRInvertRgn, {0, 0, 9, 9, n}, block, 2, false},
      {"paint", kEMRPaintRgn, {0, 0, 9, 9, n}, block, 2, false},
      {"count past the record", kEMRExtSelectClipRgn, {n + 4, 5}, block, std::nullopt, false},
      {"count cuts the rectangles", kEMRPaintRgn, {0, 0, 9, 9, n - 16}, block, std::nullopt, false},
      {"empty block resets", kEMRExtSelectClipRgn, {0, 5}, {}, std::nullopt, true},
      {"no count", kEMRFillRgn, {0, 0, 9}, {}, std::nullopt, false},
      {"other record", 43, {n, 5}, block, std::nullopt, false},
  };
  for (const TCase& c : cases) {
    // subspan(8) skips the record's type and size words, so params starts at the record's
    // parameters.
    const Bytes bytes = EmfRecord(c.type, c.params, c.raw);
    const TMetafileRecord rec{c.type, std::span(bytes).subspan(8), 0};
    bool empty = false;
    const auto region = EMFRecordRegion(rec, &empty);
    EXPECT_EQ(region.has_value(), c.rects.has_value()) << c.name;
    if (region && c.rects) {
      EXPECT_EQ(region->rects.size(), *c.rects) << c.name;
    }
    // Only a zero byte count sets the empty flag, and it gives no region.
    EXPECT_EQ(empty, c.empty) << c.name;
  }
}

TEST(MetafileReaderTest, SyntheticHeaderChecksumMatchesTheRule) {
  const Bytes h = SyntheticPlaceableHeader(99, 49, 96);
  // 99 ^ 49 ^ 96 = 0x32, and XOR with 0x5711 gives 0x5723, which is expected at offset 20.
  EXPECT_EQ(GetLE16(h.data() + 20), std::uint16_t(99 ^ 49 ^ 96 ^ 0x5711));
  const Bytes small = SyntheticPlaceableHeader(1, 0, 96);
  // A 1 x 0 request still writes 2 into both the word at 10 and the word at 12.
  EXPECT_EQ(GetLE16(small.data() + 10), 2);
  EXPECT_EQ(GetLE16(small.data() + 12), 2);
}

// Without a record player a metafile would read as its blank page: the reader refuses
// it with a message instead, the header is still described, and a conversion writes
// nothing rather than a white picture.
TEST(MetafileReaderTest, WithoutAPlayerMetafilesAreRefusedNotLeftBlank) {
  const TPlaceable placeable;
  for (const Bytes& bytes : {Wmf(&placeable), Emf(88)}) {
    TPixelGraphic image;
    try {
      // nullptr removes the player for this load. The load must throw and leave the picture empty.
      Load(bytes, image, nullptr);
      ADD_FAILURE() << "read without a player";
    } catch (const EPGMetafileReader& e) {
      EXPECT_STREQ(e.what(), "WMF and EMF pictures cannot be drawn: no metafile player");
    }
    EXPECT_TRUE(image.GetEmpty());
  }
  // Without a player, the header is still read: the width is 96.
  const TScopedRenderer none(nullptr);
  EXPECT_EQ(Info(Wmf(&placeable), "wmf").Width, 96);

  test::TTempDir dir;
  test::WriteFileBytes(dir.file("chart.wmf"), Wmf(&placeable));
  // The conversion must exit with status 1, name the missing player on stderr and write no output
  // file.
  const test::TCliResult result = test::RunCli({"convert", dir.file("chart.wmf"), dir.file("chart.bmp")});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("no metafile player"), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("chart.bmp")));
}

}  // namespace
}  // namespace lumora
