// PNG encoding: palette files for indexed images (8-bit gray for the 256-gray palette),
// RGB for 24 bits; rows taken straight from the pixel block; an optional gamma chunk.
#include <algorithm>
#include <string>
#include <vector>

#include <zlib.h>

#include "imaging/codecs/gray_palette.h"
#include "imaging/codecs/png_codec.h"
#include "imaging/codecs/png_support.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/messages.h"
#include "imaging/core/packed_rows.h"

namespace lumora {
namespace {

// The highest palette index the pixels use.
int MaxPaletteIndex(const TPixelGraphic& image) {
  int max = 0;
  const int width = image.Width();
  const int bits = image.BitCount();
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* row = image.ScanLine(y);
    for (int x = 0; x < width; ++x) max = std::max(max, int(PackedIndex(row, x, bits)));
  }
  return max;
}

// The palette chunk: the image's palette, lengthened with entry 0 when pixels use indices
// beyond it (they show as entry 0 here), so the file is valid and looks the same.
std::vector<png_color> PaletteChunk(const TPixelGraphic& image) {
  const int count = std::max(image.PaletteCount(), MaxPaletteIndex(image) + 1);
  std::vector<png_color> palette(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const TColor c = image.ColorTableEntry(i);
    palette[i] = png_color{png_byte(GetRValue(c)), png_byte(GetGValue(c)), png_byte(GetBValue(c))};
  }
  return palette;
}

// The iCCP chunk's data: its name, the compression method and the profile deflated. It is
// written as it is, since libpng's own checks refuse profiles (an old sRGB profile among
// them) that every reader takes.
std::vector<std::uint8_t> IccChunk(const std::vector<std::uint8_t>& icc) {
  static constexpr char kName[] = "ICC profile";
  std::vector<std::uint8_t> chunk(kName, kName + sizeof kName);  // with the end zero
  chunk.push_back(0);                                            // deflate
  uLongf size = compressBound(uLong(icc.size()));
  const std::size_t start = chunk.size();
  chunk.resize(start + size);
  if (compress2(chunk.data() + start, &size, icc.data(), uLong(icc.size()), Z_BEST_COMPRESSION) != Z_OK) return {};
  chunk.resize(start + size);
  return chunk;
}

// Whether the profile can be the file's: its header gives its length, the "acsp"
// signature and the colour space of the pixels written.: its header gives its length, the
// "acsp" signature and the colour space of the pixels written.
bool ProfileFits(const std::vector<std::uint8_t>& icc, bool gray) {
  if (icc.size() < 132) return false;
  const std::size_t declared = std::size_t(icc[0]) << 24 | std::size_t(icc[1]) << 16 | icc[2] << 8 | icc[3];
  const std::string space(icc.begin() + 16, icc.begin() + 20), signature(icc.begin() + 36, icc.begin() + 40);
  return declared == icc.size() && signature == "acsp" && space == (gray ? "GRAY" : "RGB ");
}

// eXIf, and XMP as the iTXt chunk of the keyword "XML:com.adobe.xmp"; libpng copies them.
void WriteMetadataChunks(png_structp png, png_infop info, const TMetadataToWrite& metadata, const std::string& xmp) {
  if (!metadata.Exif.empty() && metadata.Exif.size() < PNG_UINT_31_MAX)
    png_set_eXIf_1(png, info, png_uint_32(metadata.Exif.size()), const_cast<png_bytep>(metadata.Exif.data()));
  if (!xmp.empty()) {
    png_text text{};
    text.compression = PNG_ITXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("XML:com.adobe.xmp");
    text.text = const_cast<char*>(xmp.c_str());  // libpng copies up to the end zero
    png_set_text(png, info, &text, 1);
  }
}

}  // namespace

void WritePngImage(TStream& stream, TPixelGraphic& image, const TPngWriteOptions& options) {
  const TCodecSettings settings = CodecSettings();
  TPngWriteStructs s(stream, image.ReadWarningAction);
  png_structp png = s.png;
  png_infop info = s.info;
  image.FlushPendingDrawing();

  const bool trueColor = image.BitCountNum() == 3;
  const bool gray = HasGray256Palette(image);
  const int bitDepth = trueColor ? 8 : image.BitCount();
  const int colorType = trueColor ? PNG_COLOR_TYPE_RGB : gray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
  const auto width = static_cast<png_uint_32>(image.Width());
  const auto height = static_cast<png_uint_32>(image.Height());
  std::vector<png_color> palette;
  if (colorType == PNG_COLOR_TYPE_PALETTE) palette = PaletteChunk(image);
  const png_color* paletteData = palette.data();
  const int paletteCount = static_cast<int>(palette.size());
  const bool writeGamma = settings.PNGWriteGamma && image.Gamma > 0;
  const double fileGamma = writeGamma ? 1.0 / image.Gamma : 0;
  const TMetadataToWrite metadata = MetadataToWrite(image.Metadata, image.Width(), image.Height());
  const std::string xmp(metadata.Xmp.begin(), std::find(metadata.Xmp.begin(), metadata.Xmp.end(), 0));
  const std::vector<std::uint8_t> icc =
      ProfileFits(metadata.IccProfile, gray) ? IccChunk(metadata.IccProfile) : std::vector<std::uint8_t>{};

  s.Call([=] {
    if (options.ZlibLevel >= 0) png_set_compression_level(png, options.ZlibLevel);
    if (options.RowFilters >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, options.RowFilters);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, paletteData, paletteCount);
    if (writeGamma) png_set_gAMA(png, info, fileGamma);
    WriteMetadataChunks(png, info, metadata, xmp);
    png_write_info_before_PLTE(png, info);  // the profile goes before the palette
    if (!icc.empty()) png_write_chunk(png, reinterpret_cast<png_const_bytep>("iCCP"), icc.data(), icc.size());
    png_write_info(png, info);
    if (trueColor) png_set_bgr(png);
  });

  {
    TProgressScope progress(image);
    const int h = image.Height();
    for (int y = 0; y < h; ++y) {
      png_const_bytep row = static_cast<const TPixelGraphic&>(image).ScanLine(y);
      s.Call([png, row] { png_write_row(png, row); });
      progress.Step(y, h - 1);  // writing is not abortable
    }
  }
  s.Call([png, info] { png_write_end(png, info); });
}

}  // namespace lumora
