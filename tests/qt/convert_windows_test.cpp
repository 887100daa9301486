// The converter ("LumoConverter") and the incremental rename window: titles, toggles,
// bars, the viewers' places, conversions with their questions, several dropped files with
// the gauge and Stop, deleting to an isolated Trash; the rename window's list, digit
// filter, question and lines.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

#include "imaging/core/pixel_graphic.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "qt_screenshots.h"
#include "qt_test_support.h"
#include "tools/convert_rules.h"
#include "tools/convert_window.h"
#include "tools/inc_rename_window.h"

using namespace lumora;
using namespace lumora::tools;

namespace {

// Drives the converter window TfrmConvert and the incremental rename window TfrmIncRename
// directly, with TRecordingMessageBoxes collecting every message and question: its answer field
// decides each question, and tests compare its shown and asked lists. init gives each test a fresh
// in-memory settings store, cleared recorder and temporary folder, and cleanup unhooks the store
// again. MakePicture writes gradient pictures whose decoded size FileSize reads back, Inputs
// builds the tool inputs a window is opened or presented with, and Drop delivers file URLs as a
// drag-enter followed by a drop, the way a file manager would.
QString MakePicture(const QString& path, int width, int height) {
  TPixelGraphic picture;
  picture.Allocate(width, height, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, RGBColor(x * 255 / width, y * 255 / height, (x ^ y) & 255));
  picture.SaveToFile(QFile::encodeName(path).toStdString());
  return path;
}

QSize FileSize(const QString& path) {
  TPixelGraphic picture;
  // Conversions are judged by the decoded width and height, not by file bytes, which differ
  // between formats.
  picture.LoadFromFile(QFile::encodeName(path).toStdString());
  return {picture.Width(), picture.Height()};
}

// Only the message boxes, selection and folder are set here; tests that need a browser or listed
// files set those fields on the result.
ui::TToolInputs Inputs(platform::TMessageBoxes* messages, QStringList selected = {}, QString folder = {}) {
  ui::TToolInputs inputs;
  inputs.Messages = messages;
  inputs.SelectedFiles = std::move(selected);
  inputs.Folder = std::move(folder);
  return inputs;
}

// A browser whose list shows what the test says, as the main list does with its mask and
// its order.
struct TListingBrowser : ui::TBrowserLink {
  // The folder and names the browser reports; an empty folder stands for a browser that shows no
  // folder.
  QString folder;
  QStringList names;
  void ShowFileInBrowser(const QString&) override {}
  void RelistFolder() override {}
  QString ShownFolder() const override { return folder; }
  // Names are returned in the order the test stored them, the way a sorted, masked main list would
  // show them.
  QStringList ListedFiles() const override { return names; }
};

void Drop(QWidget* window, const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  const QPoint at = window->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  // The window must accept the drag-enter; QVERIFY here fails the test but only returns from Drop,
  // so the caller's next lines still run.
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
}

}  // namespace

class ConvertWindowsTest : public QObject {
  Q_OBJECT
  std::shared_ptr<platform::TMemorySettingsStore> settings_;
  platform::TRecordingMessageBoxes messages_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString Path(const QString& name) const { return dir_->filePath(name); }

 private slots:
  void init() {
    settings_ = std::make_shared<platform::TMemorySettingsStore>();
    platform::SetSettingsStore(settings_);
    // Resetting clears shown, asked and the answer, so each test starts with empty lists.
    messages_ = {};
    // A new folder per test means target-name checks such as "!a.bmp" never see files left by
    // another test.
    dir_ = std::make_unique<QTemporaryDir>();
  }
  // The global store is unset so the next init installs its own.
  void cleanup() { platform::SetSettingsStore(nullptr); }

  void rulesGiveTitlesExtensionsPlacesAndTexts() {
    // The two flags change the spacing of the title and choose between "Original Size Mode" and
    // "ReSize Mode".
    QCOMPARE(ConverterTitle(false, true), QString("LumoConverter- Original Size Mode"));
    QCOMPARE(ConverterTitle(true, true), QString("LumoConverter - Original Size Mode"));
    QCOMPARE(ConverterTitle(true, false), QString("LumoConverter - ReSize Mode"));
    const QStringList extensions = {"bmp", "jpg", "tif", "png", "tga", "gif"};
    // Format indices used below: 1 is jpg, 3 png, 4 tga and 5 gif.
    for (int i = 0; i < extensions.size(); ++i) QCOMPARE(FormatExtension(i), extensions[i]);
    const TConverterLayout layout = ConverterLayout(641);  // half = 320
    QCOMPARE(layout.leftWidth, 314);
    QCOMPARE(layout.rightLeft, 312);
    QCOMPARE(layout.rightWidth, 314);
    QCOMPARE(layout.firstPanelWidth, 317);
    // Sizes are whole kilobytes plus one: 14000 / 1024 = 13, shown as 14K, and exactly 1024 bytes
    // shows as 2K.
    QCOMPARE(SizedPathText("/p/a.jpg", 14000), QString("/p/a.jpg 14K"));
    QCOMPARE(SizedPathText("/p/a.jpg", 1024), QString("/p/a.jpg 2K"));
    QCOMPARE(DisplaySizeText(97, 129), QString("97X129"));
    // The extension is matched without regard to case, and a dot in a folder name does not count
    // as one.
    QVERIFY(IsDroppableImageName("/a.b/x.JPG"));
    QVERIFY(IsDroppableImageName("x.wmf"));
    QVERIFY(!IsDroppableImageName("x.jp"));      // not a listed type, though a part of one
    QVERIFY(!IsDroppableImageName("/p.jpg/x"));  // no extension
    QVERIFY(!IsDroppableImageName("x.jpeg"));
  }

  void converterTogglesTitleBarsAndViewers() {
    TfrmConvert window(Inputs(&messages_));
    QCOMPARE(window.windowTitle(), QString("LumoConverter- Original Size Mode"));
    QCOMPARE(window.Formats()->count(), 6);
    QCOMPARE(window.Formats()->currentText(), QString("BMP - bitmap"));
    QCOMPARE(window.JpegQuality()->value(), 100);
    QCOMPARE(window.JpegQuality()->minimum(), 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The JPEG and GIF bars are hidden for BMP and appear only for their own formats.
    QVERIFY(!window.JpegBar()->isVisible());
    QVERIFY(!window.GifBar()->isVisible());
    window.Formats()->setCurrentIndex(1);
    QVERIFY(window.JpegBar()->isVisible());
    QVERIFY(!window.GifBar()->isVisible());
    window.Formats()->setCurrentIndex(5);
    QVERIFY(!window.JpegBar()->isVisible());
    QVERIFY(window.GifBar()->isVisible());

    for (const char* name : {"MaintainOriginalSize1", "AutoSharpen1", "SizeToFit1"}) {
      QVERIFY2(window.Option(name), name);
      QVERIFY(window.Option(name)->isCheckable());
      QVERIFY(window.Option(name)->isChecked());
    }
    // With Size To Fit off, both viewers stop keeping the aspect ratio.
    window.Option("SizeToFit1")->setChecked(false);
    QCOMPARE(window.LeftViewer()->Stretch(), sNeverKAR);
    QCOMPARE(window.RightViewer()->Stretch(), sNeverKAR);
    window.Option("MaintainOriginalSize1")->setChecked(false);
    QCOMPARE(window.windowTitle(), QString("LumoConverter - ReSize Mode"));
    // Leaving original-size mode turns Size To Fit back on, and the viewers then always keep the
    // aspect ratio.
    QVERIFY(window.Option("SizeToFit1")->isChecked());  // switched on with ReSize
    QCOMPARE(window.LeftViewer()->Stretch(), sAlwaysKAR);
    QCOMPARE(window.RightViewer()->Stretch(), sAlwaysKAR);
    window.Option("MaintainOriginalSize1")->setChecked(true);
    QCOMPARE(window.windowTitle(), QString("LumoConverter - Original Size Mode"));

    // The window is resized to the width used for ConverterLayout(641) above, so the viewers must
    // land at the same places; QTRY waits for the resize to be laid out.
    window.resize(641, 300);
    QTRY_COMPARE(window.LeftViewer()->width(), 314);
    QCOMPARE(window.RightViewer()->x(), 312);
    QCOMPARE(window.RightViewer()->width(), 314);
  }

  void showsTheSourceAndTheConvertedPictureSideBySide() {
    TfrmConvert window(Inputs(&messages_));
    window.resize(640, 360);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Presenting with one selected file loads it on the left; converting then writes beside the
    // source with the chosen format's extension.
    window.Present(Inputs(&messages_, {MakePicture(Path("side.bmp"), 320, 200)}));
    window.Formats()->setCurrentIndex(1);
    window.JpegQuality()->setValue(40);
    QVERIFY(window.ConvertNow());
    QCOMPARE(window.TargetPath(), Path("side.jpg"));
    QVERIFY(!window.LeftViewer()->IsEmpty());
    QVERIFY(!window.RightViewer()->IsEmpty());
    // The converted picture's left edge lies right of the source viewer's centre, so the two are
    // side by side.
    QVERIFY(window.RightViewer()->geometry().left() > window.LeftViewer()->geometry().center().x());
    test::CaptureScreen("convert-converter.png");
  }

  void presentNeedsOneSelectedFile() {
    TfrmConvert window(Inputs(&messages_));
    window.Present(Inputs(&messages_, {Path("a.bmp"), Path("b.bmp")}));
    // Two selected files are refused with a message, and the window is not shown.
    QCOMPARE(messages_.shown, QStringList{"Click on an image filename first"});
    QVERIFY(!window.isVisible());
    const QString source = MakePicture(Path("a.bmp"), 40, 30);
    window.Present(Inputs(&messages_, {source}));
    QVERIFY(window.isVisible());
    QCOMPARE(window.SourcePath(), source);
    QVERIFY(!window.LeftViewer()->IsEmpty());
    // The panel shows the path and its size in kilobytes, worked out as size / 1024 + 1 the same
    // way as SizedPathText.
    QCOMPARE(window.PanelText(0), source + " " + QString::number(QFileInfo(source).size() / 1024 + 1) + "K");
  }

  void convertsAndAsksBeforeATakenName() {
    TfrmConvert window(Inputs(&messages_));
    const QString source = MakePicture(Path("a.jpg"), 48, 32);
    window.SetSource(source);
    window.Formats()->setCurrentIndex(0);
    QVERIFY(window.ConvertNow());
    QCOMPARE(window.TargetPath(), Path("a.bmp"));
    QCOMPARE(FileSize(Path("a.bmp")), QSize(48, 32));
    QVERIFY(!window.RightViewer()->IsEmpty());
    QVERIFY(window.PanelText(1).startsWith(Path("a.bmp") + " "));
    // a.bmp exists: "No" goes on to !a.bmp.
    messages_.answer = false;
    QVERIFY(window.ConvertNow());
    QCOMPARE(messages_.asked, QStringList{Path("a.bmp") + " exists. Overwrite?"});
    QCOMPARE(window.TargetPath(), Path("!a.bmp"));
    // A new source empties the right side.
    window.SetSource(source);
    // Choosing a source again clears the converted picture, its panel text and its target path.
    QVERIFY(window.RightViewer()->IsEmpty());
    QCOMPARE(window.PanelText(1), QString());
    QCOMPARE(window.TargetPath(), QString());
  }

  void resizeModeWritesTheShownSize() {
    TfrmConvert window(Inputs(&messages_));
    window.resize(500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.SetSource(MakePicture(Path("big.bmp"), 400, 300));
    window.Option("MaintainOriginalSize1")->setChecked(false);
    // Arrange lays out the 400 x 300 picture in the 500-wide window, so it is shown smaller.
    window.LeftViewer()->Arrange(true);
    const QSize shown = window.LeftViewer()->PicBoxRect().size();
    QVERIFY(shown.width() < 400);
    window.Formats()->setCurrentIndex(3);
    QVERIFY(window.ConvertNow());
    // In resize mode the written file has the size shown on screen, not the source's size.
    QCOMPARE(FileSize(Path("big.png")), shown);
  }

  void severalDroppedFilesConvertInTurnWithAGauge() {
    TfrmConvert window(Inputs(&messages_));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList sources;
    // Widths 20 to 23 let each output be matched to its source.
    for (int i = 0; i < 4; ++i) sources << MakePicture(Path(QString("m%1.bmp").arg(i)), 20 + i, 10);
    test::MakeFile(Path("m0.png"), 3);  // taken: m0 goes to !m0.png
    window.Formats()->setCurrentIndex(3);
    Drop(&window, sources);
    // Dropping several files starts a run that goes on after Drop returns; Converting, the gauge
    // and Stop are checked while it runs.
    QVERIFY(window.Converting());
    QVERIFY(window.Gauge()->isVisible());
    QVERIFY(window.StopButton()->isVisible());
    QTRY_VERIFY(!window.Converting());
    QVERIFY(!window.Gauge()->isVisible());
    QCOMPARE(window.PanelText(1), QString("4 of 4 files converted"));
    // m0's target was taken, so it went to !m0.png without a question, and the 3-byte m0.png is
    // left unchanged.
    QCOMPARE(FileSize(Path("!m0.png")), QSize(20, 10));
    QCOMPARE(FileSize(Path("m3.png")), QSize(23, 10));
    QCOMPARE(QFileInfo(Path("m0.png")).size(), 3);
    QVERIFY(messages_.shown.isEmpty());
  }

  void stopLeavesTheFilesNotBegun() {
    TfrmConvert window(Inputs(&messages_));
    // Files large enough that Stop, pressed as the run starts, comes before the last.
    QStringList sources;
    for (int i = 0; i < 8; ++i) sources << MakePicture(Path(QString("s%1.bmp").arg(i)), 1500, 1000);
    window.Formats()->setCurrentIndex(1);
    // Eight 1500 x 1000 pictures give Stop, clicked right after the run starts, time to act before
    // every file is written.
    window.ConvertFiles(sources);
    window.StopButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.Converting(), 30000);
    int converted = 0;
    for (int i = 0; i < 8; ++i) converted += QFileInfo::exists(Path(QString("s%1.jpg").arg(i)));
    QVERIFY2(converted < 8, "Stop converted every file");
    QVERIFY(window.PanelText(1).startsWith(QString::number(converted) + " of 8"));
    QCOMPARE(messages_.shown.size(), 1);
    // One message lists every file not converted, with one "Stopped" for each of them.
    QCOMPARE(messages_.shown[0].count("Stopped"), 8 - converted);
  }

  void aTruncatedSourceGivesTheCodecsMessageAndNothingToConvert() {
    TfrmConvert window(Inputs(&messages_));
    const QString whole = MakePicture(Path("whole.bmp"), 30, 20);
    QFile file(whole);
    // Cutting the file to 60 bytes leaves a header whose pixel data is incomplete.
    QVERIFY(file.resize(60));  // the header and a few pixels
    window.SetSource(whole);
    QCOMPARE(messages_.shown.size(), 1);
    // The message text comes from the picture loader, so only its presence is checked.
    QVERIFY(!messages_.shown[0].isEmpty());
    QVERIFY(window.LeftViewer()->IsEmpty());
    QVERIFY(!window.ConvertNow());
    QVERIFY(!QFileInfo::exists(Path("whole.bmp.bmp")));
    // No output of any name was written: the folder still holds only the source.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"whole.bmp"});
  }

  void droppingSomethingElseCannotConvert() {
    TfrmConvert window(Inputs(&messages_));
    test::MakeFile(Path("notes.txt"), 5);
    // The window accepts the drag of any file; a non-picture is refused on drop with a message and
    // no source is set.
    Drop(&window, {Path("notes.txt")});
    QCOMPARE(messages_.shown, QStringList{"Can't convert " + Path("notes.txt")});
    QVERIFY(window.SourcePath().isEmpty());
  }

  void deletesTheConvertedFileIntoTheTrash() {
    const QString data = Path("data");
    QDir().mkpath(data);
    // Per the freedesktop trash layout, the trash then lies at data/Trash/files inside the
    // temporary folder instead of the user's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    TfrmConvert window(Inputs(&messages_));
    window.SetSource(MakePicture(Path("d.bmp"), 10, 10));
    window.Formats()->setCurrentIndex(4);
    QVERIFY(window.ConvertNow());
    messages_.answer = false;
    // With the answer No the question is asked but the converted file stays.
    window.DeleteConvertedFile();
    QCOMPARE(messages_.asked.last(), "Delete file " + Path("d.tga") + "?");
    QVERIFY(QFileInfo::exists(Path("d.tga")));
    messages_.answer = true;
    window.DeleteConvertedFile();
    QVERIFY(!QFileInfo::exists(Path("d.tga")));
    QVERIFY(QFileInfo::exists(data + "/Trash/files/d.tga"));
    QVERIFY(window.TargetPath().isEmpty());
    // A deleted target is also cleared from the window: no target path and no right picture.
    QVERIFY(window.RightViewer()->IsEmpty());
    qunsetenv("XDG_DATA_HOME");
  }

  void renameWindowFillsFiltersAsksAndRenames() {
    TfrmIncRename window(Inputs(&messages_));
    QCOMPARE(window.windowTitle(), QString("Incremental File Rename"));
    QCOMPARE(window.NewName()->text(), QString("NewName"));
    QCOMPARE(window.Number()->text(), QString("001"));
    // Only digits, at most five.
    window.Number()->clear();
    // Letters, the dash and the space are dropped and input stops at five digits, so "1a2-3 4567"
    // becomes "12345".
    QTest::keyClicks(window.Number(), "1a2-3 4567");
    QCOMPARE(window.Number()->text(), QString("12345"));
    window.Number()->clear();
    // An empty number disables Rename; one digit enables it again.
    QVERIFY(!window.RenameButton()->isEnabled());
    QTest::keyClicks(window.Number(), "7");
    QVERIFY(window.RenameButton()->isEnabled());

    // One selected file is not a list; several are.
    const QString a = Path("a.jpg"), b = Path("b.JPG"), c = Path("c.gif");
    for (const QString& path : {a, b, c}) test::MakeFile(path, 4);
    window.Present(Inputs(&messages_, {a}));
    // A single selected file leaves the list empty; only a selection of several fills it.
    QCOMPARE(window.Lines(), QStringList());
    window.Present(Inputs(&messages_, {a, b, c}));
    QCOMPARE(window.Lines(), (QStringList{a, b, c}));

    messages_.answer = false;
    window.Rename();
    QCOMPARE(messages_.asked.last(), QString("Ready to rename 3 files.  Proceed?"));
    QVERIFY(QFileInfo::exists(a));
    messages_.answer = true;
    test::MakeFile(Path("NewName_8.JPG"), 9);  // b's new name is taken
    window.Rename();
    // Numbers start at 7 and go up by one per line even when a rename fails: b would become
    // NewName_8.JPG, which is taken, so its line reads "ERROR * " with the old path, and c still
    // gets 9. Each new name keeps its old extension's case.
    QCOMPARE(window.Lines(), (QStringList{Path("NewName_7.jpg"), "ERROR * " + b, Path("NewName_9.gif")}));
    // The file already holding the taken name keeps its 9 bytes, and b stays where it was.
    QCOMPARE(QFileInfo(Path("NewName_8.JPG")).size(), 9);
    QVERIFY(QFileInfo::exists(b));

    window.show();
    test::CaptureScreen("convert-rename.png");
    window.NewName()->setText("x/y");
    window.Rename();
    // A "/" in the new name is refused with a message before any file is touched, so NewName_7.jpg
    // still exists.
    QCOMPARE(messages_.shown.last(), QString("A new name cannot hold \"/\"."));
    QVERIFY(QFileInfo::exists(Path("NewName_7.jpg")));
  }

  void renameListLinesAreDeletedClearedAndDropped() {
    TfrmIncRename window(Inputs(&messages_));
    window.AddFiles({"1", "2", "3", "4"});
    window.List()->item(0)->setSelected(true);
    window.List()->item(2)->setSelected(true);
    // Rows 0 and 2 were selected, so "1" and "3" go and "2" and "4" remain in order.
    window.DeleteSelected();
    QCOMPARE(window.Lines(), (QStringList{"2", "4"}));
    window.ClearAll();
    QCOMPARE(window.Lines(), QStringList());
    messages_.answer = true;
    window.Rename();  // an empty list still asks
    QCOMPARE(messages_.asked.last(), QString("Ready to rename 0 files.  Proceed?"));

    const QString picture = Path("p.png"), text = Path("t.txt");
    test::MakeFile(picture, 1);
    test::MakeFile(text, 1);
    // Of three dropped paths only the picture is added; the text file is skipped without a
    // message, and the missing file is named in one message as a display URL.
    Drop(&window, {picture, text, Path("gone.jpg")});
    QCOMPARE(window.Lines(), QStringList{picture});
    QCOMPARE(messages_.shown, QStringList{"Can't edit " + QUrl::fromLocalFile(Path("gone.jpg")).toDisplayString()});
  }

  void renameImportTakesTheMainListAsItIsNow() {
    for (const char* name : {"a.png", "b.jpg", "notes.txt"}) QVERIFY(test::MakeFile(Path(name), 1));
    // The list sorted by type with the text file masked out; the window was shown while
    // it listed something else.
    TListingBrowser browser;
    browser.folder = dir_->path();
    browser.names = {"b.jpg", "a.png"};
    ui::TToolInputs shown = Inputs(&messages_, {}, dir_->path());
    // These listed files are set to check that a browser's current listing wins over the list the
    // window was opened with.
    shown.ListedFiles = {"old.png"};
    shown.Browser = &browser;
    TfrmIncRename window(shown);
    window.AddFiles({"kept"});
    window.ImportCurrentDirectory();
    // Imported names join the browser's folder, in the browser's order, after the lines already in
    // the list.
    QCOMPARE(window.Lines(), (QStringList{"kept", Path("b.jpg"), Path("a.png")}));

    // A browser that lists no folder adds nothing.
    browser.folder.clear();
    window.ClearAll();
    window.ImportCurrentDirectory();
    QCOMPARE(window.Lines(), QStringList());

    // Without a browser: the list the window was shown with.
    shown.Browser = nullptr;
    // Without a browser the stored list is used as it is, including the text file, joined to the
    // inputs' folder.
    shown.ListedFiles = {"notes.txt", "a.png"};
    TfrmIncRename alone(shown);
    alone.ImportCurrentDirectory();
    QCOMPARE(alone.Lines(), (QStringList{Path("notes.txt"), Path("a.png")}));
  }
};

QTEST_MAIN(ConvertWindowsTest)
#include "convert_windows_test.moc"
