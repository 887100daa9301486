// Fuzz target of the PNG reader: header description and decode of arbitrary bytes, with
// each warning action's path (ignored, and raised). Library failures must surface as the
// codec's exceptions.
#include "fuzz/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  lumora::TImageLimits limits;
  limits.MaxPixelBytes = 24 << 20;
  lumora::TScopedImageLimits scoped(limits);
  lumora::TFileFormatReader& reader = lumora::test::ReaderFor("png");
  DescribeQuietly(reader, data, size, 0);
  lumora::TPixelGraphic image;
  image.ReadWarningAction = size % 2 ? lumora::pgwaIgnore : lumora::pgwaRaise;
  image.FillColor = 0x336699;
  ReadQuietly(reader, data, size, image);
  return 0;
}
