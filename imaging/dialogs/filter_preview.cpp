#include "imaging/dialogs/filter_preview.h"

#include "imaging/dialogs/filter_dialog_layout.h"

namespace lumora {

// ---- TCreateSrcPGThread ----

TCreateSrcPGThread::TCreateSrcPGThread(const TPixelGraphic* source, int boxWidth, int boxHeight,
                                       std::function<void()> done)
    : source_(source), boxWidth_(boxWidth), boxHeight_(boxHeight), done_(std::move(done)) {
  thread_ = std::thread([this] { Run(); });
}

TCreateSrcPGThread::~TCreateSrcPGThread() {
  Terminate();
  if (thread_.joinable()) thread_.join();
}

void TCreateSrcPGThread::Run() {
  try {
    const int w = source_ ? source_->Width() : 0, h = source_ ? source_->Height() : 0;
    const TPreviewSize size = ReducedSourceSize(w, h, boxWidth_, boxHeight_);
    auto reduced = std::make_unique<TPixelGraphic>();
    reduced->OnProgress = [this](TPixelGraphic&, int, int, bool& abort) {
      if (terminated_) abort = true;
    };
    if (size.Width > 0 && size.Height > 0) {
      reduced->Allocate(size.Width, size.Height, 3);
      reduced->StretchFrom(*source_);
    }
    reduced->OnProgress = nullptr;
    if (terminated_) return;
    Result = std::move(reduced);
    done_();
  } catch (...) {
    // No reduced source: the preview stays empty.
  }
}

// ---- TCreateDestPGThread ----

TCreateDestPGThread::TCreateDestPGThread(std::unique_ptr<TPGFilter> filter, const TPixelGraphic& source,
                                         DeliverFn deliver)
    : filter_(std::move(filter)), source_(source), deliver_(std::move(deliver)) {
  thread_ = std::thread([this] { Run(); });
}

TCreateDestPGThread::~TCreateDestPGThread() {
  Terminate();
  if (thread_.joinable()) thread_.join();
}

void TCreateDestPGThread::Run() {
  try {
    auto image = std::make_unique<TPixelGraphic>();
    // A pass that is no longer wanted ends after the current row.
    image->OnProgress = [this](TPixelGraphic&, int, int, bool& abort) {
      if (terminated_) abort = true;
    };
    image->ApplyFilter(*filter_, source_);
    image->OnProgress = nullptr;
    filter_.reset();
    if (!terminated_) deliver_(std::move(image));
  } catch (...) {
    // The previous preview stays.
  }
}

// ---- TFilterPreview ----

TFilterPreview::TFilterPreview(const TPixelGraphic* source, int boxWidth, int boxHeight, FilterFactory makeFilter,
                               ShowFn show, QObject* parent)
    : QObject(parent),
      source_(source),
      boxWidth_(boxWidth),
      boxHeight_(boxHeight),
      makeFilter_(std::move(makeFilter)),
      show_(std::move(show)) {
  delay_.setSingleShot(true);
  delay_.setInterval(kDelayMs);
  connect(&delay_, &QTimer::timeout, this, [this] { DelayElapsed(); });
}

TFilterPreview::~TFilterPreview() {
  // Both workers stop and are waited for before the reduced source goes.
  srcThread_.reset();
  destThread_.reset();
}

void TFilterPreview::Start() {
  srcThread_ = std::make_unique<TCreateSrcPGThread>(source_, boxWidth_, boxHeight_, [this] {
    QMetaObject::invokeMethod(this, [this] { SourceBuilt(); }, Qt::QueuedConnection);
  });
}

void TFilterPreview::ControlChanged() {
  if (destThread_) destThread_->Terminate();
  delay_.start();
}

void TFilterPreview::SourceBuilt() {
  if (!srcThread_) return;
  // The worker wrote its result before it posted this call and touches it no more.
  reduced_ = std::move(srcThread_->Result);
  srcThread_.reset();  // finished: joins at once
  sourceReady_ = reduced_ != nullptr;
  delay_.start();
}

void TFilterPreview::DelayElapsed() {
  if (!sourceReady_) return;
  destThread_.reset();  // asks the previous pass to stop and waits for it
  const int pass = ++passesStarted_;
  destThread_ = std::make_unique<TCreateDestPGThread>(
      makeFilter_(), *reduced_, [this, pass](std::unique_ptr<TPixelGraphic> image) {
        // The holder frees the picture if the call is dropped with this object.
        auto holder = std::make_shared<std::unique_ptr<TPixelGraphic>>(std::move(image));
        QMetaObject::invokeMethod(
            this, [this, pass, holder] { Delivered(pass, std::move(*holder)); }, Qt::QueuedConnection);
      });
}

void TFilterPreview::Delivered(int pass, std::unique_ptr<TPixelGraphic> image) {
  if (pass != passesStarted_ || !image) return;  // a later pass is on its way
  ++resultsShown_;
  show_(std::move(image));
}

}  // namespace lumora
