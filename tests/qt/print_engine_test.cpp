// The print engine against an injected 600-dpi Letter device: header, footer and page
// number positions, the listing's rows and pages, "Print Image" pages, copies and ranges
// through the print dialog, and PDF output written safely.
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/message_box.h"
#include "printing/page_setup_form.h"
#include "printing/preview_printer.h"
#include "printing/print_commands.h"
#include "tests/qt/qt_test_support.h"

using namespace lumora::printing;

namespace {

// Builds an engine on a fixed 600-dpi Letter device, so a page is 5100 by 6600 pixels and an inch
// is 600 pixels; the main window's settings supply the margins and texts that the tests below
// measure against.
std::unique_ptr<TPreviewPrinter> LetterEngine() {
  auto p = std::make_unique<TPreviewPrinter>(std::make_shared<TFixedPrintDevice>(LetterMetrics(600)));
  ApplyMainWindowSettings(*p);
  return p;
}

// Makes a four-column listing with the given number of rows. Row i shows "picture<i>.jpg" and size
// i + 1, so the size cell "1" belongs to row 0.
TReportList Listing(int rows) {
  TReportList list;
  list.columns = {{QStringLiteral("Name (Images)"), 160, TAlignment::taLeftJustify},
                  {QStringLiteral("Size (KB)"), 60, TAlignment::taRightJustify},
                  {QStringLiteral("Type"), 50, TAlignment::taLeftJustify},
                  {QStringLiteral("Modified"), 140, TAlignment::taLeftJustify}};
  for (int i = 0; i < rows; ++i)
    list.rows.push_back({QStringLiteral("picture%1.jpg").arg(i), QString::number(i + 1), QStringLiteral("JPG"),
                         QStringLiteral("2024-01-01 12:00")});
  return list;
}

// Returns the first text op on the page whose string equals the given text, or null if there is
// none. A test that expects a text twice on one page sees only the first.
const TTextOp* FindText(const TPageRecording& page, const QString& text) {
  for (const TTextOp* t : page.Texts())
    if (t->text == text) return t;
  return nullptr;
}

// The row height of the body font: "f" plus internal and external leading.
int RowHeight(TPreviewPrinter& p) {
  // A scratch page with the same size and resolution as the engine's device, so the font metrics
  // match those the listing uses.
  TPageRecording scratch(5100, 6600);
  TPageCanvas canvas(scratch, 600);
  canvas.Font = DeviceFont(p.TextOptions.BodyFont, 600);
  return canvas.TextHeight(QStringLiteral("f")) + canvas.InternalLeading() + canvas.ExternalLeading();
}

// Writes a single-colour picture whose format follows the file's suffix; returns false when the
// save fails.
bool WritePicture(const QString& path, int w, int h, QColor color) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  return image.save(path);
}

}  // namespace

class PrintEngineTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { lumora::platform::SetMessageBoxes(std::make_shared<lumora::platform::TRecordingMessageBoxes>()); }

  void listingHeaderFooterAndPageNumber() {
    auto p = LetterEngine();
    BuildFolderListing(*p, QStringLiteral("/home/user/Pictures"), Listing(3));
    QCOMPARE(p->PageCount(), 1);
    const TPageRecording& page = p->Page(0);
    QCOMPARE(page.Width(), 5100);
    QCOMPARE(page.Height(), 6600);
    const TTextOp* header = FindText(page, QStringLiteral("/home/user/Pictures"));
    QVERIFY(header);
    // At 600 pixels per inch, HeaderMargin 0.25 gives y = 150, and the header is centred on x =
    // 2550, half of 5100.
    QCOMPARE(header->topLeft.y(), 150);
    QCOMPARE(header->topLeft.x(), 2550 - header->width / 2);
    QCOMPARE(header->font.pixelSize(), 150);  // 18 points at 600 ppi
    QVERIFY(header->font.bold());
    const TTextOp* footer = FindText(page, QStringLiteral("Lumora Directory Report"));
    QVERIFY(footer);
    // One-inch left margin gives x = 600; the footer sits 150 pixels above the bottom edge, 6600 -
    // 150.
    QCOMPARE(footer->topLeft, QPoint(600, 6450));
    QVERIFY(footer->font.italic());
    const TTextOp* number = FindText(page, QStringLiteral("Page 1"));
    QVERIFY(number);
    QCOMPARE(number->topLeft.y(), 6450);
    // The page number ends at the right margin: 5100 - 600 = 4500.
    QCOMPARE(number->topLeft.x() + number->width, 4500);
    // The listing's settings stay in the engine.
    QCOMPARE(p->TextOptions.MarginTop, 0.75);
    QCOMPARE(p->TextOptions.HeaderMargin, 0.25);
  }

  // Switching to centimetres converts the stored margins, 0.75 in becoming 0.75 × 2.54 cm, so the
  // drawn positions stay the same.
  void listingInCentimetresKeepsTheSameLengths() {
    auto p = LetterEngine();
    ApplyMetricUnits(*p);
    BuildFolderListing(*p, QStringLiteral("/home/user/Pictures"), Listing(3));
    const TTextOp* header = FindText(p->Page(0), QStringLiteral("/home/user/Pictures"));
    QVERIFY(header);
    QCOMPARE(header->topLeft.y(), 150);
    QCOMPARE(FindText(p->Page(0), QStringLiteral("Page 1"))->topLeft.y(), 6450);
    QCOMPARE(p->TextOptions.MarginTop, 0.75 * 2.54);
  }

  void listingColumnsRowsAndPaging() {
    auto p = LetterEngine();
    const int h = RowHeight(*p);
    QVERIFY(h > 0);
    // Rows per page: from the top margin + 2h + 10 down to Lb.
    const int top = 450, lb = 6600 - 300;
    // Counts the whole rows that fit between the first row's top and Lb. One row more than this
    // forces the second page.
    const int perPage = (lb - (top + 2 * h + 10)) / h;
    BuildFolderListing(*p, QStringLiteral("/x"), Listing(perPage + 1));
    QCOMPARE(p->PageCount(), 2);
    const TTextOp* first = FindText(p->Page(0), QStringLiteral("picture0.jpg"));
    QVERIFY(first);
    QCOMPARE(first->topLeft, QPoint(600, top + 2 * h + 10));
    // The name column's width of 160 becomes 1440 pixels on this device, and the clip is one pixel
    // taller than a row.
    QCOMPARE(first->clip, QRect(600, top + 2 * h + 10, 1440, h + 1));
    // The size column is right-aligned in its 540-pixel cell.
    const TTextOp* size = FindText(p->Page(0), QStringLiteral("1"));
    QVERIFY(size);
    // The size column starts where the name column ends, at 600 + 1440 = 2040, and is 540 pixels
    // wide (60 → 540).
    QCOMPARE(size->topLeft.x() + size->width, 2040 + 540);
    // The header row is bold, the rows are not; the next page starts with its own header.
    const TTextOp* caption = FindText(p->Page(1), QStringLiteral("Name (Images)"));
    QVERIFY(caption && caption->font.bold());
    QVERIFY(!first->font.bold());
    const TTextOp* moved = FindText(p->Page(1), QStringLiteral("picture%1.jpg").arg(perPage));
    QVERIFY(moved);
    QCOMPARE(moved->topLeft.y(), top + 2 * h + 10);
    QVERIFY(FindText(p->Page(1), QStringLiteral("Page 2")));
    // The rule under the header row.
    bool line = false;
    for (const TPageOp& op : p->Page(0).Ops())
      if (const auto* l = std::get_if<TLineOp>(&op)) line = l->from == QPoint(600, top + h + 5) && l->to == QPoint(4500, top + h + 5);
    QVERIFY(line);
  }

  // Neither an empty listing nor a BeginDoc/EndDoc pair with nothing drawn leaves a page. Asking
  // for a page canvas is enough to make one count.
  void emptyListingAndUnusedPages() {
    auto p = LetterEngine();
    BuildFolderListing(*p, QStringLiteral("/empty"), Listing(0));
    QCOMPARE(p->PageCount(), 0);
    p->BeginDoc();
    p->EndDoc();
    QCOMPARE(p->PageCount(), 0);
    p->BeginDoc();
    p->PageCanvas();
    p->NewPage();
    p->EndDoc();
    QCOMPARE(p->PageCount(), 1);
  }

  void alignedTextAndPageNumberTexts() {
    auto p = LetterEngine();
    p->TextOptions.MarginLeft = 3.0;
    p->TextOptions.Header = QStringLiteral("Centred");
    p->TextOptions.PageNumText = QStringLiteral("%s page %d %n");
    p->TextOptions.PrintPageNumber = TPrintPageNumber::pnTop;
    p->TextOptions.PageNumAlign = TAlignment::taLeftJustify;
    p->BeginDoc();
    p->DrawHeaderFooter(7);
    p->EndDoc();
    const TTextOp* header = FindText(p->Page(0), QStringLiteral("Centred"));
    QVERIFY(header);
    QCOMPARE(header->topLeft.x(), 2550 - header->width / 2);  // the sheet's centre
    // Only %d is replaced, here by 7; %s and %n stay as written.
    const TTextOp* number = FindText(p->Page(0), QStringLiteral("%s page 7 %n"));
    QVERIFY(number);
    // MarginLeft 3.0 inches puts a left-aligned number at x = 1800; with pnTop it sits at y = 300.
    QCOMPARE(number->topLeft, QPoint(1800, 300));
    // Centimetres: 1.000 is 236 pixels.
    p->SetUnits(TUnits::unCentimeters);
    // 600 / 2.54 = 236.2, which rounds to 236.
    QCOMPARE(p->UnitsToPixelsX(1.0), 236);
  }

  void printImagePages() {
    QTemporaryDir dir;
    const QString tall = dir.filePath("tall.png"), wide = dir.filePath("wide.png");
    QVERIFY(WritePicture(tall, 2000, 3000, Qt::red));
    QVERIFY(WritePicture(wide, 300, 100, Qt::blue));
    QVERIFY(lumora::test::MakeFile(dir.filePath("notes.txt")));
    QVERIFY(lumora::test::MakeFile(dir.filePath("broken.jpg"), 40));
    const auto isPicture = [](const QString& n) { return !n.endsWith(QLatin1String(".txt")); };
    auto p = LetterEngine();
    QList<int> percents;
    // Four files: notes.txt is filtered out by isPicture, broken.jpg (40 bytes) fails to load and
    // goes into failures, and the two real pictures each get a page.
    const auto r = BuildImagePages(*p, {tall, dir.filePath("notes.txt"), dir.filePath("broken.jpg"), wide}, isPicture,
                                   [&](int v) { percents << v; });
    QVERIFY2(r.pictures == 2, qPrintable(r.failures.join(" | ")));
    QCOMPARE(r.failures.size(), 1);
    QVERIFY(r.failures.front().startsWith(QLatin1String("broken.jpg: ")));
    QCOMPARE(p->PageCount(), 2);
    // Four files give progress reports of 25, 50 and 75 percent.
    QCOMPARE(percents, (QList<int>{25, 50, 75}));
    const auto* image = std::get_if<TImageOp>(&p->Page(0).Ops().front());
    QVERIFY(image);
    // The 2000×3000 picture is fitted into 3600×5400 pixels, keeping its 2:3 ratio. The image
    // stored in the op is scaled down to 1440×2160, and the pixel at (700, 1000) checks the
    // content survived.
    QCOMPARE(image->target, QRect(QPoint(750, 600), QPoint(4349, 5999)));
    QCOMPARE(image->image.size(), QSize(1440, 2160));
    QCOMPARE(QColor(image->image.pixel(700, 1000)), QColor(Qt::red));
    QVERIFY(p->Page(0).Texts().empty());  // no header, footer or page number
    // Text files only: no pages.
    const auto none = BuildImagePages(*p, {dir.filePath("notes.txt")}, isPicture);
    QCOMPARE(none.pictures, 0);
    QCOMPARE(p->PageCount(), 0);
  }

  // The dialog asks for pages 2 to 3 with two copies. The engine runs one job per copy, each at
  // copy count 1, and each job records the pair (1, 2).
  void copiesAndRangesAreJobsOfTheirOwn() {
    auto p = LetterEngine();
    BuildFolderListing(*p, QStringLiteral("/x"), Listing(400));
    QVERIFY(p->PageCount() >= 3);
    p->RunPrintDialog = [](QPrinter& printer, QWidget*, int count) {
      // QCOMPARE returns from the function it sits in, so it is wrapped in a lambda that returns
      // void inside this bool-returning callback. The dialog must open showing the full range
      // 1..count.
      [&] { QCOMPARE(printer.fromPage(), 1); QCOMPARE(printer.toPage(), count); }();
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(2, 3);
      printer.setCopyCount(2);
      return true;
    };
    QList<QPair<int, int>> jobs;
    p->PrintJob = [&](QPrinter& printer, int first, int last, QString*) {
      jobs << qMakePair(first, last);
      return printer.copyCount() == 1;
    };
    QVERIFY(p->PrintWithDialog(nullptr));
    // Two copies give two separate jobs, each at copy count 1.
    QCOMPARE(jobs, (QList<QPair<int, int>>{{1, 2}, {1, 2}}));
    p->RunPrintDialog = [](QPrinter&, QWidget*, int) { return false; };
    jobs.clear();
    QVERIFY(!p->PrintWithDialog(nullptr));
    QVERIFY(jobs.isEmpty());
    // A refused job is reported, not counted as printed.
    p->RunPrintDialog = [](QPrinter&, QWidget*, int) { return true; };
    p->PrintJob = [](QPrinter&, int, int, QString* error) {
      *error = QStringLiteral("refused");
      return false;
    };
    QVERIFY(!p->PrintWithDialog(nullptr));
  }

  // SaveAsPdf fails and writes nothing while the engine has no pages.
  void saveAsPdfWritesSafely() {
    QTemporaryDir dir;
    auto p = LetterEngine();
    const QString target = dir.filePath("listing.pdf");
    QString error;
    QVERIFY(!p->SaveAsPdf(target, &error));  // no pages
    QVERIFY(!QFile::exists(target));
    BuildFolderListing(*p, QStringLiteral("/x"), Listing(5));
    // A 3-byte file already at the target must be replaced by the PDF. Afterwards only one file
    // remains in the folder.
    QVERIFY(lumora::test::MakeFile(target, 3));
    QVERIFY2(p->SaveAsPdf(target, &error), qPrintable(error));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // no temporary left
    // A folder that does not exist: failure, nothing written.
    QVERIFY(!p->SaveAsPdf(dir.filePath("missing/listing.pdf"), &error));
    QVERIFY(!error.isEmpty());
  }

  // The flag passed to ApplyStartDefaults picks the units: true gives centimetres with a 2.54 cm
  // left margin, false gives inches with a 1.0 inch margin.
  void startDefaultsFollowTheLocaleOnTheFirstRun() {
    const TPageSetupStore store = MemoryPageSetupStore();
    auto metric = LetterEngine();
    ApplyStartDefaults(*metric, true, store.Values.get());
    QCOMPARE(metric->Units(), TUnits::unCentimeters);
    QCOMPARE(metric->TextOptions.MarginLeft, 2.54);
    // 2.54 cm is one inch, which is 600 pixels.
    QCOMPARE(metric->UnitsToPixelsX(metric->TextOptions.MarginLeft), 600);
    auto inches = LetterEngine();
    ApplyStartDefaults(*inches, false, store.Values.get());
    QCOMPARE(inches->Units(), TUnits::unInches);
    QCOMPARE(inches->TextOptions.MarginLeft, 1.0);
  }
};

QTEST_MAIN(PrintEngineTest)
#include "print_engine_test.moc"
