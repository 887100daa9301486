/*
 * Loads pictures turned as their EXIF orientation says and gathers their metadata. LoadPicture
 * loads through LoadFromFileEx and applies the orientation after decoding. When asked, it copies
 * the EXIF, XMP and IPTC blocks together with the loaded size. GetShownFileInfo reports sizes as
 * the picture will be shown.
 */
#include "imaging/processing/upright_load.h"

#include <utility>

#include "formats/exif_reader.h"
#include "formats/metadata_blocks.h"
#include "imaging/codecs/avif_codec.h"
#include "imaging/processing/orientation.h"

namespace lumora {

int StoredOrientation(const std::string& path, int index) {
  // A file without a readable orientation falls back to kOrientationAsStored.
  return exif::ExifOrientation(exif::ReadExifFile(path), index).value_or(kOrientationAsStored);
}

namespace {

// The blocks of the file beside the pixels just loaded. The profile is the reader's own:
// the load dropped one that does not fit the pixels, and it is not taken again here.
void TakeMetadata(TPixelGraphic& image, const std::string& path, bool turned) {
  metadata::TMetadataBlocks blocks = metadata::ReadMetadataFile(path);
  // When the general reader finds neither EXIF nor XMP, the AVIF reader is tried for both; IPTC
  // stays from the general reader.
  if (blocks.Exif.empty() && blocks.Xmp.empty()) {
    TAvifMetadata avif = ReadAvifMetadata(path);
    blocks.Exif = std::move(avif.Exif);
    blocks.Xmp = std::move(avif.Xmp);
  }
  TPictureMetadata& m = image.Metadata;
  m.Exif = std::move(blocks.Exif);
  m.Xmp = std::move(blocks.Xmp);
  m.Iptc = std::move(blocks.Iptc);
  m.TurnedUpright = turned;
  m.PixelsChanged = false;
  m.LoadedWidth = image.Width();
  m.LoadedHeight = image.Height();
}

}  // namespace

int LoadPicture(TPixelGraphic& image, const std::string& path, const TPictureLoad& load) {
  const int orientation = StoredOrientation(path, load.Index);
  if (!load.Upright) {
    image.LoadFromFileEx(path, load.Index);
    if (load.KeepMetadata) TakeMetadata(image, path, false);
    return orientation;
  }
  const bool swap = OrientationSwapsSides(orientation);
  // The preview box is given in upright terms, so for a quarter-turned file it is swapped to match
  // the pixels before they are turned.
  if (swap) std::swap(image.PreviewWidth, image.PreviewHeight);
  try {
    image.LoadFromFileEx(path, load.Index);
  } catch (...) {
    // Restored on failure too, so the caller's preview box is unchanged however the load ends.
    if (swap) std::swap(image.PreviewWidth, image.PreviewHeight);
    throw;
  }
  if (swap) std::swap(image.PreviewWidth, image.PreviewHeight);
  ApplyOrientation(image, orientation);
  if (load.KeepMetadata) TakeMetadata(image, path, orientation != kOrientationAsStored);
  return orientation;
}

bool GetShownFileInfo(const std::string& path, int index, TFileInfo& out, bool upright) {
  if (!GetFileInfo(path, index, out)) return false;
  if (upright && OrientationSwapsSides(StoredOrientation(path, index))) std::swap(out.Info.Width, out.Info.Height);
  return true;
}

}  // namespace lumora
