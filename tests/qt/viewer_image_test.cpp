// The viewer control on the offscreen platform: properties, loading, layout, painting
// probed pixel by pixel, display copies, the paint worker and the mouse.
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <fstream>

#include "imaging/core/exceptions.h"
#include "imaging/widgets/pg_image.h"
#include "imaging/widgets/pg_paint_worker.h"
#include "imaging/widgets/screen_info.h"
#include "qt_test_support.h"

using namespace lumora;

namespace {

// A 24-bit picture whose every pixel has its own colour: red = x, green = y, blue = x ^ y.
std::unique_ptr<TPixelGraphic> Gradient(int w, int h) {
  // Each channel is masked to 8 bits, so colours repeat every 256 columns or rows; pixel (17, 11),
  // for example, is (17, 11, 26), since 17 ^ 11 = 26.
  auto image = std::make_unique<TPixelGraphic>();
  image->Allocate(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->SetPixel(x, y, RGBColor(x & 255, y & 255, (x ^ y) & 255));
  return image;
}

QRgb Rgb(TColor c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Renders the viewport through its own paint path and converts the result to RGB32, so pixels
// compare directly with qRgb values.
QImage Grab(TPGImage& viewer) { return viewer.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Mouse events go straight to the viewport, as the platform delivers them during a drag.
void Mouse(TPGImage& viewer, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
  // The button that changed is always the left one; the buttons held are passed separately, which
  // is why a release passes Qt::NoButton.
  QMouseEvent e(type, QPointF(pos), viewer.viewport()->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                Qt::NoModifier);
  QCoreApplication::sendEvent(viewer.viewport(), &e);
}
void Wheel(TPGImage& viewer, QPoint pos, int notches, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
  test::WheelAt(viewer.viewport(), pos, notches, modifiers);
}

void Press(TPGImage& v, QPoint p) { Mouse(v, QEvent::MouseButtonPress, p, Qt::LeftButton); }
void MoveTo(TPGImage& v, QPoint p) { Mouse(v, QEvent::MouseMove, p, Qt::LeftButton); }
void Release(TPGImage& v, QPoint p) { Mouse(v, QEvent::MouseButtonRelease, p, Qt::NoButton); }

std::string WriteBmp(const QTemporaryDir& dir, const char* name, const TPixelGraphic& image) {
  const std::string path = dir.filePath(name).toStdString();
  const_cast<TPixelGraphic&>(image).SaveToFile(path);
  return path;
}

}  // namespace

class ViewerImageTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after each test and sets the screen depth back to 0, so the depth forced in
  // lowColourScreensReduceTheCopy does not reach later tests.
  void cleanup() { SetScreenDepthForTest(0); }

  void defaults() {
    TPGImage v;
    QCOMPARE(v.width(), 100);
    QCOMPARE(v.height(), 100);
    QCOMPARE(v.ActionMode(), amMoveImage);
    QCOMPARE(v.Stretch(), sNeverKAR);
    QCOMPARE(v.StretchMode(), smFast);
    QCOMPARE(v.Tiling(), tNone);
    QVERIFY(v.UseThread());
    QVERIFY(v.Dither());
    QCOMPARE(int(v.DitherErrorLimit()), 32);
    QVERIFY(v.RGBWeighting());
    QVERIFY(v.ProgressClockVisible());
    QVERIFY(v.Progress5Clocks());
    QVERIFY(v.ShowHourGlass());
    QVERIFY(!v.Selection());
    // The bounds read 0, 0, 1, 1 even with no selection; SelectionColor1 16777215 is white, and
    // SelectionColor2 255 is the (255, 0, 0) that the outline test counts.
    QCOMPARE(v.SelectionBounds(), (TSelectionBounds{0, 0, 1, 1}));
    QCOMPARE(v.SelectionColor1(), TColor(16777215));
    QCOMPARE(v.SelectionColor2(), TColor(255));
    QCOMPARE(v.Palette8BitSys24BitGraphic(), pOptimized252Sys16);
    QCOMPARE(v.Palette8BitSys8BitGraphic(), pOptimized252Sys16);
    // 2147483647 is the largest int, so by default auto-size has no width limit.
    QCOMPARE(v.AutoSizeBounds().MaxWidth, 2147483647);
    QCOMPARE(v.ReadWarningAction(), pgwaOKCancelBox);
    QCOMPARE(v.ZoomFactor(), 1.0);
    QCOMPARE(v.EffectiveScale(), 1.0);
    QVERIFY(v.IsEmpty());
  }

  void failedLoadLeavesTheViewerEmptyAndStillReports() {
    QTemporaryDir dir;
    const std::string good = WriteBmp(dir, "good.bmp", *Gradient(8, 6));
    const std::string bad = dir.filePath("bad.bmp").toStdString();
    std::ofstream(bad) << "not an image at all";
    TPGImage v;
    v.LoadFromFile(good);
    QCOMPARE(v.ImageWidth(), 8);
    QCOMPARE(v.FileName(), good);
    int changes = 0;
    // Counts change reports so that each failed load can be shown to send exactly one.
    v.OnPixelGraphicChange = [&](TPGImage&) { ++changes; };
    // Content that is not a picture and a file that does not exist must both raise, leave the
    // viewer empty with no file name, report one change and leave no override cursor set.
    for (const std::string& name : {bad, dir.filePath("missing.bmp").toStdString()}) {
      changes = 0;
      bool raised = false;
      try {
        v.LoadFromFile(name);
      } catch (const std::exception&) {
        raised = true;
      }
      QVERIFY(raised);
      QVERIFY(v.IsEmpty());
      QVERIFY(v.FileName().empty());
      QCOMPARE(v.ImageWidth(), 0);
      QCOMPARE(changes, 1);
      QVERIFY(!QGuiApplication::overrideCursor());
    }
  }

  void saveEmptyRaises() {
    TPGImage v;
    try {
      v.SaveToFile("/tmp/never-written.bmp");
      QFAIL("no exception");
    } catch (const EPGEmpty& e) {
      QCOMPARE(QString(e.what()), QString("PixelGraphic is empty"));
    }
  }

  void fitLayoutAndZoomEvent() {
    TPGImage v;
    v.SetBounds(0, 0, 204, 204);  // 200 x 200 inside the border
    int zoomEvents = 0;
    v.OnZoomFactorChange = [&](TPGImage&) { ++zoomEvents; };
    v.TakePixelGraphic(Gradient(400, 300));
    v.SetStretch(sAlwaysKAR);
    // 400 x 300 fitted into 200 x 200 with the aspect ratio kept is 200 x 150 at scale 0.5, and
    // that scale change sends one zoom event.
    QCOMPARE(v.PicBoxRect(), QRect(0, 0, 200, 150));
    QCOMPARE(v.EffectiveScale(), 0.5);
    QCOMPARE(zoomEvents, 1);
    v.SetZoomFactor(3.0);  // ignored by this rule
    QCOMPARE(zoomEvents, 1);
    // The zoom factor set under the fitting rule was kept, so zoom mode gives 400 x 300 times 3 =
    // 1200 x 900 and a second event.
    v.SetStretch(sZoomKAR);
    QCOMPARE(v.PicBoxRect(), QRect(0, 0, 1200, 900));
    QCOMPARE(zoomEvents, 2);
    QCOMPARE(v.ZoomFactor(), 3.0);
  }

  // Ctrl + wheel steps the zoom around the pointer: the picture point under it stays
  // under it (to the rounding of one screen pixel), wherever the view was scrolled.
  void wheelZoomKeepsThePointUnderThePointer_data() {
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<int>("notches");
    QTest::addColumn<double>("zoom");
    // Starting from 1/3, the zoom steps run 1/4, 1/3, 1/2, 2/3, 1: one notch in gives 1/2, two
    // give 2/3, three give 1, and one notch out gives 1/4.
    QTest::newRow("in, top left part") << QPoint(30, 40) << 1 << 0.5;
    QTest::newRow("in twice, middle") << QPoint(100, 75) << 2 << 2.0 / 3;
    QTest::newRow("in three, bottom right") << QPoint(170, 120) << 3 << 1.0;
    QTest::newRow("out") << QPoint(120, 60) << -1 << 1.0 / 4;
  }
  void wheelZoomKeepsThePointUnderThePointer() {
    QFETCH(QPoint, pointer);
    QFETCH(int, notches);
    QFETCH(double, zoom);
    TPGImage v;
    v.SetBorderWidth(0);
    v.SetBounds(0, 0, 200, 150);
    v.SetUserZoom(true);
    v.TakePixelGraphic(Gradient(1200, 900));
    // 1200 pixels across a 200-pixel-wide window fit at 1/6.
    v.SetStretch(sAlwaysKAR);  // fitted: 1/6
    v.show();
    QCOMPARE(v.BoxScale(), 1.0 / 6);
    // At 1/3 the box is 400 x 300, larger than the 200 x 150 window, so the view can sit scrolled
    // away from the origin.
    v.ZoomAt(1.0 / 3, {600, 450}, {100, 75});  // start scrolled, not at the origin
    const QPointF before = v.PictureAt(pointer);
    Wheel(v, pointer, notches);
    // A wheel zoom switches the stretch rule to sZoomKAR.
    QCOMPARE(v.Stretch(), sZoomKAR);
    QCOMPARE(v.BoxScale(), zoom);
    const QPointF after = v.PictureAt(pointer);
    // The drift in picture pixels times the new zoom is the drift in screen pixels, which may be
    // at most one.
    QVERIFY2(qAbs(after.x() - before.x()) * zoom <= 1 && qAbs(after.y() - before.y()) * zoom <= 1,
             qPrintable(QString("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
    // A wheel without Ctrl scrolls, as before.
    const double scale = v.BoxScale();
    Wheel(v, pointer, -1, Qt::NoModifier);
    QCOMPARE(v.BoxScale(), scale);
  }

  void zoomKeysAndTheWindowsOwnZoom() {
    TPGImage v;
    v.SetBorderWidth(0);
    v.SetBounds(0, 0, 200, 150);
    v.TakePixelGraphic(Gradient(400, 300));
    v.SetStretch(sShrinkKAR);
    v.show();
    QTest::keyClick(&v, Qt::Key_1);
    QCOMPARE(v.BoxScale(), 0.5);  // off as constructed: the keys do nothing
    v.SetUserZoom(true);
    QTest::keyClick(&v, Qt::Key_1);
    QCOMPARE(v.BoxScale(), 1.0);
    // The steps around 1 run 2/3, 1, 1.5: plus from 1 gives 1.5, and two minuses from 1.5 give 1
    // and then 2/3.
    QTest::keyClick(&v, Qt::Key_Plus);
    QCOMPARE(v.BoxScale(), 1.5);
    QTest::keyClick(&v, Qt::Key_Minus);
    QTest::keyClick(&v, Qt::Key_Minus);
    QCOMPARE(v.BoxScale(), 2.0 / 3);
    QTest::keyClick(&v, Qt::Key_Plus, Qt::KeypadModifier);  // the keypad's plus stays the window's
    QCOMPARE(v.BoxScale(), 2.0 / 3);
    // 0 returns to the stretch rule in force before zooming, here the shrink fit at 0.5.
    QTest::keyClick(&v, Qt::Key_0);
    QCOMPARE(v.Stretch(), sShrinkKAR);
    QCOMPARE(v.BoxScale(), 0.5);
    // A window that zooms its own way gets the level and the point instead.
    QList<double> asked;
    v.OnUserZoom = [&](TPGImage&, double zoom, QPoint) { asked << zoom; };
    QTest::keyClick(&v, Qt::Key_Plus);
    QTest::keyClick(&v, Qt::Key_0);
    Wheel(v, {10, 10}, -1);
    // With OnUserZoom set, the viewer only reports: plus from the fitted 0.5 asks for 2/3, the 0
    // key asks for 0.0 and one wheel notch out asks for 1/3, while its own scale stays 0.5.
    QCOMPARE(asked, (QList<double>{2.0 / 3, 0.0, 1.0 / 3}));
    QCOMPARE(v.BoxScale(), 0.5);
  }

  void centreScrollsToTheMiddle() {
    TPGImage v;
    v.SetBounds(0, 0, 204, 204);
    v.TakePixelGraphic(Gradient(1000, 800));
    v.SetCenter(true);
    v.show();
    // The 1000 x 800 picture overflows both ways, so both bars show; the test takes the horizontal
    // bar's height to equal VerticalWidth.
    const int bar = v.ScrollBarExtents().VerticalWidth;
    QCOMPARE(v.viewport()->width(), 200 - bar);
    QCOMPARE(v.viewport()->height(), 200 - bar);
    // Centring sets the scroll position to half the overflow; with a bar 16 pixels wide, for
    // example, (1000 - 184) / 2 = 408.
    QCOMPARE(v.horizontalScrollBar()->value(), (1000 - (200 - bar)) / 2);
    QCOMPARE(v.verticalScrollBar()->value(), (800 - (200 - bar)) / 2);
    // A small picture is centred in the frame instead.
    v.TakePixelGraphic(Gradient(50, 20));
    // (200 - 50) / 2 = 75 and (200 - 20) / 2 = 90 inside the 200 x 200 area.
    QCOMPARE(v.PicBoxRect(), QRect(75, 90, 50, 20));
  }

  void autoSizeFollowsThePicture() {
    TPGImage v;
    int w = -1, h = -1;
    v.OnNewAutoSize = [&](TPGImage&, int aw, int ah) { w = aw, h = ah; };
    v.TakePixelGraphic(Gradient(60, 40));
    // The reported size is the picture plus the border, 2 on each side, as the 204 x 204 bounds
    // giving 200 x 200 elsewhere show: 60 + 4 = 64 and 40 + 4 = 44.
    QCOMPARE(w, 64);
    QCOMPARE(h, 44);
    QCOMPARE(v.width(), 100);  // AutoSize is off
    v.SetAutoSize(true);
    QCOMPARE(v.width(), 64);
    QCOMPARE(v.height(), 44);
  }

  void paintsThePictureUpright() {
    TPGImage v;
    v.SetBounds(0, 0, 104, 104);
    v.TakePixelGraphic(Gradient(30, 20));
    v.show();
    const QImage shot = Grab(v);
    // Corners and one inner pixel of the 30 x 20 picture at the top left must match the source, so
    // nothing is flipped.
    for (QPoint p : {QPoint(0, 0), QPoint(29, 0), QPoint(0, 19), QPoint(17, 11)})
      QCOMPARE(shot.pixel(p), Rgb(v.PeekPixelGraphic()->GetPixel(p.x(), p.y())));
    // (50, 50) lies outside the picture and shows the viewer's background Color.
    QCOMPARE(shot.pixel(50, 50), v.Color().rgb());
  }

  void flipsAndMirroredTiles() {
    TPGImage v;
    v.SetBounds(0, 0, 104, 104);
    v.TakePixelGraphic(Gradient(30, 20));
    // (100 - 30) / 2 = 35 and (100 - 20) / 2 = 40.
    v.SetCenter(true);  // box at (35, 40)
    v.show();
    const TPixelGraphic& img = *v.PeekPixelGraphic();
    v.SetFlipHorizontal(true);
    QImage shot = Grab(v);
    // Flipped left to right, the box's top-left pixel shows source (29, 0), and its bottom-right
    // pixel (64, 59) shows (0, 19).
    QCOMPARE(shot.pixel(35, 40), Rgb(img.GetPixel(29, 0)));
    QCOMPARE(shot.pixel(35 + 29, 40 + 19), Rgb(img.GetPixel(0, 19)));
    v.SetFlipHorizontal(false);
    v.SetTiling(tMirror);
    shot = Grab(v);
    QCOMPARE(shot.pixel(35, 40), Rgb(img.GetPixel(0, 0)));
    // Column 1 is mirrored left-right, row -1 top-bottom, tile (-1, -1) both ways.
    QCOMPARE(shot.pixel(65, 40), Rgb(img.GetPixel(29, 0)));
    QCOMPARE(shot.pixel(35, 39), Rgb(img.GetPixel(0, 0)));
    // Tile row -1 spans y 10 to 39 mirrored, so y 39 shows row 0 and y 20 shows row 19; tile
    // column -1 spans x 5 to 34, so x 5 shows column 29.
    QCOMPARE(shot.pixel(35, 20), Rgb(img.GetPixel(0, 19)));
    QCOMPARE(shot.pixel(34, 39), Rgb(img.GetPixel(0, 0)));
    QCOMPARE(shot.pixel(5, 20), Rgb(img.GetPixel(29, 19)));
    v.SetTiling(tRepeat);
    shot = Grab(v);
    // Repeated tiles are not mirrored: x 65 starts again at column 0, and (34, 39) is the previous
    // tile's bottom-right pixel (29, 19).
    QCOMPARE(shot.pixel(65, 40), Rgb(img.GetPixel(0, 0)));
    QCOMPARE(shot.pixel(34, 39), Rgb(img.GetPixel(29, 19)));
  }

  void resampledCopyIsBuiltAtTheBoxSize() {
    TPGImage v;
    v.SetBounds(0, 0, 104, 104);
    // Without the worker the copy is built during the paint, so it exists right after Grab.
    v.SetUseThread(false);
    v.SetStretchMode(smPrecise);
    v.SetStretch(sAlwaysKAR);
    v.TakePixelGraphic(Gradient(400, 200));
    v.show();
    Grab(v);
    QVERIFY(v.PaintCopy());
    // 400 x 200 fitted into 100 x 100 with the aspect ratio kept is 100 x 50.
    QCOMPARE(v.PaintCopy()->Width(), 100);
    QCOMPARE(v.PaintCopy()->Height(), 50);
    QCOMPARE(v.PaintCopy()->BitCount(), 24);
  }

  // A display copy made ahead (on a worker, beside a picture read ahead) is drawn in place
  // of the viewer's first build when the jobs agree, and holds the pixels that build gives;
  // one made for another box, or for a picture changed since, is dropped and built anew.
  void copyMadeAheadServesTheFirstBuild_data() {
    QTest::addColumn<int>("boxShrink");
    QTest::addColumn<bool>("changedInPlace");
    QTest::addColumn<bool>("taken");
    QTest::newRow("same job") << 0 << false << true;
    QTest::newRow("another box") << 10 << false << false;
    QTest::newRow("picture changed since") << 0 << true << false;
  }
  void copyMadeAheadServesTheFirstBuild() {
    QFETCH(int, boxShrink);
    QFETCH(bool, changedInPlace);
    QFETCH(bool, taken);
    // Both viewers get the same settings, so the reference viewer's box is the one a prepared copy
    // must match: 300 x 200 in 150 x 150 is 150 x 100.
    const auto setUp = [](TPGImage& v) {
      v.SetBounds(0, 0, 150, 150);
      v.SetBorderWidth(0);
      v.SetUseThread(false);
      v.SetStretchMode(smPrecise);
      v.SetStretch(sAlwaysKAR);
    };
    TPGImage own;
    setUp(own);
    own.TakePixelGraphic(Gradient(300, 200));
    own.show();
    Grab(own);
    QVERIFY(own.PaintCopy());
    TPGImage v;
    setUp(v);
    const std::unique_ptr<TPixelGraphic> picture = Gradient(300, 200);
    // The copy is made outside the viewer for the reference box, shrunk by boxShrink in the
    // "another box" row.
    TPreparedCopy prepared = PrepareDisplayCopy(v.DisplayCopyPlan(), *picture, own.DeviceBoxWidth() - boxShrink,
                                                own.DeviceBoxHeight() - boxShrink);
    QVERIFY(prepared.Copy);
    const TPixelGraphic* made = prepared.Copy.get();
    v.TakeLoadedPicture(Gradient(300, 200), "/pictures/ahead.bmp", std::move(prepared));
    // Changing a pixel after handing the picture over makes the prepared copy stale.
    if (changedInPlace) v.PixelGraphic()->SetPixel(0, 0, 0xFFFFFF);
    v.show();
    Grab(v);
    QCOMPARE(v.FileName(), std::string("/pictures/ahead.bmp"));
    QCOMPARE(v.PreparedCopiesTaken(), taken ? 1 : 0);
    if (taken) QCOMPARE(v.PaintCopy(), made);  // (a dropped one's address may come back)
    const TPixelGraphic* copy = v.PaintCopy();
    QVERIFY(copy);
    QCOMPARE(copy->Width(), own.PaintCopy()->Width());
    QCOMPARE(copy->Height(), own.PaintCopy()->Height());
    if (changedInPlace) return;  // its own build shows the change
    // Each row of the copy is compared byte for byte with the reference build, 3 bytes per 24-bit
    // pixel.
    for (int y = 0; y < copy->Height(); ++y)
      QCOMPARE(std::memcmp(copy->ScanLine(y), own.PaintCopy()->ScanLine(y), size_t(copy->Width()) * 3), 0);
  }

  void zoomedCopyHoldsOnlyTheVisiblePartWithIdenticalPixels() {
    TPGImage v;
    v.SetBounds(0, 0, 404, 304);
    v.SetUseThread(false);
    v.SetStretchMode(smPrecise);
    v.SetStretch(sZoomKAR);
    v.SetZoomFactor(8.0);
    v.TakePixelGraphic(Gradient(300, 200));  // box 2400 x 1600
    v.horizontalScrollBar()->setValue(1000);
    v.verticalScrollBar()->setValue(700);
    v.show();
    Grab(v);
    const TPixelGraphic* copy = v.PaintCopy();
    QVERIFY(copy);
    const TViewRect region = v.PaintCopyRegion();
    // Only a part around the visible area is built: the region is smaller than the box, yet it
    // spans the whole viewport width from scroll position 1000.
    QVERIFY(region.Width() < 2400 && region.Height() < 1600);
    QCOMPARE(copy->Width(), region.Width());
    QVERIFY(region.Left <= 1000 && region.Right >= 1000 + v.viewport()->width());
    // The same pixels as the copy of the whole box.
    TPaintCopyJob job;
    // A whole-box build with the viewer's settings (resampled, format number 3, precise) is the
    // reference; sampled every 7th row and 5th column, the part must match it at the part's
    // offset.
    job.Source = v.PeekPixelGraphic();
    job.Decision.Resample = true;
    job.Decision.CopyBitCountNum = 3;
    job.BoxWidth = 2400;
    job.BoxHeight = 1600;
    job.Region = {0, 0, 2400, 1600};
    job.StretchMode = smPrecise;
    const auto full = BuildPaintCopy(job);
    for (int y = 0; y < copy->Height(); y += 7)
      for (int x = 0; x < copy->Width(); x += 5)
        QCOMPARE(copy->GetPixel(x, y), full->GetPixel(region.Left + x, region.Top + y));
    // Scrolling far away builds a new part.
    v.horizontalScrollBar()->setValue(0);
    v.verticalScrollBar()->setValue(0);
    Grab(v);
    QCOMPARE(v.PaintCopyRegion().Left, 0);
    QCOMPARE(v.PaintCopyRegion().Top, 0);
  }

  void hugeZoomDoesNotAllocateTheWholeBox() {
    TPGImage v;
    v.SetBounds(0, 0, 1604, 1004);
    v.SetUseThread(false);
    v.SetStretchMode(smPrecise);
    v.SetStretch(sZoomKAR);
    v.SetZoomFactor(8.0);
    v.TakePixelGraphic(Gradient(6000, 4000));
    // 6000 x 4000 at 8 is a box of 48000 x 32000, about 1.5 billion pixels, over 4.6 GB at 3 bytes
    // each.
    QCOMPARE(v.PicBoxRect().size(), QSize(48000, 32000));
    v.show();
    Grab(v);
    QVERIFY(v.PaintCopy());
    // The copy may hold at most 2200 x 1600 pixels, a little more than the 1600 x 1000 window.
    QVERIFY(std::int64_t(v.PaintCopy()->Width()) * v.PaintCopy()->Height() <= 2200LL * 1600);
  }

  void lowColourScreensReduceTheCopy() {
    TPGImage v;
    v.SetUseThread(false);
    v.TakePixelGraphic(Gradient(40, 30));
    v.show();
    // At a forced depth of 8 the copy is reduced to 8 bits at the picture's own 40-pixel width.
    SetScreenDepthForTest(8);
    v.DisplayChanged();
    Grab(v);
    QVERIFY(v.PaintCopy());
    QCOMPARE(v.PaintCopy()->BitCount(), 8);
    QCOMPARE(v.PaintCopy()->Width(), 40);
    SetScreenDepthForTest(4);
    v.DisplayChanged();
    Grab(v);
    QVERIFY(v.PaintCopy());
    QCOMPARE(v.PaintCopy()->BitCount(), 4);
    // A 4-bit picture set to the pSys16 palette gives the palette that the 4-bit copy must carry.
    TPixelGraphic sys16;
    sys16.Allocate(1, 1, 1);
    sys16.SetPaletteIdent(pSys16);
    QCOMPARE(v.PaintCopy()->PaletteColors(), sys16.PaletteColors());
    SetScreenDepthForTest(24);
    v.DisplayChanged();
    Grab(v);
    // At 24 bits the viewer keeps no display copy of the 40 x 30 picture.
    QVERIFY(!v.PaintCopy());
  }

  void workerIsStoppedBeforeTheImageIsTouched() {
    TPGImage v;
    v.SetBounds(0, 0, 304, 304);
    v.SetStretchMode(smPrecise);
    v.SetStretch(sAlwaysKAR);
    // The 3000 x 2000 picture takes long enough to resample that the build is still running when
    // it is checked.
    v.TakePixelGraphic(Gradient(3000, 2000));
    v.show();
    Grab(v);  // starts a build
    QVERIFY(v.PaintWorkerRunning());
    // Asking for the picture itself stops the worker before the picture is returned, so the build
    // cannot touch an image the caller may change.
    QVERIFY(v.PixelGraphic());
    QVERIFY(!v.PaintWorkerRunning());
    Grab(v);
    QVERIFY(v.PaintWorkerRunning());
    const int builds = v.BuildsStarted();
    v.TakePixelGraphic(Gradient(200, 100));  // replaces the image under a running build
    QVERIFY(!v.PaintWorkerRunning());
    Grab(v);
    // Exactly one new build starts for the new picture: 200 x 100 fitted into 300 x 300 is 300 x
    // 150.
    QCOMPARE(v.BuildsStarted(), builds + 1);
    v.WaitForPaintCopy();
    QVERIFY(v.PaintCopy());
    QCOMPARE(v.PaintCopy()->Width(), 300);
    QCOMPARE(v.PaintCopy()->Height(), 150);
    // A copy of the old image that was still queued is ignored.
    QCOMPARE(v.PaintCopy()->Width(), v.PicBoxRect().width());
  }

  void closingDuringABuildIsClean() {
    auto v = std::make_unique<TPGImage>();
    v->SetBounds(0, 0, 304, 304);
    v->SetStretchMode(smPrecise);
    v->SetStretch(sAlwaysKAR);
    v->TakePixelGraphic(Gradient(3000, 2000));
    v->show();
    Grab(*v);
    QVERIFY(v->PaintWorkerRunning());
    // Destroying the viewer while its worker runs must not crash; processEvents then delivers
    // whatever was queued for it.
    v.reset();
    QCoreApplication::processEvents();  // queued progress for the dead viewer is dropped
  }

  void keepOldCopyStaysVisibleUntilReplaced() {
    TPGImage v;
    v.SetBounds(0, 0, 204, 204);
    v.SetStretchMode(smPrecise);
    // sAlways stretches without keeping the aspect ratio, so the copy is as wide as the box: 200,
    // then 150, then 120.
    v.SetStretch(sAlways);
    v.SetKeepOldPaintPixelGraphic(true);
    v.SetPicBoxColor(QColor(10, 20, 30));
    v.TakePixelGraphic(Gradient(400, 300));
    v.show();
    Grab(v);
    v.WaitForPaintCopy();
    const TPixelGraphic* old = v.PaintCopy();
    QVERIFY(old);
    v.SetBounds(0, 0, 154, 154);  // a new box size needs a new copy
    const QImage shot = Grab(v);
    QVERIFY(v.PaintWorkerRunning());
    QCOMPARE(v.PaintCopy(), old);  // still shown, not the placeholder
    // (75, 75) shows the old copy, not the placeholder's box colour.
    QVERIFY(shot.pixel(75, 75) != QColor(10, 20, 30).rgb());
    v.WaitForPaintCopy();
    QCOMPARE(v.PaintCopy()->Width(), 150);
    // Without the option the old copy goes at once.
    v.SetKeepOldPaintPixelGraphic(false);
    v.SetBounds(0, 0, 124, 124);
    Grab(v);
    QVERIFY(!v.PaintCopy());
    v.WaitForPaintCopy();
    QCOMPARE(v.PaintCopy()->Width(), 120);
  }

  void reduceOnLoadReplacesTheImage() {
    TPGImage v;
    v.SetBounds(0, 0, 104, 104);
    v.SetStretchMode(smPrecise);
    v.SetStretch(sAlwaysKAR);
    // With ReduceOnLoad the resampled result replaces the picture itself, so after the build no
    // display copy is left and the picture is 100 x 50.
    v.SetReduceOnLoad(true);
    v.TakePixelGraphic(Gradient(400, 200));
    v.show();
    Grab(v);
    Grab(v);  // a paint while the build runs leaves it alone
    QVERIFY(v.PaintWorkerRunning());
    v.WaitForPaintCopy();
    QVERIFY(!v.PaintCopy());
    QCOMPARE(v.PeekPixelGraphic()->Width(), 100);
    QCOMPARE(v.PeekPixelGraphic()->Height(), 50);
    // Resizing the frame builds no new copy.
    const int builds = v.BuildsStarted();
    v.SetBounds(0, 0, 84, 84);
    Grab(v);
    // Resizing after the reduction starts no build and no worker.
    QCOMPARE(v.BuildsStarted(), builds);
    QVERIFY(!v.PaintWorkerRunning());
  }

  void outlineAnimates() {
    TPGImage v;
    v.TakePixelGraphic(Gradient(50, 50));
    v.SetSelection(true);
    // The outline's phase advances on its own, with no input, once a selection is shown.
    QTRY_VERIFY_WITH_TIMEOUT(v.OutlinePhase() > 0, 2000);
  }

  void placeholderShowsTheClocks() {
    TPGImage v;
    v.SetBounds(0, 0, 204, 204);
    v.SetStretchMode(smPrecise);
    v.SetStretch(sAlways);
    v.SetPicBoxColor(QColor(10, 20, 30));
    v.SetProgressClockBkColor(QColor(200, 0, 0));
    v.TakePixelGraphic(Gradient(3000, 2000));
    v.show();
    // Before the worker delivers, the box shows PicBoxColor with clock faces in
    // ProgressClockBkColor: one in the middle of the 200 x 200 box and one near a corner.
    const QImage shot = Grab(v);  // the worker has not delivered yet
    QCOMPARE(shot.pixel(50, 50), QColor(10, 20, 30).rgb());
    QCOMPARE(shot.pixel(100, 94), QColor(200, 0, 0).rgb());  // centre clock face
    QCOMPARE(shot.pixel(10, 10), QColor(200, 0, 0).rgb());   // a corner clock
    // Waits for the build, so the worker is finished before the viewer is destroyed.
    v.WaitForPaintCopy();
  }

  void panningMovesTheScrollPositions() {
    TPGImage v;
    v.SetBounds(0, 0, 104, 104);
    v.TakePixelGraphic(Gradient(400, 300));
    // A 400 x 300 picture in a 100 x 100 frame can be panned.
    QVERIFY(v.CanPan());
    Press(v, {50, 50});
    QCOMPARE(v.DragState(), int(dsPan));
    // The scroll position is the press point minus the pointer: (50 - 30, 50 - 40) = (20, 10),
    // then (50 - 10, 50 - 45) = (40, 5).
    MoveTo(v, {30, 40});
    QCOMPARE(v.horizontalScrollBar()->value(), 20);
    QCOMPARE(v.verticalScrollBar()->value(), 10);
    MoveTo(v, {10, 45});
    QCOMPARE(v.horizontalScrollBar()->value(), 40);
    QCOMPARE(v.verticalScrollBar()->value(), 5);
    MoveTo(v, {90, 90});  // clamped at 0: the grab point stays under the mouse
    QCOMPARE(v.horizontalScrollBar()->value(), 0);
    QCOMPARE(v.verticalScrollBar()->value(), 0);
    Release(v, {90, 90});
    QCOMPARE(v.DragState(), 0);
    QVERIFY(!v.Selection());
  }

  void clickCreatesOnePixelSelectionAndEventsComeInOrder() {
    TPGImage v;
    v.SetBounds(0, 0, 104, 104);
    v.TakePixelGraphic(Gradient(50, 50));
    v.SetActionMode(amCreateSelection);
    QStringList log;
    // Both handlers record DragState; the log shows the state is still 3 in the mouse-up handler
    // and that OnSelectionMade comes last.
    v.PicBoxOnMouseDown = [&](TPGImage& s, QMouseEvent&, QPoint) { log << QString("down %1").arg(s.DragState()); };
    v.PicBoxOnMouseUp = [&](TPGImage& s, QMouseEvent&, QPoint) { log << QString("up %1").arg(s.DragState()); };
    v.OnSelectionMade = [&](TPGImage&) { log << "made"; };
    Press(v, {10, 12});
    Release(v, {10, 12});
    QVERIFY(v.Selection());
    QCOMPARE(v.SelectionBounds(), (TSelectionBounds{10, 12, 1, 1}));
    QCOMPARE(log, QStringList({"down 3", "up 3", "made"}));
    Press(v, {20, 25});
    MoveTo(v, {10, 10});
    Release(v, {10, 10});
    // Corners are inclusive: dragging from (20, 25) to (10, 10) gives left 10, top 10, width 20 -
    // 10 + 1 = 11 and height 25 - 10 + 1 = 16.
    QCOMPARE(v.SelectionBounds(), (TSelectionBounds{10, 10, 11, 16}));
  }

  void movingTheSelectionIsClamped() {
    TPGImage v;
    v.SetBounds(0, 0, 104, 104);
    v.TakePixelGraphic(Gradient(50, 50));
    v.SetActionMode(amMoveResizeCreateSelection);
    v.SetSelection(true);
    v.SetSelectionBounds(10, 10, 20, 20);
    int made = 0;
    v.OnSelectionMade = [&](TPGImage&) { ++made; };
    Press(v, {15, 15});
    QCOMPARE(v.DragState(), int(dsMove));
    MoveTo(v, {-60, -60});
    // Moving by (-75, -75) would put the selection at -65, but it is clamped so that one pixel
    // stays on the picture: -(20 - 1) = -19.
    QCOMPARE(v.SelectionBounds(), (TSelectionBounds{-19, -19, 20, 20}));
    MoveTo(v, {95, 20});
    // Moving by (80, 5) from (10, 10) gives x 90, clamped to 50 - 1 = 49, and y 15.
    QCOMPARE(v.SelectionBounds(), (TSelectionBounds{49, 15, 20, 20}));
    Release(v, {95, 20});
    QCOMPARE(made, 1);
  }

  void resizingByEachHandle_data() {
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<int>("state");
    QTest::addColumn<QRect>("result");  // left, top, width, height
    // The selection spans 20 to 40; handles are grabbed just outside it at 14 and 45, or at the
    // middle, 30, and each drag moves by (5, 7): top-left gives left 25, top 27, width 15, height
    // 13.
    QTest::newRow("top-left") << QPoint(14, 14) << int(dsTopLeft) << QRect(25, 27, 15, 13);
    QTest::newRow("top-middle") << QPoint(30, 14) << int(dsTopMiddle) << QRect(20, 27, 20, 13);
    QTest::newRow("top-right") << QPoint(45, 14) << int(dsTopRight) << QRect(20, 27, 25, 13);
    QTest::newRow("middle-left") << QPoint(14, 30) << int(dsMiddleLeft) << QRect(25, 20, 15, 20);
    QTest::newRow("middle-right") << QPoint(45, 30) << int(dsMiddleRight) << QRect(20, 20, 25, 20);
    QTest::newRow("bottom-left") << QPoint(14, 45) << int(dsBottomLeft) << QRect(25, 20, 15, 27);
    QTest::newRow("bottom-middle") << QPoint(30, 45) << int(dsBottomMiddle) << QRect(20, 20, 20, 27);
    QTest::newRow("bottom-right") << QPoint(45, 45) << int(dsBottomRight) << QRect(20, 20, 25, 27);
  }

  void resizingByEachHandle() {
    QFETCH(QPoint, press);
    QFETCH(int, state);
    QFETCH(QRect, result);
    TPGImage v;
    v.SetBounds(0, 0, 104, 104);
    v.TakePixelGraphic(Gradient(80, 80));
    v.SetActionMode(amMoveResizeCreateSelection);
    v.SetSelection(true);
    v.SetSelectionBounds(20, 20, 20, 20);
    Press(v, press);
    QCOMPARE(v.DragState(), state);
    MoveTo(v, press + QPoint(5, 7));
    Release(v, press + QPoint(5, 7));
    const TSelectionBounds s = v.SelectionBounds();
    QCOMPARE(QRect(s.Left, s.Top, s.Width, s.Height), result);
  }

  void outlineIsDrawnWithBothColours() {
    TPGImage v;
    v.SetBounds(0, 0, 104, 104);
    v.TakePixelGraphic(Gradient(50, 50));
    v.SetActionMode(amCreateSelection);
    v.SetSelection(true);
    v.SetSelectionBounds(10, 10, 20, 20);
    v.show();
    const QImage shot = Grab(v);
    int first = 0, second = 0;
    // Row 9, columns 9 to 30, runs just above and beside the selection; all 22 pixels must be one
    // of the two colours, at least 8 of each, so both colours are drawn.
    for (int x = 9; x <= 30; ++x) {
      const QRgb c = shot.pixel(x, 9);
      first += c == qRgb(255, 255, 255);
      second += c == qRgb(255, 0, 0);
    }
    QCOMPARE(first + second, 22);
    QVERIFY(first >= 8 && second >= 8);
    QCOMPARE(shot.pixel(15, 15), Rgb(v.PeekPixelGraphic()->GetPixel(15, 15)));
  }

  void selectionChangeEventOnlyOnChange() {
    TPGImage v;
    int changes = 0;
    v.OnSelectionChange = [&](TPGImage&) { ++changes; };
    // Setting the default 0, 0, 1, 1 again changes nothing and reports nothing; a second
    // SetSelection(true) reports nothing either.
    v.SetSelectionBounds(0, 0, 1, 1);
    QCOMPARE(changes, 0);
    v.SetSelectionBounds(1, 2, 3, 4);
    QCOMPARE(changes, 1);
    v.SetSelection(true);
    v.SetSelection(true);
    QCOMPARE(changes, 2);
    // SelectionRect has an exclusive right and bottom: 1 + 3 = 4 and 2 + 4 = 6.
    QCOMPARE(v.SelectionRect(), (TViewRect{1, 2, 4, 6}));
  }

  void cursorsFollowTheRules() {
    TPGImage v;
    v.SetBounds(0, 0, 104, 104);
    v.TakePixelGraphic(Gradient(50, 50));
    v.SetActionMode(amMoveResizeCreateSelection);
    v.SetSelection(true);
    v.SetSelectionBounds(20, 20, 20, 20);
    // The top-left and top-right handles give the two diagonal cursors, and the bottom edge gives
    // the vertical one.
    QCOMPARE(v.CursorAt({14, 14}).shape(), Qt::SizeFDiagCursor);
    QCOMPARE(v.CursorAt({45, 14}).shape(), Qt::SizeBDiagCursor);
    QCOMPARE(v.CursorAt({30, 45}).shape(), Qt::SizeVerCursor);
    QCOMPARE(v.CursorAt({25, 25}).shape(), Qt::BitmapCursor);  // the four-way arrow
    QCOMPARE(v.CursorAt({80, 80}).shape(), Qt::ArrowCursor);    // outside the picture
    // PicBoxOnSetCursor overrides the cursor over the picture, and OnSetCursor overrides it
    // outside, as at (80, 80) beyond the 50 x 50 picture.
    v.PicBoxOnSetCursor = [](TPGImage&, QCursor& c) { c = QCursor(Qt::IBeamCursor); };
    v.OnSetCursor = [](TPGImage&, QCursor& c) { c = QCursor(Qt::WaitCursor); };
    QCOMPARE(v.CursorAt({14, 14}).shape(), Qt::IBeamCursor);
    QCOMPARE(v.CursorAt({80, 80}).shape(), Qt::WaitCursor);
  }
};

QTEST_MAIN(ViewerImageTest)
#include "viewer_image_test.moc"
