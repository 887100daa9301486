// Fuzz target of the JPEG reader: header description, full decode and reduced preview
// decode of arbitrary bytes. Library failures must surface as the codec's exceptions.
// Decoding the lower part on a second thread must agree with decoding every row on
// one: the same pixels and stream position, or the same message. A file streamed into a
// PPM must give the bytes of a read and a save, or the read's message.
#include "fuzz/reader_fuzz.h"
#include "imaging/codecs/jpeg_codec.h"
#include "imaging/codecs/jpeg_to_ppm.h"
#include "imaging/core/codec_settings.h"

namespace {

// The reader with rows read one way or the other.
TReadOutcome ReadWith(const std::uint8_t* data, size_t size, lumora::TPGWarningAction action,
                      lumora::TJpegRowReading reading) {
  return ReadOutcome(data, size, action,
                     [reading](lumora::TStream& s, lumora::TPixelGraphic& image) { lumora::ReadJpegImage(s, image, reading); });
}

// The binary PPM of the input read one way or the other, or the message.
std::pair<std::string, std::vector<std::uint8_t>> Ppm(const std::uint8_t* data, size_t size,
                                                      lumora::TPGWarningAction action, bool streamed) {
  lumora::TCodecSettings settings = lumora::CodecSettings();
  settings.PXMWriteBinary = true;
  lumora::TScopedCodecSettings binary(settings);
  lumora::TMemoryStream in(data, size), out;
  try {
    if (streamed) {
      lumora::TJpegToPpm conversion(in, action);
      if (!conversion.Streamable()) return {"declined", {}};
      conversion.Write(out);
    } else {
      lumora::TPixelGraphic image;
      image.ReadWarningAction = action;
      lumora::ReadJpegImage(in, image, lumora::TJpegRowReading::kOneThread);
      image.SaveToStreamEx(out, "ppm");
    }
  } catch (const lumora::EPixelGraphic& e) {
    return {e.what(), {}};
  }
  return {"", out.bytes()};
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
    TReadOutcome two = ReadWith(data, size, action, lumora::TJpegRowReading::kTwoThreadsEvenWhenSmall);
    const TReadOutcome one = ReadWith(data, size, action, lumora::TJpegRowReading::kOneThread);
    // After a failure the stream stands wherever the reading got (the helper reads the
    // whole file first): only a finished read promises a place.
    if (!one.error.empty()) two.position = one.position;
    if (!(two == one)) __builtin_trap();
    const auto streamed = Ppm(data, size, action, true);
    if (streamed.first != "declined" && streamed != Ppm(data, size, action, false)) __builtin_trap();
  }
  return 0;
}
