// JPEG encoding of 24-bit and 256-gray images, rows taken straight from the pixel block.
#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "imaging/codecs/gray_palette.h"
#include "imaging/codecs/jpeg_codec.h"
#include "imaging/codecs/jpeg_support.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/messages.h"
#include "formats/metadata_blocks.h"
#include "formats/photoshop_resources.h"

namespace lumora {
namespace {

// Owns one libjpeg compressor together with its error manager and stream destination; `created`
// makes the destructor call jpeg_destroy_compress only once jpeg_create_compress has succeeded.
struct TJpegCompressor {
  jpeg_compress_struct cinfo{};
  TJpegErrorManager err;
  TJpegStreamDestination destination;
  bool created = false;

  TJpegCompressor(TStream& stream, TPGWarningAction action) {
    // The error manager has to be in place before jpeg_create_compress, which may already fail
    // through it; a failure there raises out of this constructor.
    cinfo.err = err.Install(action);
    JpegCall(err, [this] {
      jpeg_create_compress(&cinfo);
      created = true;
    });
    destination.Attach(&cinfo, stream, err);
  }
  ~TJpegCompressor() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
  TJpegCompressor(const TJpegCompressor&) = delete;
  TJpegCompressor& operator=(const TJpegCompressor&) = delete;
};

// The picture's EXIF and XMP as APP1 segments, its profile as APP2 segments and its IPTC
// record in Photoshop resources over APP13 segments, right after the start. A block larger than one segment holds is left out (extended XMP is
// not written).
void WriteMetadataMarkers(j_compress_ptr cinfo, TJpegErrorManager& err, const TMetadataToWrite& blocks) {
  // A marker segment's length field counts itself, so 65535 - 2 bytes remain for the identifier
  // and the data.
  constexpr std::size_t kMaxSegmentData = 65533;
  auto app1 = [&](std::string_view id, const std::vector<std::uint8_t>& block) {
    // Empty blocks are skipped, and blocks too large for a single segment are dropped silently.
    if (block.empty() || id.size() + block.size() > kMaxSegmentData) return;
    std::vector<std::uint8_t> data(id.begin(), id.end());
    data.insert(data.end(), block.begin(), block.end());
    JpegCall(err, [&] { jpeg_write_marker(cinfo, JPEG_APP0 + 1, data.data(), unsigned(data.size())); });
  };
  app1(std::string_view(metadata::kJpegExifId, sizeof metadata::kJpegExifId), blocks.Exif);
  app1(std::string_view(metadata::kJpegXmpId, sizeof metadata::kJpegXmpId), blocks.Xmp);
  // jpeg_write_icc_profile splits the profile over as many APP2 segments as it needs.
  if (!blocks.IccProfile.empty() && blocks.IccProfile.size() <= metadata::kMaxBlockBytes)
    JpegCall(err, [&] { jpeg_write_icc_profile(cinfo, blocks.IccProfile.data(), unsigned(blocks.IccProfile.size())); });
  if (!blocks.Iptc.empty() && blocks.Iptc.size() <= metadata::kMaxBlockBytes) {
    // Readers join the segments' resources into one run.
    const std::vector<std::uint8_t> resources = metadata::ResourcesWithIptc(blocks.Iptc);
    const std::string_view id(metadata::kJpegPhotoshopId, sizeof metadata::kJpegPhotoshopId);
    // Each segment repeats the identifier and carries as much of the resources as still fits. For
    // example, with a 10-byte identifier, 100000 bytes go out as 65523 bytes and then 34477.
    for (std::size_t at = 0; at < resources.size();) {
      const std::size_t part = std::min(resources.size() - at, kMaxSegmentData - id.size());
      std::vector<std::uint8_t> data(id.begin(), id.end());
      data.insert(data.end(), resources.begin() + std::ptrdiff_t(at), resources.begin() + std::ptrdiff_t(at + part));
      JpegCall(err, [&] { jpeg_write_marker(cinfo, JPEG_APP0 + 13, data.data(), unsigned(data.size())); });
      at += part;
    }
  }
}

}  // namespace

void WriteJpegImage(TStream& stream, TPixelGraphic& image) {
  const TCodecSettings settings = CodecSettings();
  auto c = std::make_unique<TJpegCompressor>(stream, image.ReadWarningAction);
  j_compress_ptr cinfo = &c->cinfo;

  image.FlushPendingDrawing();
  image.DeterminePaletteIdent();
  const bool gray = HasGray256Palette(image);
  // Only a 256-grey palette or 3 bytes per pixel is accepted. Raising here writes nothing to the
  // stream, because the destination is first initialized in jpeg_start_compress.
  if (!gray && image.BitCountNum() != 3) kJpegError.Raise(msgInvalidValue, {"BitCount"});
  cinfo->image_width = static_cast<JDIMENSION>(image.Width());
  cinfo->image_height = static_cast<JDIMENSION>(image.Height());
  cinfo->input_components = gray ? 1 : 3;
  // Rows are passed in the pixel block's own blue-green-red byte order, so no copy is needed.
  cinfo->in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;

  const bool progressive = settings.JPEGProgressive;
  const int quality = settings.JPEGQuality;
  const J_DCT_METHOD method = JpegDCTMethod(settings.JPEGWriteDCTMethod);
  // jpeg_set_defaults reads in_color_space, so it must be set first; jpeg_start_compress writes
  // the start of the file, and the markers can only follow it.
  JpegCall(c->err, [cinfo, progressive, quality, method] {
    jpeg_set_defaults(cinfo);
    if (progressive) jpeg_simple_progression(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    cinfo->dct_method = method;
    jpeg_start_compress(cinfo, TRUE);
  });
  // Markers must be written after the start and before the first row.
  WriteMetadataMarkers(cinfo, c->err, MetadataToWrite(image.Metadata, image.Width(), image.Height()));

  {
    TProgressScope progress(image);
    const int height = image.Height();
    for (int y = 0; y < height; ++y) {
      // libjpeg only reads the row; its interface is not const-correct.
      JSAMPROW row = const_cast<JSAMPROW>(static_cast<const TPixelGraphic&>(image).ScanLine(y));
      // One row per call, each guarded, so a failed write or a libjpeg error raises at that row.
      JpegCall(c->err, [cinfo, &row] { jpeg_write_scanlines(cinfo, &row, 1); });
      progress.Step(y, height);  // writing is not abortable
    }
  }
  // Finishing writes the remaining data and the end marker, and TermDestination flushes the partly
  // filled buffer.
  JpegCall(c->err, [cinfo] { jpeg_finish_compress(cinfo); });
}

}  // namespace lumora
