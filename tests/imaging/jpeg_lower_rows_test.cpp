// Decoding the lower part of a sequential JPEG on a second thread against decoding every
// row on one: the same pixels, warnings, messages and stream position for the camera
// files of the corpus, for every sampling layout, odd sizes, restart markers and each
// DCT method, and for damaged copies, where the helper gives up and the reader decodes
// the lower part itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/codecs/jpeg_codec.h"
#include "imaging/codecs/jpeg_lower_rows.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/warnings.h"
#include "tests/imaging/jpeg_png_test_util.h"

namespace lumora {
namespace {

using test::Bytes;

using test::TReadResult;

TReadResult Read(const Bytes& file, TJpegRowReading reading, TPGWarningAction action) {
  return test::ReadResult(file, action,
                          [reading](TStream& stream, TPixelGraphic& image) { ReadJpegImage(stream, image, reading); });
}

void ExpectSameAsOneThread(const Bytes& file) {
  for (int method = 0; method < 3; ++method) {
    TCodecSettings settings = CodecSettings();
    settings.JPEGReadDCTMethod = method;
    TScopedCodecSettings scoped(settings);
    for (TPGWarningAction action : {pgwaOKBox, pgwaRaise}) {
      SCOPED_TRACE(testing::Message() << "DCT method " << method << (action == pgwaRaise ? ", warnings raised" : ""));
      TReadResult two = Read(file, TJpegRowReading::kTwoThreadsEvenWhenSmall, action);
      const TReadResult one = Read(file, TJpegRowReading::kOneThread, action);
      // After a failure the stream stands wherever the reading got (the helper reads
      // the whole file first): only a finished read promises a place.
      if (!one.error.empty()) two.position = one.position;
      EXPECT_EQ(two.error, one.error);
      EXPECT_EQ(two.warnings, one.warnings);
      EXPECT_EQ(two.position, one.position);
      EXPECT_TRUE(two == one) << "the pixels differ";
    }
  }
}

TEST(JpegLowerRowsTest, CorpusDecodesAsOnOneThread) {
  const std::filesystem::path dir = test::CorpusDir() / "exif" / "exif-samples" / "jpg";
  if (test::CorpusDir().empty() || !std::filesystem::is_directory(dir))
    GTEST_SKIP() << "the EXIF samples of the conformance corpus are not present";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.path().extension() != ".jpg") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ExpectSameAsOneThread(test::ReadFileBytes(entry.path().string()));
  }
}

struct TLayout {
  const char* name;
  int width, height, components;
  int h, v;  // sampling of the first component
  int restartRows;
};

class JpegLowerRowsLayoutTest : public ::testing::TestWithParam<TLayout> {};

TEST_P(JpegLowerRowsLayoutTest, DecodesAsOnOneThread) {
  const TLayout c = GetParam();
  test::JpegEncodeOptions o;
  o.hSampling = c.h;
  o.vSampling = c.v;
  o.restartRows = c.restartRows;
  const Bytes file = test::EncodeJpeg(c.width, c.height, c.components, c.components == 1 ? JCS_GRAYSCALE : JCS_RGB,
                                      test::PhotoLikeSamples(c.width, c.height, c.components), o);
  ExpectSameAsOneThread(file);
  for (const Bytes& copy : test::DamagedJpegCopies(file)) ExpectSameAsOneThread(copy);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, JpegLowerRowsLayoutTest,
    ::testing::Values(TLayout{"Gray", 203, 157, 1, 1, 1, 0}, TLayout{"Color444", 203, 157, 3, 1, 1, 0},
                      TLayout{"Color422", 203, 157, 3, 2, 1, 0}, TLayout{"Color420", 203, 157, 3, 2, 2, 0},
                      TLayout{"Color440", 203, 157, 3, 1, 2, 0}, TLayout{"Color420Restarts", 203, 157, 3, 2, 2, 1},
                      TLayout{"TwoMCURows", 64, 32, 3, 2, 2, 0}, TLayout{"Wide", 1501, 40, 3, 2, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The helper takes part: it finishes the lower part of a clean file by itself, and is
// not used for progressive files or small pictures unless asked.
TEST(JpegLowerRowsTest, SplitsSequentialFilesOnly) {
  auto splitOf = [](const Bytes& file, bool onlyLarge) {
    jpeg_decompress_struct d{};
    test::JpegTestError err;
    d.err = jpeg_std_error(&err.pub);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    const int split = TJpegLowerRows::SplitRow(d, std::int64_t(file.size()), onlyLarge);
    jpeg_abort_decompress(&d);
    jpeg_destroy_decompress(&d);
    return split;
  };
  const Bytes samples = test::PhotoLikeSamples(320, 240, 3);
  const Bytes sequential = test::EncodeJpeg(320, 240, 3, JCS_RGB, samples);
  test::JpegEncodeOptions progressive;
  progressive.progressive = true;
  const int split = splitOf(sequential, false);
  EXPECT_GT(split, 0);
  EXPECT_EQ(split % 16, 0);
  EXPECT_EQ(splitOf(sequential, true), 0);  // 77,000 pixels
  EXPECT_EQ(splitOf(test::EncodeJpeg(320, 240, 3, JCS_RGB, samples, progressive), false), 0);

  TPixelGraphic image;
  image.Allocate(320, 240, 3);
  jpeg_decompress_struct d{};
  test::JpegTestError err;
  d.err = jpeg_std_error(&err.pub);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, sequential.data(), static_cast<unsigned long>(sequential.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&d);
  TJpegLowerRows lower(sequential, d, split, image);
  std::int64_t consumed = 0;
  EXPECT_TRUE(lower.Finish(consumed));
  EXPECT_EQ(consumed, std::int64_t(sequential.size()));
  EXPECT_EQ(lower.RowsDone(), 240 - split);
  jpeg_abort_decompress(&d);
  jpeg_destroy_decompress(&d);
}

// Stopping half way leaves no thread behind and reports the abort as before.
TEST(JpegLowerRowsTest, AbortWhileTheHelperRuns) {
  const Bytes file = test::EncodeJpeg(640, 480, 3, JCS_RGB, test::PhotoLikeSamples(640, 480, 3));
  TMemoryStream stream(file.data(), file.size());
  TPixelGraphic image;
  int steps = 0;
  image.OnProgress = [&](TPixelGraphic&, int, int, bool& abort) { abort = ++steps > 20; };
  ReadJpegImage(stream, image, TJpegRowReading::kTwoThreadsEvenWhenSmall);
  EXPECT_EQ(image.Width(), 640);
  EXPECT_GT(steps, 20);
}

}  // namespace
}  // namespace lumora
