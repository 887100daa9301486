/*
 * A pool of workers takes items from the front of one shared deque under a single mutex. Each
 * worker makes its thumbnail with the lock released, then queues the result and calls onResult_.
 * Prioritize reorders the same deque, and Cancel sets a flag that workers check before taking each
 * item. running_ counts live workers, so Finished holds once it drops to zero after Start.
 */
#include "thumbnails/engine/thumbnail_run.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace lumora::thumbs {

// For example, 0 on a 32-core machine gives 16; an unknown core count (0) gives 1.
int RunThreads(int threads) {
  if (threads > 0) return threads;
  return int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
}

// threads_ is capped at the item count but is at least 1. For example, 3 items with 8 threads
// gives 3 workers; 0 items gives one worker, which exits at once.
TThumbnailRun::TThumbnailRun(std::vector<TThumbnailItem> items, TThumbnailOptions options, int threads,
                             std::function<void()> onResult)
    : options_(std::move(options)),
      onResult_(std::move(onResult)),
      count_(int(items.size())),
      threads_(std::min(RunThreads(threads), std::max(1, count_))) {
  pending_.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

void TThumbnailRun::Start() {
  if (started_) return;
  started_ = true;
  // Set before any thread exists, so a fast worker's decrement cannot bring it to zero while
  // others are still unstarted.
  running_ = threads_;
  for (int i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
}

// Cancelling first lets each worker stop after its current file. Joining then keeps the mutex and
// deque alive until no thread uses them.
TThumbnailRun::~TThumbnailRun() {
  Cancel();
  Wait();
}

// Example: pending [1,3,5,7] with ids {7,3} becomes [7,3,1,5]. An id repeated in `ids` is placed
// only once, because its entry is erased after the first move.
void TThumbnailRun::Prioritize(const std::vector<std::uint64_t>& ids) {
  std::lock_guard lock(mutex_);
  const std::unordered_set<std::uint64_t> wanted(ids.begin(), ids.end());
  std::unordered_map<std::uint64_t, TThumbnailItem> moved;
  std::deque<TThumbnailItem> rest;
  for (TThumbnailItem& item : pending_) {
    if (wanted.count(item.Id)) moved.emplace(item.Id, std::move(item));
    else rest.push_back(std::move(item));
  }
  std::deque<TThumbnailItem> order;
  for (std::uint64_t id : ids) {
    auto it = moved.find(id);
    if (it == moved.end()) continue;
    order.push_back(std::move(it->second));
    moved.erase(it);
  }
  order.insert(order.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  pending_ = std::move(order);
}

void TThumbnailRun::Cancel() { cancelled_ = true; }

void TThumbnailRun::Wait() {
  for (std::thread& t : workers_)
    if (t.joinable()) t.join();
}

std::vector<TThumbnailDone> TThumbnailRun::TakeResults() {
  std::lock_guard lock(mutex_);
  return std::exchange(results_, {});
}

// The item is moved out under the lock, but MakeThumbnail runs unlocked, so workers run in
// parallel and TakeResults is never blocked by a decode.
void TThumbnailRun::Work() {
  for (;;) {
    TThumbnailItem item;
    {
      std::lock_guard lock(mutex_);
      if (cancelled_ || pending_.empty()) break;
      item = std::move(pending_.front());
      pending_.pop_front();
    }
    TThumbnail thumbnail = MakeThumbnail(item.Path, options_);
    {
      std::lock_guard lock(mutex_);
      results_.push_back({item.Id, std::move(thumbnail)});
    }
    ++made_;
    if (onResult_) onResult_();
  }
  // The decrement comes before the last callback, so the woken listener can already see Finished
  // once the final worker calls it.
  --running_;
  if (onResult_) onResult_();
}

}  // namespace lumora::thumbs
