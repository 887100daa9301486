/*
 * Runs one picture operation on its own thread while the caller polls, stops or waits. The
 * constructor starts the worker, which stores the result or the raised message in the outcome,
 * then marks the job finished under the mutex and wakes WaitFor. The progress handler turns each
 * event into a percent and a Stop into an abort. The destructor and Take both join the worker
 * before the outcome is read.
 */
#include "imaging/processing/picture_job.h"

#include <chrono>
#include <exception>

namespace lumora {
namespace {

std::mutex probeMutex;
TJobProgressProbe& Probe() {
  static TJobProgressProbe probe;
  return probe;
}

}  // namespace

void SetJobProgressProbe(TJobProgressProbe probe) {
  std::lock_guard lock(probeMutex);
  Probe() = std::move(probe);
}

TJobControl::TJobControl() {
  std::lock_guard lock(probeMutex);
  probe_ = Probe();
}

void TJobControl::Watch(TPixelGraphic& image) { image.OnProgress = ProgressHandler(); }

TPGProgressEvent TJobControl::ProgressHandler() {
  return [this](TPixelGraphic&, int step, int max, bool& abort) {
    if (probe_) probe_(step, max);
    // The 64-bit product keeps step * 100 from overflowing, e.g. step 3 of max 8 gives 300 / 8 =
    // 37; max 0 leaves the percent as it was.
    if (max > 0) SetPercent(int(std::int64_t(step) * 100 / max));
    if (StopRequested()) abort = true;
  };
}

TPictureJob::TPictureJob(TWork work) {
  worker_ = std::thread([this, work = std::move(work)] {
    try {
      outcome_.Result = work(control_);
    } catch (const std::exception& e) {
      outcome_.Error = e.what();
      if (outcome_.Error.empty()) outcome_.Error = "Error";
    } catch (...) {
      outcome_.Error = "Error";
    }
    {
      std::lock_guard lock(mutex_);
      // Setting the flag under the mutex keeps WaitFor from checking it just before it changes and
      // then missing the notify.
      finished_.store(true, std::memory_order_release);
    }
    done_.notify_all();
  });
}

TPictureJob::~TPictureJob() {
  Stop();
  Wait();
}

void TPictureJob::Wait() {
  if (worker_.joinable()) worker_.join();
}

bool TPictureJob::WaitFor(int milliseconds) {
  std::unique_lock lock(mutex_);
  return done_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return Finished(); });
}

TPictureJob::TOutcome TPictureJob::Take() {
  Wait();
  // A Stop that came after the operation's last look at it still discards the result.
  if (control_.StopRequested()) {
    outcome_.Result.reset();
    outcome_.Error.clear();
    outcome_.Stopped = true;
  }
  if (outcome_.Result) {
    outcome_.Result->OnProgress = {};
    outcome_.Result->OnProgressStart = {};
    outcome_.Result->OnProgressEnd = {};
  }
  return std::move(outcome_);
}

}  // namespace lumora
