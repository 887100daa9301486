/*
 * Turns inotify events for one folder into debounced signals. The notifier runs ReadEvents
 * whenever the non-blocking descriptor is readable. ReadEvents tracks names still open for
 * writing, sets the arrived and changed flags and restarts the single-shot settle timer. Settled
 * emits once that timer expires with no name left open. Rewatch drops the watch and all pending
 * state before it adds a new one.
 */
#include "ui/folder_watcher.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace lumora::ui {
namespace {
// A writer that never closes its file (a crashed scanner) is announced after this many
// quiet periods all the same.
constexpr int kMaxWaitRounds = 100;
}  // namespace

TFolderWatcher::TFolderWatcher(QObject* parent, int settleMilliseconds) : QObject(parent) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ >= 0) {
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TFolderWatcher::ReadEvents);
  }
  settle_ = new QTimer(this);
  settle_->setSingleShot(true);
  settle_->setInterval(settleMilliseconds);
  connect(settle_, &QTimer::timeout, this, &TFolderWatcher::Settled);
}

TFolderWatcher::~TFolderWatcher() {
  delete notifier_;  // before its descriptor closes
  if (fd_ >= 0) ::close(fd_);
}

void TFolderWatcher::SetFolder(const QString& folder) {
  folder_ = folder;
  Rewatch();
}

void TFolderWatcher::SetActive(bool active) {
  wanted_ = active;
  Rewatch();
}

void TFolderWatcher::Rewatch() {
  if (watch_ >= 0) ::inotify_rm_watch(fd_, watch_);
  watch_ = -1;
  writing_.clear();
  arrived_ = false;
  changed_ = false;
  settle_->stop();
  if (!wanted_ || fd_ < 0 || folder_.isEmpty()) return;
  watch_ = ::inotify_add_watch(fd_, QFile::encodeName(folder_).constData(),
                               IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM |
                                   IN_ONLYDIR);
}

void TFolderWatcher::ReadEvents() {
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t offset = 0; offset < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      // Each record is a header plus len name bytes; the offset advances before any filtering, so
      // skipped records are stepped over too.
      offset += ssize_t(sizeof(inotify_event) + event->len);
      if (event->wd != watch_ || !event->len || (event->mask & IN_ISDIR)) continue;
      const QString name = QFile::decodeName(event->name);
      if (event->mask & (IN_CREATE | IN_MODIFY)) {
        writing_.insert(name);
      } else if (event->mask & IN_CLOSE_WRITE) {
        // A close of a name that was not seen being created or modified is ignored.
        if (writing_.remove(name)) arrived_ = changed_ = true;
      } else if (event->mask & IN_MOVED_TO) {
        arrived_ = changed_ = true;
      } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
        writing_.remove(name);
        changed_ = true;
      }
      // At the default 300 ms, a file written every 100 ms keeps pushing the timer back, so
      // Settled runs 300 ms after its last event.
      waitedRounds_ = 0;
      settle_->start();
    }
  }
}

void TFolderWatcher::Settled() {
  // Round 100 falls through, so at 300 ms a file held open is announced after about 30 seconds of
  // quiet.
  if (!writing_.isEmpty() && ++waitedRounds_ < kMaxWaitRounds) {
    settle_->start();
    return;
  }
  writing_.clear();
  const bool arrived = std::exchange(arrived_, false);
  const bool changed = std::exchange(changed_, false);
  if (arrived) emit Arrived();
  if (changed) emit Changed();
}

}  // namespace lumora::ui
