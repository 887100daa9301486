// JPEG codec: the registry entries "jpg", "jpeg" and "jif" over libjpeg-turbo.
#include "imaging/codecs/jpeg_codec.h"

#include "imaging/codecs/builtin_formats.h"
#include "imaging/codecs/jpeg_support.h"

namespace lumora {
namespace {

constexpr const char* kJpegDescription = "JPEG (JFIF compliant)";

class TJPEGReader : public TFileFormatReader {
 public:
  explicit TJPEGReader(const char* extension)
      : TFileFormatReader(extension, kJpegDescription, kJpegError, {.ShownAsStored = true}) {
    HasSignature = true;
  }
  // Only the two-byte start-of-image marker FF D8 is checked.
  bool IsFormat(std::span<const std::uint8_t> header) const override { return HeaderStartsWith(header, "\xFF\xD8"); }

 protected:
  // The index is dropped: ReadJpegImage always decodes image 0 and, by default, may split a large
  // sequential file across two threads.
  void DecodeImage(TStream& stream, TPixelGraphic& image, int) override { ReadJpegImage(stream, image); }
  void DescribeImage(TStream& stream, int, TImageInfo& info) override { GetJpegImageInfo(stream, info); }
};

class TJPEGWriter : public TFileFormatWriter {
 public:
  // The colour resolutions this writer takes are limited to crGray256 and crTrueColor.
  TJPEGWriter(const char* extension, bool show)
      : TFileFormatWriter(extension, kJpegDescription, show, ColorResBit(crGray256) | ColorResBit(crTrueColor),
                          "TJPEGFileFormatWriter") {}
  void WriteImage(TStream& stream, TPixelGraphic& image) override { WriteJpegImage(stream, image); }
};

}  // namespace

void RegisterJPEGFormats(TReaderList& readers, TWriterList& writers) {
  // One reader per extension, all sharing the description and error, and each marked
  // ShownAsStored.
  for (const char* ext : {"jpg", "jpeg", "jif"}) readers.push_back(std::make_unique<TJPEGReader>(ext));
  // Only the jpg writer is registered with show set; jpeg and jif get the same writer with show
  // false.
  writers.push_back(std::make_unique<TJPEGWriter>("jpg", true));
  writers.push_back(std::make_unique<TJPEGWriter>("jpeg", false));
  writers.push_back(std::make_unique<TJPEGWriter>("jif", false));
}

}  // namespace lumora
