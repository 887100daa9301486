// The registry's GIF reader: image Index + 1 of a file at its own size, 1, 4 or 8 bits
// per pixel by the bits of the colour table it uses.
#include <cstring>
#include <memory>

#include "imaging/codecs/builtin_formats.h"
#include "imaging/codecs/gif_format.h"
#include "imaging/codecs/gif_lzw.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/packed_rows.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

// The file-level refusals carry no prefix; a damaged image names the format.
constexpr TCodecError kError = TCodecError::Of<EPGGIFFileFormatReader>("");
// The same error with a "GIF: " prefix, raised for faults inside an image once the file structure
// has been accepted.
constexpr TCodecError kDamaged = kError.WithPrefix("GIF: ");
// The most pixels one byte of LZW data can stand for (a 12-bit code of a 4096-long string).
constexpr int64_t kMaxPixelsPerCodeByte = 4096;

TGIFFileStructure Walk(const std::vector<std::uint8_t>& bytes) {
  TGIFWalkOptions options;
  options.skipUnknownExtensions = false;  // an unknown extension ends the file here
  TGIFFileStructure file;
  // A file whose structure cannot be walked is refused as not a GIF, before any image is looked
  // at.
  if (!WalkGIFFile(bytes.data(), bytes.size(), options, file)) kError.Raise(msgNotAProperGIF);
  return file;
}

const TGIFImageRecord& ImageAt(const TGIFFileStructure& file, int index) {
  // Index counts images in file order from 0; anything outside that range raises instead of
  // reading past the records.
  if (index < 0 || index >= int(file.images.size())) kError.Raise(msgIndexOutOfBounds);
  return file.images[size_t(index)];
}

int TableBits(const TGIFFileStructure& file, const TGIFImageRecord& image) {
  // A local colour table takes precedence over the global one for this image.
  return image.hasLocalTable ? image.localBits : file.globalBits;
}

class TGIFReader : public TFileFormatReader {
 public:
  TGIFReader() : TFileFormatReader("gif", "GIF", kError, {.SingleImage = false}) { HasSignature = true; }

  bool IsFormat(std::span<const std::uint8_t> header) const override { return HeaderStartsWith(header, "GIF"); }

 protected:
  void DecodeImage(TStream& stream, TPixelGraphic& image, int index) override {
    // The whole rest of the stream is read and walked again on each call; DescribeImage does the
    // same.
    const std::vector<std::uint8_t> bytes = ReadRemaining(stream);
    const TGIFFileStructure file = Walk(bytes);
    const TGIFImageRecord& record = ImageAt(file, index);
    if (record.width == 0 || record.height == 0) kDamaged.Raise(msgZeroSize);
    const std::vector<std::uint8_t> code = GIFImageCode(bytes.data(), bytes.size(), record);
    if (code.size() < 2) kDamaged.Raise(msgUnexpectedEOF);
    // Rejects a declared size the coded bytes cannot fill before anything is allocated: 10 bytes
    // of code can stand for at most 40960 pixels, so a 300 x 200 image with them is reported as
    // truncated.
    if (!DeclaredSizePlausible(record.width, record.height, int64_t(code.size()), kMaxPixelsPerCodeByte)) {
      kDamaged.Raise(msgUnexpectedEOF);
    }

    const int bits = TableBits(file, record);
    // Table bits pick the pixel depth: 1 bit gives 0 (1-bit pixels), 2 to 4 give 1 (4-bit), 5 to 8
    // give 2 (8-bit); e.g. a 3-bit table gives 8 palette entries in 4-bit pixels.
    const int bitCountNum = bits <= 1 ? 0 : bits <= 4 ? 1 : 2;
    const std::uint8_t* table = record.hasLocalTable ? bytes.data() + record.localTablePos : file.globalTable;
    const int entries = 1 << bits;
    image.Allocate(record.width, record.height, bitCountNum);
    image.SetPaletteCount(entries);
    for (int i = 0; i < entries; ++i) {
      image.SetPaletteColor(i, RGBColor(table[3 * i], table[3 * i + 1], table[3 * i + 2]));
    }

    TProgressScope progress(image);
    const int maxStep = record.height - 1;
    TGIFLZWTarget target;
    target.width = record.width;
    target.height = record.height;
    target.interlaced = record.interlaced;
    // The decoder calls this as rows complete; Step returning true means stop, so the callback
    // then returns false to end decoding.
    target.onRow = [&](int rowsDone, int) { return !progress.Step(rowsDone, maxStep); };
    std::unique_ptr<std::uint8_t[]> indices;
    // 8-bit pixels are written straight into the scan lines; rows after ScanLine(0) lie at lower
    // addresses, hence the negative stride.
    if (bitCountNum == 2) {
      target.row0 = image.ScanLine(0);
      target.stride = -std::ptrdiff_t(image.RowStride());
    } else {
      // 1- and 4-bit pixels are first decoded one byte each into a zeroed buffer, so rows the
      // decoder never reaches read as index 0.
      indices.reset(new std::uint8_t[size_t(record.width) * size_t(record.height)]());
      target.row0 = indices.get();
      target.stride = record.width;
    }
    const TGIFLZWOutcome outcome = DecodeGIFLZW(code.data(), code.size(), target);
    // Packing runs before the outcome is checked, so whatever was decoded reaches the picture.
    if (indices) PackRows(image, indices.get(), bitCountNum);
    if (outcome.result == TGIFLZWResult::BadCodeSize) kDamaged.Raise(msgInvalid, {"LZW code size"});
    // Only an image with no pixels at all is refused; a partly decoded one is kept, as is one the
    // progress callback stopped.
    if (outcome.pixelsWritten == 0 && outcome.result != TGIFLZWResult::Aborted) {
      kDamaged.Raise(msgInvalid, {"Image data"});
    }
    image.Changed();
  }

  void DescribeImage(TStream& stream, int index, TImageInfo& info) override {
    const std::vector<std::uint8_t> bytes = ReadRemaining(stream);
    const TGIFFileStructure file = Walk(bytes);
    const TGIFImageRecord& record = ImageAt(file, index);
    info = TImageInfo{};
    info.Width = record.width;
    info.Height = record.height;
    // The bit count reported is that of the colour table this image uses, and the colours text is
    // that table's entry count.
    info.BitCount = TableBits(file, record);
    info.ColorsText = std::to_string(1 << info.BitCount);
    info.ImageCount = int(file.images.size());
    info.InfoText = file.versionByte == '7' ? "87a" : "89a";
    // Interlacing is reported for the file as a whole, not for the image at Index.
    info.ExtraText = file.anyInterlaced ? "Interlaced" : "Non-interlaced";
  }

 private:
  // Packs one index per byte into 1- or 4-bit rows; an index the format cannot hold
  // becomes 0 (it would read as palette entry 0 anyway).
  static void PackRows(TPixelGraphic& image, const std::uint8_t* indices, int bitCountNum) {
    const int w = image.Width();
    for (int y = 0; y < image.Height(); ++y) {
      const std::uint8_t* src = indices + size_t(y) * size_t(w);
      std::uint8_t* row = image.ScanLine(y);
      // The whole row, padding included, is cleared before the indices are packed into it.
      std::memset(row, 0, size_t(image.RowStride()));
      if (bitCountNum == 0) {
        for (int x = 0; x < w; ++x) SetPackedIndex<1>(row, x, src[x]);
      } else {
        for (int x = 0; x < w; ++x) SetPackedIndex<4>(row, x, src[x] < 16 ? src[x] : 0);
      }
    }
  }
};

}  // namespace

// Only a reader is registered; the writer list is left untouched.
void RegisterGIFFormats(TReaderList& readers, TWriterList&) { readers.push_back(std::make_unique<TGIFReader>()); }

}  // namespace lumora
