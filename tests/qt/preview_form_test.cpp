// The preview window: "Page 1 of 0" with no pages, page buttons through navigation, the
// fit modes and zoom list, zoom clicks, go-to-page, the tools' cursors and hints, and
// "Save as PDF...".
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "platform/message_box.h"
#include "printing/preview_form.h"
#include "qt_test_support.h"
#include "printing/preview_printer.h"
#include "printing/preview_rules.h"

using namespace lumora::printing;

namespace {

// The whole page panel lies inside the visible page area, nothing to scroll.
bool PageFitsTheArea(const TPreviewForm& f) {
  // The page counts as fitting only with 20 pixels of slack on each axis and both scroll bars
  // having nothing to scroll.
  const QSize area = f.PageArea->viewport()->size();
  const QRect panel = f.PagePanel->geometry();
  return panel.width() + 20 <= area.width() && panel.height() + 20 <= area.height() &&
         f.PageArea->horizontalScrollBar()->maximum() == 0 && f.PageArea->verticalScrollBar()->maximum() == 0;
}

std::unique_ptr<TPreviewPrinter> EngineWithPages(int pages) {
  // Same engine setup as the main window; each page is drawn with only its header and footer.
  auto p = std::make_unique<TPreviewPrinter>(std::make_shared<TFixedPrintDevice>(LetterMetrics(600)));
  ApplyMainWindowSettings(*p);
  p->BeginDoc();
  // NewPage comes before every page but the first, so 0 gives a begun and ended document with no
  // page and 3 gives three pages.
  for (int i = 0; i < pages; ++i) {
    if (i) p->NewPage();
    p->DrawHeaderFooter(i + 1);
  }
  p->EndDoc();
  return p;
}

struct TButtons {
  bool next, prev, go;
};

// The three forward controls are enabled together, as are the three backward ones; Go To Page is
// checked on its own.
void CheckButtons(const TPreviewForm& f, TButtons b) {
  QCOMPARE(f.NextBut->isEnabled(), b.next);
  QCOMPARE(f.NextPageBut->isEnabled(), b.next);
  QCOMPARE(f.LastPageBut->isEnabled(), b.next);
  QCOMPARE(f.PrevBut->isEnabled(), b.prev);
  QCOMPARE(f.PrevPageBut->isEnabled(), b.prev);
  QCOMPARE(f.FirstPageBut->isEnabled(), b.prev);
  QCOMPARE(f.GoPageBut->isEnabled(), b.go);
}

}  // namespace

class PreviewFormTest : public QObject {
  Q_OBJECT
 private slots:
  // A recorder in place of real message boxes keeps any message from blocking the run.
  void initTestCase() { lumora::platform::SetMessageBoxes(std::make_shared<lumora::platform::TRecordingMessageBoxes>()); }

  void emptyDocumentShowsPageOneOfZero() {
    auto p = EngineWithPages(0);
    TPreviewForm f(*p);
    QCOMPARE(f.windowTitle(), QStringLiteral("Preview Form"));
    QCOMPARE(f.size(), QSize(640, 504));
    // With no pages the label still counts from 1, every navigation button and Save as PDF are
    // off, and printing stays available.
    QCOMPARE(f.PageLabel->text(), QStringLiteral("Page 1 of 0"));
    CheckButtons(f, {false, false, false});
    QVERIFY(f.PrintBut->isEnabled());
    QVERIFY(!f.SavePdfBut->isEnabled());
    f.grab();  // paints an empty panel without a page
  }

  void navigationFollowsThePage() {
    auto p = EngineWithPages(3);
    TPreviewForm f(*p);
    QCOMPARE(f.PageLabel->text(), QStringLiteral("Page 1 of 3"));
    CheckButtons(f, {true, false, true});
    f.NextBut->click();
    QCOMPARE(f.PageLabel->text(), QStringLiteral("Page 2 of 3"));
    CheckButtons(f, {true, true, true});
    f.LastPageBut->click();
    QCOMPARE(f.CurrentPage(), 2);
    CheckButtons(f, {false, true, true});
    f.FirstPageBut->click();
    QCOMPARE(f.CurrentPage(), 0);
    // AskPage gets the current page counted from 1 and the page count; called here with 1 and 3,
    // it answers page 3, which the label shows as Page 3 of 3 and CurrentPage as index 2.
    f.AskPage = [](int current, int maximum) -> std::optional<int> {
      return current == 1 && maximum == 3 ? std::optional<int>(3) : std::nullopt;
    };
    f.GoPageBut->click();
    QCOMPARE(f.PageLabel->text(), QStringLiteral("Page 3 of 3"));
    // No answer leaves the page where it was.
    f.AskPage = [](int, int) -> std::optional<int> { return std::nullopt; };
    f.GoPageBut->click();
    QCOMPARE(f.CurrentPage(), 2);
    auto one = EngineWithPages(1);
    TPreviewForm single(*one);
    // A single page has nothing to step to, so Go To Page is off as well.
    CheckButtons(single, {false, false, false});
  }

  void zoomListAndFitModes() {
    auto p = EngineWithPages(1);
    TPreviewForm f(*p);
    // At 96 pixels per inch, 100% makes the panel 816 x 1056, an 8.5 x 11 inch page at 96 pixels
    // each.
    f.SetScreenPpi(96);
    QCOMPARE(f.ZoomList->currentText(), QStringLiteral("Fit To Width"));
    QVERIFY(f.FitWidthBut->isChecked());
    QVERIFY(!f.FitPageBut->isChecked());
    const int cw = f.PageArea->viewport()->width();
    QCOMPARE(f.Zoom(), FitToWidthZoom(cw, 96, LetterMetrics(600)));
    f.ZoomList->setCurrentIndex(6);  // 100%
    QCOMPARE(f.Zoom(), 1.0);
    QCOMPARE(f.ZoomLabel->text(), QStringLiteral("100%"));
    QCOMPARE(f.PagePanel->size(), QSize(816, 1056));
    QVERIFY(!f.FitWidthBut->isChecked() && !f.FitPageBut->isChecked());
    // Each zoom click multiplies or divides by 1.5: a left click takes 100% to 150% (1224 x 1584),
    // which no list entry has, so the list shows Custom; a right click from 100% gives 1 / 1.5,
    // shown as 67%.
    f.ZoomClick(QPoint(408, 528), Qt::LeftButton);
    QCOMPARE(f.ZoomLabel->text(), QStringLiteral("150%"));
    QCOMPARE(f.ZoomList->currentText(), QStringLiteral("Custom"));
    QCOMPARE(f.PagePanel->size(), QSize(1224, 1584));
    f.ZoomList->setCurrentIndex(6);
    f.ZoomClick(QPoint(10, 10), Qt::RightButton);
    QCOMPARE(f.ZoomLabel->text(), QStringLiteral("67%"));
    // Shown and exposed, so the viewport has its real size before Fit To Page measures it.
    f.resize(700, 900);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.FitPageBut->click();
    QCOMPARE(f.ZoomList->currentIndex(), kZoomFitToPage);
    QVERIFY(f.FitPageBut->isChecked());
    QVERIFY(PageFitsTheArea(f));
    // Clicks cannot grow the panel beyond a widget's size.
    for (int i = 0; i < 60; ++i) f.ZoomClick(QPoint(1, 1), Qt::LeftButton);
    QCOMPARE(f.Zoom(), kMaxZoom);
  }

  // Ctrl + wheel zooms around the pointer: the page point under it stays under it.
  void wheelZoomKeepsThePagePointUnderThePointer() {
    auto p = EngineWithPages(1);
    TPreviewForm f(*p);
    f.SetScreenPpi(96);
    f.resize(700, 900);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.ZoomList->setCurrentIndex(6);  // 100%
    QWidget* area = f.PageArea->viewport();
    const QPoint at(300, 400);
    // Maps the fixed viewport point into panel coordinates and divides by the zoom, giving the
    // page point at 100% under the pointer.
    const auto pagePoint = [&] { return QPointF(f.PagePanel->mapFrom(area, at)) / f.Zoom(); };
    const QPointF before = pagePoint();
    lumora::test::WheelAt(area, at, 1);
    QCOMPARE(f.Zoom(), 1.5);
    QCOMPARE(f.ZoomList->currentText(), QStringLiteral("Custom"));
    QCOMPARE(f.ZoomLabel->text(), QStringLiteral("150%"));
    const QPointF after = pagePoint();
    // Scaled back up by the 1.5 zoom, the drift must stay within one screen pixel.
    QVERIFY2(qAbs(after.x() - before.x()) * 1.5 <= 1 && qAbs(after.y() - before.y()) * 1.5 <= 1,
             qPrintable(QString("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
    // Two steps out from 1.5 divide by 1.5 twice: 1.5 / 2.25 = 2/3.
    lumora::test::WheelAt(area, at, -2);
    QCOMPARE(f.Zoom(), 2.0 / 3);
    // Without Ctrl the wheel scrolls as before.
    lumora::test::WheelAt(area, at, -1, Qt::NoModifier);
    QCOMPARE(f.Zoom(), 2.0 / 3);
  }

  // On a landscape page "Fit To Page" shows the whole page in a window taller than wide
  // and in one wider than tall.
  void fitToPageShowsAWholeLandscapePage_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("tall window") << QSize(500, 760);
    QTest::newRow("wide window") << QSize(1000, 500);
  }
  void fitToPageShowsAWholeLandscapePage() {
    QFETCH(QSize, window);
    auto p = std::make_unique<TPreviewPrinter>(std::make_shared<TFixedPrintDevice>(LetterMetrics(600)));
    ApplyMainWindowSettings(*p);
    // Set before BeginDoc so the page is laid out turned.
    p->Orientation = TPrinterOrientation::poLandscape;
    p->BeginDoc();
    p->DrawHeaderFooter(1);
    p->EndDoc();
    TPreviewForm f(*p);
    f.SetScreenPpi(96);
    f.resize(window);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.FitPageBut->click();
    QVERIFY(f.PagePanel->width() > f.PagePanel->height());  // the page is turned
    QVERIFY(PageFitsTheArea(f));
  }

  void toolsCursorsAndHints() {
    auto p = EngineWithPages(1);
    TPreviewForm f(*p);
    QVERIFY(f.ZoomTool->isChecked());
    // The zoom tool's cursor is a bitmap; the hand tool switches it to the pointing hand, and
    // choosing one tool unchecks the other.
    QCOMPARE(f.PagePanel->cursor().shape(), Qt::BitmapCursor);
    f.HandTool->click();
    QVERIFY(!f.ZoomTool->isChecked());
    QCOMPARE(f.PagePanel->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(f.ZoomTool->toolTip(), QStringLiteral("Selects the Zoom Tool to zoom in or out"));
    QCOMPARE(f.GoPageBut->toolTip(), QStringLiteral("Go to Page by Page Number"));
    QCOMPARE(f.PagePanel->toolTip(),
             QStringLiteral("Page View.  With Zoom Tool, left or right click to zoom in/out.  Click && drag with Hand Tool to pan."));
    QCOMPARE(f.ZoomList->count(), 12);
    QCOMPARE(f.PrintBut->text(), QStringLiteral("&Print..."));
    QCOMPARE(f.PrevBut->text(), QStringLiteral("Pre&v"));
    // The hand tool pans by the drag.
    f.show();
    // At 200% the page is wider than the window, so the horizontal bar has room to move.
    f.ZoomList->setCurrentIndex(9);  // 200%
    QApplication::processEvents();
    QScrollBar* h = f.PageArea->horizontalScrollBar();
    // Dragging 20 pixels to the left moves the bar 20 to the right, from 100 to 120; the move is
    // sent directly with the left button held, so the panel sees a drag.
    h->setValue(100);
    QTest::mousePress(f.PagePanel, Qt::LeftButton, {}, QPoint(300, 300));
    QMouseEvent move(QEvent::MouseMove, QPointF(280, 300), f.PagePanel->mapToGlobal(QPointF(280, 300)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(f.PagePanel, &move);
    QCOMPARE(h->value(), 120);
    QTest::mouseRelease(f.PagePanel, Qt::LeftButton, {}, QPoint(280, 300));
  }

  void saveAsPdf() {
    QTemporaryDir dir;
    auto p = EngineWithPages(2);
    TPreviewForm f(*p);
    // The path comes back without an extension and .pdf is added; an empty path stands for a
    // cancelled dialog and writes no second file.
    f.AskPdfPath = [&] { return dir.filePath("out"); };
    f.SavePdfBut->click();
    QVERIFY(QFile::exists(dir.filePath("out.pdf")));
    f.AskPdfPath = [] { return QString(); };
    f.SavePdfBut->click();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
  }
};

QTEST_MAIN(PreviewFormTest)
#include "preview_form_test.moc"
