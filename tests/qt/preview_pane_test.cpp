// The preview pane of the main window: which control shows a file, the status texts,
// own size against fitted, Auto Zoom and the zoom keys, failures, the deferred show,
// videos through a fake player, Next/Previous, the slide show, the window's keys and the
// background colour.
#include <QLineEdit>
#include <QScreen>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstring>
#include <memory>

#include "browser/browser_texts.h"
#include "browser/full_screen_view.h"
#include "browser/main_window.h"
#include "browser/picture_preloader.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/view/zoom_steps.h"
#include "imaging/widgets/gif_image.h"
#include "imaging/widgets/pg_image.h"
#include "platform/color_dialog.h"
#include "platform/message_box.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "qt_test_support.h"
#include "tests/imaging/gif_test_util.h"
#include "tests/imaging/tiff_test_builder.h"
#include "tests/support/icon_test_builder.h"
#include "ui/file_list_view.h"
#include "ui/folder_tree.h"
#include "ui/led.h"
#include "ui/picture_control.h"
#include "ui/status_bar.h"
#include "ui/up_down.h"
#include "ui/video_player.h"

using namespace lumora;
using namespace lumora::browser;

namespace {

void WriteBytes(const QString& path, const std::vector<std::uint8_t>& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// A 24-bit picture of one colour, written by the library's writer for the extension.
void WritePicture(const QString& path, int width, int height, TColor color = 0x3366CC) {
  TPixelGraphic image;
  image.Allocate(width, height, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.SetRGBPixel(x, y, color);
  image.SaveToFile(QFile::encodeName(path).toStdString());
}

std::vector<std::uint8_t> TwoFrameGif(int width, int height) {
  std::vector<std::uint8_t> indices(size_t(width) * size_t(height), 1);
  test::TGIFBuilder gif(width, height, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
  gif.Loop(0).Control(0, 10).Image(0, 0, width, height, indices);
  std::fill(indices.begin(), indices.end(), 2);
  gif.Control(0, 10).Image(0, 0, width, height, indices);
  return gif.Bytes();
}

// A player that knows every file's frame size at once, after the event loop turns, as
// the media back end does.
class TFakeVideoPlayer : public ui::TVideoPlayer {
 public:
  static inline QSize frameSize{640, 480};
  static inline bool available = true;

  using TVideoPlayer::TVideoPlayer;
  bool Available() const override { return available; }
  void SetFileName(const QString& path) override {
    path_ = path;
    QTimer::singleShot(0, this, [this] { emit FrameSizeKnown(frameSize); });
  }
  QString FileName() const override { return path_; }
  QSize FrameSize() const override { return frameSize; }
  void SetActive(bool on) override { active_ = on; }
  bool Active() const override { return active_; }

 private:
  QString path_;
  bool active_ = false;
};

// Counts the key presses a widget receives.
class TKeyCounter : public QObject {
 public:
  int presses = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) ++presses;
    return false;
  }
};

// What the image library says when it reads `path` on its own ("" when it reads it).
QString LibraryMessage(const QString& path) {
  try {
    TPixelGraphic picture;
    picture.LoadFromFile(QFile::encodeName(path).toStdString());
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

}  // namespace

class PreviewPaneTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_;
  QString pics_, steps_, single_, empty_, twinA_, twinB_, portrait_;
  std::shared_ptr<platform::TMemorySettingsStore> store_;
  std::shared_ptr<platform::TRecordingMessageBoxes> messages_;

  // The main window on `folder`, its pane at `pane`.
  std::unique_ptr<TForm1> Open(const QString& folder, QSize pane = {600, 400}) {
    store_->Write("Directory", folder);
    auto form = std::make_unique<TForm1>();
    form->show();
    QCoreApplication::processEvents();
    // The pane takes every pixel the window grows by.
    form->resize(form->size() + pane - form->RightMain->size());
    QCoreApplication::processEvents();
    return form;
  }
  static void Select(TForm1& form, const QString& name) {
    const int row = form.SLV1->FindName(name);
    QVERIFY2(row >= 0, qPrintable(name));
    form.SLV1->SelectOnly(row);
    QCoreApplication::processEvents();  // the show runs when the event loop turns
  }
  static QString Shown(const TForm1& form) {
    const QWidget* control = form.ShownControl();
    return control ? control->objectName() : QString();
  }
  static QToolButton* Button(TForm1& form, const char* name) { return form.ToolButton(QString::fromLatin1(name)); }

 private slots:
  void initTestCase() {
    QVERIFY(root_.isValid());
    const QString home = root_.path() + "/home";
    pics_ = home + "/pics";
    steps_ = home + "/steps";
    single_ = home + "/single";
    empty_ = home + "/empty";
    twinA_ = home + "/100CAMERA";
    twinB_ = home + "/101CAMERA";
    portrait_ = home + "/portrait";
    for (const QString& dir : {pics_, steps_, single_, empty_, twinA_, twinB_, portrait_}) QVERIFY(QDir().mkpath(dir));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.path() + "/config"));

    WritePicture(pics_ + "/chart.bmp", 640, 480);
    WritePicture(pics_ + "/small.png", 100, 50);
    WritePicture(pics_ + "/edge.bmp", 592, 392);
    WritePicture(pics_ + "/photo.jpg", 64, 48);
    QVERIFY(QFile::rename(pics_ + "/photo.jpg", pics_ + "/photo.jpeg"));
    WriteBytes(pics_ + "/anim.gif", TwoFrameGif(40, 30));
    WriteBytes(pics_ + "/icon.ico", test::IconFile({{32, 32, 4}}));
    // Colour 1 white: pixel (x, y) has colour (x + y) mod 16 and is masked where
    // (x + 2y) mod 5 is 0, so (1, 0) is white and opaque, (0, 0) masked.
    std::vector<std::uint8_t> whiteIcon = test::IconFile({{32, 32, 4}});
    const size_t colour1 = 6 + 16 + 40 + 4;
    whiteIcon[colour1] = whiteIcon[colour1 + 1] = whiteIcon[colour1 + 2] = 0xFF;
    WriteBytes(pics_ + "/white.ico", whiteIcon);
    WriteBytes(pics_ + "/clip.avi", {'R', 'I', 'F', 'F'});
    QVERIFY(test::MakeFile(pics_ + "/broken.jpg", 3000));
    QVERIFY(test::MakeFile(pics_ + "/broken.gif", 200));
    QVERIFY(test::MakeFile(pics_ + "/drawing.wmf", 100));
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) WritePicture(steps_ + "/" + name, 20, 10);
    WritePicture(single_ + "/only.bmp", 20, 10);
    WritePicture(twinA_ + "/IMG_0001.bmp", 20, 10);
    WritePicture(twinB_ + "/IMG_0001.bmp", 30, 10);
    // Stored 30 x 10 with a red top row; orientation 6 shows it turned a quarter clockwise.
    WriteBytes(portrait_ + "/portrait.tif", test::OrientedTiff(30, 10, 6));
  }

  void init() {
    store_ = std::make_shared<platform::TMemorySettingsStore>();
    platform::SetSettingsStore(store_);
    platform::SetScreenInfo(std::make_shared<platform::TFixedScreenInfo>(24, QList<QRect>{QRect(0, 0, 1280, 800)}));
    messages_ = std::make_shared<platform::TRecordingMessageBoxes>();
    platform::SetMessageBoxes(messages_);
    ui::SetVideoPlayerFactory([](QWidget* parent) { return new TFakeVideoPlayer(parent); });
    TFakeVideoPlayer::frameSize = QSize(640, 480);
    TFakeVideoPlayer::available = true;
  }

  void cleanup() {
    platform::SetSettingsStore(nullptr);
    platform::SetScreenInfo(nullptr);
    platform::SetMessageBoxes(nullptr);
    platform::SetColorAsker(nullptr);
    ui::SetVideoPlayerFactory(nullptr);
  }

  void eachTypeShowsInItsControl_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<QString>("nameText");
    QTest::addColumn<QSize>("size");
    QTest::newRow("large picture is fitted") << "chart.bmp" << "PGImage1" << "901K" << " chart.bmp  (640 x 480)"
                                             << QSize(523, 392);
    QTest::newRow("small picture at its own size")
        << "small.png" << "PGImage1" << "" << " small.png  (100 x 50)" << QSize(100, 50);
    QTest::newRow("8 pixels smaller than the pane") << "edge.bmp" << "PGImage1" << "" << " edge.bmp  (592 x 392)"
                                                    << QSize(592, 392);
    QTest::newRow("jpeg is read by the library")
        << "photo.jpeg" << "PGImage1" << "" << " photo.jpeg  (64 x 48)" << QSize(64, 48);
    QTest::newRow("animated gif") << "anim.gif" << "GIFImage1" << "" << " anim.gif  (40 x 30)" << QSize(40, 30);
    QTest::newRow("icon") << "icon.ico" << "Image1" << "" << " icon.ico  (32 x 32)" << QSize(32, 32);
    QTest::newRow("video") << "clip.avi" << "AVIPlay1" << "1K" << " clip.avi  (640 x 480)" << QSize(145, 109);
  }
  void eachTypeShowsInItsControl() {
    QFETCH(QString, name);
    QFETCH(QString, control);
    QFETCH(QString, sizeText);
    QFETCH(QString, nameText);
    QFETCH(QSize, size);
    auto form = Open(pics_);
    QCOMPARE(form->RightMain->size(), QSize(600, 400));
    if (name.endsWith(".jpeg")) {
      // Not listed by the "*.jpg" mask, but shown when asked for (as a search result is).
      form->ShowFile(pics_ + "/" + name);
      QCoreApplication::processEvents();
    } else {
      Select(*form, name);
    }
    QTRY_COMPARE(Shown(*form), control);  // a video's size arrives later
    QCOMPARE(form->CurrentFile, pics_ + "/" + name);
    QCOMPARE(form->SB1->PanelText(3), nameText);
    if (!sizeText.isEmpty()) QCOMPARE(form->SB1->PanelText(2), sizeText);
    QCOMPARE(form->SB1->PanelText(2), QString::number(QFileInfo(form->CurrentFile).size() / 1024 + 1) + "K");
    const QWidget* shown = form->ShownControl();
    QCOMPARE(shown->geometry(), QRect(QPoint(4, 4), size));
    QVERIFY(!form->ALed1->IsOn());
    QVERIFY(messages_->shown.isEmpty());
    // "Copy to clipboard" follows the selection: there for image types, not for videos.
    if (!name.endsWith(".jpeg")) QCOMPARE(form->Command("Copy1")->isVisible(), name != "clip.avi");
    if (control == "GIFImage1") QVERIFY(form->GIFImage1->Animate());
    if (control == "AVIPlay1") QVERIFY(form->AVIPlay1->Active());
  }

  void aPictureControlShowsThePicture() {
    auto form = Open(pics_);
    Select(*form, "icon.ico");
    const QImage& picture = form->Image1->Picture();
    QCOMPARE(picture.size(), QSize(32, 32));
    // Masked pixels are see-through, so the pane's colour shows there.
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    Select(*form, "chart.bmp");
    QCOMPARE(QString::fromStdString(form->PGImage1->FileName()), pics_ + "/chart.bmp");
    const QImage grab = form->RightMain->grab().toImage();
    QCOMPARE(grab.pixelColor(4 + 523 / 2, 4 + 392 / 2), QColor(0xCC, 0x66, 0x33));  // 0x00BBGGRR
  }

  // The icon's mask decides what shows the pane: white pixels of the icon stay white.
  void anIconShowsThePaneOnlyThroughItsMask() {
    auto form = Open(pics_);
    form->SetPaneColor(QColor(0, 128, 0));
    Select(*form, "white.ico");
    QCOMPARE(Shown(*form), QString("Image1"));
    const QImage& picture = form->Image1->Picture();
    QCOMPARE(picture.pixel(1, 0), qRgba(255, 255, 255, 255));
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    const QImage grab = form->RightMain->grab().toImage();
    const QPoint at = form->Image1->geometry().topLeft();
    QCOMPARE(form->Image1->size(), QSize(32, 32));
    struct TPixel { int x, y; QColor want; };
    for (const TPixel& p : {TPixel{1, 0, Qt::white}, TPixel{0, 0, QColor(0, 128, 0)}, TPixel{0, 1, Qt::white}, TPixel{3, 14, Qt::white},
                            TPixel{5, 0, QColor(0, 128, 0)}, TPixel{2, 0, QColor(2 * 3, 2 * 5, 2 * 7)}})
      QCOMPARE(grab.pixelColor(at + QPoint(p.x, p.y)), p.want);
  }

  void unreadableFilesShowNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("reason");
    QTest::newRow("corrupt jpeg") << "broken.jpg" << QStringList() << LibraryMessage(pics_ + "/broken.jpg");
    QTest::newRow("corrupt gif") << "broken.gif" << QStringList() << texts::kCannotShowFile;
    QTest::newRow("unreadable metafile") << "drawing.wmf" << QStringList{texts::kErrorReadingImageFile}
                                         << texts::kCannotShowFile;
  }
  void unreadableFilesShowNothing() {
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(QString, reason);
    auto form = Open(pics_);
    Select(*form, "chart.bmp");
    QCOMPARE(Shown(*form), QString("PGImage1"));
    Select(*form, name);
    QCOMPARE(Shown(*form), QString());
    QCOMPARE(messages_->shown, messages);
    QVERIFY(!form->ALed1->IsOn());
    // The old picture's name and size do not stay beside the new file's size; the reason
    // of the failure does, beside the name.
    const QString status = form->SB1->PanelText(3);
    QVERIFY2(status.startsWith(" " + name + ": "), qPrintable(status));
    QVERIFY(!reason.isEmpty());
    QCOMPARE(status.mid(name.size() + 3), reason);
  }

  void videosWithoutABackEndAreNotShown() {
    TFakeVideoPlayer::available = false;
    auto form = Open(pics_);
    Select(*form, "clip.avi");
    QCoreApplication::processEvents();
    QCOMPARE(Shown(*form), QString());
    QVERIFY(messages_->shown.isEmpty());
    QVERIFY(!form->ALed1->IsOn());
  }

  void videoSizes_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("autoZoom");
    QTest::addColumn<QSize>("size");
    QTest::newRow("oversize is shrunk") << QSize(640, 480) << false << QSize(145, 109);
    QTest::newRow("oversize with Auto Zoom") << QSize(640, 480) << true << QSize(392, 294);
    QTest::newRow("small at its own size") << QSize(200, 100) << false << QSize(200, 100);
    QTest::newRow("small with Auto Zoom") << QSize(200, 100) << true << QSize(392, 196);
  }
  void videoSizes() {
    QFETCH(QSize, frame);
    QFETCH(bool, autoZoom);
    QFETCH(QSize, size);
    TFakeVideoPlayer::frameSize = frame;
    auto form = Open(pics_, QSize(400, 300));
    Button(*form, "AutoZoom")->setChecked(autoZoom);
    Select(*form, "clip.avi");
    QTRY_COMPARE(Shown(*form), QString("AVIPlay1"));
    QCOMPARE(form->AVIPlay1->size(), size);
  }

  void autoZoomAndTheZoomKeys() {
    auto form = Open(pics_);
    Select(*form, "small.png");
    QCOMPARE(form->PGImage1->size(), QSize(100, 50));
    Button(*form, "AutoZoom")->click();
    QCOMPARE(form->PGImage1->size(), QSize(592, 296));
    Button(*form, "AutoZoom")->click();
    QCoreApplication::processEvents();
    QCOMPARE(form->PGImage1->size(), QSize(100, 50));

    // Keypad plus fits, keypad minus shows the file again; the list gets the keys too.
    TKeyCounter counter;
    form->SLV1->installEventFilter(&counter);
    QTest::keyClick(form->SLV1, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(form->PGImage1->size(), QSize(592, 296));
    QTest::keyClick(form->SLV1, Qt::Key_Minus, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    QCOMPARE(form->PGImage1->size(), QSize(100, 50));
    QCOMPARE(counter.presses, 2);
    // The main keyboard's plus is not the zoom key.
    QTest::keyClick(form->SLV1, Qt::Key_Plus);
    QCOMPARE(form->PGImage1->size(), QSize(100, 50));

    // With Auto Zoom down every picture is fitted as it is shown.
    Button(*form, "AutoZoom")->click();
    Select(*form, "chart.bmp");
    Select(*form, "small.png");
    QCOMPARE(form->PGImage1->size(), QSize(592, 296));
  }

  // Ctrl + wheel over the viewer zooms around the pointer: the viewer takes the pane and
  // the picture point under the pointer stays; the status bar shows the level; "1" is
  // 100 %, "0" fits again, and the next picture is shown as always.
  void wheelZoomInThePaneKeepsThePointUnderThePointer() {
    auto form = Open(pics_);
    Select(*form, "chart.bmp");
    TPGImage* viewer = form->PGImage1;
    QCOMPARE(viewer->size(), QSize(523, 392));
    QCOMPARE(form->SB1->PanelText(4), QString("82%"));
    const QPoint pointer(400, 300);
    const QPointF before = viewer->PictureAt(pointer);
    const QPoint global = viewer->viewport()->mapToGlobal(pointer);
    test::WheelAt(viewer->viewport(), pointer, 2);
    QCOMPARE(viewer->BoxScale(), 1.5);
    QCOMPARE(viewer->geometry(), QRect(4, 4, 592, 392));
    const QPointF after = viewer->PictureAt(viewer->viewport()->mapFromGlobal(global));
    QVERIFY2(qAbs(after.x() - before.x()) * 1.5 <= 1 && qAbs(after.y() - before.y()) * 1.5 <= 1,
             qPrintable(QString("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
    QCOMPARE(form->SB1->PanelText(4), QString("150%"));
    form->resize(form->size() + QSize(100, 50));  // the zoomed viewer follows the pane
    QCoreApplication::processEvents();
    QCOMPARE(viewer->geometry(), QRect(4, 4, 692, 442));
    QCOMPARE(viewer->BoxScale(), 1.5);

    QTest::keyClick(viewer, Qt::Key_1);
    QCOMPARE(viewer->BoxScale(), 1.0);
    QCOMPARE(form->SB1->PanelText(4), QString("100%"));
    QTest::keyClick(viewer, Qt::Key_0);
    QCOMPARE(viewer->Stretch(), sAlwaysKAR);
    QCOMPARE(form->SB1->PanelText(4), QString::fromStdString(ZoomPercentText(viewer->BoxScale())));
    QVERIFY(viewer->width() < 692);

    test::WheelAt(viewer->viewport(), pointer, 1);
    Select(*form, "small.png");
    QCOMPARE(viewer->size(), QSize(100, 50));
    QCOMPARE(viewer->BoxScale(), 1.0);
    QCOMPARE(form->SB1->PanelText(4), QString("100%"));
  }

  // F11 shows the picture alone on a black screen; the arrow keys step the list there,
  // the slide show runs on, and Escape leaves with the main window on the same picture.
  void fullScreenEntersAndLeavesWithTheSamePicture() {
    const QString folder = root_.path() + "/home/full";
    QVERIFY(QDir().mkpath(folder));
    WritePicture(folder + "/1.bmp", 40, 30, 0x0000FF);
    WritePicture(folder + "/2.bmp", 50, 20, 0x00FF00);
    WritePicture(folder + "/10.bmp", 30, 60, 0xFF0000);
    auto form = Open(folder);
    // Names in the order people count them (Preferences: on by default).
    QCOMPARE((QStringList{form->SLV1->NameAt(0), form->SLV1->NameAt(1), form->SLV1->NameAt(2)}),
             (QStringList{"1.bmp", "2.bmp", "10.bmp"}));
    Select(*form, "1.bmp");
    QVERIFY(!FullScreenViewOf(*form));
    QTest::keyClick(form->SLV1, Qt::Key_F11);
    TFullScreenView* full = FullScreenViewOf(*form);
    QVERIFY(full);
    QVERIFY(full->isFullScreen());
    QCOMPARE(full->geometry(), form->screen()->geometry());
    QCOMPARE(full->palette().color(QPalette::Window), QColor(Qt::black));
    const auto shows = [&](const TPGImage& viewer, int width, int height, TColor color) {
      const TPixelGraphic* picture = viewer.PeekPixelGraphic();
      return picture && picture->Width() == width && picture->Height() == height &&
             picture->GetRGBPixel(width / 2, height / 2) == color;
    };
    QVERIFY(shows(*full->Viewer, 40, 30, 0x0000FF));

    QTest::keyClick(full->Viewer, Qt::Key_Right);
    QCoreApplication::processEvents();
    QCOMPARE(form->SLV1->SelectedNames(), QStringList{"2.bmp"});
    QVERIFY(shows(*full->Viewer, 50, 20, 0x00FF00));
    form->Timer1Timer();  // a slide show's step
    QCoreApplication::processEvents();
    QVERIFY(shows(*full->Viewer, 30, 60, 0xFF0000));
    QTest::keyClick(full->Viewer, Qt::Key_Left);
    QCoreApplication::processEvents();
    QVERIFY(shows(*full->Viewer, 50, 20, 0x00FF00));

    QTest::keyClick(full->Viewer, Qt::Key_Escape);
    QVERIFY(!FullScreenViewOf(*form));
    QCOMPARE(form->CurrentFile, folder + "/2.bmp");
    QVERIFY(shows(*form->PGImage1, 50, 20, 0x00FF00));
    // The View menu's item enters again, and F11 there leaves.
    form->Command("FullScreen1")->trigger();
    full = FullScreenViewOf(*form);
    QVERIFY(full && shows(*full->Viewer, 50, 20, 0x00FF00));
    QTest::keyClick(full->Viewer, Qt::Key_F11);
    QVERIFY(!FullScreenViewOf(*form));
  }

  // The pictures around the shown one are read ahead exactly as a show reads them,
  // handed out once, never for a file changed since, and never beyond the budget.
  void preloadedPicturesAreTheFilesPixels() {
    const QString folder = root_.path() + "/home/ahead";
    QVERIFY(QDir().mkpath(folder));
    WritePicture(folder + "/a.bmp", 40, 30, 0x112233);
    WritePicture(folder + "/b.bmp", 50, 20, 0x445566);
    WriteBytes(folder + "/c.jpg", {0xFF, 0xD8, 0xFF});  // truncated: no picture, no harm
    const auto file = [&](const char* name) { return QFile::encodeName(folder + "/" + name).toStdString(); };
    TPicturePreloader preloader;
    preloader.Want({file("c.jpg"), file("a.bmp"), file("b.bmp")}, true);
    preloader.WaitIdle();
    QVERIFY(!preloader.Take(file("c.jpg")));
    std::unique_ptr<TPixelGraphic> ahead = preloader.Take(file("a.bmp"));
    QVERIFY(ahead);
    TPixelGraphic direct;
    direct.LoadFromFile(file("a.bmp"));
    QCOMPARE(ahead->ImageByteSize(), direct.ImageByteSize());
    QCOMPARE(std::memcmp(ahead->ScanLine(29), direct.ScanLine(29), size_t(direct.ImageByteSize())), 0);
    QVERIFY(!preloader.Take(file("a.bmp")));  // handed out once
    // A file changed after its read is read again by the show, not taken from before.
    QTest::qWait(20);
    WritePicture(folder + "/b.bmp", 50, 21, 0x445566);
    QVERIFY(!preloader.Take(file("b.bmp")));
    // Nothing beyond the budget; another folder drops what is held.
    preloader.SetBudget(100);
    preloader.Want({file("a.bmp")}, true);
    preloader.WaitIdle();
    QCOMPARE(preloader.HeldBytes(), 0);
    preloader.SetBudget(TPicturePreloader::kDefaultBudget);
    preloader.Want({file("a.bmp"), file("b.bmp")}, true);
    preloader.WaitIdle();
    QVERIFY(preloader.HeldBytes() > 0);
    preloader.Clear();
    QCOMPARE(preloader.HeldBytes(), 0);
  }

  // Next shows the picture read ahead; a new folder drops it.
  void nextTakesThePictureReadAhead() {
    auto form = Open(steps_);
    Select(*form, "a.bmp");
    form->Preloader().WaitIdle();
    QVERIFY(form->Preloader().HeldBytes() > 0);
    const std::string b = QFile::encodeName(steps_ + "/b.bmp").toStdString();
    form->NextImageButtonClick();
    QCoreApplication::processEvents();
    QCOMPARE(form->CurrentFile, steps_ + "/b.bmp");
    QCOMPARE(QString::fromStdString(form->PGImage1->FileName()), steps_ + "/b.bmp");  // named as if loaded here
    QCOMPARE(form->PGImage1->ImageWidth(), 20);
    QCOMPARE(form->PGImage1->PeekPixelGraphic()->GetRGBPixel(5, 5), TColor(0x3366CC));
    QVERIFY(!form->Preloader().Take(b));  // taken by the show
    form->Preloader().WaitIdle();
    QVERIFY(form->STV1->SelectPath(single_));
    QCOMPARE(form->Preloader().HeldBytes(), 0);
  }

  // In full screen the read-ahead makes the full screen's display copy beside the picture,
  // and Next draws it: the same pixels the screen's own build gives.
  void nextInFullScreenDrawsTheCopyMadeAhead() {
    const QString folder = root_.path() + "/home/large";
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"1.bmp", "2.bmp", "3.bmp"}) WritePicture(folder + "/" + name, 2400, 1800);
    auto form = Open(folder);
    Select(*form, "1.bmp");
    ToggleFullScreen(*form);
    TFullScreenView* full = FullScreenViewOf(*form);
    QVERIFY(full);
    for (int step = 0; step < 2; ++step) {
      form->Preloader().WaitIdle();
      form->NextImageButtonClick();
      QCoreApplication::processEvents();
      full->Viewer->viewport()->grab();
    }
    QCOMPARE(form->CurrentFile, folder + "/3.bmp");
    QCOMPARE(full->Viewer->FileName(), QFile::encodeName(folder + "/3.bmp").toStdString());
    QVERIFY(full->Viewer->PreparedCopiesTaken() >= 1);
    const TPixelGraphic* copy = full->Viewer->PaintCopy();
    QVERIFY(copy);
    QCOMPARE(copy->Width(), full->Viewer->DeviceBoxWidth());
    QCOMPARE(copy->GetRGBPixel(copy->Width() / 2, copy->Height() / 2), TColor(0x3366CC));
    ToggleFullScreen(*form);
  }

  void paneResizeRefits() {
    auto form = Open(pics_);
    Select(*form, "chart.bmp");
    form->resize(form->size() - QSize(200, 100));
    QCoreApplication::processEvents();
    QCOMPARE(form->RightMain->size(), QSize(400, 300));
    QCOMPARE(form->PGImage1->size(), QSize(392, 294));
  }

  void twoQuickShowsBothShowTheLaterPath() {
    auto form = Open(pics_);
    form->ShowFile(pics_ + "/chart.bmp");
    form->ShowFile(pics_ + "/small.png");
    QCOMPARE(Shown(*form), QString());  // nothing has run yet
    QCoreApplication::processEvents();
    QCOMPARE(QString::fromStdString(form->PGImage1->FileName()), pics_ + "/small.png");
    QCOMPARE(form->SB1->PanelText(3), QString(" small.png  (100 x 50)"));
  }

  void sameNameInAnotherFolderIsShown() {
    auto form = Open(twinA_);
    Select(*form, "IMG_0001.bmp");
    QCOMPARE(form->SB1->PanelText(3), QString(" IMG_0001.bmp  (20 x 10)"));
    QVERIFY(form->STV1->SelectPath(twinB_));
    QCOMPARE(form->SLV1->ListedFolder(), twinB_);
    Select(*form, "IMG_0001.bmp");
    QCOMPARE(form->CurrentFile, twinB_ + "/IMG_0001.bmp");
    QCOMPARE(form->SB1->PanelText(3), QString(" IMG_0001.bmp  (30 x 10)"));
    // Choosing the same file again in the same folder does not show it again.
    const qsizetype requests = form->ShowFileRequests.size();
    form->SLV1->clearSelection();
    Select(*form, "IMG_0001.bmp");
    QCOMPARE(form->ShowFileRequests.size(), requests);
  }

  void portraitPhotosShowUprightUnlessPreferencesSayOtherwise() {
    auto form = Open(portrait_);
    Select(*form, "portrait.tif");
    QCOMPARE(form->SB1->PanelText(3), QString(" portrait.tif  (10 x 30)"));
    const TPixelGraphic* shown = form->PGImage1->PeekPixelGraphic();
    QVERIFY(shown);
    QCOMPARE(shown->Width(), 10);
    QCOMPARE(shown->GetRGBPixel(9, 15), RGBColor(255, 0, 0));  // the stored top row is the right edge
    QCOMPARE(shown->GetRGBPixel(0, 15), RGBColor(0, 0, 255));
    QCOMPARE(form->PGImage1->width() * 3, form->PGImage1->height());  // the pane fits the upright shape

    QVERIFY(store_->Write("Show Upright", "0"));
    form->ShowFile(portrait_ + "/portrait.tif");
    QCoreApplication::processEvents();
    QCOMPARE(form->SB1->PanelText(3), QString(" portrait.tif  (30 x 10)"));
    QCOMPARE(form->PGImage1->PeekPixelGraphic()->GetRGBPixel(15, 0), RGBColor(255, 0, 0));
  }

  void nextAndPreviousWrap() {
    auto form = Open(steps_);
    ui::TFileListView* list = form->SLV1;
    // Keyboard focus alone makes no row current, so Next starts at the first file.
    list->setFocus(Qt::TabFocusReason);
    QCOMPARE(list->FocusedRow(), -1);
    form->NextImageButtonClick();
    QCoreApplication::processEvents();
    QCOMPARE(list->SelectedNames(), QStringList{"a.bmp"});
    QCOMPARE(form->CurrentFile, steps_ + "/a.bmp");
    Button(*form, "NextImageButton")->click();
    form->NextImageButtonClick();
    QCoreApplication::processEvents();
    QCOMPARE(list->SelectedNames(), QStringList{"c.bmp"});
    QCOMPARE(form->CurrentFile, steps_ + "/c.bmp");
    form->NextImageButtonClick();
    QCOMPARE(list->SelectedNames(), QStringList{"a.bmp"});
    Button(*form, "PreviousImageButton")->click();
    QCOMPARE(list->SelectedNames(), QStringList{"c.bmp"});
    QCOMPARE(list->FocusedRow(), 2);
    // Without a focused item Previous goes to the last file.
    list->clearSelection();
    list->setCurrentItem(nullptr);
    form->PreviousImageButtonClick();
    QCOMPARE(list->SelectedNames(), QStringList{"c.bmp"});
    // Other selected files stay selected, and then nothing new is shown.
    list->selectAll();
    QCoreApplication::processEvents();
    const QString shown = form->CurrentFile;
    form->PreviousImageButtonClick();
    QCoreApplication::processEvents();
    QCOMPARE(list->SelectedNames(), (QStringList{"a.bmp", "b.bmp"}));
    QCOMPARE(list->FocusedRow(), 1);
    QCOMPARE(form->CurrentFile, shown);
  }

  void nextInAOneFileListDoesNotShowAgain() {
    auto form = Open(single_);
    form->NextImageButtonClick();
    QCoreApplication::processEvents();
    QCOMPARE(form->ShowFileRequests.size(), 1);
    form->NextImageButtonClick();
    QCoreApplication::processEvents();
    QCOMPARE(form->SLV1->SelectedNames(), QStringList{"only.bmp"});
    QCOMPARE(form->ShowFileRequests.size(), 1);
  }

  void emptyListRefusesASlideShow() {
    auto form = Open(empty_);
    QToolButton* button = Button(*form, "LumoraBtn");
    button->click();
    QCOMPARE(messages_->shown, QStringList{texts::kNoFilesForShow});
    QVERIFY(!button->isChecked());
    QVERIFY(!form->Timer1->isActive());
  }

  void slideShowStepsOnItsTimer() {
    auto form = Open(steps_);
    QToolButton* button = Button(*form, "LumoraBtn");
    QMenu* bookmarks = form->menuBar()->findChild<QMenu*>("Bookmarks1");
    QVERIFY(bookmarks);
    button->click();
    QVERIFY(button->isChecked());
    QCoreApplication::processEvents();
    // The first file at once, the next one on each tick.
    QCOMPARE(form->CurrentFile, steps_ + "/a.bmp");
    QCOMPARE(form->ShowFileRequests.size(), 1);
    QVERIFY(form->Timer1->isActive());
    QCOMPARE(form->Timer1->interval(), 4000);
    QVERIFY(!bookmarks->menuAction()->isEnabled());
    form->Timer1Timer();
    QCoreApplication::processEvents();
    QCOMPARE(form->CurrentFile, steps_ + "/b.bmp");
    // The spin arrows change the interval of the running show.
    form->UpDown1->StepUp();
    QCOMPARE(form->Seconds->text(), QString("5"));
    QCOMPARE(form->Timer1->interval(), 5000);
    form->Timer1Timer();
    form->Timer1Timer();
    QCoreApplication::processEvents();
    QCOMPARE(form->CurrentFile, steps_ + "/a.bmp");  // round again after the last file
    button->click();
    QVERIFY(!form->Timer1->isActive());
    QVERIFY(bookmarks->menuAction()->isEnabled());
  }

  void slideShowOverSeveralSelectedFilesStillShows() {
    auto form = Open(steps_);
    form->SLV1->topLevelItem(0)->setSelected(true);
    form->SLV1->topLevelItem(2)->setSelected(true);
    form->SLV1->setCurrentItem(form->SLV1->topLevelItem(2), 0, QItemSelectionModel::NoUpdate);
    QCoreApplication::processEvents();
    Button(*form, "LumoraBtn")->click();
    QCoreApplication::processEvents();
    QCOMPARE(form->SLV1->SelectedNames(), QStringList{"c.bmp"});
    QCOMPARE(form->CurrentFile, steps_ + "/c.bmp");
    form->SLV1->topLevelItem(1)->setSelected(true);  // the user adds one during the show
    form->Timer1Timer();
    QCoreApplication::processEvents();
    QCOMPARE(form->SLV1->SelectedNames(), QStringList{"a.bmp"});
    QCOMPARE(form->CurrentFile, steps_ + "/a.bmp");
  }

  void escapeAndClosingStopTheShow() {
    auto form = Open(steps_);
    Button(*form, "LumoraBtn")->click();
    QVERIFY(form->Timer1->isActive());
    QTest::keyClick(form->SLV1, Qt::Key_Escape);
    QVERIFY(!form->Timer1->isActive());
    QVERIFY(!Button(*form, "LumoraBtn")->isChecked());
    Button(*form, "LumoraBtn")->click();
    form->close();
    QVERIFY(!form->Timer1->isActive());
  }

  void windowKeysActOnceAndReachTheFocusedControl() {
    auto form = Open(steps_);
    QVERIFY(test::MakeFile(steps_ + "/d.bmp", 10));
    TKeyCounter counter;
    form->STV1->installEventFilter(&counter);
    QSignalSpy refreshes(form->Command("Update1"), &QAction::triggered);
    QTest::keyClick(form->STV1, Qt::Key_F5);
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(counter.presses, 1);
    QCOMPARE(form->SLV1->Count(), 4);
    QVERIFY(QFile::remove(steps_ + "/d.bmp"));
    // A key the focused control leaves alone travels to its parents; it still acts once.
    QTest::keyClick(form->Seconds, Qt::Key_F5);
    QCOMPARE(refreshes.size(), 2);
    QCOMPARE(form->SLV1->Count(), 3);
  }

  void backgroundColour() {
    QList<QColor> offered;
    std::optional<QColor> answer = QColor(Qt::red);
    platform::SetColorAsker([&](const QColor& initial, QWidget*) {
      offered << initial;
      return answer;
    });
    auto form = Open(pics_);
    Button(*form, "SetColor")->click();
    QCOMPARE(form->PaneColor(), QColor(Qt::red));
    QCOMPARE(form->PGImage1->PicBoxColor(), QColor(Qt::red));
    QVERIFY(form->ColorChanged);
    answer = std::nullopt;  // cancelled: nothing changes
    form->Command("SetColor1")->trigger();
    QCOMPARE(form->PaneColor(), QColor(Qt::red));
    QCOMPARE(offered, (QList<QColor>{QColor(Qt::black), QColor(Qt::red)}));
    form->close();
    QCOMPARE(store_->Read("BG Color").value_or(""), QString::number(0x0000FF));
  }
};

QTEST_MAIN(PreviewPaneTest)
#include "preview_pane_test.moc"
