/*
 * Implements the page arithmetic with 64-bit intermediates, so products of page pixels and
 * resolutions cannot overflow int. A single rounding helper, halves to even, is shared by picture
 * fitting, caption placement and the caption font size.
 */
#include "albums/album_layout.h"

#include <algorithm>
#include <cstdint>

namespace lumora::albums {
namespace {

// num / den rounded to the nearest integer, halves to even (den > 0, num >= 0).
std::int64_t RoundRatio(std::int64_t num, std::int64_t den) {
  // Examples: 5/2 has q 2, r 1; 2r equals den and q is even, so 2. 7/2 rounds up to 4 because q 3
  // is odd. 5/3 has r 2, and 4 > 3 gives 2.
  const std::int64_t q = num / den, r = num % den;
  if (2 * r > den || (2 * r == den && q % 2 != 0)) return q + 1;
  return q;
}

}  // namespace

// Integer division drops the remainder, so leftover pixels stay in the right and bottom margins.
// Example: 5100 wide with 600 margins gives 3900/4 = 975 per column.
std::vector<TCellRect> CellGrid(const TAlbumPage& page, int rows, int columns) {
  if (rows < 1 || columns < 1) return {};
  const int cw = (page.Width - page.MarginLeft - page.MarginRight) / columns;
  const int ch = (page.Height - page.MarginTop - page.MarginBottom) / rows;
  if (cw < 1 || ch < 1) return {};
  std::vector<TCellRect> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      cells.push_back({page.MarginLeft + cw * c, page.MarginTop + ch * r, page.MarginLeft + cw * (c + 1),
                       page.MarginTop + ch * (r + 1)});
  return cells;
}

// Example: a 1000 x 800 cell with border 50 leaves 900 x 700 of room. A 4000 x 3000 picture gets h
// = Round(3000*900/4000) = 675, which fits, so it is 900 x 675 at offsets (1000-900)/2 = 50 and
// (800-675)/2 = 62.
std::optional<TCellRect> FittedPicture(const TCellRect& cell, int border, int pictureWidth, int pictureHeight) {
  if (pictureWidth < 1 || pictureHeight < 1) return std::nullopt;
  const std::int64_t roomW = std::int64_t(cell.Width()) - 2 * std::int64_t(border);
  const std::int64_t roomH = std::int64_t(cell.Height()) - 2 * std::int64_t(border);
  if (roomW < 1 || roomH < 1) return std::nullopt;
  // h = Round(q * w) with q = height / width, taken exactly.
  std::int64_t w = roomW, h = RoundRatio(pictureHeight * w, pictureWidth);
  if (h > roomH) {
    h = roomH;
    w = RoundRatio(pictureWidth * h, pictureHeight);
  }
  // Rounding can bring a very wide or very tall picture to zero pixels on one side, which counts
  // as no room.
  if (w < 1 || h < 1) return std::nullopt;
  const int left = cell.Left + int((cell.Width() - w) / 2);
  const int top = cell.Top + int((cell.Height() - h) / 2);
  return TCellRect{left, top, left + int(w), top + int(h)};
}

int ResamplingDpi(TResizeQuality quality) {
  switch (quality) {
    case TResizeQuality::Good: return 160;
    case TResizeQuality::Better: return 200;
    case TResizeQuality::Best: return 240;
  }
  // Reached only for values outside the three qualities.
  return 200;
}

TPixelSize WorkImageSize(const TCellRect& target, int pixelsPerInchX, int pixelsPerInchY, int dpi) {
  const auto scaled = [dpi](int length, int ppi) {
    // A resolution below 1 gives a one-pixel side instead of dividing by zero.
    if (ppi < 1) return 1;
    return int(std::max<std::int64_t>(1, std::int64_t(length) * dpi / ppi));
  };
  return {scaled(target.Width(), pixelsPerInchX), scaled(target.Height(), pixelsPerInchY)};
}

TPagePoint CaptionUnderPosition(const TCellRect& cell, int textWidth, int heightOfX) {
  // With heightOfX 40 the top sits Round(60) = 60 above the bottom; with 25 it sits Round(37.5) =
  // 38 above, because 37 is odd.
  return {(cell.Left + cell.Right) / 2 - textWidth / 2, cell.Bottom - int(RoundRatio(3 * std::int64_t(heightOfX), 2))};
}

std::optional<TCellRect> EmbeddedCaptionBox(int imageWidth, int imageHeight, int textWidth, int textHeight,
                                            TEmbeddedPosition position) {
  constexpr int kInset = 10, kPad = 10;
  // The image must exceed 20 pixels each way to leave room for the 10-pixel inset on both sides.
  if (imageWidth <= 2 * kInset || imageHeight <= 2 * kInset) return std::nullopt;
  const int w = std::min(textWidth + kPad, imageWidth - 2 * kInset);
  const int h = std::min(textHeight + kPad, imageHeight - 2 * kInset);
  int left = kInset, top = kInset;
  switch (position) {
    case TEmbeddedPosition::TopLeft: break;
    case TEmbeddedPosition::BottomLeft: top = imageHeight - kInset - h; break;
    case TEmbeddedPosition::TopCenter: left = (imageWidth - w) / 2; break;
    case TEmbeddedPosition::BottomCenter:
      left = (imageWidth - w) / 2;
      top = imageHeight - kInset - h;
      break;
    case TEmbeddedPosition::TopRight: left = imageWidth - kInset - w; break;
    case TEmbeddedPosition::BottomRight:
      left = imageWidth - kInset - w;
      top = imageHeight - kInset - h;
      break;
  }
  return TCellRect{left, top, left + w, top + h};
}

// Examples: 240 dpi gives 1440/72 = 20 points and 160 gives Round(13.3) = 13; a negative dpi
// counts as 0.
int EmbeddedCaptionPoints(int dpi) { return int(RoundRatio(6 * std::int64_t(std::max(dpi, 0)), 72)); }

// perPage is clamped to at least 1; index 7 with 6 per page lands on page 1, cell 1.
TEntrySlot SlotOf(int index, int perPage) {
  perPage = std::max(perPage, 1);
  return {index / perPage, index % perPage};
}

int PageCountFor(int count, int perPage) {
  perPage = std::max(perPage, 1);
  // Zero or negative counts still give one page; 13 entries at 6 a page give (13+5)/6 = 3.
  return count <= 0 ? 1 : (count + perPage - 1) / perPage;
}

}  // namespace lumora::albums
