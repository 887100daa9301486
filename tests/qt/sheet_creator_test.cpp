// "ThumbLumo Creator" and "ThumbLumo Options": the empty list and invalid sizes refused,
// the Part's 716 x 282 sheet with its names clipped to their cells, a title making it
// taller, a sheet too large refused before anything is made, drops of picture files only,
// a background that cannot be loaded, Stretch To Fit, deleting and clearing, and saving.
#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>
#include <QValidator>
#include <QtTest>

#include "imaging/core/pixel_graphic.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "qt_screenshots.h"
#include "tests/formats/exif_block_builder.h"
#include "tests/support/test_files.h"
#include "thumbnail_test_pictures.h"
#include "thumbnails/sheet_creator_window.h"
#include "thumbnails/sheet_options_window.h"
#include "thumbnails/thumbnails_texts.h"
#include "tools/large_view_window.h"

using namespace lumora;
using namespace lumora::thumbnails;

namespace {

// TColor keeps red in the low byte, then green, then blue. Converting it to a QRgb lets pixels be
// compared with qRgb values.
QRgb PixelAt(TPixelGraphic& sheet, int x, int y) {
  const TColor c = sheet.GetRGBPixel(x, y);
  return qRgb(c & 255, c >> 8 & 255, c >> 16 & 255);
}

}  // namespace

// Every test gets a fresh temporary folder and a fresh creator window from init, and message boxes
// are collected in messages_.
class SheetCreatorTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> root_;
  platform::TRecordingMessageBoxes messages_;
  std::unique_ptr<TfrmThumbEdit> creator_;

  // Each picture is 200 x 100, named stem0.png, stem1.png and so on, and filled with 0x000000FF,
  // which is red in the PixelAt byte order.
  QStringList Pictures(int count, const QString& stem = "p") {
    QStringList paths;
    for (int k = 0; k < count; ++k) {
      paths << root_->filePath(stem + QString::number(k) + ".png");
      test::WritePicture(paths.back(), 200, 100, 0x000000FF);
    }
    return paths;
  }
  // Generate runs in the background; this waits up to 20 s for Generating() to turn false.
  void GenerateAndWait() {
    creator_->Generate();
    QTRY_VERIFY_WITH_TIMEOUT(!creator_->Generating(), 20000);
  }

 private slots:
  // messages_ is a member, so the shared_ptr gets a deleter that does nothing and never frees it.
  // Sharpening starts off, and only the screenshot test turns it on.
  void init() {
    root_ = std::make_unique<QTemporaryDir>();
    messages_.shown.clear();
    platform::SetMessageBoxes(std::shared_ptr<platform::TMessageBoxes>(&messages_, [](auto*) {}));
    ui::TToolInputs inputs;
    inputs.Messages = &messages_;
    creator_ = std::make_unique<TfrmThumbEdit>(inputs);
    creator_->Options->cbSharpen->setChecked(false);
  }
  // The window is destroyed before the message boxes are unset.
  void cleanup() {
    creator_.reset();
    platform::SetMessageBoxes(nullptr);
  }

  // An empty list is refused with kDragImagesFirst. With one file listed, the sizes 0, 29, 901 and
  // an empty field are each refused with kInvalidSize, and the field is reset to 96. 900 is
  // accepted in a later test. Nothing is drawn, and SaveAs1 stays disabled.
  void emptyListAndInvalidSizesAreRefused() {
    creator_->Generate();
    QCOMPARE(messages_.shown, QStringList{texts::kDragImagesFirst});
    creator_->AddFiles(Pictures(1));
    for (const char* size : {"0", "29", "901", ""}) {
      messages_.shown.clear();
      creator_->Options->edSize->setText(size);
      creator_->Generate();
      QVERIFY(!creator_->Generating());
      QCOMPARE(messages_.shown, QStringList{texts::kInvalidSize});
      QCOMPARE(creator_->Options->edSize->text(), QString("96"));
    }
    QVERIFY(creator_->Viewer->IsEmpty());
    QVERIFY(!creator_->findChild<QAction*>("SaveAs1")->isEnabled());
  }

  // The validator rejects any non-digit as it is typed. A range check happens on focus out: 5000
  // shows kInvalidSize, possibly after the event loop runs (hence QTRY), and resets the field to
  // 96. 450 passes without a message.
  void leavingTheSizeFieldChecksIt() {
    QLineEdit* size = creator_->Options->edSize;
    QString typed = "12a";
    int position = 0;
    QCOMPARE(size->validator()->validate(typed, position), QValidator::Invalid);  // digits only
    size->setText("5000");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(size, &out);
    QTRY_COMPARE(messages_.shown, QStringList{texts::kInvalidSize});
    QCOMPARE(size->text(), QString("96"));
    messages_.shown.clear();
    size->setText("450");
    QCoreApplication::sendEvent(size, &out);
    QCoreApplication::processEvents();
    QVERIFY(messages_.shown.isEmpty());
  }

  // Six 200 x 100 pictures plus one 100 x 200 picture fill a 716-pixel-wide sheet (20 x 5 + 96 x 6
  // + 40) in two rows, 282 pixels tall.
  void sevenFilesMakeThe716By282SheetWithNamesInTheirCells() {
    QStringList paths = Pictures(6);
    const QString longName = root_->filePath("a_rather_long_file_name_for_one_cell.png");
    test::WritePicture(longName, 100, 200, 0x00FF0000);
    paths << longName;
    creator_->AddFiles(paths);
    GenerateAndWait();
    QVERIFY2(messages_.shown.isEmpty(), qPrintable(messages_.shown.join('\n')));
    TPixelGraphic* sheet = creator_->Viewer->PixelGraphic();
    QCOMPARE(sheet->Width(), 716);
    QCOMPARE(sheet->Height(), 282);
    QCOMPARE(creator_->PanelText(0), texts::kSheetSize + "716 X 282");
    // The seventh cell (20, 146): a 48 x 96 blue picture 24 pixels in, framed in red.
    QCOMPARE(PixelAt(*sheet, 44, 146), qRgb(255, 0, 0));
    QCOMPARE(PixelAt(*sheet, 60, 190), qRgb(0, 0, 255));
    QCOMPARE(PixelAt(*sheet, 43, 190), qRgb(255, 255, 255));
    // Its name is wider than the cell: written from X0 - 10, cut at X0 + 106.
    const int top = 146 + 96 + 4;
    bool inked = false;
    for (int y = top; y < top + 20; ++y) {
      for (int x = 10; x < 126; ++x) inked = inked || PixelAt(*sheet, x, y) != qRgb(255, 255, 255);
      for (int x = 126; x < 136; ++x) QCOMPARE(PixelAt(*sheet, x, y), qRgb(255, 255, 255));
      for (int x = 0; x < 10; ++x) QCOMPARE(PixelAt(*sheet, x, y), qRgb(255, 255, 255));
    }
    QVERIFY(inked);
    QVERIFY(creator_->findChild<QAction*>("SaveAs1")->isEnabled());
  }

  // A sheet of pictures of several shapes with a title and a footer, shown at its size
  // (saved as a screenshot under a virtual X server).
  void sheetWithTitleAndFooter() {
    // Seven gradients in varied shapes, one of them with a long name, with title, footer and
    // sharpening all on. The window is shown at 1000 x 560 for the capture. The sheet file is also
    // saved when LUMORA_SCREENSHOT_DIR is set.
    QStringList paths;
    const struct {
      const char* name;
      int w, h;
    } pictures[] = {{"harbour.png", 300, 200},
                    {"lighthouse.png", 120, 320},
                    {"dunes.png", 640, 360},
                    {"garden.png", 200, 200},
                    {"a_very_long_name_for_a_market_photo.png", 400, 300},
                    {"cliffs.png", 900, 300},
                    {"bridge.png", 300, 450}};
    int k = 0;
    for (const auto& p : pictures) {
      paths << root_->filePath(p.name);
      test::WriteGradient(paths.back(), p.w, p.h, k);
      ++k;
    }
    creator_->AddFiles(paths);
    creator_->Options->cbTitle->setChecked(true);
    creator_->Options->cbFooter->setChecked(true);
    creator_->Options->cbSharpen->setChecked(true);
    creator_->resize(1000, 560);
    creator_->show();
    GenerateAndWait();
    QVERIFY(messages_.shown.isEmpty());
    QCOMPARE(creator_->Viewer->PixelGraphic()->Width(), 716);
    test::CaptureScreen("thumbs-sheet.png");
    const QString dir = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) creator_->Viewer->SaveToFile(QFile::encodeName(dir + "/thumbs-sheet-file.png").toStdString());
  }

  // With a title, the sheet grows by more than 24 rows while the width stays 716. Red ink in rows
  // 20 to 49 is taken to be the title.
  void aTitleMakesTheSheetTaller() {
    creator_->AddFiles(Pictures(7));
    creator_->Options->cbTitle->setChecked(true);
    GenerateAndWait();
    TPixelGraphic* sheet = creator_->Viewer->PixelGraphic();
    QVERIFY(sheet->Height() > 282 + 24);
    QCOMPARE(sheet->Width(), 716);
    bool red = false;
    for (int y = 20; y < 50 && !red; ++y)
      for (int x = 0; x < 716 && !red; ++x) red = PixelAt(*sheet, x, y) == qRgb(255, 0, 0);
    QVERIFY(red);  // the title's colour
  }

  // 5000 paths that do not exist, at size 900 in a single column. The refusal comes before any
  // file is read: exactly one message, ending in kSheetTooLarge, no load errors, and the viewer
  // stays empty.
  void sheetsTooLargeAreRefusedBeforeMakingThem() {
    QStringList many;
    for (int k = 0; k < 5000; ++k) many << root_->filePath(QString("f%1.jpg").arg(k));
    creator_->AddFiles(many);
    creator_->Options->edSize->setText("900");
    creator_->Options->seCols->setValue(1);
    creator_->Generate();
    QVERIFY(!creator_->Generating());
    QCOMPARE(messages_.shown.size(), 1);
    QVERIFY(messages_.shown.front().endsWith(texts::kSheetTooLarge));
    QVERIFY(creator_->Viewer->IsEmpty());
  }

  // Only .jpg and .PNG are kept, whatever their case; a .txt file and a name without an extension
  // are dropped. The drag enter is accepted.
  void dropsTakePictureFilesOnly() {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/x/a.jpg"), QUrl::fromLocalFile("/x/notes.txt"), QUrl::fromLocalFile("/x/B.PNG"),
                  QUrl::fromLocalFile("/x/noextension")});
    data.setData("application/x-lumora-list-tag", "2");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(creator_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(creator_.get(), &drop);
    QCOMPARE(creator_->Paths(), (QStringList{"/x/a.jpg", "/x/B.PNG"}));
  }

  // An empty broken.jpg is placed second and a background that does not exist is chosen. The
  // background message comes first, then the file error. The two good pictures are still made into
  // a sheet.
  void unreadableFilesAndBackgroundAreReportedAndTheRestIsMade() {
    QStringList paths = Pictures(2);
    paths.insert(1, root_->filePath("broken.jpg"));
    QFile(paths[1]).open(QIODevice::WriteOnly);
    creator_->AddFiles(paths);
    creator_->Options->cbUseImage->setChecked(true);
    creator_->Options->edImage->setText(root_->filePath("missing.bmp"));
    GenerateAndWait();
    QCOMPARE(messages_.shown, (QStringList{texts::kCouldNotLoadBackground + root_->filePath("missing.bmp"),
                                           texts::kErrorLoadingFile + paths[1]}));
    // Six columns whatever the count: 20 x 5 + 96 x 6 + 40.
    QCOMPARE(creator_->Viewer->PixelGraphic()->Width(), 716);
  }

  // A background picture whose EXIF orientation turns it a quarter clockwise: stored
  // 16 x 8, red left and blue right, it stands 8 x 16 with red on top.
  void theBackgroundPictureIsTiledUpright() {
    // Stored 16 x 8, with the left half 0x000000FF (red) and the right half 0x00FF0000 (blue). The
    // JPEG is then rewritten with orientation 6.
    TPixelGraphic stored;
    stored.Allocate(16, 8, 3);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) stored.SetPixel(x, y, x < 8 ? 0x000000FF : 0x00FF0000);
    const std::string plain = QFile::encodeName(root_->filePath("plain.jpg")).toStdString();
    stored.SaveToFile(plain);
    const QString turned = root_->filePath("turned.jpg");
    test::WriteFileBytes(QFile::encodeName(turned).toStdString(), test::WithOrientation(test::ReadFileBytes(plain), 6));
    creator_->AddFiles(Pictures(1));
    creator_->Options->cbUseImage->setChecked(true);
    creator_->Options->edImage->setText(turned);
    GenerateAndWait();
    QVERIFY(messages_.shown.isEmpty());
    TPixelGraphic& sheet = *creator_->Viewer->PixelGraphic();
    // JPEG compression shifts colours, so pixels are compared with a tolerance of 60 per channel.
    auto near = [](QRgb a, QRgb b) {
      return std::abs(qRed(a) - qRed(b)) < 60 && std::abs(qGreen(a) - qGreen(b)) < 60 &&
             std::abs(qBlue(a) - qBlue(b)) < 60;
    };
    // Upright, each tile is 8 x 16, with red in its top 8 rows, so down column 1 the rows 2, 18
    // and 34 are red and 13, 29 and 45 are blue.
    for (int y : {2, 18, 34}) QVERIFY2(near(PixelAt(sheet, 1, y), qRgb(255, 0, 0)), qPrintable(QString::number(y)));
    for (int y : {13, 29, 45}) QVERIFY2(near(PixelAt(sheet, 1, y), qRgb(0, 0, 255)), qPrintable(QString::number(y)));
  }

  // ViewImage opens a non-modal child window titled with the picture's path and sized exactly to
  // the picture, 40 x 30.
  void viewImageShowsThePictureEdgeToEdgeUnderItsPath() {
    const QString path = root_->filePath("small.png");
    test::WritePicture(path, 40, 30, 0x000000FF);
    creator_->AddFiles({path});
    creator_->ListBox1->setCurrentRow(0);
    creator_->ViewImage();
    const QList<tools::TfrmThumbLumo*> views = creator_->findChildren<tools::TfrmThumbLumo*>();
    QCOMPARE(views.size(), 1);
    QVERIFY(!views.front()->isModal());
    QCOMPARE(views.front()->windowTitle(), path);
    QCOMPARE(views.front()->size(), QSize(40, 30));
  }

  void stretchDeleteClearAndSave() {
    // Stretch To Fit on maps to sAlwaysKAR, and off maps to sNeverKAR.
    creator_->SetStretchToFit(true);
    QCOMPARE(creator_->Viewer->Stretch(), sAlwaysKAR);
    creator_->SetStretchToFit(false);
    QCOMPARE(creator_->Viewer->Stretch(), sNeverKAR);

    // Three pictures make one row, 716 x 156. The save asker is replaced so SaveAs writes to
    // target without a dialog.
    creator_->AddFiles(Pictures(3));
    GenerateAndWait();
    const QString target = root_->filePath("sheet.png");
    creator_->SetSaveAsker([&](QWidget*) { return target; });
    creator_->SaveAs();
    QCOMPARE(QImage(target).size(), QSize(716, 156));

    // UpdatePopup enables DeleteSelectedItem1 for the chosen row. After deleting it, two paths
    // remain and the shown sheet still has a red picture at (60, 90).
    creator_->ListBox1->setCurrentRow(1);
    creator_->UpdatePopup();
    QVERIFY(creator_->findChild<QAction*>("DeleteSelectedItem1")->isEnabled());
    creator_->DeleteSelected();
    QCOMPARE(creator_->Paths().size(), 2);
    QCOMPARE(PixelAt(*creator_->Viewer->PixelGraphic(), 60, 90), qRgb(255, 0, 0));
    // ClearAll empties the list.
    creator_->ClearAll();
    QVERIFY(creator_->Paths().isEmpty());
    // The shown sheet is cleared to its fill colour, the background's white.
    QCOMPARE(PixelAt(*creator_->Viewer->PixelGraphic(), 60, 90), qRgb(255, 255, 255));
  }
};

QTEST_MAIN(SheetCreatorTest)
#include "sheet_creator_test.moc"
