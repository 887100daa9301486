// Fuzz target of the PNG reader: header description and decode of arbitrary bytes, with
// each warning action's path (ignored, and raised). Library failures must surface as the
// codec's exceptions. The direct reading of the pixel data must agree with libpng
// reading every row: the same pixels or the same message (but for the one known
// difference below).
#include "fuzz/reader_fuzz.h"
#include "imaging/codecs/png_codec.h"

namespace {

// The reader with rows read one way or the other.
TReadOutcome ReadWith(const std::uint8_t* data, size_t size, lumora::TPGWarningAction action,
                      lumora::TPngRowReading reading) {
  return ReadOutcome(data, size, action,
                     [reading](lumora::TStream& s, lumora::TPixelGraphic& image) { lumora::ReadPngImage(s, image, reading); });
}

// The one known difference (png_pixel_data.h): ISA-L decodes streams whose Huffman code
// leaves codes unused, which zlib refuses with one of these messages.
bool IncompleteHuffmanCode(const TReadOutcome& direct, const TReadOutcome& libpng) {
  if (!direct.error.empty()) return false;
  for (const char* text : {"invalid literal/lengths set", "invalid distances set", "invalid code lengths set"})
    if (libpng.error.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  lumora::TImageLimits limits;
  limits.MaxPixelBytes = 24 << 20;
  lumora::TScopedImageLimits scoped(limits);
  lumora::TFileFormatReader& reader = lumora::test::ReaderFor("png");
  DescribeQuietly(reader, data, size, 0);
  lumora::TPixelGraphic image;
  const lumora::TPGWarningAction action = size % 2 ? lumora::pgwaIgnore : lumora::pgwaRaise;
  image.ReadWarningAction = action;
  image.FillColor = 0x336699;
  ReadQuietly(reader, data, size, image);
  const TReadOutcome direct = ReadWith(data, size, action, lumora::TPngRowReading::kDirectWherePossible);
  const TReadOutcome libpng = ReadWith(data, size, action, lumora::TPngRowReading::kLibpngOnly);
  if (!(direct == libpng) && !IncompleteHuffmanCode(direct, libpng)) __builtin_trap();
  return 0;
}
