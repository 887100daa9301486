// Metadata blocks come from any file a user converts or edits, and the EXIF block is
// edited before it is written again. Collecting must end quickly within its bounds, and
// the edits must never make a block longer (they rewrite it in place or cut it). A block's
// directories written again stay within an APP1 segment and read back the same; the
// Photoshop resources' IPTC record and a JPEG with its metadata replaced stay in bounds.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/exif_directories.h"
#include "formats/exif_edit.h"
#include "formats/metadata_blocks.h"
#include "formats/photoshop_resources.h"
#include "formats/xmp_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::span bytes(data, size);
  const auto blocks = lumora::metadata::ReadMetadataBlocks(bytes);
  for (const auto* block : {&blocks.Exif, &blocks.Xmp, &blocks.Icc, &blocks.Iptc})
    if (block->size() > lumora::metadata::kMaxBlockBytes) std::abort();
  // The input itself as an EXIF block, and the block the file held.
  for (const std::span<const std::uint8_t> block : {bytes, std::span<const std::uint8_t>(blocks.Exif)}) {
    using lumora::exif::TExifEdit;
    const std::pair<std::uint32_t, std::uint32_t> size{70000, 3};
    for (const TExifEdit& edit : {TExifEdit{1, false, false}, TExifEdit{std::nullopt, true, false},
                                  TExifEdit{std::nullopt, false, true}, TExifEdit{1, true, true, size}}) {
      const auto edited = lumora::exif::EditExifBlock(block, edit);
      if (edited && edited->size() > block.size()) std::abort();
      if (edited && edit.DropGps && lumora::exif::HasGpsDirectory(*edited)) std::abort();
    }
  }
  if (lumora::xmp::WithOrientation(bytes, 1).size() != size) std::abort();
  for (const std::span<const std::uint8_t> block : {bytes, std::span<const std::uint8_t>(blocks.Exif)}) {
    const auto directories = lumora::exif::ReadExifDirectories(block);
    if (!directories) continue;
    const std::vector<std::uint8_t> written = lumora::exif::WriteExifBlock(*directories);
    if (written.size() > lumora::exif::kMaxExifBytes) std::abort();
    if (written.empty()) continue;
    const auto again = lumora::exif::ReadExifDirectories(written);
    if (!again || lumora::exif::WriteExifBlock(*again) != written) std::abort();
  }
  const auto itemExif = lumora::metadata::ExifFromItemPayload(bytes);
  if (itemExif.size() > size) std::abort();
  if (lumora::metadata::IptcFromResources(bytes).size() > size) std::abort();
  // A JPEG's EXIF and XMP replaced: at most the two new segments more than the file.
  if (const auto jpeg = lumora::metadata::JpegWithMetadata(bytes, blocks.Exif, blocks.Xmp))
    if (jpeg->size() > size + blocks.Exif.size() + blocks.Xmp.size() + 2 * 4 + 6 + 29) std::abort();
  return 0;
}
