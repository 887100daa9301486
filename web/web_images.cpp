/*
 * Size arithmetic, the choice of display action, checks of a file's first bytes and GPS pointer,
 * and the three ways a display image is written for a web album. Each write hands WriteFileSafely
 * a callback that fills the target stream. WriteJPEGFile sets quality and progressive mode on a
 * copy of CodecSettings() for that one write.
 */
#include "web/web_images.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "formats/exif_reader.h"
#include "formats/metadata_blocks.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/color_conversion.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/picture_metadata.h"
#include "imaging/core/safe_file.h"
#include "imaging/core/stream.h"
#include "imaging/processing/conv_presets.h"

namespace lumora::web {

TImageSize ScaledToSide(int width, int height, int side) {
  // Inputs below 1 count as 1, and long long keeps h * s from overflowing. Example: 4000x3000 at
  // side 800 gives 800x600, and 3000x4001 gives 599x800.
  const long long w = std::max(1, width), h = std::max(1, height), s = std::max(1, side);
  if (w == h) return {int(s), int(s)};
  if (h < w) return {int(s), int(std::max(1LL, h * s / w))};
  return {int(std::max(1LL, w * s / h)), int(s)};
}

TDisplayAction ChooseDisplayAction(const TDisplayFacts& facts, int maxSize) {
  // Size comes first: an oversized picture is always reduced, even an upright JPEG.
  if (facts.Width > maxSize || facts.Height > maxSize) return TDisplayAction::Reduce;
  if (!facts.JPEGContent || facts.Turned) return TDisplayAction::Save;
  return facts.DropLocation ? TDisplayAction::CopyWithoutLocation : TDisplayAction::Copy;
}

bool CarriesLocation(const std::string& path) {
  constexpr std::uint16_t kGPSInfo = 0x8825;
  const exif::TExifListing listing = exif::ReadExifFile(path);
  if (listing.Source != exif::TBlockSource::JpegSegment) return false;
  return std::any_of(listing.Rows.begin(), listing.Rows.end(), [](const exif::TExifRow& row) {
    return row.Tag == kGPSInfo && row.Directory == exif::TDirectory::Main && row.Index == 0;
  });
}

bool HasJPEGContent(const std::string& path) {
  try {
    TFileStream stream(path, TFileStream::OpenRead);
    // Fewer than three bytes, or an exception from opening or reading, gives false.
    unsigned char head[3] = {};
    return stream.Read(head, 3) == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
  } catch (const std::exception&) {
    return false;
  }
}

std::unique_ptr<TPixelGraphic> ReducedPicture(const TPixelGraphic& picture, TImageSize size,
                                              const TJPEGOptions& options) {
  TColorConversion scale;
  scale.BitCount = 24;
  scale.Width = size.Width;
  scale.Height = size.Height;
  std::unique_ptr<TPixelGraphic> resized = ConvertColorResolution(picture, scale);
  if (!options.Sharpen) return resized;
  auto sharpened = std::make_unique<TPixelGraphic>();
  ApplySharpen(*sharpened, *resized,
               {.Shape = dsTent, .UseDistance = false, .StdDeviation = 0.75, .Percent = double(options.SharpenAmount)});
  return sharpened;
}

void WriteJPEGFile(TPixelGraphic& picture, const std::string& path, const TJPEGOptions& options) {
  TCodecSettings settings = CodecSettings();
  // Quality outside 1..100 is clamped; for example, 0 becomes 1 and 120 becomes 100.
  settings.JPEGQuality = std::clamp(options.Quality, 1, 100);
  settings.JPEGProgressive = options.Progressive;
  TThreadCodecSettings scoped(settings);
  picture.SaveColorResWarningAction = pgwaIgnore;
  WriteFileSafely(path, [&](TStream& stream) { picture.SaveToStreamEx(stream, "jpg"); });
}

void CopyFileSafely(const std::string& source, const std::string& target) {
  TFileStream in(source, TFileStream::OpenRead);
  WriteFileSafely(target, [&](TStream& out) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const size_t got = in.Read(buffer.data(), buffer.size());
      if (got == 0) break;
      out.Write(buffer.data(), got);
    }
  });
  struct stat st;
  // If the copy has no owner write permission, that bit is added and the other mode bits are kept;
  // for example, 0444 becomes 0644.
  if (stat(target.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) chmod(target.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

bool CopyWithoutLocation(const std::string& source, const std::string& target) {
  std::vector<std::uint8_t> file;
  {
    TFileStream in(source, TFileStream::OpenRead);
    file.resize(size_t(in.Size()));
    // The whole file is read into memory; a short read returns false before anything is written.
    if (in.Read(file.data(), file.size()) != file.size()) return false;
  }
  const metadata::TMetadataBlocks blocks = metadata::ReadMetadataBlocks(file);
  TPictureMetadata kept;
  // Only EXIF and XMP are handed on, so RemoveLocationData works on just those two blocks.
  kept.Exif = blocks.Exif;
  kept.Xmp = blocks.Xmp;
  RemoveLocationData(kept);
  const std::optional<std::vector<std::uint8_t>> copy = metadata::JpegWithMetadata(file, kept.Exif, kept.Xmp);
  // No rewritten bytes means the segments could not be walked; the target is left untouched.
  if (!copy) return false;
  WriteFileSafely(target, [&](TStream& out) { out.Write(copy->data(), copy->size()); });
  return true;
}

}  // namespace lumora::web
