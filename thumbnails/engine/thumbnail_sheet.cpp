/*
 * Lays out and renders a contact sheet. LayoutSheet sizes the grid, and SheetSizeAllowed checks
 * the result against the writers' and memory limits. BuildSheet then allocates a 24-bit canvas,
 * fills it, tiles any background, and places each file in its cell via PlaceFile. PlaceFile
 * decodes at reduced scale, fits the picture to the cell, optionally sharpens, frames and bevels
 * it, and copies it centred and bottom-aligned. Helpers such as NameLeft and NameClip give where
 * the captions below each cell go.
 */
#include "thumbnails/engine/thumbnail_sheet.h"

#include <algorithm>

#include "imaging/core/size_limits.h"
#include "imaging/processing/conv_presets.h"
#include "imaging/processing/frames.h"
#include "imaging/processing/thumbnail_tile.h"
#include "thumbnails/engine/thumbnail_maker.h"

namespace lumora::thumbs {
namespace {

// The largest side the JPEG and TGA writers take.
constexpr std::int64_t kMaxSheetSide = 65500;
// The width counts the margin twice (left and right); the height counts it three times.
constexpr int kMargin = 20;
constexpr int kBevelDepth = 6;

// One file's decorated thumbnail at its place on the sheet.
void PlaceFile(TPixelGraphic& sheet, const std::string& path, const TSheetRect& cell, const TSheetOptions& o) {
  // Sharpening comes before the frame and bevel, so they stay crisp. The shadow goes on the sheet
  // before the thumbnail is copied, so the thumbnail covers its inner part.
  TPixelGraphic work;
  const TThumbnailSize shown = LoadReduced(work, path, o.CellSize);
  const TSheetSize size = SheetThumbnailSize(shown.Width, shown.Height, o.CellSize);
  std::unique_ptr<TPixelGraphic> thumbnail = ResampleTo(work, size.Width, size.Height, smPrecise);
  if (o.AutoSharpen) {
    TSharpenParams sharpen;
    sharpen.Shape = dsTent;
    sharpen.UseDistance = false;
    sharpen.StdDeviation = 0.75;
    sharpen.Percent = o.SharpenFactor;
    TPixelGraphic sharpened;
    ApplySharpen(sharpened, *thumbnail, sharpen);
    thumbnail->Assign(&sharpened);
  }
  if (o.AddBorder) DrawFrameLine(*thumbnail, o.BorderColor);
  if (o.Bevel3D) Bevel(*thumbnail, kBevelDepth);
  const TSheetRect at = ThumbnailPlace(cell, size, o.CellSize);
  if (o.AddShadow) DrawSheetShadow(sheet, at.Left, at.Top, size.Width, size.Height);
  sheet.CopyRectFrom(at.Left, at.Top, *thumbnail, 0, 0, size.Width, size.Height);
}

}  // namespace

// The value must lie in the named parameter's inclusive range; a name not in kSheetParams gives
// false.
bool SheetValueAllowed(const char* name, double value) {
  for (const TFilterParam& p : kSheetParams)
    if (p.name == name) return value >= p.min && value <= p.max;
  return false;
}

// Example: 10 files in 4 columns, cell 100, gaps 10. That gives 3 rows, width 10*3 + 400 + 40 =
// 470, and height 10*2 + 300 + title + footer + 60. The sums are 64-bit so SheetSizeAllowed can
// reject huge sheets.
TSheetLayout LayoutSheet(int count, const TSheetOptions& o, int titleHeight, int footerHeight) {
  TSheetLayout l;
  l.Count = std::max(0, count);
  l.Columns = std::max(1, o.Columns);
  // Rounds up: a partly filled last row still counts.
  l.Rows = l.Count / l.Columns + (l.Count % l.Columns != 0);
  l.TitleHeight = titleHeight;
  l.FooterHeight = footerHeight;
  const std::int64_t s = o.CellSize;
  l.Width = std::int64_t(o.HorizontalGap) * (l.Columns - 1) + s * l.Columns + 2 * kMargin;
  l.Height = std::int64_t(o.VerticalGap) * (l.Rows - 1) + s * l.Rows + titleHeight + footerHeight + 3 * kMargin;
  return l;
}

bool SheetSizeAllowed(const TSheetLayout& l) {
  return l.Width > 0 && l.Height > 0 && l.Width <= kMaxSheetSide && l.Height <= kMaxSheetSide &&
         ImageSizeAllowed(l.Width, l.Height, 24);
}

// Example: k=5 with 4 columns, cell 100 and gap 10 is row 1, column 1, at x0 = 130 and y0 = title
// + 130.
TSheetRect CellOf(int k, const TSheetOptions& o, const TSheetLayout& l) {
  const int r = k / l.Columns, c = k % l.Columns, s = o.CellSize;
  const int x0 = c * (s + o.HorizontalGap) + kMargin, y0 = l.TitleHeight + r * (s + o.VerticalGap) + kMargin;
  return {x0, y0, x0 + s, y0 + s};
}

// Example: 4000x3000 in a 128 cell gives 128x96, and 3000x4000 gives 96x128. A square takes the
// second branch and fills the cell. A side never drops below 1 (10000x1 gives 128x1).
TSheetSize SheetThumbnailSize(int width, int height, int cellSize) {
  if (width <= 0 || height <= 0) return {cellSize, cellSize};
  // Exact integer arithmetic: the floating quotient is sometimes one short.
  if (height < width) return {cellSize, int(std::max<std::int64_t>(1, std::int64_t(height) * cellSize / width))};
  return {int(std::max<std::int64_t>(1, std::int64_t(width) * cellSize / height)), cellSize};
}

TSheetRect ThumbnailPlace(const TSheetRect& cell, TSheetSize size, int cellSize) {
  // Centred across the cell and resting on its bottom: 128x96 in a 128 cell sits 32 pixels down.
  const int x = cell.Left + (cellSize - size.Width) / 2, y = cell.Top + cellSize - size.Height;
  return {x, y, x + size.Width, y + size.Height};
}

int NameLeft(const TSheetRect& cell, int textWidth, const TSheetOptions& o) {
  // A caption narrower than cell plus gap is centred on the cell: width 60 in a 100 cell starts 20
  // pixels in. A wider one starts half a gap left, at NameClip's left edge.
  if (textWidth < o.HorizontalGap + o.CellSize) return cell.Left + o.CellSize / 2 - textWidth / 2;
  return cell.Left - o.HorizontalGap / 2;
}

TSheetRect NameClip(const TSheetRect& cell, const TSheetOptions& o) {
  // U = T + r(S+Gv) + S + 24 = Y0 + S + 4.
  const int top = cell.Top + o.CellSize + 4;
  // The clip spans the cell plus half a gap on each side, 20 pixels tall.
  return {cell.Left - o.HorizontalGap / 2, top, cell.Left + o.CellSize + o.HorizontalGap / 2, top + 20};
}

void TileBackground(TPixelGraphic& sheet, const TPixelGraphic& tile) {
  // An empty tile leaves the plain fill. Tiles are laid from the top left corner across the whole
  // sheet.
  if (tile.GetEmpty() || tile.Width() <= 0 || tile.Height() <= 0) return;
  for (int x = 0; x < sheet.Width(); x += tile.Width())
    for (int y = 0; y < sheet.Height(); y += tile.Height())
      sheet.CopyRectFrom(x, y, tile, 0, 0, tile.Width(), tile.Height());
}

std::unique_ptr<TPixelGraphic> BuildSheet(const std::vector<std::string>& paths, const TSheetOptions& options,
                                          const TSheetLayout& layout, const TPixelGraphic* backgroundTile,
                                          const TSheetProgress& progress) {
  auto sheet = std::make_unique<TPixelGraphic>();
  sheet->StretchMode = smPrecise;
  TUpdateScope update(*sheet);
  // The layout's sides are narrowed to int; sides that pass SheetSizeAllowed (at most 65500) fit.
  sheet->Allocate(int(layout.Width), int(layout.Height), 3);
  sheet->SetFillColor(options.Background);
  sheet->Clear();
  if (backgroundTile) TileBackground(*sheet, *backgroundTile);
  for (int k = 0; k < int(paths.size()); ++k) {
    // Stopped is checked before each file. A file that throws is reported through OnFileFailed and
    // the loop goes on, leaving that cell as background.
    if (progress.Stopped && progress.Stopped()) break;
    if (progress.OnFile) progress.OnFile(k, int(paths.size()));
    try {
      PlaceFile(*sheet, paths[k], CellOf(k, options, layout), options);
    } catch (...) {
      if (progress.OnFileFailed) progress.OnFileFailed(paths[k]);
    }
  }
  return sheet;
}

}  // namespace lumora::thumbs
