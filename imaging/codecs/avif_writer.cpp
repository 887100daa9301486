// AVIF encoding through libavif (libaom): 4:4:4 at the quality and speed of the codec
// settings. Pictures of every colour resolution are written as their colours.
#include <avif/avif.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "imaging/codecs/avif_codec.h"
#include "imaging/codecs/rgb_rows.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/messages.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

struct TAvifImageDeleter {
  void operator()(avifImage* i) const { Avif().avifImageDestroy(i); }
};
struct TAvifEncoderDeleter {
  void operator()(avifEncoder* e) const { Avif().avifEncoderDestroy(e); }
};
// Owns the encoder's output buffer, so it is freed when the writer returns and also when `Check`
// raises partway through encoding.
struct TAvifOutput {
  avifRWData data = AVIF_DATA_EMPTY;
  ~TAvifOutput() { Avif().avifRWDataFree(&data); }
};

// Turns any libavif failure into the codec's exception, which `RaiseAvifResult` raises with
// libavif's own text for the result.
void Check(avifResult result) {
  if (result != AVIF_RESULT_OK) RaiseAvifResult(result);
}

// Quality 0..100 as the encoder's quantizer 63..0.
int QuantizerOf(int quality) { return ((100 - std::clamp(quality, 0, 100)) * 63 + 50) / 100; }

class TAvifWriter : public TFileFormatWriter {
 public:
  TAvifWriter() : TFileFormatWriter("avif", "AV1 Image File Format", true, kAllColorRes, "TAVIFFileFormatWriter") {}

  // Converts the picture to BGR rows, then to 8-bit YUV 4:4:4, attaches metadata, encodes, and
  // writes the bytes only after the encode has succeeded.
  void WriteImage(TStream& stream, TPixelGraphic& image) override {
    const TCodecSettings settings = CodecSettings();
    // Any pending drawing is flushed first so the rows read below include it.
    image.FlushPendingDrawing();
    const int width = image.Width(), height = image.Height();
    if (width <= 0 || height <= 0) kAvifError.Raise(msgZeroSize);

    std::unique_ptr<avifImage, TAvifImageDeleter> picture(
        Avif().avifImageCreate(std::uint32_t(width), std::uint32_t(height), 8, AVIF_PIXEL_FORMAT_YUV444));
    if (!picture) kAvifError.Raise(msgFailed, {"Memory allocation"});
    // The encoder takes rows top first; the block holds them bottom first.
    std::vector<std::uint8_t> bgr(size_t(width) * 3 * size_t(height));
    // The colour table is fetched once and shared by every row conversion, so palette pictures
    // become plain colours.
    const std::vector<TColor> table = image.ColorTable();
    for (int y = 0; y < height; ++y) ImageRowToBGR(image, table, y, bgr.data() + size_t(y) * size_t(width) * 3);
    avifRGBImage rgb;
    Avif().avifRGBImageSetDefaults(&rgb, picture.get());
    rgb.format = AVIF_RGB_FORMAT_BGR;
    rgb.depth = 8;
    rgb.pixels = bgr.data();
    rgb.rowBytes = std::uint32_t(width) * 3;
    Check(Avif().avifImageRGBToYUV(picture.get(), &rgb));
    // Each block that comes back empty is left off the file.
    const TMetadataToWrite metadata = MetadataToWrite(image.Metadata, width, height);
    if (!metadata.Exif.empty())
      Avif().avifImageSetMetadataExif(picture.get(), metadata.Exif.data(), metadata.Exif.size());
    if (!metadata.Xmp.empty()) Avif().avifImageSetMetadataXMP(picture.get(), metadata.Xmp.data(), metadata.Xmp.size());
    if (!metadata.IccProfile.empty())
      Avif().avifImageSetProfileICC(picture.get(), metadata.IccProfile.data(), metadata.IccProfile.size());

    std::unique_ptr<avifEncoder, TAvifEncoderDeleter> encoder(Avif().avifEncoderCreate());
    if (!encoder) kAvifError.Raise(msgFailed, {"Memory allocation"});
    encoder->maxThreads = 2;
    // An out-of-range speed setting is clamped to libavif's slowest..fastest span.
    encoder->speed = std::clamp(settings.AVIFSpeed, AVIF_SPEED_SLOWEST, AVIF_SPEED_FASTEST);
    // Equal minimum and maximum fix the quantizer: quality 80 gives ((100-80)*63+50)/100 = 13,
    // quality 100 gives 0 and quality 0 gives 63.
    encoder->minQuantizer = encoder->maxQuantizer = QuantizerOf(settings.AVIFQuality);
    TAvifOutput output;
    {
      // Progress is reported only around the encode itself.
      TProgressScope progress(image);
      Check(Avif().avifEncoderWrite(encoder.get(), picture.get(), &output.data));
    }
    stream.Write(output.data.data, output.data.size);
  }
};

}  // namespace

// The codec's registration in `avif_codec.cpp` adds this writer to the writer list.
std::unique_ptr<TFileFormatWriter> MakeAvifWriter() { return std::make_unique<TAvifWriter>(); }

}  // namespace lumora
