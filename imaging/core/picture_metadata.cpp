/*
 * Builds the blocks a save writes from a picture's loaded metadata and prunes location data. The
 * EXIF block is rewritten through one exif::TExifEdit per call, set from the flags the pixel code
 * recorded, while XMP, profile and IPTC are copied or dropped whole.
 */
#include "imaging/core/picture_metadata.h"

#include "formats/exif_edit.h"
#include "formats/xmp_packet.h"

namespace lumora {

TMetadataToWrite MetadataToWrite(const TPictureMetadata& metadata, int width, int height) {
  TMetadataToWrite out;
  // Any difference in either dimension counts, e.g. loaded 4000 x 3000 and written 4000 x 2999.
  const bool resized = width != metadata.LoadedWidth || height != metadata.LoadedHeight;
  exif::TExifEdit edit;
  if (metadata.TurnedUpright) edit.Orientation = 1;
  edit.DropThumbnail = metadata.TurnedUpright || metadata.PixelsChanged || resized;
  if (resized && width > 0 && height > 0) edit.PixelSize = std::pair(std::uint32_t(width), std::uint32_t(height));
  // When the edit yields no block, no EXIF is written rather than the unedited one.
  if (!metadata.Exif.empty()) out.Exif = exif::EditExifBlock(metadata.Exif, edit).value_or(std::vector<std::uint8_t>{});
  out.Xmp = metadata.TurnedUpright ? xmp::WithOrientation(metadata.Xmp, 1) : metadata.Xmp;
  if (!metadata.IccConverted) out.IccProfile = metadata.IccProfile;
  out.Iptc = metadata.Iptc;
  return out;
}

void RemoveLocationData(TPictureMetadata& metadata) {
  if (!metadata.Exif.empty() && exif::HasGpsDirectory(metadata.Exif)) {
    exif::TExifEdit edit;
    edit.DropGps = true;
    metadata.Exif = exif::EditExifBlock(metadata.Exif, edit).value_or(std::vector<std::uint8_t>{});
  }
  // The packet is cleared whole, not edited.
  if (xmp::HasLocation(metadata.Xmp)) metadata.Xmp.clear();
}

TPictureMetadata ConvertedMetadata(TPictureMetadata loaded, bool stepsRan, TMetadataKept kept) {
  // None discards the flags too, not only the blocks.
  if (kept == TMetadataKept::None) return {};
  loaded.PixelsChanged |= stepsRan;
  if (kept == TMetadataKept::AllButLocation) RemoveLocationData(loaded);
  return loaded;
}

}  // namespace lumora
