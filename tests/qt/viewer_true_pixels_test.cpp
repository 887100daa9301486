// Pictures at their true pixels on a screen with a scale factor: at 100 % one picture
// pixel is one pixel of the screen (no enlargement, no blur), zoomed levels are exact
// multiples, and the main window, its read-ahead and its full screen show them so.
// Runs at the scale factor in QT_SCALE_FACTOR, 1.5 when none is set.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

#include "browser/full_screen_view.h"
#include "browser/main_window.h"
#include "browser/picture_preloader.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "ui/file_list_view.h"
#include "ui/status_bar.h"

using namespace lumora;
using namespace lumora::browser;

namespace {

// Every pixel its own colour: red = 3x, green = 4y, blue = x ^ y.
std::unique_ptr<TPixelGraphic> Gradient(int w, int h) {
  auto image = std::make_unique<TPixelGraphic>();
  image->Allocate(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->SetPixel(x, y, RGBColor((3 * x) & 255, (4 * y) & 255, (x ^ y) & 255));
  return image;
}

QRgb Rgb(TColor c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The viewer's viewport as the screen shows it: one pixel of the image a device pixel.
QImage DevicePixels(TPGImage& viewer) {
  QCoreApplication::processEvents();
  const QPixmap grab = viewer.viewport()->grab();
  return grab.toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the device pixels at the picture box show `picture` magnified `times` exactly:
// the device pixel (x, y) of the box is the picture's pixel (x / times, y / times).
QString ShowsExactly(TPGImage& viewer, const TPixelGraphic& picture, int times) {
  const QImage shown = DevicePixels(viewer);
  const double ratio = viewer.devicePixelRatioF();
  const QRect box = viewer.PicBoxViewportRect();
  const QPoint origin(int(std::lround(box.left() * ratio)), int(std::lround(box.top() * ratio)));
  if (viewer.DeviceBoxWidth() != picture.Width() * times || viewer.DeviceBoxHeight() != picture.Height() * times)
    return QStringLiteral("device box %1 x %2").arg(viewer.DeviceBoxWidth()).arg(viewer.DeviceBoxHeight());
  for (int y = 0; y < viewer.DeviceBoxHeight(); ++y) {
    for (int x = 0; x < viewer.DeviceBoxWidth(); ++x) {
      const QPoint at = origin + QPoint(x, y);
      if (!shown.rect().contains(at)) continue;  // scrolled out
      if (shown.pixel(at) != Rgb(picture.GetRGBPixel(x / times, y / times)))
        return QStringLiteral("device pixel %1, %2 differs").arg(x).arg(y);
    }
  }
  return {};
}

// Whether `shown` holds `picture` pixel for pixel somewhere.
bool HoldsExactly(const QImage& shown, const TPixelGraphic& picture) {
  const QRgb first = Rgb(picture.GetRGBPixel(0, 0));
  for (int top = 0; top + picture.Height() <= shown.height(); ++top) {
    for (int left = 0; left + picture.Width() <= shown.width(); ++left) {
      if (shown.pixel(left, top) != first) continue;
      bool same = true;
      for (int y = 0; y < picture.Height() && same; ++y)
        for (int x = 0; x < picture.Width() && same; ++x)
          same = shown.pixel(left + x, top + y) == Rgb(picture.GetRGBPixel(x, y));
      if (same) return true;
    }
  }
  return false;
}

}  // namespace

class ViewerTruePixelsTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_;
  QString folder_;
  double ratio_ = 1.0;

 private slots:
  void initTestCase() {
    QVERIFY(root_.isValid());
    ratio_ = qApp->devicePixelRatio();
    if (ratio_ == 1.0) QSKIP("the screen has no scale factor (QT_SCALE_FACTOR is 1)");
    const QString home = root_.path() + "/home";
    folder_ = home + "/pictures";
    QVERIFY(QDir().mkpath(folder_));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.path() + "/config"));
    Gradient(90, 60)->SaveToFile(QFile::encodeName(folder_ + "/a.bmp").toStdString());
    Gradient(60, 90)->SaveToFile(QFile::encodeName(folder_ + "/b.bmp").toStdString());
  }

  void init() {
    platform::SetSettingsStore(std::make_shared<platform::TMemorySettingsStore>());
    platform::SetMessageBoxes(std::make_shared<platform::TRecordingMessageBoxes>());
  }

  void cleanup() {
    platform::SetSettingsStore(nullptr);
    platform::SetMessageBoxes(nullptr);
  }

  // At 100 % the picture takes its own pixels of the screen and fewer window pixels;
  // zoomed in, each picture pixel is a square of exactly `times` device pixels.
  void viewerDrawsPicturePixelsAsDevicePixels_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("worker");
    QTest::newRow("100 %") << 1.0 << 1 << false;
    QTest::newRow("200 % through the display copy") << 2.0 << 2 << false;
    QTest::newRow("300 % built by the worker") << 3.0 << 3 << true;
  }
  void viewerDrawsPicturePixelsAsDevicePixels() {
    QFETCH(double, zoom);
    QFETCH(int, times);
    QFETCH(bool, worker);
    TPGImage viewer;
    viewer.SetBorderWidth(0);
    viewer.SetUseThread(worker);
    viewer.resize(400, 300);
    viewer.show();
    const std::unique_ptr<TPixelGraphic> picture = Gradient(90, 60);
    viewer.AssignPixelGraphic(picture.get());
    viewer.SetStretch(sZoomKAR);
    viewer.SetZoomFactor(zoom);
    DevicePixels(viewer);  // the first paint starts the copy's build
    viewer.WaitForPaintCopy();
    QCOMPARE(viewer.PicBoxRect().width(), int(std::ceil(90 / ratio_ - 1e-9)) * times);
    const QString fault = ShowsExactly(viewer, *picture, times);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(viewer.BoxScale(), zoom);
  }

  // A viewer placed at a window pixel that begins inside a device pixel still draws whole
  // picture rows and columns (no row sampled twice, none left out).
  void viewerAtAnOddWindowPixelKeepsEveryRow() {
    QWidget window;
    window.resize(300, 200);
    auto* viewer = new TPGImage(&window);
    viewer->SetBorderWidth(0);
    viewer->SetUseThread(false);
    viewer->SetBounds(5, 7, 200, 150);
    const std::unique_ptr<TPixelGraphic> picture = Gradient(90, 60);
    viewer->AssignPixelGraphic(picture.get());
    window.show();
    QCoreApplication::processEvents();
    QVERIFY(HoldsExactly(window.grab().toImage().convertToFormat(QImage::Format_RGB32), *picture));
  }

  // The main window shows a small picture at 100 % in its own device pixels, also when
  // Next takes it from the read-ahead (which names the file it came from), and so does
  // the full screen.
  void mainWindowShowsTruePixels() {
    platform::SettingsStore().Write(QStringLiteral("Directory"), folder_);
    TForm1 form;
    form.show();
    form.resize(900, 700);
    QCoreApplication::processEvents();
    form.SLV1->SelectOnly(form.SLV1->FindName(QStringLiteral("a.bmp")));
    QCoreApplication::processEvents();
    QCOMPARE(form.SB1->PanelText(4), QString("100%"));
    QCOMPARE(form.PGImage1->size(), QSize(int(std::ceil(90 / ratio_ - 1e-9)), int(std::ceil(60 / ratio_ - 1e-9))));
    QString fault = ShowsExactly(*form.PGImage1, *Gradient(90, 60), 1);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    form.Preloader().WaitIdle();
    QVERIFY(form.Preloader().HeldBytes() > 0);
    form.NextImageButtonClick();
    QCoreApplication::processEvents();
    QCOMPARE(QString::fromStdString(form.PGImage1->FileName()), folder_ + "/b.bmp");
    QCOMPARE(form.SB1->PanelText(4), QString("100%"));
    fault = ShowsExactly(*form.PGImage1, *Gradient(60, 90), 1);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    ToggleFullScreen(form);
    TFullScreenView* full = FullScreenViewOf(form);
    QVERIFY(full);
    QCoreApplication::processEvents();
    fault = ShowsExactly(*full->Viewer, *Gradient(60, 90), 1);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    ToggleFullScreen(form);
  }
};

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "1.5");
  QApplication app(argc, argv);
  ViewerTruePixelsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "viewer_true_pixels_test.moc"
