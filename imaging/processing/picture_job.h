#pragma once
// One picture operation on a worker thread, for a window that stays responsive meanwhile:
// the window starts the job, polls its percent, may ask it to stop, and takes the outcome
// once it has finished. The operation reports its progress through the progress events of
// the pictures it writes (TJobControl::Watch); the same events carry the Stop to it, so
// every operation that honours an abort stops early, and the outcome of a stopped job is
// always discarded, however far it got.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "imaging/core/pixel_graphic.h"

namespace lumora {

// For tests of the windows that run jobs: called on the worker at every progress event of
// a job started after it is set, before the Stop is looked at, so a test can hold the work
// in the middle of its rows (at a gate it opens later). Empty (the default) for none.
using TJobProgressProbe = std::function<void(int step, int max)>;
void SetJobProgressProbe(TJobProgressProbe probe);

class TJobControl {
 public:
  TJobControl();
  // While the job runs, the picture's progress events set the job's percent (step * 100 /
  // max) and answer a Stop with an abort.
  void Watch(TPixelGraphic& image);
  // The progress handler Watch installs, for operations that make their picture
  // themselves and take its handlers as a parameter.
  TPGProgressEvent ProgressHandler();
  void SetPercent(int percent) { percent_ = percent; }
  int Percent() const { return percent_; }
  bool StopRequested() const { return stop_; }
  void RequestStop() { stop_ = true; }

 private:
  std::atomic<int> percent_{0};
  std::atomic<bool> stop_{false};
  TJobProgressProbe probe_;  // taken when the job starts, so the worker never reads a changing one
};

class TPictureJob {
 public:
  // Makes the new picture; null when there is nothing to change. May raise.
  using TWork = std::function<std::unique_ptr<TPixelGraphic>(TJobControl& control)>;
  struct TOutcome {
    std::unique_ptr<TPixelGraphic> Result;  // null when stopped, failed or nothing to change
    bool Stopped = false;
    std::string Error;  // what the operation raised, "" when it did not
  };

  explicit TPictureJob(TWork work);  // starts the worker
  ~TPictureJob();                    // asks it to stop and waits for it
  TPictureJob(const TPictureJob&) = delete;
  TPictureJob& operator=(const TPictureJob&) = delete;

  void Stop() { control_.RequestStop(); }
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  int Percent() const { return control_.Percent(); }
  void Wait();
  // Waits at most `milliseconds` for the job to finish; true when it has.
  bool WaitFor(int milliseconds);
  // Once finished: what the job made. The result's progress handlers are cleared.
  TOutcome Take();

 private:
  TJobControl control_;
  TOutcome outcome_;
  std::atomic<bool> finished_{false};
  std::mutex mutex_;  // with `done_`: tells WaitFor that the job has finished
  std::condition_variable done_;
  std::thread worker_;
};

}  // namespace lumora
