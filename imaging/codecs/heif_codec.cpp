// HEIF codec: the registry entries "heic" and "heif" over libheif. The primary image is
// decoded with the file's rotation, mirroring and cropping applied, as the camera held
// it; deeper samples (10 and 12 bits) are rounded to 8, alpha is composited against the
// fill colour. libheif is opened on the first picture (late_library.h).
#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "imaging/codecs/builtin_formats.h"
#include "imaging/codecs/flatten_rows.h"
#include "imaging/codecs/isobmff_brands.h"
#include "imaging/codecs/late_library.h"
#include "imaging/codecs/rgb_rows.h"
#include "imaging/core/color_management.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

// Every error of this codec carries the "HEIF: " prefix.
constexpr TCodecError kError = TCodecError::Of<EPGHEIFFileFormatReader>("HEIF: ");
constexpr const char* kDescription = "High Efficiency Image File";

// Each libheif function the codec calls is listed once; the member declarations and the symbol
// lookup both expand this list, so they cannot drift apart.
#define LUMORA_HEIF_FUNCTIONS(X)                  \
  X(heif_context_alloc)                           \
  X(heif_context_free)                            \
  X(heif_context_get_number_of_top_level_images)  \
  X(heif_context_get_primary_image_handle)        \
  X(heif_context_read_from_memory_without_copy)   \
  X(heif_context_set_max_decoding_threads)        \
  X(heif_context_set_maximum_image_size_limit)    \
  X(heif_decode_image)                            \
  X(heif_decoding_options_alloc)                  \
  X(heif_decoding_options_free)                   \
  X(heif_image_get_bits_per_pixel_range)          \
  X(heif_image_get_height)                        \
  X(heif_image_get_plane_readonly)                \
  X(heif_image_get_width)                         \
  X(heif_image_handle_get_color_profile_type)     \
  X(heif_image_handle_get_height)                 \
  X(heif_image_handle_get_luma_bits_per_pixel)    \
  X(heif_image_handle_get_raw_color_profile)      \
  X(heif_image_handle_get_raw_color_profile_size) \
  X(heif_image_handle_get_width)                  \
  X(heif_image_handle_has_alpha_channel)          \
  X(heif_image_handle_release)                    \
  X(heif_image_release)

struct THeifLibrary {
  // One member per listed function, filled in when the library is loaded.
  LUMORA_HEIF_FUNCTIONS(LUMORA_LATE_MEMBER)
};

// libheif, opened on first use; raises the codec's error when it cannot be.
const THeifLibrary& Heif() {
  // Both statics are initialised once, on the first call; a failed load is not retried.
  static THeifLibrary functions;
  static const std::string error =
      LoadLate(LUMORA_LIBHEIF_SONAME, functions, [](void* handle, THeifLibrary& functions) {
        bool found = true;
        // The resolve step runs for each listed function, and the loader gets `found` back
        // afterwards.
        LUMORA_HEIF_FUNCTIONS(LUMORA_LATE_RESOLVE)
        return found;
      });
  // A non-empty text is the load failure, raised on this and every later call.
  if (!error.empty()) kError.RaiseText(error);
  return functions;
}

void Check(const heif_error& error) {
  if (error.code == heif_error_Ok) return;
  if (error.code == heif_error_Memory_allocation_error) kError.Raise(msgFailed, {"Memory allocation"});
  // A missing or empty libheif message falls back to a generic read error.
  kError.RaiseText(error.message && *error.message ? error.message : "Read Error");
}

struct TContextDeleter {
  // The deleters also go through Heif(); the library is loaded by then, since the objects came
  // from it.
  void operator()(heif_context* c) const { Heif().heif_context_free(c); }
};
struct THandleDeleter {
  void operator()(heif_image_handle* h) const { Heif().heif_image_handle_release(h); }
};
struct TImageDeleter {
  void operator()(heif_image* i) const { Heif().heif_image_release(i); }
};
struct TOptionsDeleter {
  void operator()(heif_decoding_options* o) const { Heif().heif_decoding_options_free(o); }
};

// The file's primary image, its size checked against the image limits (libheif is told
// the largest side it may accept too).
struct TPrimaryImage {
  std::unique_ptr<heif_context, TContextDeleter> context;
  std::unique_ptr<heif_image_handle, THandleDeleter> handle;
  int width = 0, height = 0;
  bool alpha = false;
  int bits = 8;

  // The context reads `data` without copying it, so the buffer must outlive this object; in
  // DecodeImage and DescribeImage `data` is declared first and so destroyed last.
  explicit TPrimaryImage(const std::vector<std::uint8_t>& data) : context(Heif().heif_context_alloc()) {
    if (!context) kError.Raise(msgFailed, {"Memory allocation"});
    const TImageLimits limits = GetImageLimits();
    Heif().heif_context_set_maximum_image_size_limit(context.get(),
                                                     int(std::min<std::int64_t>(limits.MaxDimension, INT32_MAX)));
    // libheif may decode with up to two threads.
    Heif().heif_context_set_max_decoding_threads(context.get(), 2);
    Check(Heif().heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr));
    heif_image_handle* h = nullptr;
    Check(Heif().heif_context_get_primary_image_handle(context.get(), &h));
    // The handle is owned at once, so a later raise still releases it.
    handle.reset(h);
    width = Heif().heif_image_handle_get_width(h);
    height = Heif().heif_image_handle_get_height(h);
    alpha = Heif().heif_image_handle_has_alpha_channel(h);
    // bits is at least 8, even when libheif reports less.
    bits = std::max(8, Heif().heif_image_handle_get_luma_bits_per_pixel(h));
    // Zero or negative sides are refused only after the handle is owned.
    if (width <= 0 || height <= 0) kError.Raise(msgZeroSize);
  }
};

// The ICC profile the file gives the image ("prof" or "rICC"); empty for none or a
// colour description of another kind.
std::vector<std::uint8_t> RawColorProfile(const heif_image_handle* handle) {
  const heif_color_profile_type type = Heif().heif_image_handle_get_color_profile_type(handle);
  // Only raw ICC data counts; other colour descriptions give an empty profile.
  if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
  const size_t size = Heif().heif_image_handle_get_raw_color_profile_size(handle);
  // An empty or oversized profile is dropped rather than read.
  if (size == 0 || size > kMaxIccProfileBytes) return {};
  std::vector<std::uint8_t> profile(size);
  // A failed read also gives an empty profile, and decoding goes on.
  if (Heif().heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok) return {};
  return profile;
}

class THEIFReader : public TFileFormatReader {
 public:
  explicit THEIFReader(const char* extension)
      : TFileFormatReader(extension, kDescription, kError, {.ShownAsStored = true, .ProgressAroundRead = true}) {
    HasSignature = true;
  }
  bool IsFormat(std::span<const std::uint8_t> header) const override {
    const TFileTypeBrands brands = FileTypeBrands(header);
    // An empty major brand is refused, as is any file that names avif or avis among its brands.
    if (brands.Major.empty() || brands.Has("avif") || brands.Has("avis")) return false;
    // Only the major brand decides; a listed brand that appears only as compatible is not enough.
    for (std::string_view brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"})
      if (brands.Major == brand) return true;
    return false;
  }

 protected:
  void DecodeImage(TStream& stream, TPixelGraphic& image, int) override {
    const std::vector<std::uint8_t> data = ReadRemaining(stream);
    TPrimaryImage primary(data);
    // The profile is taken from the handle before decoding.
    image.Metadata.IccProfile = RawColorProfile(primary.handle.get());
    // Luma deeper than 8 bits sends every row through the flattener's 16-bit path.
    const bool deep = primary.bits > 8;
    // Both orders of the sides: the size is checked before rotation is known to libheif.
    CheckImageSize(primary.width, primary.height, 24);
    // The second check budgets 64 bits per pixel for deep or alpha images, whose decoded buffer
    // holds more than 3 bytes per pixel.
    CheckImageSize(primary.width, primary.height, deep || primary.alpha ? 64 : 24);

    std::unique_ptr<heif_decoding_options, TOptionsDeleter> options(Heif().heif_decoding_options_alloc());
    heif_chroma chroma = heif_chroma_interleaved_RGB;
    // 8-bit images decode to interleaved RGB or RGBA bytes; deep ones decode to little-endian
    // 16-bit samples, with alpha when the file has it.
    if (deep) chroma = primary.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE;
    else if (primary.alpha) chroma = heif_chroma_interleaved_RGBA;
    heif_image* decoded = nullptr;
    Check(Heif().heif_decode_image(primary.handle.get(), &decoded, heif_colorspace_RGB, chroma, options.get()));
    // The decoded image is owned at once, so it is released on every path.
    std::unique_ptr<heif_image, TImageDeleter> picture(decoded);

    int stride = 0;
    const std::uint8_t* pixels = Heif().heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    // Width and height are read from the decoded image, after the file's rotation and cropping,
    // which can swap or shrink the handle's sides.
    const int width = Heif().heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = Heif().heif_image_get_height(decoded, heif_channel_interleaved);
    // A missing plane or a non-positive size or stride is a read error.
    if (!pixels || width <= 0 || height <= 0 || stride <= 0) kError.Raise(msgReadError);
    const int bits = Heif().heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved);
    // Deep samples range up to 2^bits - 1, with bits clamped to 9..16: 10 bits give MaxValue 1023,
    // 12 bits give 4095.
    const TSampleFormat format{primary.alpha ? 4 : 3, deep ? (1 << std::clamp(bits, 9, 16)) - 1 : 255};
    // A colour format, so the picture is 24-bit; the fill colour comes back as the background for
    // alpha.
    const TColor background = AllocateFor(image, width, height, format);
    // Opaque 8-bit rows only need red and blue swapped.
    if (!deep && !primary.alpha) {
      // The row offset is computed in 64 bits, so the row index times the stride cannot overflow
      // int.
      for (int y = 0; y < height; ++y)
        CopySwappingRedBlue(pixels + std::int64_t(y) * stride, image.ScanLine(y), size_t(width));
      return;
    }
    // Rows with alpha or deep samples are composited and rounded to 8 bits by the flattener.
    const TRowFlattener flattener(format, background);
    for (int y = 0; y < height; ++y) flattener.Row(pixels + std::int64_t(y) * stride, image.ScanLine(y), width);
  }

  void DescribeImage(TStream& stream, int, TImageInfo& info) override {
    const std::vector<std::uint8_t> data = ReadRemaining(stream);
    TPrimaryImage primary(data);
    info = TImageInfo{};
    info.ImageCount = 1;
    info.Width = primary.width;
    info.Height = primary.height;
    // BitCount counts all channels at the file's depth: 10 bits with alpha give 40.
    info.BitCount = primary.bits * (primary.alpha ? 4 : 3);
    // The colours text is fixed whatever the depth.
    info.ColorsText = "16.7M";
    info.InfoText = std::to_string(primary.bits) + "-bit";
    if (primary.alpha) info.InfoText += ", alpha";
    // More than one top-level image is only mentioned; DecodeImage reads the primary one.
    const int images = Heif().heif_context_get_number_of_top_level_images(primary.context.get());
    if (images > 1) info.InfoText += ", " + std::to_string(images) + " images";
  }
};

}  // namespace

void RegisterHEIFFormats(TReaderList& readers, TWriterList&) {
  // The same reader under two extensions; IsFormat does not depend on which one.
  readers.push_back(std::make_unique<THEIFReader>("heic"));
  readers.push_back(std::make_unique<THEIFReader>("heif"));
}

}  // namespace lumora
