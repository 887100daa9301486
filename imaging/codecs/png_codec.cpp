// PNG codec: the registry entry "png" over libpng 1.6 and zlib.
#include "imaging/codecs/png_codec.h"

#include "imaging/codecs/builtin_formats.h"
#include "imaging/codecs/png_support.h"

namespace lumora {
namespace {

// Shared by the reader and the writer so both list the format under the same text.
constexpr const char* kPngDescription = "Portable Network Graphics";

class TPNGReader : public TFileFormatReader {
 public:
  TPNGReader() : TFileFormatReader("png", kPngDescription, kPngError, {.ShownAsStored = true}) { HasSignature = true; }
  bool IsFormat(std::span<const std::uint8_t> header) const override {
    // The fixed eight-byte PNG signature.
    return HeaderStartsWith(header, "\x89PNG\r\n\x1A\n");
  }

 protected:
  // The image index is ignored, and rows are read in the default mode, directly from the pixel
  // data where ReadPngImage allows it.
  void DecodeImage(TStream& stream, TPixelGraphic& image, int) override { ReadPngImage(stream, image); }
  void DescribeImage(TStream& stream, int, TImageInfo& info) override { GetPngImageInfo(stream, info); }
};

class TPNGWriter : public TFileFormatWriter {
 public:
  TPNGWriter() : TFileFormatWriter("png", kPngDescription, true, kAllColorRes, "TPNGFileFormatWriter") {}
  void WriteImage(TStream& stream, TPixelGraphic& image) override { WritePngImage(stream, image); }
};

}  // namespace

// Adds one reader and one writer, both named "png".
void RegisterPNGFormats(TReaderList& readers, TWriterList& writers) {
  readers.push_back(std::make_unique<TPNGReader>());
  writers.push_back(std::make_unique<TPNGWriter>());
}

}  // namespace lumora
