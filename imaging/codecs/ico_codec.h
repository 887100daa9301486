#pragma once
// The icon reader's AND mask for callers that show an icon over a background of their
// own: the registry's reader hands back the picture with masked pixels in the
// transparent colour (white), which cannot tell them from white pixels of the icon.
#include <cstdint>
#include <span>
#include <vector>

namespace lumora {

struct TIconMask {
  int width = 0, height = 0;
  std::vector<std::uint8_t> masked;  // top-down rows, 1 where the background shows
  bool At(int x, int y) const { return masked[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0; }
};

// The mask of entry `index` of the icon file `bytes`, for exactly the entries the
// reader decodes; raises the reader's errors ("Not an Icon file", "Index out of
// bounds") otherwise.
TIconMask ReadIconMask(std::span<const std::uint8_t> bytes, int index);

}  // namespace lumora
