// TIFF reader: baseline strip files in either byte order, uncompressed or PackBits,
// bilevel, gray, palette, RGB (3 or 4 samples) and CMYK at 8 bits per sample.
// Every offset and count is bounded by the file; a looping directory chain ends.
#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "formats/byte_source.h"
#include "formats/ifd_reader.h"
#include "imaging/codecs/buffered_input.h"
#include "imaging/codecs/builtin_formats.h"
#include "imaging/codecs/rgb_rows.h"
#include "imaging/codecs/tiff_format.h"
#include "imaging/codecs/tiff_libtiff_reader.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/color_management.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/packed_rows.h"
#include "imaging/core/size_limits.h"
#include "imaging/core/stream.h"
#include "imaging/core/warnings.h"

namespace lumora {
namespace {

// Every failure raised through this error carries the "TIFF: " prefix and the
// EPGTIFFileFormatReader type; RefusedHere and DescribeImage catch exactly that type to decide
// when libtiff takes over.
constexpr TCodecError kError = TCodecError::Of<EPGTIFFileFormatReader>("TIFF: ");
using TInput = TBufferedInput<4096>;

// One directory's values, with the TIFF 6.0 defaults for absent tags.
struct TTiffDirectory {
  bool bigEndian = false;
  // Stays 1 unless image counting is on, because DirectoryChain then returns only the first
  // directory.
  int imageCount = 1;
  std::uint32_t width = 0, height = 0;
  std::uint32_t compression = kTiffCompressionNone;
  std::uint32_t photometric = 0;
  std::uint32_t samplesPerPixel = 1;
  std::uint32_t rowsPerStrip = 0;  // resolved: 1..height (or the height itself)
  std::uint32_t planar = 1;
  std::vector<std::uint32_t> bitsPerSample;
  std::vector<std::uint32_t> stripOffsets;
  std::vector<std::uint32_t> colorMap;
  std::vector<std::uint8_t> iccProfile;
  bool rowsPerStripGiven = false;
  // The raw tag value; 0 both when the tag is absent and when it holds 0, and ReadDirectory treats
  // both the same.
  std::uint32_t rowsPerStripValue = 0;

  // Only the first sample's depth; ReadDirectory has already checked that the vector has one entry
  // per sample, so this is 0 only before that check.
  int BitsPerSample() const { return bitsPerSample.empty() ? 0 : int(bitsPerSample[0]); }
  // Summed in 64 bits and clamped, so a directory that lists many large depths still yields an
  // int, for example INT32_MAX instead of a wrapped negative.
  int BitCountSum() const {
    std::int64_t sum = 0;
    for (std::uint32_t b : bitsPerSample) sum += b;
    return int(std::min<std::int64_t>(sum, INT32_MAX));
  }
};

// The TIFF data with offsets relative to its start: the directories are read through
// the IFD reader, the strips through the buffered input.
class TTiffFile final : public TByteSource {
 public:
  // in_ is declared before start_ and size_, so it is built first and can supply the position and
  // remaining length they are taken from; reordering the members would read an unbuilt input.
  explicit TTiffFile(TStream& stream) : in_(stream, kError), start_(in_.Position()), size_(in_.Remaining()) {}

  TInput& Input() { return in_; }
  std::uint64_t Size() const override { return std::uint64_t(size_); }
  // Reads what lies inside the data; a stream shorter than its size raises "Unexpected end of file".
  std::size_t ReadAt(std::uint64_t position, std::span<std::uint8_t> out) const override {
    // Reads at or past the end return 0 bytes; otherwise the request is cut to what remains, e.g.
    // 10 bytes asked at Size()-4 returns 4.
    if (position >= Size()) return 0;
    const std::size_t n = std::size_t(std::min<std::uint64_t>(out.size(), Size() - position));
    in_.Seek(start_ + std::int64_t(position));
    in_.Read(out.data(), n);
    return n;
  }

  // Written as count <= size_ - offset rather than offset + count <= size_, so huge offsets or
  // counts cannot overflow the sum.
  bool Fits(std::int64_t offset, std::int64_t count) const {
    return offset >= 0 && count >= 0 && offset <= size_ && count <= size_ - offset;
  }
  void SeekTo(std::int64_t offset) { in_.Seek(start_ + offset); }

 private:
  // Mutable because ReadAt is const in the byte-source interface but still has to seek and read.
  mutable TInput in_;
  std::int64_t start_;
  std::int64_t size_;
};

// The values of an entry of type BYTE, SHORT or LONG: in the entry itself when they
// fit into its 4 bytes, else at the offset it holds.
std::vector<std::uint32_t> EntryValues(const tiff::TIfdReader& ifd, const tiff::TIfdEntry& e) {
  // Only BYTE, SHORT and LONG are taken; any other type is refused with its type number.
  if (!tiff::TIfdReader::IsUnsigned(e.Type)) kError.Raise(msgUnsupportedFieldTypeNumber, {std::to_string(e.Type)});
  std::optional<std::vector<std::uint32_t>> values = ifd.UnsignedValues(e);
  if (!values) kError.Raise(msgUnexpectedEOF);
  return std::move(*values);
}

std::uint32_t EntryValue(const tiff::TIfdReader& ifd, const tiff::TIfdEntry& e) {
  const std::vector<std::uint32_t> values = EntryValues(ifd, e);
  // An entry with no values reads as 0, which for width or height leads to the zero-size error
  // later.
  return values.empty() ? 0 : values[0];
}

// The offsets of the directories: only the first unless counting is on; a chain that
// loops ends at the repeat, one that leaves the file falls back to one image.
std::vector<std::uint32_t> DirectoryChain(const tiff::TIfdReader& ifd, std::uint32_t first,
                                          const TCodecSettings& settings) {
  std::vector<std::uint32_t> chain{first};
  if (!settings.TIFFCountImages) return chain;
  std::set<std::uint32_t> seen{first};
  std::uint32_t current = first;
  // The cap is at least 1 even when the setting is 0 or negative. Each pass reads the current
  // directory only to find its successor.
  while (int(chain.size()) < std::max(1, settings.TIFFMaxImages)) {
    const std::optional<tiff::TIfd> directory = ifd.ReadIfd(current);
    // An unreadable directory or one with no next-link field drops the whole count back to the
    // first image.
    if (!directory || !directory->Next) return {first};
    const std::uint32_t offset = *directory->Next;
    // A next offset of 0 ends the chain normally. An offset already visited ends it too, so A→B→A
    // yields {A, B}.
    if (offset == 0 || !seen.insert(offset).second) break;
    chain.push_back(offset);
    current = offset;
  }
  return chain;
}

// Decides which sample layouts this reader decodes itself. Grey (0, 1) and palette (3) need one
// sample of 1, 4 or 8 bits. RGB (2) needs 3 or 4 samples and CMYK (5) exactly 4, all of 8 bits.
bool Accepted(const TTiffDirectory& d) {
  const auto allEight = [&] {
    return std::all_of(d.bitsPerSample.begin(), d.bitsPerSample.end(), [](std::uint32_t b) { return b == 8; });
  };
  switch (d.photometric) {
    case 0: case 1: case 3: {
      const int b = d.BitsPerSample();
      return d.samplesPerPixel == 1 && (b == 1 || b == 4 || b == 8);
    }
    case 2: return (d.samplesPerPixel == 3 || d.samplesPerPixel == 4) && allEight();
    case 5: return d.samplesPerPixel == 4 && allEight();
    default: return false;
  }
}

TTiffDirectory ReadDirectory(TTiffFile& file, int index) {
  // The header is parsed again on every call, with offsets relative to the data start, so the
  // reader works at any stream position.
  const std::optional<tiff::TTiffHeader> header = tiff::TIfdReader::ReadHeader(file, 0, file.Size());
  if (!header) kError.Raise(msgNotAFile, {"TIF"});
  const tiff::TIfdReader ifd(file, 0, file.Size(), header->Order);

  TTiffDirectory d;
  d.bigEndian = header->Order == tiff::TByteOrder::Motorola;
  // The image count, and therefore which indices are valid, depends on the codec settings at the
  // moment of reading.
  const std::vector<std::uint32_t> chain = DirectoryChain(ifd, header->FirstIfd, CodecSettings());
  d.imageCount = int(chain.size());
  if (index < 0 || index >= d.imageCount) kError.Raise(msgInvalid, {"Index"});
  const std::optional<tiff::TIfd> directory = ifd.ReadIfd(chain[size_t(index)]);
  if (!directory || !directory->Complete()) kError.Raise(msgUnexpectedEOF);

  bool bitsGiven = false;
  for (const tiff::TIfdEntry& e : directory->Entries) {
    switch (e.Tag) {
      case tagImageWidth: d.width = EntryValue(ifd, e); break;
      case tagImageLength: d.height = EntryValue(ifd, e); break;
      case tagBitsPerSample: d.bitsPerSample = EntryValues(ifd, e); bitsGiven = true; break;
      case tagCompression: d.compression = EntryValue(ifd, e); break;
      case tagPhotometric: d.photometric = EntryValue(ifd, e); break;
      case tagStripOffsets: d.stripOffsets = EntryValues(ifd, e); break;
      case tagSamplesPerPixel: d.samplesPerPixel = EntryValue(ifd, e); break;
      case tagRowsPerStrip:
        d.rowsPerStripValue = EntryValue(ifd, e);
        d.rowsPerStripGiven = true;
        break;
      case tagPlanarConfiguration: d.planar = EntryValue(ifd, e); break;
      case tagColorMap: d.colorMap = EntryValues(ifd, e); break;
      case tagIccProfile:
        // An ICC profile longer than kMaxIccProfileBytes is cut to that length, not refused.
        d.iccProfile = ifd.ValueBytes(e, std::size_t(std::min<std::uint64_t>(ifd.ValueSize(e), kMaxIccProfileBytes)));
        break;
      case tagNewSubfileType:
      case tagStripByteCounts: EntryValues(ifd, e); break;  // read and bounded, not needed
      default: break;
    }
  }
  // Without BitsPerSample, each sample defaults to 1 bit, for at most 4 samples. Three samples
  // then give {1,1,1}, which Accepted refuses for RGB.
  if (!bitsGiven) d.bitsPerSample.assign(std::min<std::uint32_t>(d.samplesPerPixel, 4), 1);

  if (d.planar > 1) kError.Raise(msgInvalid, {"PlanarConfiguration"});
  if (d.samplesPerPixel != 1 && d.samplesPerPixel != 3 && d.samplesPerPixel != 4) kError.Raise(msgInvalidSamplesPerPixel);
  // This check also guarantees that BitsPerSample() reads the only entry for one-sample images.
  if (d.bitsPerSample.size() != d.samplesPerPixel) kError.Raise(msgInvalidSamplesPerPixelCount);
  if (!Accepted(d)) kError.Raise(msgInvalidSamplesPerPixel);
  // No RowsPerStrip (or 0) means one strip for the whole image; a value beyond the
  // height (2^32-1 is common) means the same.
  if (d.rowsPerStripValue == 0) {
    // A whole-image strip is accepted only when exactly one strip offset exists.
    if (d.stripOffsets.size() != 1) kError.Raise(msgInvalidRowsPerStrip);
    d.rowsPerStrip = d.height;
  } else {
    d.rowsPerStrip = std::min(d.rowsPerStripValue, d.height);
  }
  return d;
}

// Only uncompressed and PackBits return. Every other value raises the reader's error, which
// RefusedHere turns into a handoff to libtiff.
void CheckCompression(std::uint32_t compression) {
  switch (compression) {
    case kTiffCompressionNone:
    case kTiffCompressionPackBits: return;
    case 2: kError.Raise(msgUnsupportedCompressionOf, {"CCITT 1D"});
    case 3: kError.Raise(msgUnsupportedCompressionOf, {"Group 3 Fax"});
    case 4: kError.Raise(msgUnsupportedCompressionOf, {"Group 4 Fax"});
    case 5: kError.Raise(msgUnsupportedCompressionOf, {"LZW"});
    case 6: kError.Raise(msgUnsupportedCompressionOf, {"JPEG"});
    default: kError.Raise(msgUnsupportedCompressionOf, {std::to_string(compression)});
  }
}

// One PackBits row; a packet that would overflow the row is refused.
void UnpackBitsRow(TInput& in, std::uint8_t* out, size_t rowBytes, int y) {
  size_t n = 0;
  while (n < rowBytes) {
    // The header byte is signed. For example, 3 means copy the next 4 bytes, and -2 (0xFE) means
    // repeat the next byte 3 times. The value -128 is a no-op packet and is skipped.
    const int c = static_cast<std::int8_t>(in.Byte());
    if (c == -128) continue;
    const size_t count = c >= 0 ? size_t(c) + 1 : size_t(1 - c);
    // n is always below rowBytes here, so the subtraction cannot wrap. A run of 5 with only 3
    // bytes left in the row raises the error with the row number.
    if (count > rowBytes - n) {
      kError.WithPrefix("TIFF (PackBits): ").Raise(msgInvalidRowByteCount, {std::to_string(y)});
    }
    if (c >= 0) in.Read(out + n, count);
    else std::memset(out + n, in.Byte(), count);
    n += count;
  }
}

// Converts one file row into image row `out` (BGR for colour).
void ConvertRow(const TTiffDirectory& d, int width, const std::uint8_t* in, std::uint8_t* out) {
  const bool whiteIsZero = d.photometric == 0;
  const size_t w = size_t(width);
  if (d.samplesPerPixel == 1) {
    const int bits = d.BitsPerSample();
    const auto bytes = size_t(PackedRowBytes(width, bits));
    if (whiteIsZero) {
      // For white-is-zero, every packed byte is inverted, so a grey or black-white palette shows 0
      // as white.
      for (size_t i = 0; i < bytes; ++i) out[i] = std::uint8_t(~in[i]);
    } else {
      std::memcpy(out, in, bytes);
    }
    // Clears the bits past the last pixel, so padding never carries file or inverted data.
    ClearRowPadding(out, width, bits);
    return;
  }
  if (d.samplesPerPixel == 3) {
    for (size_t x = 0; x < w; ++x) {
      // RGB becomes BGR by swapping the first and third samples.
      out[3 * x] = in[3 * x + 2];
      out[3 * x + 1] = in[3 * x + 1];
      out[3 * x + 2] = in[3 * x];
    }
    return;
  }
  if (d.photometric == 5) {
    for (size_t x = 0; x < w; ++x) {
      const int c = in[4 * x], m = in[4 * x + 1], yl = in[4 * x + 2], k = in[4 * x + 3];
      // Each channel is 255 minus its ink and black, floored at 0. For example, C=0, M=0, Y=100,
      // K=50 gives B=105, G=205, R=205.
      out[3 * x] = std::uint8_t(std::max(255 - yl - k, 0));
      out[3 * x + 1] = std::uint8_t(std::max(255 - m - k, 0));
      out[3 * x + 2] = std::uint8_t(std::max(255 - c - k, 0));
    }
    return;
  }
  // The only remaining layout is four-sample RGB; the fourth sample is dropped.
  for (size_t x = 0; x < w; ++x) {
    out[3 * x] = in[4 * x + 2];
    out[3 * x + 1] = in[4 * x + 1];
    out[3 * x + 2] = in[4 * x];
  }
}

void SetPalette(TPixelGraphic& image, const TTiffDirectory& d) {
  const int bits = d.BitsPerSample();
  if (bits == 1) {
    image.SetPaletteIdent(pBlackWhite);
    return;
  }
  if (d.photometric != 3) {
    // Grey of 4 or 8 bits maps to a 16- or 256-level grey palette; white-is-zero was already
    // inverted in ConvertRow.
    image.SetPaletteIdent(bits == 4 ? pGray16 : pGray256);
    return;
  }
  // ColorMap holds all red entries, then all green, then all blue, each run a third of the vector
  // long.
  const size_t third = d.colorMap.size() / 3;
  if (third == 0) kError.Raise(msgInvalid, {"ColorMap"});
  // The palette gets no more entries than the depth can index: a 4-bit image with a 256-entry map
  // uses 16.
  const int count = int(std::min<size_t>(third, size_t(1) << bits));
  image.SetPaletteCount(count);
  for (int i = 0; i < count; ++i) {
    const size_t k = size_t(i);
    // Only the high byte of each 16-bit entry is kept, so 0xFFFF becomes 255 and 0x80FF becomes
    // 128.
    image.SetPaletteColor(i, RGBColor(int(d.colorMap[k] >> 8), int(d.colorMap[third + k] >> 8),
                                      int(d.colorMap[2 * third + k] >> 8)));
  }
}

// True when this reader refuses directory `index` of the data at the stream's position
// for its layout, samples or compression; those files go to libtiff. The position is kept.
bool RefusedHere(TStream& stream, int index) {
  // The position is restored even after an error, so DecodeImage can read again from the same
  // start.
  const std::int64_t start = stream.Position();
  bool refused = false;
  try {
    TTiffFile file(stream);
    CheckCompression(ReadDirectory(file, index).compression);
  } catch (const EPGTIFFileFormatReader&) {
    refused = true;
  }
  stream.SetPosition(start);
  return refused;
}

class TTIFFReader : public TFileFormatReader {
 public:
  explicit TTIFFReader(std::string extension)
      : TFileFormatReader(std::move(extension), "Tagged Image File Format", kError, {.SingleImage = false}) {
    HasSignature = true;
  }

  bool IsFormat(std::span<const std::uint8_t> header) const override {
    // Little-endian files start "II" and big-endian files "MM", each followed by 42 in that byte
    // order.
    return HeaderStartsWith(header, {"II\x2A\0", 4}) || HeaderStartsWith(header, {"MM\0\x2A", 4});
  }

 protected:
  void DecodeImage(TStream& stream, TPixelGraphic& image, int index) override {
    // If libtiff cannot read a refused file either, decoding continues here so that the own reader
    // raises its own, more specific error.
    if (RefusedHere(stream, index) && ReadTiffThroughLibtiff(stream, image, index)) return;
    TTiffFile file(stream);
    TTiffDirectory d = ReadDirectory(file, index);
    CheckCompression(d.compression);
    if (d.width == 0 || d.height == 0) kError.Raise(msgZeroSize);

    // Ceiling division: height 100 with 30 rows per strip needs 4 strips. rowsPerStrip is nonzero
    // here because height is.
    const std::int64_t strips = (std::int64_t(d.height) + d.rowsPerStrip - 1) / d.rowsPerStrip;
    if (strips != std::int64_t(d.stripOffsets.size())) {
      // A mismatch is forgiven only for a single offset when the warning is accepted; the image is
      // then read as one strip.
      if (d.stripOffsets.size() != 1 ||
          !ResolveWarning(image.ReadWarningAction, PGMessage(msgTIFFWarningCaption), PGMessage(msgStripCountMismatch))) {
        kError.Raise(msgStripCountMismatch);
      }
      d.rowsPerStrip = d.height;
    }

    // Colour images are always stored at 24 bits; one-sample images keep 1, 4 or 8.
    const int bitCount = d.samplesPerPixel == 1 ? d.BitsPerSample() : 24;
    CheckImageSize(d.width, d.height, bitCount);
    // The file row is sized from all samples, so four-sample RGB and CMYK rows are longer than the
    // 24-bit image row.
    const std::int64_t rowBytes = PackedRowBytes(d.width, d.BitsPerSample() * d.samplesPerPixel);
    // Uncompressed rows need their bytes in the file; a PackBits packet of two bytes
    // gives at most 128.
    const std::int64_t perByte = d.compression == kTiffCompressionNone ? 1 : 64;
    // Runs before any allocation, so a header that claims a huge picture in a tiny file fails as
    // end-of-file.
    if (!DeclaredSizePlausible(rowBytes, d.height, file.Size(), perByte)) file.Input().RaiseEOF();

    const int width = int(d.width), height = int(d.height);
    image.Allocate(width, height, TPixelGraphic::BitCountToNum(bitCount));
    SetPalette(image, d);
    image.Metadata.IccProfile = std::move(d.iccProfile);

    std::vector<std::uint8_t> row(static_cast<size_t>(rowBytes));
    TInput& in = file.Input();
    TProgressScope progress(image);
    for (int y = 0; y < height; ++y) {
      // A seek happens only at each strip's first row. Within a strip, rows are read back to back
      // from the input.
      if (std::uint32_t(y) % d.rowsPerStrip == 0) {
        const std::uint32_t offset = d.stripOffsets[std::uint32_t(y) / d.rowsPerStrip];
        // Only the start offset is checked; a strip running past the end fails in the read itself.
        if (!file.Fits(offset, 1)) in.RaiseEOF();
        file.SeekTo(offset);
      }
      std::uint8_t* target = image.ScanLine(y);
      // Only here does the file row, 3 bytes per pixel, match the image row, so no staging buffer
      // is needed.
      if (d.compression == kTiffCompressionNone && d.samplesPerPixel == 3) {
        // RGB rows go straight into the image row and are turned into BGR there.
        in.Read(target, row.size());
        SwapRedBlue(target, size_t(width));
      } else {
        if (d.compression == kTiffCompressionNone) in.Read(row.data(), row.size());
        else UnpackBitsRow(in, row.data(), row.size(), y);
        ConvertRow(d, width, row.data(), target);
      }
      // When progress asks to stop, the remaining rows stay as allocated.
      if (progress.Step(y, height)) break;
    }
  }

  // Directories this reader cannot describe are described by libtiff; compressions that
  // libtiff reads are no longer called unsupported; several pages are counted.
  void DescribeImage(TStream& stream, int index, TImageInfo& info) override {
    // The page count comes from libtiff before any describing, and the position is restored for
    // each later reader.
    const std::int64_t start = stream.Position();
    const int pages = TiffPageCount(stream);
    try {
      DescribeOwn(stream, index, info);
      stream.SetPosition(start);
      // The unsupported-compression note is dropped when libtiff has a codec for that compression.
      if (!info.ExtraText.empty() && LibtiffReadsCompression(stream, index)) info.ExtraText.clear();
    } catch (const EPGTIFFileFormatReader&) {
      stream.SetPosition(start);
      // The own reader's error is rethrown unchanged when libtiff cannot describe the file either.
      if (!DescribeTiffThroughLibtiff(stream, index, info)) throw;
    }
    if (pages > 1) info.InfoText += ", " + std::to_string(pages) + " pages";
  }

  void DescribeOwn(TStream& stream, int index, TImageInfo& info) {
    TTiffFile file(stream);
    const TTiffDirectory d = ReadDirectory(file, index);
    info = TImageInfo{};
    info.ImageCount = d.imageCount;
    info.InfoText = d.bigEndian ? "M, " : "I, ";
    switch (d.compression) {
      case 1: info.InfoText += "Uncompr."; break;
      case 2: info.InfoText += "CCITT 1D"; break;
      case 3: info.InfoText += "Group 3 F."; break;
      case 4: info.InfoText += "Group 4 F."; break;
      case 5: info.InfoText += "LZW"; break;
      case 6: info.InfoText += "JPEG"; break;
      case kTiffCompressionPackBits: info.InfoText += "PackBits"; break;
      default: break;
    }
    switch (d.photometric) {
      case 0: info.InfoText += ", WhiteIsZero"; break;
      case 1: info.InfoText += ", BlackIsZero"; break;
      case 2: info.InfoText += ", RGB"; break;
      case 3: info.InfoText += ", RGB Palette"; break;
      case 5: info.InfoText += ", CMYK"; break;
      // An unknown photometric raises here, which DescribeImage answers by asking libtiff.
      default: kError.Raise(msgUnsupportedPhotometric, {std::to_string(d.photometric)});
    }
    // Compressions 2 to 6 are named but not decoded here, so they get the note.
    if (d.compression >= 2 && d.compression <= 6) info.ExtraText = "(Unsupported compression)";
    info.Width = int(std::min<std::uint32_t>(d.width, INT32_MAX));
    info.Height = int(std::min<std::uint32_t>(d.height, INT32_MAX));
    info.BitCount = d.BitCountSum();
    // Anything above 23 bits is shown as 16.7 M; smaller counts become a power-of-two text.
    info.ColorsText = info.BitCount > 23 ? "16.7 M" : PowerOfTwoText(info.BitCount);
  }
};

}  // namespace

// One reader per extension, both decoding the same way, followed by the TIFF writers.
void RegisterTIFFFormats(TReaderList& readers, TWriterList& writers) {
  readers.push_back(std::make_unique<TTIFFReader>("tif"));
  readers.push_back(std::make_unique<TTIFFReader>("tiff"));
  AddTIFFWriters(writers);
}

}  // namespace lumora
