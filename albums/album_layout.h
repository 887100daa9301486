#pragma once
// The arithmetic of album pages, in the print engine's page pixels (origin at the
// sheet's corner): the grid of cells inside the margins, each picture fitted inside its
// cell's frame border, the size of the copy made for printing it, where its caption goes
// and which page each entry lands on. Integer operands stay integers; Round is to the
// nearest with halves to even.
#include <optional>
#include <vector>

#include "albums/frame_setup.h"

namespace lumora::albums {

struct TCellRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TCellRect&) const = default;
};

// The page a grid is laid on: resolution, the sheet and the margins in pixels (each
// margin converted with its own axis's resolution and the engine's units).
struct TAlbumPage {
  int PixelsPerInchX = 600, PixelsPerInchY = 600;
  int Width = 5100, Height = 6600;
  int MarginLeft = 600, MarginTop = 600, MarginRight = 600, MarginBottom = 600;
};

// rows x columns cells between the margins, row by row; cell width (W - ML - MR) div
// columns, height (H - MT - MB) div rows. Empty when the margins leave no room.
std::vector<TCellRect> CellGrid(const TAlbumPage& page, int rows, int columns);

// A picture of pictureWidth x pictureHeight fitted in `cell` inside `border`: as wide as
// the room, or as high when that is too high, centred. Nothing when there is no room
// (a border that eats the cell) or the picture is empty.
std::optional<TCellRect> FittedPicture(const TCellRect& cell, int border, int pictureWidth, int pictureHeight);

// The resampling resolution of each quality, in dots per inch: 160, 200 and 240.
int ResamplingDpi(TResizeQuality quality);
// The fast stretch serves "Good"; the others resample precisely.
inline bool PreciseResampling(TResizeQuality quality) { return quality != TResizeQuality::Good; }

struct TPixelSize {
  int Width = 0, Height = 0;
  bool operator==(const TPixelSize&) const = default;
};
// The copy printed into `target`: Trunc(w / X * D) by Trunc(h / Y * D), at least 1 x 1.
TPixelSize WorkImageSize(const TCellRect& target, int pixelsPerInchX, int pixelsPerInchY, int dpi);

// The caption under a picture: centred on the cell, its top 1.5 line heights (of "X")
// above the cell's bottom.
struct TPagePoint {
  int X = 0, Y = 0;
  bool operator==(const TPagePoint&) const = default;
};
TPagePoint CaptionUnderPosition(const TCellRect& cell, int textWidth, int heightOfX);

// The band of an embedded caption on a work image of imageWidth x imageHeight: the
// text's extent plus 10 each way, 10 pixels in from the edges at `position`, kept inside
// the picture. Nothing when the picture is too small for a band.
std::optional<TCellRect> EmbeddedCaptionBox(int imageWidth, int imageHeight, int textWidth, int textHeight,
                                            TEmbeddedPosition position);
// The embedded caption's font size in points: Round(D * 6 / 72).
int EmbeddedCaptionPoints(int dpi);

// Where entry `index` lands with `perPage` cells a page: page from 0 and cell.
struct TEntrySlot {
  int Page = 0, Cell = 0;
  bool operator==(const TEntrySlot&) const = default;
};
TEntrySlot SlotOf(int index, int perPage);
// The number of pages `count` entries fill (at least 1: an empty album still has page 1).
int PageCountFor(int count, int perPage);

}  // namespace lumora::albums
