// Fuzz target of the JPEG reader: header description, full decode and reduced preview
// decode of arbitrary bytes. Library failures must surface as the codec's exceptions.
// Decoding the lower part on a second thread must agree with decoding every row on
// one: the same pixels or the same message.
#include <string>
#include <vector>

#include "fuzz/reader_fuzz.h"
#include "imaging/codecs/jpeg_codec.h"

namespace {

struct TOutcome {
  std::string error;
  std::vector<std::uint8_t> pixels;
  std::int64_t position = 0;
  bool operator==(const TOutcome&) const = default;
};

TOutcome ReadWith(const std::uint8_t* data, size_t size, lumora::TPGWarningAction action,
                  lumora::TJpegRowReading reading) {
  TOutcome outcome;
  lumora::TMemoryStream stream(data, size);
  lumora::TPixelGraphic image;
  image.ReadWarningAction = action;
  try {
    lumora::ReadJpegImage(stream, image, reading);
  } catch (const lumora::EPixelGraphic& e) {
    outcome.error = e.what();
  }
  outcome.position = stream.Seek(0, lumora::SeekOrigin::Current);
  if (!image.GetEmpty())
    outcome.pixels.assign(image.PixelBlock(), image.PixelBlock() + std::size_t(image.RowStride()) * image.Height());
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // Small pictures only: a few bytes may declare 65500 x 65500 legitimately.
  lumora::TImageLimits limits;
  limits.MaxPixelBytes = 24 << 20;
  lumora::TScopedImageLimits scoped(limits);
  lumora::TFileFormatReader& reader = lumora::test::ReaderFor("jpg");
  DescribeQuietly(reader, data, size, 0);
  bool decoded = false;
  for (const bool preview : {false, true}) {
    lumora::TPixelGraphic image;
    image.ReadWarningAction = lumora::pgwaIgnore;
    image.PreviewLoad = preview;
    image.PreviewWidth = image.PreviewHeight = preview ? 32 : 0;
    ReadQuietly(reader, data, size, image);
    // Only the first bytes of the picture decide whether a preview differs; skip it for
    // inputs that failed early to keep the fuzzer fast.
    if (image.GetEmpty()) break;
    decoded = true;
  }
  if (decoded) {
    const lumora::TPGWarningAction action = size % 2 ? lumora::pgwaIgnore : lumora::pgwaRaise;
    if (!(ReadWith(data, size, action, lumora::TJpegRowReading::kTwoThreadsEvenWhenSmall) ==
          ReadWith(data, size, action, lumora::TJpegRowReading::kOneThread)))
      __builtin_trap();
  }
  return 0;
}
