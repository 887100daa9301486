// PCX reader: 1 bit x 1 plane, 1 bit x 4 planes, 8 bits x 1 plane (trailing palette)
// and 8 bits x 3 planes, run-length coded line by line.
#include <cstring>
#include <vector>

#include "imaging/codecs/buffered_input.h"
#include "imaging/codecs/builtin_formats.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/packed_rows.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

// Prefix and error kind for every refusal in this reader; TInput gets it too, so short reads are
// raised under the same "PCX: " prefix.
constexpr TCodecError kError = TCodecError::Of<EPGPCXFileFormatReader>("PCX: ");
using TInput = TBufferedInput<>;

// The header fields the decoder needs. Width and height are already turned from the inclusive
// window corners into pixel counts, and palette16 holds 16 RGB triples.
struct TPCXHeader {
  int version = 0;
  int bitsPerPlane = 0;
  int planes = 0;
  int width = 0;
  int height = 0;
  int bytesPerLine = 0;
  std::uint8_t palette16[48] = {};
  int BitCount() const { return bitsPerPlane * planes; }
};

// Reads and checks the 128-byte header; every layout the reader cannot decode is
// "Unknown subformat", including lines too short for the picture's width.
TPCXHeader ReadHeader(TInput& in) {
  std::uint8_t h[128];
  in.Read(h, sizeof h);
  TPCXHeader header;
  header.version = h[1];
  header.bitsPerPlane = h[3];
  header.planes = h[65];
  // The window corners are inclusive, so xmin 0 and xmax 639 give 640. A corner pair that is
  // reversed gives zero or less, which is refused below.
  header.width = int(GetLE16(h + 8)) - int(GetLE16(h + 4)) + 1;
  header.height = int(GetLE16(h + 10)) - int(GetLE16(h + 6)) + 1;
  header.bytesPerLine = GetLE16(h + 66);
  std::memcpy(header.palette16, h + 16, 48);
  const int paletteInfo = GetLE16(h + 68);
  const int reserved = h[64];
  // Packs both counts into one number, so bits 8 with planes 3 becomes 0x83. The four accepted
  // values are the four layouts that ConvertLine handles.
  const int layout = header.bitsPerPlane * 16 + header.planes;
  const bool knownLayout = layout == 0x11 || layout == 0x14 || layout == 0x81 || layout == 0x83;
  if (paletteInfo != 1 || reserved != 0 || !knownLayout) kError.Raise(msgUnknownSubformat);
  if (header.width <= 0 || header.height <= 0) kError.Raise(msgUnknownSubformat);
  // Each plane's line must hold the whole width, so ConvertLine never reads past one plane into
  // the next.
  if (header.bytesPerLine < PackedRowBytes(header.width, header.bitsPerPlane)) kError.Raise(msgUnknownSubformat);
  return header;
}

class TPCXReader : public TFileFormatReader {
 public:
  TPCXReader() : TFileFormatReader("pcx", "Paintbrush", kError, {.ShownAsStored = true, .ProgressAroundRead = true}) {
    HasSignature = true;
  }

  // The only signature checked is the first byte, 0x0A.
  bool IsFormat(std::span<const std::uint8_t> header) const override { return HeaderStartsWith(header, "\x0A"); }

 protected:
  void DecodeImage(TStream& stream, TPixelGraphic& image, int) override {
    TInput in(stream, kError);
    const TPCXHeader header = ReadHeader(in);
    const int bitCount = header.BitCount();
    // All planes of one scan line are decoded as one block: with 3 planes of 320 bytes, 960 bytes
    // come from the run-length data for each row.
    const int lineBytes = header.planes * header.bytesPerLine;
    // One run pair gives at most 63 bytes of line data.
    if (!DeclaredSizePlausible(lineBytes, header.height, in.Remaining(), 32)) kError.Raise(msgUnexpectedEOF);
    // Refuses oversized pictures before anything is allocated.
    CheckImageSize(header.width, header.height, bitCount);

    std::vector<TColor> palette;
    // This must come before the rows are decoded, since it seeks to the end and back to the pixel
    // start.
    if (bitCount == 8) palette = ReadTrailingPalette(in);
    image.Allocate(header.width, header.height, TPixelGraphic::BitCountToNum(bitCount));
    if (bitCount == 1) {
      image.SetPaletteIdent(pBlackWhite);
    } else if (bitCount == 4 && header.version == 3) {
      image.SetPaletteIdent(pSys16);
    } else if (bitCount == 4) {
      SetPalette(image, header.palette16, 16);
    } else if (bitCount == 8) {
      image.SetPaletteCount(256);
      // ReadTrailingPalette always returns 256 entries, so every index here is valid.
      for (int i = 0; i < 256; ++i) image.SetPaletteColor(i, palette[size_t(i)]);
    }

    std::vector<std::uint8_t> line(static_cast<size_t>(lineBytes));
    for (int y = 0; y < header.height; ++y) {
      // Each line is decoded from a fresh start; a run that overflows one line does not carry into
      // the next.
      DecodeLine(in, line);
      ConvertLine(header, line.data(), image.ScanLine(y));
      // A true result stops decoding, and the rows below are left as Allocate made them.
      if (image.Progress(y, header.height)) break;
    }
  }

  void DescribeImage(TStream& stream, int, TImageInfo& info) override {
    TInput in(stream, kError);
    const TPCXHeader header = ReadHeader(in);
    info = TImageInfo{};
    info.BitCount = header.BitCount();
    info.Width = header.width;
    info.Height = header.height;
    switch (header.version) {
      case 0: info.InfoText = "Version 2.5 (0)"; break;
      case 2: info.InfoText = "Version 2.8 (2) with Palette"; break;
      case 3: info.InfoText = "Version 2.8 (3) without Palette"; break;
      case 5: info.InfoText = "Version 3.0 (5)"; break;
      default: break;
    }
    // 24 bits gets a fixed text; the 1, 4 and 8-bit counts are rendered by PowerOfTwoText.
    info.ColorsText = info.BitCount == 24 ? "16.7M" : PowerOfTwoText(info.BitCount);
  }

 private:
  static void SetPalette(TPixelGraphic& image, const std::uint8_t* rgb, int count) {
    image.SetPaletteCount(count);
    for (int i = 0; i < count; ++i) image.SetPaletteColor(i, RGBColor(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
  }

  // The 256 colours after the marker byte 12 that stands 769 bytes before the end.
  static std::vector<TColor> ReadTrailingPalette(TInput& in) {
    const std::int64_t pixelStart = in.Position();
    const std::int64_t end = pixelStart + in.Remaining();
    // The block is one marker byte plus 256 × 3 colour bytes, 769 in all. Data shorter than that
    // after the header is refused.
    if (end - 769 < pixelStart) kError.Raise(msgUnknownSubformat);
    in.Seek(end - 769);
    std::uint8_t block[769];
    in.Read(block, sizeof block);
    if (block[0] != 12) kError.Raise(msgUnknownSubformat);
    std::vector<TColor> palette(256);
    for (int i = 0; i < 256; ++i) palette[size_t(i)] = RGBColor(block[1 + 3 * i], block[2 + 3 * i], block[3 + 3 * i]);
    // Seeking back puts the stream at the first run-length byte. The palette block then lies
    // beyond the last line's data.
    in.Seek(pixelStart);
    return palette;
  }

  // One line of run-length data; a run that passes the line's end is cut there.
  static void DecodeLine(TInput& in, std::vector<std::uint8_t>& line) {
    std::uint8_t* out = line.data();
    const size_t size = line.size();
    size_t n = 0;
    while (n < size) {
      const std::uint8_t b = in.Byte();
      // A byte with both top bits set is a run: its low 6 bits give a count from 0 to 63 for the
      // next byte. So 0xC5 0x7F writes five 0x7F bytes, and 0xC0 only consumes its value byte.
      if (b >= 192) {
        const size_t count = std::min<size_t>(b & 63, size - n);
        const std::uint8_t value = in.Byte();
        std::memset(out + n, value, count);
        n += count;
      } else {
        out[n++] = b;
      }
    }
  }

  static void ConvertLine(const TPCXHeader& h, const std::uint8_t* line, std::uint8_t* row) {
    const int width = h.width;
    const int bpl = h.bytesPerLine;
    switch (h.BitCount()) {
      case 1: {
        const int bytes = int(PackedRowBytes(width, 1));
        std::memcpy(row, line, size_t(bytes));
        // The copy may carry bits beyond the last pixel; they are cleared here.
        ClearRowPadding(row, width, 1);
        break;
      }
      case 4: {
        const std::uint8_t* p0 = line;
        const std::uint8_t* p1 = line + bpl;
        const std::uint8_t* p2 = line + 2 * bpl;
        const std::uint8_t* p3 = line + 3 * bpl;
        std::memset(row, 0, size_t(PackedRowBytes(width, 4)));
        for (int x = 0; x < width; ++x) {
          // Plane 0 gives the lowest bit of the 4-bit index. Bits 1, 0, 1, 1 from planes 0 to 3
          // give 1 + 4 + 8 = 13.
          const std::uint32_t value = GetPackedIndex<1>(p0, x) | GetPackedIndex<1>(p1, x) << 1 |
                                      GetPackedIndex<1>(p2, x) << 2 | GetPackedIndex<1>(p3, x) << 3;
          SetPackedIndex<4>(row, x, value);
        }
        break;
      }
      // Only width bytes are copied; padding up to bytesPerLine is dropped.
      case 8: std::memcpy(row, line, size_t(width)); break;
      // Only layout 0x83 reaches this branch: three planes of red, green and blue, written out as
      // blue-green-red pixel triples.
      default: {
        const std::uint8_t* red = line;
        const std::uint8_t* green = line + bpl;
        const std::uint8_t* blue = line + 2 * bpl;
        for (int x = 0; x < width; ++x) {
          row[3 * x] = blue[x];
          row[3 * x + 1] = green[x];
          row[3 * x + 2] = red[x];
        }
      }
    }
  }
};

}  // namespace

// PCX is read only, so the writer list is left untouched.
void RegisterPCXFormats(TReaderList& readers, TWriterList&) { readers.push_back(std::make_unique<TPCXReader>()); }

}  // namespace lumora
