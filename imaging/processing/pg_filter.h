#pragma once
// TPGFilter: a filter computes the colour of every output pixel from a source picture;
// TPixelGraphic::ApplyFilter drives it. Point filters (TPointFilter) compute a pixel from
// its own colour alone, so they can filter a palette instead of pixels.
//
// The per-pixel calls (FilterPixel, FilterColor) are the filter's definition. ApplyFilter
// works a row at a time through MakeRows, whose results must be exactly those of the
// per-pixel calls; a filter that only overrides the per-pixel calls gets rows built from
// them.
#include <cstdint>
#include <memory>

#include "imaging/core/pg_types.h"
#include "imaging/core/pixel_graphic.h"

namespace lumora {

// The filtered rows of the source, for one thread.
class TFilterRows {
 public:
  virtual ~TFilterRows() = default;
  // Writes the filtered colours of row y, every column, as blue, green, red bytes.
  virtual void Row(int y, std::uint8_t* bgr) = 0;
};

class TPGFilter {
 public:
  virtual ~TPGFilter() = default;

  // Remembers the source (not owned); filters that need tables build them here.
  virtual void BeginFilter(const TPixelGraphic& source) { source_ = &source; }
  // The filtered colour of the source pixel (x, y). The base gives 0.
  virtual TColor FilterPixel(int x, int y);
  virtual void EndFilter() { source_ = nullptr; }
  // True when a pixel's result depends only on its own colour.
  virtual bool IsPointFilter() const { return false; }
  // The filtered value of one colour; the base gives the colour unchanged.
  virtual TColor FilterColor(TColor color) { return color; }

  // Between BeginFilter and EndFilter: a row computer for one thread. The base calls
  // FilterPixel for every column, in the row's serpentine order (even rows left to
  // right, odd rows right to left).
  virtual std::unique_ptr<TFilterRows> MakeRows();
  // Whether several row computers may run at once on different rows.
  virtual bool RowsInParallel() const { return false; }

  const TPixelGraphic* Source() const { return source_; }

 protected:
  const TPixelGraphic* source_ = nullptr;
};

// Maps colours given as blue, green, red bytes; `in` may be `out`. One per thread.
class TColorMap {
 public:
  virtual ~TColorMap() = default;
  virtual void Map(const std::uint8_t* in, std::uint8_t* out, int count) = 0;
};

class TPointFilter : public TPGFilter {
 public:
  bool IsPointFilter() const override { return true; }
  // FilterColor of the source pixel's colour (an indexed pixel: its colour-table entry).
  TColor FilterPixel(int x, int y) override;
  // Indexed sources: their colour table filtered once, then rows of table look-ups.
  // 24-bit sources: rows through MakeColorMap.
  std::unique_ptr<TFilterRows> MakeRows() override;

 protected:
  // The row form of FilterColor for 24-bit sources; the base calls FilterColor per pixel.
  virtual std::unique_ptr<TColorMap> MakeColorMap();
};

// Point filters of this library: their colour maps are exact and safe on several threads.
class TBuiltinPointFilter : public TPointFilter {
 public:
  bool RowsInParallel() const override { return true; }
};

// A point filter of type F set from its parameters (SetFilterParams(F&, params)),
// applied to the picture in place.
template <class F, class P>
void ApplyInPlace(TPixelGraphic& image, const P& params) {
  F filter;
  SetFilterParams(filter, params);
  image.ApplyFilter(filter, image);
}

// A filter of type F set from its parameters, applied from `source` into `dest`.
template <class F, class P>
void ApplyInto(TPixelGraphic& dest, const TPixelGraphic& source, const P& params) {
  F filter;
  SetFilterParams(filter, params);
  dest.ApplyFilter(filter, source);
}

}  // namespace lumora
