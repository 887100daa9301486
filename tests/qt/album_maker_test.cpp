// The album maker and Frame Setup on the offscreen platform: the caption and border
// coupling as a user clicks it, the stored values, the caption editor, moves, turns,
// drops, imports, the open and save flows, and page builds into a Letter engine.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include "albums/album_maker.h"
#include "albums/album_pages.h"
#include "albums/album_view_window.h"
#include "albums/frame_setup_dialog.h"
#include "albums/frame_setup_store.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "printing/preview_printer.h"
#include "qt_screenshots.h"
#include "tests/support/test_files.h"
#include "tools_test_files.h"

using namespace lumora;
using namespace lumora::albums;

namespace {

// A settings store that keeps the order values were written in.
class TOrderedStore : public platform::TSettingsStore {
 public:
  // A name never written gives nullopt, so an absent value stays distinct from an empty one.
  std::optional<QString> Read(const QString& name) override {
    if (!values.contains(name)) return std::nullopt;
    return values.value(name);
  }
  // Every write is appended to the order list, repeats included, and always reports success.
  bool Write(const QString& name, const QString& text) override {
    values[name] = text;
    order << name;
    return true;
  }
  QMap<QString, QString> values;
  QStringList order;
};

// Builds a maker whose previews are collected instead of shown and whose print engine uses a fixed
// device with the album settings applied.
struct TMakerFixture {
  // The store and message boxes are declared before the maker, so the maker is destroyed first
  // while the pointers it was given are still valid.
  TOrderedStore store;
  platform::TRecordingMessageBoxes messages;
  std::unique_ptr<TfAlbum> maker;
  QList<printing::TPreviewPrinter*> previews;

  TMakerFixture() {
    ui::TToolInputs inputs;
    inputs.Settings = &store;
    inputs.Messages = &messages;
    maker = std::make_unique<TfAlbum>(inputs);
    // The lambda keeps this fixture's address, so the fixture is used in place and never copied.
    maker->ShowPreview = [this](printing::TPreviewPrinter& p) { previews << &p; };
    auto engine = std::make_unique<printing::TPreviewPrinter>(std::make_shared<printing::TFixedPrintDevice>());
    printing::ApplyAlbumSettings(*engine);
    maker->SetPrintEngine(std::move(engine));
  }
  // If the action is missing, QVERIFY2 records the failure and returns from this helper before
  // triggering anything.
  void Trigger(const char* name) {
    QAction* action = maker->Command(QString::fromLatin1(name));
    QVERIFY2(action, name);
    action->trigger();
  }
  QStringList Captions() const {
    QStringList out;
    for (const auto& e : maker->Album().Entries) out << QString::fromStdString(e.Caption);
    return out;
  }
  void Add(const QStringList& paths) { maker->AddDroppedFiles(paths); }
  // Builds the pages and waits until the preview would open.
  bool BuildAndWait(const char* command = "tbPreview") {
    const int before = int(previews.size());
    Trigger(command);
    return QTest::qWaitFor([&] { return int(previews.size()) > before; }, 30000);
  }
};

// Each recorded image operation adds 1, since the bool from holds_alternative converts to 0 or 1.
int PictureCount(const printing::TPageRecording& page) {
  int n = 0;
  for (const auto& op : page.Ops()) n += std::holds_alternative<printing::TImageOp>(op);
  return n;
}

// Counts rectangle operations, which the page-build test uses to count frames.
int RectangleCount(const printing::TPageRecording& page) {
  int n = 0;
  for (const auto& op : page.Ops()) n += std::holds_alternative<printing::TRectOp>(op);
  return n;
}

}  // namespace

class AlbumMakerTest : public QObject {
  Q_OBJECT
 private slots:
  // The border follows the caption choice: 20 rises to 100 when file-name captions are picked,
  // embedding the caption drops it to 10, and the embedded-position box is enabled only then.
  void frameSetupRaisesBorderForCaptionsThenEmbeddingLowersIt() {
    TFrameSetup setup;
    setup.Border = 20;
    TfAPrefs dialog(setup);
    QCOMPARE(dialog.BorderEdit->value(), 20);
    QVERIFY(!dialog.PositionBox->isEnabled());
    dialog.CaptionGroup->button(int(TCaptionOption::FileName))->click();
    QCOMPARE(dialog.BorderEdit->value(), 100);
    dialog.PlacementGroup->button(int(TCaptionPlacement::EmbeddedInImage))->click();
    QCOMPARE(dialog.BorderEdit->value(), 10);
    QVERIFY(dialog.PositionBox->isEnabled());
    QCOMPARE(dialog.Setup().Border, 10);
    QCOMPARE(dialog.Setup().CaptionOption, TCaptionOption::FileName);
    // Rows and columns give the sheet's count at once.
    dialog.ColumnsEdit->setValue(4);
    dialog.RowsEdit->setValue(5);
    QCOMPARE(dialog.PerSheetLabel->text(), QStringLiteral("20"));
    // A click into the custom caption's field chooses "Custom".
    QTest::mouseClick(dialog.CustomEdit, Qt::LeftButton);
    QCOMPARE(dialog.CaptionGroup->checkedId(), int(TCaptionOption::Custom));
    QTest::keyClicks(dialog.CustomEdit, QStringLiteral("Our trip"));
    QCOMPARE(dialog.Setup().CustomCaption, std::string("Our trip"));
    // The dialog is shown so the screenshots can capture it; index 1 is the page with the caption
    // settings.
    dialog.show();
    test::CaptureScreen("albums-frame-setup-images.png");
    dialog.PageControl1->setCurrentIndex(1);
    test::CaptureScreen("albums-frame-setup-captions.png");
  }

  void frameSetupIsStoredInItsOrderWhenTheDialogCloses() {
    TMakerFixture f;
    // The hook stands in for the modal dialog, and whatever it sets is taken as the user's result.
    f.maker->RunFrameSetup = [](TfAPrefs& dialog) {
      dialog.ColumnsEdit->setValue(4);
      dialog.FramesCheck->setChecked(true);
    };
    f.maker->FrameSetup1Click();
    // All eleven keys are written in this fixed order, even the ones that did not change.
    QCOMPARE(f.store.order,
             (QStringList{"PACols", "PARows", "PABorder", "PACaption", "PAQuality", "BorderEffect", "PAFrames",
                          "CaptionPlacement", "TransparentBackground", "CaptionColor", "EmbeddedPosition"}));
    QCOMPARE(f.store.values.value("PACols"), QStringLiteral("4"));
    // A checked box is stored as "1".
    QCOMPARE(f.store.values.value("PAFrames"), QStringLiteral("1"));
    QCOMPARE(f.maker->FrameSetup().Columns, 4);
  }

  // Stored rows and border seed the maker, and columns fall back to 2 when nothing is stored.
  void storedValuesSeedTheMakerAndBadOnesAreReported() {
    TOrderedStore store;
    store.values["PARows"] = "5";
    store.values["PABorder"] = "250";
    platform::TRecordingMessageBoxes messages;
    ui::TToolInputs inputs;
    inputs.Settings = &store;
    inputs.Messages = &messages;
    TfAlbum maker(inputs);
    QCOMPARE(maker.FrameSetup().Rows, 5);
    QCOMPARE(maker.FrameSetup().Border, 250);
    QCOMPARE(maker.FrameSetup().Columns, 2);
    store.values["PACols"] = "lots";
    // New rereads the store, where "lots" cannot be read as columns; one message is shown and the
    // values already held stay.
    maker.New1Click();
    QCOMPARE(messages.shown, QStringList{"Error reading register values for LumoAlbum configuration"});
    QCOMPARE(maker.FrameSetup().Rows, 5);  // kept what it had
  }

  // An opened album's header layout replaces the stored one, and even an unchanged Frame Setup
  // then writes it back, as "5" columns shows.
  void openingAnAlbumThenFrameSetupKeepsTheAlbumsLayout() {
    TMakerFixture f;
    test::TTempDir dir;
    const QString path = QString::fromStdString(dir.file("trip.alb"));
    album::TAlbumDocument doc;
    doc.Header.Rows = 4;
    doc.Header.Columns = 5;
    doc.Header.Border = 300;
    doc.Entries = {{"/p/a.jpg", "A", 1}};
    const std::string bytes = album::WriteAlbum(doc).Bytes;
    test::WriteFileBytes(dir.file("trip.alb"), {bytes.begin(), bytes.end()});
    QVERIFY(f.maker->OpenAlbumFile(path));
    f.maker->RunFrameSetup = [](TfAPrefs&) {};
    f.maker->FrameSetup1Click();
    QCOMPARE(f.maker->FrameSetup().Rows, 4);
    QCOMPARE(f.maker->FrameSetup().Columns, 5);
    QCOMPARE(f.store.values.value("PACols"), QStringLiteral("5"));
  }

  void captionEditorEnterStoresEscapeAndFocusLossCancel() {
    TMakerFixture f;
    f.maker->show();
    f.Add({"/p/a.jpg", "/p/b.jpg"});
    f.maker->SelectIndex(1);
    f.maker->EditCaption1Click();
    QVERIFY(f.maker->CaptionEditor->isVisible());
    // The tab and each line break become spaces: "\t" gives one, "\r\n" two and "\n" one, so the
    // text reads "Sun set  over sea".
    f.maker->CaptionEditor->setText(QStringLiteral("Sun\tset\r\nover\nsea"));
    QTest::keyClick(f.maker->CaptionEditor, Qt::Key_Return);
    QVERIFY(!f.maker->CaptionEditor->isVisible());
    QCOMPARE(f.Captions(), (QStringList{"", "Sun set  over sea"}));
    // Column 1 of the list shows the caption.
    QCOMPARE(f.maker->ListView1->topLevelItem(1)->text(1), QStringLiteral("Sun set  over sea"));

    // Reopening selects the current caption; Escape then drops whatever was typed.
    f.maker->EditCaption1Click();
    QCOMPARE(f.maker->CaptionEditor->selectedText(), QStringLiteral("Sun set  over sea"));
    QTest::keyClicks(f.maker->CaptionEditor, QStringLiteral("gone"));
    QTest::keyClick(f.maker->CaptionEditor, Qt::Key_Escape);
    QCOMPARE(f.Captions(), (QStringList{"", "Sun set  over sea"}));

    // Insert opens it too; leaving it without Enter keeps the old caption.
    f.maker->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.maker.get()));
    f.maker->SelectIndex(0);
    f.maker->ListView1->setFocus();
    QTest::keyClick(f.maker->ListView1, Qt::Key_Insert);
    QVERIFY(f.maker->CaptionEditor->isVisible());
    QTest::keyClicks(f.maker->CaptionEditor, QStringLiteral("lost"));
    // Moving the entry closes the editor without storing "lost", and the two entries, captions
    // included, swap places.
    f.maker->Command("tbMoveDown")->trigger();  // the list changes: the editor closes
    QVERIFY(!f.maker->CaptionEditor->isVisible());
    QCOMPARE(f.Captions(), (QStringList{"Sun set  over sea", ""}));
  }

  // The entries reference below reads the live list, so later checks see each rotation as it
  // happens.
  void movesRotationsDeletesAndTheCount() {
    TMakerFixture f;
    f.Add({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
    QCOMPARE(f.maker->CountText(), QStringLiteral("3"));
    f.maker->SelectIndex(2);
    // Two clockwise turns store 2; three counter-clockwise turns then give 2 - 3 = -1, kept as 3
    // modulo 4.
    f.Trigger("tbRotateCW");
    f.Trigger("tbRotateCW");
    f.Trigger("tbMoveUp");
    QCOMPARE(f.maker->SelectedIndex(), 1);
    f.Trigger("tbMoveUp");
    f.Trigger("tbMoveUp");  // the first does not move
    QCOMPARE(f.maker->SelectedIndex(), 0);
    const auto& entries = f.maker->Album().Entries;
    QCOMPARE(QString::fromStdString(entries[0].FileName), QStringLiteral("/p/c.jpg"));
    QCOMPARE(entries[0].QuarterTurns, 2);
    f.Trigger("tbRotateCCW");
    f.Trigger("tbRotateCCW");
    f.Trigger("tbRotateCCW");
    QCOMPARE(entries[0].QuarterTurns, 3);
    f.maker->SelectIndex(2);
    f.Trigger("tbMoveDown");  // the last does not move
    QCOMPARE(f.maker->SelectedIndex(), 2);
    f.maker->show();
    f.maker->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.maker.get()));
    f.maker->ListView1->setFocus();
    // Deleting the last of three leaves two, and the selection moves to the new last entry at
    // index 1.
    QTest::keyClick(f.maker->ListView1, Qt::Key_Delete);
    QCOMPARE(f.maker->CountText(), QStringLiteral("2"));
    QCOMPARE(f.maker->SelectedIndex(), 1);  // the neighbour takes the selection
    f.Trigger("tbClear");
    QCOMPARE(f.maker->CountText(), QStringLiteral("0"));
  }

  // Of five dropped names, only x.jp and y.TIF are taken, in drop order; README and b.AVI are
  // skipped silently, while the name with a tab is refused with a message.
  void dropsTakePicturesInOrderAndRefuseUnstorableNames() {
    TMakerFixture f;
    f.maker->show();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/p/x.jp"), QUrl::fromLocalFile("/p/README"), QUrl::fromLocalFile("/p/b.AVI"),
                  QUrl::fromLocalFile("/p/tab\there.png"), QUrl::fromLocalFile("/p/y.TIF")});
    QWidget* viewport = f.maker->ListView1->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // The drag-enter must be accepted, or the view would not take the drop.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QStringList names;
    for (const auto& e : f.maker->Album().Entries) names << QString::fromStdString(e.FileName);
    QCOMPARE(names, (QStringList{"/p/x.jp", "/p/y.TIF"}));
    QCOMPARE(f.messages.shown, QStringList{"Can't edit /p/tab\there.png"});
    QCOMPARE(f.maker->CountText(), QStringLiteral("2"));
  }

  // Import appends the tool's listed files, joined to its folder, after the entries already there;
  // .avi files of either case are left out, while "notes", which has no extension, is kept.
  void importTakesTheMainListButVideos() {
    TMakerFixture f;
    f.Add({"/q/first.jpg"});
    ui::TToolInputs inputs;
    inputs.Folder = QStringLiteral("/home/u/Pictures");
    inputs.ListedFiles = {QStringLiteral("a.jpg"), QStringLiteral("b.avi"), QStringLiteral("c.AVI"),
                          QStringLiteral("notes")};
    f.maker->Present(inputs);
    f.Trigger("ImportAll1");
    QStringList names;
    for (const auto& e : f.maker->Album().Entries) names << QString::fromStdString(e.FileName);
    QCOMPARE(names, (QStringList{"/q/first.jpg", "/home/u/Pictures/a.jpg", "/home/u/Pictures/notes"}));
  }

  // An empty album refuses to save and writes no file; the first real save asks for a name.
  void saveAndOpenFlows() {
    TMakerFixture f;
    test::TTempDir dir;
    const QString first = QString::fromStdString(dir.file("first.alb"));
    QStringList askedSave;
    f.maker->AskSaveName = [&](QWidget*, const QString& current) {
      askedSave << current;
      return first;
    };
    // Nothing to save.
    f.Trigger("Save1");
    QCOMPARE(f.messages.shown, QStringList{"You need to have entries in the Album to save"});
    QVERIFY(!QFile::exists(first));

    f.Add({"/p/a.jpg"});
    f.maker->SelectIndex(0);
    f.Trigger("tbRotateCW");
    // No file yet: Save asks for a name.
    f.Trigger("Save1");
    QCOMPARE(askedSave.size(), 1);
    QVERIFY(QFile::exists(first));
    // Named: "Replace ...?" Yes writes there, No asks for another name.
    f.Add({"/p/b.jpg"});
    // Once named, Save asks "Replace ...?": Yes writes to the same name without a dialog, while No
    // opens the name dialog again.
    f.messages.answer = true;
    f.Trigger("Save1");
    QCOMPARE(f.messages.asked.last(), QStringLiteral("Replace %1?").arg(first));
    QCOMPARE(askedSave.size(), 1);
    f.messages.answer = false;
    f.Trigger("Save1");
    QCOMPARE(askedSave.size(), 2);

    // A new album, then the saved one opened again.
    f.Trigger("New1");
    QCOMPARE(f.maker->CountText(), QStringLiteral("0"));
    f.maker->AskOpenName = [&](QWidget*) { return first; };
    f.Trigger("Open1");
    QCOMPARE(f.maker->CountText(), QStringLiteral("2"));
    // The quarter turn and the file names survive a save and open.
    QCOMPARE(f.maker->Album().Entries[0].QuarterTurns, 1);
    QCOMPARE(f.maker->ListView1->topLevelItem(1)->text(0), QStringLiteral("/p/b.jpg"));

    // A file cut short keeps its complete entries and says so.
    const QString cut = QString::fromStdString(dir.file("cut.alb"));
    std::vector<std::uint8_t> bytes = test::ReadFileBytes(first.toStdString());
    // Cutting 4 bytes leaves the last entry incomplete; opening still succeeds with the first
    // entry and a message.
    bytes.resize(bytes.size() - 4);
    test::WriteFileBytes(cut.toStdString(), bytes);
    f.messages.shown.clear();
    QVERIFY(f.maker->OpenAlbumFile(cut));
    QCOMPARE(f.maker->CountText(), QStringLiteral("1"));
    QCOMPARE(f.messages.shown, QStringList{"The album file ends inside an entry; the entries before it were read."});
    // The full file is reopened so the damaged-file check starts from two entries.
    QVERIFY(f.maker->OpenAlbumFile(first));

    // A damaged file leaves the album as it was.
    const QString bad = QString::fromStdString(dir.file("bad.alb"));
    // A hundred 'x' bytes fail to open with one message, and the entries and album file name stay
    // as they were.
    test::WriteFileBytes(bad.toStdString(), std::vector<std::uint8_t>(100, 'x'));
    f.messages.shown.clear();
    QVERIFY(!f.maker->OpenAlbumFile(bad));
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.maker->CountText(), QStringLiteral("2"));
    QCOMPARE(f.maker->Album().FileName, first.toStdString());
  }

  // A 300x200 picture turned once shows as 200x300, in a window 4 pixels larger each way that
  // deletes itself on close.
  void viewImageShowsTheEntryTurnedInAWindowOfItsSize() {
    TMakerFixture f;
    test::TTempDir dir;
    const QString picture = QString::fromStdString(dir.file("wide.png"));
    test::WriteSolidPicture(picture, 300, 200, RGBColor(255, 0, 0));
    f.Add({picture});
    f.maker->SelectIndex(0);
    f.Trigger("tbRotateCW");
    f.Trigger("ViewImage1");
    auto* view = f.maker->findChild<TAlbumViewWindow*>();
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), picture);
    QCOMPARE(view->Viewer()->ImageWidth(), 200);
    QCOMPARE(view->Viewer()->ImageHeight(), 300);
    QCOMPARE(view->size(), QSize(204, 304));
    QVERIFY(view->testAttribute(Qt::WA_DeleteOnClose));
    // A file that cannot be read says so, turned or not.
    f.Add({QString::fromStdString(dir.file("gone.png"))});
    f.maker->SelectIndex(1);
    f.Trigger("ViewImage1");
    f.Trigger("tbRotateCW");
    f.Trigger("ViewImage1");
    QCOMPARE(f.messages.shown, (QStringList{"Can't load graphic file " + QString::fromStdString(dir.file("gone.png")),
                                            "Error Rotating Image"}));
  }

  void viewImageAndPropertiesNeedASelection() {
    TMakerFixture f;
    f.Trigger("ViewImage1");
    f.Trigger("ImageProperties1");
    QCOMPARE(f.messages.shown,
             (QStringList{"You must click on a filename first", "You must click on a filename first"}));
  }

  // Two columns by three rows hold 6 per sheet, so 13 entries make 3 pages; the thirteenth is
  // missing, so page 3 has no picture or frame but still has its page number.
  void thirteenEntriesOnTwoByThreeMakeThreePagesWithFramesAndPageNumbers() {
    TMakerFixture f;
    test::TTempDir dir;
    const QString picture = QString::fromStdString(dir.file("red.png"));
    test::WriteSolidPicture(picture, 30, 20, RGBColor(255, 0, 0));
    QStringList paths;
    for (int i = 0; i < 12; ++i) paths << picture;
    paths << QString::fromStdString(dir.file("missing.png"));
    f.Add(paths);
    f.maker->FrameSetup().PrintFrames = true;
    QVERIFY(f.BuildAndWait());
    const printing::TPreviewPrinter& engine = *f.previews.last();
    QCOMPARE(engine.PageCount(), 3);
    QCOMPARE(PictureCount(engine.Page(0)), 6);
    QCOMPARE(PictureCount(engine.Page(1)), 6);
    QCOMPARE(PictureCount(engine.Page(2)), 0);  // the thirteenth could not be read
    QCOMPARE(RectangleCount(engine.Page(0)), 6);
    QCOMPARE(RectangleCount(engine.Page(2)), 0);
    bool pageThree = false;
    for (const auto* t : engine.Page(2).Texts()) pageThree = pageThree || t->text == QStringLiteral("Page 3");
    QVERIFY(pageThree);
    // One summary instead of a box per entry.
    QCOMPARE(f.messages.shown.size(), 1);
    QVERIFY(f.messages.shown[0].contains("Can't load graphic file " + paths.last()));
    QCOMPARE(f.maker->StatusText(), QStringLiteral("Done"));
    QCOMPARE(f.maker->CountText(), QStringLiteral("13"));
    // Editing commands are enabled again once the build is done.
    QVERIFY(f.maker->Command("tbMoveUp")->isEnabled());
  }

  // The handler is connected after the trigger, before qWaitFor hands control to the event loop,
  // and checks after each recorded entry that editing and preview are disabled.
  void escapeStopsAfterTheCurrentEntryAndEditingRestsMeanwhile() {
    TMakerFixture f;
    test::TTempDir dir;
    const QString picture = QString::fromStdString(dir.file("blue.png"));
    test::WriteSolidPicture(picture, 40, 30, RGBColor(0, 0, 255));
    QStringList paths;
    for (int i = 0; i < 20; ++i) paths << picture;
    f.Add(paths);
    f.maker->show();
    QStringList statusSeen;
    bool editingRested = true;
    f.Trigger("tbPreview");
    TAlbumPageBuild* build = f.maker->RunningBuild();
    QVERIFY(build);
    QObject::connect(build, &TAlbumPageBuild::EntryRecorded, build, [&](int index) {
      statusSeen << f.maker->StatusText();
      editingRested = editingRested && !f.maker->Command("tbRotateCW")->isEnabled() &&
                      !f.maker->Command("DeleteSelection1")->isEnabled() && !f.maker->Command("tbPreview")->isEnabled();
      // Escape while the fifth entry (index 4) is recorded stops after it, so one page with 5
      // pictures reaches the preview.
      if (index == 4) QTest::keyClick(f.maker.get(), Qt::Key_Escape);
    });
    QVERIFY(QTest::qWaitFor([&] { return !f.previews.isEmpty(); }, 30000));
    QCOMPARE(PictureCount(f.previews.last()->Page(0)), 5);
    QCOMPARE(f.previews.last()->PageCount(), 1);
    QVERIFY(editingRested);
    QCOMPARE(statusSeen.first(), "Hit ESC to break - " + picture);
    QVERIFY(f.maker->Command("tbRotateCW")->isEnabled());
  }

  // The contact sheet lays out 6 by 6 in landscape and prints each file's name without its folder.
  void contactSheetIsSixBySixLandscapeWithFileNames() {
    TMakerFixture f;
    test::TTempDir dir;
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
      paths << QString::fromStdString(dir.file("p" + std::to_string(i) + ".png"));
      test::WriteSolidPicture(paths.last(), 20, 20, RGBColor(0, 128, 0));
    }
    f.Add(paths);
    QVERIFY(f.BuildAndWait("tbContactSheet"));
    const printing::TPreviewPrinter& engine = *f.previews.last();
    QCOMPARE(engine.Orientation, printing::TPrinterOrientation::poLandscape);
    QVERIFY(engine.Page(0).Width() > engine.Page(0).Height());
    QCOMPARE(f.maker->FrameSetup().ImagesPerSheet(), 36);
    QStringList texts;
    for (const auto* t : engine.Page(0).Texts()) texts << t->text;
    QVERIFY(texts.contains("p0.png") && texts.contains("p2.png"));
  }
};

QTEST_MAIN(AlbumMakerTest)
#include "album_maker_test.moc"
