/*
 * Computes the viewer's layout from its arguments alone, with no window queries. ComputeArrange
 * sizes the picture box through ComputeBoxSize, which relies on FitBox and CoverBox. It then
 * counts the scroll bars that box needs and centres the box or sets the scroll positions. Other
 * helpers convert window pixels to device pixels on scaled screens, size the viewer to its image,
 * find the tiles and mirroring that cover the client area, place the progress clocks and throttle
 * progress reports.
 */
#include "imaging/view/view_layout.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace lumora {
namespace {

// Trunc(a * b / c) for non-negative sizes, exact in 64 bits.
int MulDivTrunc(std::int64_t a, std::int64_t b, std::int64_t c) {
  // A zero divisor gives 0 rather than a division fault; the product is formed in 64 bits, so
  // 20000 * 30000 cannot overflow before the division.
  if (c == 0) return 0;
  return static_cast<int>(a * b / c);
}

int RoundToInt(double v) {
  // Values beyond the int range clamp: large positives go to 2147483647, while negatives and NaN
  // (where v > 0 is false) go to 0.
  if (!(v > -2147483648.0 && v < 2147483647.0)) return v > 0 ? 2147483647 : 0;
  return static_cast<int>(std::nearbyint(v));
}

}  // namespace

TBoxSize FitBox(int iw, int ih, int aw, int ah) {
  TBoxSize r;
  // IR <= AR, compared exactly: iw / ih <= aw / ah.
  if (std::int64_t(iw) * ah <= std::int64_t(aw) * ih) {
    r.Height = ah;
    r.Width = MulDivTrunc(ah, iw, ih);
    r.Scale = double(r.Height) / ih;
  } else {
    r.Width = aw;
    r.Height = MulDivTrunc(aw, ih, iw);
    r.Scale = double(r.Width) / iw;
  }
  return r;
}

TBoxSize CoverBox(int iw, int ih, int aw, int ah, TScrollBarExtent bars) {
  TBoxSize r = FitBox(iw, ih, aw, ah);
  // A fitted box that fills the area in both directions, less the bar that direction might lose,
  // needs no scrolling and is kept as it is.
  if (r.Width >= aw - bars.VerticalWidth && r.Height >= ah - bars.HorizontalHeight) return r;
  // Otherwise the narrower direction fills the area less the other bar. Example: 100x1000 in
  // 500x400 with 17-pixel bars fits as 40x400, so it becomes 483 wide, 4830 high, scale 4.83.
  if (std::int64_t(iw) * ah < std::int64_t(aw) * ih) {  // IR < AR
    r.Width = std::max(aw - bars.VerticalWidth, 0);
    r.Height = MulDivTrunc(r.Width, ih, iw);
    r.Scale = double(r.Width) / iw;
  } else {
    r.Height = std::max(ah - bars.HorizontalHeight, 0);
    r.Width = MulDivTrunc(r.Height, iw, ih);
    r.Scale = double(r.Height) / ih;
  }
  return r;
}

TBoxSize ComputeBoxSize(TStretch stretch, int iw, int ih, int aw, int ah, double zoomFactor, TScrollBarExtent bars) {
  TBoxSize own{iw, ih, 1.0};
  // Non-positive sizes keep the image's own size, which also keeps zero divisors out of FitBox and
  // CoverBox.
  if (iw <= 0 || ih <= 0 || aw <= 0 || ah <= 0) return own;
  const bool fitsInside = iw <= aw && ih <= ah;
  const bool smallerBoth = iw < aw && ih < ah;
  auto shrinkLongerEdge = [&]() {
    // The own size stays when at most one scroll bar is needed. Too wide is allowed only if the
    // height still fits under a horizontal bar, and too tall only if the width fits beside a
    // vertical bar.
    const bool ownSize = (aw >= iw || ah - bars.HorizontalHeight >= ih) && (aw - bars.VerticalWidth >= iw || ah >= ih);
    return ownSize ? own : CoverBox(iw, ih, aw, ah, bars);
  };
  switch (stretch) {
    case sNeverKAR:
      return own;
    case sAlways:
      return {aw, ah, -1.0};
    case sShrink: {
      TBoxSize r = own;
      if (aw < iw) r.Width = aw;
      if (ah < ih) r.Height = ah;
      if (r.Width != iw || r.Height != ih) r.Scale = -1.0;
      return r;
    }
    case sEnlarge: {
      // An image wider than the area will bring a horizontal bar, so its target height loses that
      // bar's height; the width is treated the same way.
      const int ah2 = aw < iw ? ah - bars.HorizontalHeight : ah;
      const int aw2 = ah < ih ? aw - bars.VerticalWidth : aw;
      TBoxSize r = own;
      if (iw < aw2) r.Width = aw2;
      if (ih < ah2) r.Height = ah2;
      if (r.Width != iw || r.Height != ih) r.Scale = -1.0;
      return r;
    }
    case sAlwaysKAR:
      return FitBox(iw, ih, aw, ah);
    case sShrinkKAR:
      return fitsInside ? own : FitBox(iw, ih, aw, ah);
    case sEnlargeKAR:
      return smallerBoth ? FitBox(iw, ih, aw, ah) : own;
    case sAlwaysLongerEdgeKAR:
      return CoverBox(iw, ih, aw, ah, bars);
    case sShrinkLongerEdgeKAR:
      return shrinkLongerEdge();
    case sEnlargeShrinkLongerEdgeKAR:
      return smallerBoth ? FitBox(iw, ih, aw, ah) : shrinkLongerEdge();
    case sEnlargeLongerEdgeKAR:
      return (iw < aw || ih < ah) ? CoverBox(iw, ih, aw, ah, bars) : own;
    case sZoomKAR: {
      const double z = zoomFactor > 0 ? zoomFactor : 1.0;
      // A non-positive zoom counts as 1, and RoundToInt clamps products beyond int.
      return {RoundToInt(iw * z), RoundToInt(ih * z), z};
    }
  }
  return own;
}

TScrollBars CountScrollBars(int aw, int ah, int cw, int ch, TScrollBarExtent bars) {
  TScrollBars r;
  r.ClientWidth = aw;
  r.ClientHeight = ah;
  // The second pass catches the bar that the first one made necessary. Example: area 500x400,
  // content 490x450, bars 17: the vertical bar cuts the width to 483, which then needs a
  // horizontal bar, leaving a height of 383.
  for (int pass = 0; pass < 2; ++pass) {
    if (!r.Horizontal && r.ClientWidth < cw) {
      r.Horizontal = true;
      r.ClientHeight -= bars.HorizontalHeight;
    }
    if (!r.Vertical && r.ClientHeight < ch) {
      r.Vertical = true;
      r.ClientWidth -= bars.VerticalWidth;
    }
  }
  return r;
}

TArrangeResult ComputeArrange(TStretch stretch, bool center, int iw, int ih, int aw, int ah, double zoomFactor,
                              TScrollBarExtent bars) {
  TArrangeResult r;
  r.Box = ComputeBoxSize(stretch, iw, ih, aw, ah, zoomFactor, bars);
  r.Bars = CountScrollBars(aw, ah, r.Box.Width, r.Box.Height, bars);
  if (center) {
    // A box smaller than the client area is centred in it; a larger one is scrolled to its middle.
    if (r.Box.Height < r.Bars.ClientHeight) r.Top = (r.Bars.ClientHeight - r.Box.Height) / 2;
    if (r.Box.Width < r.Bars.ClientWidth) r.Left = (r.Bars.ClientWidth - r.Box.Width) / 2;
    if (r.Bars.Horizontal) r.ScrollX = (r.Box.Width - r.Bars.ClientWidth) / 2;
    if (r.Bars.Vertical) r.ScrollY = (r.Box.Height - r.Bars.ClientHeight) / 2;
  }
  return r;
}

int LogicalExtent(int devicePixels, double ratio) {
  // A ratio of 1, or one that is not positive (NaN included), means there is no conversion.
  if (ratio == 1.0 || !(ratio > 0)) return devicePixels;
  // A hair below the whole number: 1000 pixels at 1.25 are 800, not 801.
  return std::max(0, static_cast<int>(std::ceil(devicePixels / ratio - 1e-9)));
}

int DeviceBoxExtent(int imageExtent, double scale, int boxExtent, double ratio) {
  if (ratio == 1.0 || !(ratio > 0)) return boxExtent;
  // The picture at its scale can come out smaller than the rounded-up box times the ratio, so the
  // smaller of the two is used.
  const int covered = RoundToInt(boxExtent * ratio);
  return scale > 0 ? std::min(RoundToInt(imageExtent * scale), covered) : covered;
}

TViewRect DeviceRegion(const TViewRect& r, double ratio, int deviceBoxWidth, int deviceBoxHeight) {
  if (ratio == 1.0 || !(ratio > 0)) return r;
  // Floor on the left and top and ceiling on the right and bottom grow the region outward; the
  // 1e-9 stops float error on exact products from adding a pixel.
  const auto down = [ratio](int v, int limit) { return std::clamp(int(std::floor(v * ratio + 1e-9)), 0, limit); };
  const auto up = [ratio](int v, int limit) { return std::clamp(int(std::ceil(v * ratio - 1e-9)), 0, limit); };
  return {down(r.Left, deviceBoxWidth), down(r.Top, deviceBoxHeight), up(r.Right, deviceBoxWidth),
          up(r.Bottom, deviceBoxHeight)};
}

TSize2 ComputeAutoSize(int iw, int ih, int border, const TAutoSizeBounds& b, TScrollBarExtent bars) {
  // 64-bit sums of image, borders and bars cannot overflow before they are clamped to the bounds.
  std::int64_t w = std::int64_t(iw) + 2 * border;
  std::int64_t h = std::int64_t(ih) + 2 * border;
  bool hCounted = false, vCounted = false;
  // This is the two-pass bar count of CountScrollBars, but here the bars enlarge the viewer
  // instead of shrinking its client area.
  for (int pass = 0; pass < 2; ++pass) {
    if (b.MaxWidth < w && !hCounted) {
      hCounted = true;
      h += bars.HorizontalHeight;
    }
    if (b.MaxHeight < h && !vCounted) {
      vCounted = true;
      w += bars.VerticalWidth;
    }
  }
  w = std::max<std::int64_t>(std::min<std::int64_t>(w, b.MaxWidth), b.MinWidth);
  h = std::max<std::int64_t>(std::min<std::int64_t>(h, b.MaxHeight), b.MinHeight);
  return {static_cast<int>(w), static_cast<int>(h)};
}

TTileRange ComputeTileRange(TTiling tiling, const TViewRect& box, int clientWidth, int clientHeight) {
  TTileRange r;
  const int bw = box.Width(), bh = box.Height();
  if (tiling == tNone || bw <= 0 || bh <= 0) return r;
  // Truncating division gives negative indices. Example: box Top 50, Bottom 150 in a client 400
  // high gives FirstRow (1-150)/100 = -1 and LastRow (400-50-1)/100 = 3.
  if (box.Top > 0) r.FirstRow = (1 - box.Bottom) / bh;
  if (box.Bottom < clientHeight) r.LastRow = (clientHeight - box.Top - 1) / bh;
  if (box.Left > 0) r.FirstColumn = (1 - box.Right) / bw;
  if (box.Right < clientWidth) r.LastColumn = (clientWidth - box.Left - 1) / bw;
  return r;
}

bool TileMirroredHorizontally(TTiling tiling, bool flipHorizontal, int column) {
  // Under two's complement, -1 & 1 is 1, so odd negative columns count as odd; the XOR makes a
  // flipped picture's mirrored tiles appear unflipped.
  const bool byTiling = (column & 1) != 0 && (tiling == tMirrorHorizontal || tiling == tMirror);
  return flipHorizontal != byTiling;
}

bool TileMirroredVertically(TTiling tiling, bool flipVertical, int row) {
  const bool byTiling = (row & 1) != 0 && (tiling == tMirrorVertical || tiling == tMirror);
  return flipVertical != byTiling;
}

TClockHands ComputeClockHands(int stage, int percent) {
  // The long hand turns once per 100 percent. The short hand moves a twelfth of a turn per stage
  // plus a share of that twelfth for the percent.
  const double a = percent * 2 * std::numbers::pi / 100;
  const double s = ((stage - 1) * 2 * std::numbers::pi + a) / 12;
  TClockHands h;
  h.LongX = RoundToInt(std::sin(a) * 7);
  // Screen y grows downward, so the cosine is negated: at 0 percent the hand points up to (0, -7).
  h.LongY = -RoundToInt(std::cos(a) * 7);
  h.ShortX = RoundToInt(std::sin(s) * 6);
  h.ShortY = -RoundToInt(std::cos(s) * 6);
  return h;
}

TClockPlaces ComputeClockPlaces(const TViewRect& box, bool fiveClocks) {
  TClockPlaces p;
  const int bw = box.Width(), bh = box.Height();
  // The central clock needs more than 20 pixels each way. The corner clocks need 101, and sit 5
  // pixels in from each edge (20 = 15 plus 5 from the right and bottom).
  if (bw > 20 && bh > 20) {
    p.X[p.Count] = box.Left + (bw - 15) / 2;
    p.Y[p.Count] = box.Top + (bh - 15) / 2;
    ++p.Count;
  }
  if (fiveClocks && bw >= 101 && bh >= 101) {
    const int xs[4] = {box.Left + 5, box.Right - 20, box.Left + 5, box.Right - 20};
    const int ys[4] = {box.Top + 5, box.Top + 5, box.Bottom - 20, box.Bottom - 20};
    for (int i = 0; i < 4; ++i) {
      p.X[p.Count] = xs[i];
      p.Y[p.Count] = ys[i];
      ++p.Count;
    }
  }
  return p;
}

int ProgressPercent(int step, int max) {
  if (max <= 0) return 100;
  // The 64-bit product keeps large step counts from overflowing.
  return static_cast<int>(std::int64_t(step) * 100 / max);
}

std::int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool TProgressRateLimiter::ShouldReport(int percent, std::int64_t nowMs) {
  const std::int64_t bucket = nowMs / bucketMs_;
  // A report needs both a new percent and a new bucket. Example with 50 ms: 10% at 120 ms is
  // reported, 11% at 140 ms is dropped, and 11% at 150 ms is reported.
  if (percent == lastPercent_ || bucket == lastBucket_) return false;
  lastPercent_ = percent;
  lastBucket_ = bucket;
  return true;
}

TViewRect ComputeCopyRegion(const TViewRect& box, int clientWidth, int clientHeight, bool flipH, bool flipV,
                            bool tilesAcross, bool tilesDown, int margin) {
  const int bw = box.Width(), bh = box.Height();
  TViewRect r{0, 0, bw, bh};
  if (!tilesAcross) {
    // This is the shown span in box coordinates. Example: bw 1000, Left -200, client 500 gives
    // 200..700; flipped, 300..800; with margin 50, 250..850.
    int x0 = std::clamp(-box.Left, 0, bw), x1 = std::clamp(clientWidth - box.Left, 0, bw);
    if (flipH) {
      const int m0 = bw - x1, m1 = bw - x0;
      x0 = m0, x1 = m1;
    }
    r.Left = std::max(x0 - margin, 0);
    r.Right = std::min(x1 + margin, bw);
  }
  if (!tilesDown) {
    int y0 = std::clamp(-box.Top, 0, bh), y1 = std::clamp(clientHeight - box.Top, 0, bh);
    if (flipV) {
      const int m0 = bh - y1, m1 = bh - y0;
      y0 = m0, y1 = m1;
    }
    r.Top = std::max(y0 - margin, 0);
    r.Bottom = std::min(y1 + margin, bh);
  }
  return r;
}

}  // namespace lumora
