// TIFF through libtiff, for the files the own reader refuses. Grey, RGB and CMYK
// pictures of 8 or 16 bits are read as sample rows (strips or tiles, one plane or
// several): deep samples are rounded to 8 bits, unassociated alpha is composited against
// the fill colour, grey stays grey and CMYK is turned into colours by the own reader's
// rule. Palette and bilevel pictures stay indexed. Everything else libtiff knows (YCbCr,
// Lab, odd depths, associated alpha) comes through its RGBA interface.
#include "imaging/codecs/tiff_libtiff_reader.h"

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "imaging/codecs/buffered_input.h"
#include "imaging/codecs/flatten_rows.h"
#include "imaging/core/color_management.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/packed_rows.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

constexpr TCodecError kError = TCodecError::Of<EPGTIFFileFormatReader>("TIFF: ");
// LZW codes of 12 bits can stand for strings of thousands of bytes; more pixels per byte
// of file than this cannot be real.
constexpr std::int64_t kMaxPixelsPerTiffByte = 8192;

// ---- libtiff over the stream, with its messages kept ----

// Where libtiff reads the file from: a memory stream's own bytes, or any other stream
// read by read, under a lock that the handles of a second thread share; the file is
// never copied whole. The stream is back at the file's first byte when the last handle
// has gone.
struct TTiffSource {
  TStream& stream;
  std::int64_t base;           // the stream position of the file's first byte
  std::uint64_t size;          // the bytes from there to the stream's end
  const std::uint8_t* memory;  // those bytes when the stream holds them in memory
  std::mutex lock;

  explicit TTiffSource(TStream& s)
      : stream(s),
        base(s.Position()),
        size(std::uint64_t(std::max<std::int64_t>(0, s.Remaining()))),
        memory(MemoryOf(s)) {}
  ~TTiffSource() { stream.SetPosition(base); }
  TTiffSource(const TTiffSource&) = delete;
  TTiffSource& operator=(const TTiffSource&) = delete;

  const std::uint8_t* MemoryOf(TStream& s) const {
    auto* m = dynamic_cast<TMemoryStream*>(&s);
    return m && m->data() ? m->data() + base : nullptr;
  }
};

struct TClientFile {
  std::shared_ptr<TTiffSource> source;
  std::uint64_t position = 0;
  std::string error;  // libtiff's first error text
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* f = static_cast<TClientFile*>(handle);
  TTiffSource& s = *f->source;
  if (size <= 0 || f->position >= s.size) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(size), s.size - f->position);
  if (s.memory) {
    std::memcpy(buffer, s.memory + f->position, size_t(n));
    f->position += n;
    return tmsize_t(n);
  }
  std::lock_guard<std::mutex> hold(s.lock);
  s.stream.SetPosition(s.base + std::int64_t(f->position));
  const size_t got = s.stream.Read(buffer, size_t(n));
  f->position += got;
  return tmsize_t(got);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* f = static_cast<TClientFile*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = f->position;
  else if (whence == SEEK_END) base = f->source->size;
  f->position = base + offset;
  return f->position;
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<TClientFile*>(handle)->source->size; }
// Never mapped: libtiff reads a mapped file's strips by other rules (it refuses a strip of
// no bytes that it otherwise reads as empty).
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// The first error, after the name of the part of libtiff that met it ("LZWDecode: ...").
int ErrorHandler(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* f = static_cast<TClientFile*>(user);
  if (f->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    const std::string part = module ? module : "";
    f->error = part.empty() || std::string_view(text).starts_with(part) ? text : part + ": " + text;
  }
  return 1;
}
int WarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

class TLibtiffFile {
 public:
  explicit TLibtiffFile(std::shared_ptr<TTiffSource> source) {
    file_.source = std::move(source);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(GetImageLimits().MaxPixelBytes));
    TIFFOpenOptionsSetErrorHandlerExtR(options, &ErrorHandler, &file_);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &WarningHandler, &file_);
    tiff_.reset(TIFFClientOpenExt("", "rm", &file_, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                  UnmapProc, options));
    TIFFOpenOptionsFree(options);
  }
  TIFF* get() const { return tiff_.get(); }
  std::int64_t Size() const { return std::int64_t(file_.source->size); }
  const std::shared_ptr<TTiffSource>& Source() const { return file_.source; }
  [[noreturn]] void Raise() const { kError.RaiseText(file_.error.empty() ? PGMessage(msgReadError) : file_.error); }

 private:
  TClientFile file_;
  std::unique_ptr<TIFF, TTiffCloser> tiff_;
};

template <class T>
T Field(TIFF* tif, ttag_t tag, T fallback) {
  T value = fallback;
  if (!TIFFGetFieldDefaulted(tif, tag, &value)) return fallback;
  return value;
}

// The directory's fields that choose the way of reading.
struct TLayout {
  std::uint32_t width = 0, height = 0;
  std::uint16_t samples = 1, bits = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  std::uint16_t compression = COMPRESSION_NONE;
  bool tiled = false;
  int alphaSample = -1;  // the sample of unassociated alpha
  bool associatedAlpha = false;

  explicit TLayout(TIFF* tif) {
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    samples = Field<std::uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    bits = Field<std::uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
    photometric = Field<std::uint16_t>(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    planar = Field<std::uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    format = Field<std::uint16_t>(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    compression = Field<std::uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    tiled = TIFFIsTiled(tif);
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0 && extra) {
      if (extra[0] == EXTRASAMPLE_UNASSALPHA) alphaSample = samples - extraCount;
      if (extra[0] == EXTRASAMPLE_ASSOCALPHA) associatedAlpha = true;
    }
  }
  int ColorSamples() const {
    switch (photometric) {
      case PHOTOMETRIC_MINISWHITE:
      case PHOTOMETRIC_MINISBLACK: return 1;
      case PHOTOMETRIC_SEPARATED: return 4;
      default: return 3;
    }
  }
  // Grey, RGB or CMYK samples of 8 or 16 bits, read as sample rows.
  bool SampleRows() const {
    const bool kind = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
                      photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_SEPARATED;
    return kind && (bits == 8 || bits == 16) && format == SAMPLEFORMAT_UINT && !associatedAlpha &&
           samples >= ColorSamples() && (alphaSample < 0 || alphaSample >= ColorSamples());
  }
  // Palette pictures of 1, 4 or 8 bits and bilevel or grey pictures of 1 or 4 bits, one
  // sample: kept as indices, as the own reader keeps them.
  bool Indexed() const {
    if (samples != 1 || format != SAMPLEFORMAT_UINT) return false;
    if (photometric == PHOTOMETRIC_PALETTE) return bits == 1 || bits == 4 || bits == 8;
    return (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK) && (bits == 1 || bits == 4);
  }
};

// Bands of rows as they are stored (a strip's rows or a row of tiles), with the samples
// of every plane interleaved, handed over one row at a time, top row first.
class TBandReader {
 public:
  TBandReader(TLibtiffFile& file, const TLayout& layout) : file_(file), layout_(layout) {
    TIFF* tif = file.get();
    bytesPerSample_ = layout.bits / 8;
    rowBytes_ = size_t(layout.width) * layout.samples * bytesPerSample_;
    if (layout.tiled) {
      TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth_);
      TIFFGetField(tif, TIFFTAG_TILELENGTH, &bandRows_);
      if (tileWidth_ == 0 || bandRows_ == 0) file.Raise();
    } else {
      bandRows_ = std::min(Field<std::uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, layout.height), layout.height);
      if (bandRows_ == 0) bandRows_ = layout.height;
    }
    // The band and one stored chunk (a strip or a tile) are held at once: both within the
    // limits before they are allocated.
    CheckImageSize(std::int64_t(rowBytes_), bandRows_, 8);
    band_.resize(rowBytes_ * bandRows_);
    // Strips of one plane decode straight into the band; tiles and planes go through a chunk.
    direct_ = !layout.tiled && !(layout.planar == PLANARCONFIG_SEPARATE && layout.samples > 1);
    if (direct_) return;
    const tmsize_t chunk = layout.tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    if (chunk <= 0) file.Raise();
    CheckImageSize(std::int64_t(chunk), 1, 8);
    chunk_.resize(size_t(chunk));
  }

  const std::uint8_t* Row(std::uint32_t y) {
    const std::uint32_t band = y / bandRows_;
    if (band != loaded_) Load(band);
    return band_.data() + size_t(y - band * bandRows_) * rowBytes_;
  }

 private:
  void Load(std::uint32_t band) {
    TIFF* tif = file_.get();
    const bool separate = layout_.planar == PLANARCONFIG_SEPARATE && layout_.samples > 1;
    const int planes = separate ? layout_.samples : 1;
    const std::uint32_t top = band * bandRows_;
    const std::uint32_t rows = std::min(bandRows_, layout_.height - top);
    // Samples of one pixel within a chunk, and where the plane's samples go.
    const size_t chunkSamples = separate ? 1 : layout_.samples;
    if (direct_) {
      if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, top, 0), band_.data(), tmsize_t(rows * rowBytes_)) < 0)
        file_.Raise();
      loaded_ = band;
      return;
    }
    for (int plane = 0; plane < planes; ++plane) {
      if (!layout_.tiled) {
        const tstrip_t strip = TIFFComputeStrip(tif, top, tsample_t(plane));
        if (TIFFReadEncodedStrip(tif, strip, chunk_.data(), tmsize_t(chunk_.size())) < 0) file_.Raise();
        Scatter(chunk_.data(), layout_.width, rows, 0, plane, chunkSamples, separate);
        continue;
      }
      for (std::uint32_t x = 0; x < layout_.width; x += tileWidth_) {
        if (TIFFReadTile(tif, chunk_.data(), x, top, 0, tsample_t(plane)) < 0) file_.Raise();
        Scatter(chunk_.data(), tileWidth_, rows, x, plane, chunkSamples, separate);
      }
    }
    loaded_ = band;
  }

  // Copies `rows` rows of a chunk `chunkWidth` pixels wide into the band at column x.
  void Scatter(const std::uint8_t* chunk, std::uint32_t chunkWidth, std::uint32_t rows, std::uint32_t x, int plane,
               size_t chunkSamples, bool separate) {
    const std::uint32_t count = std::min(chunkWidth, layout_.width - x);
    const size_t pixelBytes = size_t(layout_.samples) * bytesPerSample_;
    const size_t chunkRowBytes = size_t(chunkWidth) * chunkSamples * bytesPerSample_;
    for (std::uint32_t r = 0; r < rows; ++r) {
      const std::uint8_t* src = chunk + r * chunkRowBytes;
      std::uint8_t* dst = band_.data() + r * rowBytes_ + x * pixelBytes;
      if (!separate) {
        std::memcpy(dst, src, count * pixelBytes);
        continue;
      }
      dst += size_t(plane) * bytesPerSample_;
      for (std::uint32_t i = 0; i < count; ++i)
        std::memcpy(dst + i * pixelBytes, src + i * bytesPerSample_, bytesPerSample_);
    }
  }

  TLibtiffFile& file_;
  const TLayout& layout_;
  size_t bytesPerSample_ = 1, rowBytes_ = 0;
  std::uint32_t bandRows_ = 0, tileWidth_ = 0;
  std::uint32_t loaded_ = UINT32_MAX;
  bool direct_ = false;
  std::vector<std::uint8_t> band_, chunk_;
};

// CMYK as the own reader turns it into colours, on 8-bit samples.
void CmykRow(const std::uint8_t* cmyk, std::uint8_t* bgr, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x) {
    const int c = cmyk[4 * x], m = cmyk[4 * x + 1], y = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
    bgr[3 * x] = std::uint8_t(std::max(255 - y - k, 0));
    bgr[3 * x + 1] = std::uint8_t(std::max(255 - m - k, 0));
    bgr[3 * x + 2] = std::uint8_t(std::max(255 - c - k, 0));
  }
}

// Sample rows of one layout into image rows: the samples the flattener takes picked out,
// white-is-zero grey turned around, CMYK by the own reader's rule. One per thread.
class TRowConverter {
 public:
  TRowConverter(const TLayout& layout, TColor background)
      : layout_(layout),
        color_(layout.ColorSamples()),
        bytes_(layout.bits / 8),
        format_{(color_ == 4 ? 4 : color_) + (layout.alphaSample >= 0 && color_ != 4 ? 1 : 0),
                layout.bits == 16 ? 65535 : 255},
        flattener_(format_, background),
        reducer_(TSampleFormat{1, format_.MaxValue}, background),
        asStored_(format_.Channels == layout.samples && layout.photometric != PHOTOMETRIC_MINISWHITE),
        picked_(size_t(layout.width) * 5 * bytes_),
        cmyk8_(color_ == 4 ? size_t(layout.width) * 4 : 0) {}

  // The picture's format: grey (with alpha) or colour, at the samples' depth.
  static TSampleFormat OutputFormat(const TLayout& layout) {
    const int color = layout.ColorSamples();
    const bool alpha = layout.alphaSample >= 0 && color != 4;
    return TSampleFormat{color == 1 ? (alpha ? 2 : 1) : 3, layout.bits == 16 ? 65535 : 255};
  }

  void Convert(const std::uint8_t* row, std::uint8_t* target) {
    const std::uint8_t* samples = asStored_ ? row : Pick(row);
    if (color_ != 4) {
      flattener_.Row(samples, target, int(layout_.width));
      return;
    }
    if (bytes_ == 2) {
      const auto* deep = reinterpret_cast<const std::uint16_t*>(samples);
      for (size_t i = 0; i < cmyk8_.size(); ++i) cmyk8_[i] = reducer_.Reduce(deep[i]);
      samples = cmyk8_.data();
    }
    CmykRow(samples, target, layout_.width);
  }

 private:
  const std::uint8_t* Pick(const std::uint8_t* row) {
    const int channels = format_.Channels;
    for (std::uint32_t x = 0; x < layout_.width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const int sample = c < color_ ? c : layout_.alphaSample;
        const std::uint8_t* from = row + (size_t(x) * layout_.samples + size_t(sample)) * bytes_;
        std::uint8_t* to = picked_.data() + (size_t(x) * channels + size_t(c)) * bytes_;
        std::memcpy(to, from, bytes_);
        if (layout_.photometric != PHOTOMETRIC_MINISWHITE || c != 0) continue;
        if (bytes_ == 1) {
          to[0] = std::uint8_t(255 - to[0]);
        } else {
          std::uint16_t v;
          std::memcpy(&v, to, 2);
          v = std::uint16_t(65535 - v);
          std::memcpy(to, &v, 2);
        }
      }
    }
    return picked_.data();
  }

  const TLayout& layout_;
  int color_;
  size_t bytes_;
  TSampleFormat format_;
  TRowFlattener flattener_;
  TRowFlattener reducer_;
  bool asStored_;
  std::vector<std::uint8_t> picked_, cmyk8_;
};

// A second handle on the same data at the same directory, for a second thread.
std::unique_ptr<TLibtiffFile> ReopenAt(const TLibtiffFile& file, int index, bool jpegAsRgb) {
  auto other = std::make_unique<TLibtiffFile>(file.Source());
  if (!other->get() || !TIFFSetDirectory(other->get(), tdir_t(index))) file.Raise();
  if (jpegAsRgb) TIFFSetField(other->get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  return other;
}

// Rows [first, end) through their own band reader and converter.
bool ConvertRows(TLibtiffFile& file, const TLayout& layout, TColor background, TPixelGraphic& image,
                 std::uint32_t first, std::uint32_t end, const std::function<bool(std::uint32_t)>& step) {
  TBandReader bands(file, layout);
  TRowConverter converter(layout, background);
  for (std::uint32_t y = first; y < end; ++y) {
    converter.Convert(bands.Row(y), image.ScanLine(int(y)));
    if (step(y)) return false;
  }
  return true;
}

// Files of two or more strips of one plane are decoded on two threads, each with its
// own libtiff handle and its own half of the strips: the rows come out the same.
void ReadSampleRows(TLibtiffFile& file, const TLayout& layout, int index, bool jpegAsRgb, TPixelGraphic& image) {
  const TColor background =
      AllocateFor(image, int(layout.width), int(layout.height), TRowConverter::OutputFormat(layout));
  TProgressScope progress(image);
  const std::uint32_t rowsPerStrip =
      std::min(Field<std::uint32_t>(file.get(), TIFFTAG_ROWSPERSTRIP, layout.height), layout.height);
  const bool oneChunkColumn = !layout.tiled && !(layout.planar == PLANARCONFIG_SEPARATE && layout.samples > 1);
  const std::uint32_t strips = rowsPerStrip ? (layout.height + rowsPerStrip - 1) / rowsPerStrip : 1;
  std::uint32_t split = layout.height;
  if (oneChunkColumn && strips >= 2 && std::int64_t(layout.width) * layout.height >= (1 << 20))
    split = strips / 2 * rowsPerStrip;
  std::atomic<bool> stop = false;
  std::exception_ptr failure;
  std::thread second;
  if (split < layout.height) {
    std::unique_ptr<TLibtiffFile> other = ReopenAt(file, index, jpegAsRgb);
    second = std::thread([&, other = std::move(other)] {
      try {
        ConvertRows(*other, layout, background, image, split, layout.height,
                    [&](std::uint32_t) { return stop.load(); });
      } catch (...) {
        failure = std::current_exception();
      }
    });
  }
  try {
    // Progress and Stop follow the first half; Stop ends the second too.
    ConvertRows(file, layout, background, image, 0, split, [&](std::uint32_t y) {
      if (!progress.Step(int(y), int(split))) return false;
      stop = true;
      return true;
    });
  } catch (...) {
    stop = true;
    if (second.joinable()) second.join();
    throw;
  }
  if (second.joinable()) second.join();
  if (failure) std::rethrow_exception(failure);
}

void ReadIndexed(TLibtiffFile& file, const TLayout& layout, TPixelGraphic& image) {
  TIFF* tif = file.get();
  const int bits = layout.bits;
  CheckImageSize(layout.width, layout.height, bits);
  image.Allocate(int(layout.width), int(layout.height), TPixelGraphic::BitCountToNum(bits));
  if (layout.photometric == PHOTOMETRIC_PALETTE) {
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red) file.Raise();
    const int count = 1 << bits;
    image.SetPaletteCount(count);
    // The high bytes, as the own reader takes them.
    for (int i = 0; i < count; ++i) image.SetPaletteColor(i, RGBColor(red[i] >> 8, green[i] >> 8, blue[i] >> 8));
  } else {
    image.SetPaletteIdent(bits == 1 ? pBlackWhite : pGray16);
  }
  // One-sample rows: the band reader handles whole bytes, so rows are read as bytes of
  // packed pixels through a layout of 8-bit samples over the packed width.
  TLayout packed = layout;
  packed.bits = 8;
  packed.width = std::uint32_t(PackedRowBytes(layout.width, bits));
  TBandReader bands(file, packed);
  const bool invert = layout.photometric == PHOTOMETRIC_MINISWHITE;
  const size_t rowBytes = packed.width;
  TProgressScope progress(image);
  for (std::uint32_t y = 0; y < layout.height; ++y) {
    const std::uint8_t* row = bands.Row(y);
    std::uint8_t* target = image.ScanLine(int(y));
    for (size_t i = 0; i < rowBytes; ++i) target[i] = invert ? std::uint8_t(~row[i]) : row[i];
    // The bits beyond the last pixel are cleared, as the own reader clears them.
    if (bits == 1 && (layout.width & 7)) target[rowBytes - 1] &= std::uint8_t(0xFF00 >> (layout.width & 7));
    if (bits == 4 && (layout.width & 1)) target[rowBytes - 1] &= 0xF0;
    if (progress.Step(int(y), int(layout.height))) break;
  }
}

// libtiff's RGBA interface: premultiplied colours, composited over the fill colour.
// False when the interface does not take the picture after all.
bool ReadThroughRgba(TLibtiffFile& file, const TLayout& layout, TPixelGraphic& image) {
  TIFF* tif = file.get();
  char message[1024] = {};
  TIFFRGBAImage rgba;
  if (!TIFFRGBAImageBegin(&rgba, tif, 0, message)) return false;
  struct TEnd {
    TIFFRGBAImage* image;
    ~TEnd() { TIFFRGBAImageEnd(image); }
  } end{&rgba};
  CheckImageSize(rgba.width, rgba.height, 32);
  const bool gray = layout.photometric == PHOTOMETRIC_MINISWHITE || layout.photometric == PHOTOMETRIC_MINISBLACK;
  const bool hasAlpha = rgba.alpha != 0;
  const TColor background =
      AllocateFor(image, int(rgba.width), int(rgba.height), TSampleFormat{gray ? (hasAlpha ? 2 : 1) : 3, 255});
  std::vector<std::uint32_t> raster(size_t(rgba.width) * rgba.height);
  // The rows as stored, as the own reader gives them: the upright load applies the
  // orientation tag once, for every TIFF.
  rgba.req_orientation = rgba.orientation;
  if (!TIFFRGBAImageGet(&rgba, raster.data(), rgba.width, rgba.height)) file.Raise();
  const int bg[3] = {GetRValue(background), GetGValue(background), GetBValue(background)};
  const int bgGray = (bg[0] + bg[1] + bg[2]) / 3;
  for (std::uint32_t y = 0; y < rgba.height; ++y) {
    const std::uint32_t* row = raster.data() + size_t(y) * rgba.width;
    std::uint8_t* target = image.ScanLine(int(y));
    for (std::uint32_t x = 0; x < rgba.width; ++x) {
      const std::uint32_t p = row[x];
      const int a = int(TIFFGetA(p));
      const int channel[3] = {int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p))};
      // c + bg x (1 - a), rounded: the colours are premultiplied.
      const auto over = [a](int c, int b) { return std::min(255, c + (b * (255 - a) + 127) / 255); };
      if (gray) target[x] = std::uint8_t(over(channel[0], bgGray));
      else
        for (int c = 0; c < 3; ++c) target[3 * x + 2 - c] = std::uint8_t(over(channel[c], bg[c]));
    }
  }
  return true;
}

// The file from the stream's position on; the position is kept.
std::shared_ptr<TTiffSource> SourceOf(TStream& stream) { return std::make_shared<TTiffSource>(stream); }

}  // namespace

bool ReadTiffThroughLibtiff(TStream& stream, TPixelGraphic& image, int index) {
  TLibtiffFile file(SourceOf(stream));
  TIFF* tif = file.get();
  if (!tif || index < 0 || !TIFFSetDirectory(tif, tdir_t(index))) return false;
  const TLayout layout(tif);
  if (!TIFFIsCODECConfigured(layout.compression)) return false;
  if (layout.width == 0 || layout.height == 0) kError.Raise(msgZeroSize);
  std::uint32_t profileBytes = 0;
  const std::uint8_t* profile = nullptr;
  if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &profileBytes, &profile) && profile && profileBytes <= kMaxIccProfileBytes)
    image.Metadata.IccProfile.assign(profile, profile + profileBytes);
  // JPEG-compressed YCbCr comes out of libjpeg as RGB.
  TLayout effective = layout;
  if (layout.compression == COMPRESSION_JPEG && layout.photometric == PHOTOMETRIC_YCBCR) {
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    effective.photometric = PHOTOMETRIC_RGB;
  }
  // Both counts are the header's own 16-bit numbers: a hostile pair would overflow their
  // product, and no picture has pixels this wide.
  const std::int64_t bitsPerPixel = std::int64_t(layout.bits) * layout.samples;
  if (bitsPerPixel > INT16_MAX) kError.Raise(msgUnexpectedEOF);
  const std::int64_t rowBytes = PackedRowBytes(layout.width, int(bitsPerPixel));
  if (!DeclaredSizePlausible(rowBytes, layout.height, file.Size(), kMaxPixelsPerTiffByte))
    kError.Raise(msgUnexpectedEOF);
  if (effective.SampleRows()) {
    CheckImageSize(layout.width, layout.height, 24);
    ReadSampleRows(file, effective, index, effective.photometric != layout.photometric, image);
    return true;
  }
  // Packed rows of tiles do not line up with whole bytes: those go through RGBA.
  if (effective.Indexed() && !(effective.tiled && effective.bits < 8)) {
    ReadIndexed(file, effective, image);
    return true;
  }
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message)) return false;
  return ReadThroughRgba(file, effective, image);
}

bool DescribeTiffThroughLibtiff(TStream& stream, int index, TImageInfo& info) {
  TLibtiffFile file(SourceOf(stream));
  TIFF* tif = file.get();
  if (!tif || index < 0 || !TIFFSetDirectory(tif, tdir_t(index))) return false;
  const TLayout layout(tif);
  info = TImageInfo{};
  info.ImageCount = 1;
  info.Width = int(std::min<std::uint32_t>(layout.width, INT32_MAX));
  info.Height = int(std::min<std::uint32_t>(layout.height, INT32_MAX));
  // Two 16-bit header counts: their product can pass an int.
  info.BitCount = int(std::min<std::int64_t>(std::int64_t(layout.bits) * layout.samples, INT32_MAX));
  info.ColorsText = info.BitCount > 23 ? "16.7 M" : PowerOfTwoText(info.BitCount);
  const TIFFCodec* codec = TIFFFindCODEC(layout.compression);
  info.InfoText = std::string(TIFFIsBigEndian(tif) ? "M, " : "I, ") + (codec ? codec->name : "?");
  static constexpr struct {
    std::uint16_t value;
    const char* name;
  } kPhotometric[] = {
      {PHOTOMETRIC_MINISWHITE, "WhiteIsZero"}, {PHOTOMETRIC_MINISBLACK, "BlackIsZero"}, {PHOTOMETRIC_RGB, "RGB"},
      {PHOTOMETRIC_PALETTE, "RGB Palette"},    {PHOTOMETRIC_SEPARATED, "CMYK"},         {PHOTOMETRIC_YCBCR, "YCbCr"},
      {PHOTOMETRIC_CIELAB, "CIE Lab"},         {PHOTOMETRIC_ICCLAB, "ICC Lab"}};
  for (const auto& p : kPhotometric)
    if (p.value == layout.photometric) info.InfoText += std::string(", ") + p.name;
  if (layout.tiled) info.InfoText += ", tiled";
  if (layout.planar == PLANARCONFIG_SEPARATE && layout.samples > 1) info.InfoText += ", planes";
  return true;
}

bool LibtiffReadsCompression(TStream& stream, int index) {
  TLibtiffFile file(SourceOf(stream));
  TIFF* tif = file.get();
  if (!tif || index < 0 || !TIFFSetDirectory(tif, tdir_t(index))) return false;
  return TIFFIsCODECConfigured(Field<std::uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE));
}

int TiffPageCount(TStream& stream) {
  TLibtiffFile file(SourceOf(stream));
  return file.get() ? int(TIFFNumberOfDirectories(file.get())) : 0;
}

}  // namespace lumora
