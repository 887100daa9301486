// The registry's icon reader: one directory entry of a Windows icon file, 1, 4 or 8
// bits per pixel, 8 to 64 pixels a side, as a 24-bit picture whose masked pixels take
// the transparent colour (white). Today's entries are read too: 32-bit pixels with
// alpha and PNG-compressed pictures (up to 256 pixels a side), composited over white.
#include "imaging/codecs/ico_codec.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <png.h>

#include "imaging/codecs/builtin_formats.h"
#include "imaging/codecs/flatten_rows.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/packed_rows.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

constexpr TCodecError kError = TCodecError::Of<EPGICOFileFormatReader>("");
constexpr TColor kIconTransparentColor = 0x00FFFFFF;
constexpr int kHeaderSize = 6;
constexpr int kEntrySize = 16;
constexpr int kInfoHeaderSize = 40;

struct TIconEntry {
  int dirWidth = 0, dirHeight = 0, dirBitCount = 0;
  std::uint32_t byteSize = 0, offset = 0;
};

// The bitmap of an entry as its information header describes it.
struct TIconBitmap {
  bool valid = false;     // a readable 40-byte header inside the entry
  int width = 0, height = 0, bitCount = 0;
  std::uint32_t compression = 0;
  int64_t tableBytes = 0, xorStride = 0, andStride = 0, layoutBytes = 0;
};

struct TIconFile {
  int type = 0;
  std::vector<TIconEntry> entries;
};

TIconFile ValidateIconFile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < size_t(kHeaderSize)) kError.Raise(msgNotAnIcon);
  const std::uint8_t* p = bytes.data();
  TIconFile file;
  const int reserved = GetLE16(p);
  file.type = GetLE16(p + 2);
  const int count = GetLE16(p + 4);
  if (reserved != 0 || (file.type != 1 && file.type != 2) || count < 1 ||
      int64_t(bytes.size()) < kHeaderSize + int64_t(kEntrySize) * count) {
    kError.Raise(msgNotAnIcon);
  }
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* e = p + kHeaderSize + kEntrySize * i;
    TIconEntry entry;
    entry.dirWidth = e[0] ? e[0] : 256;
    entry.dirHeight = e[1] ? e[1] : 256;
    entry.dirBitCount = GetLE16(e + 6);
    entry.byteSize = GetLE32(e + 8);
    entry.offset = GetLE32(e + 12);
    if (int64_t(entry.offset) + int64_t(entry.byteSize) > int64_t(bytes.size())) kError.Raise(msgNotAnIcon);
    file.entries.push_back(entry);
  }
  if (file.type != 1) kError.Raise(msgNotAnIcon);
  return file;
}

TIconBitmap DescribeBitmap(std::span<const std::uint8_t> bytes, const TIconEntry& entry) {
  TIconBitmap bmp;
  if (entry.byteSize < std::uint32_t(kInfoHeaderSize)) return bmp;
  const std::uint8_t* h = bytes.data() + entry.offset;
  if (GetLE32(h) != std::uint32_t(kInfoHeaderSize)) return bmp;
  bmp.valid = true;
  bmp.width = std::int32_t(GetLE32(h + 4));
  bmp.height = std::int32_t(GetLE32(h + 8)) / 2;
  bmp.bitCount = GetLE16(h + 14);
  bmp.compression = GetLE32(h + 16);
  if (bmp.bitCount <= 8) bmp.tableBytes = int64_t(4) << bmp.bitCount;
  if (bmp.width > 0 && bmp.height > 0 && bmp.bitCount > 0 && bmp.bitCount <= 32) {
    bmp.xorStride = RowStride(bmp.width, bmp.bitCount);
    bmp.andStride = RowStride(bmp.width, 1);
    bmp.layoutBytes = kInfoHeaderSize + bmp.tableBytes + (bmp.xorStride + bmp.andStride) * bmp.height;
  }
  return bmp;
}

// True for an entry this reader decodes: 8..64 pixels a side, 1, 4 or 8 bits, no
// compression, and header, colour table and both bitmaps inside the entry.
bool Decodable(const TIconBitmap& bmp, const TIconEntry& entry) {
  return bmp.valid && bmp.width >= 8 && bmp.width <= 64 && bmp.height >= 8 && bmp.height <= 64 &&
         (bmp.bitCount == 1 || bmp.bitCount == 4 || bmp.bitCount == 8) && bmp.compression == 0 &&
         bmp.layoutBytes <= int64_t(entry.byteSize);
}

constexpr int kMaxDirectSide = 256;
// PNG's deflate stream describes at most about this many pixels per byte (as the PNG
// reader counts).
constexpr std::int64_t kMaxPixelsPerPngByte = 8 * 1100;

bool IsPngEntry(std::span<const std::uint8_t> bytes, const TIconEntry& entry) {
  return entry.byteSize >= 8 && std::memcmp(bytes.data() + entry.offset, "\x89PNG\r\n\x1A\n", 8) == 0;
}

// A 32-bit entry: blue, green, red, alpha pixels, 1 to 256 pixels a side, uncompressed,
// with both bitmaps inside the entry.
bool DecodableWithAlpha(const TIconBitmap& bmp, const TIconEntry& entry) {
  return bmp.valid && bmp.width >= 1 && bmp.width <= kMaxDirectSide && bmp.height >= 1 &&
         bmp.height <= kMaxDirectSide && bmp.bitCount == 32 && bmp.compression == 0 &&
         bmp.layoutBytes <= int64_t(entry.byteSize);
}

enum class TEntryKind { Indexed, Alpha32, Png };

// The entry `index` of a file the reader decodes, with its bitmap; raises otherwise.
struct TDecodableEntry {
  TEntryKind kind = TEntryKind::Indexed;
  TIconEntry entry;
  TIconBitmap bmp;
  const std::uint8_t* table = nullptr;  // colour table, then the XOR rows, then the AND rows
  const std::uint8_t* XorBits() const { return table + bmp.tableBytes; }
  const std::uint8_t* AndBits() const { return XorBits() + bmp.xorStride * bmp.height; }
  // The AND bit of picture row y (top-down) and column x.
  bool Masked(int x, int y) const { return GetPackedIndex<1>(AndBits() + bmp.andStride * (bmp.height - 1 - y), x); }
};

TDecodableEntry DecodableEntry(std::span<const std::uint8_t> bytes, int index) {
  const TIconFile file = ValidateIconFile(bytes);
  if (index < 0 || index >= int(file.entries.size())) kError.Raise(msgIndexOutOfBounds);
  TDecodableEntry e;
  e.entry = file.entries[size_t(index)];
  if (IsPngEntry(bytes, e.entry)) {
    e.kind = TEntryKind::Png;
    return e;
  }
  e.bmp = DescribeBitmap(bytes, e.entry);
  if (DecodableWithAlpha(e.bmp, e.entry)) e.kind = TEntryKind::Alpha32;
  else if (!Decodable(e.bmp, e.entry)) kError.Raise(msgIndexOutOfBounds);
  e.table = bytes.data() + e.entry.offset + kInfoHeaderSize;
  return e;
}

// A picture of red, green, blue, alpha bytes, top row first.
struct TRgbaPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t Alpha(int x, int y) const { return pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3]; }
};

TRgbaPicture DecodePngEntry(std::span<const std::uint8_t> bytes, const TIconEntry& entry) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  const auto fail = [&png] {
    const std::string text = std::string("PNG: ") + png.message;
    png_image_free(&png);
    kError.RaiseText(text);
  };
  // The PNG stream ends itself; some icons declare an entry size short of its end, so the
  // stream may run on to the end of the file.
  const size_t available = bytes.size() - entry.offset;
  if (!png_image_begin_read_from_memory(&png, bytes.data() + entry.offset, available)) fail();
  TRgbaPicture picture;
  picture.width = int(png.width);
  picture.height = int(png.height);
  // The size is checked before anything is allocated for it.
  if (!ImageSizeAllowed(png.width, png.height, 32) ||
      !DeclaredSizePlausible(png.width, png.height, std::int64_t(available), kMaxPixelsPerPngByte)) {
    png_image_free(&png);
    CheckImageSize(png.width, png.height, 32);
    kError.Raise(msgIndexOutOfBounds);
  }
  png.format = PNG_FORMAT_RGBA;
  picture.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, picture.pixels.data(), 0, nullptr)) fail();
  return picture;
}

// A 32-bit entry's pixels; entries whose alpha is zero everywhere take it from the mask.
TRgbaPicture DecodeAlphaEntry(const TDecodableEntry& icon) {
  const TIconBitmap& bmp = icon.bmp;
  TRgbaPicture picture;
  picture.width = bmp.width;
  picture.height = bmp.height;
  picture.pixels.resize(size_t(bmp.width) * size_t(bmp.height) * 4);
  bool anyAlpha = false;
  for (int y = 0; y < bmp.height; ++y) {
    const std::uint8_t* src = icon.XorBits() + bmp.xorStride * (bmp.height - 1 - y);
    std::uint8_t* dst = picture.pixels.data() + size_t(y) * size_t(bmp.width) * 4;
    for (int x = 0; x < bmp.width; ++x) {
      dst[4 * x] = src[4 * x + 2];
      dst[4 * x + 1] = src[4 * x + 1];
      dst[4 * x + 2] = src[4 * x];
      dst[4 * x + 3] = src[4 * x + 3];
      anyAlpha |= src[4 * x + 3] != 0;
    }
  }
  if (!anyAlpha) {
    for (int y = 0; y < bmp.height; ++y)
      for (int x = 0; x < bmp.width; ++x)
        picture.pixels[(size_t(y) * size_t(bmp.width) + size_t(x)) * 4 + 3] = icon.Masked(x, y) ? 0 : 255;
  }
  return picture;
}

TRgbaPicture DecodeRgbaEntry(std::span<const std::uint8_t> bytes, const TDecodableEntry& icon) {
  return icon.kind == TEntryKind::Png ? DecodePngEntry(bytes, icon.entry) : DecodeAlphaEntry(icon);
}

// Colours of an entry for the information texts: the palette size, or 16.7M above 8 bits.
int64_t EntryColors(int bitCount) { return bitCount >= 1 && bitCount <= 8 ? int64_t(1) << bitCount : int64_t(1) << 24; }
std::string ColorsName(int64_t colors) { return colors > 256 ? "16.7M" : std::to_string(colors); }

class TICOReader : public TFileFormatReader {
 public:
  TICOReader() : TFileFormatReader("ico", "Windows Icon", kError, {.SingleImage = false}) { HasSignature = true; }

  // The mask-ignoring indexed mode exists but is off.
  bool IndexedMode = false;

  bool IsFormat(std::span<const std::uint8_t> header) const override {
    return header.size() >= 6 && GetLE16(header.data()) == 0 && GetLE16(header.data() + 2) == 1 &&
           GetLE16(header.data() + 4) != 0;
  }

 protected:
  void DecodeImage(TStream& stream, TPixelGraphic& image, int index) override {
    image.Transparent = true;
    image.TransparentColor = kIconTransparentColor;
    const std::vector<std::uint8_t> bytes = ReadRemaining(stream);
    const TDecodableEntry icon = DecodableEntry(bytes, index);
    if (icon.kind != TEntryKind::Indexed) {
      // Partly transparent pixels are composited over the transparent colour.
      const TRgbaPicture picture = DecodeRgbaEntry(bytes, icon);
      image.Allocate(picture.width, picture.height, 3);
      image.SetPaletteCount(0);
      const TRowFlattener flattener({4, 255}, kIconTransparentColor);
      for (int y = 0; y < picture.height; ++y)
        flattener.Row(picture.pixels.data() + size_t(y) * size_t(picture.width) * 4, image.ScanLine(y), picture.width);
      image.Changed();
      return;
    }
    const TIconBitmap& bmp = icon.bmp;
    const std::uint8_t* table = icon.table;
    const std::uint8_t* xorBits = icon.XorBits();
    const int entries = 1 << bmp.bitCount;
    std::vector<TColor> colors(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) colors[size_t(i)] = RGBColor(table[4 * i + 2], table[4 * i + 1], table[4 * i]);

    if (IndexedMode) {
      image.Allocate(bmp.width, bmp.height, TPixelGraphic::BitCountToNum(bmp.bitCount));
      image.Transparent = false;
      image.SetPaletteCount(entries);
      for (int i = 0; i < entries; ++i) image.SetPaletteColor(i, colors[size_t(i)]);
    } else {
      image.Allocate(bmp.width, bmp.height, 3);
      image.SetPaletteCount(0);
    }
    TProgressScope progress(image);
    for (int y = 0; y < bmp.height; ++y) {
      const int fileRow = bmp.height - 1 - y;  // the bitmaps are stored bottom-up
      const std::uint8_t* src = xorBits + bmp.xorStride * fileRow;
      std::uint8_t* dst = image.ScanLine(y);
      if (IndexedMode) {
        std::memcpy(dst, src, size_t(bmp.xorStride));
      } else {
        for (int x = 0; x < bmp.width; ++x) {
          const TColor c = icon.Masked(x, y) ? kIconTransparentColor : colors[PackedIndex(src, x, bmp.bitCount)];
          dst[3 * x] = std::uint8_t(GetBValue(c));
          dst[3 * x + 1] = std::uint8_t(GetGValue(c));
          dst[3 * x + 2] = std::uint8_t(GetRValue(c));
        }
      }
      if (progress.Step(y, bmp.height - 1)) break;
    }
    image.Changed();
  }

  void DescribeImage(TStream& stream, int, TImageInfo& info) override {
    const std::vector<std::uint8_t> bytes = ReadRemaining(stream);
    const TIconFile file = ValidateIconFile(bytes);
    info = TImageInfo{};
    info.ImageCount = int(file.entries.size());
    int minWidth = 0, maxWidth = 0;
    int64_t minColors = 0, maxColors = 0;
    for (size_t i = 0; i < file.entries.size(); ++i) {
      const TIconEntry& entry = file.entries[i];
      const TIconBitmap bmp = DescribeBitmap(bytes, entry);
      const int width = bmp.valid ? bmp.width : entry.dirWidth;
      const int height = bmp.valid ? bmp.height : entry.dirHeight;
      const int bitCount = bmp.valid ? bmp.bitCount : (entry.dirBitCount ? entry.dirBitCount : 32);
      const int64_t colors = EntryColors(bitCount);
      if (i == 0) {
        info.Width = width;
        info.Height = height;
        info.BitCount = bitCount;
        minWidth = maxWidth = width;
        minColors = maxColors = colors;
      }
      minWidth = std::min(minWidth, width);
      maxWidth = std::max(maxWidth, width);
      minColors = std::min(minColors, colors);
      maxColors = std::max(maxColors, colors);
    }
    if (file.entries.size() == 1) {
      info.ColorsText = ColorsName(EntryColors(info.BitCount));
    } else {
      info.InfoText = "Sizes " + std::to_string(minWidth) + ".." + std::to_string(maxWidth);
      info.ExtraText = "Colors " + ColorsName(minColors) + ".." + ColorsName(maxColors);
    }
  }
};

}  // namespace

TIconMask ReadIconMask(std::span<const std::uint8_t> bytes, int index) {
  const TDecodableEntry icon = DecodableEntry(bytes, index);
  TIconMask mask;
  if (icon.kind != TEntryKind::Indexed) {
    const TRgbaPicture picture = DecodeRgbaEntry(bytes, icon);
    mask.width = picture.width;
    mask.height = picture.height;
    mask.masked.resize(size_t(mask.width) * size_t(mask.height));
    for (int y = 0; y < mask.height; ++y)
      for (int x = 0; x < mask.width; ++x)
        mask.masked[size_t(y) * size_t(mask.width) + size_t(x)] = picture.Alpha(x, y) == 0;
    return mask;
  }
  mask.width = icon.bmp.width;
  mask.height = icon.bmp.height;
  mask.masked.resize(size_t(mask.width) * size_t(mask.height));
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) mask.masked[size_t(y) * size_t(mask.width) + size_t(x)] = icon.Masked(x, y);
  return mask;
}

void RegisterICOFormats(TReaderList& readers, TWriterList&) { readers.push_back(std::make_unique<TICOReader>()); }

}  // namespace lumora
