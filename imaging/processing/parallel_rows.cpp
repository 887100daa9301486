/*
 * Spreads row and range work over several threads and brings exceptions back to the calling
 * thread. The thread count is the reported core count clamped to 1..8, lowered by any limit set.
 * Threads are used only when the total work reaches 65536 pixels. Each thread keeps its exception
 * in its own slot. After all threads are joined, the lowest-numbered slot that holds one is
 * raised. RunDestinationRows also saves each block of rows when a progress handler exists, so that
 * rows computed past an abort can be put back.
 */
#include "imaging/processing/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

namespace lumora {
namespace {

// 0 means no limit beyond the core count. It is read on every split, so a change applies to later
// calls.
std::atomic<int> g_threadLimit{0};
std::atomic<bool> g_simdAllowed{true};

int ThreadCount() {
  // hardware_concurrency may report 0, and the clamp turns that into 1. It also caps the count, so
  // 16 cores give 8.
  const int cores = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  const int limit = g_threadLimit.load();
  // Example: limit 2 on 8 cores gives 2; limit 20 gives 8.
  return limit > 0 ? std::min(limit, cores) : cores;
}

// Runs rows [begin, end) split over the workers, the first share on this thread.
void RunBlock(std::vector<TRowWorker>& workers, int begin, int end) {
  const int threads = int(workers.size());
  const int rows = end - begin;
  std::vector<std::thread> pool;
  std::vector<std::exception_ptr> errors(static_cast<size_t>(threads));
  auto share = [&](int k) {
    // The 64-bit product keeps large row counts from overflowing. Shares differ by at most one
    // row: 10 rows over 3 threads give 0..3, 3..6 and 6..10.
    const int from = begin + int(std::int64_t(rows) * k / threads);
    const int to = begin + int(std::int64_t(rows) * (k + 1) / threads);
    try {
      for (int y = from; y < to; ++y) workers[size_t(k)](y);
    } catch (...) {
      // The exception ends only this share. It is kept so the other threads are still joined
      // before it is raised.
      errors[size_t(k)] = std::current_exception();
    }
  };
  for (int k = 1; k < threads; ++k) pool.emplace_back(share, k);
  share(0);
  for (std::thread& t : pool) t.join();
  // The raised exception is the one from the lowest-numbered share, not the earliest in time.
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace

// A negative limit is stored as 0, meaning no limit.
void SetTransformThreadLimit(int threads) { g_threadLimit.store(std::max(0, threads)); }
void SetTransformSimdAllowed(bool allowed) { g_simdAllowed.store(allowed); }
bool TransformSimdAllowed() { return g_simdAllowed.load(); }

std::vector<std::pair<int, int>> SplitRanges(int count, double workPerItem) {
  std::vector<std::pair<int, int>> ranges;
  if (count <= 0) return ranges;
  // Example: 1000 items of 100 pixels (100000 >= 65536) on 8 cores give 8 ranges of 125; 500 items
  // of 100 pixels give one range.
  const int parts = workPerItem * count >= 65536.0 ? std::min(ThreadCount(), count) : 1;
  for (int k = 0; k < parts; ++k)
    ranges.emplace_back(int(std::int64_t(count) * k / parts), int(std::int64_t(count) * (k + 1) / parts));
  return ranges;
}

void RunRanges(const std::vector<std::pair<int, int>>& ranges, const std::function<void(int from, int to)>& work) {
  std::vector<std::thread> pool;
  std::vector<std::exception_ptr> errors(ranges.size());
  auto run = [&](size_t k) {
    try {
      work(ranges[k].first, ranges[k].second);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  for (size_t k = 1; k < ranges.size(); ++k) pool.emplace_back(run, k);
  // With no ranges nothing runs and nothing is thrown.
  if (!ranges.empty()) run(0);
  for (std::thread& t : pool) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

void RunChunks(int count, int chunk, double workPerItem, const std::function<void(int from, int to)>& work) {
  if (count <= 0) return;
  chunk = std::max(chunk, 1);
  // This is a ceiling division: count 10 with chunk 4 gives 3 pieces, the last being 8..10.
  const int pieces = (count + chunk - 1) / chunk;
  const int threads = std::min(int(SplitRanges(count, workPerItem).size()), pieces);
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  auto run = [&] {
    // next++ hands each piece index to exactly one thread. Once failed is set, the other threads
    // take no new pieces but finish the one they hold.
    for (int k = next++; k < pieces && !failed; k = next++) work(k * chunk, std::min(count, (k + 1) * chunk));
  };
  // The ranges are only placeholders: each slot starts one thread, the first on this one, and that
  // thread pulls pieces itself.
  std::vector<std::pair<int, int>> ranges(static_cast<size_t>(threads));
  RunRanges(ranges, [&](int, int) {
    try {
      run();
    } catch (...) {
      // Raising the exception again lets RunRanges store it and raise it after joining.
      failed = true;
      throw;
    }
  });
}

void RunDestinationRows(TPixelGraphic& dest, int first, int last, bool parallel, double workPerRow,
                        const TRowWorkerFactory& makeWorker) {
  if (last < first) return;
  const int rows = last - first + 1;
  const int threads = parallel && workPerRow * rows >= 65536.0 ? std::min(ThreadCount(), rows) : 1;
  if (threads <= 1) {
    TRowWorker worker = makeWorker();
    for (int y = first; y <= last; ++y) {
      worker(y);
      // A true result from Progress aborts the loop, so the rows after y are left untouched.
      if (dest.Progress(y - first, last - first)) return;
    }
    return;
  }

  std::vector<TRowWorker> workers;
  // The workers are built on the calling thread before any of them runs. In RunBlock, worker k
  // always processes the k-th share.
  for (int k = 0; k < threads; ++k) workers.push_back(makeWorker());
  // Without a progress handler nobody can abort: one block for everything. Otherwise
  // blocks of rows, each saved first so an abort can put back the rows beyond it.
  const bool canAbort = bool(dest.OnProgress);
  // Example: 1000 rows on 8 threads give max(128, 62) = 128 rows per block.
  const int blockRows = canAbort ? std::max(16 * threads, rows / 16) : rows;
  const size_t stride = size_t(dest.RowStride());
  std::vector<std::uint8_t> saved;
  for (int begin = first; begin <= last; begin += blockRows) {
    const int end = std::min(last + 1, begin + blockRows);
    if (canAbort) {
      saved.resize(stride * size_t(end - begin));
      // The whole stride is saved, padding included, so restoring a row copies it back exactly.
      for (int y = begin; y < end; ++y) std::memcpy(&saved[stride * size_t(y - begin)], dest.ScanLine(y), stride);
    }
    RunBlock(workers, begin, end);
    for (int y = begin; y < end; ++y) {
      if (dest.Progress(y - first, last - first)) {
        // Rows begin..y keep their new values, which matches the sequential loop stopping after
        // row y.
        for (int r = y + 1; r < end; ++r) std::memcpy(dest.ScanLine(r), &saved[stride * size_t(r - begin)], stride);
        return;
      }
    }
  }
}

}  // namespace lumora
