// Fuzz target of the PNG reader: header description and decode of arbitrary bytes, with
// each warning action's path (ignored, and raised). Library failures must surface as the
// codec's exceptions. The direct reading of the pixel data must agree with libpng
// reading every row: the same pixels or the same message.
#include "fuzz/reader_fuzz.h"
#include "imaging/codecs/png_codec.h"

namespace {

// The reader with rows read one way or the other.
TReadOutcome ReadWith(const std::uint8_t* data, size_t size, lumora::TPGWarningAction action,
                      lumora::TPngRowReading reading) {
  return ReadOutcome(data, size, action,
                     [reading](lumora::TStream& s, lumora::TPixelGraphic& image) { lumora::ReadPngImage(s, image, reading); });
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
  if (!(ReadWith(data, size, action, lumora::TPngRowReading::kDirectWherePossible) ==
        ReadWith(data, size, action, lumora::TPngRowReading::kLibpngOnly)))
    __builtin_trap();
  return 0;
}
