#include "imaging/core/color_management.h"

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "imaging/core/codec_settings.h"
#include "imaging/core/color_matrix_shaper.h"

namespace lumora {

// An lcms2 transform; `identity` when it gives every colour back unchanged (an sRGB
// profile to sRGB), so the pixels need no pass at all.
struct TColorTransform {
  cmsHTRANSFORM handle;
  bool identity;
  TColorTransform(cmsHTRANSFORM h, bool same) : handle(h), identity(same) {}
  ~TColorTransform() { cmsDeleteTransform(handle); }
  TColorTransform(const TColorTransform&) = delete;
  TColorTransform& operator=(const TColorTransform&) = delete;
};

namespace {

constexpr char kIccTag[] = "ICC_PROFILE";  // with its terminating zero: 12 bytes
constexpr std::size_t kIccHeaderBytes = sizeof kIccTag + 2;
// Below this many pixels a second thread costs more than it saves.
constexpr std::int64_t kPixelsPerThread = 1 << 18;
constexpr std::size_t kCachedTransforms = 8;

std::atomic<int> threadLimit{0};

using TTransformPtr = std::shared_ptr<const TColorTransform>;

// What a transform converts: rows of 8-bit colours (blue, green, red), or palette entries
// at 16 bits (colours, or grey levels to colours), where a few hundred entries buy the
// precision lcms2's 8-bit tables lose on steep curves; or rows of 8-bit CMYK (255 full
// ink, or inverted: 255 no ink).
enum class TSourceKind { kColorRows, kColorPalette, kGrayPalette, kCmykRows, kInvertedCmykRows };

struct TCachedTransform {
  std::string from, to;
  TSourceKind kind;
  TTransformPtr transform;  // null: the profiles gave none, which is remembered too
};

std::mutex cacheMutex;
std::list<TCachedTransform> cache;  // most recently used first

struct TProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using TProfilePtr = std::unique_ptr<void, TProfileCloser>;

TProfilePtr OpenProfile(const std::string& bytes) {
  const cmsContext context = MatrixShaperContext();
  if (bytes.empty()) return TProfilePtr(cmsCreate_sRGBProfileTHR(context));
  return TProfilePtr(cmsOpenProfileFromMemTHR(context, bytes.data(), cmsUInt32Number(bytes.size())));
}

// Whether the transform leaves a grid of 33 levels a channel (every eighth value and 255)
// as it was.
bool GivesColorsBack(cmsHTRANSFORM transform) {
  constexpr int kLevels = 33;
  std::vector<std::uint8_t> grid, out(std::size_t(kLevels) * kLevels * kLevels * 3);
  for (int b = 0; b < kLevels; ++b)
    for (int g = 0; g < kLevels; ++g)
      for (int r = 0; r < kLevels; ++r)
        for (int v : {b, g, r}) grid.push_back(std::uint8_t(std::min(v * 8, 255)));
  cmsDoTransform(transform, grid.data(), out.data(), cmsUInt32Number(kLevels * kLevels * kLevels));
  return grid == out;
}

TTransformPtr MakeTransform(const std::string& from, const std::string& to, TSourceKind kind) {
  const TProfilePtr source = OpenProfile(from);
  const TProfilePtr target = OpenProfile(to);
  if (!source || !target) return nullptr;
  const bool cmyk = kind == TSourceKind::kCmykRows || kind == TSourceKind::kInvertedCmykRows;
  const cmsColorSpaceSignature wanted = kind == TSourceKind::kGrayPalette ? cmsSigGrayData
                                        : cmyk                            ? cmsSigCmykData
                                                                          : cmsSigRgbData;
  if (cmsGetColorSpace(source.get()) != wanted || cmsGetColorSpace(target.get()) != cmsSigRgbData) return nullptr;
  const cmsUInt32Number in = kind == TSourceKind::kColorRows          ? TYPE_BGR_8
                             : kind == TSourceKind::kColorPalette     ? TYPE_BGR_16
                             : kind == TSourceKind::kGrayPalette      ? TYPE_GRAY_16
                             : kind == TSourceKind::kInvertedCmykRows ? TYPE_CMYK_8_REV
                                                                      : TYPE_CMYK_8;
  const bool rows = kind == TSourceKind::kColorRows || cmyk;
  const cmsUInt32Number out = rows ? TYPE_BGR_8 : TYPE_BGR_16;
  // Palettes are converted exactly: their few entries need no precomputed tables.
  const cmsUInt32Number exact = rows ? 0 : cmsFLAGS_NOOPTIMIZE;
  // Without lcms2's one-pixel cache a transform can run on several threads at once.
  cmsHTRANSFORM transform = cmsCreateTransformTHR(MatrixShaperContext(), source.get(), in, target.get(), out,
                                                  INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE | exact);
  if (!transform) return nullptr;
  const bool identity = kind == TSourceKind::kColorRows && GivesColorsBack(transform);
  return std::make_shared<const TColorTransform>(transform, identity);
}

TTransformPtr Transform(TIccBytes from, TIccBytes to, TSourceKind kind) {
  std::string fromKey(from.begin(), from.end()), toKey(to.begin(), to.end());
  {
    std::lock_guard lock(cacheMutex);
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (it->kind == kind && it->from == fromKey && it->to == toKey) {
        cache.splice(cache.begin(), cache, it);
        return it->transform;
      }
    }
  }
  TTransformPtr made = MakeTransform(fromKey, toKey, kind);
  std::lock_guard lock(cacheMutex);
  cache.push_front({std::move(fromKey), std::move(toKey), kind, made});
  if (cache.size() > kCachedTransforms) cache.pop_back();
  return made;
}

bool GrayPalette(const TPixelGraphic& image) {
  for (int i = 0; i < image.PaletteCount(); ++i) {
    const TColor c = image.PaletteColor(i);
    if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c)) return false;
  }
  return true;
}

bool ConvertPalette(TPixelGraphic& image, TIccBytes from, TIccBytes to) {
  const int count = image.PaletteCount();
  if (count <= 0) return false;
  const bool gray = GrayPalette(image);
  TTransformPtr transform = Transform(from, to, TSourceKind::kColorPalette);
  std::vector<std::uint16_t> in(std::size_t(count) * 3), out(std::size_t(count) * 3);
  if (transform) {
    for (int i = 0; i < count; ++i) {
      const TColor c = image.PaletteColor(i);
      in[3 * i] = 257 * GetBValue(c), in[3 * i + 1] = 257 * GetGValue(c), in[3 * i + 2] = 257 * GetRValue(c);
    }
  } else if (gray && (transform = Transform(from, to, TSourceKind::kGrayPalette))) {
    for (int i = 0; i < count; ++i) in[i] = 257 * GetRValue(image.PaletteColor(i));
  } else {
    return false;
  }
  cmsDoTransform(transform->handle, in.data(), out.data(), cmsUInt32Number(count));
  const auto level = [](std::uint16_t v) { return (v + 128) / 257; };
  for (int i = 0; i < count; ++i)
    image.SetPaletteColor(i, RGBColor(level(out[3 * i + 2]), level(out[3 * i + 1]), level(out[3 * i])));
  return true;
}

void ConvertRows(TPixelGraphic& image, cmsHTRANSFORM transform) {
  const int width = image.Width(), height = image.Height();
  const std::int64_t pixels = std::int64_t(width) * height;
  const int limit = threadLimit.load();
  const int threads = int(std::clamp<std::int64_t>(pixels / kPixelsPerThread, 1, limit > 0 ? limit : 2));
  auto convert = [&](int from, int to) {
    for (int y = from; y < to; ++y) {
      std::uint8_t* row = image.ScanLine(y);
      cmsDoTransform(transform, row, row, cmsUInt32Number(width));
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) helpers.emplace_back(convert, height * t / threads, height * (t + 1) / threads);
  convert(0, height / threads);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace

std::vector<std::uint8_t> JoinIccSegments(const std::vector<TIccBytes>& payloads) {
  std::vector<TIccBytes> parts;
  int count = 0;
  for (const TIccBytes p : payloads) {
    if (p.size() < kIccHeaderBytes || std::memcmp(p.data(), kIccTag, sizeof kIccTag) != 0) continue;
    const int number = p[sizeof kIccTag], total = p[sizeof kIccTag + 1];
    if (total == 0 || (count != 0 && total != count) || number == 0 || number > total) return {};
    if (count == 0) {
      count = total;
      parts.assign(std::size_t(count), TIccBytes());
    }
    if (parts[std::size_t(number - 1)].data()) return {};  // a part given twice
    parts[std::size_t(number - 1)] = p.subspan(kIccHeaderBytes);
  }
  std::vector<std::uint8_t> profile;
  for (const TIccBytes part : parts) {
    if (!part.data()) return {};
    profile.insert(profile.end(), part.begin(), part.end());
  }
  return profile;
}

bool ConvertPictureColors(TPixelGraphic& image, TIccBytes from, TIccBytes to) {
  if (image.Width() <= 0 || image.Height() <= 0) return false;
  if (image.BitCountNum() != 3) return ConvertPalette(image, from, to);
  const TTransformPtr transform = Transform(from, to, TSourceKind::kColorRows);
  if (!transform) return false;
  if (!transform->identity) ConvertRows(image, transform->handle);
  return true;
}

void ConvertEmbeddedProfileToSRGB(TPixelGraphic& image) {
  if (image.Metadata.IccProfile.empty() || image.Metadata.IccConverted || !CodecSettings().ColorManagement) return;
  // A profile that cannot describe these pixels (broken, or of another colour space) is
  // dropped, so no writer carries it over to them.
  if (ConvertPictureColors(image, image.Metadata.IccProfile)) image.Metadata.IccConverted = true;
  else image.Metadata.IccProfile.clear();
}

TCmykConversion CmykToSRGB(TIccBytes profile, bool inverted) {
  if (profile.empty()) return nullptr;
  return Transform(profile, {}, inverted ? TSourceKind::kInvertedCmykRows : TSourceKind::kCmykRows);
}

void ConvertCmykRow(const TColorTransform& conversion, const std::uint8_t* cmyk, std::uint8_t* bgr,
                    std::size_t pixels) {
  cmsDoTransform(conversion.handle, cmyk, bgr, cmsUInt32Number(pixels));
}

void SetColorManagementThreads(int threads) { threadLimit = std::max(threads, 0); }

}  // namespace lumora
