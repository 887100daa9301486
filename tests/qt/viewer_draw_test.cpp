// Drawing, canvas, clipboard and printing of the pixel image on Qt (offscreen).
#include <QApplication>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include "imaging/widgets/pg_canvas.h"
#include "imaging/widgets/pg_clipboard.h"
#include "imaging/widgets/pg_draw.h"

using namespace lumora;

namespace {

// A fixed start seed shared by all tests, so the pictures are the same on every run, but each
// depends on how many values earlier calls drew.
std::uint32_t g_seed = 12345;
std::uint32_t NextRandom() {
  // A linear congruential step: unsigned arithmetic wraps modulo 2^32, and the shift drops the low
  // eight bits, whose cycles are shortest, leaving a value below 2^24.
  g_seed = g_seed * 1103515245u + 12345u;
  return g_seed >> 8;
}

// An image of the given format with pseudo-random pixels and a palette of distinct colours.
std::unique_ptr<TPixelGraphic> RandomImage(int w, int h, int bitCountNum) {
  // bitCountNum is the format number the data rows use: 0 for 1 bit, 1 for 4, 2 for 8 and 3 for
  // 24.
  auto image = std::make_unique<TPixelGraphic>();
  image->Allocate(w, h, bitCountNum);
  const int paletteSize = image->FormatPaletteSize();
  // True-colour formats have a palette size of 0, so they get no palette; indexed ones get every
  // entry, each with a different green (255 - i), so no two entries are equal.
  if (paletteSize) {
    image->SetPaletteCount(paletteSize);
    for (int i = 0; i < paletteSize; ++i) image->SetPaletteColor(i, RGBColor(i * 37 + 5, 255 - i, (i * 91) & 255));
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image->SetPixel(x, y, paletteSize ? NextRandom() % paletteSize : NextRandom() & 0xFFFFFF);
  return image;
}

QRgb Rgb(TColor c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

class ViewerDrawTest : public QObject {
  Q_OBJECT

 private slots:
  void drawsEveryFormatUpright_data() {
    QTest::addColumn<int>("bitCountNum");
    QTest::newRow("1 bit") << 0;
    QTest::newRow("4 bits") << 1;
    QTest::newRow("8 bits") << 2;
    QTest::newRow("24 bits") << 3;
  }

  void drawsEveryFormatUpright() {
    QFETCH(int, bitCountNum);
    // 37 pixels fill no whole number of bytes at 1 or 4 bits per pixel, so the end of each row is
    // drawn and compared too.
    const auto image = RandomImage(37, 23, bitCountNum);
    QImage target(37, 23, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
      QPainter p(&target);
      DrawPixelGraphic(p, QRectF(0, 0, 37, 23), *image);
    }
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) QCOMPARE(target.pixel(x, y), Rgb(image->GetRGBPixel(x, y)));
    QCOMPARE(ToQImage(*image), target);
  }

  void viewSharesTheBlockForTrueColour() {
    const auto image = RandomImage(5, 3, 3);
    const QImage view = PixelBlockView(*image);
    // For 24 bits the view points at the picture's own pixel block, with no copy; a 1-bit picture
    // gives a Mono view and an empty picture a null one.
    QCOMPARE(view.constBits(), image->PixelBlock());
    QCOMPARE(view.format(), QImage::Format_BGR888);
    QCOMPARE(PixelBlockView(*RandomImage(5, 3, 0)).format(), QImage::Format_Mono);
    QVERIFY(PixelBlockView(TPixelGraphic()).isNull());
  }

  void stretchedAndMirroredDraw() {
    const auto image = RandomImage(4, 2, 3);
    QImage target(8, 4, QImage::Format_RGB32);
    {
      QPainter p(&target);
      // The 4 x 2 source fills the 8 x 4 target, so target pixels (0, 0) and (1, 1) show source
      // (3, 1), and target (7, 3) shows source (0, 0).
      DrawBlockView(p, QRectF(0, 0, 8, 4), PixelBlockView(*image), QRectF(0, 0, 4, 2), true, true);
    }
    // Each source pixel covers 2 x 2 target pixels, mirrored both ways.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) QCOMPARE(target.pixel(x, y), Rgb(image->GetRGBPixel(3 - x / 2, 1 - y / 2)));
  }

  void canvasDrawsInTopDownCoordinates() {
    TPixelGraphic image;
    image.Allocate(6, 4, 3);
    int changes = 0;
    image.OnChange = [&](TPixelGraphic&) { ++changes; };
    {
      TPGCanvas canvas(image);
      // The rectangle at x 1, width 2, height 1 covers only pixels (1, 0) and (2, 0) of the top
      // row.
      canvas.Painter()->fillRect(QRect(1, 0, 2, 1), QColor(255, 0, 0));
      // Reading a pixel ends the pending drawing first.
      QCOMPARE(image.GetPixel(1, 0), RGBColor(255, 0, 0));
    }
    QCOMPARE(image.GetPixel(2, 0), RGBColor(255, 0, 0));
    QCOMPARE(image.GetPixel(3, 0), TColor(0));
    QCOMPARE(image.GetPixel(1, 1), TColor(0));
    QVERIFY(changes >= 1);
  }

  void canvasOnIndexedImagesStoresNearestEntries() {
    TPixelGraphic image;
    image.Allocate(8, 4, 2);
    image.SetPaletteCount(3);
    image.SetPaletteColor(0, RGBColor(0, 0, 0));
    image.SetPaletteColor(1, RGBColor(250, 250, 250));
    image.SetPaletteColor(2, RGBColor(0, 0, 0));  // a duplicate that drawing must not disturb
    // Pixel (7, 3) holds index 2, whose colour equals entry 0; it must still read 2 after the
    // drawing is flushed.
    image.SetPixel(7, 3, 2);
    TPGCanvas canvas(image);
    // White is nearest to entry 1 (250, 250, 250), so the filled 2 x 2 pixels store index 1.
    canvas.Painter()->fillRect(QRect(0, 0, 2, 2), QColor(255, 255, 255));
    canvas.Flush();
    QCOMPARE(image.GetPixel(0, 0), 1u);
    QCOMPARE(image.GetPixel(1, 1), 1u);
    QCOMPARE(image.GetPixel(2, 2), 0u);
    QCOMPARE(image.GetPixel(7, 3), 2u);  // untouched pixels keep their index
  }

  void clipboardRoundTripIsExact_data() {
    QTest::addColumn<int>("bitCountNum");
    QTest::newRow("1 bit") << 0;
    QTest::newRow("4 bits") << 1;
    QTest::newRow("8 bits") << 2;
    QTest::newRow("24 bits") << 3;
  }

  void clipboardRoundTripIsExact() {
    QFETCH(int, bitCountNum);
    const auto image = RandomImage(13, 7, bitCountNum);
    // The returned data is owned here; it carries a BMP file, starting with "BM", and an image as
    // well.
    std::unique_ptr<QMimeData> data(MakeClipboardData(*image));
    QVERIFY(data->hasFormat(kClipboardBmpMime));
    QVERIFY(data->hasImage());
    QCOMPARE(data->data(kClipboardBmpMime).left(2), QByteArray("BM"));
    TPixelGraphic pasted;
    // Pasting back must give the same width, format, palette and every pixel value, not only the
    // same colours.
    QVERIFY(PasteFromMimeData(pasted, *data));
    QCOMPARE(pasted.Width(), 13);
    QCOMPARE(pasted.BitCountNum(), bitCountNum);
    QCOMPARE(pasted.PaletteColors(), image->PaletteColors());
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) QCOMPARE(pasted.GetPixel(x, y), image->GetPixel(x, y));
  }

  void pastingAForeignImage() {
    QMimeData data;
    QImage q(3, 2, QImage::Format_RGB32);
    q.fill(qRgb(10, 20, 30));
    q.setPixel(2, 1, qRgb(200, 100, 50));
    // Only image data is set, with no BMP, so pasting takes the image as a 24-bit picture.
    data.setImageData(q);
    TPixelGraphic pasted;
    QVERIFY(PasteFromMimeData(pasted, data));
    QCOMPARE(pasted.BitCount(), 24);
    QCOMPARE(pasted.GetPixel(0, 0), RGBColor(10, 20, 30));
    QCOMPARE(pasted.GetPixel(2, 1), RGBColor(200, 100, 50));
    QMimeData empty;
    empty.setText("no picture");
    QVERIFY(!PasteFromMimeData(pasted, empty));
  }

  void qImagesBecomePictures() {
    // Odd widths, so rows of both have padding the copy must not carry over.
    QImage rgb(5, 3, QImage::Format_ARGB32);
    QImage indexed(5, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(250, 0, 9), qRgb(0, 255, 0), qRgb(7, 7, 200)});
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        rgb.setPixel(x, y, qRgba(x * 50, y * 100, x + y, 255));
        indexed.setPixel(x, y, uint((x + y) % 4));
      }
    TPixelGraphic fromRgb, fromIndexed;
    TrueColorFromQImage(fromRgb, rgb);
    IndexedFromQImage(fromIndexed, indexed);
    QCOMPARE(fromRgb.BitCount(), 24);
    QCOMPARE(fromIndexed.BitCount(), 8);
    // The four-entry table becomes a 256-entry palette; the entries past the table read black.
    QCOMPARE(fromIndexed.PaletteCount(), 256);
    QCOMPARE(fromIndexed.PaletteColor(1), RGBColor(250, 0, 9));
    QCOMPARE(fromIndexed.PaletteColor(4), RGBColor(0, 0, 0));  // beyond the image's table
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        QCOMPARE(fromRgb.GetPixel(x, y), RGBColor(x * 50, y * 100, x + y));
        QCOMPARE(fromIndexed.GetPixel(x, y), std::uint32_t((x + y) % 4));
      }
    TrueColorFromQImage(fromRgb, QImage());
    QVERIFY(fromRgb.GetEmpty());
  }

  void truncatedClipboardBitmapRaises() {
    QMimeData data;
    // A "BM" header cut off after four bytes must make PasteFromMimeData throw.
    data.setData(kClipboardBmpMime, QByteArray("BM\x10\x00", 4));
    TPixelGraphic pasted;
    bool raised = false;
    try {
      PasteFromMimeData(pasted, data);
    } catch (const std::exception&) {
      raised = true;
    }
    QVERIFY(raised);
  }

  void printsCentredOnAPdfPage() {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    printer.setPageOrientation(QPageLayout::Portrait);
    const auto image = RandomImage(64, 32, 3);
    // The 16777216 in the document name is 2^24, the colour count of a 24-bit picture.
    QVERIFY(PrintPixelGraphic(*image, printer, false, true, nullptr, "Lumora"));
    QCOMPARE(printer.docName(), QString("Lumora Graphic 64x32x16777216"));
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);  // restored
    QVERIFY(QFileInfo(dir.filePath("out.pdf")).size() > 0);
    // An empty picture prints nothing and returns false.
    QVERIFY(!PrintPixelGraphic(TPixelGraphic(), printer, false, true, nullptr, "Lumora"));
  }
};

QTEST_MAIN(ViewerDrawTest)
#include "viewer_draw_test.moc"
