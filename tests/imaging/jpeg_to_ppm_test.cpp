// A JPEG file streamed into a binary PPM file against a load into a pixel image and a
// save as PPM: the same bytes, warnings and messages, on one thread and with the helper
// writing the lower part, into a file and into memory; the files it must leave to the
// load (grey, CMYK, a colour profile, an orientation, other targets) are declined with
// nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/codecs/jpeg_to_ppm.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"
#include "imaging/core/warnings.h"
#include "imaging/processing/streamed_conversion.h"
#include "tests/formats/exif_block_builder.h"
#include "tests/imaging/jpeg_png_test_util.h"
#include "tests/support/test_files.h"

namespace lumora {
namespace {

using test::Bytes;

// What one conversion leaves a caller to compare: the message, the warnings gathered as "caption:
// text", and the PPM bytes; defaulted equality compares all three.
struct TOutcome {
  std::string error;
  std::vector<std::string> warnings;
  Bytes ppm;
  bool operator==(const TOutcome&) const = default;
};

// Installs a scoped prompt that records each warning and answers true, then runs `convert` inside
// ErrorText so any std::exception becomes the message instead of escaping the test.
template <class F>
TOutcome Run(F convert) {
  TOutcome r;
  TScopedWarningPrompt prompt([&](const std::string& caption, const std::string& text, bool) {
    r.warnings.push_back(caption + ": " + text);
    return true;
  });
  r.error = test::ErrorText([&] { r.ppm = convert(); });
  // A failed outcome carries no bytes, so two failures compare equal on message and warnings
  // alone.
  if (!r.error.empty()) r.ppm.clear();
  return r;
}

// The current settings with binary PXM writing on, so the save through the picture writes binary
// PPM, the form the streamed conversion produces.
TCodecSettings BinaryPnm() {
  TCodecSettings settings = CodecSettings();
  settings.PXMWriteBinary = true;
  return settings;
}

// The reference path: a full load into a pixel image with the given warning action, then a save as
// PPM into memory.
TOutcome ThroughPicture(const Bytes& jpeg, TPGWarningAction action) {
  return Run([&] {
    TMemoryStream in(jpeg.data(), jpeg.size());
    TPixelGraphic image;
    image.ReadWarningAction = action;
    image.LoadFromStreamEx(in, "jpg", 0);
    TMemoryStream out;
    image.SaveToStreamEx(out, "ppm");
    return out.bytes();
  });
}

// Into memory the rows come in order from one thread; into a file (`folder` given) the
// helper writes the lower part at its place.
TOutcome Streamed(const Bytes& jpeg, TPGWarningAction action, TJpegRowReading reading, const test::TTempDir* folder) {
  // Clears a file from an earlier call so the folder holds only what this run writes, which the
  // leftover check in ExpectSameAsThroughPicture relies on.
  if (folder) std::filesystem::remove(folder->file("streamed.ppm"));
  return Run([&] {
    TMemoryStream in(jpeg.data(), jpeg.size());
    TJpegToPpm conversion(in, action, reading);
    // Every file given here must be accepted; a failed expectation is recorded but the write still
    // runs, so the outcomes are still compared.
    EXPECT_TRUE(conversion.Streamable());
    if (!folder) {
      TMemoryStream out;
      conversion.Write(out);
      return out.bytes();
    }
    const std::string path = folder->file("streamed.ppm");
    // After a reference failure the caller expects this route to leave nothing in the folder.
    WriteFileSafely(path, [&](TStream& out) { conversion.Write(out); });
    return test::ReadFileBytes(path);
  });
}

// For each warning action, one reference run is checked against four streamed runs (one or two
// threads, memory or file): eight comparisons per file.
void ExpectSameAsThroughPicture(const Bytes& jpeg) {
  TScopedCodecSettings binary(BinaryPnm());
  const test::TTempDir folder;
  for (TPGWarningAction action : {pgwaOKBox, pgwaRaise}) {
    const TOutcome expected = ThroughPicture(jpeg, action);
    for (TJpegRowReading reading : {TJpegRowReading::kOneThread, TJpegRowReading::kTwoThreadsEvenWhenSmall}) {
      // A null folder selects the memory target, &folder the file target.
      for (const test::TTempDir* into : {static_cast<const test::TTempDir*>(nullptr), &folder}) {
        SCOPED_TRACE(testing::Message() << (action == pgwaRaise ? "warnings raised" : "warnings shown") << ", "
                                        << (reading == TJpegRowReading::kOneThread ? "one thread" : "two threads")
                                        << (into ? ", into a file" : ", into memory"));
        const TOutcome streamed = Streamed(jpeg, action, reading, into);
        EXPECT_EQ(streamed.error, expected.error);
        EXPECT_EQ(streamed.warnings, expected.warnings);
        // Compared with == so that a mismatch prints a short note rather than both byte vectors.
        EXPECT_TRUE(streamed.ppm == expected.ppm) << "the files differ";
      }
      // A reference failure means every streamed run must have failed too and left no file in the
      // folder, neither the target nor anything beside it.
      if (!expected.error.empty()) {
        for (const auto& e : std::filesystem::directory_iterator(folder.path()))
          ADD_FAILURE() << "a failure left " << e.path().filename() << " after " << expected.error;
      }
    }
  }
}

// One encoded test picture: size, sampling of the first component, restart interval in MCU rows (0
// for none), and whether the scans are progressive.
struct TLayout {
  const char* name;
  int width, height;
  int h, v;  // sampling of the first component
  int restartRows;
  bool progressive;
};

class JpegToPpmLayoutTest : public ::testing::TestWithParam<TLayout> {};

TEST_P(JpegToPpmLayoutTest, SameBytesAsLoadAndSave) {
  const TLayout c = GetParam();
  test::JpegEncodeOptions o;
  o.hSampling = c.h;
  o.vSampling = c.v;
  o.restartRows = c.restartRows;
  o.progressive = c.progressive;
  const Bytes file = test::EncodeJpeg(c.width, c.height, 3, JCS_RGB, test::PhotoLikeSamples(c.width, c.height, 3), o);
  ExpectSameAsThroughPicture(file);
  // Each damaged copy (cut in the scan header, cut at 30% and 90% of the entropy data, one byte
  // changed there, junk before the end marker) must give the same message, warnings and bytes on
  // both paths.
  for (const Bytes& copy : test::DamagedJpegCopies(file)) ExpectSameAsThroughPicture(copy);
}

// With 2x2 sampling an MCU is 16 pixels square, so 203x157 leaves partial MCUs at the right and
// bottom (203 = 12*16 + 11); 64x32 is exactly two MCU rows; restartRows 1 puts a restart marker
// after every MCU row; the name becomes the test name.
INSTANTIATE_TEST_SUITE_P(Layouts, JpegToPpmLayoutTest,
                         ::testing::Values(TLayout{"Color444", 203, 157, 1, 1, 0, false},
                                           TLayout{"Color422", 203, 157, 2, 1, 0, false},
                                           TLayout{"Color420", 203, 157, 2, 2, 0, false},
                                           TLayout{"Color420Restarts", 203, 157, 2, 2, 1, false},
                                           TLayout{"TwoMCURows", 64, 32, 2, 2, 0, false},
                                           TLayout{"Wide", 7001, 40, 2, 2, 0, false},
                                           TLayout{"Progressive", 203, 157, 2, 2, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegToPpmTest, CorpusFilesGiveTheBytesOfLoadAndSave) {
  const std::filesystem::path dir = test::CorpusDir() / "exif" / "exif-samples" / "jpg";
  if (test::CorpusDir().empty() || !std::filesystem::is_directory(dir))
    GTEST_SKIP() << "the EXIF samples of the conformance corpus are not present";
  int streamable = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.path().extension() != ".jpg") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const Bytes file = test::ReadFileBytes(entry.path().string());
    bool usable = false;
    // Streamable may throw on files it cannot parse; ErrorText swallows that and the file is
    // skipped as not usable.
    test::ErrorText([&] {
      TMemoryStream in(file.data(), file.size());
      usable = TJpegToPpm(in, pgwaIgnore).Streamable();
    });
    if (!usable) continue;
    ++streamable;
    ExpectSameAsThroughPicture(file);
  }
  // More than ten corpus files must be streamable, so the test cannot pass by skipping nearly all
  // of them.
  EXPECT_GT(streamable, 10);
}

// Grey and CMYK files load as other pictures, and a profile is converted from on load:
// those are left to the load, unless colour management is off.
TEST(JpegToPpmTest, DeclinesWhatTheLoadChanges) {
  auto streamable = [](const Bytes& file) {
    TMemoryStream in(file.data(), file.size());
    return TJpegToPpm(in, pgwaRaise).Streamable();
  };
  const Bytes gray = test::EncodeJpeg(40, 30, 1, JCS_GRAYSCALE, test::PhotoLikeSamples(40, 30, 1));
  test::JpegEncodeOptions cmykOptions;
  cmykOptions.adobeMarker = true;
  const Bytes cmyk = test::EncodeJpeg(40, 30, 4, JCS_CMYK, test::PhotoLikeSamples(40, 30, 4), cmykOptions);
  test::JpegEncodeOptions withProfile;
  // A 600-byte profile fits in one APP2 segment.
  withProfile.app2 = test::IccSegments(Bytes(600, 7));
  const Bytes profiled = test::EncodeJpeg(40, 30, 3, JCS_RGB, test::PhotoLikeSamples(40, 30, 3), withProfile);
  EXPECT_FALSE(streamable(gray));
  EXPECT_FALSE(streamable(cmyk));
  EXPECT_FALSE(streamable(profiled));
  // With colour management off the profile no longer alters the load, so the profiled file must
  // become streamable and match the load and save.
  TCodecSettings unmanaged = BinaryPnm();
  unmanaged.ColorManagement = false;
  TScopedCodecSettings scoped(unmanaged);
  EXPECT_TRUE(streamable(profiled));
  ExpectSameAsThroughPicture(profiled);
}

// The whole conversion: which files it takes, that it replaces a file there as a save
// does, and that a failure leaves that file as it was.
TEST(StreamedConversionTest, TakesOnlyWhatItConvertsExactly) {
  TScopedCodecSettings binary(BinaryPnm());
  const test::TTempDir dir;
  const Bytes jpeg = test::EncodeJpeg(64, 48, 3, JCS_RGB, test::PhotoLikeSamples(64, 48, 3));
  test::WriteFileBytes(dir.file("plain.jpg"), jpeg);
  // A JPEG under a .bmp name: the source is recognised from its bytes, not its extension.
  test::WriteFileBytes(dir.file("named.bmp"), jpeg);  // the load goes by the bytes
  test::WriteFileBytes(dir.file("turned.jpg"), test::WithOrientation(jpeg, 6));
  test::WriteFileBytes(dir.file("upright.jpg"), test::WithOrientation(jpeg, 1));
  TPixelGraphic picture;
  picture.LoadFromFile(dir.file("plain.jpg"));
  // A PNG source, used to show the conversion declines anything that is not a JPEG.
  picture.SaveToFile(dir.file("plain.png"));
  Bytes expected;
  {
    TMemoryStream out;
    picture.SaveToStreamEx(out, "ppm");
    expected = out.bytes();
  }
  const TStreamedConversion upright{.Upright = true, .Warnings = pgwaRaise};

  struct TCase {
    const char* source;
    const char* target;
    bool upright;
    bool taken;
  };
  // Taken only for JPEG sources into .ppm targets (the extension matched without regard to case);
  // the file with orientation 6 is taken only when Upright is false; .pgm and .bmp targets and the
  // PNG source are declined.
  for (const TCase& c : {TCase{"plain.jpg", "a.ppm", true, true}, TCase{"named.bmp", "b.PPM", true, true},
                         TCase{"upright.jpg", "c.ppm", true, true}, TCase{"turned.jpg", "d.ppm", false, true},
                         TCase{"turned.jpg", "e.ppm", true, false}, TCase{"plain.jpg", "f.pgm", true, false},
                         TCase{"plain.jpg", "g.bmp", true, false}, TCase{"plain.png", "h.ppm", true, false}}) {
    SCOPED_TRACE(std::string(c.source) + " to " + c.target);
    EXPECT_EQ(ConvertStreamed(dir.file(c.source), dir.file(c.target), {.Upright = c.upright, .Warnings = pgwaRaise}),
              c.taken);
    // A taken file matches the PPM saved from plain.jpg, so with Upright false the orientation 6
    // file is written unturned; a declined case must create no target.
    if (c.taken) EXPECT_TRUE(test::ReadFileBytes(dir.file(c.target)) == expected);
    else EXPECT_FALSE(std::filesystem::exists(dir.file(c.target)));
  }
  {
    // With ASCII PPM writing the conversion declines and writes nothing.
    TCodecSettings plain = BinaryPnm();
    plain.PXMWriteBinary = false;
    TScopedCodecSettings scoped(plain);
    EXPECT_FALSE(ConvertStreamed(dir.file("plain.jpg"), dir.file("plain.ppm"), upright));
    EXPECT_FALSE(std::filesystem::exists(dir.file("plain.ppm")));
  }

  // A file there is replaced; after a failure it stays as it was, with nothing beside it.
  test::WriteFileBytes(dir.file("a.ppm"), {'o', 'l', 'd'});
  EXPECT_TRUE(ConvertStreamed(dir.file("plain.jpg"), dir.file("a.ppm"), upright));
  EXPECT_TRUE(test::ReadFileBytes(dir.file("a.ppm")) == expected);
  // The first two thirds of the JPEG, so the read fails partway through the entropy data.
  test::WriteFileBytes(dir.file("cut.jpg"), Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() * 2 / 3)));
  // Counts the entries so that a failed conversion leaving a stray file beside the target shows
  // up.
  const auto before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
  // A truncated source raises EPixelGraphic, and the earlier a.ppm keeps its bytes.
  EXPECT_THROW(ConvertStreamed(dir.file("cut.jpg"), dir.file("a.ppm"), upright), EPixelGraphic);
  EXPECT_TRUE(test::ReadFileBytes(dir.file("a.ppm")) == expected);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before);
  // A missing source raises EStreamError rather than returning false.
  EXPECT_THROW(ConvertStreamed(dir.file("missing.jpg"), dir.file("a.ppm"), upright), EStreamError);
}

}  // namespace
}  // namespace lumora
