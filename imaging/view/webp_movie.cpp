// Animated WebP as a TGIFMovie: libwebp's animation decoder composes each frame on the
// canvas (blending and disposal as the file says); the movie keeps the composed
// pictures, so the animated GIF display plays them with their durations and loop count.
#include <webp/demux.h>

#include <algorithm>
#include <memory>

#include "imaging/codecs/webp_codec.h"
#include "imaging/core/size_limits.h"
#include "imaging/view/gif_movie.h"

namespace lumora {
namespace {

struct TAnimDecoderDeleter {
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// Premultiplied red, green, blue, alpha bytes to 0xAARRGGBB.
std::uint32_t PackedPixel(const std::uint8_t* p) {
  return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

}  // namespace

bool TGIFMovie::LoadWebP(const std::uint8_t* data, size_t size, const TGIFMovieOptions& options) {
  Reset();
  if (!IsWebPHeader({data, size})) return false;
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return false;
  const std::int64_t budget = options.MemoryBudget > 0 ? options.MemoryBudget : GetImageLimits().MaxPixelBytes;
  const std::int64_t frameBytes = 4 * std::int64_t(features.width) * features.height;
  // The decoder's own canvas and previous canvas, and our composed picture and first frame.
  if (features.width <= 0 || features.height <= 0 || 4 * frameBytes > budget) return false;

  WebPAnimDecoderOptions decoderOptions;
  if (!WebPAnimDecoderOptionsInit(&decoderOptions)) return false;
  decoderOptions.color_mode = MODE_rgbA;
  decoderOptions.use_threads = 1;
  const WebPData webp{data, size};
  std::unique_ptr<WebPAnimDecoder, TAnimDecoderDeleter> decoder(WebPAnimDecoderNew(&webp, &decoderOptions));
  if (!decoder) return false;
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return false;

  const int width = int(info.canvas_width), height = int(info.canvas_height);
  const int frameCount = int(std::min<std::uint32_t>(info.frame_count, options.FirstImageOnly ? 1 : kGIFMaxFrames));
  std::int64_t used = 3 * frameBytes;
  int previousTime = 0;
  for (int number = 0; number < frameCount && WebPAnimDecoderHasMoreFrames(decoder.get()); ++number) {
    if (used + frameBytes > budget && number > 0) break;
    std::uint8_t* canvas = nullptr;
    int time = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &time)) break;
    TGIFFrame frame;
    frame.Width = width;
    frame.Height = height;
    frame.Disposal = 1;
    frame.Delay = std::max(0, time - previousTime);
    previousTime = time;
    frame.Picture.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < frame.Picture.size(); ++i) frame.Picture[i] = PackedPixel(canvas + 4 * i);
    frames_.push_back(std::move(frame));
    used += frameBytes;
    if (options.OnProgress &&
        !options.OnProgress(std::int64_t(number + 1) * std::int64_t(size) / frameCount, std::int64_t(size))) {
      Reset();
      return false;
    }
  }
  if (frames_.empty()) return false;
  width_ = screenWidth_ = width;
  height_ = screenHeight_ = height;
  loopCount_ = int(info.loop_count);
  is89a_ = true;
  hasMask_ = features.has_alpha;
  composed_.assign(size_t(width_) * size_t(height_), 0);
  ResetComposition();
  empty_ = false;
  return true;
}

}  // namespace lumora
