#pragma once
// One file's thumbnail tile: from the desktop's thumbnail cache when it holds a current
// entry, else decoded at a reduced scale (JPEG DCT scaling), upright, then written to the
// cache for the next visit. Any failure gives the question-mark tile.
#include <memory>
#include <string>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/thumbnail_tile.h"

namespace lumora::thumbs {

class TThumbnailCache;

struct TThumbnailOptions {
  TThumbnailTileParams Tile;
  // nullptr: no cache. The cache must outlive every use of the options.
  const TThumbnailCache* Cache = nullptr;
  bool WriteCache = true;
};

struct TThumbnail {
  std::unique_ptr<TPixelGraphic> Tile;  // always set
  bool Failed = false;                  // the tile is the question mark
  bool FromCache = false;
  std::string Error;  // why it failed
};

// The tile of the file at `path`. Never raises.
TThumbnail MakeThumbnail(const std::string& path, const TThumbnailOptions& options);

// Loads the picture at `path` decoded at the smallest scale that still covers a box x box
// square (JPEG DCT scaling), upright, and gives the picture's real (upright) size.
// Raises what the image library raises.
TThumbnailSize LoadReduced(TPixelGraphic& picture, const std::string& path, int box);

// The question-mark tile of the given parameters.
std::unique_ptr<TPixelGraphic> QuestionMarkTile(const TThumbnailTileParams& params);

}  // namespace lumora::thumbs
