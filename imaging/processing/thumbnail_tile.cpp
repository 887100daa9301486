/*
 * Sizes and builds square thumbnail tiles. FitThumbnail computes the reduced size in integer
 * arithmetic, and ResampleTo resamples through the preview reduction. MakeThumbnailTile clears a
 * background tile and copies the resampled picture into it.
 */
#include "imaging/processing/thumbnail_tile.h"

#include <algorithm>
#include <cstdint>

#include "imaging/processing/preview_reduction.h"

namespace lumora {

TThumbnailSize FitThumbnail(int width, int height, int box) {
  if (width <= 0 || height <= 0 || box <= 0) return {};
  if (width < box && height < box) return {width, height};
  const std::int64_t longer = std::max(width, height);
  // Exact integer arithmetic: the floating quotient is sometimes one short.
  auto scaled = [&](int side) { return int(std::max<std::int64_t>(1, side * std::int64_t(box) / longer)); };
  return width >= height ? TThumbnailSize{box, scaled(height)} : TThumbnailSize{scaled(width), box};
}

std::unique_ptr<TPixelGraphic> ResampleTo(const TPixelGraphic& picture, int width, int height, TStretchMode mode) {
  TPreviewReduction fit;
  fit.FitWidth = width;
  fit.FitHeight = height;
  fit.Reduce = false;
  fit.Conversion.StretchMode = mode;
  return ReducePreview(picture, fit);
}

std::unique_ptr<TPixelGraphic> MakeThumbnailTile(const TPixelGraphic& picture, int shownWidth, int shownHeight,
                                                 const TThumbnailTileParams& params) {
  const int size = std::max(1, params.Size);
  auto tile = std::make_unique<TPixelGraphic>();
  tile->Allocate(size, size, 3);
  tile->SetFillColor(params.Background);
  tile->Clear();
  const TThumbnailSize fit = FitThumbnail(shownWidth, shownHeight, size);
  // An empty picture or a zero-sized real size leaves the plain background tile.
  if (fit.Width <= 0 || picture.GetEmpty()) return tile;
  const auto reduced = ResampleTo(picture, fit.Width, fit.Height, params.StretchMode);
  // Centred across by halving the spare width: 750 x 1000 fits as 48 x 64, leaving (64 - 48) / 2 =
  // 8 on the left; always top-aligned at row 0.
  tile->CopyRectFrom((size - fit.Width) / 2, 0, *reduced, 0, 0, fit.Width, fit.Height);
  return tile;
}

}  // namespace lumora
