// AVIF codec: the registry entries "avif" over libavif (decoding with dav1d or libaom on
// both cores). 8-bit pictures without alpha are converted straight into the pixel rows;
// deeper samples come out at 16 bits and are rounded to 8; alpha is composited against
// the fill colour; monochrome pictures stay grey. Image sequences give their first frame.
#include "imaging/codecs/avif_codec.h"

#include <avif/avif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/byte_source.h"
#include "formats/metadata_blocks.h"
#include "imaging/codecs/builtin_formats.h"
#include "imaging/codecs/flatten_rows.h"
#include "imaging/codecs/isobmff_brands.h"
#include "imaging/core/color_management.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"

namespace lumora {

const TCodecError kAvifError = TCodecError::Of<EPGAVIFFileFormatReaderWriter>("AVIF: ");

const TAvifLibrary& Avif() {
  static TAvifLibrary functions;
  static const std::string error =
      LoadLate(LUMORA_LIBAVIF_SONAME, functions, LUMORA_LATE_RESOLVER(LUMORA_AVIF_FUNCTIONS));
  if (!error.empty()) kAvifError.RaiseText(error);
  return functions;
}

namespace {

constexpr const char* kAvifDescription = "AV1 Image File Format";

struct TAvifDecoderDeleter {
  void operator()(avifDecoder* d) const { Avif().avifDecoderDestroy(d); }
};
using TAvifDecoder = std::unique_ptr<avifDecoder, TAvifDecoderDeleter>;

void Check(avifResult result) {
  if (result != AVIF_RESULT_OK) RaiseAvifResult(result);
}

// A decoder over the data with its header parsed, limited to what the image limits allow.
TAvifDecoder ParsedDecoder(const std::vector<std::uint8_t>& data) {
  TAvifDecoder decoder(Avif().avifDecoderCreate());
  if (!decoder) kAvifError.Raise(msgFailed, {"Memory allocation"});
  const TImageLimits limits = GetImageLimits();
  decoder->maxThreads = 2;
  decoder->imageDimensionLimit = std::uint32_t(std::min<std::int64_t>(limits.MaxDimension, UINT32_MAX));
  // The library's pixel-count limit, from the byte budget at 4 bytes per pixel.
  decoder->imageSizeLimit =
      std::uint32_t(std::clamp<std::int64_t>(limits.MaxPixelBytes / 4, 1, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
  decoder->ignoreExif = AVIF_TRUE;
  decoder->ignoreXMP = AVIF_TRUE;
  Check(Avif().avifDecoderSetIOMemory(decoder.get(), data.data(), data.size()));
  Check(Avif().avifDecoderParse(decoder.get()));
  const avifImage* image = decoder->image;
  if (image->width == 0 || image->height == 0) kAvifError.Raise(msgZeroSize);
  return decoder;
}

}  // namespace

namespace {

// The blocks of a decoder given its source; nothing when libavif cannot parse it.
TAvifMetadata ParsedMetadata(avifDecoder* decoder, avifResult sourceSet) {
  if (sourceSet != AVIF_RESULT_OK || Avif().avifDecoderParse(decoder) != AVIF_RESULT_OK) return {};
  const avifImage* image = decoder->image;
  TAvifMetadata metadata;
  if (image->exif.data) metadata.Exif = metadata::ExifFromItemPayload({image->exif.data, image->exif.size});
  if (image->xmp.data && image->xmp.size <= metadata::kMaxBlockBytes)
    metadata.Xmp.assign(image->xmp.data, image->xmp.data + image->xmp.size);
  return metadata;
}

// Only an AVIF file goes to libavif: opening the library and its codecs costs more than
// reading a JPEG's metadata, and a system without it still reads every other file.
bool AvifHeaderAt(std::span<const std::uint8_t> file) {
  return IsAvifHeader(file.first(std::min(file.size(), TFileFormatReader::kSignatureBytes)));
}

}  // namespace

TAvifMetadata ReadAvifMetadata(const std::string& path) {
  std::uint8_t header[TFileFormatReader::kSignatureBytes] = {};
  const TFileSource file(path);
  if (!file.IsOpen() || !AvifHeaderAt(std::span(header, file.ReadAt(0, header)))) return {};
  TAvifDecoder decoder(Avif().avifDecoderCreate());
  if (!decoder) return {};
  return ParsedMetadata(decoder.get(), Avif().avifDecoderSetIOFile(decoder.get(), path.c_str()));
}

TAvifMetadata ReadAvifMetadata(std::span<const std::uint8_t> file) {
  if (!AvifHeaderAt(file)) return {};
  TAvifDecoder decoder(Avif().avifDecoderCreate());
  if (!decoder) return {};
  return ParsedMetadata(decoder.get(), Avif().avifDecoderSetIOMemory(decoder.get(), file.data(), file.size()));
}

namespace {

// Turns the rows of a picture decoded top row first into the block's bottom-up order.
void FlipRows(TPixelGraphic& image) {
  std::vector<std::uint8_t> temp(size_t(image.RowStride()));
  for (int top = 0, bottom = image.Height() - 1; top < bottom; ++top, --bottom) {
    std::memcpy(temp.data(), image.ScanLine(top), temp.size());
    std::memcpy(image.ScanLine(top), image.ScanLine(bottom), temp.size());
    std::memcpy(image.ScanLine(bottom), temp.data(), temp.size());
  }
}

class TAvifReader : public TFileFormatReader {
 public:
  TAvifReader()
      : TFileFormatReader("avif", kAvifDescription, kAvifError, {.ShownAsStored = true, .ProgressAroundRead = true}) {
    HasSignature = true;
  }
  bool IsFormat(std::span<const std::uint8_t> header) const override { return IsAvifHeader(header); }

 protected:
  void DecodeImage(TStream& stream, TPixelGraphic& image, int) override {
    const std::vector<std::uint8_t> data = ReadRemaining(stream);
    TAvifDecoder decoder = ParsedDecoder(data);
    const avifImage* header = decoder->image;
    if (header->icc.data && header->icc.size <= kMaxIccProfileBytes)
      image.Metadata.IccProfile.assign(header->icc.data, header->icc.data + header->icc.size);
    const bool gray = header->yuvFormat == AVIF_PIXEL_FORMAT_YUV400 && !decoder->alphaPresent;
    const bool alpha = decoder->alphaPresent;
    const bool deep = header->depth > 8;
    const TSampleFormat format{gray ? 1 : alpha ? 4 : 3, deep ? 65535 : 255};
    CheckImageSize(header->width, header->height, gray ? 8 : 24);
    Check(Avif().avifDecoderNextImage(decoder.get()));
    const avifImage* decoded = decoder->image;
    const int width = int(decoded->width), height = int(decoded->height);
    const TColor background = AllocateFor(image, width, height, format);

    avifRGBImage rgb;
    Avif().avifRGBImageSetDefaults(&rgb, decoded);
    if (!deep && !alpha && !gray) {
      // Straight into the block, top row first, then turned over.
      rgb.format = AVIF_RGB_FORMAT_BGR;
      rgb.depth = 8;
      rgb.pixels = image.PixelBlock();
      rgb.rowBytes = std::uint32_t(image.RowStride());
      Check(Avif().avifImageYUVToRGB(decoded, &rgb));
      FlipRows(image);
      return;
    }
    // Everything else through a picture of whole samples, then flattened row by row.
    CheckImageSize(width, height, alpha ? (deep ? 64 : 32) : (deep ? 48 : 24));
    rgb.format = alpha ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
    rgb.depth = deep ? 16 : 8;
    rgb.rowBytes = std::uint32_t(width) * Avif().avifRGBImagePixelSize(&rgb);
    std::vector<std::uint8_t> pixels(size_t(rgb.rowBytes) * size_t(height));
    rgb.pixels = pixels.data();
    Check(Avif().avifImageYUVToRGB(decoded, &rgb));
    const TSampleFormat decodedFormat{alpha ? 4 : 3, format.MaxValue};
    const TRowFlattener flattener(decodedFormat, background);
    std::vector<std::uint8_t> bgr(gray ? size_t(width) * 3 : 0);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = pixels.data() + size_t(y) * rgb.rowBytes;
      if (!gray) {
        flattener.Row(row, image.ScanLine(y), width);
        continue;
      }
      // Monochrome: the three channels are equal; the grey level is one of them.
      flattener.Row(row, bgr.data(), width);
      std::uint8_t* target = image.ScanLine(y);
      for (int x = 0; x < width; ++x) target[x] = bgr[3 * size_t(x) + 1];
    }
  }

  void DescribeImage(TStream& stream, int, TImageInfo& info) override {
    const std::vector<std::uint8_t> data = ReadRemaining(stream);
    TAvifDecoder decoder = ParsedDecoder(data);
    const avifImage* image = decoder->image;
    info = TImageInfo{};
    info.ImageCount = 1;
    info.Width = int(std::min<std::uint32_t>(image->width, INT32_MAX));
    info.Height = int(std::min<std::uint32_t>(image->height, INT32_MAX));
    const bool mono = image->yuvFormat == AVIF_PIXEL_FORMAT_YUV400;
    info.BitCount = int(image->depth) * ((mono ? 1 : 3) + (decoder->alphaPresent ? 1 : 0));
    info.ColorsText = mono && !decoder->alphaPresent ? "256" : "16.7M";
    info.InfoText = Avif().avifPixelFormatToString(image->yuvFormat);
    info.InfoText += ", " + std::to_string(image->depth) + "-bit";
    if (decoder->alphaPresent) info.InfoText += ", alpha";
    if (decoder->imageCount > 1) info.InfoText += ", " + std::to_string(decoder->imageCount) + " frames";
  }
};

}  // namespace

void RaiseAvifResult(int result) { kAvifError.RaiseText(Avif().avifResultToString(avifResult(result))); }

bool IsAvifHeader(std::span<const std::uint8_t> header) {
  const TFileTypeBrands brands = FileTypeBrands(header);
  return brands.Has("avif") || brands.Has("avis");
}

void RegisterAVIFFormats(TReaderList& readers, TWriterList& writers) {
  readers.push_back(std::make_unique<TAvifReader>());
  writers.push_back(MakeAvifWriter());
}

}  // namespace lumora
