/*
 * Produces one file's thumbnail tile. It first checks that the path is a readable regular file,
 * then uses a current cache entry if there is one. Otherwise it decodes the file at a reduced
 * scale, builds the tile, and resamples a copy into the cache folder. Every failure becomes the
 * question-mark tile with Failed set and the reason in Error: a missing stamp, an empty picture,
 * or any exception. LoadReduced is also used on its own by the contact sheet.
 */
#include "thumbnails/engine/thumbnail_maker.h"

#include <algorithm>
#include <exception>

#include "imaging/core/registry.h"
#include "imaging/processing/orientation.h"
#include "imaging/processing/upright_load.h"
#include "thumbnails/engine/question_mark.h"
#include "thumbnails/engine/thumbnail_cache.h"

namespace lumora::thumbs {
namespace {

// The cached thumbnails are resampled with care; the tiles as the explorer always did.
constexpr TStretchMode kCacheStretchMode = smPrecise;

// Fields in declaration order: the question-mark tile, Failed true, FromCache false, then the
// reason.
TThumbnail Failure(const TThumbnailOptions& options, std::string error) {
  return {QuestionMarkTile(options.Tile), true, false, std::move(error)};
}

}  // namespace

// The decoder may stop at a scale covering `box`, so the decoded picture can be smaller than the
// file. The returned size therefore comes from the file's header, with the sides swapped when the
// orientation turns the picture by 90 degrees. For example, a 4000x3000 header with a
// side-swapping orientation gives 3000x4000. If the header cannot be read, the decoded picture's
// own size is used.
TThumbnailSize LoadReduced(TPixelGraphic& picture, const std::string& path, int box) {
  picture.ReadWarningAction = pgwaIgnore;
  picture.PreviewLoad = true;
  picture.PreviewWidth = picture.PreviewHeight = box;
  const int orientation = LoadPicture(picture, path);
  TFileInfo info;
  if (!GetFileInfo(path, 0, info) || info.Info.Width <= 0 || info.Info.Height <= 0)
    return {picture.Width(), picture.Height()};
  if (OrientationSwapsSides(orientation)) return {info.Info.Height, info.Info.Width};
  return {info.Info.Width, info.Info.Height};
}

std::unique_ptr<TPixelGraphic> QuestionMarkTile(const TThumbnailTileParams& params) {
  TPixelGraphic mark;
  DrawQuestionMark(mark);
  return MakeThumbnailTile(mark, mark.Width(), mark.Height(), params);
}

TThumbnail MakeThumbnail(const std::string& path, const TThumbnailOptions& options) {
  try {
    const auto stamp = StampOf(path);
    if (!stamp) return Failure(options, "Not a readable file");
    const int size = options.Tile.Size;
    if (options.Cache) {
      if (auto cached = options.Cache->Find(*stamp, size)) {
        // An entry without the Thumb::Image size reads as 0 x 0, so the cached picture's own pixel
        // size stands in as the source size.
        const bool known = cached->ImageWidth > 0 && cached->ImageHeight > 0;
        const int w = known ? cached->ImageWidth : cached->Picture->Width();
        const int h = known ? cached->ImageHeight : cached->Picture->Height();
        return {MakeThumbnailTile(*cached->Picture, w, h, options.Tile), false, true, {}};
      }
    }
    // Cache entries are written only when writing is allowed and the box has a folder; a box above
    // 256 gives nullptr, so nothing is stored.
    const TCacheFolder* folder = options.Cache && options.WriteCache ? FolderForBox(size) : nullptr;
    TPixelGraphic picture;
    // Decodes for the larger of tile and folder. For example, a 96-pixel tile with the 128-pixel
    // normal folder decodes for 128, so the entry is not scaled up from a 96-pixel picture.
    const TThumbnailSize shown = LoadReduced(picture, path, std::max(size, folder ? folder->Size : 0));
    if (picture.GetEmpty()) return Failure(options, "Empty picture");
    TThumbnail result{MakeThumbnailTile(picture, shown.Width, shown.Height, options.Tile), false, false, {}};
    if (folder) {
      const TThumbnailSize fit = FitThumbnail(shown.Width, shown.Height, folder->Size);
      const auto entry = ResampleTo(picture, fit.Width, fit.Height, kCacheStretchMode);
      // Store's result is not checked, so a failed cache write still returns the tile made from
      // the file.
      options.Cache->Store(*stamp, *folder, *entry, shown.Width, shown.Height);
    }
    return result;
  } catch (const std::exception& e) {
    return Failure(options, e.what());
  } catch (...) {
    return Failure(options, "Unknown error");
  }
}

}  // namespace lumora::thumbs
