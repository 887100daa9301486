/*
 * Tests for the file-format registry: finding a reader by content or extension, building open and
 * save filters, reducing colour resolution on save under the warning prompt, save and file-info
 * errors, refusing other image indexes, and gamma correction on load. FakeReader and FakeWriter
 * stand in for codecs. The RegistryTest fixture makes its own reader and writer lists the registry
 * for each test and clears that registration in TearDown. AddReader and AddWriter register the
 * lists again after every addition, and the sorting test checks the order that results.
 */
#include "imaging/core/registry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "imaging/core/codec_settings.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/stream.h"
#include "imaging/core/warnings.h"
#include "tests/support/registered_formats.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

// A reader that recognises a two-byte signature (or none) and produces a 2x1 picture
// whose stored gamma the test chooses.
class FakeReader : public TFileFormatReader {
 public:
  // A bitCountNum of 3 makes a true-colour picture and any other value a two-entry palette. A
  // gamma of 0 leaves the picture's own gamma untouched.
  FakeReader(std::string ext, std::string signature, int bitCountNum = 3, double gamma = 0)
      : TFileFormatReader(std::move(ext), "Fake " + ext, TCodecError::Of<EPixelGraphic>("Fake: ")),
        signature_(std::move(signature)), bitCountNum_(bitCountNum), gamma_(gamma) {
    // An empty signature marks the reader as signature-less, which is the only case where
    // FindReader may choose it by extension.
    HasSignature = !signature_.empty();
  }
  bool IsFormat(std::span<const std::uint8_t> header) const override { return HeaderStartsWith(header, signature_); }
  int reads = 0;

 protected:
  void DescribeImage(TStream&, int, TImageInfo& info) override { info = TImageInfo{}; }
  // The stream is ignored, so every decode yields the same 2x1 picture. The channels 128, 64, 10
  // and 200 move under a gamma curve, while 0 and 255 stay fixed, which the gamma tests rely on.
  void DecodeImage(TStream&, TPixelGraphic& image, int) override {
    image.Allocate(2, 1, bitCountNum_);
    if (bitCountNum_ == 3) {
      image.SetPixel(0, 0, RGBColor(128, 64, 255));
      image.SetPixel(1, 0, RGBColor(0, 10, 200));
    } else {
      // The palette holds the same two colours as the true-colour branch, so palette correction
      // can be checked against the same expected values.
      image.SetPaletteCount(2);
      image.SetPaletteColor(0, RGBColor(128, 64, 255));
      image.SetPaletteColor(1, RGBColor(0, 10, 200));
    }
    // The gamma is stored only when it is positive, so the default of 0 keeps the picture's own
    // gamma.
    if (gamma_ > 0) image.Gamma = gamma_;
    ++reads;
  }

 private:
  std::string signature_;
  int bitCountNum_;
  double gamma_;
};

// A writer that records what it was handed.
class FakeWriter : public TFileFormatWriter {
 public:
  // With show set to false, the writer stays registered but is left out of the save filter.
  FakeWriter(std::string ext, std::string description, TColorResSet classes, bool show = true)
      : TFileFormatWriter(std::move(ext), std::move(description), show, classes, "TFakeWriter") {}
  // Records the picture actually handed over, which after a reduction is a converted copy rather
  // than the caller's image. The two bytes leave the stream non-empty.
  void WriteImage(TStream& stream, TPixelGraphic& image) override {
    bitCountNum = image.BitCountNum();
    ident = image.PaletteIdent();
    paletteCount = image.PaletteCount();
    stream.Write("ok", 2);
  }
  // -1 means WriteImage was never reached, which is how the cancel test proves that nothing was
  // written.
  int bitCountNum = -1;
  TPaletteIdent ident = pNone;
  int paletteCount = -1;
};

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { SetFileFormatRegistryForTest(&readers_, &writers_); }
  // Clearing the registration keeps later tests from seeing the lists of a fixture that has been
  // destroyed.
  void TearDown() override { SetFileFormatRegistryForTest(nullptr, nullptr); }

  // The returned pointer is owned by readers_ and stays valid for the life of the fixture.
  FakeReader* AddReader(std::string ext, std::string signature, int bitCountNum = 3, double gamma = 0) {
    readers_.push_back(std::make_unique<FakeReader>(std::move(ext), std::move(signature), bitCountNum, gamma));
    auto* r = static_cast<FakeReader*>(readers_.back().get());
    SetFileFormatRegistryForTest(&readers_, &writers_);
    return r;
  }
  FakeWriter* AddWriter(std::string ext, std::string description, TColorResSet classes, bool show = true) {
    writers_.push_back(std::make_unique<FakeWriter>(std::move(ext), std::move(description), classes, show));
    auto* w = static_cast<FakeWriter*>(writers_.back().get());
    SetFileFormatRegistryForTest(&readers_, &writers_);
    return w;
  }

  TReaderList readers_;
  TWriterList writers_;
};

TEST_F(RegistryTest, ContentDecidesAndOnlySignaturelessReadersGoByExtension) {
  FakeReader* bmp = AddReader("bmp", "BM");
  FakeReader* tga = AddReader("tga", "");
  const std::uint8_t bmpData[] = {'B', 'M', 0, 0};
  const std::uint8_t tgaData[] = {0, 0, 2, 0};
  TMemoryStream bmpStream(bmpData, sizeof bmpData), tgaStream(tgaData, sizeof tgaData);
  // The content decides: "BM" data gets the bmp reader even though the extension says tga.
  EXPECT_EQ(FindReader(bmpStream, "tga"), bmp);
  // The tga data matches no signature, so the signature-less tga reader is taken by extension,
  // with case and the leading dot ignored.
  EXPECT_EQ(FindReader(tgaStream, ".TGA"), tga);
  // An unmatched extension or an empty one finds no reader, even for a signature-less format.
  EXPECT_EQ(FindReader(tgaStream, "dat"), nullptr);
  EXPECT_EQ(FindReader(tgaStream, ""), nullptr);
  // The search leaves the stream where it was.
  tgaStream.SetPosition(1);
  FindReader(tgaStream, "tga");
  EXPECT_EQ(tgaStream.Position(), 1);

  TPixelGraphic image;
  // Loading with an extension that fits no reader raises EPGUnknownFileFormat. LoadFromStream is
  // then tried with no extension at all.
  EXPECT_THROW(image.LoadFromStreamEx(tgaStream, "dat", 0), EPGUnknownFileFormat);
  try {
    image.LoadFromStream(tgaStream);
  } catch (const EPGUnknownFileFormat& e) {
    EXPECT_STREQ(e.what(), "Unknown file format");
  }
}

TEST_F(RegistryTest, ListsAreSortedByExtensionIgnoringCase) {
  for (const char* ext : {"BMP", "dib", "rle", "jpg", "jpeg", "jif", "png", "pcx", "pbm", "pgm", "ppm", "tga",
                          "tif", "tiff", "wmf", "emf", "gif", "ico"}) {
    // BMP is added in upper case to show that sorting ignores case.
    AddReader(ext, "");
  }
  std::string order;
  for (const auto& r : FileFormatReaders()) order += ToLowerAscii(r->Extension) + " ";
  EXPECT_EQ(order, "bmp dib emf gif ico jif jpeg jpg pbm pcx pgm png ppm rle tga tif tiff wmf ");

  // The filter is a combined "Image files" entry listing every pattern, then one entry per reader,
  // then "All files".
  const std::string filter = BuildOpenFilter();
  EXPECT_EQ(filter.rfind("Image files|*.bmp; *.dib; *.emf; ", 0), 0u) << filter;
  EXPECT_NE(filter.find("|BMP - Fake BMP|*.bmp|DIB - "), std::string::npos) << filter;
  EXPECT_EQ(filter.substr(filter.size() - 13), "All files|*.*");
  // 1 + 18 + 1 entries of two bar-separated fields each.
  EXPECT_EQ(std::count(filter.begin(), filter.end(), '|'), 2 * 20 - 1);
  // Indexes are 1-based. Index 1 is the combined entry and 20 is "All files", so both give an
  // empty extension, while 2 to 19 map to the readers in sorted order.
  EXPECT_EQ(FilterExtension(2, true), "bmp");
  EXPECT_EQ(FilterExtension(19, true), "wmf");
  EXPECT_EQ(FilterExtension(1, true), "");
  EXPECT_EQ(FilterExtension(20, true), "");
}

TEST_F(RegistryTest, SaveFilterListsShownWritersOnly) {
  AddWriter("tif", "Tagged Image File Format", kAllColorRes);
  AddWriter("bmp", "Bitmap", kAllColorRes);
  AddWriter("dib", "Bitmap", kAllColorRes, false);
  // bmp comes first although it was added after tif, the hidden dib is missing, and each entry
  // ends with a bar.
  EXPECT_EQ(BuildSaveFilter(), "BMP - Bitmap|*.bmp|TIF - Tagged Image File Format|*.tif|");
  // Save filter indexes start at 1 on the first shown writer.
  EXPECT_EQ(FilterExtension(1, false), "bmp");
  EXPECT_EQ(FilterExtension(2, false), "tif");
  EXPECT_EQ(FilterExtension(3, false), "");
}

TEST_F(RegistryTest, SavingAskesBeforeReducingAndCancelRaises) {
  // The writer accepts only black and white, so saving the true-colour image below needs a
  // reduction and triggers the prompt.
  FakeWriter* pbm = AddWriter("pbm", "Portable Bitmap", ColorResBit(crBlackWhite));
  TPixelGraphic image;
  image.Allocate(4, 4, 3);
  std::string asked;
  bool withCancel = false;
  TScopedWarningPrompt prompt([&](const std::string& caption, const std::string& text, bool cancel) {
    EXPECT_EQ(caption, "Warning");
    asked = text;
    withCancel = cancel;
    return false;  // Cancel
  });
  TMemoryStream out;
  try {
    image.SaveToStreamEx(out, "pbm");
    FAIL();
  } catch (const EPGCannotWriteColorRes& e) {
    EXPECT_STREQ(e.what(),
                 "The graphic cannot be saved with to a Portable Bitmap file with the current color resolution "
                 "(16.7 million colors)");
  }
  EXPECT_TRUE(withCancel);
  EXPECT_EQ(asked, PGMessage(msgColorResWarning, {"Portable Bitmap", "16.7 million colors", "black and white"}));
  // Cancelling raises before the writer is called.
  EXPECT_EQ(pbm->bitCountNum, -1);

  // OK goes on with a black-and-white copy; the image itself is not changed.
  TScopedWarningPrompt ok([](const std::string&, const std::string&, bool) { return true; });
  // The extension is matched ignoring case and the leading dot. The writer gets a black-and-white
  // copy with bitCountNum 0, while the image keeps 3.
  image.SaveToStreamEx(out, ".PBM");
  EXPECT_EQ(pbm->bitCountNum, 0);
  EXPECT_EQ(pbm->ident, pBlackWhite);
  EXPECT_EQ(image.BitCountNum(), 3);
}

TEST_F(RegistryTest, WarningActionsDecideWithoutAsking) {
  FakeWriter* pbm = AddWriter("pbm", "Portable Bitmap", ColorResBit(crBlackWhite));
  int prompts = 0;
  // The handler counts prompts and always answers Cancel.
  TScopedWarningPrompt prompt([&](const std::string&, const std::string&, bool) { return ++prompts, false; });
  TPixelGraphic image;
  image.Allocate(2, 2, 3);
  TMemoryStream out;
  image.SaveColorResWarningAction = pgwaIgnore;
  image.SaveToStreamEx(out, "pbm");
  EXPECT_EQ(pbm->bitCountNum, 0);
  // OKBox shows the prompt once and saves even though the answer is Cancel. Raise then throws
  // without asking, so the count stays 1.
  image.SaveColorResWarningAction = pgwaOKBox;  // tells, then goes on whatever the answer
  EXPECT_NO_THROW(image.SaveToStreamEx(out, "pbm"));
  EXPECT_EQ(prompts, 1);
  image.SaveColorResWarningAction = pgwaRaise;
  EXPECT_THROW(image.SaveToStreamEx(out, "pbm"), EPGCannotWriteColorRes);
  EXPECT_EQ(prompts, 1);
}

TEST_F(RegistryTest, SixteenGraysSavedAsJpegBecome256Grays) {
  FakeWriter* jpg = AddWriter("jpg", "JPEG (JFIF compliant)", ColorResBit(crGray256) | ColorResBit(crTrueColor));
  TPixelGraphic image;
  image.Allocate(3, 3, 1);
  image.SetPaletteIdent(pGray16);
  image.SaveColorResWarningAction = pgwaIgnore;
  TMemoryStream out;
  // Sixteen greys are not writable, so the picture goes up to 256 greys (bitCountNum 2), the first
  // class this writer accepts.
  image.SaveToStreamEx(out, "jpg");
  EXPECT_EQ(jpg->bitCountNum, 2);
  EXPECT_EQ(jpg->ident, pGray256);
}

TEST_F(RegistryTest, SaveErrors) {
  TPixelGraphic image;
  image.Allocate(1, 1, 3);
  TMemoryStream out;
  try {
    // An empty writer list is reported before the extension is looked at.
    image.SaveToStreamEx(out, "bmp");
    FAIL();
  } catch (const EPGFileFormatWritersEmpty& e) {
    EXPECT_STREQ(e.what(), "FileFormatWriters is empty");
  }
  AddWriter("bmp", "Bitmap", kAllColorRes);
  AddWriter("nul", "Nothing", 0);
  try {
    image.SaveToStreamEx(out, "XYZ");
    FAIL();
  } catch (const EPGUnknownExtension& e) {
    // The message shows the extension in lower case.
    EXPECT_STREQ(e.what(), "Unknown file extension \"xyz\"");
  }
  try {
    image.SaveToStreamEx(out, "nul");
    FAIL();
  } catch (const EPGCanWriteResolutionsEmpty& e) {
    // The message names the class string that FakeWriter passes to its base constructor.
    EXPECT_STREQ(e.what(), "TFakeWriter.CanWriteResolutions is empty");
  }
  test::TTempDir dir;
  EXPECT_NO_THROW(image.SaveToFile(dir.file("X.BMP")));
}

TEST_F(RegistryTest, FailedSaveToANewFileLeavesNothing) {
  AddWriter("bmp", "Bitmap", kAllColorRes);
  test::TTempDir dir;
  TPixelGraphic image;
  image.Allocate(1, 1, 3);
  EXPECT_THROW(image.SaveToFile(dir.file("new.xyz")), EPGUnknownExtension);
  // A save that fails on the extension must leave no file behind in the empty directory.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(RegistryTest, GetFileInfoAnswersFalseInsteadOfRaising) {
  AddReader("bmp", "BM");
  test::TTempDir dir;
  TFileInfo info;
  // A directory path, a missing file and unrecognised content all give false instead of raising.
  EXPECT_FALSE(GetFileInfo(dir.path().string() + "/", 0, info));
  EXPECT_FALSE(GetFileInfo(dir.file("missing.bmp"), 0, info));
  test::WriteFileBytes(dir.file("unknown.bmp"), {'X', 'Y'});
  EXPECT_FALSE(GetFileInfo(dir.file("unknown.bmp"), 0, info));
  test::WriteFileBytes(dir.file("known.dat"), {'B', 'M'});
  // "BM" content is recognised despite the .dat name, and the description comes from the "Fake "
  // prefix in FakeReader.
  ASSERT_TRUE(GetFileInfo(dir.file("known.dat"), 0, info));
  EXPECT_EQ(info.Description, "Fake bmp");
}

// The steps every reader shares run before the codec sees the data: an index other than
// 0 of a single-image format is refused with the codec's own prefix and class, and the
// readers that report progress over the whole read bracket the refusal as well.
struct OpeningCase {
  const char* extension;
  const char* readText;
  const char* describeText;
  int progressBrackets;
};

class ReaderOpeningTest : public ::testing::TestWithParam<OpeningCase> {
 protected:
  template <class F>
  static std::string Refusal(F f) {
    try {
      f();
    } catch (const EPixelGraphic& e) {
      return e.what();
    }
    return "";
  }
};

TEST_P(ReaderOpeningTest, OtherIndexIsRefusedBeforeTheData) {
  const OpeningCase& c = GetParam();
  TFileFormatReader* reader = test::FindRegisteredReader(c.extension);
  ASSERT_NE(reader, nullptr);
  TPixelGraphic image;
  int starts = 0, ends = 0;
  image.OnProgressStart = [&](TPixelGraphic&) { ++starts; };
  image.OnProgressEnd = [&](TPixelGraphic&) { ++ends; };
  TMemoryStream empty;
  // The stream is empty, so the refusal must happen before any data is read. Only some formats
  // bracket it with progress start and end.
  EXPECT_EQ(Refusal([&] { reader->ReadImage(empty, image, 1); }), c.readText);
  EXPECT_EQ(starts, c.progressBrackets);
  EXPECT_EQ(ends, c.progressBrackets);
  TImageInfo info;
  EXPECT_EQ(Refusal([&] { reader->GetImageInfo(empty, 1, info); }), c.describeText);
}

INSTANTIATE_TEST_SUITE_P(
    SingleImageFormats, ReaderOpeningTest,
    ::testing::Values(OpeningCase{"bmp", "BMP: Index invalid", "BMP: Invalid value for Index", 0},
                      OpeningCase{"jpg", "JPG: Index invalid", "JPG: Invalid value for Index", 0},
                      OpeningCase{"png", "PNG: Index invalid", "PNG: Invalid value for Index", 0},
                      OpeningCase{"pcx", "PCX: Index invalid", "PCX: Invalid value for Index", 1},
                      OpeningCase{"tga", "TGA: Index invalid", "TGA: Invalid value for Index", 1},
                      OpeningCase{"ppm", "PxM: Index invalid", "PxM: Invalid value for Index", 1}),
    [](const auto& info) { return std::string(info.param.extension); });

TEST(FileInfoTest, SizeLine) {
  TImageInfo info;
  info.Width = 640;
  info.Height = 480;
  info.ColorsText = "16.7M";
  info.BitCount = 24;
  EXPECT_EQ(FileInfoSizeLine(info), "640x480x16.7M 24 bit");
  info.ImageCount = 3;
  // ", 3" is appended once ImageCount is set to 3.
  EXPECT_EQ(FileInfoSizeLine(info), "640x480x16.7M 24 bit, 3");
}

TEST(ColorResClassTest, FallbackRowsArePermutations) {
  for (int b = 0; b < 8; ++b) {
    // Each row starts with its own class and lists all eight classes exactly once.
    const int* row = ColorResFallback(b);
    EXPECT_EQ(row[0], b);
    std::vector<int> sorted(row, row + 8);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  }
  EXPECT_EQ(ColorResName(crTrueColor), "16.7 million colors");
  EXPECT_EQ(ColorResName(crBlackWhite), "black and white");
}

// Loading corrects a picture whose stored gamma differs from the display gamma by more
// than 5 percent.
class GammaTest : public RegistryTest {
 protected:
  std::unique_ptr<TPixelGraphic> Load(int bitCountNum, double gamma) {
    // Clearing the list leaves the "RW" reader as the only one registered. The stream only needs
    // the signature, because DecodeImage ignores the data.
    readers_.clear();
    AddReader("raw", "RW", bitCountNum, gamma);
    const std::uint8_t data[] = {'R', 'W'};
    TMemoryStream stream(data, 2);
    auto image = std::make_unique<TPixelGraphic>();
    image->LoadFromStream(stream);
    return image;
  }
  // For example, 128 with exponent 1/2.2 gives 255 * 0.502^0.4545 ≈ 186.4, which rounds to 186.
  static int Corrected(int v, double exponent) {
    return static_cast<int>(std::nearbyint(255.0 * std::pow(v / 255.0, exponent)));
  }
};

TEST_F(GammaTest, TrueColorBytesAreMappedAndGammaBecomesTheDisplayGamma) {
  auto image = Load(3, 1.0);  // a linear file on the default display gamma 2.2
  const double e = 1.0 / 2.2;
  EXPECT_EQ(image->GetPixel(0, 0), RGBColor(Corrected(128, e), Corrected(64, e), Corrected(255, e)));
  EXPECT_EQ(image->GetPixel(1, 0), RGBColor(0, Corrected(10, e), Corrected(200, e)));
  EXPECT_DOUBLE_EQ(image->Gamma, 2.2);
}

TEST_F(GammaTest, PaletteEntriesAreMapped) {
  auto image = Load(2, 1.0);
  EXPECT_EQ(image->PaletteColor(0), RGBColor(Corrected(128, 1.0 / 2.2), Corrected(64, 1.0 / 2.2), 255));
}

TEST_F(GammaTest, SmallDifferencesAndSwitchedOffCorrectionLeaveThePixels) {
  // 2.25 differs from 2.2 by about 2.3 percent, under the 5 percent limit, so the pixels stay as
  // read.
  auto close = Load(3, 2.25);
  EXPECT_EQ(close->GetPixel(0, 0), RGBColor(128, 64, 255));
  TCodecSettings settings = CodecSettings();
  // With correction switched off, even the gamma of 1.0 is kept instead of becoming the display
  // gamma.
  settings.GammaCorrectionOnRead = false;
  TScopedCodecSettings off(settings);
  auto kept = Load(3, 1.0);
  EXPECT_EQ(kept->GetPixel(0, 0), RGBColor(128, 64, 255));
  EXPECT_DOUBLE_EQ(kept->Gamma, 1.0);
}

TEST_F(GammaTest, LoadingFiresOneChange) {
  readers_.clear();
  AddReader("raw", "RW");
  const std::uint8_t data[] = {'R', 'W'};
  TMemoryStream stream(data, 2);
  TPixelGraphic image;
  int changes = 0;
  image.OnChange = [&](TPixelGraphic&) { ++changes; };
  image.LoadFromStream(stream);
  // The Allocate and SetPixel calls inside the decode still add up to a single change for the
  // whole load.
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace lumora
