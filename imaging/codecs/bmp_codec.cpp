// The BMP entries of the format registry: readers "bmp", "dib", "rle" (signature "BM")
// and writers "bmp" (listed in the save filter) and "dib" (not listed). The decoding
// itself is in bmp_reader.cpp, the encoding in bmp_writer.cpp.
#include "imaging/codecs/bmp_format.h"
#include "imaging/codecs/builtin_formats.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

// The text for 1, 4, 8 and 16 bits is the colour count; every other bit count, such as 24 or 32,
// reads "16.7M".
const char* ColorsTextOf(int bitCount) {
  switch (bitCount) {
    case 1: return "2";
    case 4: return "16";
    case 8: return "256";
    case 16: return "64K";
    default: return "16.7M";
  }
}

class TBMPReader : public TFileFormatReader {
 public:
  explicit TBMPReader(std::string extension) : TFileFormatReader(std::move(extension), "Bitmap", bmp::kError) {
    HasSignature = true;
  }

  // A header is taken as BMP only when its first two bytes are "BM".
  bool IsFormat(std::span<const std::uint8_t> header) const override { return HeaderStartsWith(header, "BM"); }

 protected:
  void DecodeImage(TStream& stream, TPixelGraphic& image, int) override {
    // The pixel offset in bytes 10 to 13 of the file header counts from the start of the bitmap,
    // not from the stream's start. For example, a bitmap at stream position 100 with offset 54 has
    // its pixels at 154.
    const std::int64_t start = stream.Position();
    std::uint8_t fileHeader[bmp::kFileHeaderSize];
    if (!stream.ReadExact(fileHeader, sizeof fileHeader)) bmp::kError.Raise(msgUnexpectedEOF);
    // THeaderKind::Any lets the header's size field choose between the 12-byte OS/2 header and the
    // Windows sizes.
    bmp::ReadDIBInto(image, stream, bmp::THeaderKind::Any, start + GetLE32(fileHeader + 10));
  }

  // Only the headers are read. Width and height are copied as stored, so a top-down file reports a
  // negative height.
  void DescribeImage(TStream& stream, int, TImageInfo& info) override {
    std::uint8_t fileHeader[bmp::kFileHeaderSize];
    if (!stream.ReadExact(fileHeader, sizeof fileHeader)) bmp::kError.Raise(msgUnexpectedEOF);
    const bmp::TDIBHeader h = bmp::ReadDIBHeader(stream, bmp::THeaderKind::Any);
    info = TImageInfo{};
    info.Width = static_cast<int>(h.Width);
    info.Height = static_cast<int>(h.Height);
    info.BitCount = h.BitCount;
    info.ColorsText = ColorsTextOf(h.BitCount);
    info.ImageCount = 1;
    // A core header has no compression field, so nothing is added after "OS/2".
    if (h.Core) {
      info.InfoText = "OS/2";
      return;
    }
    info.InfoText = "Windows";
    // Bit-field files and any other compression add no text.
    switch (h.Compression) {
      case bmp::kCompressionRGB: info.InfoText += ", RGB"; break;
      case bmp::kCompressionRLE8: info.InfoText += ", RLE8"; break;
      case bmp::kCompressionRLE4: info.InfoText += ", RLE4"; break;
      default: break;
    }
    if (h.TopDown()) info.InfoText += ", Top-Down";
  }
};

class TBMPWriter : public TFileFormatWriter {
 public:
  TBMPWriter(std::string extension, bool show)
      : TFileFormatWriter(std::move(extension), "Bitmap", show, kAllColorRes, "TBMPFileFormatWriter") {}

  void WriteImage(TStream& stream, TPixelGraphic& image) override {
    // For a 256-entry table the offset is 14 + 40 + 4 × 256 = 1078.
    const std::uint32_t offset =
        bmp::kFileHeaderSize + bmp::kInfoHeaderSize + 4 * std::uint32_t(bmp::WrittenColorTableEntries(image));
    std::uint8_t header[bmp::kFileHeaderSize] = {'B', 'M'};
    // The whole file size goes at bytes 2 to 5; bytes 6 to 9 stay zero from the initializer.
    PutLE32(header + 2, offset + static_cast<std::uint32_t>(image.ImageByteSize()));
    PutLE32(header + 10, offset);
    stream.Write(header, sizeof header);
    image.WriteDIB(stream);
  }
};

}  // namespace

void RegisterBMPFormats(TReaderList& readers, TWriterList& writers) {
  // All three extensions get the same reader class, so they decode identically.
  for (const char* ext : {"bmp", "dib", "rle"}) readers.push_back(std::make_unique<TBMPReader>(ext));
  writers.push_back(std::make_unique<TBMPWriter>("bmp", true));
  // The "dib" writer is created with show set to false.
  writers.push_back(std::make_unique<TBMPWriter>("dib", false));
}

// These are new objects, separate from the ones in the registry lists.
std::unique_ptr<TFileFormatReader> MakeStandaloneBMPReader() { return std::make_unique<TBMPReader>("bmp"); }

std::unique_ptr<TFileFormatWriter> MakeStandaloneBMPWriter() { return std::make_unique<TBMPWriter>("bmp", true); }

}  // namespace lumora
