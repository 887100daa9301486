// How the "File Search" window behaves on a whole drive: the longest time its event loop
// was held while results came in (a 5 ms timer measures the gaps), the time from Stop (and
// from Escape) to the search's end, and the time a new Find takes to clear the old list.
// The peer, in the same run: the same results fed in the same batches to a sorted
// QListWidget, which the window used before.
// Run it on the display to measure (for example under Xvfb):
//   search_stop_timing [ROOT [MASK [SECONDS]]]     (defaults: / * 3)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <tuple>
#include <utility>

#include "browser/search_results.h"
#include "browser/search_window.h"
#include "fileops/file_search.h"

using namespace lumora;

namespace {

// The longest gap between ticks of a 5 ms timer while `work` runs the event loop.
struct TStallMeter {
  QTimer timer;
  QElapsedTimer clock;
  qint64 last = 0, longest = 0;
  TStallMeter() {
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      const qint64 now = clock.elapsed();
      longest = std::max(longest, now - last);
      last = now;
    });
    clock.start();
    timer.start();
  }
};

double Ms(qint64 ns) { return double(ns) / 1e6; }

// Runs the event loop for `ms` milliseconds.
void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/");
  const QString mask = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("*");
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 3;

  browser::TfSearch window(ui::TToolInputs{});
  window.SetDrives({{root, "ext4", "root"}});
  window.SearchFor->setText(mask);
  window.show();
  int ended = 0;
  QObject::connect(&window, &browser::TfSearch::SearchEnded, [&] { ++ended; });

  // The window: results for `seconds`, then Stop.
  QStringList seen;
  {
    TStallMeter meter;
    window.btnFindClick();
    Wait(seconds * 1000);
    QElapsedTimer stop;
    stop.start();
    window.btnStopClick();
    const qint64 stopNs = stop.nsecsElapsed();
    std::printf("window: %d results in %d s; longest stall %lld ms; Stop to end %.2f ms (ended: %s)\n",
                window.Results->Count(), seconds, meter.longest, Ms(stopNs), ended ? "yes" : "no");
  }
  for (int row = 0; row < window.Results->Count(); ++row) seen << window.Results->PathAt(row);
  {
    QElapsedTimer clear;
    clear.start();
    window.btnFindClick();  // a new Find clears the list first
    const qint64 clearNs = clear.nsecsElapsed();
    Wait(300);
    QElapsedTimer escape;
    escape.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.SearchFor, &press);
    std::printf("window: new Find cleared %lld results in %.2f ms; Escape to end %.2f ms\n", qlonglong(seen.size()),
                Ms(clearNs), Ms(escape.nsecsElapsed()));
  }

  // The peer: a sorted QListWidget fed the same results in batches as large as the worker
  // handed over per 100 ms (the results found per second / 10).
  QListWidget peer;
  peer.setSortingEnabled(true);
  peer.setUniformItemSizes(true);
  peer.show();
  std::shuffle(seen.begin(), seen.end(), std::mt19937(7));  // folders arrive in walk order, not sorted
  const qsizetype batch = std::max<qsizetype>(1, seen.size() / (seconds * 10));
  // Feeds `seen` to `add` batch by batch (at most a minute in all): the longest and all.
  auto feed = [&](const std::function<void(QStringList)>& add) {
    qint64 longest = 0, total = 0;
    for (qsizetype at = 0; at < seen.size() && total < 60'000'000'000; at += batch) {
      QElapsedTimer clock;
      clock.start();
      add(seen.mid(at, batch));
      QApplication::processEvents();
      longest = std::max(longest, clock.nsecsElapsed());
      total += clock.nsecsElapsed();
    }
    return std::pair(longest, total);
  };
  auto [longestBatch, total] = feed([&](QStringList paths) { peer.addItems(paths); });
  QElapsedTimer peerClear;
  peerClear.start();
  peer.clear();
  std::printf(
      "peer (sorted QListWidget): %d results in batches of %lld: longest batch %.1f ms, all %.1f ms; clear %.2f ms\n",
      int(seen.size()), qlonglong(batch), Ms(longestBatch), Ms(total), Ms(peerClear.nsecsElapsed()));

  // The same batches through the window's list model, for the same comparison.
  browser::TSearchResults model;
  QListView view;
  view.setUniformItemSizes(true);
  view.setModel(&model);
  view.show();
  std::tie(longestBatch, total) = feed([&](QStringList paths) { model.Add(std::move(paths)); });
  std::printf("window's list model: same batches: longest batch %.1f ms, all %.1f ms\n", Ms(longestBatch), Ms(total));
  return 0;
}
