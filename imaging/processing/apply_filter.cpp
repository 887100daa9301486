// The filter driver. Point filters on indexed pictures filter the palette; everything
// else is filtered a row at a time: the filter's row computer, then the row store
// (serpentine order, dithered or nearest for indexed destinations), progress per row.
#include <vector>

#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/parallel_rows.h"
#include "imaging/processing/pg_filter.h"
#include "imaging/processing/row_store.h"

namespace lumora {
namespace {

// BeginFilter ... EndFilter, also when the pass fails.
class TFilterPass {
 public:
  TFilterPass(TPGFilter& filter, const TPixelGraphic& source) : filter_(filter) { filter_.BeginFilter(source); }
  ~TFilterPass() { filter_.EndFilter(); }
  TFilterPass(const TFilterPass&) = delete;
  TFilterPass& operator=(const TFilterPass&) = delete;

 private:
  TPGFilter& filter_;
};

}  // namespace

void TPixelGraphic::ApplyFilter(TPGFilter& filter, const TPixelGraphic& source) {
  const bool inPlace = &source == this;
  if (inPlace && !filter.IsPointFilter()) throw EPGFilter(PGMessage(msgFilterSourceIsTarget));
  FlushPendingDrawing();
  source.FlushPendingDrawing();
  if (!inPlace) {
    SetWidth(source.Width());
    SetHeight(source.Height());
  }
  if (width_ == 0 || height_ == 0) return;

  if (filter.IsPointFilter() && bitCountNum_ != 3 && bitCountNum_ >= source.BitCountNum()) {
    if (!inPlace) Assign(&source);
    if (PaletteCount() > 0) {
      const TFilterPass pass(filter, source);
      for (int i = 0; i < PaletteCount(); ++i) SetPaletteColor(i, filter.FilterColor(palette_[size_t(i)]));
    }
    Changed();
    return;
  }

  {
    TColorRowStore store(*this);
    const TFilterPass pass(filter, source);
    TProgressScope progress(*this);
    const int width = width_;
    // 24-bit rows take the colours where they are computed; indexed rows go through the store.
    RunDestinationRows(*this, 0, height_ - 1, !store.Indexed() && filter.RowsInParallel(), width,
                       [&]() -> TRowWorker {
                         auto rows = std::shared_ptr<TFilterRows>(filter.MakeRows());
                         if (!store.Indexed()) return [this, rows](int y) { rows->Row(y, ScanLine(y)); };
                         auto buffer = std::make_shared<std::vector<std::uint8_t>>(3 * size_t(width));
                         return [&store, rows, buffer, width](int y) {
                           rows->Row(y, buffer->data());
                           store.StoreRow(y, 0, width, buffer->data(), nullptr);
                         };
                       });
  }
  Changed();
}

}  // namespace lumora
