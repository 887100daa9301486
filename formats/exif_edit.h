#pragma once
// Edits of an EXIF block (TIFF-structured, from its byte-order mark) for a picture saved
// again: the orientation rewritten, the thumbnail's IFD unlinked, the GPS directory
// removed. Every other byte stays where it was, so the offsets the block holds (maker
// notes among them) stay valid.
//
// Hostile blocks are edited safely: the directories are read with the IFD reader, every
// write lies inside the block, and the result is never longer than the block.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "formats/exif_tags.h"

namespace lumora::exif {

inline constexpr std::uint16_t kTagInteropOffset = 40965;
inline constexpr std::uint16_t kTagPixelXDimension = 40962;
inline constexpr std::uint16_t kTagPixelYDimension = 40963;

struct TExifEdit {
  // Written into the picture's IFD where it has an orientation entry (none means 1 already).
  std::optional<int> Orientation;
  // The thumbnail's IFD is unlinked; its bytes are cut off when they end the block.
  bool DropThumbnail = false;
  // The GPS pointer leaves the picture's IFD; the GPS directory and its values become zeros.
  bool DropGps = false;
  // Written into the Exif sub-IFD's PixelXDimension and PixelYDimension where it has them
  // (a SHORT entry becomes a LONG when the size needs it).
  std::optional<std::pair<std::uint32_t, std::uint32_t>> PixelSize = std::nullopt;
};

// The edited block; none when it has no TIFF header or no readable first IFD, or when a
// GPS directory should go but the first IFD is cut short (the block is dropped then, so
// no location leaks).
std::optional<std::vector<std::uint8_t>> EditExifBlock(std::span<const std::uint8_t> block, const TExifEdit& edit);

// True when the block's first IFD points at a GPS directory.
bool HasGpsDirectory(std::span<const std::uint8_t> block);

}  // namespace lumora::exif
