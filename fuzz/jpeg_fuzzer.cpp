// Fuzz target of the JPEG reader: header description, full decode and reduced preview
// decode of arbitrary bytes. Library failures must surface as the codec's exceptions.
#include "fuzz/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // Small pictures only: a few bytes may declare 65500 x 65500 legitimately.
  lumora::TImageLimits limits;
  limits.MaxPixelBytes = 24 << 20;
  lumora::TScopedImageLimits scoped(limits);
  lumora::TFileFormatReader& reader = lumora::test::ReaderFor("jpg");
  DescribeQuietly(reader, data, size, 0);
  for (const bool preview : {false, true}) {
    lumora::TPixelGraphic image;
    image.ReadWarningAction = lumora::pgwaIgnore;
    image.PreviewLoad = preview;
    image.PreviewWidth = image.PreviewHeight = preview ? 32 : 0;
    ReadQuietly(reader, data, size, image);
    // Only the first bytes of the picture decide whether a preview differs; skip it for
    // inputs that failed early to keep the fuzzer fast.
    if (image.GetEmpty()) break;
  }
  return 0;
}
