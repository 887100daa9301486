#pragma once
// The literal filter driver, pixel by pixel through the filter's virtual FilterPixel and
// the image's per-pixel stores, for proving the row-wise ApplyFilter exact. Deliberately
// slow and plain; shared by the tests and the benchmarks.
#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/pg_filter.h"

namespace lumora::reference {

inline void ApplyFilter(TPixelGraphic& d, TPGFilter& filter, const TPixelGraphic& source) {
  const bool inPlace = &source == &d;
  if (inPlace && !filter.IsPointFilter()) throw EPGFilter(PGMessage(msgFilterSourceIsTarget));
  if (!inPlace) {
    d.SetWidth(source.Width());
    d.SetHeight(source.Height());
  }
  if (d.Width() == 0 || d.Height() == 0) return;

  if (filter.IsPointFilter() && d.BitCountNum() != 3 && d.BitCountNum() >= source.BitCountNum()) {
    if (!inPlace) d.Assign(&source);
    if (d.PaletteCount() > 0) {
      filter.BeginFilter(source);
      for (int i = 0; i < d.PaletteCount(); ++i) d.SetPaletteColor(i, filter.FilterColor(d.PaletteColor(i)));
      filter.EndFilter();
    }
    d.Changed();
    return;
  }

  const bool dither = d.BitCountNum() != 3 && d.Dither;
  if (dither) d.BeginDither();
  filter.BeginFilter(source);
  d.ProgressStart();
  const int w = d.Width(), h = d.Height();
  for (int y = 0; y < h; ++y) {
    if (dither) d.NextDitherRow();
    for (int k = 0; k < w; ++k) {
      const int x = y % 2 == 0 ? k : w - 1 - k;
      const TColor c = filter.FilterPixel(x, y);
      if (d.BitCountNum() == 3) d.SetPixel(x, y, c);
      else if (dither) d.SetRGBPixelDithered(x, y, GetRValue(c), GetGValue(c), GetBValue(c));
      else d.SetRGBPixel(x, y, c);
    }
    if (d.Progress(y, h - 1)) break;
  }
  d.ProgressEnd();
  filter.EndFilter();
  if (dither) d.EndDither();
  d.Changed();
}

}  // namespace lumora::reference
