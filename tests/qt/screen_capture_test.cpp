// The whole-screen grab: the rule that refuses Wayland sessions, null pictures and black
// pictures of a screen that shows something; and, on an X server, a real grab of a window
// with a known pattern. The real grab runs as e2e.screen_capture under xvfb-run; on the
// offscreen platform it is skipped.
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include "platform/screen_capture.h"

using namespace lumora::platform;

namespace {

// Makes an image of the given size filled with one color, in RGB32 unless another format is given.
QImage Filled(int w, int h, QColor color, QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, format);
  image.fill(color);
  return image;
}

// Left half red, right half blue.
struct TPatternWindow : QWidget {
  TPatternWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(0, 0, width() / 2, height(), QColor(255, 0, 0));
    // The right half is the width minus half the width, so an odd width leaves no column
    // unpainted. At width 200, columns 0 to 99 are red and 100 to 199 are blue.
    p.fillRect(width() / 2, 0, width() - width() / 2, height(), QColor(0, 0, 255));
  }
};

}  // namespace

class ScreenCaptureTest : public QObject {
  Q_OBJECT
 private slots:
  // corner and first differ from black by one step in a single channel, at the last and the first
  // pixel, so the check must reach both ends and notice small values. The indexed images are read
  // through their color table, where index 0 is black and index 1 green.
  void allBlackLooksAtEveryPixel_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("black");
    QImage corner = Filled(7, 5, Qt::black);
    corner.setPixel(6, 4, qRgb(0, 0, 1));
    QImage first = Filled(7, 5, Qt::black);
    first.setPixel(0, 0, qRgb(1, 0, 0));
    QImage indexed(4, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(0, 255, 0)});
    indexed.fill(0);
    QImage indexedGreen = indexed.copy();
    indexedGreen.setPixel(2, 1, 1);
    // A null image and fully transparent black both count as all black.
    QTest::newRow("null") << QImage() << true;
    QTest::newRow("black") << Filled(7, 5, Qt::black) << true;
    QTest::newRow("transparent black") << Filled(3, 3, QColor(0, 0, 0, 0), QImage::Format_ARGB32) << true;
    QTest::newRow("last pixel blue") << corner << false;
    QTest::newRow("first pixel red") << first << false;
    QTest::newRow("white") << Filled(2, 2, Qt::white) << false;
    QTest::newRow("indexed black") << indexed << true;
    QTest::newRow("indexed with green") << indexedGreen << false;
  }
  void allBlackLooksAtEveryPixel() {
    QFETCH(QImage, image);
    QFETCH(bool, black);
    QCOMPARE(IsAllBlack(image), black);
  }

  // An empty failure string means the grab is accepted.
  void grabFailureRule_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QImage>("grab");
    QTest::addColumn<bool>("showsContent");
    QTest::addColumn<QString>("failure");
    const QImage black = Filled(8, 6, Qt::black), grey = Filled(8, 6, Qt::gray);
    QTest::newRow("x picture") << "xcb" << grey << true << "";
    // On X, a null picture is a failure, but a black one is refused only when the windows are
    // known to show something.
    QTest::newRow("x null") << "xcb" << QImage() << false << kGrabFailed;
    QTest::newRow("x black, windows show content") << "xcb" << black << true << kGrabBlack;
    QTest::newRow("x black, nothing known") << "xcb" << black << false << "";
    // Any Wayland platform is refused, whatever the picture.
    QTest::newRow("wayland") << "wayland" << grey << true << kGrabWayland;
    QTest::newRow("wayland-egl") << "wayland-egl" << QImage() << false << kGrabWayland;
    QTest::newRow("offscreen picture") << "offscreen" << grey << false << "";
    // The offscreen screen is drawn from our windows' last paint: black is what it shows.
    QTest::newRow("offscreen black, windows show content") << "offscreen" << black << true << "";
    QTest::newRow("minimal black, windows show content") << "minimal" << black << true << "";
  }
  void grabFailureRule() {
    QFETCH(QString, platform);
    QFETCH(QImage, grab);
    QFETCH(bool, showsContent);
    QFETCH(QString, failure);
    QCOMPARE(ScreenGrabFailure(platform, grab, showsContent), failure);
  }

  // With the window at 120,90 and sized 200 by 100, columns 0 to 99 are red and 100 to 199 blue.
  // The pixels at 99 and 100, just either side of the boundary, show whether the grab is shifted
  // by a column.
  void grabOfAnXScreenShowsOurWindow() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      QSKIP("the real screen grab needs an X server (ctest runs it as e2e.screen_capture under xvfb-run)");
    TPatternWindow window;
    window.setGeometry(120, 90, 200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(300);  // let the server draw the window
    const TScreenGrab grab = GrabScreen();
    QCOMPARE(grab.Failure, QString());
    QScreen* screen = QGuiApplication::primaryScreen();
    // The grabbed picture is in device pixels, so its size matches the screen's size times its
    // pixel ratio.
    QCOMPARE(grab.Image.size(), screen->geometry().size() * screen->devicePixelRatio());
    QVERIFY(grab.Depth >= 16);
    const qreal ratio = screen->devicePixelRatio();
    auto at = [&](int x, int y) {
      // Window coordinates are mapped to global ones, made relative to the screen's top-left
      // corner, then scaled into image pixels.
      const QPoint p = window.mapToGlobal(QPoint(x, y)) - screen->geometry().topLeft();
      return QColor(grab.Image.pixel(int(p.x() * ratio), int(p.y() * ratio)));
    };
    QCOMPARE(at(50, 50), QColor(255, 0, 0));
    QCOMPARE(at(150, 50), QColor(0, 0, 255));
    QCOMPARE(at(99, 10), QColor(255, 0, 0));
    QCOMPARE(at(100, 90), QColor(0, 0, 255));
  }
};

// QTEST_MAIN creates the QApplication, whose platform name decides whether the real grab runs or
// is skipped.
QTEST_MAIN(ScreenCaptureTest)
#include "screen_capture_test.moc"
