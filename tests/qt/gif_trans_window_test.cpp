// The "GIF Transparency Selector": the colour under the pointer in the three panels, the
// click that chooses, the margins that choose nothing, and closing without a click.
#include <QLabel>
#include <QtTest>

#include "imaging/widgets/pg_image.h"
#include "tools/gif_trans_window.h"
#include "tools_test_files.h"
#include "ui/status_bar.h"

using namespace lumora;
using namespace lumora::tools;

class GifTransWindowTest : public QObject {
  Q_OBJECT

  // The viewport point of a point of the fitted picture box.
  static QPoint InBox(const TfrmGIFTrans& dialog, QPoint boxPoint) {
    return dialog.Viewer()->PicBoxRect().topLeft() + boxPoint;
  }
  static QString Panels(const TfrmGIFTrans& dialog) {
    const ui::TStatusBar* bar = dialog.StatusBar();
    return bar->PanelText(0) + " " + bar->PanelText(1) + " " + bar->PanelText(2);
  }
  static void ShowFitted(TfrmGIFTrans& dialog) {
    dialog.SetPicture(*test::TwoColorPicture(40, 10));  // red left half, white right half
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.Viewer()->Arrange(true);
  }

 private slots:
  void fitsThePictureAndShowsTheColourUnderThePointer() {
    TfrmGIFTrans dialog({});
    QCOMPARE(dialog.windowTitle(), QString("GIF Transparency Selector"));
    QVERIFY(dialog.findChild<QLabel*>("Panel1"));
    QCOMPARE(dialog.findChild<QLabel*>("Panel1")->text(), QString("Click on the color you want to be transparent..."));
    QCOMPARE(dialog.StatusBar()->PanelCount(), 3);
    ShowFitted(dialog);
    const QRect box = dialog.Viewer()->PicBoxRect();
    // Fitted with the aspect ratio kept: as wide as the viewer, a quarter as high, centred.
    QCOMPARE(box.width(), dialog.Viewer()->ClientSize().width());
    QVERIFY(qAbs(box.height() - box.width() / 4) <= 1);
    QVERIFY(box.top() > 0);

    QWidget* viewport = dialog.Viewer()->viewport();
    QTest::mouseMove(viewport, InBox(dialog, {box.width() * 3 / 4, box.height() / 2}));
    QCOMPARE(Panels(dialog), QString("R=255 G=255 B=255"));
    QTest::mouseMove(viewport, InBox(dialog, {2, 2}));
    QCOMPARE(Panels(dialog), QString("R=255 G=0 B=0"));
    // Over the margin above the picture nothing changes.
    QTest::mouseMove(viewport, QPoint(box.width() * 3 / 4, box.top() / 2));
    QCOMPARE(Panels(dialog), QString("R=255 G=0 B=0"));
    QVERIFY(!dialog.ChosenColor());
  }

  void aClickOnThePictureChoosesAndCloses() {
    TfrmGIFTrans dialog({});
    ShowFitted(dialog);
    const QRect box = dialog.Viewer()->PicBoxRect();
    QWidget* viewport = dialog.Viewer()->viewport();
    // A click in the margin chooses nothing and leaves the dialog open.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(box.width() / 2, box.top() / 2));
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.ChosenColor());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, InBox(dialog, {box.width() - 3, box.height() / 2}));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.ChosenColor(), std::optional<TColor>(RGBColor(255, 255, 255)));
  }

  void closingWithoutAClickChoosesNothing() {
    TfrmGIFTrans dialog({});
    dialog.SetPicture(*test::TwoColorPicture(40, 10));
    QTimer::singleShot(0, &dialog, [&] {
      QTest::mouseMove(dialog.Viewer()->viewport(), InBox(dialog, {1, 1}));  // red under the pointer
      dialog.reject();  // Escape or the close button
    });
    QCOMPARE(dialog.ChooseColor(*test::TwoColorPicture(40, 10)), std::nullopt);

    // A later run starts afresh: a click there gives its own colour.
    QTimer::singleShot(0, &dialog, [&] {
      dialog.Viewer()->Arrange(true);
      QTest::mouseClick(dialog.Viewer()->viewport(), Qt::LeftButton, {}, InBox(dialog, {1, 1}));
    });
    QCOMPARE(dialog.ChooseColor(*test::TwoColorPicture(40, 10)), std::optional<TColor>(RGBColor(255, 0, 0)));
  }
};

QTEST_MAIN(GifTransWindowTest)
#include "gif_trans_window_test.moc"
