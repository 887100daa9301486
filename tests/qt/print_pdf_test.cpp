// The pages as PDF, read back with poppler: page count and size (pdfinfo), the header,
// footer and page number where the engine put them (pdftotext -bbox, within one device
// pixel), and a picture's colours at its rectangle (pdftoppm). Both ways out are checked:
// "Save as PDF..." and a print job on a PDF printer.
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/message_box.h"
#include "printing/preview_printer.h"
#include "printing/print_commands.h"

using namespace lumora::printing;

namespace {

// Points per device pixel at the engine's 600 dpi: 72/600 = 0.12, so a poppler coordinate of 72 pt
// divides back to 600 px, one inch.
constexpr double kPointsPerPixel = 72.0 / 600.0;

// Both tests start the same way: a preview engine over a fixed letter device at 600 dpi, with the
// main window's settings applied.
std::unique_ptr<TPreviewPrinter> LetterEngine() {
  auto p = std::make_unique<TPreviewPrinter>(std::make_shared<TFixedPrintDevice>(LetterMetrics(600)));
  ApplyMainWindowSettings(*p);
  return p;
}

TReportList Listing(int rows) {
  TReportList list;
  list.columns = {{QStringLiteral("Name"), 160, TAlignment::taLeftJustify},
                  {QStringLiteral("Size"), 60, TAlignment::taRightJustify}};
  for (int i = 0; i < rows; ++i) list.rows.push_back({QStringLiteral("file%1.jpg").arg(i), QString::number(i)});
  return list;
}

// Gives the tool's standard output, or an empty string when it does not finish within 30 s or
// exits non-zero. A missing or failing tool then makes the regex checks below fail instead of
// hanging.
QString Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

struct TWordBox {
  // -1 marks a box that no match filled.
  double xMin = -1, yMin = -1, xMax = -1, yMax = -1;
};

// The boxes of `word` on page `page` (from 1), in reading order.
QList<TWordBox> WordBoxes(const QString& pdf, int page, const QString& word) {
  const QString html = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                                         QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
  // Static, so the pattern is compiled once. It reads pdftotext's XHTML output, one word element
  // per word, with its box in points.
  static const QRegularExpression re(
      QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
  QList<TWordBox> boxes;
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    // Only words equal to `word` count. pdftotext splits at spaces, so "Page 2" has to be looked
    // up as "Page" and "2".
    if (m.captured(5) == word) boxes.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()});
  }
  return boxes;
}

// The text's top in device pixels from poppler's box: the box spans the font's ascent
// and descent around the baseline, as the engine's text top does.
void ComparePixels(double points, int pixels, const char* what) {
  // Points back to device pixels. The one-pixel tolerance absorbs rounding: 72.1 pt gives about
  // 600.8 px and passes against 600.
  const double measured = points / kPointsPerPixel;
  QVERIFY2(std::abs(measured - pixels) <= 1.0, qPrintable(QStringLiteral("%1: %2 px, expected %3").arg(QString::fromLatin1(what)).arg(measured).arg(pixels)));
}

// Gives the first recorded text op whose text equals `text` exactly, or null when there is none;
// the caller checks for null before use.
const TTextOp* FindText(const TPageRecording& page, const QString& text) {
  for (const TTextOp* t : page.Texts())
    if (t->text == text) return t;
  return nullptr;
}

}  // namespace

class PrintPdfTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Recording message boxes, so no modal dialog can block the run.
    lumora::platform::SetMessageBoxes(std::make_shared<lumora::platform::TRecordingMessageBoxes>());
    // A skip in initTestCase skips every test in the class, so a missing poppler tool stops the
    // whole run cleanly.
    for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        QSKIP("poppler-utils (pdfinfo, pdftotext, pdftoppm) are not installed; scripts/install-deps.sh installs them");
  }

  void listingPositions_data() {
    QTest::addColumn<bool>("throughPrinter");
    QTest::newRow("Save as PDF") << false;
    QTest::newRow("PDF printer") << true;
  }
  void listingPositions() {
    QFETCH(bool, throughPrinter);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("listing.pdf");
    auto p = LetterEngine();
    BuildFolderListing(*p, QStringLiteral("/srv/Pictures"), Listing(80));
    // 80 rows must fill exactly two pages; the positions below are read from the second page.
    QCOMPARE(p->PageCount(), 2);
    if (throughPrinter) {
      // The printer route takes a HighResolution PDF printer. The device's page and the engine's
      // orientation are applied to it before the job, so its page matches the recording.
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      p->Device().Configure(printer, p->Orientation);
      QString error;
      // The range 0 to 1 has to yield both pages, because pdfinfo must then report two.
      QVERIFY2(p->PrintPages(printer, 0, 1, &error), qPrintable(error));
    } else {
      QString error;
      QVERIFY2(p->SaveAsPdf(pdf, &error), qPrintable(error));
    }
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
    // Letter is 8.5 x 11 in, which is 612 x 792 pt; a scaled or rotated page fails here.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts \\(letter\\)"))), qPrintable(info));

    // Page(1) is the second page of the recording. It is matched against pdftotext's page 2, which
    // counts from 1.
    const TPageRecording& page = p->Page(1);
    const TTextOp* header = FindText(page, QStringLiteral("/srv/Pictures"));
    const TTextOp* number = FindText(page, QStringLiteral("Page 2"));
    QVERIFY(header && number);
    const auto headerBox = WordBoxes(pdf, 2, QStringLiteral("/srv/Pictures"));
    QCOMPARE(headerBox.size(), 1);
    ComparePixels(headerBox[0].xMin, header->topLeft.x(), "header left");
    ComparePixels(headerBox[0].xMax, header->topLeft.x() + header->width, "header right");
    const QFontMetricsF hm(header->font);
    // The recorded op carries only the text's top. Its bottom is that top plus the font's ascent
    // plus descent, rounded to whole pixels.
    ComparePixels(headerBox[0].yMax, header->topLeft.y() + int(std::lround(hm.ascent() + hm.descent())), "header bottom");
    const auto footerBox = WordBoxes(pdf, 2, QStringLiteral("Lumora"));
    QCOMPARE(footerBox.size(), 1);
    // 600 px is one inch in from the left edge at 600 dpi.
    ComparePixels(footerBox[0].xMin, 600, "footer left");
    const auto numberBox = WordBoxes(pdf, 2, QStringLiteral("2"));
    QVERIFY(!numberBox.isEmpty());
    // 4500 is 5100 - 600: the 8.5 in letter width at 600 dpi, less one inch. back() takes the last
    // "2" in reading order, which is the footer's, even if a listing cell also reads 2.
    ComparePixels(numberBox.back().xMax, 4500, "page number right");
    // Footer and page number share the footer line.
    const auto pageWord = WordBoxes(pdf, 2, QStringLiteral("Page"));
    QCOMPARE(pageWord.size(), 1);
    // The footer word and "Page" must have bottoms within one point of each other.
    QVERIFY(std::abs(pageWord[0].yMax - footerBox[0].yMax) < 1.0);
    // The footer's top, in device pixels, must lie between 6430 and 6480.
    QVERIFY(footerBox[0].yMin / kPointsPerPixel > 6450 - 20 && footerBox[0].yMin / kPointsPerPixel < 6450 + 30);
  }

  void printImagePicturesAtTheirRectangles() {
    QTemporaryDir dir;
    QImage tall(2000, 3000, QImage::Format_RGB32);
    tall.fill(QColor(200, 30, 40));
    QImage wide(600, 200, QImage::Format_RGB32);
    wide.fill(QColor(20, 60, 220));
    QVERIFY(tall.save(dir.filePath("tall.png")));
    QVERIFY(wide.save(dir.filePath("wide.png")));
    auto p = LetterEngine();
    // The filter accepts every path, so both pictures go in; r.pictures counts the pictures
    // placed.
    const auto r = BuildImagePages(*p, {dir.filePath("tall.png"), dir.filePath("wide.png")}, [](const QString&) { return true; });
    QCOMPARE(r.pictures, 2);
    const QString pdf = dir.filePath("pictures.pdf");
    QVERIFY(p->SaveAsPdf(pdf));
    // One picture per page.
    QVERIFY(Run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    // 75 dpi: one raster pixel is 8 device pixels.
    QVERIFY(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("75"), QStringLiteral("-png"), pdf,
                                                         dir.filePath("page")}) == 0);
    // pdftoppm adds -1 and -2 to the given prefix for the two pages.
    const QImage first(dir.filePath("page-1.png"));
    const QImage second(dir.filePath("page-2.png"));
    // 8.5 x 11 in at 75 dpi: 637.5 rounds up to 638, and 825 is exact.
    QCOMPARE(first.size(), QSize(638, 825));
    // Converts device pixels to raster pixels by 600/75 = 8. For example, (2550, 3300) reads
    // raster pixel (318, 412).
    const auto at = [](const QImage& img, int px, int py) { return QColor(img.pixel(px / 8, py / 8)); };
    // Allows up to 8 on each channel for colour shifts from rasterising.
    const auto near = [](QColor a, QColor b) {
      return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
    };
    // Page 1: (750, 600)-(4350, 6000).
    QVERIFY(near(at(first, 2550, 3300), QColor(200, 30, 40)));
    // The 2000 x 3000 picture keeps its 2:3 shape: fitted to the 5400-pixel height it is 3600
    // wide, centred in the 3900-wide area from 600, so its left edge is 600 + 150 = 750. Points 30
    // px inside the corners must be red, points 50 px outside the sides white.
    QVERIFY(near(at(first, 780, 630), QColor(200, 30, 40)));
    QVERIFY(near(at(first, 4320, 5970), QColor(200, 30, 40)));
    QVERIFY(near(at(first, 700, 3300), Qt::white));
    QVERIFY(near(at(first, 4400, 3300), Qt::white));
    // Page 2: 3900 wide, 1300 high, centred in the 5400-pixel-high area.
    const int top = 600 + (5400 - 1300) / 2;
    QVERIFY(near(at(second, 2550, top + 650), QColor(20, 60, 220)));
    // 40 px above the top, and 40 below the bottom (2650 + 1340 against 3950), must be white.
    QVERIFY(near(at(second, 2550, top - 40), Qt::white));
    QVERIFY(near(at(second, 2550, top + 1340), Qt::white));
  }
};

QTEST_MAIN(PrintPdfTest)
#include "print_pdf_test.moc"
