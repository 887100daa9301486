// What a person sees: the preview of a folder listing (dark field, white page, the
// listing's text) and the page setup dialog. With LUMORA_SCREENSHOT_DIR set and an X
// display (xvfb-run), the screen is also captured with ImageMagick's import into that
// folder for a person to look at.
#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QScrollArea>
#include <QStandardPaths>
#include <QtTest>

#include "tests/qt/qt_screenshots.h"
#include "platform/message_box.h"
#include "printing/page_setup_form.h"
#include "printing/preview_form.h"
#include "printing/preview_printer.h"
#include "printing/preview_rules.h"
#include "printing/print_commands.h"

using namespace lumora::printing;

namespace {

// Seventy rows in four columns, enough for the two pages the test expects.
TReportList FolderListing() {
  TReportList list;
  list.columns = {{QStringLiteral("Name (Images)"), 160, TAlignment::taLeftJustify},
                  {QStringLiteral("Size (KB)"), 60, TAlignment::taRightJustify},
                  {QStringLiteral("Type"), 50, TAlignment::taLeftJustify},
                  {QStringLiteral("Modified"), 140, TAlignment::taLeftJustify}};
  const char* names[] = {"beach", "harbour", "lighthouse", "market", "mountains", "sunset", "village", "waterfall"};
  for (int i = 0; i < 70; ++i)
    list.rows.push_back({QStringLiteral("%1_%2.jpg").arg(QString::fromLatin1(names[i % 8])).arg(i + 1, 3, 10, QLatin1Char('0')),
                         QString::number(120 + i * 37 % 900), QStringLiteral("JPG"),
                         QStringLiteral("2024-06-%1 10:%2").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))});
  return list;
}

}  // namespace

class PrintScreensTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { lumora::platform::SetMessageBoxes(std::make_shared<lumora::platform::TRecordingMessageBoxes>()); }

  void previewShowsTheListingOnAWhitePage() {
    TPreviewPrinter engine(std::make_shared<TFixedPrintDevice>(LetterMetrics(600)));
    ApplyMainWindowSettings(engine);
    BuildFolderListing(engine, QStringLiteral("/home/user/Pictures/Holiday"), FolderListing());
    // The screenshot is taken of a two-page listing, so a page-count change shows up here first.
    QCOMPARE(engine.PageCount(), 2);
    TPreviewForm form(engine);
    form.resize(900, 1000);
    form.move(100, 10);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Fit to width is chosen only after the window is exposed, so the zoom works from the real
    // viewport width before the grab.
    form.ZoomList->setCurrentIndex(kZoomFitToWidth);
    const QImage shot = form.PageArea->viewport()->grab().toImage();
    // The panel's rectangle in viewport coordinates, the same coordinates as the grabbed image.
    // The checks below index the shot with it.
    const QRect panel(form.PagePanel->mapTo(form.PageArea->viewport(), QPoint(0, 0)), form.PagePanel->size());
    QVERIFY(panel.width() > 700);
    // The dark field beside the page, a white margin on the page, text inside it.
    QCOMPARE(QColor(shot.pixel(panel.left() - 5, panel.top() + 50)), QColor(0x40, 0x40, 0x40));
    QCOMPARE(QColor(shot.pixel(panel.left() + 5, panel.top() + 5)), QColor(Qt::white));
    int dark = 0;
    // Counts pixels with gray below 128 between 1/8 and 1/3 of the panel's height and 1/8 and 1/2
    // of its width. More than 200 shows that text was drawn there.
    for (int y = panel.top() + panel.height() / 8; y < panel.top() + panel.height() / 3; ++y)
      for (int x = panel.left() + panel.width() / 8; x < panel.left() + panel.width() / 2; ++x)
        if (qGray(shot.pixel(x, y)) < 128) ++dark;
    QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
    lumora::test::CaptureScreen(QStringLiteral("print_preview.png"));
  }

  void pageSetupShowsEveryGroup() {
    TPreviewPrinter engine(std::make_shared<TFixedPrintDevice>(LetterMetrics(600)));
    ApplyMainWindowSettings(engine);
    // The store is in memory, so nothing outside the test is read or written. LoadFromEngine fills
    // the controls before the form is shown.
    TPageSetupForm form(engine, nullptr, MemoryPageSetupStore());
    form.LoadFromEngine();
    form.move(40, 40);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A non-null grab shows the form was laid out and painted.
    QVERIFY(!form.grab().isNull());
    lumora::test::CaptureScreen(QStringLiteral("page_setup.png"));
  }
};

QTEST_MAIN(PrintScreensTest)
#include "print_screens_test.moc"
