// "Thumbnail Explorer" on real folders: thumbnails built once per folder and again on
// Refresh, each on its own item (an unreadable file in the middle gets the question
// mark), Escape and a folder change in the middle of a run, the numeric size sort, the
// popup's items, the drag's tag, and saving thumbnails without ever replacing an original
// or an existing file unasked.
#include <QAction>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QListView>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include "imaging/core/pixel_graphic.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "qt_screenshots.h"
#include "thumbnail_test_pictures.h"
#include "thumbnails/thumbnails_texts.h"
#include "thumbnails/thumbnails_window.h"
#include "tools/exif_window.h"
#include "tools/large_view_window.h"
#include "ui/file_list_view.h"

using namespace lumora;
using namespace lumora::thumbnails;

namespace {

// TColor is 0x00BBGGRR, so red sits in the low byte and blue in the third.
constexpr TColor kRed = 0x000000FF, kBlue = 0x00FF0000;
// This is the tile background wherever the picture does not cover it.
const QRgb kPaleYellow = qRgb(254, 255, 230);

// A SHA-256 of the whole file shows whether a save rewrote it.
QByteArray HashOf(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// This stands in for the explorer's dialogs. SaveOptions always accepts with the preset choice.
// Replace records each target it is asked about and gives the queued answers in order, or Skip
// once they run out.
struct TScriptedPrompts : TExplorerPrompts {
  TSaveThumbnailChoice choice;
  QList<TReplaceAnswer> answers;
  QStringList asked;
  bool SaveOptions(QWidget*, int, TSaveThumbnailChoice& c) override {
    c = choice;
    return true;
  }
  TReplaceAnswer Replace(QWidget*, const QString& target) override {
    asked << target;
    return answers.isEmpty() ? TReplaceAnswer::Skip : answers.takeFirst();
  }
};

}  // namespace

class ThumbnailsWindowTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> root_;
  // Records the messages shown and the questions asked, so tests can count them. init clears both.
  platform::TRecordingMessageBoxes messages_;
  platform::TMemorySettingsStore settings_;
  std::unique_ptr<TfrmThumbnails> explorer_;
  std::shared_ptr<TScriptedPrompts> prompts_;

  QString Folder(const QString& name) {
    const QString path = root_->filePath(name);
    QDir().mkpath(path);
    return path;
  }
  // QTRY_VERIFY_WITH_TIMEOUT processes events between checks, so the background run can finish.
  // Otherwise it fails after 20 s.
  void WaitForRun() { QTRY_VERIFY_WITH_TIMEOUT(!explorer_->ThumbnailRunActive(), 20000); }
  void WaitForSave() { QTRY_VERIFY_WITH_TIMEOUT(!explorer_->SaveRunActive(), 20000); }
  // Clears the selection first, so only the named items end up selected.
  void Select(const QStringList& names) {
    explorer_->SLV2->clearSelection();
    for (const QString& name : names) explorer_->SLV2->topLevelItem(explorer_->SLV2->FindName(name))->setSelected(true);
  }

 private slots:
  // Runs before each test. It creates a new temporary root, clears the message records and builds
  // a fresh explorer whose thumbnail cache lies inside that root, with new scripted prompts.
  void init() {
    root_ = std::make_unique<QTemporaryDir>();
    messages_.shown.clear();
    messages_.asked.clear();
    ui::TToolInputs inputs;
    inputs.Messages = &messages_;
    inputs.Settings = &settings_;
    explorer_ = std::make_unique<TfrmThumbnails>(inputs);
    explorer_->SetCacheRoot(Folder("cache/thumbnails"));
    prompts_ = std::make_shared<TScriptedPrompts>();
    explorer_->SetPrompts(prompts_);
    explorer_->resize(700, 500);
    explorer_->show();
  }
  // Destroys the explorer before the next init replaces the temporary root.
  void cleanup() { explorer_.reset(); }

  // Showing a folder builds no thumbnails. The first switch to the thumbnail view builds them
  // once.
  void thumbnailsAreBuiltOncePerFolderAndAgainOnRefresh() {
    const QString folder = Folder("pics");
    test::WritePicture(folder + "/a.png", 200, 100, kRed);
    test::WritePicture(folder + "/b.bmp", 50, 40, kBlue);
    explorer_->ShowFolder(folder);
    QCOMPARE(explorer_->ThumbnailBuilds(), 0);
    explorer_->SetViewStyle(TViewStyle::Thumbnails);
    QCOMPARE(explorer_->ThumbnailBuilds(), 1);
    WaitForRun();
    QCOMPARE(explorer_->PanelText(1), texts::kThumbnailsLoaded);
    const QImage a = explorer_->TileOf("a.png"), b = explorer_->TileOf("b.bmp");
    // a.png, at 200 x 100, shrinks to 64 x 32 and fills rows 0 to 31 from the top. b.bmp, at 50 x
    // 40, is not enlarged and starts at column 7 = (64 - 50) / 2.
    QCOMPARE(a.size(), QSize(64, 64));
    QCOMPARE(a.pixel(0, 31), qRgb(255, 0, 0));
    QCOMPARE(a.pixel(0, 32), kPaleYellow);
    QCOMPARE(b.pixel(7, 0), qRgb(0, 0, 255));
    QCOMPARE(b.pixel(6, 0), kPaleYellow);

    explorer_->SetViewStyle(TViewStyle::Details);
    // Leaving the thumbnail view and coming back reuses the tiles without a new build.
    explorer_->SetViewStyle(TViewStyle::Thumbnails);
    QCOMPARE(explorer_->ThumbnailBuilds(), 1);
    explorer_->Refresh1Click();
    QCOMPARE(explorer_->ThumbnailBuilds(), 2);
    WaitForRun();
    QCOMPARE(explorer_->TileOf("a.png").pixel(0, 0), qRgb(255, 0, 0));
    // Refresh does nothing outside the thumbnail view.
    explorer_->SetViewStyle(TViewStyle::List);
    explorer_->Refresh1Click();
    QCOMPARE(explorer_->ThumbnailBuilds(), 2);
  }

  // A file that cannot be read sits between two good ones. Each good file's tile must still show
  // its own colour.
  void unreadableFileGetsTheQuestionMarkAndItsNeighboursKeepTheirOwn() {
    const QString folder = Folder("mixed");
    test::WritePicture(folder + "/a.png", 80, 80, kRed);
    QFile bad(folder + "/b.jpg");
    bad.open(QIODevice::WriteOnly);
    bad.write("not a picture");
    bad.close();
    test::WritePicture(folder + "/c.png", 80, 80, kBlue);
    explorer_->ShowFolder(folder);
    explorer_->SetViewStyle(TViewStyle::Thumbnails);
    WaitForRun();
    QCOMPARE(explorer_->TileOf("a.png").pixel(30, 30), qRgb(255, 0, 0));
    QCOMPARE(explorer_->TileOf("c.png").pixel(30, 30), qRgb(0, 0, 255));
    const QImage mark = explorer_->TileOf("b.jpg");
    QVERIFY(!mark.isNull());
    // The mark's frame reaches the top row, and row 40 is background.
    QVERIFY(mark.pixel(20, 0) != kPaleYellow);  // the mark's frame
    QCOMPARE(mark.pixel(20, 40), kPaleYellow);  // below the mark
  }

  void escapeAndAFolderChangeStopARunCleanly() {
    const QString many = Folder("many"), few = Folder("few");
    // 200 copies of a 1500 x 1000 picture make a run long enough to stop partway.
    constexpr int kCount = 200;
    auto name = [](int k) { return QString("p%1.jpg").arg(k, 3, 10, QChar('0')); };
    test::WritePicture(many + "/" + name(0), 1500, 1000, kRed);
    for (int k = 1; k < kCount; ++k) QFile::copy(many + "/" + name(0), many + "/" + name(k));
    test::WritePicture(few + "/x.png", 30, 30, kBlue);
    explorer_->ShowFolder(many);
    explorer_->SetViewStyle(TViewStyle::Thumbnails);
    // Escape as soon as the first tile is there.
    QElapsedTimer waited;
    waited.start();
    // The loop waits until the first tile appears, the run ends or 20 s pass, handling events in
    // steps of at most 5 ms.
    while (explorer_->TileOf(name(0)).isNull() && explorer_->ThumbnailRunActive() && waited.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QTest::keyClick(explorer_.get(), Qt::Key_Escape);
    // Escape ends the run at once; the check comes without waiting.
    QVERIFY(!explorer_->ThumbnailRunActive());
    QCOMPARE(explorer_->PanelText(1), texts::kStoppedByUser);
    int made = 0;
    for (int k = 0; k < kCount; ++k) made += !explorer_->TileOf(name(k)).isNull();
    QVERIFY(made >= 1);
    QVERIFY(made < kCount);

    // A new run, and another folder while it works: the old items are gone, the new get theirs.
    explorer_->Refresh1Click();
    QVERIFY(explorer_->ThumbnailRunActive());
    explorer_->ShowFolder(few);
    WaitForRun();
    QCOMPARE(explorer_->SLV2->Count(), 1);
    QCOMPARE(explorer_->TileOf("x.png").pixel(20, 10), qRgb(0, 0, 255));
  }

  // As text, the 10 K file would sort before the 2 K file. Sorting by number gives b, c, a, and a
  // second click on the column reverses the order.
  void sizeColumnSortsByNumber() {
    const QString folder = Folder("sizes");
    const std::pair<const char*, int> files[] = {{"a.jpg", 90 * 1024}, {"b.jpg", 2 * 1024}, {"c.jpg", 10 * 1024}};
    for (const auto& [name, size] : files) {
      QFile f(folder + "/" + name);
      f.open(QIODevice::WriteOnly);
      f.write(QByteArray(size, 'x'));
    }
    explorer_->ShowFolder(folder);
    explorer_->ColumnClick(1);
    QCOMPARE(explorer_->SLV2->NameAt(0), QString("b.jpg"));
    QCOMPARE(explorer_->SLV2->NameAt(1), QString("c.jpg"));
    QCOMPARE(explorer_->SLV2->NameAt(2), QString("a.jpg"));
    explorer_->ColumnClick(1);
    QCOMPARE(explorer_->SLV2->NameAt(0), QString("a.jpg"));
  }

  void popupItemsFollowTheSelectionAndDragsCarryTag2() {
    const QString folder = Folder("sel");
    test::WritePicture(folder + "/a.png", 10, 10, kRed);
    test::WritePicture(folder + "/b.png", 10, 10, kRed);
    explorer_->ShowFolder(folder);
    auto enabled = [&](const char* name) { return explorer_->findChild<QAction*>(name)->isEnabled(); };
    for (const QStringList& names : {QStringList{}, QStringList{"a.png"}, QStringList{"a.png", "b.png"}}) {
      Select(names);
      explorer_->UpdatePopup();
      // Going through no, one and two selected items: View, Properties and EXIF need exactly one,
      // Save needs any, and Refresh is always enabled.
      for (const char* one : {"ViewImage1", "ImageProperties1", "ExifData1"}) QCOMPARE(enabled(one), names.size() == 1);
      QCOMPARE(enabled("SaveAsThumbnail1"), !names.isEmpty());
      QVERIFY(enabled("Refresh1"));
    }
    // The thumbnail view drags through the same list: the files and the tag 2.
    const QModelIndexList indexes = explorer_->IconView->selectionModel()->selectedIndexes();
    std::unique_ptr<QMimeData> data(explorer_->IconView->model()->mimeData(indexes));
    QVERIFY(data);
    QCOMPARE(data->data(ui::kListTagMimeType), QByteArray("2"));
    QCOMPARE(data->urls().size(), 2);
  }

  // c.jpg starts with the bytes of a JPEG marker but holds no picture.
  void largeViewsStandBesideTheListAndTheExifWindowFollowsTheSelection() {
    const QString folder = Folder("look");
    test::WritePicture(folder + "/a.png", 40, 30, kRed);
    test::WritePicture(folder + "/b.png", 20, 10, kBlue);
    QFile bad(folder + "/c.jpg");
    bad.open(QIODevice::WriteOnly);
    bad.write("\xFF\xD8 not a picture");
    bad.close();
    explorer_->ShowFolder(folder);
    auto views = [&] { return explorer_->findChildren<tools::TfrmThumbLumo*>(); };
    Select({"a.png"});
    explorer_->ViewImage1Click();
    Select({"b.png"});
    explorer_->ViewImage1Click();
    // A window for each picture, none of them modal: the list stays usable.
    QCOMPARE(views().size(), 2);
    for (tools::TfrmThumbLumo* view : views()) {
      QVERIFY(view->isVisible());
      QVERIFY(!view->isModal());
      QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
    const QList<tools::TfrmThumbLumo*> open = views();
    const auto a = std::find_if(open.begin(), open.end(), [](auto* v) { return v->windowTitle() == "a.png"; });
    QVERIFY(a != open.end());
    // 40 x 30 plus a 2-pixel margin on each side gives 44 x 34.
    QCOMPARE((*a)->size(), QSize(44, 34));  // the picture plus its margin
    (*a)->close();
    // Closing the window removes it from the explorer's children.
    QTRY_COMPARE(views().size(), 1);  // gone when closed
    Select({"c.jpg"});
    explorer_->ViewImage1Click();
    // The unreadable file opens no window and shows one message instead.
    QCOMPARE(views().size(), 1);
    QCOMPARE(messages_.shown.size(), 1);  // the reason it cannot be shown

    Select({"a.png"});
    explorer_->ExifData1Click();
    QVERIFY(explorer_->ExifWindow->isVisible());
    QCOMPARE(explorer_->ExifWindow->ListedPath(), folder + "/a.png");
    Select({"b.png"});  // as the arrow keys would
    // While the EXIF window is visible, a new selection refills it. Once it is hidden, it keeps
    // the last path.
    QCOMPARE(explorer_->ExifWindow->ListedPath(), folder + "/b.png");
    explorer_->ExifWindow->hide();
    Select({"a.png"});
    QCOMPARE(explorer_->ExifWindow->ListedPath(), folder + "/b.png");
  }

  void savingWritesTheChosenSizeAndFormat() {
    const QString folder = Folder("src"), out = Folder("out");
    test::WritePicture(folder + "/photo.jpg", 300, 200, kRed);
    explorer_->ShowFolder(folder);
    // With nothing selected, saving only shows a message.
    explorer_->SaveThumbnails1Click();
    QCOMPARE(messages_.shown, QStringList{texts::kSelectFilesToConvert});
    Select({"photo.jpg"});
    // The choice holds the size, the format, the output folder and a name prefix. The file is
    // written as prefix + base name + the format's extension, here thm_photo.png.
    prompts_->choice = {"96 X 96", "PNG - Portable Network Graphics", out, "thm_"};
    explorer_->SaveThumbnails1Click();
    WaitForSave();
    QCOMPARE(explorer_->PanelText(1), texts::kDoneProcessing);
    const QImage saved(out + "/thm_photo.png");
    QCOMPARE(saved.size(), QSize(96, 96));
    // 300 x 200 shrinks to 96 x 64 at the top, so row 70 is background.
    QCOMPARE(saved.pixel(50, 70), kPaleYellow);
  }

  void savingNeverReplacesAnOriginalAndAsksBeforeReplacingAFile() {
    const QString folder = Folder("own");
    test::WritePicture(folder + "/photo.jpg", 300, 200, kRed);
    test::WritePicture(folder + "/thm_photo.png", 5, 5, kBlue);
    const QByteArray photo = HashOf(folder + "/photo.jpg"), old = HashOf(folder + "/thm_photo.png");
    explorer_->ShowFolder(folder);
    Select({"photo.jpg"});
    // With no prefix, JPG and the same folder, the target would be photo.jpg itself. The save
    // refuses: the source hash is unchanged, the item counts as failed and a message is shown.
    prompts_->choice = {"64 X 64", "JPG - jpeg (jfif compliant)", folder, ""};
    explorer_->SaveThumbnails1Click();
    WaitForSave();
    QCOMPARE(HashOf(folder + "/photo.jpg"), photo);
    QCOMPARE(explorer_->PanelText(1), texts::kDoneProcessing + ", 1" + texts::kFailed);
    QCOMPARE(messages_.shown.size(), 1);
    QVERIFY(messages_.shown.front().startsWith(texts::kWouldReplaceSource));

    // An existing thumbnail: Skip keeps it, Overwrite replaces it.
    Select({"photo.jpg"});
    prompts_->choice = {"64 X 64", "PNG - Portable Network Graphics", folder, "thm_"};
    prompts_->answers = {TReplaceAnswer::Skip};
    explorer_->SaveThumbnails1Click();
    WaitForSave();
    // Replace is asked once, for the existing thumbnail. Skip leaves its bytes alone.
    QCOMPARE(prompts_->asked, QStringList{folder + "/thm_photo.png"});
    QCOMPARE(HashOf(folder + "/thm_photo.png"), old);
    Select({"photo.jpg"});
    prompts_->answers = {TReplaceAnswer::Overwrite};
    explorer_->SaveThumbnails1Click();
    WaitForSave();
    QCOMPARE(QImage(folder + "/thm_photo.png").size(), QSize(64, 64));
  }

  // A folder of pictures of several shapes and colours and one that cannot be read, in the
  // thumbnail view (saved as a screenshot under a virtual X server).
  void thumbnailViewOfAMixedFolder() {
    const QString folder = Folder("gallery");
    const struct {
      const char* name;
      int w, h;
    } pictures[] = {{"beach.png", 300, 200},    {"tower.png", 120, 320}, {"sunset.jpg", 640, 360},
                    {"square.bmp", 200, 200},   {"tiny.png", 40, 30},    {"panorama.jpg", 900, 150},
                    {"portrait.jpg", 300, 450}, {"leaf.png", 256, 192}};
    int k = 0;
    for (const auto& p : pictures) {
      // k changes which channel runs across, which runs down and which stays fixed, so each
      // picture looks different.
      test::WriteGradient(folder + "/" + p.name, p.w, p.h, k);
      ++k;
    }
    QFile bad(folder + "/damaged.jpg");
    bad.open(QIODevice::WriteOnly);
    bad.write("\xFF\xD8 not really a JPEG");
    bad.close();
    explorer_->resize(760, 420);
    explorer_->ShowFolder(folder);
    explorer_->SetViewStyle(TViewStyle::Thumbnails);
    WaitForRun();
    // Every tile is present, including the question mark for the damaged file.
    for (const auto& p : pictures) QVERIFY(!explorer_->TileOf(p.name).isNull());
    QVERIFY(!explorer_->TileOf("damaged.jpg").isNull());
    explorer_->SLV2->topLevelItem(explorer_->SLV2->FindName("sunset.jpg"))->setSelected(true);
    test::CaptureScreen("thumbs-explorer.png");
  }

  void closingDeselectsEverything() {
    const QString folder = Folder("close");
    test::WritePicture(folder + "/a.png", 10, 10, kRed);
    explorer_->ShowFolder(folder);
    Select({"a.png"});
    explorer_->close();
    // Closing the window leaves no item selected.
    QCOMPARE(explorer_->SLV2->SelectedCount(), 0);
  }
};

QTEST_MAIN(ThumbnailsWindowTest)
#include "thumbnails_window_test.moc"
