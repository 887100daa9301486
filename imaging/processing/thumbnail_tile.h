#pragma once
// Thumbnail tiles: a picture reduced to fit a square box (only when it is larger) and
// placed centred across and top-aligned on a square canvas of one colour. The thumbnail
// explorer's icons, the thumbnail files it saves and lumora-cli's thumbnails are made here.
#include <memory>

#include "imaging/core/pixel_graphic.h"

namespace lumora {

// The pale yellow of the thumbnail explorer's list (red 254, green 255, blue 230).
constexpr TColor kThumbnailBackground = 15138814;

struct TThumbnailTileParams {
  int Size = 64;  // the tile is Size x Size
  TColor Background = kThumbnailBackground;
  TStretchMode StretchMode = smFast;
};

struct TThumbnailSize {
  int Width = 0, Height = 0;
  bool operator==(const TThumbnailSize&) const = default;
};

// The size of a width x height picture in a box x box square: unchanged when it is
// smaller than the box in both directions, else its longer side becomes `box` and the
// other the integer part of other / longer x box (never below 1).
TThumbnailSize FitThumbnail(int width, int height, int box);

// The tile of `picture`. Its reduced size comes from the picture's real size
// (shownWidth x shownHeight) rather than from `picture`, which may have been decoded at a
// reduced scale or come from a cached thumbnail; the picture is resampled to that size.
std::unique_ptr<TPixelGraphic> MakeThumbnailTile(const TPixelGraphic& picture, int shownWidth, int shownHeight,
                                                 const TThumbnailTileParams& params = {});

// The picture resampled into width x height pixels of 24 bits (the preview reduction's fit).
std::unique_ptr<TPixelGraphic> ResampleTo(const TPixelGraphic& picture, int width, int height, TStretchMode mode);

}  // namespace lumora
