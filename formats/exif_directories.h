#pragma once
// The directories of an EXIF block as entries with their values: the picture's IFD, the
// Exif, GPS and interoperability sub-IFDs. Read from an EXIF block or from a TIFF file's
// first IFD (its descriptive tags: the camera, dates, author), and laid out again at any
// offset in either byte order: the TIFF writer puts them into its own first IFD, and a
// TIFF source becomes an EXIF block for a JPEG, PNG or WebP.
//
// Hostile data is read safely through the IFD reader: entries of a type without a size
// or whose value leaves the data are left out, and the whole is bounded by kMaxExifBytes.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/ifd_reader.h"

namespace lumora::exif {

// What one JPEG APP1 segment holds after its "Exif\0\0": the size EXIF blocks keep to.
inline constexpr std::size_t kMaxExifBytes = 65527;

struct TExifField {
  std::uint16_t Tag = 0;
  std::uint16_t Type = 0;
  std::uint32_t Count = 0;
  std::vector<std::uint8_t> Value;  // Count values of Type, in the directories' byte order
};

struct TExifDirectories {
  tiff::TByteOrder Order = tiff::TByteOrder::Intel;
  std::vector<TExifField> Main, Exif, Gps, Interop;  // the sub-IFD pointers are not among them
  bool Empty() const { return Main.empty() && Exif.empty() && Gps.empty() && Interop.empty(); }
};

// The directories of an EXIF block; none without a TIFF header and a readable first IFD.
std::optional<TExifDirectories> ReadExifDirectories(std::span<const std::uint8_t> block);

// The descriptive part of a TIFF file's first IFD (`ifd`, read by `reader`): every tag but
// those that lay out the pixels, with the sub-IFDs it points at.
TExifDirectories ReadTiffExif(const tiff::TIfdReader& reader, const tiff::TIfd& ifd);

// True for the tags that describe how a TIFF directory stores its pixels (sizes, strips,
// tiles, colours, resolution, the embedded profile and XMP): a writer writes its own.
bool IsImageStructureTag(std::uint16_t tag);

// The directories laid out for a first IFD at some offset: `Main` are its entries in tag
// order (the sub-IFD pointers among them), with the values that do not fit an entry and
// the sub-IFDs in `Data`, which the caller writes at `dataAt` (an even offset from the
// TIFF header). Fields are in `order`.
struct TExifLayout {
  std::vector<tiff::TIfdEntry> Main;
  std::vector<std::uint8_t> Data;
};
TExifLayout LayOutExif(const TExifDirectories& directories, tiff::TByteOrder order, std::uint32_t dataAt);

// The number of entries LayOutExif gives the first IFD.
std::size_t MainEntryCount(const TExifDirectories& directories);

// A whole EXIF block: header, the first IFD (no thumbnail after it), the sub-IFDs.
// Empty when the directories are empty or the block would pass kMaxExifBytes.
std::vector<std::uint8_t> WriteExifBlock(const TExifDirectories& directories);

}  // namespace lumora::exif
