// The arithmetic and texts of the preview pane: types, status texts, the fit with its
// margin and rounding, the video shrink, and the Next/Previous positions.
#include <QtTest>

#include "browser/show_rules.h"

using namespace lumora::browser;

// Registers std::optional<QSize> as a metatype so it can serve as a data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(std::optional<QSize>)

class ShowRulesTest : public QObject {
  Q_OBJECT

 private slots:
  // The pane in every row is 600 x 400. The fitted sizes show an 8-pixel margin, which leaves at
  // most 592 x 392. Content is scaled up or down to fill that room while keeping its ratio.
  void fitToPane_data() {
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("pane");
    QTest::addColumn<std::optional<QSize>>("fitted");
    auto row = [](const char* name, QSize content, QSize pane, std::optional<QSize> fitted) {
      QTest::newRow(name) << content << pane << fitted;
    };
    // 392 / 0.75 = 522.67.
    row("640x480 in 600x400 by height", {640, 480}, {600, 400}, QSize(523, 392));
    // A 100 x 50 picture has a ratio of 0.5. At the full width of 592 its height is 296, which is
    // within 392, so the width limits it and it grows past its own size.
    row("100x50 grows to the width", {100, 50}, {600, 400}, QSize(592, 296));
    // The pane's own ratio of 600 / 400 matches 300 / 200, and the expected 592 x 395 shows that
    // the width is fitted: 592 x 200 / 300 = 394.67, which rounds to 395.
    row("same ratio as the pane", {300, 200}, {600, 400}, QSize(592, 395));
    // The height limits here: 392 high gives a width of 392 x 300 / 600 = 196.
    row("portrait", {300, 600}, {600, 400}, QSize(196, 392));
    // 513/1024 x 512 = 256.5 exactly: halves go to the even neighbour, not up.
    row("tie rounds to even", {1024, 513}, {520, 400}, QSize(512, 256));
    // 592 x 1 / 100000 = 0.006 would round to 0, yet one pixel of height is expected.
    row("thin strip keeps a pixel", {100000, 1}, {600, 400}, QSize(592, 1));
    // A zero side in the content, or a pane no bigger than its margin, gives no fit at all.
    row("empty content", {0, 480}, {600, 400}, std::nullopt);
    row("no width", {640, 0}, {600, 400}, std::nullopt);
    row("pane within the margin", {640, 480}, {8, 300}, std::nullopt);
  }
  void fitToPane() {
    QFETCH(QSize, content);
    QFETCH(QSize, pane);
    QFETCH(std::optional<QSize>, fitted);
    QCOMPARE(FitToPaneSize(content, pane), fitted);
  }

  // Content fits only when both sides are within 592 x 392 of the 600 x 400 pane, so one extra
  // pixel either way fails.
  void fitsWithMargin_data() {
    QTest::addColumn<QSize>("content");
    QTest::addColumn<bool>("fits");
    QTest::newRow("8 smaller both ways") << QSize(592, 392) << true;
    QTest::newRow("7 smaller in width") << QSize(593, 392) << false;
    QTest::newRow("7 smaller in height") << QSize(592, 393) << false;
    QTest::newRow("small") << QSize(100, 50) << true;
  }
  void fitsWithMargin() {
    QFETCH(QSize, content);
    QFETCH(bool, fits);
    QCOMPARE(FitsPaneWithMargin(content, QSize(600, 400)), fits);
  }

  // The longer side becomes 145 and the other is scaled and rounded. Portrait mirrors landscape,
  // and a 0 x 0 frame is returned unchanged.
  void shrinkOversizeVideo_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("shrunk");
    QTest::newRow("landscape: 145 x 0.75 = 108.75") << QSize(640, 480) << QSize(145, 109);
    QTest::newRow("portrait") << QSize(480, 640) << QSize(109, 145);
    QTest::newRow("square") << QSize(500, 500) << QSize(145, 145);
    QTest::newRow("no size is left alone") << QSize(0, 0) << QSize(0, 0);
  }
  void shrinkOversizeVideo() {
    QFETCH(QSize, frame);
    QFETCH(QSize, shrunk);
    QCOMPARE(ShrinkOversizeAviSize(frame), shrunk);
  }

  // The type is the last extension, in upper case. The ".jpeg" row gives JPE and ".avi2" gives
  // AVI, while avif, webp, heic and heif keep four letters. A dot in a folder name or a trailing
  // dot gives an empty type, which maps to Viewer.
  void types_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("kind");
    // The kind is stored as an int so the column needs no metatype for TDisplayKind.
    auto row = [](const char* path, const char* type, TDisplayKind kind) {
      QTest::newRow(path) << QString(path) << QString(type) << int(kind);
    };
    row("/p/photo.jpeg", "JPE", TDisplayKind::Viewer);
    row("/p/anim.Gif", "GIF", TDisplayKind::AnimatedGif);
    row("/p/clip.avi", "AVI", TDisplayKind::Video);
    row("/p/icon.ico", "ICO", TDisplayKind::Picture);
    row("/p/drawing.WMF", "WMF", TDisplayKind::Picture);
    row("/p/a.tar.gz", "GZ", TDisplayKind::Viewer);
    row("/p/folder.d/README", "", TDisplayKind::Viewer);
    row("/p/trailing.", "", TDisplayKind::Viewer);
    row("/p/phone.avif", "AVIF", TDisplayKind::Viewer);
    row("/p/anim.WebP", "WEBP", TDisplayKind::AnimatedGif);
    row("/p/phone.HEIC", "HEIC", TDisplayKind::Viewer);
    row("/p/phone.heif", "HEIF", TDisplayKind::Viewer);
    row("/p/photo.jxl", "JXL", TDisplayKind::Viewer);
    row("/p/archive.avi2", "AVI", TDisplayKind::Video);
  }
  void types() {
    QFETCH(QString, path);
    QFETCH(QString, type);
    QFETCH(int, kind);
    QCOMPARE(ShownTypeOf(path), type);
    QCOMPARE(int(DisplayKindFor(ShownTypeOf(path))), kind);
  }

  // The size is bytes / 1024 + 1, using integer division. For example, 1500 gives 1 + 1 = 2K, 0
  // gives 1K, and 5'000'000'000 / 1024 = 4882812, so 4882813K. That last value does not fit in 32
  // bits.
  void statusTexts() {
    QCOMPARE(FileSizeText(1500), QString("2K"));
    QCOMPARE(FileSizeText(0), QString("1K"));
    QCOMPARE(FileSizeText(1023), QString("1K"));
    QCOMPARE(FileSizeText(1024), QString("2K"));
    QCOMPARE(FileSizeText(5'000'000'000), QString("4882813K"));
    QCOMPARE(NameLabel("photo.jpg"), QString(" photo.jpg"));
    QCOMPARE(NameAndSizeText("photo.jpg", 640, 480), QString(" photo.jpg  (640 x 480)"));
  }

  // Both directions wrap around. With nothing focused (-1), Next starts at 0 and Previous at the
  // last row, and an empty list gives -1 both ways.
  void navigation_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("focused");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");
    QTest::newRow("empty list") << 0 << -1 << -1 << -1;
    QTest::newRow("nothing focused") << 3 << -1 << 0 << 2;
    QTest::newRow("first") << 3 << 0 << 1 << 2;
    QTest::newRow("middle") << 3 << 1 << 2 << 0;
    QTest::newRow("last") << 3 << 2 << 0 << 1;
    QTest::newRow("one item") << 1 << 0 << 0 << 0;
  }
  void navigation() {
    QFETCH(int, count);
    QFETCH(int, focused);
    QFETCH(int, next);
    QFETCH(int, previous);
    QCOMPARE(NextRow(count, focused), next);
    QCOMPARE(PreviousRow(count, focused), previous);
  }
};

QTEST_GUILESS_MAIN(ShowRulesTest)
#include "show_rules_test.moc"
