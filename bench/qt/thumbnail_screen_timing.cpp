// The time from switching the thumbnail explorer to its thumbnail view to the first
// painted screenful of tiles: every item the view shows has its tile and the view has
// been painted since. With the desktop's cache filled (a second visit) this is what a
// user waits for.
//   thumbnail_screen_timing FOLDER CACHE_ROOT [RUNS]
// Prints one line per run and the median. Run on a display (Xvfb) or offscreen.
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "thumbnails/thumbnails_window.h"
#include "ui/file_list_view.h"

namespace {

using lumora::thumbnails::TfrmThumbnails;
using lumora::thumbnails::TViewStyle;

// True when every item the view shows has its tile.
bool ScreenfulReady(TfrmThumbnails& explorer) {
  QListView* view = explorer.IconView;
  const QRect shown = view->viewport()->rect();
  int visible = 0;
  for (int row = 0; row < explorer.SLV2->Count(); ++row) {
    if (!view->visualRect(view->model()->index(row, 0)).intersects(shown)) continue;
    ++visible;
    if (explorer.TileOf(explorer.SLV2->NameAt(row)).isNull()) return false;
  }
  return visible > 0;
}

// Counts the paints of the view, so the time is taken only once one happened.
class TPaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// One run: milliseconds to the first paint after the screenful was ready.
double TimeOneRun(const QString& folder, const QString& cacheRoot) {
  lumora::ui::TToolInputs inputs;
  TfrmThumbnails explorer(inputs);
  explorer.SetCacheRoot(cacheRoot);
  explorer.resize(800, 600);
  explorer.show();
  explorer.ShowFolder(folder);
  QApplication::processEvents();
  TPaintCounter counter;
  explorer.IconView->viewport()->installEventFilter(&counter);
  QElapsedTimer clock;
  clock.start();
  explorer.SetViewStyle(TViewStyle::Thumbnails);
  double elapsed = -1;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!ScreenfulReady(explorer)) return;
    // The last tile may have been painted already; one more paint, now, bounds the time.
    const int before = counter.paints;
    explorer.IconView->viewport()->repaint();
    if (counter.paints > before) elapsed = clock.nsecsElapsed() / 1e6;
    poll.stop();
  });
  poll.start();
  while (elapsed < 0 && clock.elapsed() < 60000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: thumbnail_screen_timing FOLDER CACHE_ROOT [RUNS]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]), cache = QString::fromLocal8Bit(argv[2]);
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    times.push_back(TimeOneRun(folder, cache));
    std::printf("run %d: first screenful of tiles painted after %.1f ms\n", run + 1, times.back());
  }
  std::sort(times.begin(), times.end());
  std::printf("median: %.1f ms\n", times[times.size() / 2]);
  return 0;
}
