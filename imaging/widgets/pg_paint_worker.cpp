/*
 * Builds a viewer's display copy of a picture by turning a TPaintCopyJob into a preview reduction,
 * running it, and converting the result to the monitor profile when one is set. BuildPaintCopy
 * runs this on the calling thread with no hooks. TCreatePaintPGThread runs it with hooks that
 * report progress, count stages and poll the terminated flag, then hands a surviving copy to the
 * deliver callback. PrepareDisplayCopy asks the display-copy decision as a fresh viewer would and
 * builds the copy ahead, returning it with its job so a viewer can compare jobs through
 * SameCopyJob.
 */
#include "imaging/widgets/pg_paint_worker.h"

#include "imaging/core/color_management.h"
#include "imaging/processing/preview_reduction.h"

namespace lumora {
namespace {

struct TBuildHooks {
  std::function<bool(int, int)> progress;  // true: abort
  std::function<void()> nextStage;
  std::function<bool()> terminated;
};

// The job as a preview reduction: the box-sized 24-bit intermediate, then the copy in
// the display's format (box-sized, the visible region of the box, or the image's size).
TPreviewReduction ReductionFor(const TPaintCopyJob& job) {
  const TDisplayCopyDecision& d = job.Decision;
  TPreviewReduction r;
  // With the intermediate, the source is first fitted to the box; without it, FitWidth and
  // FitHeight keep their defaults.
  if (d.UseIntermediate) {
    r.FitWidth = job.BoxWidth;
    r.FitHeight = job.BoxHeight;
  }
  TColorConversion& c = r.Conversion;
  c = RequestedPaletteConversion(TPixelGraphic::BitCountOfNum(d.CopyBitCountNum), d.CopyPalette);
  // Without the intermediate, the conversion itself cuts Region out of the source (its size and
  // its left and top offset) and scales that to the box size.
  if (d.Resample && !d.UseIntermediate) {
    c.Width = job.Region.Width();
    c.Height = job.Region.Height();
    c.ScaledWidth = job.BoxWidth;
    c.ScaledHeight = job.BoxHeight;
    c.Left = job.Region.Left;
    c.Top = job.Region.Top;
  } else if (d.Resample) {
    c.Width = job.BoxWidth;
    c.Height = job.BoxHeight;
  }
  c.StretchMode = job.StretchMode;
  c.Dither = job.Dither;
  c.DitherErrorLimit = job.DitherErrorLimit;
  c.DitherErrorLimitAuto = job.DitherErrorLimitAuto;
  c.DitherErrorLimitSoft = job.DitherErrorLimitSoft;
  c.RGBWeighting = job.RGBWeighting;
  c.MapPaletteOnce = true;
  c.TinyWhenTooLarge = true;
  return r;
}

// Hooks left empty, as from BuildPaintCopy, leave the matching preview callbacks empty, so there
// is no progress and no stopping.
std::unique_ptr<TPixelGraphic> Build(const TPaintCopyJob& job, const TBuildHooks& hooks) {
  TPreviewHooks preview;
  if (hooks.progress)
    preview.OnProgress = [&](TPixelGraphic&, int step, int max, bool& abort) {
      if (hooks.progress(step, max)) abort = true;
    };
  // The same hook follows fitting and palette optimisation, so the stage counter advances once
  // after each of them.
  preview.OnFitted = hooks.nextStage;
  preview.OnPaletteOptimized = hooks.nextStage;
  preview.Stopped = hooks.terminated;
  std::unique_ptr<TPixelGraphic> copy = ReducePreview(*job.Source, ReductionFor(job), preview);
  // The colour conversion runs only when a copy was built and a profile is set; an empty profile
  // means no conversion.
  if (copy && !job.MonitorProfile.empty()) ConvertPictureColors(*copy, {}, job.MonitorProfile);
  return copy;
}

}  // namespace

std::unique_ptr<TPixelGraphic> BuildPaintCopy(const TPaintCopyJob& job) { return Build(job, {}); }

// Source is not compared, so equal jobs build the same copy only from the same picture; a prepared
// job carries no source at all.
bool SameCopyJob(const TPaintCopyJob& a, const TPaintCopyJob& b) {
  const TDisplayCopyDecision &x = a.Decision, &y = b.Decision;
  return x.UseIntermediate == y.UseIntermediate && x.CopyBitCountNum == y.CopyBitCountNum &&
         x.CopyPalette == y.CopyPalette && x.Resample == y.Resample && a.BoxWidth == b.BoxWidth &&
         a.BoxHeight == b.BoxHeight && a.Region == b.Region && a.StretchMode == b.StretchMode && a.Dither == b.Dither &&
         a.DitherErrorLimit == b.DitherErrorLimit && a.DitherErrorLimitAuto == b.DitherErrorLimitAuto &&
         a.DitherErrorLimitSoft == b.DitherErrorLimitSoft && a.RGBWeighting == b.RGBWeighting &&
         a.MonitorProfile == b.MonitorProfile;
}

TPreparedCopy PrepareDisplayCopy(const TDisplayCopyPlan& plan, const TPixelGraphic& picture, int boxWidth,
                                 int boxHeight) {
  // Each refusal returns an empty TPreparedCopy, whose Copy is null.
  if (!plan.Usable || picture.GetEmpty() || boxWidth <= 0 || boxHeight <= 0) return {};
  // The viewer's state is reset to no copy, no running worker and an invalid copy, so the decision
  // answers as it would for a newly taken picture.
  TDisplayCopyInput in = plan.Viewer;  // as a viewer that has just taken the picture
  in.CopyInvalid = true;
  in.CopyExists = false;
  in.WorkerRunning = false;
  in.LastCopyWidth = in.LastCopyHeight = 0;
  in.BoxWidth = boxWidth;
  in.BoxHeight = boxHeight;
  in.ImageWidth = picture.Width();
  in.ImageHeight = picture.Height();
  in.ImageBitCount = picture.BitCount();
  in.ImagePalette = picture.PaletteIdent();
  const TDisplayCopyDecision d = DecideDisplayCopy(in);
  // No copy is made when none is needed or the decision does not start a build now.
  if (!d.Needed || !d.StartBuild) return {};
  TPreparedCopy prepared;
  prepared.Job = plan.Settings;
  prepared.Job.Source = &picture;
  prepared.Job.Decision = d;
  prepared.Job.BoxWidth = boxWidth;
  prepared.Job.BoxHeight = boxHeight;
  // The picture is shown whole, so the region is the whole box.
  prepared.Job.Region = {0, 0, boxWidth, boxHeight};
  prepared.Copy = BuildPaintCopy(prepared.Job);
  // The returned job keeps no pointer to picture, which is only borrowed for the build.
  prepared.Job.Source = nullptr;
  if (!prepared.Copy) return {};
  return prepared;
}

TCreatePaintPGThread::TCreatePaintPGThread(TPaintCopyJob job, ProgressFn progress, DeliverFn deliver)
    : job_(std::move(job)), progress_(std::move(progress)), deliver_(std::move(deliver)) {}

// Setting terminated first lets a running build abort at its next progress or stop check; the join
// then waits for the thread to end.
TCreatePaintPGThread::~TCreatePaintPGThread() {
  Terminate();
  WaitFor();
}

// running_ is set before the thread exists, so Running() is already true when Start returns.
void TCreatePaintPGThread::Start() {
  running_ = true;
  thread_ = std::thread([this] { Execute(); });
}

void TCreatePaintPGThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

// Returning terminated_ makes a Terminate() call abort the reduction at its next progress step.
bool TCreatePaintPGThread::Progress(int step, int max) {
  if (progress_) progress_(stage_, ProgressPercent(step, max));
  return terminated_;
}

void TCreatePaintPGThread::Execute() {
  running_ = true;
  std::unique_ptr<TPixelGraphic> copy;
  try {
    TBuildHooks hooks;
    hooks.progress = [this](int step, int max) { return Progress(step, max); };
    hooks.nextStage = [this] { ++stage_; };
    hooks.terminated = [this] { return Terminated(); };
    copy = Build(job_, hooks);
  } catch (...) {
    // Any failure while preparing the copy leaves the placeholder.
    copy.reset();
  }
  // A copy finished after Terminate() is dropped rather than delivered, as is one lost to an
  // exception.
  if (copy && !terminated_ && deliver_) deliver_(std::move(copy));
  running_ = false;
}

}  // namespace lumora
