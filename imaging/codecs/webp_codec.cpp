// WebP codec: the registry entries "webp" over libwebp. Still pictures decode straight
// into the pixel rows (bottom-up, blue-green-red) on both cores; pictures with alpha are
// composited against the fill colour; an animated file gives the frame Index, composed
// on its canvas as the animation shows it.
#include "imaging/codecs/webp_codec.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <string>
#include <vector>

#include "imaging/codecs/builtin_formats.h"
#include "imaging/codecs/flatten_rows.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"

namespace lumora {

// Every failure of the WebP reader and writer is raised through this constant. The text carries
// the prefix "WEBP: " and the exception is an EPGWEBPFileFormatReaderWriter.
const TCodecError kWebPError = TCodecError::Of<EPGWEBPFileFormatReaderWriter>("WEBP: ");

namespace {

constexpr const char* kWebPDescription = "WebP Image";

// A libwebp status as the codec's message.
[[noreturn]] void RaiseStatus(VP8StatusCode status) {
  // Each case raises, so nothing falls through. Any status not listed here becomes an internal
  // error; callers only pass statuses other than VP8_STATUS_OK.
  switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA: kWebPError.Raise(msgUnexpectedEOF);
    case VP8_STATUS_UNSUPPORTED_FEATURE: kWebPError.Raise(msgNotSupportedSubformat);
    case VP8_STATUS_OUT_OF_MEMORY: kWebPError.Raise(msgFailed, {"Memory allocation"});
    case VP8_STATUS_BITSTREAM_ERROR: kWebPError.Raise(msgReadError);
    default: kWebPError.Raise(msgInternalError);
  }
}

// WebPGetFeatures only parses the headers and decodes no pixels. A header that parses but gives a
// width or height of 0 or less is refused as a zero-size picture, so both decoders can rely on
// positive dimensions.
WebPBitstreamFeatures FeaturesOf(const std::vector<std::uint8_t>& data) {
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &features);
  if (status != VP8_STATUS_OK) RaiseStatus(status);
  if (features.width <= 0 || features.height <= 0) kWebPError.Raise(msgZeroSize);
  return features;
}

struct TDemuxDeleter {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct TAnimDecoderDeleter {
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// The profile of the container's "ICCP" chunk; empty without one.
std::vector<std::uint8_t> IccProfileOf(const std::vector<std::uint8_t>& data) {
  // The WebPData only borrows `data`. The demuxer and the chunk it finds point into those bytes,
  // so the profile is copied out before the iterator is released and the demuxer is freed. Index 1
  // asks for the first "ICCP" chunk. A container the demuxer cannot parse yields an empty profile
  // instead of an error, and the decode reports the fault.
  const WebPData webp{data.data(), data.size()};
  std::unique_ptr<WebPDemuxer, TDemuxDeleter> demux(WebPDemux(&webp));
  WebPChunkIterator chunk;
  if (!demux || !WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) return {};
  std::vector<std::uint8_t> profile(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
  WebPDemuxReleaseChunkIterator(&chunk);
  return profile;
}

int FrameCountOf(const std::vector<std::uint8_t>& data) {
  const WebPData webp{data.data(), data.size()};
  std::unique_ptr<WebPDemuxer, TDemuxDeleter> demux(WebPDemux(&webp));
  // Unlike IccProfileOf, a container the demuxer rejects is a read error here, because the frame
  // count decides which index is valid.
  if (!demux) kWebPError.Raise(msgReadError);
  return int(WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT));
}

void DecodeStill(const std::vector<std::uint8_t>& data, const WebPBitstreamFeatures& features, TPixelGraphic& image) {
  // With alpha, the target has 4 samples per pixel; without it, 3. 255 is the sample maximum.
  // AllocateFor sizes the picture and returns the fill colour that alpha is composited against.
  const TSampleFormat format{features.has_alpha ? 4 : 3, 255};
  const TColor background = AllocateFor(image, features.width, features.height, format);
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) kWebPError.Raise(msgInternalError);
  config.options.use_threads = 1;
  std::vector<std::uint8_t> rgba;
  if (!features.has_alpha) {
    // Straight into the bottom-up block: libwebp writes the last row first when flipping.
    config.options.flip = 1;
    // The BGR output matches the blue-green-red byte order of the pixel rows. The stride and size
    // come from the picture itself, so libwebp writes its rows directly into the pixel block.
    config.output.colorspace = MODE_BGR;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.PixelBlock();
    config.output.u.RGBA.stride = image.RowStride();
    config.output.u.RGBA.size = size_t(image.ImageByteSize());
  } else {
    // An alpha picture needs a temporary RGBA copy, so the 32-bit size check runs before that
    // buffer is made. For example, 1000 x 500 needs 1000 * 4 * 500 = 2,000,000 bytes.
    CheckImageSize(features.width, features.height, 32);
    rgba.resize(size_t(features.width) * 4 * size_t(features.height));
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = rgba.data();
    config.output.u.RGBA.stride = features.width * 4;
    config.output.u.RGBA.size = rgba.size();
  }
  const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
  // The output is released before the status check, so the failing path releases it as well.
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) RaiseStatus(status);
  // No flip was asked for on this path, so the RGBA buffer is top-down with a stride of width * 4.
  // Row y is flattened against the fill colour into scan line y.
  if (features.has_alpha) {
    const TRowFlattener flattener(format, background);
    for (int y = 0; y < features.height; ++y)
      flattener.Row(rgba.data() + size_t(y) * size_t(features.width) * 4, image.ScanLine(y), features.width);
  }
}

// The index is checked against the demuxer's frame count before the animation decoder is built.
// The decoder composes each frame on the canvas from the ones before it, so frames 0 to index are
// all decoded in order; index 2 calls WebPAnimDecoderGetNext three times. `canvas` points into
// memory the decoder owns. It is read only while `decoder` is alive, so the row copy must stay
// before the end of this function.
void DecodeAnimationFrame(const std::vector<std::uint8_t>& data, const WebPBitstreamFeatures& features,
                          TPixelGraphic& image, int index) {
  // The decoder keeps the whole canvas (and the previous one) in RGBA: refuse a canvas
  // beyond the limits before it is made.
  CheckImageSize(features.width, features.height, 32);
  const int frames = FrameCountOf(data);
  if (index < 0 || index >= frames) kWebPError.Raise(msgIndexOutOfBounds);
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) kWebPError.Raise(msgInternalError);
  options.color_mode = MODE_RGBA;
  options.use_threads = 1;
  const WebPData webp{data.data(), data.size()};
  std::unique_ptr<WebPAnimDecoder, TAnimDecoderDeleter> decoder(WebPAnimDecoderNew(&webp, &options));
  if (!decoder) kWebPError.Raise(msgReadError);
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) kWebPError.Raise(msgReadError);
  std::uint8_t* canvas = nullptr;
  for (int frame = 0; frame <= index; ++frame) {
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) kWebPError.Raise(msgReadError);
  }
  // The picture takes the canvas size the animation decoder reports, not the size of one frame.
  const int width = int(info.canvas_width), height = int(info.canvas_height);
  const TSampleFormat format{4, 255};
  const TColor background = AllocateFor(image, width, height, format);
  const TRowFlattener flattener(format, background);
  for (int y = 0; y < height; ++y) flattener.Row(canvas + size_t(y) * size_t(width) * 4, image.ScanLine(y), width);
}

class TWebPReader : public TFileFormatReader {
 public:
  TWebPReader()
      : TFileFormatReader("webp", kWebPDescription, kWebPError,
                          {.SingleImage = false, .ShownAsStored = true, .ProgressAroundRead = true}) {
    HasSignature = true;
  }
  bool IsFormat(std::span<const std::uint8_t> header) const override { return IsWebPHeader(header); }

 protected:
  // libwebp needs the whole file in memory, so the rest of the stream is read at once. The colour
  // profile is attached before either decode path runs. A still picture has only index 0. The
  // 24-bit size check runs before DecodeStill, and DecodeStill adds the 32-bit check when alpha
  // needs the extra buffer.
  void DecodeImage(TStream& stream, TPixelGraphic& image, int index) override {
    const std::vector<std::uint8_t> data = ReadRemaining(stream);
    const WebPBitstreamFeatures features = FeaturesOf(data);
    image.Metadata.IccProfile = IccProfileOf(data);
    if (features.has_animation) {
      DecodeAnimationFrame(data, features, image, index);
      return;
    }
    if (index != 0) kWebPError.Raise(msgIndexOutOfBounds);
    CheckImageSize(features.width, features.height, 24);
    DecodeStill(data, features, image);
  }

  // A still file counts as one image. An index outside 0 to ImageCount - 1 is raised as an invalid
  // Index value, not as an index out of bounds as in DecodeImage.
  void DescribeImage(TStream& stream, int index, TImageInfo& info) override {
    const std::vector<std::uint8_t> data = ReadRemaining(stream);
    const WebPBitstreamFeatures features = FeaturesOf(data);
    info = TImageInfo{};
    info.ImageCount = features.has_animation ? FrameCountOf(data) : 1;
    if (index < 0 || index >= info.ImageCount) kWebPError.Raise(msgInvalidValue, {"Index"});
    info.Width = features.width;
    info.Height = features.height;
    info.BitCount = features.has_alpha ? 32 : 24;
    info.ColorsText = "16.7M";
    static constexpr const char* kKinds[] = {"mixed", "lossy", "lossless"};
    // features.format is 0 for mixed, 1 for lossy and 2 for lossless; any other value gives an
    // empty text. For example, a lossless animated file with alpha reads "lossless, alpha,
    // animated".
    info.InfoText = features.format >= 0 && features.format <= 2 ? kKinds[features.format] : "";
    if (features.has_alpha) info.InfoText += ", alpha";
    if (features.has_animation) info.InfoText += ", animated";
  }
};

}  // namespace

bool IsWebPHeader(std::span<const std::uint8_t> header) {
  // Bytes 0 to 3 must be "RIFF" and bytes 8 to 11 "WEBP". The size field in bytes 4 to 7 is not
  // checked, and fewer than 12 bytes never match.
  return header.size() >= 12 && HeaderStartsWith(header, "RIFF") &&
         std::string_view(reinterpret_cast<const char*>(header.data()) + 8, 4) == "WEBP";
}

void RegisterWebPFormats(TReaderList& readers, TWriterList& writers) {
  readers.push_back(std::make_unique<TWebPReader>());
  writers.push_back(MakeWebPWriter());
}

}  // namespace lumora
