#include "thumbnails/engine/thumbnail_maker.h"

#include <algorithm>
#include <exception>

#include "imaging/core/registry.h"
#include "thumbnails/engine/question_mark.h"
#include "thumbnails/engine/thumbnail_cache.h"

namespace lumora::thumbs {
namespace {

// The cached thumbnails are resampled with care; the tiles as the explorer always did.
constexpr TStretchMode kCacheStretchMode = smPrecise;

struct TDecoded {
  TPixelGraphic Picture;
  int ShownWidth = 0, ShownHeight = 0;
};

// Decodes at the smallest scale that still covers `box`, upright.
void Decode(TDecoded& d, const std::string& path, int box) {
  d.Picture.ReadWarningAction = pgwaIgnore;
  d.Picture.PreviewLoad = true;
  d.Picture.PreviewWidth = d.Picture.PreviewHeight = box;
  d.Picture.LoadFromFileEx(path, 0);
  TFileInfo info;
  if (GetFileInfo(path, 0, info) && info.Info.Width > 0 && info.Info.Height > 0) {
    d.ShownWidth = info.Info.Width;
    d.ShownHeight = info.Info.Height;
  } else {
    d.ShownWidth = d.Picture.Width();
    d.ShownHeight = d.Picture.Height();
  }
}

TThumbnail Failure(const TThumbnailOptions& options, std::string error) {
  return {QuestionMarkTile(options.Tile), true, false, std::move(error)};
}

}  // namespace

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
        const bool known = cached->ImageWidth > 0 && cached->ImageHeight > 0;
        const int w = known ? cached->ImageWidth : cached->Picture->Width();
        const int h = known ? cached->ImageHeight : cached->Picture->Height();
        return {MakeThumbnailTile(*cached->Picture, w, h, options.Tile), false, true, {}};
      }
    }
    const TCacheFolder* folder = options.Cache && options.WriteCache ? FolderForBox(size) : nullptr;
    TDecoded d;
    Decode(d, path, std::max(size, folder ? folder->Size : 0));
    if (d.Picture.GetEmpty()) return Failure(options, "Empty picture");
    TThumbnail result{MakeThumbnailTile(d.Picture, d.ShownWidth, d.ShownHeight, options.Tile), false, false, {}};
    if (folder) {
      const TThumbnailSize fit = FitThumbnail(d.ShownWidth, d.ShownHeight, folder->Size);
      const auto entry = ResampleTo(d.Picture, fit.Width, fit.Height, kCacheStretchMode);
      options.Cache->Store(*stamp, *folder, *entry, d.ShownWidth, d.ShownHeight);
    }
    return result;
  } catch (const std::exception& e) {
    return Failure(options, e.what());
  } catch (...) {
    return Failure(options, "Unknown error");
  }
}

}  // namespace lumora::thumbs
