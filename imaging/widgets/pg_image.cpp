/*
 * Shows a picture in a scrollable box whose size and position Arrange computes from the stretch
 * mode, zoom and centring, and which scroll bars pan. Every change of picture runs through
 * PixelGraphicChanged, which stops the paint worker, recomputes the automatic size and rearranges.
 * paintEvent draws what PreparePaintCopy returns: the picture itself, or a display copy that
 * TCreatePaintPGThread builds either in place or on a thread. That copy comes back as a queued
 * call tagged with generation_, and a result from a stopped build is ignored. A selection is drawn
 * as an animated patterned outline, and the mouse handlers pan, create, move or resize it with
 * automatic scrolling.
 */
#include "imaging/widgets/pg_image.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <cmath>

#include "imaging/core/exceptions.h"
#include "imaging/core/messages.h"
#include "imaging/processing/upright_load.h"
#include "imaging/widgets/pg_cursors.h"
#include "imaging/widgets/pg_draw.h"
#include "imaging/widgets/pg_paint_worker.h"
#include "imaging/widgets/screen_info.h"
#include "platform/preferences.h"

namespace lumora {
namespace {

// Extra pixels of a zoomed picture held around the visible part, so that panning a
// little does not need a new copy.
constexpr int kCopyMargin = 256;

QColor ToQColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QRect ToQRect(const TViewRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// TViewRect keeps right and bottom exclusive, at left plus width and top plus height.
TViewRect ToViewRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// A name ending in a slash names a folder and loads no picture.
bool HasFileNamePart(const std::string& name) { return !name.empty() && name.back() != '/'; }

// Shows the hourglass for its lifetime when asked to.
class TWaitCursor {
 public:
  explicit TWaitCursor(bool on) : on_(on) {
    if (on_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TWaitCursor() {
    if (on_) QGuiApplication::restoreOverrideCursor();
  }

 private:
  bool on_;
};

}  // namespace

TPGImage::TPGImage(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  // Both bars start off; ApplyScrollBars turns them on as the layout needs.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tracking lets mouseMoveEvent update the hover cursor without a button pressed.
  viewport()->setMouseTracking(true);
  // paintEvent covers every viewport pixel (the bands around the box, and the box or its tiles),
  // so Qt need not erase first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  color_ = palette().color(QPalette::Window);
  picBoxColor_ = color_;
  picBoxFrameColor_ = palette().color(QPalette::Dark);
  progressClockBkColor_ = palette().color(QPalette::Button);
  progressClockLineColor_ = palette().color(QPalette::Dark);
  resize(100, 100);
}

TPGImage::~TPGImage() {
  // The worker reads image_ through its job, so it is stopped before the picture is freed.
  StopPaintWorker();
  animationTimer_.reset();
  autoScrollTimer_.reset();
  image_.reset();
  paintCopy_.reset();
}

// ---- Image ----

void TPGImage::StopPaintWorker() {
  // Terminate asks the build to end and WaitFor blocks until it has.
  if (!worker_) return;
  worker_->Terminate();
  worker_->WaitFor();
  worker_.reset();
  ++generation_;  // a copy or progress still queued from it is ignored
}

bool TPGImage::PaintWorkerRunning() const { return worker_ != nullptr; }

// Pumps events for up to 60 s while a worker exists. Running is sampled before each pass, so a
// delivery posted before the build ended is handled in that pass. If the worker is still there
// after a finished build, one more pass runs and the loop ends.
void TPGImage::WaitForPaintCopy() {
  QElapsedTimer timer;
  timer.start();
  while (worker_ && timer.elapsed() < 60000) {
    const bool finished = !worker_->Running();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (finished && worker_) {  // finished without a copy
      QCoreApplication::processEvents();
      break;
    }
  }
}

void TPGImage::AttachEvents(TPixelGraphic& image, bool withChange) {
  // Change events are attached only on request: loading attaches without them so that the
  // picture's own changes while it loads do not rearrange the viewer.
  if (withChange)
    image.OnChange = [this](TPixelGraphic&) {
      // A copy prepared ahead no longer matches a changed picture.
      prepared_ = {};  // made for the picture as it was
      PixelGraphicChanged();
    };
  image.OnProgress = [this](TPixelGraphic& s, int step, int max, bool& abort) {
    if (OnPixelGraphicProgress) OnPixelGraphicProgress(s, step, max, abort);
  };
  image.OnProgressStart = [this](TPixelGraphic& s) {
    if (OnPixelGraphicProgressStart) OnPixelGraphicProgressStart(s);
  };
  image.OnProgressEnd = [this](TPixelGraphic& s) {
    if (OnPixelGraphicProgressEnd) OnPixelGraphicProgressEnd(s);
  };
}

void TPGImage::FreeImage() {
  prepared_ = {};
  image_.reset();
}

void TPGImage::DropPaintCopy(bool keepVisible) {
  // Keeping the copy visible leaves the old picture on screen, marked invalid, until a new copy
  // arrives.
  if (!keepVisible) paintCopy_.reset();
  copyInvalid_ = true;
}

void TPGImage::InvalidatePaintCopy() { copyInvalid_ = true; }

void TPGImage::LoadFromFileEx(const std::string& fileName, int index) {
  // The name is cleared first, so a failed load leaves it empty.
  fileName_.clear();
  std::exception_ptr failure;
  {
    // The block ends the wait cursor before PixelGraphicChanged and any rethrow.
    TWaitCursor wait(showHourGlass_);
    StopPaintWorker();
    FreeImage();
    // The old copy stays only for threaded builds set to keep it.
    DropPaintCopy(keepOldPaintPixelGraphic_ && useThread_);
    try {
      if (HasFileNamePart(fileName)) {
        auto image = std::make_unique<TPixelGraphic>();
        image->ReadWarningAction = readWarningAction_;
        image->SetFillColor(backGroundColor_);
        AttachEvents(*image, false);
        // With its metadata: a save from a window that shows it (the converter) keeps it.
        LoadPicture(*image, fileName, {index, platform::ShowPicturesUpright(), true});
        // The display profile is recorded when the picture is loaded and goes into every copy job
        // through CopyJobSettings.
        monitorProfile_ = platform::DisplayProfile();
        AttachEvents(*image, true);
        image_ = std::move(image);
      }
      // A folder name is stored even though no picture was loaded.
      fileName_ = fileName;
    } catch (...) {
      // The failure is held so the viewer still shows its empty state before the exception leaves.
      failure = std::current_exception();
    }
  }
  PixelGraphicChanged();
  if (failure) std::rethrow_exception(failure);
}

void TPGImage::SaveToFile(const std::string& fileName) {
  // An empty viewer throws EPGEmpty instead of saving.
  if (!image_) throw EPGEmpty(PGMessage(msgIsEmpty, {"PixelGraphic"}));
  // The worker reads the picture, so it is stopped before the save.
  StopPaintWorker();
  image_->SaveColorResWarningAction = saveColorResWarningAction_;
  image_->SaveToFile(fileName);
  fileName_ = fileName;
}

// Stops the worker and drops the prepared copy before handing out the picture for changes. The
// viewer updates again through the picture's change event, not here.
TPixelGraphic* TPGImage::PixelGraphic() {
  StopPaintWorker();
  prepared_ = {};  // the caller may change the picture in place
  return image_.get();
}

// A null pointer empties the viewer; otherwise the viewer works on its own copy of the picture.
void TPGImage::AssignPixelGraphic(const TPixelGraphic* image) {
  StopPaintWorker();
  std::unique_ptr<TPixelGraphic> copy;
  if (image) {
    copy = std::make_unique<TPixelGraphic>();
    copy->Assign(image);
  }
  TakePixelGraphic(std::move(copy));
}

void TPGImage::TakePixelGraphic(std::unique_ptr<TPixelGraphic> image) {
  StopPaintWorker();
  FreeImage();
  DropPaintCopy(false);
  if (image) {
    AttachEvents(*image, true);
    image_ = std::move(image);
  }
  PixelGraphicChanged();
}

// prepared_ is stored after TakePixelGraphic because that call frees it; the first paint build can
// then take it.
void TPGImage::TakeLoadedPicture(std::unique_ptr<TPixelGraphic> image, const std::string& fileName,
                                 TPreparedCopy prepared) {
  monitorProfile_ = platform::DisplayProfile();
  fileName_ = fileName;
  TakePixelGraphic(std::move(image));
  prepared_ = std::move(prepared);
}

TDisplayCopyPlan TPGImage::DisplayCopyPlan() const {
  TDisplayCopyPlan plan;
  plan.Viewer = CopyInput();
  plan.Viewer.MonitorProfile = !platform::DisplayProfile().empty();  // as for a picture loaded now
  plan.Settings = CopyJobSettings();
  plan.Settings.MonitorProfile = platform::DisplayProfile();
  // With reduceOnLoad_ a delivered copy replaces the picture, so a plan for one made ahead is
  // marked unusable.
  plan.Usable = !reduceOnLoad_;  // there the copy would become the picture itself
  return plan;
}

// The old picture's hooks capture this viewer and are cleared before it is handed back; the caller
// owns it.
std::unique_ptr<TPixelGraphic> TPGImage::ExchangePixelGraphic(std::unique_ptr<TPixelGraphic> image) {
  StopPaintWorker();
  prepared_ = {};
  std::unique_ptr<TPixelGraphic> old = std::move(image_);
  if (old) {
    old->OnChange = {};
    old->OnProgress = {};
    old->OnProgressStart = {};
    old->OnProgressEnd = {};
  }
  DropPaintCopy(false);
  if (image) {
    AttachEvents(*image, true);
    image_ = std::move(image);
  }
  PixelGraphicChanged();
  return old;
}

// Null when there is no picture; otherwise a copy made after the worker stops.
std::unique_ptr<TPixelGraphic> TPGImage::CopyPixelGraphic() {
  StopPaintWorker();
  if (!image_) return nullptr;
  auto copy = std::make_unique<TPixelGraphic>();
  copy->Assign(image_.get());
  return copy;
}

void TPGImage::PixelGraphicChanged() {
  StopPaintWorker();
  imageWidth_ = image_ ? image_->Width() : 0;
  imageHeight_ = image_ ? image_->Height() : 0;
  pixelRatio_ = devicePixelRatioF();
  const TSize2 size =
      ComputeAutoSize(LogicalImageWidth(), LogicalImageHeight(), border_, autoSizeBounds_, ScrollBarExtents());
  if (OnNewAutoSize) OnNewAutoSize(*this, size.Width, size.Height);
  InvalidatePaintCopy();
  // A size change goes through SetBounds, which arranges with force; otherwise the layout is only
  // refreshed.
  if (autoSize_ && (size.Width != width() || size.Height != height()))
    SetBounds(x(), y(), size.Width, size.Height);
  else
    Arrange(false);
  if (OnPixelGraphicChange) OnPixelGraphicChange(*this);
}

// ---- Layout ----

TScrollBarExtent TPGImage::ScrollBarExtents() const {
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return {extent, extent};
}

void TPGImage::SetBorderWidth(int width) {
  // The width is clamped to 0–2: 0 removes the frame, 1 gives a plain box and 2 a sunken panel, so
  // 5 acts as 2.
  border_ = std::clamp(width, 0, 2);
  if (border_ == 0) {
    setFrameStyle(QFrame::NoFrame);
  } else {
    setFrameStyle(border_ == 1 ? (QFrame::Box | QFrame::Plain) : (QFrame::Panel | QFrame::Sunken));
    setLineWidth(border_);
  }
  Arrange(true);
}

void TPGImage::SetBounds(int left, int top, int w, int h) {
  setGeometry(left, top, w, h);
  Arrange(true);
}

void TPGImage::DisplayChanged() {
  InvalidatePaintCopy();
  viewport()->update();
}

QRect TPGImage::PicBoxViewportRect() const {
  // The box position is in content coordinates, so subtracting the scroll values gives viewport
  // coordinates.
  return QRect(boxLeft_ - horizontalScrollBar()->value(), boxTop_ - verticalScrollBar()->value(), boxWidth_,
               boxHeight_);
}

void TPGImage::ApplyScrollBars(const TScrollBars& bars) {
  clientWidth_ = std::max(bars.ClientWidth, 0);
  clientHeight_ = std::max(bars.ClientHeight, 0);
  setHorizontalScrollBarPolicy(bars.Horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(bars.Vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // Range example: a box ending at 1200 in a client 800 wide scrolls from 0 to 400.
  horizontalScrollBar()->setRange(0, std::max(0, boxLeft_ + boxWidth_ - bars.ClientWidth));
  verticalScrollBar()->setRange(0, std::max(0, boxTop_ + boxHeight_ - bars.ClientHeight));
  horizontalScrollBar()->setPageStep(std::max(1, bars.ClientWidth));
  verticalScrollBar()->setPageStep(std::max(1, bars.ClientHeight));
  horizontalScrollBar()->setSingleStep(16);
  verticalScrollBar()->setSingleStep(16);
}

void TPGImage::Arrange(bool force) {
  arrangedSize_ = size();
  pixelRatio_ = devicePixelRatioF();
  // The area inside the frame, border_ on each side.
  const int aw = width() - 2 * border_, ah = height() - 2 * border_;
  const TArrangeResult r = ComputeArrange(stretch_, center_, LogicalImageWidth(), LogicalImageHeight(), aw, ah,
                                          zoomFactor_, ScrollBarExtents());
  // The box size in device pixels; a change here forces a full rearrange, because the display copy
  // is built at this size.
  const int deviceWidth = DeviceBoxExtent(imageWidth_, r.Box.Scale, r.Box.Width, pixelRatio_);
  const int deviceHeight = DeviceBoxExtent(imageHeight_, r.Box.Scale, r.Box.Height, pixelRatio_);
  if (deviceWidth != deviceBoxWidth_ || deviceHeight != deviceBoxHeight_) {
    deviceBoxWidth_ = deviceWidth;
    deviceBoxHeight_ = deviceHeight;
    force = true;
  }
  // OnZoomFactorChange fires only when the box scale really changes.
  if (r.Box.Scale != lastScale_) {
    lastScale_ = r.Box.Scale;
    if (OnZoomFactorChange) OnZoomFactorChange(*this);
  }
  const bool sameSize = boxWidth_ == r.Box.Width && boxHeight_ == r.Box.Height;
  const bool inPlace = boxLeft_ == r.Left && boxTop_ == r.Top && horizontalScrollBar()->value() == r.ScrollX &&
                       verticalScrollBar()->value() == r.ScrollY;
  // An unchanged box keeps its scroll positions unless a forced or always-on rearrange would move
  // it. A box already in place takes this path even then.
  if (sameSize && ((!rearrangeAlways_ && !force) || inPlace)) {
    // The frame may have changed: the bars follow, the scroll positions stay.
    ApplyScrollBars(r.Bars);
    viewport()->update();
    return;
  }
  // Painting is suppressed while the scroll values pass through intermediate states, which
  // scrollContentsBy would otherwise repaint.
  suppressPaint_ = true;
  // The positions start at 0, so a picture that is not centred shows its top-left. The centred
  // positions are set after the new ranges allow them.
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  boxLeft_ = r.Left;
  boxTop_ = r.Top;
  boxWidth_ = r.Box.Width;
  boxHeight_ = r.Box.Height;
  ApplyScrollBars(r.Bars);
  if (center_) {
    if (r.Bars.Horizontal) horizontalScrollBar()->setValue(r.ScrollX);
    if (r.Bars.Vertical) verticalScrollBar()->setValue(r.ScrollY);
  }
  suppressPaint_ = false;
  viewport()->update();
}

bool TPGImage::event(QEvent* e) {
  const bool result = QAbstractScrollArea::event(e);
  // A resize the platform delivers late (when the viewer is first shown) is no change.
  if (e->type() == QEvent::Resize && size() != arrangedSize_) Arrange(true);
  return result;
}

void TPGImage::scrollContentsBy(int, int) {
  // The whole viewport is repainted because painting is computed from the scroll values.
  if (!suppressPaint_) viewport()->update();
}

QPointF TPGImage::PictureAt(QPoint p) const {
  // Box pixels per picture pixel on each axis, or 0 for an empty picture.
  const double sx = imageWidth_ > 0 ? double(boxWidth_) / imageWidth_ : 0.0;
  const double sy = imageHeight_ > 0 ? double(boxHeight_) / imageHeight_ : 0.0;
  return {PictureCoordinateAt(p.x(), horizontalScrollBar()->value(), boxLeft_, sx),
          PictureCoordinateAt(p.y(), verticalScrollBar()->value(), boxTop_, sy)};
}

void TPGImage::ZoomAt(double zoom, QPointF picturePoint, QPoint viewportPoint) {
  zoomFactor_ = zoom;
  stretch_ = sZoomKAR;
  Arrange(true);
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  // Picture pixels are drawn in device pixels, so zoom 2 on a screen with ratio 2 is one window
  // pixel per picture pixel.
  const double scale = zoom / pixelRatio_;  // window pixels to a picture pixel
  // The scroll value is chosen so the picture point stays under the viewport point, within the
  // bar's range.
  h->setValue(ScrollToPlace(picturePoint.x(), scale, boxLeft_, viewportPoint.x(), h->maximum()));
  v->setValue(ScrollToPlace(picturePoint.y(), scale, boxTop_, viewportPoint.y(), v->maximum()));
}

void TPGImage::wheelEvent(QWheelEvent* e) {
  // Only Ctrl with the wheel zooms, and only with user zoom on and a picture present; any other
  // wheel event scrolls as usual.
  if (!userZoom_ || !(e->modifiers() & Qt::ControlModifier) || !image_) {
    QAbstractScrollArea::wheelEvent(e);
    return;
  }
  e->accept();
  // Zooming happens only when Add returns a non-zero number of steps.
  if (const int steps = wheelSteps_.Add(e->angleDelta().y()))
    UserZoomTo(StepZoom(BoxScale(), steps), e->position().toPoint());
}

void TPGImage::keyPressEvent(QKeyEvent* e) {
  // Shift and the keypad flag are ignored, so Shift+= (plus) and the keypad digits still count as
  // unmodified keys.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (!userZoom_ || !image_ || mods != Qt::NoModifier) {
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  const QPoint middle = viewport()->rect().center();
  // The keypad's plus and minus stay the window's (the main window fits and reshows).
  const int key = (e->modifiers() & Qt::KeypadModifier) && e->key() != Qt::Key_0 && e->key() != Qt::Key_1
                      ? Qt::Key_unknown
                      : e->key();
  switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: UserZoomTo(StepZoom(BoxScale(), 1), middle); break;
    case Qt::Key_Minus: UserZoomTo(StepZoom(BoxScale(), -1), middle); break;
    case Qt::Key_1: UserZoomTo(1.0, middle); break;
    // Zoom 0 means fit: UserZoomTo turns it into shrinking with the aspect ratio kept.
    case Qt::Key_0: UserZoomTo(0.0, middle); break;
    default: QAbstractScrollArea::keyPressEvent(e); return;
  }
  e->accept();
}

void TPGImage::UserZoomTo(double zoom, QPoint viewportPoint) {
  // An OnUserZoom handler takes over zooming completely.
  if (OnUserZoom) {
    OnUserZoom(*this, zoom, viewportPoint);
  } else if (zoom <= 0) {
    SetStretch(sShrinkKAR);
  } else {
    ZoomAt(zoom, PictureAt(viewportPoint), viewportPoint);
  }
}

// ---- Properties ----

#define LUMORA_CHANGED_SETTER(Name, member, action) \
  void TPGImage::Set##Name(decltype(member) value) { \
    if (member == value) return;                     \
    member = value;                                  \
    action;                                          \
  }

// Each setter does nothing for an unchanged value. Visual-only properties repaint, layout
// properties rearrange, and properties that affect the display copy run PixelGraphicChanged. The
// dither limits only matter while dither_ is on.
LUMORA_CHANGED_SETTER(ActionMode, actionMode_, viewport()->update())
LUMORA_CHANGED_SETTER(Allow24BitStretch, allow24BitStretch_, PixelGraphicChanged())
LUMORA_CHANGED_SETTER(AutoSize, autoSize_, PixelGraphicChanged())
LUMORA_CHANGED_SETTER(Center, center_, Arrange(true))
LUMORA_CHANGED_SETTER(Dither, dither_, PixelGraphicChanged())
LUMORA_CHANGED_SETTER(DitherErrorLimit, ditherErrorLimit_, if (dither_) PixelGraphicChanged())
LUMORA_CHANGED_SETTER(DitherErrorLimitAuto, ditherErrorLimitAuto_, if (dither_) PixelGraphicChanged())
LUMORA_CHANGED_SETTER(DitherErrorLimitSoft, ditherErrorLimitSoft_, if (dither_) PixelGraphicChanged())
LUMORA_CHANGED_SETTER(FlipHorizontal, flipHorizontal_, viewport()->update())
LUMORA_CHANGED_SETTER(FlipVertical, flipVertical_, viewport()->update())
LUMORA_CHANGED_SETTER(Palette8BitSys24BitGraphic, palette8Sys24_, PixelGraphicChanged())
LUMORA_CHANGED_SETTER(Palette8BitSys8BitGraphic, palette8Sys8_, PixelGraphicChanged())
LUMORA_CHANGED_SETTER(PicBoxColor, picBoxColor_, viewport()->update())
LUMORA_CHANGED_SETTER(PicBoxFrameColor, picBoxFrameColor_, viewport()->update())
LUMORA_CHANGED_SETTER(Color, color_, viewport()->update())
LUMORA_CHANGED_SETTER(Progress5Clocks, progress5Clocks_, viewport()->update())
LUMORA_CHANGED_SETTER(ProgressClockBkColor, progressClockBkColor_, viewport()->update())
LUMORA_CHANGED_SETTER(ProgressClockLineColor, progressClockLineColor_, viewport()->update())
LUMORA_CHANGED_SETTER(ProgressClockVisible, progressClockVisible_, viewport()->update())
LUMORA_CHANGED_SETTER(RGBWeighting, rgbWeighting_, PixelGraphicChanged())
LUMORA_CHANGED_SETTER(Stretch, stretch_, Arrange(true))
LUMORA_CHANGED_SETTER(StretchMode, stretchMode_, PixelGraphicChanged())
LUMORA_CHANGED_SETTER(Tiling, tiling_, viewport()->update())
LUMORA_CHANGED_SETTER(ZoomFactor, zoomFactor_, Arrange(true))

#undef LUMORA_CHANGED_SETTER

void TPGImage::SetAutoSizeBounds(const TAutoSizeBounds& b) {
  const bool changed = b.MinWidth != autoSizeBounds_.MinWidth || b.MinHeight != autoSizeBounds_.MinHeight ||
                       b.MaxWidth != autoSizeBounds_.MaxWidth || b.MaxHeight != autoSizeBounds_.MaxHeight;
  autoSizeBounds_ = b;
  // The bounds only change the layout while automatic sizing is on.
  if (changed && autoSize_) PixelGraphicChanged();
}

void TPGImage::SetUseThread(bool on) {
  if (useThread_ == on) return;
  useThread_ = on;
  // A build running the old way is stopped and the copy is marked for rebuilding.
  StopPaintWorker();
  InvalidatePaintCopy();
  viewport()->update();
}

void TPGImage::SetSelectionColor1(TColor color) {
  if (selectionColor1_ == color) return;
  selectionColor1_ = color;
  // Cached outline brushes hold the old colours; PatternBrush rebuilds them on their next use.
  for (auto& b : patternBrushes_) b.reset();
}

void TPGImage::SetSelectionColor2(TColor color) {
  if (selectionColor2_ == color) return;
  selectionColor2_ = color;
  for (auto& b : patternBrushes_) b.reset();
}

// ---- Display copy ----

TViewRect TPGImage::WantedCopyRegion(bool resampledRegion) const {
  // Without a region the whole device box is wanted. Otherwise the visible part plus kCopyMargin
  // is turned into device pixels within the box, passing on whether several tile columns or rows
  // are shown.
  if (!resampledRegion) return {0, 0, deviceBoxWidth_, deviceBoxHeight_};
  const QRect box = PicBoxViewportRect();
  const TTileRange tiles = ComputeTileRange(tiling_, ToViewRect(box), clientWidth_, clientHeight_);
  const TViewRect region =
      ComputeCopyRegion(ToViewRect(box), clientWidth_, clientHeight_, flipHorizontal_, flipVertical_,
                        tiles.FirstColumn != tiles.LastColumn, tiles.FirstRow != tiles.LastRow, kCopyMargin);
  return DeviceRegion(region, pixelRatio_, deviceBoxWidth_, deviceBoxHeight_);
}

TDisplayCopyInput TPGImage::CopyInput() const {
  TDisplayCopyInput in;
  in.CopyInvalid = copyInvalid_;
  in.CopyExists = paintCopy_ != nullptr;
  in.WorkerRunning = PaintWorkerRunning();
  in.LastCopyWidth = lastCopyWidth_;
  in.LastCopyHeight = lastCopyHeight_;
  in.StretchMode = stretchMode_;
  in.ReduceOnLoad = reduceOnLoad_;
  in.KeepOldPaintPixelGraphic = keepOldPaintPixelGraphic_;
  in.UseThread = useThread_;
  in.Allow24BitStretch = allow24BitStretch_;
  in.Palette8BitSys8BitGraphic = palette8Sys8_;
  in.Palette8BitSys24BitGraphic = palette8Sys24_;
  in.BoxWidth = deviceBoxWidth_;
  in.BoxHeight = deviceBoxHeight_;
  if (image_) {
    in.ImageWidth = image_->Width();
    in.ImageHeight = image_->Height();
    in.ImageBitCount = image_->BitCount();
    in.ImagePalette = image_->PaletteIdent();
  }
  in.ScreenDepth = ScreenDepth();
  in.MonitorProfile = !monitorProfile_.empty();
  return in;
}

TPaintCopyJob TPGImage::CopyJobSettings() const {
  TPaintCopyJob job;
  job.StretchMode = stretchMode_;
  job.Dither = dither_;
  job.DitherErrorLimit = ditherErrorLimit_;
  job.DitherErrorLimitAuto = ditherErrorLimitAuto_;
  job.DitherErrorLimitSoft = ditherErrorLimitSoft_;
  job.RGBWeighting = rgbWeighting_;
  job.MonitorProfile = monitorProfile_;
  return job;
}

// Decides from a fresh CopyInput whether a display copy is needed and whether to drop, build or
// rebuild one. The picture itself is returned when no copy is needed, and also under reduceOnLoad_
// when nothing is pending. Otherwise the current copy is returned, which is null while the first
// build runs; paintEvent then draws the placeholder.
const TPixelGraphic* TPGImage::PreparePaintCopy() {
  if (!image_) return nullptr;
  const TDisplayCopyDecision d = DecideDisplayCopy(CopyInput());
  copyInvalid_ = d.Invalid;
  if (d.DropCopy) {
    StopPaintWorker();
    paintCopy_.reset();
  }
  if (!d.Needed) return image_.get();
  if (d.StartBuild) {
    StartPaintBuild(d);
  } else if (paintCopy_ && copyResampled_ && !worker_ && !reduceOnLoad_) {
    // A copy of part of a zoomed picture: a new one when the visible part moved out.
    const TViewRect wanted = WantedCopyRegion(true);
    // The part visible now, computed like the wanted region but with no margin.
    const TViewRect visible = DeviceRegion(
        ComputeCopyRegion(ToViewRect(PicBoxViewportRect()), clientWidth_, clientHeight_, flipHorizontal_, flipVertical_,
                          wanted.Width() == deviceBoxWidth_, wanted.Height() == deviceBoxHeight_, 0),
        pixelRatio_, deviceBoxWidth_, deviceBoxHeight_);
    // Example: a copy spanning 0 to 1280 with the visible part reaching 1300 is not covered, so
    // the copy is rebuilt.
    const bool covered = visible.Left >= copyRegion_.Left && visible.Right <= copyRegion_.Right &&
                         visible.Top >= copyRegion_.Top && visible.Bottom <= copyRegion_.Bottom;
    // The rebuild repeats the last decision for the new position.
    if (!covered) StartPaintBuild(lastDecision_);
  }
  if (!paintCopy_ && !worker_ && reduceOnLoad_) return image_.get();
  return paintCopy_.get();
}

void TPGImage::StartPaintBuild(const TDisplayCopyDecision& d) {
  StopPaintWorker();
  lastDecision_ = d;
  stage_ = 1;
  stages_ = d.Stages;
  percent_ = 0;
  // The box size this copy is built for; CopyInput hands it to the decision to notice a size
  // change.
  lastCopyWidth_ = deviceBoxWidth_;
  lastCopyHeight_ = deviceBoxHeight_;
  copyInvalid_ = false;
  ++buildsStarted_;
  // Only a 24-bit copy has pixels independent of each other (no dithering), so only
  // it may hold just the visible part of the box.
  const bool region = d.Resample && d.CopyBitCountNum == 3 && !d.UseIntermediate && !reduceOnLoad_;
  TPaintCopyJob job = CopyJobSettings();
  job.Source = image_.get();
  job.Decision = d;
  job.BoxWidth = deviceBoxWidth_;
  job.BoxHeight = deviceBoxHeight_;
  job.Region = WantedCopyRegion(region);
  // The region and resampling flag wait here and become copyRegion_ and copyResampled_ only when
  // the copy arrives.
  pendingRegion_ = job.Region;
  pendingResampled_ = d.Resample;
  regionBuild_ = region;
  const int generation = ++generation_;
  // The copy made ahead for this picture serves its first build when the jobs agree.
  TPreparedCopy prepared = std::move(prepared_);
  prepared_ = {};
  if (prepared.Copy && SameCopyJob(prepared.Job, job)) {
    ++preparedTaken_;
    // Delivered at once with the new generation, with no worker started.
    DeliverPaintCopy(generation, std::move(prepared.Copy));
    return;
  }
  if (!useThread_) {
    // Built here and now; the worker lives on this stack, not in worker_, because the
    // delivery it makes drops whatever worker_ holds.
    TCreatePaintPGThread inPlace(job, nullptr, [this, generation](std::unique_ptr<TPixelGraphic> c) {
      DeliverPaintCopy(generation, std::move(c));
    });
    // Runs on this thread; worker_ is null after StopPaintWorker, so the delivery does not wait on
    // anything.
    inPlace.Execute();
    return;
  }
  // The limiter is shared, so every copy of the progress callback limits against the same state.
  auto limiter = std::make_shared<TProgressRateLimiter>();
  auto progress = [this, generation, limiter](int stage, int percent) {
    if (!limiter->ShouldReport(percent, SteadyMilliseconds())) return;
    QMetaObject::invokeMethod(
        this, [this, generation, stage, percent] { WorkerProgress(generation, stage, percent); },
        Qt::QueuedConnection);
  };
  auto deliver = [this, generation](std::unique_ptr<TPixelGraphic> copy) {
    auto holder = std::make_shared<std::unique_ptr<TPixelGraphic>>(std::move(copy));
    QMetaObject::invokeMethod(
        this, [this, generation, holder] { DeliverPaintCopy(generation, std::move(*holder)); },
        Qt::QueuedConnection);
  };
  // The job points at image_, and each method here that replaces or frees image_ stops this worker
  // first or, on delivery, waits for it.
  worker_ = std::make_unique<TCreatePaintPGThread>(job, progress, deliver);
  worker_->Start();
}

void TPGImage::WorkerProgress(int generation, int stage, int percent) {
  if (generation != generation_) return;
  stage_ = stage;
  percent_ = percent;
  // Progress repaints only the box, where the clocks are drawn.
  viewport()->update(PicBoxViewportRect());
}

void TPGImage::DeliverPaintCopy(int generation, std::unique_ptr<TPixelGraphic> copy) {
  // A copy from a stopped build, or a null copy, is ignored.
  if (generation != generation_ || !copy) return;
  if (worker_) {
    // The delivery is posted before the thread ends, so the thread is waited for before its object
    // is destroyed.
    worker_->WaitFor();
    worker_.reset();
  }
  paintCopy_.reset();
  // With reduceOnLoad_ the copy becomes the picture itself, with change events attached; otherwise
  // it becomes the paint copy together with its pending region.
  if (reduceOnLoad_) {
    AttachEvents(*copy, true);
    image_ = std::move(copy);
  } else {
    paintCopy_ = std::move(copy);
    copyRegion_ = pendingRegion_;
    copyResampled_ = pendingResampled_;
  }
  viewport()->update();
}

// ---- Painting ----

void TPGImage::paintEvent(QPaintEvent* e) {
  if (suppressPaint_) return;
  QPainter p(viewport());
  // Fires OnPaint on leaving paintEvent, even when a step throws, while the painter is still
  // active.
  struct FirePaint {
    TPGImage& viewer;
    ~FirePaint() {
      if (viewer.OnPaint) viewer.OnPaint(viewer);
    }
  } firePaint{*this};
  if (OnPainting) OnPainting(*this);
  const TPixelGraphic* picture = PreparePaintCopy();
  const QRect box = PicBoxViewportRect();
  const QRect client = viewport()->rect();
  // Without tiling, or with nothing to draw, the area outside the box is filled with color_; tiles
  // cover the client area themselves.
  if (tiling_ == tNone || !picture) {
    QRegion bands(client);
    bands -= box;
    for (const QRect& r : bands) p.fillRect(r, color_);
  }
  if (picture)
    PaintPicture(p, *picture, e->rect());
  else
    PaintPlaceholder(p);
  PaintSelectionOutline(p);
  if (PicBoxOnPaint) {
    p.save();
    p.translate(box.topLeft());
    PicBoxOnPaint(*this, p);
    p.restore();
  }
}

void TPGImage::PaintPicture(QPainter& p, const TPixelGraphic& picture, const QRect& paintRect) {
  const QRect logicalBox = PicBoxViewportRect();
  if (logicalBox.isEmpty()) return;
  // Drawn in the screen's pixels, so that a picture pixel at 100 % is one of them whatever
  // the screen's scale factor; the box's window pixels may hold a part of one more.
  const double ratio = pixelRatio_;
  p.save();
  if (ratio != 1.0) {
    // The box is filled first so that window pixels holding only part of a device pixel show the
    // box colour.
    p.fillRect(logicalBox, picBoxColor_);
    p.scale(1 / ratio, 1 / ratio);
    // The viewer may sit at a window pixel that starts inside a device pixel: the origin
    // moves to a whole device pixel, or rows would be sampled across the boundary.
    const QPointF origin = p.deviceTransform().map(QPointF(0, 0));
    p.translate(std::round(origin.x()) - origin.x(), std::round(origin.y()) - origin.y());
  }
  // Converts window pixels to device pixels by rounding.
  const auto device = [ratio](int v) { return int(std::lround(v * ratio)); };
  const QRect box(device(logicalBox.left()), device(logicalBox.top()), deviceBoxWidth_, deviceBoxHeight_);
  // The repaint area grows outward to whole device pixels: at ratio 1.5, window columns 3 to 10
  // become device columns 4 to 16.
  const QRect paint(QPoint(int(std::floor(paintRect.left() * ratio)), int(std::floor(paintRect.top() * ratio))),
                    QPoint(int(std::ceil((paintRect.right() + 1) * ratio)) - 1,
                           int(std::ceil((paintRect.bottom() + 1) * ratio)) - 1));
  const TTileRange tiles = ComputeTileRange(tiling_, ToViewRect(box), device(clientWidth_), device(clientHeight_));
  const QImage view = PixelBlockView(picture);
  // A resampled copy is already box-sized, so it is drawn one to one at its region's offset
  // instead of being stretched into the tile.
  const bool boxScaleCopy = &picture == paintCopy_.get() && copyResampled_;
  const bool partial = boxScaleCopy && !(copyRegion_ == TViewRect{0, 0, deviceBoxWidth_, deviceBoxHeight_});
  const QRectF whole(0, 0, picture.Width(), picture.Height());
  for (int row = tiles.FirstRow; row <= tiles.LastRow; ++row) {
    for (int col = tiles.FirstColumn; col <= tiles.LastColumn; ++col) {
      const QRect tile = box.translated(col * box.width(), row * box.height());
      if (!tile.intersects(paint)) continue;
      const bool mh = TileMirroredHorizontally(tiling_, flipHorizontal_, col);
      const bool mv = TileMirroredVertically(tiling_, flipVertical_, row);
      QRectF target = tile;
      if (boxScaleCopy) {
        const TViewRect& r = copyRegion_;
        // Mirrored tiles mirror the region's offset: in a box 2000 wide, a region from 0 to 800
        // starts at 1200.
        const int x0 = mh ? deviceBoxWidth_ - r.Right : r.Left;
        const int y0 = mv ? deviceBoxHeight_ - r.Bottom : r.Top;
        target = QRectF(tile.left() + x0, tile.top() + y0, r.Width(), r.Height());
        // A copy covering only part of the box leaves the rest of the tile in the box colour.
        if (partial) p.fillRect(tile, picBoxColor_);
      }
      DrawBlockView(p, target, view, whole, mh, mv);
    }
  }
  p.restore();
}

void TPGImage::PaintPlaceholder(QPainter& p) {
  const QRect box = PicBoxViewportRect();
  if (box.isEmpty()) return;
  p.fillRect(box, picBoxColor_);
  p.setPen(picBoxFrameColor_);
  p.setBrush(Qt::NoBrush);
  p.drawRect(box.adjusted(0, 0, -1, -1));
  // Clocks are shown only while a picture exists, that is while its copy is being built.
  if (!progressClockVisible_ || !image_) return;
  const TClockPlaces places = ComputeClockPlaces(ToViewRect(box), progress5Clocks_);
  for (int i = 0; i < places.Count; ++i) PaintClock(p, places.X[i], places.Y[i]);
}

void TPGImage::PaintClock(QPainter& p, int x, int y) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(progressClockLineColor_);
  p.setBrush(progressClockBkColor_);
  p.drawEllipse(QRect(x, y, 14, 14));
  // The hands show the current build stage and its percent.
  const TClockHands h = ComputeClockHands(stage_, percent_);
  const QPoint c(x + 7, y + 7);
  p.drawLine(c, c + QPoint(h.LongX, h.LongY));
  p.drawLine(c, c + QPoint(h.ShortX, h.ShortY));
  p.restore();
}

// Each pattern index gets one 8×8 two-colour brush, built on first use and kept until a selection
// colour changes.
const QBrush& TPGImage::PatternBrush(int index) {
  auto& brush = patternBrushes_[index];
  if (!brush) {
    QImage pattern(8, 8, QImage::Format_RGB32);
    const QRgb c1 = ToQColor(selectionColor1_).rgb(), c2 = ToQColor(selectionColor2_).rgb();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pattern.setPixel(x, y, OutlinePatternSecondColor(index, x, y) ? c2 : c1);
    brush = std::make_unique<QBrush>(pattern);
  }
  return *brush;
}

void TPGImage::PaintSelectionOutline(QPainter& p) {
  if (!selection_) return;
  const QRect box = PicBoxViewportRect();
  const TViewRect r = SelectionBoxRect(sel_, imageWidth_, imageHeight_, boxWidth_, boxHeight_);
  // The pattern index follows the animation phase and the selection's corner, so the dashes march
  // along the outline.
  const QBrush& brush = PatternBrush(OutlinePatternIndex(outlinePhase_, r.Left, r.Top));
  p.save();
  p.translate(box.topLeft());
  // The brush origin is anchored at the box, so the pattern does not shift with scrolling.
  p.setBrushOrigin(0, 0);
  auto frame = [&](const TViewRect& f) {
    const int w = f.Width(), h = f.Height();
    p.fillRect(QRect(f.Left, f.Top, w, 1), brush);
    p.fillRect(QRect(f.Left, f.Bottom - 1, w, 1), brush);
    p.fillRect(QRect(f.Left, f.Top, 1, h), brush);
    p.fillRect(QRect(f.Right - 1, f.Top, 1, h), brush);
  };
  // The frame lies one pixel outside the selection: for a selection from 10 to 50 (right
  // exclusive), the outline lines are at 9 and 50.
  frame({r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1});
  if (actionMode_ == amMoveResizeCreateSelection) {
    TViewRect handles[8];
    HandleRects(r, handles);
    for (const TViewRect& h : handles) frame(h);
  }
  p.restore();
}

QRegion TPGImage::OutlineRegion() const {
  const QPoint origin = PicBoxViewportRect().topLeft();
  const TViewRect r = SelectionBoxRect(sel_, imageWidth_, imageHeight_, boxWidth_, boxHeight_);
  TViewRect strips[4];
  // The outline strips are used to repaint only the outline; the count passed depends on whether
  // handles are shown.
  OutlineStrips(r, actionMode_ == amMoveResizeCreateSelection ? 8 : 1, strips);
  QRegion region;
  for (const TViewRect& s : strips) region += ToQRect(s).translated(origin);
  return region;
}

// ---- Selection ----

void TPGImage::SetSelection(bool on) {
  if (selection_ == on) return;
  selection_ = on;
  if (on) {
    // A 50 ms timer drives the outline animation and exists only while a selection is shown.
    animationTimer_ = std::make_unique<QTimer>();
    animationTimer_->setInterval(50);
    QObject::connect(animationTimer_.get(), &QTimer::timeout, this, [this] { AnimationTick(); });
    animationTimer_->start();
  } else {
    animationTimer_.reset();
  }
  viewport()->update();
  if (OnSelectionChange) OnSelectionChange(*this);
}

void TPGImage::SetSelectionBounds(int left, int top, int w, int h) {
  // An unchanged selection does nothing.
  if (sel_ == TSelectionBounds{left, top, w, h}) return;
  QRegion dirty;
  // Both the old and the new outline are repainted.
  if (selection_) dirty += OutlineRegion();
  sel_ = {left, top, w, h};
  if (selection_) dirty += OutlineRegion();
  if (OnSelectionChange) OnSelectionChange(*this);
  // The repaint is synchronous, so the outline keeps up with a drag. OnSelectionChange fires even
  // when no selection is shown.
  if (selection_) viewport()->repaint(dirty);
}

void TPGImage::AnimationTick() {
  // The phase cycles through 0 to 7.
  outlinePhase_ = (outlinePhase_ + 1) % 8;
  viewport()->update(OutlineRegion());
}

bool TPGImage::CanPan() const {
  // Panning is possible only along an axis whose bar is on and whose box is larger than the client
  // area.
  return (boxWidth_ > clientWidth_ && horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) ||
         (boxHeight_ > clientHeight_ && verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn);
}

QPoint TPGImage::ToBox(QPoint viewportPoint) const { return viewportPoint - PicBoxViewportRect().topLeft(); }

bool TPGImage::InSelectionAt(QPoint bp) const {
  if (!selection_) return false;
  return SelectionBoxRect(sel_, imageWidth_, imageHeight_, boxWidth_, boxHeight_).Contains(bp.x(), bp.y());
}

int TPGImage::HandleAt(QPoint bp) const {
  if (actionMode_ != amMoveResizeCreateSelection || !selection_) return -1;
  return HitHandle(SelectionBoxRect(sel_, imageWidth_, imageHeight_, boxWidth_, boxHeight_), bp.x(), bp.y());
}

QCursor TPGImage::CursorAt(QPoint vp) {
  // Inside the box the cursor follows the drag state and hit tests, and PicBoxOnSetCursor may
  // change it; outside the box OnSetCursor may.
  QCursor cursor(Qt::ArrowCursor);
  if (PicBoxViewportRect().contains(vp)) {
    const QPoint bp = ToBox(vp);
    TCursorInput in{actionMode_, CanPan(), dragState_ == dsPan, InSelectionAt(bp), HandleAt(bp)};
    cursor = ViewerCursor(ChooseBoxCursor(in));
    if (PicBoxOnSetCursor) PicBoxOnSetCursor(*this, cursor);
  } else if (OnSetCursor) {
    OnSetCursor(*this, cursor);
  }
  return cursor;
}

void TPGImage::UpdateHoverCursor(QPoint vp) {
  // An override cursor, such as the wait cursor, takes precedence over the hover cursor.
  if (QGuiApplication::overrideCursor()) return;
  viewport()->setCursor(CursorAt(vp));
}

void TPGImage::AutoScrollTick() {
  const QPoint m = viewport()->mapFromGlobal(QCursor::pos());
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  // Each tick scrolls toward the side the mouse has left, by the amount AutoScrollStep gives for
  // its position.
  h->setValue(AutoScrollStep(m.x(), clientWidth_, h->value(), boxLeft_ + boxWidth_));
  v->setValue(AutoScrollStep(m.y(), clientHeight_, v->value(), boxTop_ + boxHeight_));
}

// ---- Mouse ----

void TPGImage::mousePressEvent(QMouseEvent* e) {
  const QPoint vp = e->position().toPoint();
  // Presses outside the box go to the scroll area as usual.
  if (!PicBoxViewportRect().contains(vp)) {
    QAbstractScrollArea::mousePressEvent(e);
    return;
  }
  // boxPressed_ lets the move and release handlers keep reporting to the box handlers after the
  // mouse leaves the box.
  boxPressed_ = true;
  const QPoint bp = ToBox(vp);
  if (e->button() == Qt::LeftButton) {
    const int ix = BoxToImageX(bp.x()), iy = BoxToImageY(bp.y());
    const TMouseDownInput in{actionMode_, selection_, InSelectionAt(bp), CanPan(), HandleAt(bp)};
    const TDragState state = DecideMouseDown(in);
    if (state == dsPan) {
      dragStart_ = bp;
      if (!QGuiApplication::overrideCursor()) {
        QCursor cursor = ViewerCursor(vcGrabbingHand);
        if (PicBoxOnSetCursor) PicBoxOnSetCursor(*this, cursor);
        viewport()->setCursor(cursor);
      }
    } else if (state == dsCreate) {
      SetSelection(true);
      anchorX_ = ix;
      anchorY_ = iy;
      // A new selection starts with zero size at the anchor.
      const TSelectionBounds n = DragSelection(dsCreate, ix, iy, 0, 0, ix, iy, sel_, imageWidth_, imageHeight_);
      SetSelectionBounds(n.Left, n.Top, n.Width, n.Height);
    } else if (state != dsNone) {
      // The grab offset keeps the point grabbed fixed relative to the selection during a move or
      // resize.
      GrabOffset(state, ix, iy, sel_, grabX_, grabY_);
    }
    dragState_ = state;
    // Automatic scrolling runs for the drag states from dsMove onward in the enum's order.
    if (state >= dsMove) {
      autoScrollTimer_ = std::make_unique<QTimer>();
      autoScrollTimer_->setInterval(50);
      QObject::connect(autoScrollTimer_.get(), &QTimer::timeout, this, [this] { AutoScrollTick(); });
      autoScrollTimer_->start();
    }
  }
  if (PicBoxOnMouseDown) PicBoxOnMouseDown(*this, *e, bp);
}

void TPGImage::mouseMoveEvent(QMouseEvent* e) {
  const QPoint vp = e->position().toPoint();
  const QPoint bp = ToBox(vp);
  const bool inBox = PicBoxViewportRect().contains(vp);
  if (dragState_ == dsNone) {
    UpdateHoverCursor(vp);
  } else if (dragState_ == dsPan) {
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const int oldX = h->value(), oldY = v->value();
    // The scroll moves by the drag distance.
    h->setValue(oldX + dragStart_.x() - bp.x());
    v->setValue(oldY + dragStart_.y() - bp.y());
    // Box coordinates of a fixed viewport point shift with the scroll, so the start point moves by
    // the distance the bars actually travelled; at a bar's end the shortfall is dropped.
    dragStart_ = bp + QPoint(h->value() - oldX, v->value() - oldY);
    // Repainted immediately so the picture follows the hand.
    viewport()->repaint();
  } else {
    const int ix = BoxToImageX(bp.x()), iy = BoxToImageY(bp.y());
    const TSelectionBounds n = DragSelection(static_cast<TDragState>(dragState_), ix, iy, grabX_, grabY_, anchorX_,
                                             anchorY_, sel_, imageWidth_, imageHeight_);
    SetSelectionBounds(n.Left, n.Top, n.Width, n.Height);
  }
  if ((boxPressed_ || inBox) && PicBoxOnMouseMove) PicBoxOnMouseMove(*this, *e, ToBox(vp));
}

void TPGImage::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint vp = e->position().toPoint();
  const QPoint bp = ToBox(vp);
  const bool inBox = PicBoxViewportRect().contains(vp);
  const bool wasPressed = boxPressed_;
  // The box's release handler sees the state from before the drag is ended.
  if ((wasPressed || inBox) && PicBoxOnMouseUp) PicBoxOnMouseUp(*this, *e, bp);
  if (e->button() == Qt::LeftButton && dragState_ != dsNone) {
    const int was = dragState_;
    // Only the drag states after dsPan change the selection; their end shows it and fires
    // OnSelectionMade.
    if (was > dsPan) {
      SetSelection(true);
      if (OnSelectionMade) OnSelectionMade(*this);
    }
    autoScrollTimer_.reset();
    dragState_ = dsNone;
    UpdateHoverCursor(vp);
  }
  // The pressed flag stays while any other button is still down.
  if (e->buttons() == Qt::NoButton) boxPressed_ = false;
  // A click needs both the press and the release in the box with the left button.
  if (wasPressed && inBox && e->button() == Qt::LeftButton && PicBoxOnClick) PicBoxOnClick(*this);
  // The scroll area gets the release only when neither the press nor the release involved the box.
  if (!wasPressed && !inBox) QAbstractScrollArea::mouseReleaseEvent(e);
}

void TPGImage::mouseDoubleClickEvent(QMouseEvent* e) {
  if (PicBoxViewportRect().contains(e->position().toPoint()) && PicBoxOnDblClick) PicBoxOnDblClick(*this);
  // A double click also counts as a press, so a drag can start from it.
  mousePressEvent(e);
}

}  // namespace lumora
