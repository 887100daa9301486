#pragma once
// The brands of the "ftyp" box that opens AVIF and HEIF files (ISO base media file
// format): the major brand and the compatible ones within the header bytes the registry
// shows a reader.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lumora {

struct TFileTypeBrands {
  std::string_view Major;
  std::vector<std::string_view> Compatible;
  bool Has(std::string_view brand) const {
    if (Major == brand) return true;
    for (std::string_view b : Compatible)
      if (b == brand) return true;
    return false;
  }
};

// Empty Major when the header does not start with an "ftyp" box.
inline TFileTypeBrands FileTypeBrands(std::span<const std::uint8_t> header) {
  TFileTypeBrands brands;
  if (header.size() < 16) return brands;
  const auto* text = reinterpret_cast<const char*>(header.data());
  if (std::string_view(text + 4, 4) != "ftyp") return brands;
  const std::uint32_t boxSize =
      (std::uint32_t(header[0]) << 24) | (std::uint32_t(header[1]) << 16) | (std::uint32_t(header[2]) << 8) | header[3];
  if (boxSize < 16) return brands;
  brands.Major = std::string_view(text + 8, 4);
  // Bytes 12..15 hold the minor version; compatible brands follow to the box's end.
  for (std::size_t at = 16; at + 4 <= boxSize && at + 4 <= header.size(); at += 4)
    brands.Compatible.push_back(std::string_view(text + at, 4));
  return brands;
}

}  // namespace lumora
