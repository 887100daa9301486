// Hostile input for the readers that go through libraries (WebP, AVIF, HEIF, JPEG XL):
// cut files, damaged bytes and sizes beyond the limits end in the codec's own message,
// never a crash or an allocation for the declared size.
#include <gtest/gtest.h>
#include <jxl/decode.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/core/exceptions.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"
#include "tests/support/registered_formats.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

struct TSeed {
  const char* extension;
  const char* prefix;  // of the codec's messages
  const char* file;    // in fuzz/corpus/<extension>/
};

const TSeed kSeeds[] = {
    {"webp", "WEBP: ", "lossy_rgb_32x32.webp"},
    {"webp", "WEBP: ", "lossless_alpha_32x32.webp"},
    {"webp", "WEBP: ", "animated_three_frames.webp"},
    {"avif", "AVIF: ", "yuv444_8bit.avif"},
    {"avif", "AVIF: ", "yuv420_10bit.avif"},
    {"avif", "AVIF: ", "with_alpha.avif"},
    {"heic", "HEIF: ", "rgb_8bit.heic"},
    {"heic", "HEIF: ", "with_alpha.heic"},
    {"jxl", "JXL: ", "lossless_alpha.jxl"},
    {"jxl", "JXL: ", "lossy_rgb.jxl"},
};

std::vector<std::uint8_t> SeedBytes(const TSeed& seed) {
  return test::ReadFileBytes((test::SourceDir() / "fuzz/corpus" / seed.extension / seed.file).string());
}

// Reads with the format's reader; the message of the exception, or "" when it decoded.
std::string ReadMessage(const TSeed& seed, const std::vector<std::uint8_t>& bytes, TPixelGraphic& image) {
  TMemoryStream stream(bytes.data(), bytes.size());
  try {
    test::ReaderFor(seed.extension).ReadImage(stream, image, 0);
  } catch (const EPixelGraphic& e) {
    return e.what();
  }
  return "";
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The JPEG XL reader knows its files by their first bytes without opening libjxl: a bare
// codestream or the container's signature box, whole; as libjxl's own check says.
TEST(LibraryCodecsHostileTest, JpegXlSignatures) {
  struct TCase {
    std::vector<std::uint8_t> header;
    bool jxl;
  };
  const std::vector<std::uint8_t> container = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  const TCase cases[] = {
      {{0xFF, 0x0A}, true},
      {{0xFF, 0x0A, 0xFA, 0x00}, true},
      {container, true},
      {std::vector<std::uint8_t>(container.begin(), container.end() - 1), false},  // cut within the box
      {{0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0B}, false},
      {{0xFF, 0x0B}, false},
      {{0xFF}, false},
      {{0xFF, 0xD8, 0xFF}, false},  // JPEG
      {{}, false},
  };
  const TFileFormatReader& reader = test::ReaderFor("jxl");
  for (const TCase& c : cases) {
    EXPECT_EQ(reader.IsFormat(c.header), c.jxl) << ::testing::PrintToString(c.header);
    const JxlSignature library = JxlSignatureCheck(c.header.data(), c.header.size());
    EXPECT_EQ(library == JXL_SIG_CODESTREAM || library == JXL_SIG_CONTAINER, c.jxl)
        << ::testing::PrintToString(c.header);
  }
}

TEST(LibraryCodecsHostileTest, SeedsDecodeWhole) {
  for (const TSeed& seed : kSeeds) {
    SCOPED_TRACE(seed.file);
    TPixelGraphic image;
    EXPECT_EQ(ReadMessage(seed, SeedBytes(seed), image), "");
    EXPECT_EQ(image.Width(), 32);
    EXPECT_EQ(image.Height(), 32);
  }
}

TEST(LibraryCodecsHostileTest, CutFilesGiveTheCodecsMessage) {
  for (const TSeed& seed : kSeeds) {
    const std::vector<std::uint8_t> whole = SeedBytes(seed);
    for (size_t keep : {size_t(0), size_t(12), size_t(40), whole.size() / 2, whole.size() - 1}) {
      SCOPED_TRACE(std::string(seed.file) + " cut to " + std::to_string(keep));
      const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(keep));
      TPixelGraphic image;
      const std::string message = ReadMessage(seed, cut, image);
      // A file cut in its last bytes may still give its whole picture (trailing boxes).
      if (keep + 1 == whole.size() && message.empty()) continue;
      EXPECT_TRUE(StartsWith(message, seed.prefix)) << message;
    }
  }
}

TEST(LibraryCodecsHostileTest, DamagedBytesNeverCrash) {
  for (const TSeed& seed : kSeeds) {
    const std::vector<std::uint8_t> whole = SeedBytes(seed);
    for (size_t at = 0; at < whole.size(); at += 7) {
      std::vector<std::uint8_t> damaged = whole;
      damaged[at] ^= 0xA5;
      TPixelGraphic image;
      const std::string message = ReadMessage(seed, damaged, image);
      EXPECT_TRUE(message.empty() || StartsWith(message, seed.prefix) || message == "CreateDIBSection failed")
          << seed.file << " damaged at " << at << ": " << message;
    }
  }
}

TEST(LibraryCodecsHostileTest, SizesBeyondTheLimitsAreRefusedBeforeDecoding) {
  for (const TSeed& seed : kSeeds) {
    SCOPED_TRACE(seed.file);
    // The 32 x 32 seeds are beyond a 16-pixel side, and beyond 1 KB of pixels.
    for (const TImageLimits limits : {TImageLimits{16, 1 << 20}, TImageLimits{4096, 1024}}) {
      TScopedImageLimits scoped(limits);
      TPixelGraphic image;
      const std::string message = ReadMessage(seed, SeedBytes(seed), image);
      EXPECT_TRUE(message == "CreateDIBSection failed" || StartsWith(message, seed.prefix)) << message;
      EXPECT_NE(message, "");
      EXPECT_TRUE(image.GetEmpty());
    }
  }
}

TEST(LibraryCodecsHostileTest, OtherFramesThanTheFileHoldsAreRefused) {
  const TSeed still{"webp", "WEBP: ", "lossy_rgb_32x32.webp"};
  const TSeed animated{"webp", "WEBP: ", "animated_three_frames.webp"};
  for (const auto& [seed, index] : {std::pair{still, 1}, std::pair{animated, 3}, std::pair{animated, -1}}) {
    const std::vector<std::uint8_t> bytes = SeedBytes(seed);
    TMemoryStream stream(bytes.data(), bytes.size());
    TPixelGraphic image;
    EXPECT_THROW(test::ReaderFor("webp").ReadImage(stream, image, index), EPGWEBPFileFormatReaderWriter)
        << seed.file << " image " << index;
  }
}

}  // namespace
}  // namespace lumora
