// WebP encoding through libwebp: lossy at the quality of the codec settings, or lossless.
// Pictures of every colour resolution are written as their colours (WebP has no palette
// of its own that the encoder takes).
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "imaging/codecs/rgb_rows.h"
#include "imaging/codecs/webp_codec.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/messages.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

// Owns the libwebp picture and the memory writer that collects the encoded bytes. The destructor
// frees both on every exit, including a raise part-way through WriteImage. Copying is deleted
// because two copies would free the same buffers twice.
struct TWebPPicture {
  WebPPicture picture;
  WebPMemoryWriter memory;
  TWebPPicture() {
    if (!WebPPictureInit(&picture)) kWebPError.Raise(msgInternalError);
    WebPMemoryWriterInit(&memory);
  }
  ~TWebPPicture() {
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&memory);
  }
  TWebPPicture(const TWebPPicture&) = delete;
  TWebPPicture& operator=(const TWebPPicture&) = delete;
};

// Encoder errors as the codec's message.
[[noreturn]] void RaiseEncodingError(WebPEncodingError error) {
  // Both out-of-memory errors report a failed memory allocation. The partition and file-size
  // overflows all report an invalid file size.
  switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: kWebPError.Raise(msgFailed, {"Memory allocation"});
    case VP8_ENC_ERROR_BAD_DIMENSION: kWebPError.Raise(msgOutOfRange, {"Width or Height"});
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
    case VP8_ENC_ERROR_FILE_TOO_BIG: kWebPError.Raise(msgInvalidSizeOf, {"file"});
    case VP8_ENC_ERROR_BAD_WRITE: kWebPError.Raise(msgWriteError);
    default: kWebPError.Raise(msgInternalError);
  }
}

// Writes the encoded file with the picture's EXIF, XMP and profile chunks added by libwebpmux.
void WriteWithMetadata(TStream& stream, const std::uint8_t* file, size_t size, const TMetadataToWrite& metadata) {
  const WebPData encoded{file, size};
  // A copy_data of 0 makes the mux refer to `file`, and the chunks set below are not copied
  // either. So `file` and `metadata` must outlive the mux; both do, within this call.
  std::unique_ptr<WebPMux, void (*)(WebPMux*)> mux(WebPMuxCreate(&encoded, 0), WebPMuxDelete);
  if (!mux) kWebPError.Raise(msgInternalError);
  const std::pair<const char*, const std::vector<std::uint8_t>*> chunks[] = {
      {"EXIF", &metadata.Exif}, {"XMP ", &metadata.Xmp}, {"ICCP", &metadata.IccProfile}};
  for (const auto& [name, block] : chunks) {
    const WebPData data{block->data(), block->size()};
    // An empty block adds no chunk. "XMP " keeps its trailing space because chunk names are four
    // characters.
    if (!block->empty() && WebPMuxSetChunk(mux.get(), name, &data, 0) != WEBP_MUX_OK) kWebPError.Raise(msgInternalError);
  }
  WebPData assembled{};
  if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) kWebPError.Raise(msgInternalError);
  // The assembled bytes belong to the caller of WebPMuxAssemble. This holder clears them even if
  // the stream write raises.
  std::unique_ptr<WebPData, void (*)(WebPData*)> owned(&assembled, WebPDataClear);
  stream.Write(assembled.bytes, assembled.size);
}

class TWebPWriter : public TFileFormatWriter {
 public:
  TWebPWriter() : TFileFormatWriter("webp", "WebP Image", true, kAllColorRes, "TWebPFileFormatWriter") {}

  void WriteImage(TStream& stream, TPixelGraphic& image) override {
    // The settings are copied once at the start, so a change during the encode cannot mix two
    // qualities.
    const TCodecSettings settings = CodecSettings();
    image.FlushPendingDrawing();
    const int width = image.Width(), height = image.Height();
    if (width <= 0 || height <= 0) kWebPError.Raise(msgZeroSize);
    if (width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) kWebPError.Raise(msgOutOfRange, {"Width or Height"});

    WebPConfig config;
    if (!WebPConfigInit(&config)) kWebPError.Raise(msgInternalError);
    config.lossless = settings.WEBPLossless ? 1 : 0;
    // The quality is clamped into 0 to 100 before libwebp validates the configuration; for
    // example, 120 becomes 100 and -5 becomes 0.
    config.quality = float(std::clamp(settings.WEBPQuality, 0, 100));
    config.thread_level = 1;
    if (!WebPValidateConfig(&config)) kWebPError.Raise(msgInvalidValue, {"Quality"});

    TWebPPicture p;
    p.picture.width = width;
    p.picture.height = height;
    // The lossless encoder works on ARGB samples and the lossy one on YUV, so the picture is
    // imported in the form that the chosen mode encodes.
    p.picture.use_argb = config.lossless;
    p.picture.writer = WebPMemoryWrite;
    p.picture.custom_ptr = &p.memory;
    int imported = 0;
    if (image.BitCountNum() == 3) {
      // The top row is the last in the block: the rows are read upwards.
      const TPixelGraphic& source = image;
      imported = WebPPictureImportBGR(&p.picture, source.ScanLine(0), -source.RowStride());
    } else {
      // Any other colour resolution is expanded row by row through the colour table into a packed
      // BGR copy with a stride of width * 3. For example, 100 x 50 needs 15,000 bytes.
      std::vector<std::uint8_t> bgr(size_t(width) * 3 * size_t(height));
      const std::vector<TColor> table = image.ColorTable();
      for (int y = 0; y < height; ++y) ImageRowToBGR(image, table, y, bgr.data() + size_t(y) * size_t(width) * 3);
      imported = WebPPictureImportBGR(&p.picture, bgr.data(), width * 3);
    }
    if (!imported) RaiseEncodingError(p.picture.error_code);
    {
      TProgressScope progress(image);
      if (!WebPEncode(&config, &p.picture)) RaiseEncodingError(p.picture.error_code);
    }
    // A picture with no EXIF, XMP or profile is written as libwebp produced it. Otherwise the file
    // is rebuilt through the mux to add the chunks.
    const TMetadataToWrite metadata = MetadataToWrite(image.Metadata, width, height);
    if (metadata.Exif.empty() && metadata.Xmp.empty() && metadata.IccProfile.empty())
      stream.Write(p.memory.mem, p.memory.size);
    else
      WriteWithMetadata(stream, p.memory.mem, p.memory.size, metadata);
  }
};

}  // namespace

std::unique_ptr<TFileFormatWriter> MakeWebPWriter() { return std::make_unique<TWebPWriter>(); }

}  // namespace lumora
