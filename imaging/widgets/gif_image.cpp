/*
 * Displays a GIF or animated WebP in a widget and plays its animation on a timer. Every load goes
 * through LoadFromData, which resets all state, parses the bytes into the movie, resizes the
 * widget when auto-size is on and draws frame 1. The raw bytes are kept so that Assign can parse
 * them again. Tick disposes the previous frame, draws the current one, rearms the timer with the
 * frame delay minus the time the tick took, and counts repetitions against the movie's loop count.
 * The timer is created on demand and freed through deleteLater, and paintEvent starts or frees it
 * to match whether animation may run.
 */
#include "imaging/widgets/gif_image.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "imaging/codecs/webp_codec.h"
#include "imaging/core/stream.h"

namespace lumora {
namespace {

// Milliseconds since the first call, from a timer started once. Only differences between two
// readings are used.
std::int64_t SteadyMilliseconds() {
  static QElapsedTimer started = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return started.elapsed();
}

}  // namespace

// Clock defaults to SteadyMilliseconds, and Tick measures its own drawing time through it.
TGIFImage::TGIFImage(QWidget* parent) : QWidget(parent), Clock(SteadyMilliseconds) {
  resize(105, 105);
  color_ = palette().color(QPalette::Window);
  setAttribute(Qt::WA_NoSystemBackground, false);
}

TGIFImage::~TGIFImage() { timer_.reset(); }

// ---- Loading ----

bool TGIFImage::LoadFromFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;  // the picture shown stays
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadWholeFile(path);
  } catch (const std::exception&) {
    // A read failure returns false and keeps the picture shown, just as a missing file does.
    return false;
  }
  return LoadFromData(std::move(bytes));
}

bool TGIFImage::LoadFromStream(TStream& stream) {
  return LoadFromData(ReadRemaining(stream));
}

// Resets to the state before any load: no timer, no movie, no kept bytes, frame 1 and the first
// repetition. firstTick_ makes the next Tick leave the freshly drawn frame 1 on show instead of
// drawing it again.
void TGIFImage::ClearPicture() {
  FreeTimer();
  movie_.Clear();
  data_.clear();
  firstFrame_ = QImage();
  currentFrame_ = 1;
  repetition_ = 1;
  firstTick_ = true;
  covers_ = false;
  UpdateOpaqueAttribute();
}

bool TGIFImage::LoadFromData(std::vector<std::uint8_t> data) {
  // Clearing first means that a failed load leaves the widget empty rather than showing the
  // previous picture.
  ClearPicture();
  data_ = std::move(data);
  TGIFMovieOptions options;
  options.FirstImageOnly = firstImageOnly_;
  if (OnProgress) {
    options.OnProgress = [this](std::int64_t position, std::int64_t size) {
      bool keepOn = true;
      // Percent is rounded; position 1 of size 3 gives 33. A size of 0 or less reports 100.
      const int percent = size > 0 ? int(std::nearbyint(100.0 * double(position) / double(size))) : 100;
      // The handler may set keepOn to false, and that value is what this lambda returns to the
      // loader.
      OnProgress(*this, int(position), int(size), percent, keepOn);
      return keepOn;
    };
  }
  // Animated WebP plays here as well: the movie holds its composed frames.
  const bool webp = IsWebPHeader(data_);
  const bool loaded = webp ? movie_.LoadWebP(data_.data(), data_.size(), options)
                           : movie_.Load(data_.data(), data_.size(), options);
  if (!loaded) {
    ClearPicture();
    update();
    return false;
  }
  version_ = movie_.Is89a() ? gvGIF89a : gvGIF87a;
  // Auto-size takes the movie's image size, not the size of a single frame.
  if (autoSize_) resize(movie_.ImageWidth(), movie_.ImageHeight());
  UpdateOpaqueAttribute();
  // Frame 1 is drawn between the change notifications, so handlers see the first frame. A movie
  // with no frames shows nothing.
  if (movie_.FrameCount() > 0) {
    Changing();
    movie_.DrawFrame(1);
    Changed();
  }
  update();
  return true;
}

void TGIFImage::Assign(const TGIFImage* source) {
  if (source == this) return;
  // A null or empty source clears the picture. Otherwise the source's kept bytes are parsed again
  // into this widget's own movie.
  if (!source || source->Empty()) {
    ClearPicture();
    update();
    return;
  }
  LoadFromData(source->data_);
}

QImage TGIFImage::FirstFrameBitmap() {
  // The first frame is built once and cached until ClearPicture. Its pixels are copied row by row,
  // Width values per row, into an RGB32 image.
  if (movie_.Empty() || movie_.FrameCount() == 0) return QImage();
  if (firstFrame_.isNull()) {
    const TGIFFrame& f = movie_.Frame(1);
    const std::vector<std::uint32_t> pixels = movie_.FramePicture(1);
    QImage image(f.Width, f.Height, QImage::Format_RGB32);
    for (int y = 0; y < f.Height; ++y) {
      std::copy_n(pixels.data() + size_t(y) * size_t(f.Width), f.Width, reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    }
    firstFrame_ = image;
  }
  return firstFrame_;
}

// ---- Animation ----

int TGIFImage::FrameInterval(int number) const {
  // A frame number out of range gets a 1 ms interval.
  if (number < 1 || number > movie_.FrameCount()) return 1;
  // Delays under 50 are raised to 50, then scaled by the speed percentage. A delay of 80 at speed
  // 200 gives 80*100/200 = 40 ms; a delay of 10 at speed 100 gives 50.
  return std::max(1, std::max(movie_.Frame(number).Delay, 50) * 100 / speed_);
}

bool TGIFImage::AnimationEnded() const {
  // Only a positive loop count with looping off can end. With a loop count of 3, the animation has
  // ended once repetition_ reaches 4.
  return !loop_ && movie_.LoopCount() > 0 && repetition_ > movie_.LoopCount();
}

bool TGIFImage::AnimationMayRun() const {
  // No movie, or a single frame, never animates.
  return !movie_.Empty() && movie_.FrameCount() > 1 && animate_ && !AnimationEnded();
}

void TGIFImage::CreateTimer() {
  if (timer_) return;
  // The new timer takes the thread settings chosen before it existed.
  timer_ = std::make_unique<TTimerEx>();
  timer_->SetThreaded(threaded_);
  timer_->SetThreadPriority(priority_);
  timer_->SetOnTimer([this] { Tick(); });
}

// The timer may be freed from inside its own tick: stop it now, delete it later.
void TGIFImage::FreeTimer() {
  if (!timer_) return;
  timer_->SetEnabled(false);
  // release() hands the object to Qt's deferred deletion, so timer_ is null at once and a later
  // CreateTimer makes a fresh timer.
  timer_.release()->deleteLater();
}

void TGIFImage::SetTimer(int ms) {
  CreateTimer();
  // Intervals under 1 ms, including negative ones left after a slow tick, become 1.
  timer_->SetInterval(unsigned(std::max(1, ms)));
}

void TGIFImage::SetAnimate(bool on) {
  if (on == animate_) return;
  animate_ = on;
  // Switching animation on or off restarts the repetition count.
  repetition_ = 1;
  if (on) {
    // Switching on arms the timer only for a movie with more than one frame; paintEvent can arm it
    // too.
    if (!movie_.Empty() && movie_.FrameCount() > 1) SetTimer(FrameInterval(currentFrame_));
    return;
  }
  FreeTimer();
  // Switching off returns to frame 1. The frame on show is disposed first, so frame 1 is drawn
  // over its base.
  if (currentFrame_ > 1 && currentFrame_ <= movie_.FrameCount()) {
    movie_.DisposeFrame(currentFrame_);
    currentFrame_ = 1;
    movie_.DrawFrame(1);
    update();
  }
}

void TGIFImage::Tick() {
  // A tick with no timer, with animation off or with no frames does nothing.
  if (movie_.Empty() || movie_.FrameCount() == 0 || !animate_ || !timer_) return;
  const std::int64_t t0 = Clock();
  const int count = movie_.FrameCount();
  // A frame number out of range restarts the animation at 1.
  if (currentFrame_ < 1 || currentFrame_ > count) currentFrame_ = 1;
  Changing();
  if (firstTick_) {
    firstTick_ = false;  // frame 1 is on show since the load
  } else {
    // The previous frame is disposed before the current one is drawn. From frame 1 the previous
    // frame is the last one, because play wraps.
    movie_.DisposeFrame(currentFrame_ == 1 ? count : currentFrame_ - 1);
    movie_.DrawFrame(currentFrame_);
    update();
  }
  // The next interval subtracts the time spent in this tick. A 100 ms frame that took 30 ms to
  // draw waits another 70 ms.
  SetTimer(int(FrameInterval(currentFrame_) - (Clock() - t0)));
  ++currentFrame_;
  bool wrapped = false;
  // With a loop count of 2 and looping off, the first pass ends with repetition_ at 2 and play
  // wraps to 1. The second pass ends with repetition_ at 3, the last frame stays shown and the
  // timer is freed.
  if (currentFrame_ > count) {
    wrapped = true;
    if (!loop_ && movie_.LoopCount() > 0) {
      ++repetition_;
      if (movie_.LoopCount() >= repetition_) {
        currentFrame_ = 1;
      } else {
        currentFrame_ = count;  // the animation ends on its last frame
        FreeTimer();
      }
    } else {
      currentFrame_ = 1;
    }
  }
  Changed();
  // The wrap handler runs after OnChange at the end of every pass, the final one included.
  if (wrapped && OnWrapAnimation) OnWrapAnimation(*this);
}

void TGIFImage::SetSpeed(int percent) {
  speed_ = std::max(1, percent);
  // A running animation is rearmed at 1 ms, so the new speed applies from the next frame on.
  if (timer_ && AnimationMayRun()) SetTimer(1);  // the next tick comes at once, at the new speed
}

void TGIFImage::SetLoop(bool on) {
  // Ended is judged before loop_ changes. Turning looping on after the count ran out restarts at
  // frame 1 with the first repetition.
  const bool wasEnded = movie_.LoopCount() > 0 && repetition_ > movie_.LoopCount();
  loop_ = on;
  if (on && wasEnded) {
    currentFrame_ = 1;
    repetition_ = 1;
    if (animate_ && movie_.FrameCount() > 1) {
      SetTimer(FrameInterval(1));
    } else {
      FreeTimer();
    }
  }
}

void TGIFImage::SetCurrentFrame(int number) {
  // Nothing happens for a number out of range or for the frame already shown.
  if (number < 1 || number > movie_.FrameCount() || number == currentFrame_) return;
  Changing();
  movie_.DisposeFrame(currentFrame_);
  currentFrame_ = number;
  movie_.DrawFrame(number);
  update();
  Changed();
}

void TGIFImage::SetThreaded(bool on) {
  threaded_ = on;
  if (timer_) timer_->SetThreaded(on);
}

void TGIFImage::SetThreadPriority(TThreadPriority priority) {
  priority_ = priority;
  if (timer_) timer_->SetThreadPriority(priority);
}

void TGIFImage::Changing() {
  if (OnChanging) OnChanging(*this);
}

void TGIFImage::Changed() {
  if (OnChange) OnChange(*this);
}

// ---- Placement and painting ----

void TGIFImage::SetFlag(bool& flag, bool on) {
  // A flag change may alter how much of the widget the picture covers, so coverage is worked out
  // again before the repaint.
  flag = on;
  UpdateOpaqueAttribute();
  update();
}

// Opaque only decides the colour fill in paintEvent; it does not change coverage.
void TGIFImage::SetOpaque(bool on) {
  opaque_ = on;
  update();
}

void TGIFImage::SetPictureVisible(bool on) {
  pictureVisible_ = on;
  UpdateOpaqueAttribute();
  update();
}

void TGIFImage::SetColor(const QColor& color) {
  color_ = color;
  update();
}

bool TGIFImage::Stretched() const { return GIFStretched(width(), height(), ImageWidth(), ImageHeight(), flags_); }

std::vector<TGIFRect> TGIFImage::PictureRects() const {
  // No movie gives no rectangles, so nothing is drawn and nothing covers the widget.
  if (movie_.Empty()) return {};
  return GIFPictureRects(width(), height(), ImageWidth(), ImageHeight(), flags_);
}

bool TGIFImage::CoversControl() const {
  // A hidden picture, a movie without frames or a transparent first frame never covers the widget.
  if (!pictureVisible_ || movie_.Empty() || movie_.FrameCount() == 0 || movie_.Frame(1).Transparent) return false;
  const std::vector<TGIFRect> rects = PictureRects();
  if (rects.empty()) return false;
  if (rects.size() > 1) return true;  // tiles reach past every edge
  const TGIFRect& r = rects.front();
  // A single rectangle covers only if it reaches all four edges. A 100x100 picture at (0, 0) in a
  // 120x100 widget does not.
  return r.Left <= 0 && r.Top <= 0 && r.Right >= width() && r.Bottom >= height();
}

void TGIFImage::UpdateOpaqueAttribute() {
  covers_ = CoversControl();
  // With this attribute set, Qt skips erasing the background before paintEvent, which fits only
  // when the picture paints every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent, covers_);
}

QImage TGIFImage::ComposedImage() const {
  if (movie_.Empty() || ImageWidth() == 0 || ImageHeight() == 0) return QImage();
  const bool seeThrough = movie_.FrameCount() > 0 && movie_.Frame(1).Transparent;
  // The image wraps the movie's composed buffer without copying it. Each row is ImageWidth 32-bit
  // pixels.
  QImage view(reinterpret_cast<const uchar*>(movie_.Composed()), ImageWidth(), ImageHeight(), ImageWidth() * 4,
              seeThrough ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (seeThrough || !movie_.HasTransparency()) return view;
  // Later frames are transparent but frame 1 is not: transparent parts show black.
  QImage opaque = view.copy();
  // The alpha byte of every pixel in the copy is set; the movie's own buffer keeps its values.
  for (int y = 0; y < opaque.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(opaque.scanLine(y));
    for (int x = 0; x < opaque.width(); ++x) row[x] |= 0xFF000000u;
  }
  return opaque;
}

void TGIFImage::paintEvent(QPaintEvent*) {
  const bool covers = CoversControl();
  // Coverage can change without a flag call, for instance on a resize. The change is recorded and
  // another repaint is queued under the new setting.
  if (covers != covers_) {
    covers_ = covers;
    setAttribute(Qt::WA_OpaquePaintEvent, covers_);
    update();
  }
  QPainter painter(this);
  // The colour fill is needed only when the picture leaves parts of the widget showing.
  if (opaque_ && !covers_) painter.fillRect(rect(), color_);
  if (pictureVisible_ && !movie_.Empty() && movie_.FrameCount() > 0) {
    const QImage picture = ComposedImage();
    // Each rectangle receives the whole composed image, scaled to fit it. Tiling yields several
    // rectangles.
    for (const TGIFRect& r : PictureRects()) {
      painter.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), picture);
    }
  }
  // A paint keeps the animation's timer in step with its state. A countdown already
  // running is left alone, so an expose never delays the next frame.
  if (AnimationMayRun()) {
    if (!timer_) SetTimer(FrameInterval(currentFrame_));
  } else {
    FreeTimer();
  }
}

}  // namespace lumora
