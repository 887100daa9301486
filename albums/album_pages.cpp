/*
 * Builds album pages in two stages joined by a bounded queue under `mutex_` and `changed_`. A
 * worker thread prepares each entry's cell, loading and fitting its picture. The owning thread
 * drains the queue and records the cells into the print engine in album order, either on the 15 ms
 * timer or all at once in `RunToEnd`. `Start` must come first: it begins the document, builds the
 * cell grid and launches the worker. `Finish` ends the document at most once, whether every entry
 * was recorded or `stop_` was set.
 */
#include "albums/album_pages.h"

#include "printing/preview_printer.h"

namespace lumora::albums {
namespace {

// The worker stays at most this many prepared cells ahead of the recording.
constexpr std::size_t kCellsAhead = 2;

QRect ToQRect(const TCellRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

}  // namespace

// Each margin is converted on its own axis, so a printer with different horizontal and vertical
// resolutions keeps its margins.
TAlbumPage AlbumPageOf(const printing::TPreviewPrinter& printer) {
  const printing::TDeviceMetrics& m = printer.Metrics();
  const printing::TTextOptions& o = printer.TextOptions;
  return {m.PX,
          m.PY,
          m.PW,
          m.PH,
          printer.UnitsToPixelsX(o.MarginLeft),
          printer.UnitsToPixelsY(o.MarginTop),
          printer.UnitsToPixelsX(o.MarginRight),
          printer.UnitsToPixelsY(o.MarginBottom)};
}

TAlbumPageBuild::TAlbumPageBuild(printing::TPreviewPrinter& printer, TAlbumPrintJob job)
    : printer_(printer), job_(std::move(job)) {
  // The pixels per inch are left for `Start`, which reads them once the document has begun.
  plan_.Setup = job_.Setup;
  plan_.CaptionColor = job_.CaptionColor;
  plan_.Upright = job_.Upright;
  plan_.DateTime = job_.DateTime;
  // The timer drives a non-waiting `Drain`, so polling never blocks the owning thread.
  poll_.setInterval(15);
  connect(&poll_, &QTimer::timeout, this, [this] { Drain(false); });
}

// Waking the worker first lets one blocked on a full queue see `stop_` and return before the join;
// the document is ended only if `Finish` already ran.
TAlbumPageBuild::~TAlbumPageBuild() {
  stop_ = true;
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void TAlbumPageBuild::Start() {
  if (started_) return;
  started_ = true;
  printer_.BeginDoc();
  const TAlbumPage page = AlbumPageOf(printer_);
  plan_.PixelsPerInchX = page.PixelsPerInchX;
  plan_.PixelsPerInchY = page.PixelsPerInchY;
  // `grid_` is filled before the worker thread exists, so the worker reads it without the lock.
  grid_ = CellGrid(page, job_.Setup.Rows, job_.Setup.Columns);
  printer_.DrawHeaderFooter(1);
  worker_ = std::thread([this] { Work(); });
  poll_.start();
}

void TAlbumPageBuild::RunToEnd() {
  Start();
  Drain(true);
}

void TAlbumPageBuild::Stop() {
  stop_ = true;
  changed_.notify_all();
}

void TAlbumPageBuild::Work() {
  const int perPage = job_.Setup.ImagesPerSheet();
  for (int i = 0; i < Count(); ++i) {
    {
      std::unique_lock lock(mutex_);
      // Holds the worker while `kCellsAhead` (2) cells wait unrecorded, which bounds the prepared
      // images kept in memory.
      changed_.wait(lock, [this] { return ready_.size() < kCellsAhead || stop_; });
    }
    if (stop_) break;
    // An empty grid gives a default rectangle instead of an out-of-range index.
    const TCellRect cell = grid_.empty() ? TCellRect{} : grid_[std::size_t(SlotOf(i, perPage).Cell)];
    TPreparedCell prepared = PrepareCell(job_.Entries[std::size_t(i)], cell, plan_);
    {
      std::lock_guard lock(mutex_);
      ready_.push_back(std::move(prepared));
    }
    changed_.notify_all();
  }
  {
    std::lock_guard lock(mutex_);
    workerDone_ = true;
  }
  changed_.notify_all();
}

void TAlbumPageBuild::Drain(bool wait) {
  while (!finished_) {
    std::optional<TPreparedCell> cell;
    bool workerDone = false;
    {
      std::unique_lock lock(mutex_);
      // `RunToEnd` blocks here until a cell is queued or the worker is done; a timer poll takes
      // only what is already there.
      if (wait) changed_.wait(lock, [this] { return !ready_.empty() || workerDone_; });
      if (!ready_.empty()) {
        cell = std::move(ready_.front());
        ready_.pop_front();
      }
      workerDone = workerDone_;
    }
    // Popping frees a queue slot, so the worker waiting for room is woken.
    changed_.notify_all();
    // A stop ends the build even with cells still queued, and those are dropped.
    if (stop_ || (!cell && workerDone)) {
      Finish();
      return;
    }
    if (!cell) return;  // polled before the next cell was ready
    // Cells arrive in album order, so `recorded_` is this cell's entry index.
    Record(recorded_, *cell);
  }
}

void TAlbumPageBuild::Record(int index, const TPreparedCell& cell) {
  emit EntryStarting(index, QString::fromStdString(job_.Entries[std::size_t(index)].FileName));
  const TEntrySlot slot = SlotOf(index, job_.Setup.ImagesPerSheet());
  // Page 1 and its header were set up by `Start`; each later entry that lands in cell 0 opens a
  // new page numbered `slot.Page + 1`.
  if (index > 0 && slot.Cell == 0) {
    printer_.NewPage();
    printer_.DrawHeaderFooter(slot.Page + 1);
  }
  printing::TPageCanvas& canvas = printer_.PageCanvas();
  // Only loaded cells get a frame, so a failed picture leaves its cell blank.
  if (job_.Setup.PrintFrames && cell.Loaded) {
    canvas.Brush = QBrush(Qt::NoBrush);
    canvas.Rectangle(ToQRect(cell.Cell));
  }
  if (cell.Picture && !cell.Image.isNull()) canvas.StretchDraw(ToQRect(*cell.Picture), cell.Image);
  if (!cell.UnderCaption.isEmpty()) {
    const TCaptionFont& f = job_.Font;
    canvas.Font = printing::DeviceFont({QString::fromStdString(f.Name), f.Size, job_.CaptionColor, f.Bold, f.Italic},
                                       canvas.PixelsPerInchY());
    canvas.FontColor = job_.CaptionColor;
    // The height of "X" serves as the line height when placing the caption under the cell.
    const TPagePoint at =
        CaptionUnderPosition(cell.Cell, canvas.TextWidth(cell.UnderCaption), canvas.TextHeight(QStringLiteral("X")));
    canvas.TextOut(at.X, at.Y, cell.UnderCaption);
  }
  if (!cell.Failure.isEmpty()) failures_ << cell.Failure;
  ++recorded_;
  emit EntryRecorded(index);
}

void TAlbumPageBuild::Finish() {
  if (finished_) return;
  finished_ = true;
  poll_.stop();
  // The join comes before `EndDoc`, so `Finished` is emitted only after the worker has exited.
  stop_ = true;
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
  printer_.EndDoc();
  emit Finished();
}

}  // namespace lumora::albums
