/*
 * Builds the row computers that ApplyFilter uses. The generic path calls FilterPixel for each
 * pixel. A point filter on an indexed source filters the colour table once and then turns each row
 * into table look-ups. A point filter on a 24-bit source runs a colour map directly over the raw
 * scan lines. TPerColorMap wraps FilterColor as that map when a filter supplies no faster one.
 */
#include "imaging/processing/pg_filter.h"

#include <vector>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/pixel_rows.h"

namespace lumora {
namespace {

class TPixelRows : public TFilterRows {
 public:
  explicit TPixelRows(TPGFilter& filter) : filter_(filter), width_(filter.Source()->Width()) {}
  void Row(int y, std::uint8_t* bgr) override {
    for (int k = 0; k < width_; ++k) {
      // Odd rows are walked right to left: width 4 and y = 1 visit x = 3, 2, 1, 0. Each result is
      // still written at its own column.
      const int x = (y & 1) ? width_ - 1 - k : k;
      const TColor c = filter_.FilterPixel(x, y);
      bgr[3 * x] = std::uint8_t(GetBValue(c));
      bgr[3 * x + 1] = std::uint8_t(GetGValue(c));
      bgr[3 * x + 2] = std::uint8_t(GetRValue(c));
    }
  }

 private:
  TPGFilter& filter_;
  int width_;
};

// An indexed source's rows read through its colour table, filtered beforehand.
class TFilteredTableRows : public TFilterRows {
 public:
  TFilteredTableRows(TPGFilter& filter, const TPixelGraphic& source)
      : source_(source), table_(source), toBGR_(pixel_rows::RowToBGRFor(source.BitCountNum())) {
    for (int i = 0; i < source.FormatPaletteSize(); ++i) {
      // Each entry is filtered once here, so every pixel afterwards costs only a look-up.
      const TColor c = filter.FilterColor(source.ColorTableEntry(i));
      table_.bgr[i][0] = std::uint8_t(GetBValue(c));
      table_.bgr[i][1] = std::uint8_t(GetGValue(c));
      table_.bgr[i][2] = std::uint8_t(GetRValue(c));
    }
  }
  // The row is converted from column 0 for the full width by the routine chosen for the source's
  // format.
  void Row(int y, std::uint8_t* bgr) override { toBGR_(source_.ScanLine(y), 0, source_.Width(), table_, bgr); }

 private:
  const TPixelGraphic& source_;
  pixel_rows::TColorTableBGR table_;
  pixel_rows::TRowToBGR toBGR_;
};

class TMappedRows : public TFilterRows {
 public:
  TMappedRows(const TPixelGraphic& source, std::unique_ptr<TColorMap> map) : source_(source), map_(std::move(map)) {}
  // A 24-bit scan line is already in blue, green, red order, so the map reads it directly.
  void Row(int y, std::uint8_t* bgr) override { map_->Map(source_.ScanLine(y), bgr, source_.Width()); }

 private:
  const TPixelGraphic& source_;
  std::unique_ptr<TColorMap> map_;
};

class TPerColorMap : public TColorMap {
 public:
  explicit TPerColorMap(TPGFilter& filter) : filter_(filter) {}
  void Map(const std::uint8_t* in, std::uint8_t* out, int count) override {
    for (int i = 0; i < count; ++i, in += 3, out += 3) {
      // The bytes come in blue, green, red order, so in[2] is the red channel.
      const TColor c = filter_.FilterColor(RGBColor(in[2], in[1], in[0]));
      out[0] = std::uint8_t(GetBValue(c));
      out[1] = std::uint8_t(GetGValue(c));
      out[2] = std::uint8_t(GetRValue(c));
    }
  }

 private:
  TPGFilter& filter_;
};

}  // namespace

// The generic filter has no per-pixel rule, so every pixel becomes colour 0.
TColor TPGFilter::FilterPixel(int, int) { return 0; }

std::unique_ptr<TFilterRows> TPGFilter::MakeRows() { return std::make_unique<TPixelRows>(*this); }

TColor TPointFilter::FilterPixel(int x, int y) { return FilterColor(source_->GetRGBPixel(x, y)); }

std::unique_ptr<TFilterRows> TPointFilter::MakeRows() {
  // Every format other than 3 (24-bit) goes through the filtered colour table.
  if (source_->BitCountNum() != 3) return std::make_unique<TFilteredTableRows>(*this, *source_);
  return std::make_unique<TMappedRows>(*source_, MakeColorMap());
}

std::unique_ptr<TColorMap> TPointFilter::MakeColorMap() { return std::make_unique<TPerColorMap>(*this); }

}  // namespace lumora
