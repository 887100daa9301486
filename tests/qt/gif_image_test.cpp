// TGIFImage on the offscreen platform: the animation plays frames in order at the
// file's delays scaled by Speed, loops as Loop and the file's loop count say, stops
// when Animate goes off; placement, painting, and the corpus's composed frames.
// The timer is driven by TTimerEx::Trigger and the clock is the test's.
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cstdlib>
#include <filesystem>

#include "imaging/widgets/gif_image.h"
#include "tests/imaging/gif_test_util.h"
#include "tests/support/test_files.h"

using namespace lumora;
using lumora::test::TGIFBuilder;

namespace {

// Colours are 0xRRGGBB values; kFrameColours keeps the palette order that FourFrames uses, so
// entry i is the colour of frame i + 1.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
const std::uint32_t kFrameColours[4] = {kRed, kGreen, kBlue, kWhite};

// Four 2x2 frames in the four colours with the given delays (hundredths).
std::vector<std::uint8_t> FourFrames(const std::vector<int>& delays, int loop = -1) {
  TGIFBuilder b(2, 2, {kRed, kGreen, kBlue, kWhite});
  // A negative loop leaves the loop block out, which the loop tests read as a file with no count
  // of its own.
  if (loop >= 0) b.Loop(loop);
  // Frame i paints all four pixels with palette index i, so each frame is one solid colour; delays
  // must hold at least four entries, since operator[] does no bounds check.
  for (int i = 0; i < 4; ++i) b.Control(1, delays[size_t(i)]).Image(0, 0, 2, 2, std::vector<std::uint8_t>(4, std::uint8_t(i)));
  return b.Bytes();
}

int ShownColourIndex(const TGIFImage& gif) {
  // Only the top-left composed pixel is read, with the top byte masked off so that alpha cannot
  // spoil the match; a result of 0 means the colour is none of the four.
  const std::uint32_t p = gif.Movie().ComposedPixel(0, 0) & 0xFFFFFF;
  for (int i = 0; i < 4; ++i) {
    if (kFrameColours[i] == p) return i + 1;
  }
  return 0;
}

std::filesystem::path CorpusDir() {
  // The variable is taken as given without checking it; a fallback folder counts only if it holds
  // MANIFEST.tsv, and an empty path makes the corpus test skip.
  if (const char* env = std::getenv("LUMORA_CORPUS")) return env;
  for (const std::filesystem::path& p : {lumora::test::SourceDir() / ".." / "shared" / "corpus",
                                        std::filesystem::path("/work/shared/corpus")}) {
    if (std::filesystem::exists(p / "MANIFEST.tsv")) return p;
  }
  return {};
}

struct TTick {
  int shown;     // frame on show after the tick
  int interval;  // the timer's interval after the tick (0: no timer)
};

}  // namespace

class GIFImageTest : public QObject {
  Q_OBJECT

  std::int64_t now_ = 0;

  void UseTestClock(TGIFImage& gif) {
    // The clock is fixed at 1000 and never moves in these tests, so no time seems to pass inside a
    // tick and each interval is the full scaled delay.
    now_ = 1000;
    gif.Clock = [this] { return now_; };
  }

  // Ticks the animation once and records what it shows and how long it waits.
  TTick Tick(TGIFImage& gif) {
    TTimerEx* timer = gif.AnimationTimer();
    // With no timer the animation has ended or never started, so nothing is triggered and interval
    // 0 is reported.
    if (!timer) return {ShownColourIndex(gif), 0};
    timer->Trigger();
    // The timer is looked up again because a tick that ends the animation removes it; the loop
    // test relies on that to stop.
    return {ShownColourIndex(gif), gif.AnimationTimer() ? int(gif.AnimationTimer()->Interval()) : 0};
  }

 private slots:
  // Speed is a percentage: interval = delay × 100 / speed. At speed 200 the 100 ms delay becomes
  // 50 ms and the 50 ms floor becomes 25 ms; speed 0 is taken as 1, so 50 ms becomes 5000 ms.
  void PlaysFramesInOrderAtTheFilesDelaysScaledBySpeed_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<QList<int>>("intervals");
    // Delays 0, 3, 10 and 20 hundredths: below 50 ms counts as 50 ms.
    QTest::newRow("speed 100") << 100 << QList<int>{50, 50, 100, 200};
    QTest::newRow("speed 200") << 200 << QList<int>{25, 25, 50, 100};
    QTest::newRow("speed 50") << 50 << QList<int>{100, 100, 200, 400};
    QTest::newRow("speed 0 is 1") << 0 << QList<int>{5000, 5000, 10000, 20000};
  }

  void PlaysFramesInOrderAtTheFilesDelaysScaledBySpeed() {
    QFETCH(int, speed);
    QFETCH(QList<int>, intervals);
    TGIFImage gif;
    UseTestClock(gif);
    // A loop count of 0 repeats for ever, so the two passes below never reach an end.
    QVERIFY(gif.LoadFromData(FourFrames({0, 3, 10, 20}, 0)));
    gif.SetSpeed(speed);
    // Speed is clamped to at least 1.
    QCOMPARE(gif.Speed(), std::max(1, speed));
    QCOMPARE(gif.CurrentFrame(), 1);
    QCOMPARE(ShownColourIndex(gif), 1);
    // Loading alone starts no timer; only SetAnimate(true) makes one, armed with frame 1's
    // interval.
    QVERIFY(gif.AnimationTimer() == nullptr);
    gif.SetAnimate(true);
    QVERIFY(gif.AnimationTimer() != nullptr);
    QCOMPARE(int(gif.AnimationTimer()->Interval()), intervals[0]);
    // The first tick only re-arms: frame 1 stays for two of its intervals.
    TTick t = Tick(gif);
    QCOMPARE(t.shown, 1);
    QCOMPARE(t.interval, intervals[0]);
    // After the re-arming tick, each tick shows the next frame and arms the timer with that
    // frame's interval; the order 2, 3, 4, 1 checks the wrap back to frame 1, twice over.
    for (int pass = 0; pass < 2; ++pass) {
      for (int frame : {2, 3, 4, 1}) {
        t = Tick(gif);
        QCOMPARE(t.shown, frame);
        QCOMPARE(t.interval, intervals[frame - 1]);
      }
    }
  }

  void TimeSpentInATickIsTakenOffTheNextInterval() {
    TGIFImage gif;
    UseTestClock(gif);
    QVERIFY(gif.LoadFromData(FourFrames({10, 10, 10, 10}, 0)));
    int calls = 0;
    // Calls alternate between 1000 and 1030, so a tick measures 30 ms and the 100 ms delay of each
    // frame leaves 70 ms to wait; this replaces the fixed clock that UseTestClock set.
    gif.Clock = [&] { return std::int64_t(1000 + 30 * (calls++ % 2)); };  // each tick takes 30 ms
    gif.SetAnimate(true);
    QCOMPARE(Tick(gif).interval, 70);
    QCOMPARE(Tick(gif).interval, 70);
  }

  // fileLoop feeds FourFrames; Loop on makes the animation endless whatever count the file gives.
  void LoopsAsLoopAndTheFilesCountSay_data() {
    QTest::addColumn<int>("fileLoop");  // -1: no NETSCAPE2.0 block
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("passes");  // -1: for ever
    QTest::newRow("no block, Loop off: one pass") << -1 << false << 1;
    QTest::newRow("no block, Loop on: for ever") << -1 << true << -1;
    QTest::newRow("count 0: for ever") << 0 << false << -1;
    QTest::newRow("count 3: three passes") << 3 << false << 3;
    QTest::newRow("count 3, Loop on: for ever") << 3 << true << -1;
  }

  void LoopsAsLoopAndTheFilesCountSay() {
    QFETCH(int, fileLoop);
    QFETCH(bool, loop);
    QFETCH(int, passes);
    TGIFImage gif;
    UseTestClock(gif);
    int wraps = 0;
    // wraps counts each time the animation reaches the end of a pass.
    gif.OnWrapAnimation = [&](TGIFImage&) { ++wraps; };
    QVERIFY(gif.LoadFromData(FourFrames({5, 5, 5, 5}, fileLoop)));
    // A file with no loop block reports a count of 1.
    QCOMPARE(gif.LoopCount(), fileLoop < 0 ? 1 : fileLoop);
    gif.SetLoop(loop);
    gif.SetAnimate(true);
    int ticks = 0;
    // The 200-tick cap ends the endless cases; the finite ones end when a tick removes the timer.
    while (gif.AnimationTimer() && ticks < 200) {
      Tick(gif);
      ++ticks;
    }
    if (passes < 0) {
      QVERIFY(gif.AnimationTimer() != nullptr);
      // 200 ticks give about 49 passes at four ticks each, so 40 leaves room for how the first
      // pass is counted.
      QVERIFY(wraps >= 40);
      return;
    }
    QCOMPARE(wraps, passes);
    // With passes = 3: 1 + 3 + 4 + 4 = 12 = 4 × 3.
    QCOMPARE(ticks, 4 * passes);  // the first tick plus three draws, then four draws a pass
    QCOMPARE(gif.CurrentFrame(), 4);
    QCOMPARE(ShownColourIndex(gif), 4);  // it ends on the last frame
    // A paint does not restart an ended animation...
    gif.resize(10, 10);
    // The resize gives the widget a size, so grab runs a real paint.
    gif.grab();
    QVERIFY(gif.AnimationTimer() == nullptr);
    // ... but setting Loop on does, from frame 1.
    gif.SetLoop(true);
    QCOMPARE(gif.CurrentFrame(), 1);
    QVERIFY(gif.AnimationTimer() != nullptr);
    // 50 ms is frame 1's delay of 5 hundredths at speed 100.
    QCOMPARE(int(gif.AnimationTimer()->Interval()), 50);
  }

  void StopsAndReturnsToFrameOneWhenAnimateGoesOff() {
    TGIFImage gif;
    UseTestClock(gif);
    QVERIFY(gif.LoadFromData(FourFrames({5, 5, 5, 5}, 0)));
    gif.SetAnimate(true);
    Tick(gif);
    Tick(gif);
    Tick(gif);
    // The first tick only re-arms, so three ticks reach frame 3.
    QCOMPARE(ShownColourIndex(gif), 3);
    gif.SetAnimate(false);
    QVERIFY(gif.AnimationTimer() == nullptr);
    QCOMPARE(gif.CurrentFrame(), 1);
    QCOMPARE(ShownColourIndex(gif), 1);
    gif.grab();  // painting does not start it again
    QVERIFY(gif.AnimationTimer() == nullptr);
  }

  void SpeedChangeWhileRunningTicksAtOnce() {
    TGIFImage gif;
    UseTestClock(gif);
    QVERIFY(gif.LoadFromData(FourFrames({10, 10, 10, 10}, 0)));
    gif.SetAnimate(true);
    Tick(gif);
    gif.SetSpeed(400);
    // The new speed does not wait out the old interval: the timer is re-armed at 1 ms so that the
    // next tick comes at once.
    QCOMPARE(int(gif.AnimationTimer()->Interval()), 1);
    // That tick arms the next frame at 100 ms × 100 / 400 = 25 ms.
    QCOMPARE(Tick(gif).interval, 25);
  }

  void SingleFrameNeverAnimates() {
    TGIFImage gif;
    QVERIFY(gif.LoadFromData(TGIFBuilder(2, 2, {kRed, kGreen}).Image(0, 0, 2, 2, {1, 1, 1, 1}).Bytes()));
    // A single image is not animated, so SetAnimate(true) makes no timer.
    QVERIFY(!gif.IsAnimated());
    gif.SetAnimate(true);
    QVERIFY(gif.AnimationTimer() == nullptr);
  }

  void CurrentFrameSetterShowsTheFrameAndIgnoresOthers() {
    TGIFImage gif;
    QVERIFY(gif.LoadFromData(FourFrames({5, 5, 5, 5}, 0)));
    int changing = 0, changed = 0;
    gif.OnChanging = [&](TGIFImage&) { ++changing; };
    gif.OnChange = [&](TGIFImage&) { ++changed; };
    // 0 and 5 lie outside frames 1 to 4, -1 is negative, and 1 is already shown; none of them
    // fires OnChanging.
    for (int bad : {0, 5, -1, 1}) gif.SetCurrentFrame(bad);
    QCOMPARE(changing, 0);
    QCOMPARE(gif.CurrentFrame(), 1);
    gif.SetCurrentFrame(3);
    QCOMPARE(gif.CurrentFrame(), 3);
    QCOMPARE(ShownColourIndex(gif), 3);
    QCOMPARE(changing, 1);
    QCOMPARE(changed, 1);
  }

  void LoadingKeepsOrClearsThePicture() {
    TGIFImage gif;
    QVERIFY(gif.LoadFromData(TGIFBuilder(6, 5, {kRed, kGreen}).Image(1, 1, 3, 2, std::vector<std::uint8_t>(6, 1)).Bytes()));
    QCOMPARE(gif.ImageWidth(), 6);
    // The first frame's bitmap has the image's 3 x 2 size, not the 6 x 5 size of the screen.
    QCOMPARE(gif.FirstFrameBitmap().size(), QSize(3, 2));
    QCOMPARE(gif.Version(), gvGIF89a);
    QVERIFY(!gif.LoadFromFile("/nonexistent/file.gif"));
    QCOMPARE(gif.ImageWidth(), 6);  // a missing file changes nothing
    // Unlike a missing file, data that fails to parse clears what was loaded.
    QVERIFY(!gif.LoadFromData({'G', 'I', 'X'}));
    QVERIFY(gif.Empty());
    QVERIFY(gif.FirstFrameBitmap().isNull());
    TGIFImage other;
    QVERIFY(other.LoadFromData(FourFrames({1, 1, 1, 1}, 0)));
    // Assign copies the other image's frames; Assign(nullptr) empties this one.
    gif.Assign(&other);
    QCOMPARE(gif.FrameCount(), 4);
    gif.Assign(nullptr);
    QVERIFY(gif.Empty());
    bool cancelled = false;
    gif.OnProgress = [&](TGIFImage&, int done, int total, int percent, bool& keepOn) {
      QVERIFY(done <= total);
      // percent is done / total rounded to the nearest whole number; clearing keepOn once it
      // passes 50 cancels the load, which then fails and leaves the image empty.
      QCOMPARE(percent, int(std::nearbyint(100.0 * done / total)));
      if (percent > 50) {
        keepOn = false;
        cancelled = true;
      }
    };
    QVERIFY(!gif.LoadFromData(FourFrames({1, 1, 1, 1}, 0)));
    QVERIFY(cancelled);
    QVERIFY(gif.Empty());
  }

  void Placement_data() {
    QTest::addColumn<int>("flags");  // 1 Stretch, 2 StretchRatio, 4 StretchBigOnly, 8 Tile, 16 Center
    QTest::addColumn<QSize>("control");
    QTest::addColumn<QList<QRect>>("rects");
    const QSize pic(20, 10);
    Q_UNUSED(pic);
    QTest::newRow("origin") << 0 << QSize(50, 50) << QList<QRect>{QRect(0, 0, 20, 10)};
    // Centring truncates toward zero: (51 - 20) / 2 = 15 and (50 - 10) / 2 = 20; in the 11 x 5
    // control, (11 - 20) / 2 = -4 and (5 - 10) / 2 = -2.
    QTest::newRow("centre") << 16 << QSize(51, 50) << QList<QRect>{QRect(15, 20, 20, 10)};
    QTest::newRow("centre in a smaller control") << 16 << QSize(11, 5) << QList<QRect>{QRect(-4, -2, 20, 10)};
    QTest::newRow("stretch") << 1 << QSize(50, 40) << QList<QRect>{QRect(0, 0, 50, 40)};
    // Ratio scales by the smaller factor: min(100 / 20, 20 / 10) = 2 gives 40 x 20, centred at
    // (100 - 40) / 2 = 30; the tall case centres vertically at (100 - 20) / 2 = 40.
    QTest::newRow("ratio, wide control") << 2 << QSize(100, 20) << QList<QRect>{QRect(30, 0, 40, 20)};
    QTest::newRow("ratio, tall control") << 2 << QSize(40, 100) << QList<QRect>{QRect(0, 40, 40, 20)};
    // 5 is Stretch with StretchBigOnly: a control that holds the picture leaves it at 20 x 10,
    // while one narrower than the picture stretches it to the whole control.
    QTest::newRow("big only, bigger control") << 5 << QSize(50, 40) << QList<QRect>{QRect(0, 0, 20, 10)};
    QTest::newRow("big only, smaller control") << 5 << QSize(10, 40) << QList<QRect>{QRect(0, 0, 10, 40)};
    // Tiles start at each multiple of the picture size inside the control, so the 30 x 15 control
    // gets four, two of them reaching past its edge.
    QTest::newRow("tile") << 8 << QSize(30, 15)
                          << QList<QRect>{QRect(0, 0, 20, 10), QRect(20, 0, 20, 10), QRect(0, 10, 20, 10),
                                          QRect(20, 10, 20, 10)};
  }

  void Placement() {
    QFETCH(int, flags);
    QFETCH(QSize, control);
    QFETCH(QList<QRect>, rects);
    TGIFImage gif;
    QVERIFY(gif.LoadFromData(TGIFBuilder(20, 10, {kRed, kGreen}).Image(0, 0, 20, 10, std::vector<std::uint8_t>(200, 1)).Bytes()));
    gif.SetStretch(flags & 1);
    gif.SetStretchRatio(flags & 2);
    gif.SetStretchBigOnly(flags & 4);
    gif.SetTile(flags & 8);
    gif.SetCenter(flags & 16);
    gif.resize(control);
    QList<QRect> got;
    // TGIFRect gives edges; they are turned into QRects so the list compares with the expected
    // one.
    for (const TGIFRect& r : gif.PictureRects()) got.push_back(QRect(r.Left, r.Top, r.Width(), r.Height()));
    QCOMPARE(got, rects);
  }

  void TransparentPartsShowWhatLiesBehind() {
    QWidget parent;
    parent.resize(4, 2);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(10, 20, 30));
    parent.setPalette(pal);
    auto* gif = new TGIFImage(&parent);
    // A 2x1 frame on a 3x1 screen: pixel 0 transparent, pixel 1 green, pixel 2 outside.
    QVERIFY(gif->LoadFromData(TGIFBuilder(3, 1, {kRed, kGreen}).Control(0, 0, true, 0).Image(0, 0, 2, 1, {0, 1}).Bytes()));
    gif->setGeometry(0, 0, 4, 2);
    // With a transparent index, the picture does not cover the control, so the parent's window
    // colour must show through.
    QVERIFY(!gif->CoversControl());
    const QImage shot = parent.grab().toImage();
    QCOMPARE(shot.pixelColor(0, 0), QColor(10, 20, 30));
    QCOMPARE(shot.pixelColor(1, 0), QColor(0, 255, 0));
    // Pixel 2 lies inside the 3 x 1 screen but outside the 2 x 1 frame, and the parent shows there
    // too.
    QCOMPARE(shot.pixelColor(2, 0), QColor(10, 20, 30));
    QCOMPARE(shot.pixelColor(3, 1), QColor(10, 20, 30));  // beyond the picture
  }

  void OpaqueFramesPaintBlackOutsideAndStretchWithoutSmoothing() {
    TGIFImage gif;
    QVERIFY(gif.LoadFromData(TGIFBuilder(2, 1, {kRed, kGreen}).Image(0, 0, 1, 1, {1}).Bytes()));
    // Stretching the 2 x 1 screen to 4 x 2 doubles each pixel: the green frame pixel fills x 0 to
    // 1, and the screen pixel outside the frame fills x 2 to 3 in black.
    gif.resize(4, 2);
    gif.SetStretch(true);
    QVERIFY(gif.CoversControl());
    // An opaque picture that covers the control lets the widget skip the background fill.
    QVERIFY(gif.testAttribute(Qt::WA_OpaquePaintEvent));
    const QImage shot = gif.grab().toImage();
    QCOMPARE(shot.pixelColor(0, 0), QColor(0, 255, 0));
    // (1, 1) is fully green rather than blended with the black beside it, which shows the stretch
    // does not smooth.
    QCOMPARE(shot.pixelColor(1, 1), QColor(0, 255, 0));
    QCOMPARE(shot.pixelColor(2, 0), QColor(0, 0, 0));
    QCOMPARE(shot.pixelColor(3, 1), QColor(0, 0, 0));
  }

  void ThreadedTimerDeliversTicksOnTheUserInterfaceThread() {
    TTimerEx timer;
    int ticks = 0;
    bool onUiThread = true;
    // A 2 ms interval, a handler and Threaded on make the timer run; the handler must still run on
    // the application's thread.
    timer.SetInterval(2);
    timer.SetThreaded(true);
    timer.SetOnTimer([&] {
      ++ticks;
      onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
    });
    QVERIFY(timer.Running());
    // QTRY processes events while it waits, and delivery to the user interface thread needs that.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 5000);
    timer.SetEnabled(false);
    QVERIFY(!timer.Running());
    QVERIFY(onUiThread);
    // Nothing runs without an interval or a handler.
    TTimerEx idle;
    // Interval 0 keeps the timer stopped even though a handler is set.
    idle.SetInterval(0);
    idle.SetOnTimer([] {});
    QVERIFY(!idle.Running());
  }

  // The composed frames of the peterdn suite, against its PNG frames.
  void CorpusComposedFramesMatchTheSuite() {
    const auto corpus = CorpusDir();
    if (corpus.empty()) QSKIP("conformance corpus not found");
    const auto dir = corpus / "gif" / "peterdn-gif-test-suite";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      // Only .gif files are loaded; the frames folder holds the expected PNGs.
      if (entry.path().extension() != ".gif") continue;
      const std::string stem = entry.path().stem().string();
      TGIFImage gif;
      QVERIFY2(gif.LoadFromFile(entry.path().string()), stem.c_str());
      for (int frame = 1; frame <= gif.FrameCount(); ++frame) {
        // Frame 1 is on show after loading, so only the later frames are selected.
        if (frame > 1) gif.SetCurrentFrame(frame);
        // Expected frames are named stem-N.png, counting from 0; a file with a single frame has
        // just stem.png.
        auto png = dir / "frames" / (stem + "-" + std::to_string(frame - 1) + ".png");
        if (gif.FrameCount() == 1) png = dir / "frames" / (stem + ".png");
        QImage want(QString::fromStdString(png.string()));
        QVERIFY2(!want.isNull(), png.string().c_str());
        // ARGB32 makes pixel() return alpha, which tells transparent pixels apart.
        want = want.convertToFormat(QImage::Format_ARGB32);
        // The suite clips frames to the screen; the display enlarges its picture to
        // cover them, so the screen part is compared.
        QCOMPARE(gif.Movie().ScreenWidth(), want.width());
        QCOMPARE(gif.Movie().ScreenHeight(), want.height());
        int wrong = 0;
        for (int y = 0; y < want.height(); ++y) {
          for (int x = 0; x < want.width(); ++x) {
            const QRgb w = want.pixel(x, y);
            const std::uint32_t got = gif.Movie().ComposedPixel(x, y);
            // A pixel with alpha 0 is expected as kGIFTransparent; any other pixel is expected
            // opaque with its RGB.
            const std::uint32_t expect = qAlpha(w) == 0 ? kGIFTransparent : (0xFF000000u | (w & 0xFFFFFF));
            // When frame 1 is not marked transparent, the composed pixel is forced opaque before
            // the comparison, so only a transparent image is held to kGIFTransparent.
            const std::uint32_t gotShown = gif.Movie().Frame(1).Transparent ? got : (got | 0xFF000000u);
            if (gotShown != expect) ++wrong;
          }
        }
        QVERIFY2(wrong == 0, (stem + " frame " + std::to_string(frame) + ": " + std::to_string(wrong)).c_str());
        ++compared;
      }
    }
    // The lower bound keeps an empty or misplaced folder from passing with no comparisons.
    QVERIFY(compared >= 40);
  }
};

QTEST_MAIN(GIFImageTest)
#include "gif_image_test.moc"
