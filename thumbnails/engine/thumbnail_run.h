#pragma once
// A thumbnail run: the tiles of a list of files made by a pool of workers (one per core),
// the items a window asks for first (those on screen) before the others. Each result
// carries its item's id, so it lands on the item it was made for whatever the order.
// Cancelling or destroying the run stops the workers after the file each is on.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "thumbnails/engine/thumbnail_maker.h"

namespace lumora::thumbs {

struct TThumbnailItem {
  std::uint64_t Id = 0;
  std::string Path;
};

struct TThumbnailDone {
  std::uint64_t Id = 0;
  TThumbnail Thumbnail;
};

class TThumbnailRun {
 public:
  // threads 0: one per core. `onResult`, when given, is called on a worker thread after
  // each result was queued and when the last worker stops (a window uses it to wake its
  // own thread). Nothing runs before Start.
  TThumbnailRun(std::vector<TThumbnailItem> items, TThumbnailOptions options, int threads = 0,
                std::function<void()> onResult = {});
  ~TThumbnailRun();
  TThumbnailRun(const TThumbnailRun&) = delete;
  TThumbnailRun& operator=(const TThumbnailRun&) = delete;

  void Start();
  // The items of these ids are made next, in this order (ids done or unknown are ignored).
  void Prioritize(const std::vector<std::uint64_t>& ids);
  // No item is started after this; the workers finish the file they are on.
  void Cancel();
  // Waits until every worker has stopped.
  void Wait();
  // The results made since the last call, in the order they were made.
  std::vector<TThumbnailDone> TakeResults();
  // True when every item was made or the run was cancelled and the workers stopped.
  bool Finished() const { return started_ && running_.load() == 0; }
  int Count() const { return count_; }
  int Made() const { return made_.load(); }

 private:
  void Work();

  const TThumbnailOptions options_;
  const std::function<void()> onResult_;
  const int count_;
  const int threads_;
  bool started_ = false;
  std::mutex mutex_;
  std::deque<TThumbnailItem> pending_;
  std::vector<TThumbnailDone> results_;
  std::atomic<bool> cancelled_{false};
  std::atomic<int> running_{0};
  std::atomic<int> made_{0};
  std::vector<std::thread> workers_;
};

// Threads a run uses when asked for `threads` (0: one per core).
int RunThreads(int threads);

}  // namespace lumora::thumbs
