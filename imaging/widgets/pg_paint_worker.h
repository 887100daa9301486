#pragma once
// TCreatePaintPGThread: builds one display copy of the viewer's image (resampled to the
// picture-box size and/or reduced to the display's colours) on its own thread or on
// the calling one. It only reads the source, which the viewer leaves alone until the
// worker was stopped, and reports through callbacks that the viewer posts to itself.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "imaging/core/pixel_graphic.h"
#include "imaging/view/display_copy_policy.h"
#include "imaging/view/view_layout.h"

namespace lumora {

struct TPaintCopyJob {
  const TPixelGraphic* Source = nullptr;
  TDisplayCopyDecision Decision;
  int BoxWidth = 0, BoxHeight = 0;
  // The part of the box the copy holds (the whole box unless a resampled 24-bit copy
  // of a zoomed picture only needs its visible part).
  TViewRect Region;
  TStretchMode StretchMode = smFast;
  bool Dither = true;
  std::uint8_t DitherErrorLimit = 32;
  bool DitherErrorLimitAuto = true;
  bool DitherErrorLimitSoft = true;
  bool RGBWeighting = true;
  // The monitor's colour profile the copy is converted to from sRGB (empty: none).
  std::vector<std::uint8_t> MonitorProfile;
};

class TCreatePaintPGThread {
 public:
  // Progress (stage 1-based, percent); called on the worker's thread.
  using ProgressFn = std::function<void(int stage, int percent)>;
  // The finished copy; called on the worker's thread (or the caller's without a thread).
  using DeliverFn = std::function<void(std::unique_ptr<TPixelGraphic> copy)>;

  TCreatePaintPGThread(TPaintCopyJob job, ProgressFn progress, DeliverFn deliver);
  ~TCreatePaintPGThread();  // stops and waits

  void Start();    // on its own thread
  void Execute();  // on the calling thread
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  void WaitFor();
  bool Running() const { return running_; }

 private:
  bool Progress(int step, int max);

  TPaintCopyJob job_;
  ProgressFn progress_;
  DeliverFn deliver_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> running_{false};
  int stage_ = 1;
  std::thread thread_;
};

// The copy a job produces, built on the calling thread (no progress, no stopping):
// the reference for tests and for callers without a worker.
std::unique_ptr<TPixelGraphic> BuildPaintCopy(const TPaintCopyJob& job);

// A display copy made ahead, away from the viewer (beside a picture read ahead), with the
// job it was built by (no source): a viewer takes it in place of its own build of the same job.
struct TPreparedCopy {
  TPaintCopyJob Job;
  std::unique_ptr<TPixelGraphic> Copy;
};
// What shapes a viewer's display copies: its properties as the decision reads them and
// its settings as a job carries them (box, region and source not filled).
struct TDisplayCopyPlan {
  TDisplayCopyInput Viewer;
  TPaintCopyJob Settings;
  bool Usable = false;  // false: the viewer takes no copy made ahead
};
// Whether two jobs build the same copy (of their sources).
bool SameCopyJob(const TPaintCopyJob& a, const TPaintCopyJob& b);
// The copy a viewer with `plan` builds for `picture` shown whole in a picture box of
// (boxWidth, boxHeight) device pixels; no copy where that viewer draws the picture itself.
TPreparedCopy PrepareDisplayCopy(const TDisplayCopyPlan& plan, const TPixelGraphic& picture, int boxWidth,
                                 int boxHeight);

}  // namespace lumora
