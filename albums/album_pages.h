#pragma once
// Album pages: a grid of rows x columns cells a page, each entry's picture fitted in its
// cell with its frame, caption and border effect, and the page number on every page.
// The pictures are loaded and resampled in a worker over a copy of the album; the cells
// are recorded into the print engine on the thread that owns the build, in album order.
// Stop() ends the build after the entry being recorded; what was built stays.
#include <QColor>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "albums/album_cell.h"

namespace lumora::printing {
class TPreviewPrinter;
}

namespace lumora::albums {

struct TAlbumPrintJob {
  std::vector<TAlbumEntry> Entries;  // a copy: the album may change while pages are built
  TFrameSetup Setup;
  TCaptionFont Font;
  QColor CaptionColor = Qt::black;
  bool Upright = true;  // pictures as the camera held them
  std::function<std::string(const std::string& path)> DateTime;
};

// The page grid of the engine's current page: its metrics and margins, each margin
// converted on its own axis in the engine's units.
TAlbumPage AlbumPageOf(const printing::TPreviewPrinter& printer);

class TAlbumPageBuild : public QObject {
  Q_OBJECT
 public:
  TAlbumPageBuild(printing::TPreviewPrinter& printer, TAlbumPrintJob job);
  ~TAlbumPageBuild() override;

  // Starts the document and the worker; cells are recorded as they come (a timer polls).
  void Start();
  // Starts (if need be) and records every cell before returning.
  void RunToEnd();
  // Stops after the entry being recorded; the pages built so far stay.
  void Stop();

  bool IsFinished() const { return finished_; }
  int Recorded() const { return recorded_; }
  int Count() const { return int(job_.Entries.size()); }
  // "Can't load graphic file <path>" for each entry that could not be printed.
  const QStringList& Failures() const { return failures_; }

 signals:
  // Before entry `index` is recorded.
  void EntryStarting(int index, const QString& path);
  // After entry `index` was recorded.
  void EntryRecorded(int index);
  // The document is ended (all entries, or stopped).
  void Finished();

 private:
  void Work();
  void Drain(bool wait);
  void Record(int index, const TPreparedCell& cell);
  void Finish();

  printing::TPreviewPrinter& printer_;
  TAlbumPrintJob job_;
  TCellPlan plan_;
  std::vector<TCellRect> grid_;
  QTimer poll_;
  bool started_ = false, finished_ = false;
  int recorded_ = 0;
  QStringList failures_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TPreparedCell> ready_;  // prepared, in order, not yet recorded
  bool workerDone_ = false;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace lumora::albums
