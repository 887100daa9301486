// TIFF writer: strips of at most 32,767 bytes (twice that budget with PackBits), either
// byte order, colour as RGB or CMYK, gray as BlackIsZero or WhiteIsZero.
#include <algorithm>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "formats/exif_directories.h"
#include "formats/ifd_reader.h"
#include "imaging/codecs/rgb_rows.h"
#include "imaging/codecs/tiff_format.h"
#include "imaging/codecs/tiff_lzw.h"
#include "imaging/core/codec_error.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/packed_rows.h"
#include "imaging/core/stream.h"

namespace lumora {

// Each byte is first classed by the length of its run of equal bytes (1, 2, or 3 meaning longer)
// and marked single when its run is one byte. Two-byte runs that touch literal bytes are then
// folded into them. The row is finally emitted as literal packets of at most 128 marked bytes and
// repeat packets of at most 128 equal bytes. For example, "A B B C" starts as singles 1,0,0,1; the
// first pass marks the B pair, giving one literal packet 03 A B B C (5 bytes instead of 6).
void PackBitsEncodeRow(const std::uint8_t* row, size_t count, std::vector<std::uint8_t>& out) {
  if (count == 0) return;
  // Length of the run of equal bytes each byte belongs to; single bytes are 1. The
  // scratch rows are kept between calls (one pair per thread).
  thread_local std::vector<std::uint32_t> run;
  thread_local std::vector<std::uint8_t> single;
  // The scratch rows only grow, so a later narrower row reuses the storage without reallocating.
  run.resize(count);
  single.resize(count);
  for (size_t i = 0; i < count;) {
    size_t j = i + 1;
    while (j < count && row[j] == row[i]) ++j;
    for (size_t k = i; k < j; ++k) {
      // Runs of three or more are not told apart, since any of them becomes a repeat packet.
      run[k] = std::uint32_t(std::min<size_t>(j - i, 3));  // 1, 2 or "longer"
      single[k] = j - i == 1;
    }
    i = j;
  }
  // A two-byte run beside a single byte joins the literal bytes: first looking left,
  // then looking right.
  for (size_t i = 1; i + 1 < count; ++i) {
    // Only the first byte of a pair starts a merge: for the second byte, row[i - 1] equals row[i].
    // The pair joins when the byte on its left is already literal.
    if (run[i] == 2 && row[i] == row[i + 1] && !single[i] && (i == 0 || row[i - 1] != row[i]) && single[i - 1]) {
      single[i] = single[i + 1] = 1;
    }
  }
  for (size_t i = count - 1; i-- > 0;) {
    // Walking leftwards lets a pair join a literal on its right, including literals created by
    // earlier steps of this walk. For example, "B B C" becomes one literal packet 02 B B C.
    if (run[i] == 2 && row[i] == row[i + 1] && !single[i] && (i == 0 || row[i - 1] != row[i]) && i + 2 < count &&
        single[i + 2]) {
      single[i] = single[i + 1] = 1;
    }
  }
  for (size_t i = 0; i < count;) {
    // A literal packet takes the count minus one as its header (0 to 127), followed by the bytes
    // themselves.
    if (single[i]) {
      size_t n = 1;
      while (n < 128 && i + n < count && single[i + n]) ++n;
      out.push_back(std::uint8_t(n - 1));
      out.insert(out.end(), row + i, row + i + n);
      i += n;
    } else {
      // A run longer than 128 is split into packets. A leftover single byte gets header 257 - 1 =
      // 256, which is stored as 0; readers take that as a one-byte literal followed by the byte,
      // which is what is written.
      size_t n = 1;
      while (n < 128 && i + n < count && row[i + n] == row[i]) ++n;
      // For example, a run of 3 gives 254, which is -2 as a signed byte; readers repeat the next
      // byte 1 - (-2) = 3 times.
      out.push_back(std::uint8_t(257 - n));  // 1 - n as a signed byte
      out.push_back(row[i]);
      i += n;
    }
  }
}

namespace {

// Every failure raised by this writer carries the "TIFF: " prefix.
constexpr TCodecError kWriterError = TCodecError::Of<EPGTIFFileFormatWriter>("TIFF: ");

// A strip as one zlib stream (TIFF's Adobe Deflate).
void DeflateStrip(const std::vector<std::uint8_t>& strip, std::vector<std::uint8_t>& out) {
  // compressBound is zlib's worst-case output size, so the buffer cannot be too short. compress2
  // then replaces `size` with the real length, and the buffer is trimmed to it.
  uLongf size = compressBound(uLong(strip.size()));
  out.resize(size);
  if (compress2(out.data(), &size, strip.data(), uLong(strip.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    kWriterError.Raise(msgWriteError);
  out.resize(size);
}

// Little- or big-endian numbers, as the file's byte order says.
struct TOrder {
  // True for big-endian ("MM") files and false for little-endian ("II") files, following the
  // byte-order setting.
  bool big;
  void Put16(std::uint8_t* p, std::uint32_t v) const { big ? PutBE16(p, v) : PutLE16(p, v); }
  void Put32(std::uint8_t* p, std::uint32_t v) const { big ? PutBE32(p, v) : PutLE32(p, v); }
};

class TTIFFWriter : public TFileFormatWriter {
 public:
  TTIFFWriter(std::string extension, bool show)
      : TFileFormatWriter(std::move(extension), "Tagged Image File Format", show,
                          TColorResSet(kAllColorRes & ~ColorResBit(cr2Colors)), "TTIFFileFormatWriter") {
    WriterFlag = true;
  }

  // The settings are read once per image, so every later step uses the same compression, byte
  // order and resolution. An unknown compression is refused before any byte is written.
  void WriteImage(TStream& stream, TPixelGraphic& image) override {
    settings_ = CodecSettings();
    switch (settings_.TIFFWriteCompression) {
      case kTiffCompressionNone:
      case kTiffCompressionLZW:
      case kTiffCompressionDeflate:
      case kTiffCompressionPackBits: break;
      default: kWriterError.Raise(msgInternalError);
    }
    // A directory without strips is no image for any reader.
    if (image.GetEmpty()) kWriterError.Raise(msgZeroSize);
    WriteHeader(stream, image);
    WriteDirectoryAndData(stream, image);
    WriteFinish(stream, image);
  }

  void WriteHeader(TStream& stream, TPixelGraphic&) override {
    // Only the value 1 selects big-endian; any other value gives little-endian.
    order_.big = settings_.TIFFWriteByteOrder == 1;
    // Every offset in the file is counted from this position, so the TIFF may begin partway into
    // the stream.
    tiffStart_ = stream.Position();
    std::uint8_t h[8] = {};
    h[0] = h[1] = order_.big ? 'M' : 'I';
    order_.Put16(h + 2, 42);
    stream.Write(h, 4);
    // The first-directory offset is written as zero for now and patched once the directory
    // position is known.
    firstDirectoryField_ = stream.Position();
    stream.Write(h + 4, 4);
  }

  void WriteDirectoryAndData(TStream& stream, TPixelGraphic& image) override;
  void WriteFinish(TStream&, TPixelGraphic&) override {}

 private:
  // Offsets are relative to the TIFF start and truncated to the 32 bits the format stores.
  std::uint32_t Relative(TStream& stream) { return std::uint32_t(stream.Position() - tiffStart_); }
  // Restoring the position afterwards lets sequential writing carry on where it was.
  void PatchLong(TStream& stream, std::int64_t at, std::uint32_t value) {
    std::uint8_t b[4];
    order_.Put32(b, value);
    const std::int64_t here = stream.Position();
    stream.SetPosition(at);
    stream.Write(b, 4);
    stream.SetPosition(here);
  }

  TCodecSettings settings_;
  TOrder order_{false};
  std::int64_t tiffStart_ = 0;
  std::int64_t firstDirectoryField_ = 0;
};

// How the image's rows become file rows.
struct TRowFormat {
  int bitCount;
  bool gray;    // written as WhiteIsZero/BlackIsZero rather than through a ColorMap
  bool invert;  // WhiteIsZero
  bool cmyk;
  // This is the byte length of one file row; for CMYK it is computed for 32 bits per pixel.
  size_t rowBytes;
};

// At 1, 4 and 8 bits the packed row is copied unchanged, or with every bit inverted for
// WhiteIsZero, and the bits past `width` are cleared. At 24 bits the stored blue-green-red order
// becomes RGB, or plain CMYK with K as the smallest of C, M and Y. For example, blue 0, green 128,
// red 255 gives C 0, M 127, Y 255, K 0, and gray 100 gives 0, 0, 0, 155.
void BuildRow(const TRowFormat& f, int width, const std::uint8_t* in, std::uint8_t* out) {
  const size_t w = size_t(width);
  switch (f.bitCount) {
    case 1:
    case 4:
    case 8: {
      if (f.invert) {
        for (size_t i = 0; i < f.rowBytes; ++i) out[i] = std::uint8_t(~in[i]);
      } else {
        std::memcpy(out, in, f.rowBytes);
      }
      ClearRowPadding(out, width, f.bitCount);
      return;
    }
    default:
      if (!f.cmyk) {
        CopySwappingRedBlue(in, out, w);
        return;
      }
      for (size_t x = 0; x < w; ++x) {
        const int c = 255 - in[3 * x + 2], m = 255 - in[3 * x + 1], y = 255 - in[3 * x];
        const int k = std::min({c, m, y});
        out[4 * x] = std::uint8_t(c - k);
        out[4 * x + 1] = std::uint8_t(m - k);
        out[4 * x + 2] = std::uint8_t(y - k);
        out[4 * x + 3] = std::uint8_t(k);
      }
  }
}

void TTIFFWriter::WriteDirectoryAndData(TStream& stream, TPixelGraphic& image) {
  const int width = image.Width(), height = image.Height();
  const int bitCount = image.BitCount();
  const bool packBits = settings_.TIFFWriteCompression == kTiffCompressionPackBits;
  const TPaletteIdent ident = image.PaletteIdent();

  TRowFormat f{};
  f.bitCount = bitCount;
  f.cmyk = bitCount == 24 && settings_.TIFFWriteCMYK;
  // A 1-bit image is always written as gray, so a palette is used only for 4- and 8-bit images
  // that are not gray.
  f.gray = bitCount == 1 || (bitCount == 4 && ident == pGray16) || (bitCount == 8 && ident == pGray256);
  f.invert = f.gray && settings_.TIFFWriteWhiteIsZero;
  const std::int64_t w = width;
  f.rowBytes = size_t(PackedRowBytes(w, f.cmyk ? 32 : bitCount));
  const std::int64_t budget = std::int64_t(f.rowBytes) * (packBits ? 2 : 1);
  // Each strip holds as many rows as fit in the 32,767-byte budget, with at least one row and at
  // most the image height. For example, at width 1000 and 24 bits a row is 3000 bytes, giving 10
  // rows per strip, or 5 with PackBits; a height of 25 then needs 3 strips.
  const std::uint32_t rowsPerStrip = std::uint32_t(std::clamp<std::int64_t>(32767 / budget, 1, height));
  const std::uint32_t strips = (std::uint32_t(height) + rowsPerStrip - 1) / rowsPerStrip;
  const bool palette = bitCount != 24 && !f.gray;
  const int samples = bitCount == 24 ? (f.cmyk ? 4 : 3) : 1;
  // These are TIFF's Photometric values: 2 RGB, 5 Separated (CMYK), 3 Palette, 0 WhiteIsZero, 1
  // BlackIsZero.
  const std::uint32_t photometric = bitCount == 24 ? (f.cmyk ? 5 : 2) : palette ? 3 : f.invert ? 0 : 1;
  const std::uint32_t mapEntries = palette ? 1u << bitCount : 0;

  // The picture's XMP and profile (a CMYK file's inks are not what an RGB profile describes).
  const TMetadataToWrite metadata = MetadataToWrite(image.Metadata, width, height);
  // Metadata blocks of four bytes or fewer are dropped.
  const std::vector<std::uint8_t> xmp = metadata.Xmp.size() > 4 ? metadata.Xmp : std::vector<std::uint8_t>{};
  const std::vector<std::uint8_t> icc =
      metadata.IccProfile.size() > 4 && !f.cmyk ? metadata.IccProfile : std::vector<std::uint8_t>{};

  // The picture's EXIF: its descriptive tags join this directory (the writer's own
  // structure tags stay), its Exif and GPS directories follow the values.
  exif::TExifDirectories exifDirectories;
  if (const auto read = exif::ReadExifDirectories(metadata.Exif)) exifDirectories = *read;
  std::erase_if(exifDirectories.Main, [](const exif::TExifField& f) { return exif::IsImageStructureTag(f.Tag); });

  // Layout after the directory: ColorMap, BitsPerSample values, the two resolutions, the
  // XMP and the profile, the EXIF values, the strip arrays (more than one strip), then the strips.
  const std::uint32_t entryCount =
      std::uint32_t((palette ? 14 : 13) + !xmp.empty() + !icc.empty() + exif::MainEntryCount(exifDirectories));
  const std::uint32_t directory = Relative(stream);
  PatchLong(stream, firstDirectoryField_, directory);
  // A directory is a 2-byte count, 12 bytes per entry and the 4-byte next-directory offset. Each
  // value block after it is padded to an even length with (size + 1) & ~1.
  const std::uint32_t afterDirectory = directory + 2 + 12 * entryCount + 4;
  const std::uint32_t colorMapAt = afterDirectory;
  // The ColorMap takes 3 channels × 2 bytes per entry. BitsPerSample values are stored outside the
  // entry only at 24 bits, where 3 or 4 SHORTs no longer fit in its 4-byte field.
  const std::uint32_t bitsAt = colorMapAt + 6 * mapEntries;
  const std::uint32_t resolutionAt = bitsAt + (bitCount == 24 ? 2 * samples : 0);
  const std::uint32_t xmpAt = resolutionAt + 16;
  const std::uint32_t iccAt = xmpAt + std::uint32_t((xmp.size() + 1) & ~std::size_t(1));
  const std::uint32_t exifAt = iccAt + std::uint32_t((icc.size() + 1) & ~std::size_t(1));
  const exif::TExifLayout exifLayout = exif::LayOutExif(
      exifDirectories, order_.big ? tiff::TByteOrder::Motorola : tiff::TByteOrder::Intel, exifAt);
  const std::uint32_t offsetsAt = exifAt + std::uint32_t((exifLayout.Data.size() + 1) & ~std::size_t(1));
  // Strip arrays are needed only with more than one strip; a single offset and count fit in their
  // entry fields.
  const std::uint32_t countsAt = offsetsAt + (strips > 1 ? 4 * strips : 0);
  const std::uint32_t dataAt = countsAt + (strips > 1 ? 4 * strips : 0);

  // The block covers the directory and all its values up to the first strip. Zero-filling leaves
  // the padding bytes and the next-directory offset at 0.
  std::vector<std::uint8_t> block(size_t(dataAt - directory), 0);
  std::uint8_t* p = block.data();
  order_.Put16(p, entryCount);
  // The EXIF main entries come already laid out, with their values placed from exifAt.
  std::vector<tiff::TIfdEntry> entries = exifLayout.Main;
  const auto add = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    tiff::TIfdEntry e{tag, type, count, {}};
    // A single SHORT sits in the first two bytes of the field, as TIFF left-justifies values.
    if (type == tiff::kShort && count == 1) order_.Put16(e.Field.data(), value);  // then a zero SHORT
    else order_.Put32(e.Field.data(), value);
    entries.push_back(e);
  };
  // The setting 0–2 maps to TIFF's ResolutionUnit 1–3 (none, inch, centimetre).
  const int resolutionUnit = std::clamp(settings_.TIFFResolutionUnit, 0, 2) + 1;
  add(tagNewSubfileType, tiff::kLong, 1, 0);
  add(tagImageWidth, tiff::kLong, 1, std::uint32_t(width));
  add(tagImageLength, tiff::kLong, 1, std::uint32_t(height));
  if (bitCount == 24) add(tagBitsPerSample, tiff::kShort, std::uint32_t(samples), bitsAt);
  else add(tagBitsPerSample, tiff::kShort, 1, std::uint32_t(bitCount));
  add(tagCompression, tiff::kShort, 1, std::uint32_t(settings_.TIFFWriteCompression));
  add(tagPhotometric, tiff::kShort, 1, photometric);
  // With one strip the field holds 0 until the strip's real offset is patched in.
  add(tagStripOffsets, tiff::kLong, strips, strips > 1 ? offsetsAt : 0);
  add(tagSamplesPerPixel, tiff::kShort, 1, std::uint32_t(samples));
  add(tagRowsPerStrip, tiff::kLong, 1, rowsPerStrip);
  add(tagStripByteCounts, tiff::kLong, strips, strips > 1 ? countsAt : 0);
  add(tagXResolution, tiff::kRational, 1, resolutionAt);
  add(tagYResolution, tiff::kRational, 1, resolutionAt + 8);
  add(tagResolutionUnit, tiff::kShort, 1, std::uint32_t(resolutionUnit));
  if (palette) add(tagColorMap, tiff::kShort, 3 * mapEntries, colorMapAt);
  if (!xmp.empty()) add(tagXmp, tiff::kByte, std::uint32_t(xmp.size()), xmpAt);
  if (!icc.empty()) add(tagIccProfile, tiff::kUndefined, std::uint32_t(icc.size()), iccAt);
  if (entries.size() != entryCount) kWriterError.Raise(msgInternalError);
  // Readers look tags up in ascending order.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.Tag < b.Tag; });
  std::int64_t offsetsValueAt = 0, countsValueAt = 0;  // stream positions to patch
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::uint8_t* entry = p + 2 + 12 * i;
    order_.Put16(entry, entries[i].Tag);
    order_.Put16(entry + 2, entries[i].Type);
    order_.Put32(entry + 4, entries[i].Count);
    std::copy(entries[i].Field.begin(), entries[i].Field.end(), entry + 8);
    // This is the stream position of the entry's value field, kept for the strip tags so
    // single-strip values can be patched.
    const std::int64_t valueAt = tiffStart_ + directory + 2 + 12 * std::int64_t(i) + 8;
    if (entries[i].Tag == tagStripOffsets) offsetsValueAt = valueAt;
    if (entries[i].Tag == tagStripByteCounts) countsValueAt = valueAt;
  }
  std::copy(exifLayout.Data.begin(), exifLayout.Data.end(), p + (exifAt - directory));
  // The next-directory offset stays 0.
  std::copy(xmp.begin(), xmp.end(), p + (xmpAt - directory));
  std::copy(icc.begin(), icc.end(), p + (iccAt - directory));

  if (palette) {
    std::uint8_t* map = p + (colorMapAt - directory);
    for (std::uint32_t i = 0; i < mapEntries; ++i) {
      const TColor c = int(i) < image.PaletteCount() ? image.PaletteColors()[i] : 0;
      // ColorMap values are 16-bit, so 8-bit channels are scaled by 256 (255 becomes 65280).
      // Entries beyond the palette are black.
      order_.Put16(map + 2 * i, std::uint32_t(GetRValue(c)) * 256);
      order_.Put16(map + 2 * (mapEntries + i), std::uint32_t(GetGValue(c)) * 256);
      order_.Put16(map + 2 * (2 * mapEntries + i), std::uint32_t(GetBValue(c)) * 256);
    }
  }
  if (bitCount == 24) {
    for (int s = 0; s < samples; ++s) order_.Put16(p + (bitsAt - directory) + 2 * s, 8);
  }
  std::uint8_t* res = p + (resolutionAt - directory);
  order_.Put32(res, std::uint32_t(settings_.TIFFXResolutionNum));
  order_.Put32(res + 4, std::uint32_t(settings_.TIFFXResolutionDen));
  order_.Put32(res + 8, std::uint32_t(settings_.TIFFYResolutionNum));
  order_.Put32(res + 12, std::uint32_t(settings_.TIFFYResolutionDen));
  // After this write the stream stands at dataAt, where the first strip begins.
  stream.Write(block.data(), block.size());

  // The strips, each at an even offset, written one strip at a time.
  std::vector<std::uint32_t> stripOffsets, stripCounts;
  std::vector<std::uint8_t> rowBuffer(f.rowBytes), strip, compressed;
  TProgressScope progress(image);
  for (int y = 0; y < height;) {
    // TIFF wants strips at even offsets, so a zero byte is written after an odd-length strip.
    if (Relative(stream) & 1) {
      const std::uint8_t zero = 0;
      stream.Write(&zero, 1);
    }
    stripOffsets.push_back(Relative(stream));
    strip.clear();
    const int last = std::min<int>(height, y + int(rowsPerStrip));
    for (; y < last; ++y) {
      // PackBits packs each row separately, so every row of a strip starts a fresh packet
      // sequence; the other modes gather raw rows first.
      if (packBits) {
        BuildRow(f, width, image.ScanLine(y), rowBuffer.data());
        PackBitsEncodeRow(rowBuffer.data(), rowBuffer.size(), strip);
      } else {
        strip.resize(strip.size() + f.rowBytes);
        BuildRow(f, width, image.ScanLine(y), strip.data() + strip.size() - f.rowBytes);
      }
      progress.Step(y, height - 1);
    }
    // LZW and Deflate compress the whole strip.
    if (settings_.TIFFWriteCompression == kTiffCompressionLZW || settings_.TIFFWriteCompression == kTiffCompressionDeflate) {
      compressed.clear();
      if (settings_.TIFFWriteCompression == kTiffCompressionLZW) TiffLzwEncode(strip.data(), strip.size(), compressed);
      else DeflateStrip(strip, compressed);
      // Swapping leaves the compressed bytes in `strip` and keeps both buffers for the next strip.
      strip.swap(compressed);
    }
    stream.Write(strip.data(), strip.size());
    // The byte count recorded is the size actually written, after any compression.
    stripCounts.push_back(std::uint32_t(strip.size()));
  }

  // Patch the strip offsets and byte counts (the values themselves for one strip).
  if (strips == 1) {
    PatchLong(stream, offsetsValueAt, stripOffsets[0]);
    PatchLong(stream, countsValueAt, stripCounts[0]);
  } else {
    // Offsets come first and byte counts follow directly, matching countsAt = offsetsAt + 4 ×
    // strips.
    std::vector<std::uint8_t> arrays(size_t(8) * strips);
    for (std::uint32_t s = 0; s < strips; ++s) {
      order_.Put32(arrays.data() + 4 * s, stripOffsets[s]);
      order_.Put32(arrays.data() + 4 * (strips + s), stripCounts[s]);
    }
    // The arrays are written into the space reserved before the strips, then the position returns
    // to the end of the data.
    const std::int64_t end = stream.Position();
    stream.SetPosition(tiffStart_ + offsetsAt);
    stream.Write(arrays.data(), arrays.size());
    stream.SetPosition(end);
  }
}

}  // namespace

// The same writer is registered for both extensions, once with the show flag true and once false.
void AddTIFFWriters(TWriterList& writers) {
  writers.push_back(std::make_unique<TTIFFWriter>("tif", true));
  writers.push_back(std::make_unique<TTIFFWriter>("tiff", false));
}

}  // namespace lumora
