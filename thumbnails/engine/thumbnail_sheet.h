#pragma once
// Thumbnail sheets ("ThumbLumo"): one picture of many files, a grid of C columns of S x S
// cells with gaps Gh and Gv, each cell holding its file reduced to S on its longer side,
// standing on the cell's bottom line, optionally sharpened, framed, bevelled and with a
// drop shadow, on a colour or a tiled picture. Room is left for a title (T rows) at the
// top and a footer (F rows) at the bottom; the texts are drawn by the window, whose fonts
// they need, at the places computed here.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/filter_params.h"

namespace lumora::thumbs {

inline constexpr TFilterParam kSheetParams[] = {
    {.name = "size",
     .control = TParamControl::Fixed,
     .min = 30,
     .max = 900,
     .defaultValue = 96,
     .note = "cell size in pixels"},
    {.name = "cols", .control = TParamControl::Fixed, .min = 1, .max = 20, .defaultValue = 6, .note = "columns"},
    {.name = "hspace",
     .control = TParamControl::Fixed,
     .min = 5,
     .max = 100,
     .defaultValue = 20,
     .step = 5,
     .note = "horizontal gap between cells"},
    {.name = "vspace",
     .control = TParamControl::Fixed,
     .min = 20,
     .max = 100,
     .defaultValue = 30,
     .step = 5,
     .note = "vertical gap between cells"},
    {.name = "sharpen",
     .control = TParamControl::Fixed,
     .min = 50,
     .max = 100,
     .defaultValue = 50,
     .note = "sharpening factor in percent"},
};

struct TSheetOptions {
  int CellSize = int(DefaultOf(kSheetParams, "size"));
  int Columns = int(DefaultOf(kSheetParams, "cols"));
  int HorizontalGap = int(DefaultOf(kSheetParams, "hspace"));
  int VerticalGap = int(DefaultOf(kSheetParams, "vspace"));
  TColor Background = 0x00FFFFFF;
  bool AutoSharpen = true;
  int SharpenFactor = int(DefaultOf(kSheetParams, "sharpen"));
  bool AddBorder = true;
  TColor BorderColor = 0x000000FF;  // red
  bool AddShadow = true;
  bool Bevel3D = false;
};

// Whether a value lies in its parameter's range.
bool SheetValueAllowed(const char* name, double value);

struct TSheetLayout {
  int Count = 0, Columns = 1, Rows = 0;
  std::int64_t Width = 0, Height = 0;  // 64 bits: a long list makes a tall sheet
  int TitleHeight = 0, FooterHeight = 0;
};
// R = N div C (+1 with a remainder); SW = Gh(C-1) + S C + 40; SH = Gv(R-1) + S R + T + F + 60.
TSheetLayout LayoutSheet(int count, const TSheetOptions& options, int titleHeight, int footerHeight);
// Whether the sheet can be made and saved in every format it is offered in (each side at
// most 65,500 pixels, the pixel block within the library's limits).
bool SheetSizeAllowed(const TSheetLayout& layout);

struct TSheetRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // right and bottom excluded
  bool operator==(const TSheetRect&) const = default;
};
// Cell k's top-left corner: X0 = c(S+Gh) + 20, Y0 = T + r(S+Gv) + 20.
TSheetRect CellOf(int k, const TSheetOptions& options, const TSheetLayout& layout);
// A w x h picture's thumbnail size: the longer side becomes S (never below 1).
struct TSheetSize {
  int Width = 0, Height = 0;
  bool operator==(const TSheetSize&) const = default;
};
TSheetSize SheetThumbnailSize(int width, int height, int cellSize);
// The thumbnail's place in its cell: centred across, standing on the bottom line.
TSheetRect ThumbnailPlace(const TSheetRect& cell, TSheetSize size, int cellSize);
// The file name's left edge for a text `textWidth` wide, its top, and its clip rectangle.
int NameLeft(const TSheetRect& cell, int textWidth, const TSheetOptions& options);
TSheetRect NameClip(const TSheetRect& cell, const TSheetOptions& options);

struct TSheetProgress {
  std::function<void(int k, int count)> OnFile;               // before file k (0-based)
  std::function<void(const std::string& path)> OnFileFailed;  // "Error loading file ..."
  std::function<bool()> Stopped = {};                         // asked before each file
};

// The sheet without its texts: the background (colour, or `backgroundTile` copied 1:1
// from the top left, column by column) and every file's decorated thumbnail in its cell.
// A file that cannot be loaded leaves its cell empty. The caller checks SheetSizeAllowed.
std::unique_ptr<TPixelGraphic> BuildSheet(const std::vector<std::string>& paths, const TSheetOptions& options,
                                          const TSheetLayout& layout, const TPixelGraphic* backgroundTile,
                                          const TSheetProgress& progress = {});

// Copies `tile` 1:1 at (0, 0), (P, 0), ... column by column over the whole sheet.
void TileBackground(TPixelGraphic& sheet, const TPixelGraphic& tile);

}  // namespace lumora::thumbs
