// WebP, AVIF, HEIF and JPEG XL against their reference decoders: each case encodes a
// picture with the format's own command-line encoder, decodes it with the reference
// decoder and with our reader, and compares after the same compositing over the fill
// colour and rounding to 8 bits. Cases skip with a line naming the missing tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/core/pixel_graphic.h"
#include "imaging/core/registry.h"
#include "imaging/core/stream.h"
#include "tests/support/reference_samples.h"
#include "tests/support/registered_formats.h"
#include "tests/support/run_program.h"
#include "tests/support/test_support.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Both our decoding and the reference's are composited over this colour before they are compared,
// so a transparent pixel counts as kFill on each side.
constexpr TColor kFill = RGBColor(0x33, 0x66, 0x99);

// One row of the parameter table: the encoder and decoder command lines are argv vectors whose
// placeholders Substituted fills with paths in the case's temporary directory.
struct TPeerCase {
  const char* name;
  const char* source;               // a picture of the corpus's PNG suite, or "gradient.png" (made here)
  const char* extension;            // of the encoded file, which picks our reader
  std::vector<std::string> encode;  // "{in}" and "{out}" are replaced
  std::vector<std::string> decode;  // "{out}" and "{ref}"
  const char* referenceName;        // the reference decoder's output file
  // Zero leaves the reference samples as read; only Heic10Bit sets it, to 10, and the test then
  // passes it to UnshiftSamples.
  int shiftedBits = 0;              // the reference wrote these bits shifted to 16
  // Every case leaves this at 0, so our reader must equal the reference decoder exactly after
  // compositing and rounding.
  int tolerance = 0;                // largest difference allowed per channel
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const TPeerCase& c, std::ostream* os) { *os << c.name; }

// A function-local static built on the first call, so the table exists before ValuesIn reads it at
// instantiation.
const std::vector<TPeerCase>& Cases() {
  static const std::vector<TPeerCase> cases = {
      {"WebPLossy",
       "gradient.png",
       "webp",
       {"cwebp", "-quiet", "-q", "80", "{in}", "-o", "{out}"},
       {"dwebp", "-quiet", "{out}", "-pam", "-o", "{ref}"},
       "ref.pam"},
      {"WebPLossyAlpha",
       "basn6a08.png",
       "webp",
       {"cwebp", "-quiet", "-q", "70", "{in}", "-o", "{out}"},
       {"dwebp", "-quiet", "{out}", "-pam", "-o", "{ref}"},
       "ref.pam"},
      {"WebPLosslessAlpha",
       "basn6a08.png",
       "webp",
       {"cwebp", "-quiet", "-lossless", "{in}", "-o", "{out}"},
       {"dwebp", "-quiet", "{out}", "-pam", "-o", "{ref}"},
       "ref.pam"},
      {"AvifYuv444",
       "gradient.png",
       "avif",
       {"avifenc", "-s", "8", "{in}", "{out}"},
       {"avifdec", "-d", "8", "{out}", "{ref}"},
       "ref.png"},
      {"AvifYuv420",
       "gradient.png",
       "avif",
       {"avifenc", "-s", "8", "-y", "420", "{in}", "{out}"},
       {"avifdec", "-d", "8", "{out}", "{ref}"},
       "ref.png"},
      {"Avif10Bit",
       "basn2c16.png",
       "avif",
       {"avifenc", "-s", "8", "-d", "10", "{in}", "{out}"},
       {"avifdec", "-d", "16", "{out}", "{ref}"},
       "ref.png"},
      {"Avif12BitAlpha",
       "basn6a16.png",
       "avif",
       {"avifenc", "-s", "8", "-d", "12", "{in}", "{out}"},
       {"avifdec", "-d", "16", "{out}", "{ref}"},
       "ref.png"},
      {"AvifAlpha",
       "basn6a08.png",
       "avif",
       {"avifenc", "-s", "8", "{in}", "{out}"},
       {"avifdec", "-d", "8", "{out}", "{ref}"},
       "ref.png"},
      {"AvifMonochrome",
       "basn0g08.png",
       "avif",
       {"avifenc", "-s", "8", "-y", "400", "{in}", "{out}"},
       {"avifdec", "-d", "8", "{out}", "{ref}"},
       "ref.png"},
      {"Heic8Bit",
       "gradient.png",
       "heic",
       {"heif-enc", "-q", "70", "{in}", "-o", "{out}"},
       {"heif-convert", "--quiet", "{out}", "{ref}"},
       "ref.png"},
      {"Heic10Bit",
       "basn2c16.png",
       "heic",
       {"heif-enc", "-b", "10", "{in}", "-o", "{out}"},
       {"heif-convert", "--quiet", "{out}", "{ref}"},
       "ref.png",
       10},
      {"HeicAlpha",
       "basn6a08.png",
       "heic",
       {"heif-enc", "{in}", "-o", "{out}"},
       {"heif-convert", "--quiet", "{out}", "{ref}"},
       "ref.png"},
      {"JxlLossy", "gradient.png", "jxl", {"cjxl", "-q", "80", "{in}", "{out}"}, {"djxl", "{out}", "{ref}"}, "ref.png"},
      {"JxlLosslessAlpha",
       "basn6a08.png",
       "jxl",
       {"cjxl", "-d", "0", "{in}", "{out}"},
       {"djxl", "{out}", "{ref}"},
       "ref.png"},
      {"Jxl16BitLossless",
       "basn2c16.png",
       "jxl",
       {"cjxl", "-d", "0", "{in}", "{out}"},
       {"djxl", "{out}", "{ref}"},
       "ref.png"},
      {"Jxl16BitLossy",
       "basn2c16.png",
       "jxl",
       {"cjxl", "-d", "1", "{in}", "{out}"},
       {"djxl", "{out}", "{ref}"},
       "ref.png"},
      {"JxlGray", "basn0g08.png", "jxl", {"cjxl", "-d", "0", "{in}", "{out}"}, {"djxl", "{out}", "{ref}"}, "ref.png"},
      {"JxlGrayAlpha",
       "basn4a08.png",
       "jxl",
       {"cjxl", "-d", "0", "{in}", "{out}"},
       {"djxl", "{out}", "{ref}"},
       "ref.png"},
  };
  return cases;
}

// argv is taken by value so the case's vector keeps its placeholders for the next use. Only whole
// elements that equal a placeholder are replaced; for example "{out}" becomes the encoded file's
// path, while "-o" and "80" stay.
std::vector<std::string> Substituted(std::vector<std::string> argv, const std::string& in, const std::string& out,
                                     const std::string& ref) {
  for (std::string& a : argv) {
    // An else-if chain: each element is replaced by the first placeholder it equals, and is left
    // alone if it equals none.
    if (a == "{in}") a = in;
    else if (a == "{out}") a = out;
    else if (a == "{ref}") a = ref;
  }
  return argv;
}

// A 257 x 131 picture of smooth ramps and a sharp edge: odd sides exercise the chroma
// subsampling borders, the ramps every value.
std::string WriteGradient(const test::TTempDir& dir) {
  TPixelGraphic picture;
  // Two components wrap: 2*y exceeds 255 from y = 128 (y = 130 gives 260, stored as 4), and x
  // passes 255 only in the last column, which stores 0.
  picture.Allocate(257, 131, 3);
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      row[3 * x] = std::uint8_t(x);
      row[3 * x + 1] = std::uint8_t(2 * y);
      // The blue ramp jumps at x = 128: at y = 0, column 127 stores 381 wrapped to 125 while
      // column 128 stores 255, which is the sharp edge.
      row[3 * x + 2] = std::uint8_t(x < 128 ? (x + y) * 3 : 255 - y);
    }
  }
  const std::string path = dir.file("gradient.png");
  picture.SaveToFile(path);
  return path;
}

class LibraryCodecPeerTest : public ::testing::TestWithParam<TPeerCase> {};

TEST_P(LibraryCodecPeerTest, PixelsEqualTheReferenceDecoder) {
  const TPeerCase& c = GetParam();
  // Both tools are checked before any file is made; GTEST_SKIP returns from the test body, so a
  // missing decoder skips the case too.
  for (const std::string& tool : {c.encode[0], c.decode[0]})
    if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " not found (Debian packages in scripts/install-deps.sh)";
  test::TTempDir dir;
  std::string source;
  // c.source is a const char*, so it is wrapped in std::string to compare the text rather than the
  // pointer.
  if (std::string(c.source) == "gradient.png") {
    source = WriteGradient(dir);
  } else {
    const fs::path corpus = test::CorpusDir();
    // An empty path means no corpus was found; the case skips rather than fails.
    if (corpus.empty()) GTEST_SKIP() << "conformance corpus not found (set LUMORA_CORPUS)";
    source = (corpus / "png/pngsuite" / c.source).string();
  }
  // The tools pick their formats by the file names' extensions.
  const std::string encoded = dir.file(std::string("encoded.") + c.extension);
  const std::string reference = dir.file(c.referenceName);
  // Both command lines get all three paths, and each uses only its own placeholders: the encoder
  // writes encoded, and the decoder reads encoded and writes reference.
  const std::vector<std::string> encode = Substituted(c.encode, source, encoded, reference);
  const std::vector<std::string> decode = Substituted(c.decode, source, encoded, reference);
  // The order matters: the decoder reads the encoder's output, and ASSERT ends the case so a
  // failed encode is not reported again as a decode failure.
  ASSERT_TRUE(test::RunProgram(encode)) << encode[0] << " failed on " << source;
  ASSERT_TRUE(test::RunProgram(decode)) << decode[0] << " failed on " << encoded;
  std::optional<test::TReferenceSamples> samples = test::ReadReferenceSamples(reference);
  ASSERT_TRUE(samples) << "cannot read " << reference;
  if (c.shiftedBits) test::UnshiftSamples(*samples, c.shiftedBits);

  const std::vector<std::uint8_t> bytes = test::ReadFileBytes(encoded);
  TMemoryStream stream(bytes.data(), bytes.size());
  TPixelGraphic ours;
  ours.FillColor = kFill;
  // The registry must choose this format's reader for the encoded bytes; the read below then uses
  // that reader directly.
  ASSERT_EQ(FindReader(stream, c.extension), &test::ReaderFor(c.extension));
  test::ReaderFor(c.extension).ReadImage(stream, ours, 0);
  std::string where;
  // A negative result means the sizes or pixel formats differ; otherwise it is the largest
  // per-channel difference, and where is filled with a description for the failure message.
  const int difference = test::LargestDifference(ours, *samples, kFill, &where);
  ASSERT_GE(difference, 0) << "size or pixel format differs: ours " << ours.Width() << "x" << ours.Height() << " "
                           << ours.BitCount() << " bits, reference " << samples->Width << "x" << samples->Height
                           << " with " << samples->Channels << " channels";
  EXPECT_LE(difference, c.tolerance) << where;
}

// The name generator makes each instance's name its case name, such as the AvifYuv420 suffix of
// PixelsEqualTheReferenceDecoder.
INSTANTIATE_TEST_SUITE_P(Cases, LibraryCodecPeerTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora
