// JPEG XL codec: the registry entry "jxl" over libjxl (0.7). The decoder runs on both
// cores into one buffer of rows (a third faster than its row callback), which then go
// into the pixel rows on both cores: 8-bit samples as they are, deeper and
// floating-point samples at 16 bits rounded to 8, alpha composited
// against the fill colour, grey kept grey; the picture comes upright as its orientation
// field says. Animations give their first frame. libjxl's own allocations are held to a
// budget through its memory manager. The libraries are opened on the first picture
// (late_library.h).
#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/codecs/builtin_formats.h"
#include "imaging/codecs/flatten_rows.h"
#include "imaging/codecs/late_library.h"
#include "imaging/core/color_management.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"
#include "imaging/processing/parallel_rows.h"

namespace lumora {
namespace {

constexpr TCodecError kError = TCodecError::Of<EPGJXLFileFormatReader>("JXL: ");
constexpr const char* kDescription = "JPEG XL Image";

#define LUMORA_JXL_FUNCTIONS(X)                                                                            \
  X(JxlDecoderCreate)                                                                                      \
  X(JxlDecoderDestroy)                                                                                     \
  X(JxlDecoderSetInput) X(JxlDecoderCloseInput) X(JxlDecoderProcessInput) X(JxlDecoderSubscribeEvents)     \
      X(JxlDecoderGetBasicInfo) X(JxlDecoderGetColorAsEncodedProfile) X(JxlDecoderGetICCProfileSize)       \
          X(JxlDecoderGetColorAsICCProfile) X(JxlDecoderSetParallelRunner) X(JxlDecoderImageOutBufferSize) \
              X(JxlDecoderSetImageOutBuffer)
#define LUMORA_JXL_THREADS_FUNCTIONS(X) \
  X(JxlThreadParallelRunner) X(JxlThreadParallelRunnerCreate) X(JxlThreadParallelRunnerDestroy)

struct TJxlLibrary {
  LUMORA_JXL_FUNCTIONS(LUMORA_LATE_MEMBER)
  LUMORA_JXL_THREADS_FUNCTIONS(LUMORA_LATE_MEMBER)
};

// libjxl and its thread pool, opened on first use; raises the codec's error when they
// cannot be.
const TJxlLibrary& Jxl() {
  static TJxlLibrary functions;
  static const std::string error = [] {
    std::string why = LoadLate(LUMORA_LIBJXL_SONAME, functions, [](void* handle, TJxlLibrary& functions) {
      bool found = true;
      LUMORA_JXL_FUNCTIONS(LUMORA_LATE_RESOLVE)
      return found;
    });
    if (why.empty())
      why = LoadLate(LUMORA_LIBJXL_THREADS_SONAME, functions, [](void* handle, TJxlLibrary& functions) {
        bool found = true;
        LUMORA_JXL_THREADS_FUNCTIONS(LUMORA_LATE_RESOLVE)
        return found;
      });
    return why;
  }();
  if (!error.empty()) kError.RaiseText(error);
  return functions;
}

// A JPEG XL codestream or container begins with one of these.
bool HasJxlSignature(std::span<const std::uint8_t> header) {
  static constexpr std::uint8_t kCodestream[] = {0xFF, 0x0A};
  static constexpr std::uint8_t kContainer[] = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  auto startsWith = [header](std::span<const std::uint8_t> signature) {
    return header.size() >= signature.size() && std::equal(signature.begin(), signature.end(), header.begin());
  };
  return startsWith(kCodestream) || startsWith(kContainer);
}

// libjxl's allocations beyond the pixel block: at most twice the pixel budget and a
// margin, counted in a header before each block.
struct TBudgetAllocator {
  std::atomic<std::int64_t> used{0};
  std::int64_t budget = 0;
  static constexpr size_t kHeader = 64;  // keeps the caller's block aligned as malloc's

  static void* Alloc(void* opaque, size_t size) {
    auto* self = static_cast<TBudgetAllocator*>(opaque);
    if (size > size_t(INT64_MAX / 2)) return nullptr;
    if (self->used.fetch_add(std::int64_t(size)) + std::int64_t(size) > self->budget) {
      self->used.fetch_sub(std::int64_t(size));
      return nullptr;
    }
    void* block = std::aligned_alloc(kHeader, ((size + kHeader) + kHeader - 1) / kHeader * kHeader);
    if (!block) {
      self->used.fetch_sub(std::int64_t(size));
      return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return static_cast<std::uint8_t*>(block) + kHeader;
  }
  static void Free(void* opaque, void* address) {
    if (!address) return;
    auto* self = static_cast<TBudgetAllocator*>(opaque);
    void* block = static_cast<std::uint8_t*>(address) - kHeader;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    self->used.fetch_sub(std::int64_t(size));
    std::free(block);
  }
};

struct TDecoderDeleter {
  void operator()(JxlDecoder* d) const { Jxl().JxlDecoderDestroy(d); }
};
struct TRunnerDeleter {
  void operator()(void* r) const { Jxl().JxlThreadParallelRunnerDestroy(r); }
};

class TJxlDecoding {
 public:
  explicit TJxlDecoding(const std::vector<std::uint8_t>& data) {
    allocator_.budget = 2 * GetImageLimits().MaxPixelBytes + (64 << 20);
    const JxlMemoryManager manager{&allocator_, &TBudgetAllocator::Alloc, &TBudgetAllocator::Free};
    decoder_.reset(Jxl().JxlDecoderCreate(&manager));
    if (!decoder_) kError.Raise(msgFailed, {"Memory allocation"});
    Check(Jxl().JxlDecoderSetInput(decoder_.get(), data.data(), data.size()));
    Jxl().JxlDecoderCloseInput(decoder_.get());
  }

  JxlDecoder* get() { return decoder_.get(); }

  void Check(JxlDecoderStatus status) {
    if (status == JXL_DEC_SUCCESS) return;
    if (allocator_.used > allocator_.budget / 2 && status == JXL_DEC_ERROR)
      kError.Raise(msgFailed, {"Memory allocation"});
    kError.Raise(msgReadError);
  }

  // Runs the decoder to the next event; the end of the data before it is "Unexpected end
  // of file".
  JxlDecoderStatus Next() {
    const JxlDecoderStatus status = Jxl().JxlDecoderProcessInput(decoder_.get());
    if (status == JXL_DEC_ERROR) kError.Raise(msgReadError);
    if (status == JXL_DEC_NEED_MORE_INPUT) kError.Raise(msgUnexpectedEOF);
    return status;
  }

  JxlBasicInfo ReadBasicInfo() {
    Check(Jxl().JxlDecoderSubscribeEvents(decoder_.get(), JXL_DEC_BASIC_INFO));
    while (Next() != JXL_DEC_BASIC_INFO) {
    }
    JxlBasicInfo info;
    Check(Jxl().JxlDecoderGetBasicInfo(decoder_.get(), &info));
    if (info.xsize == 0 || info.ysize == 0) kError.Raise(msgZeroSize);
    return info;
  }

 private:
  TBudgetAllocator allocator_;
  std::unique_ptr<JxlDecoder, TDecoderDeleter> decoder_;
};

// The upright size: orientations 5 to 8 turn the picture a quarter.
int UprightWidth(const JxlBasicInfo& info) { return int(info.orientation > 4 ? info.ysize : info.xsize); }
int UprightHeight(const JxlBasicInfo& info) { return int(info.orientation > 4 ? info.xsize : info.ysize); }

// The ICC profile of the pixels the decoder gives; empty when they are sRGB (or grey
// with sRGB's curve) already, so those are not converted at all.
std::vector<std::uint8_t> DataProfile(const JxlDecoder* decoder) {
  JxlColorEncoding e;
  if (Jxl().JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &e) ==
          JXL_DEC_SUCCESS &&
      e.white_point == JXL_WHITE_POINT_D65 && e.transfer_function == JXL_TRANSFER_FUNCTION_SRGB &&
      (e.color_space == JXL_COLOR_SPACE_GRAY ||
       (e.color_space == JXL_COLOR_SPACE_RGB && e.primaries == JXL_PRIMARIES_SRGB)))
    return {};
  size_t size = 0;
  if (Jxl().JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS ||
      size == 0 || size > kMaxIccProfileBytes)
    return {};
  std::vector<std::uint8_t> profile(size);
  if (Jxl().JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, profile.data(), size) !=
      JXL_DEC_SUCCESS)
    return {};
  return profile;
}

class TJXLReader : public TFileFormatReader {
 public:
  TJXLReader() : TFileFormatReader("jxl", kDescription, kError, {.ShownAsStored = true, .ProgressAroundRead = true}) {
    HasSignature = true;
  }
  bool IsFormat(std::span<const std::uint8_t> header) const override { return HasJxlSignature(header); }

 protected:
  void DecodeImage(TStream& stream, TPixelGraphic& image, int) override {
    const std::vector<std::uint8_t> data = ReadRemaining(stream);
    TJxlDecoding decoding(data);
    // Two threads, set before the decoder starts.
    std::unique_ptr<void, TRunnerDeleter> runner(Jxl().JxlThreadParallelRunnerCreate(nullptr, 2));
    if (runner)
      decoding.Check(Jxl().JxlDecoderSetParallelRunner(decoding.get(), Jxl().JxlThreadParallelRunner, runner.get()));
    // Basic info first, then the frame: the size is checked before any pixel memory.
    Check(decoding, Jxl().JxlDecoderSubscribeEvents(decoding.get(),
                                                    JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE));
    while (decoding.Next() != JXL_DEC_BASIC_INFO) {
    }
    JxlBasicInfo info;
    decoding.Check(Jxl().JxlDecoderGetBasicInfo(decoding.get(), &info));
    if (info.xsize == 0 || info.ysize == 0) kError.Raise(msgZeroSize);
    const int width = UprightWidth(info), height = UprightHeight(info);
    const bool gray = info.num_color_channels == 1;
    const bool alpha = info.alpha_bits > 0;
    const bool deep = info.bits_per_sample > 8 || info.exponent_bits_per_sample > 0;
    CheckImageSize(info.xsize, info.ysize, 24);
    CheckImageSize(info.ysize, info.xsize, 24);

    const TSampleFormat format{(gray ? 1 : 3) + (alpha ? 1 : 0), deep ? 65535 : 255};
    const TColor background = AllocateFor(image, width, height, format);
    const TRowFlattener flattener(format, background);
    const JxlPixelFormat pixelFormat{std::uint32_t(format.Channels), deep ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                                     JXL_NATIVE_ENDIAN, 0};
    const size_t rowBytes = size_t(width) * size_t(format.Channels) * size_t(format.BytesPerSample());

    std::vector<std::uint8_t> rows;
    for (;;) {
      const JxlDecoderStatus status = decoding.Next();
      if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
        size_t bytes = 0;
        decoding.Check(Jxl().JxlDecoderImageOutBufferSize(decoding.get(), &pixelFormat, &bytes));
        if (bytes != rowBytes * size_t(height)) kError.Raise(msgReadError);
        CheckImageSize(width, height, 8 * format.Channels * format.BytesPerSample());
        rows.resize(bytes);
        decoding.Check(Jxl().JxlDecoderSetImageOutBuffer(decoding.get(), &pixelFormat, rows.data(), rows.size()));
      } else if (status == JXL_DEC_COLOR_ENCODING) {
        image.Metadata.IccProfile = DataProfile(decoding.get());
      } else if (status == JXL_DEC_FULL_IMAGE || status == JXL_DEC_SUCCESS) {
        break;  // the first frame is enough
      }
    }
    if (rows.empty()) return;
    RunChunks(height, 64, width, [&](int from, int to) {
      for (int y = from; y < to; ++y) flattener.Row(rows.data() + size_t(y) * rowBytes, image.ScanLine(y), width);
    });
  }

  void DescribeImage(TStream& stream, int, TImageInfo& info) override {
    const std::vector<std::uint8_t> data = ReadRemaining(stream);
    TJxlDecoding decoding(data);
    const JxlBasicInfo basic = decoding.ReadBasicInfo();
    info = TImageInfo{};
    info.ImageCount = 1;
    info.Width = UprightWidth(basic);
    info.Height = UprightHeight(basic);
    const int channels = int(basic.num_color_channels) + (basic.alpha_bits > 0 ? 1 : 0);
    info.BitCount = int(basic.bits_per_sample) * channels;
    info.ColorsText = basic.num_color_channels == 1 && basic.alpha_bits == 0 ? "256" : "16.7M";
    info.InfoText = basic.exponent_bits_per_sample > 0 ? "float" : std::to_string(basic.bits_per_sample) + "-bit";
    info.InfoText += basic.uses_original_profile ? ", original colours" : ", XYB";
    if (basic.alpha_bits > 0) info.InfoText += ", alpha";
    if (basic.have_animation) info.InfoText += ", animated";
  }

 private:
  static void Check(TJxlDecoding& decoding, JxlDecoderStatus status) { decoding.Check(status); }
};

}  // namespace

void RegisterJXLFormats(TReaderList& readers, TWriterList&) { readers.push_back(std::make_unique<TJXLReader>()); }

}  // namespace lumora
