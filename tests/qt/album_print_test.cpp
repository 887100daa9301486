// Album pages as they come out: a seven-entry album printed to PDF on a Letter sheet at
// 600 dpi, read back with poppler (each picture's colour at its cell, white between
// cells, each file name under its cell), the embedded caption's lightened band, the
// border effects, metafile entries without captions, and entries that name no picture.
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "albums/album_cell.h"
#include "albums/album_pages.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/metafile/metafile_player.h"
#include "imaging/widgets/pg_draw.h"
#include "printing/preview_printer.h"
#include "tests/support/metafile_test_builder.h"
#include "tests/support/pdf_probe.h"
#include "tests/support/test_files.h"
#include "tools_test_files.h"

using namespace lumora;
using namespace lumora::albums;

namespace {

// Prints albums through a preview printer with album settings and checks the result three ways:
// pixels and word boxes of a saved PDF read back through poppler tools, the printer's recorded
// page operations, and a work image after DecorateWorkImage. The PDF tests skip when poppler is
// missing. Positions are in 600-dpi printer pixels, and kPixelsPerPoint (600/72, about 8.33) turns
// poppler's point coordinates into those pixels, so a word centred at 117 points sits at pixel
// 975.
constexpr double kPixelsPerPoint = 600.0 / 72.0;

// The cell arithmetic in the tests below assumes the sheet this engine gives before any
// orientation change, with album settings applied before a build starts.
std::unique_ptr<printing::TPreviewPrinter> LetterEngine() {
  auto engine = std::make_unique<printing::TPreviewPrinter>(std::make_shared<printing::TFixedPrintDevice>());
  printing::ApplyAlbumSettings(*engine);
  return engine;
}

// A rendered PDF does not reproduce exact colours, so each channel may differ by up to the
// tolerance; 24 is loose enough for picture centres, and callers pass 8 where they need
// near-white.
bool Near(QRgb pixel, QColor expected, int tolerance = 24) {
  return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
         std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
         std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// Counts only the recorded text items that equal the string exactly, so a caption drawn twice
// shows up as 2 and a missing one as 0.
int TextCount(const printing::TPageRecording& page, const QString& text) {
  int n = 0;
  for (const auto* t : page.Texts()) n += t->text == text;
  return n;
}

}  // namespace

class AlbumPrintTest : public QObject {
  Q_OBJECT
 private slots:
  // Metafile entries can only be loaded once the player is registered, so this runs once before
  // any test.
  void initTestCase() { RegisterMetafilePlayer(); }

  void sevenEntriesAsPdfSitWhereTheLayoutSays() {
    // Every step after this one shells out to pdfinfo, pdftotext or pdftoppm, so the whole test is
    // skipped rather than failed without them.
    if (!test::HavePoppler())
      QSKIP("poppler-utils (pdfinfo, pdftotext, pdftoppm) are not installed; scripts/install-deps.sh installs them");
    QTemporaryDir dir;
    struct Picture {
      const char* name;
      int w, h;
      QColor color;
    };
    // Portrait, landscape and square sizes in clearly different colours, so a picture drawn in the
    // wrong cell fails the centre-colour check.
    const Picture pictures[] = {{"red", 300, 200, QColor(255, 0, 0)},     {"green", 200, 300, QColor(0, 255, 0)},
                                {"blue", 250, 250, QColor(0, 0, 255)},    {"yellow", 300, 200, QColor(255, 255, 0)},
                                {"cyan", 200, 300, QColor(0, 255, 255)},  {"magenta", 300, 200, QColor(255, 0, 255)},
                                {"grey", 200, 300, QColor(128, 128, 128)}};
    TAlbumPrintJob job;
    job.Setup.CaptionOption = TCaptionOption::FileName;
    job.Setup.PrintFrames = true;
    for (const Picture& p : pictures) {
      const QString path = dir.filePath(QString::fromLatin1(p.name) + ".png");
      test::WriteSolidPicture(path, p.w, p.h, RGBColor(p.color.red(), p.color.green(), p.color.blue()));
      job.Entries.push_back({path.toStdString(), "", 0});
    }
    auto engine = LetterEngine();
    TAlbumPageBuild build(*engine, job);
    build.RunToEnd();
    QVERIFY(build.Failures().isEmpty());
    // Six cells fit on a page, so seven entries need two pages, the seventh alone on page 2.
    QCOMPARE(engine->PageCount(), 2);
    const QString pdf = dir.filePath("album.pdf");
    QString error;
    QVERIFY2(engine->SaveAsPdf(pdf, &error), qPrintable(error));
    // Confirms that the saved file, and not only the in-memory recording, has two pages.
    QVERIFY(test::RunTool("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\n")));

    // Cells of 1950 x 1800 from the one-inch margins; the 75-dpi pages are an eighth.
    for (int i = 0; i < 7; ++i) {
      // Entries fill two columns, row by row, six to a page: for i = 3, page 1, c = 1 and r = 1,
      // so the cell's top-left is (2550, 2400) and its centre is (3525, 3300).
      const int page = i / 6 + 1, c = (i % 6) % 2, r = (i % 6) / 2;
      const int left = 600 + 1950 * c, top = 600 + 1800 * r;
      // 75 dpi is one eighth of 600 dpi, so each printer-pixel position is divided by 8: the
      // centre (3525, 3300) becomes image pixel (440, 412).
      const QImage image = test::PdfPageImage(pdf, page, 75, dir.filePath(QStringLiteral("page%1").arg(page)));
      QVERIFY(!image.isNull());
      const QRgb centre = image.pixel((left + 975) / 8, (top + 900) / 8);
      QVERIFY2(Near(centre, pictures[i].color),
               qPrintable(QStringLiteral("%1: %2").arg(pictures[i].name).arg(centre, 0, 16)));
      // The frame border around the picture is white: inside the cell, 50 pixels in.
      QVERIFY2(Near(image.pixel((left + 50) / 8, (top + 900) / 8), Qt::white, 8), pictures[i].name);
      // The file's name under the picture, centred on the cell, in the bottom band.
      const auto boxes = test::PdfWordBoxes(pdf, page, QString::fromLatin1(pictures[i].name) + ".png");
      // Exactly one box is expected, which also catches a caption printed twice or in another cell
      // on the same page.
      QCOMPARE(boxes.size(), 1);
      const double centreX = (boxes[0].xMin + boxes[0].xMax) / 2 * kPixelsPerPoint;
      // The word's centre is converted to printer pixels and must lie within 6 pixels of the
      // cell's centre line.
      QVERIFY2(std::abs(centreX - (left + 975)) <= 6, qPrintable(QString::number(centreX)));
      const int bottom = top + 1800;
      // The whole caption box must fit between 150 pixels above the cell's bottom edge and the
      // edge itself, the band under the picture.
      QVERIFY2(boxes[0].yMin * kPixelsPerPoint >= bottom - 150 && boxes[0].yMax * kPixelsPerPoint <= bottom,
               qPrintable(
                   QStringLiteral("%1..%2").arg(boxes[0].yMin * kPixelsPerPoint).arg(boxes[0].yMax * kPixelsPerPoint)));
    }
    // Expects the word "Page" exactly once on the second page.
    QCOMPARE(test::PdfWordBoxes(pdf, 2, "Page").size(), 1);
  }

  void contactSheetIsALandscapePageOfNamedPictures() {
    if (!test::HavePoppler())
      QSKIP("poppler-utils (pdfinfo, pdftotext, pdftoppm) are not installed; scripts/install-deps.sh installs them");
    QTemporaryDir dir;
    TAlbumPrintJob job;
    // ApplyContactSheet chooses the layout; frames are switched on afterwards so that they apply
    // on top of it.
    ApplyContactSheet(job.Setup);
    job.Setup.PrintFrames = true;
    for (int i = 0; i < 8; ++i) {
      const QString path = dir.filePath(QStringLiteral("sheet%1.png").arg(i));
      // Odd entries are 300 x 200 and even ones 200 x 300, each with a different colour: entry 7
      // is (210, 45, 120).
      test::WriteSolidPicture(path, i % 2 ? 300 : 200, i % 2 ? 200 : 300, RGBColor(30 * i, 255 - 30 * i, 120));
      job.Entries.push_back({path.toStdString(), "", 0});
    }
    auto engine = LetterEngine();
    // Orientation is set before the build because the build lays out cells for the engine's
    // current page.
    engine->Orientation = printing::TPrinterOrientation::poLandscape;
    TAlbumPageBuild build(*engine, job);
    build.RunToEnd();
    QCOMPARE(engine->PageCount(), 1);
    const QString pdf = dir.filePath("sheet.pdf");
    QVERIFY(engine->SaveAsPdf(pdf));
    // 792 x 612 points is an 11 x 8.5 inch landscape Letter page.
    QVERIFY(test::RunTool("pdfinfo", {pdf}).contains(QRegularExpression("Page size:\\s+792 x 612 pts")));
    // Six columns of 900 x 650 pixels on the landscape sheet, names under each picture.
    for (int i = 0; i < 8; ++i) {
      const auto boxes = test::PdfWordBoxes(pdf, 1, QStringLiteral("sheet%1.png").arg(i));
      QCOMPARE(boxes.size(), 1);
      // Six 900-pixel columns fill the 5400 pixels between the margins; entry 7 is in column 1 of
      // row 1, so left = 1500 and its caption must end above bottom = 1900, centred on 1950.
      const int left = 600 + 900 * (i % 6), bottom = 600 + 650 * (i / 6 + 1);
      QVERIFY(std::abs((boxes[0].xMin + boxes[0].xMax) / 2 * kPixelsPerPoint - (left + 450)) <= 6);
      QVERIFY(boxes[0].yMax * kPixelsPerPoint <= bottom && boxes[0].yMin * kPixelsPerPoint >= bottom - 150);
    }
    // Rendering the page checks that poppler can draw it, even when no screenshot folder is set.
    const QImage page = test::PdfPageImage(pdf, 1, 100, dir.filePath("sheet"));
    QVERIFY(!page.isNull());
    const QString shots = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
    // The page image is saved only when LUMORA_SCREENSHOT_DIR names a folder.
    if (!shots.isEmpty()) page.save(shots + "/albums-contact-sheet.png");
  }

  void embeddedCaptionLightensItsBandUnlessTransparent() {
    // The same drawing is run with an opaque and with a transparent caption background, and only
    // the band's corner should differ.
    for (const bool transparent : {false, true}) {
      TPixelGraphic work;
      work.Allocate(700, 466, 3);
      work.FillColor = RGBColor(100, 100, 100);
      work.Clear();
      TFrameSetup setup;
      setup.Placement = TCaptionPlacement::EmbeddedInImage;
      setup.EmbeddedPosition = TEmbeddedPosition::TopLeft;
      setup.TransparentBackground = transparent;
      DecorateWorkImage(work, QStringLiteral("Beach"), setup, 240, 600, Qt::black);
      // The band starts 10 pixels in; its corner holds no text.
      const TColor corner = work.GetRGBPixel(11, 11);
      if (transparent) QCOMPARE(corner, RGBColor(100, 100, 100));
      else QVERIFY(GetRValue(corner) > 130);
      // Pixels outside the band, at (5, 5) in the margin and (600, 400) far from the top-left,
      // must keep the fill colour in both runs.
      QCOMPARE(work.GetRGBPixel(5, 5), RGBColor(100, 100, 100));
      QCOMPARE(work.GetRGBPixel(600, 400), RGBColor(100, 100, 100));
      // Dark text was drawn inside the band.
      int dark = 0;
      for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 200; ++x) dark += GetRValue(work.GetRGBPixel(x, y)) < 60;
      // A threshold of 20 dark pixels shows glyphs were drawn without depending on the font's
      // exact shape.
      QVERIFY(dark > 20);
    }
  }

  void everyBorderEffectChangesTheCopy() {
    // Walks every enum value from 0 up to Bevel by casting integers, so any value added before
    // Bevel is tested too.
    for (int effect = 0; effect <= int(TBorderEffect::Bevel); ++effect) {
      TPixelGraphic work;
      work.Allocate(120, 80, 3);
      work.FillColor = RGBColor(40, 90, 160);
      work.Clear();
      TFrameSetup setup;
      setup.BorderEffect = TBorderEffect(effect);
      DecorateWorkImage(work, QString(), setup, 200, 600, Qt::black);
      // Effects draw inside the copy; the copy keeps its 120 x 80 size.
      QCOMPARE(work.Width(), 120);
      QCOMPARE(work.Height(), 80);
      bool changed = false;
      for (int y = 0; y < 80 && !changed; ++y)
        for (int x = 0; x < 120 && !changed; ++x) changed = work.GetRGBPixel(x, y) != RGBColor(40, 90, 160);
      // Only None may leave every pixel at the fill colour; every other effect must change at
      // least one pixel.
      QCOMPARE(changed, effect != int(TBorderEffect::None));
    }
  }

  void metafileEntriesPrintWithoutCaptionsAndFifosFailAtOnce() {
    QTemporaryDir dir;
    // One inch by half an inch, its left half a black rectangle.
    const test::metafile::TPlaceable placeable;
    using test::metafile::WmfRecord;
    // The trailing 3 and the records are passed as given; the picture's layout is the one
    // described in the comments beside them.
    const auto wmf = test::metafile::Wmf(&placeable,
                                         {WmfRecord(0x02FA, {5, 0, 0, 0, 0}), WmfRecord(0x012D, {0}),  // no pen
                                          WmfRecord(0x02FC, {0, 0xFFFF, 0xFF, 0}), WmfRecord(0x012D, {1}),
                                          WmfRecord(0x041B, {720, 1440, 0, 0}),  // white page: the whole box
                                          WmfRecord(0x02FC, {0, 0, 0, 0}), WmfRecord(0x012D, {2}),
                                          WmfRecord(0x041B, {720, 720, 0, 0})},  // left half black
                                         3);
    const QString drawing = dir.filePath("drawing.wmf");
    test::WriteFileBytes(drawing.toStdString(), wmf);
    const QString photo = dir.filePath("photo.png");
    test::WriteSolidPicture(photo, 60, 40, RGBColor(10, 200, 10));
    const QString cut = dir.filePath("cut.wmf");  // ends inside the metafile's header
    // The first 30 bytes of the valid metafile make a file that is cut short inside its header.
    test::WriteFileBytes(cut.toStdString(), test::Bytes(wmf.begin(), wmf.begin() + 30));
    const QString fifo = dir.filePath("pipe.png");
    // Opening a FIFO for reading waits until a writer opens it, so the build only finishes if it
    // rejects the pipe before reading from it.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    TAlbumPrintJob job;
    job.Setup.CaptionOption = TCaptionOption::FileName;
    job.Setup.BorderEffect = TBorderEffect::WhiteBorder;
    // The drawing's third field is 1 while the others are 0; the broken fifo and cut entries sit
    // between and after the good ones, so later entries must still print.
    job.Entries = {{drawing.toStdString(), "", 1},
                   {fifo.toStdString(), "", 0},
                   {photo.toStdString(), "", 0},
                   {cut.toStdString(), "", 0}};
    auto engine = LetterEngine();
    TAlbumPageBuild build(*engine, job);
    build.RunToEnd();
    // Failures are listed in entry order with the full path, one line per entry that could not be
    // loaded.
    QCOMPARE(build.Failures(), (QStringList{"Can't load graphic file " + fifo, "Can't load graphic file " + cut}));
    const printing::TPageRecording& page = engine->Page(0);
    // The caption option asks for file names, yet the metafile entry gets none while the photo
    // still gets one.
    QCOMPARE(TextCount(page, "drawing.wmf"), 0);
    QCOMPARE(TextCount(page, "photo.png"), 1);
    QList<const printing::TImageOp*> pictures;
    for (const auto& op : page.Ops())
      if (const auto* image = std::get_if<printing::TImageOp>(&op)) pictures << image;
    // Only the drawing and the photo produce images; the two failed entries add none.
    QCOMPARE(pictures.size(), 2);
    // The drawing is played at the size it is printed (the 2:1 picture in a 1950 x 1800
    // cell inside a border of 100), not its 96 x 48 screen size enlarged.
    const printing::TImageOp& drawn = *pictures.front();
    // The cell at (600, 600) loses 100 on each side to the border, leaving 1750 x 1600; a 2:1
    // drawing fills the width at 1750 x 875 and is centred vertically, at 600 + 462 = 1062.
    QCOMPARE(drawn.target, QRect(700, 600 + (1800 - 875) / 2, 1750, 875));
    // The image op carries the drawing already at its printed size, so the printer does not scale
    // it.
    QCOMPARE(drawn.image.size(), QSize(1750, 875));
    // Both samples are taken on the middle row (437 of 875): x = 400 lies in the left, black half
    // and x = 1300 in the right, white half.
    QCOMPARE(QColor(drawn.image.pixel(400, 437)), QColor(Qt::black));
    QCOMPARE(QColor(drawn.image.pixel(1300, 437)), QColor(Qt::white));
  }
};

QTEST_MAIN(AlbumPrintTest)
#include "album_print_test.moc"
