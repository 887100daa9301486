/*
 * Edits and searches an XMP packet seen as text through a view of its bytes. WithOrientation
 * copies the packet and overwrites digit bytes of the copy at the same offsets, so the length
 * never changes; HasLocation is a plain substring search.
 */
#include "formats/xmp_packet.h"

#include <algorithm>
#include <string_view>

namespace lumora::xmp {
namespace {

std::string_view Text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<std::uint8_t> WithOrientation(std::span<const std::uint8_t> packet, int orientation) {
  std::vector<std::uint8_t> out(packet.begin(), packet.end());
  // An orientation outside 1 to 8 returns the copy unchanged.
  if (orientation < 1 || orientation > 8) return out;
  const std::string_view text = Text(packet);
  constexpr std::string_view kName = "tiff:Orientation";
  for (std::size_t at = text.find(kName); at != std::string_view::npos; at = text.find(kName, at + 1)) {
    // tiff:Orientation="6" (or '6') as an attribute, <tiff:Orientation>6</...> as an element.
    std::size_t digit = at + kName.size();
    // Checking `digit + 2` against the size makes sure the position after the quote exists before
    // it is read.
    if (digit + 2 < text.size() && text[digit] == '=' && (text[digit + 1] == '"' || text[digit + 1] == '\''))
      digit += 2;
    else if (digit < text.size() && text[digit] == '>') digit += 1;
    else continue;
    // Only a single digit followed by another byte is replaced: `tiff:Orientation="1"` with 6
    // becomes `"6"`, while "10" or a digit that ends the packet is left alone.
    if (digit + 1 < text.size() && IsDigit(text[digit]) && !IsDigit(text[digit + 1]))
      out[digit] = std::uint8_t('0' + orientation);
  }
  return out;
}

bool HasLocation(std::span<const std::uint8_t> packet) {
  const std::string_view text = Text(packet);
  // Any prefix before ":GPS" counts, so exif:GPSLatitude matches as well as other namespaces.
  return text.find(":GPS") != std::string_view::npos;
}

}  // namespace lumora::xmp
