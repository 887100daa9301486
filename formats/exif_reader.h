#pragma once
// The EXIF reader: lists the entries of the TIFF-structured metadata block that cameras
// put into JPEG files (in the APP1 segment that starts "Exif\0\0") and that TIFF files
// carry at their start. It reads the first IFD chain (the picture's IFD and the
// thumbnail's) and the Exif sub-IFD chain, and formats each entry's first value as text.
//
// Hostile blocks are read safely: every offset is a full 32-bit value bounded by the
// block, a chain ends at an IFD it has seen before, and the number of IFDs, rows and
// value bytes read is capped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/ifd_reader.h"

namespace lumora {
class TByteSource;
}

namespace lumora::exif {

using TByteOrder = tiff::TByteOrder;

// Where the block was found.
enum class TBlockSource {
  None,          // no block: nothing is listed
  JpegSegment,   // the APP1 segment that starts "Exif\0\0", found by walking the markers
  TiffFile,      // a TIFF file's own header at its start
  HeaderSearch,  // "II" or "MM" among the first 64 bytes (files of other layouts)
};

// Which chain an entry was read from.
enum class TDirectory { Main, Exif };

struct TExifRow {
  std::uint16_t Tag = 0;
  std::uint16_t Type = 0;
  std::uint32_t Count = 0;
  TDirectory Directory = TDirectory::Main;
  int Index = 0;            // the IFD's place in its chain: 0 the picture's, 1 the thumbnail's
  std::string Description;  // the tag's name
  std::string Value;        // the formatted value, UTF-8
};

// The position fields of the GPS directory (its pointer is a row of the picture's IFD),
// read apart from the rows.
struct TGpsFields {
  std::string LatitudeRef, LongitudeRef;    // "N" or "S", "E" or "W"; "" when absent
  std::vector<double> Latitude, Longitude;  // degrees, minutes, seconds as far as given
  std::optional<double> Altitude;           // metres
  bool BelowSeaLevel = false;
};

struct TExifListing {
  std::vector<TExifRow> Rows;  // in reading order
  std::optional<TGpsFields> Gps;  // when the picture's IFD points to a GPS directory
  TBlockSource Source = TBlockSource::None;
  TByteOrder Order = TByteOrder::Intel;
  std::uint64_t Base = 0;      // file position of the byte-order mark; offsets count from it
  bool Truncated = false;      // a limit ended the listing early
  std::string OpenError;       // ReadExifFile only: why the file could not be opened
};

// Limits that keep a hostile block's listing small and quick.
inline constexpr int kMaxDirectories = 64;            // IFDs read, both chains together
inline constexpr std::size_t kMaxRows = 8192;         // more than a full 64 KiB segment holds
inline constexpr std::size_t kMaxTextCharacters = 255;
inline constexpr std::size_t kMaxUndefinedBytes = 512;
inline constexpr int kMaxJpegSegments = 256;          // markers walked before giving up

TExifListing ListExif(const TByteSource& file);
TExifListing ListExif(std::span<const std::uint8_t> file);
// The file is opened read-only; OpenError says why when it cannot be.
TExifListing ReadExifFile(const std::string& path);

// A rational's value; not a number when its denominator is 0.
double RationalValue(std::uint32_t numerator, std::uint32_t denominator);

// The value of the last "DateTime" entry (tag 306) read, if any.
std::optional<std::string> ExifDateTime(const TExifListing& listing);

// The orientation (tag 274, 1 to 8) of the picture whose IFD is `ifd` in the main chain
// (0: a JPEG's picture, or a TIFF file's first page). Only a block in a JPEG segment or
// at a TIFF file's start counts; a value outside 1 to 8 is none.
std::optional<int> ExifOrientation(const TExifListing& listing, int ifd = 0);

// Text bytes as UTF-8: taken as UTF-8 when valid, else as Latin-1; control characters
// become spaces (a value is one line of a list, and a tab-separated line for scripts);
// at most kMaxTextCharacters characters. `cut` says the bytes were cut short by the
// reader, so an incomplete last character does not count against UTF-8.
std::string DecodeText(std::span<const std::uint8_t> bytes, bool cut = false);

}  // namespace lumora::exif
