// The main window: start-up from the settings, the command-line file, the write-back at
// close, the command table, the list's sort keys and the help.
#include <QDir>
#include <QHeaderView>
#include <QMenuBar>
#include <QToolBar>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <memory>

#include "albums/album_maker.h"
#include "browser/browser_texts.h"
#include "browser/help_window.h"
#include "browser/file_manager.h"
#include "browser/list_folder.h"
#include "browser/main_window.h"
#include "browser/main_window_commands.h"
#include "browser/search_window.h"
#include "editor/editor_dialogs.h"
#include "editor/editor_window.h"
#include "imaging/widgets/pg_file_dialogs.h"
#include "imaging/widgets/pg_image.h"
#include "platform/desktop.h"
#include "platform/message_box.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "printing/preview_printer.h"
#include "tools/inc_rename_window.h"
#include "qt_test_support.h"
#include "thumbnails/sheet_creator_window.h"
#include "thumbnails/thumbnails_window.h"
#include "ui/file_list_view.h"
#include "ui/folder_tree.h"
#include "ui/led.h"
#include "ui/status_bar.h"
#include "tools/exif_window.h"
#include "tools/file_prop_window.h"
#include "ui/up_down.h"

using namespace lumora;
using namespace lumora::browser;
using platform::TMemorySettingsStore;

namespace {

QStringList ListNames(const ui::TFileListView* list) {
  // Rows are read in display order, so a comparison also checks the sort.
  QStringList names;
  for (int row = 0; row < list->Count(); ++row) names << list->NameAt(row);
  return names;
}

QString MenuOf(const QAction* action) {
  // The first menu among the objects the action is attached to gives the name; an action in no
  // menu gives an empty string.
  for (QObject* object : action->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(object)) return menu->objectName();
  return QString();
}

// A tool window that records what it was made and presented with.
struct TProbeWindow : QWidget {
  // made counts constructions across all instances; tests reset it before use because it outlives
  // each test.
  static inline int made = 0;
  QList<ui::TToolInputs> presented;
  // Qt::Window gives a separate top-level window whose parent is still the owner, as the tests
  // check with parent().
  explicit TProbeWindow(const ui::TToolInputs& inputs) : QWidget(inputs.Owner, Qt::Window) { ++made; }
  // Each Present is recorded, so a second Open shows whether the window received the new inputs.
  void Present(const ui::TToolInputs& inputs) { presented << inputs; }
};

// A tool window with unsaved work that it lets go or keeps; it follows the selection.
struct TWorkWindow : QWidget {
  // letGo is what ConfirmDiscard answers; asked counts how many times it was asked.
  bool letGo = true;
  int asked = 0;
  QStringList followed;
  explicit TWorkWindow(const ui::TToolInputs& inputs) : QWidget(inputs.Owner, Qt::Window) {
    // The window registers with the browser link under this pointer and records each path it is
    // told of.
    if (inputs.Browser) inputs.Browser->FollowSelection(this, [this](const QString& path) { followed << path; });
  }
  void Present(const ui::TToolInputs&) {}
  bool ConfirmDiscard() {
    ++asked;
    return letGo;
  }
};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_;
  // home_ holds a fixed tree of files made once in initTestCase; pics_ and other_ are folders
  // inside it.
  QString home_, pics_, other_;
  // init installs a fresh store for each test, so settings written by one test never reach the
  // next.
  std::shared_ptr<TMemorySettingsStore> store_;
  // Records each message instead of showing it; the tests read shown and asked and set answer.
  std::shared_ptr<platform::TRecordingMessageBoxes> messages_;
  // URLs that the contact commands would open, collected by the opener that init installs.
  QList<QUrl> opened_;

  std::unique_ptr<TForm1> Start(const QStringList& arguments = {}) {
    // The arguments act as the window's command line; the window is shown because tests check
    // visibility and laid-out sizes.
    auto form = std::make_unique<TForm1>(arguments);
    form->show();
    return form;
  }
  // <missing> marks a name that was never written, which an empty stored value could not show.
  QString Stored(const QString& name) { return store_->Read(name).value_or("<missing>"); }

 private slots:
  void initTestCase() {
    QVERIFY(root_.isValid());
    home_ = root_.path() + "/home";
    pics_ = home_ + "/pics";
    other_ = home_ + "/other";
    // HOME and XDG_CONFIG_HOME point into the temporary folder before any window is made, so the
    // default folder is home_ and no real configuration is read.
    qputenv("HOME", QFile::encodeName(home_));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.path() + "/config"));
    using test::MakeFile;
    QVERIFY(MakeFile(home_ + "/start.png", 10));
    // Sizes 5000, 3000 and 1000 give the size order Beach.png, a.bmp, sunset.jpg; the third values
    // put the files in the order a.bmp, Beach.png, sunset.jpg, which is the order column 3 sorts
    // them in.
    QVERIFY(MakeFile(pics_ + "/sunset.jpg", 5000, 1'700'000'300));
    QVERIFY(MakeFile(pics_ + "/a.bmp", 3000, 1'700'000'100));
    QVERIFY(MakeFile(pics_ + "/Beach.png", 1000, 1'700'000'200));
    // notes.txt matches no image mask, so it is listed only when all files are viewed.
    QVERIFY(MakeFile(pics_ + "/notes.txt", 10));
    QVERIFY(MakeFile(other_ + "/one.gif", 10));
    // A file in a dot-folder: the tree has no node for it, but the command line can still open it.
    QVERIFY(MakeFile(home_ + "/.secret/hidden.jpg", 10));
  }

  void init() {
    // Each test starts from an empty settings store and a fixed 1280 x 800 screen, so the defaults
    // derived from the screen are the same on every run.
    store_ = std::make_shared<TMemorySettingsStore>();
    platform::SetSettingsStore(store_);
    platform::SetScreenInfo(std::make_shared<platform::TFixedScreenInfo>(24, QList<QRect>{QRect(0, 0, 1280, 800)}));
    messages_ = std::make_shared<platform::TRecordingMessageBoxes>();
    // Messages are recorded rather than shown, and each URL is recorded and reported as opened, so
    // no dialog or browser blocks the run.
    platform::SetMessageBoxes(messages_);
    opened_.clear();
    platform::SetUrlOpener([this](const QUrl& url) {
      opened_ << url;
      return true;
    });
    // The view-all switch is global, so it is reset both here and in cleanup.
    SetViewAllFiles(false);
  }

  void cleanup() {
    // The platform hooks are cleared so that nothing outside this test class sees its store,
    // screen, message boxes or opener.
    platform::SetSettingsStore(nullptr);
    platform::SetScreenInfo(nullptr);
    platform::SetMessageBoxes(nullptr);
    platform::SetUrlOpener(nullptr);
    SetViewAllFiles(false);
  }

  void firstStartGivesTheDefaultsAndWritesThemBack() {
    auto form = Start();
    QCOMPARE(form->windowTitle(), QString("Lumora 7.8 by Halvane Software"));
    // Two thirds of the 1280 x 800 screen, centred.
    QCOMPARE(form->pos(), QPoint(213, 133));
    QCOMPARE(form->size(), QSize(853, 533));
    QCOMPARE(form->LeftWidth(), 180);
    QCOMPARE(form->LeftMain->width(), 180);
    QCOMPARE(form->LeftHeight(), 120);
    QCOMPARE(form->Seconds->text(), QString("4"));
    QCOMPARE(form->UpDown1->Position(), 4);
    QVERIFY(form->ConfirmDeletions);
    QCOMPARE(form->DeletionMode, 0);
    QVERIFY(!form->ColorChanged);
    QCOMPARE(form->SortColumn, 0);
    QVERIFY(form->SortAscending);
    QCOMPARE(form->FileMasks, QString("*.jpg;*.jpeg;*.jpe;*.jif;*.jfif;*.gif;*.bmp;*.dib;*.rle;*.ico;*.wmf;*.emf;*.avi;"
                                      "*.pcx;*.png;*.tga;*.tif;*.tiff;*.pbm;*.pgm;*.ppm;*.pnm;"
                                      "*.webp;*.avif;*.heic;*.heif;*.jxl;"));
    // The default folder is the home folder.
    QCOMPARE(form->SLV1->ListedFolder(), home_);
    QCOMPARE(form->STV1->CurrentPath(), home_);
    // Only start.png matches the masks in home_; the folders and the dot-folder are not list
    // items.
    QCOMPARE(ListNames(form->SLV1), QStringList{"start.png"});
    QCOMPARE(form->SB1->PanelText(1), QString("1 files"));
    QVERIFY(form->ShowFileRequests.isEmpty());
    // Closing writes the bounds, the panel sizes, Seconds and the folder back to the store.
    form->close();
    const QList<QPair<QString, QString>> expected{{"Left", "213"},    {"Top", "133"},      {"Width", "853"},
                                                  {"Height", "533"},  {"LeftWidth", "180"}, {"LeftHeight", "120"},
                                                  {"Seconds", "4"},   {"Directory", home_}};
    for (const auto& [name, text] : expected) QCOMPARE(Stored(name), text);
    // No colour was picked, so BG Color is not written at all.
    QCOMPARE(Stored("BG Color"), QString("<missing>"));
  }

  // Files another program adds, renames and removes appear and go without F5, within a
  // second; the selected file stays selected and shown.
  void theListFollowsTheFolderKeepingTheSelection() {
    const QString folder = home_ + "/watched";
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(QDir().mkpath(folder));
    // Real PNGs, so the file shown on selection can load.
    for (const char* name : {"a.png", "b.png"}) QVERIFY(picture.save(folder + "/" + name));
    store_->Write("Directory", folder);
    auto form = Start();
    QCOMPARE(ListNames(form->SLV1), (QStringList{"a.png", "b.png"}));
    form->SLV1->SelectOnly(form->SLV1->FindName("b.png"));
    // CurrentFile is waited for rather than read at once.
    QTRY_COMPARE(form->CurrentFile, folder + "/b.png");
    // The count of show requests so far, used to prove that later folder changes do not show the
    // selected file again.
    const int shows = form->ShowFileRequests.size();
    // Changes are made by separate processes run in the folder, so only a watch on the folder can
    // tell the window about them.
    const auto run = [&](const QString& program, const QStringList& arguments) {
      QProcess process;
      process.setWorkingDirectory(folder);
      process.start(program, arguments);
      return process.waitForFinished() && process.exitCode() == 0;
    };
    QVERIFY(run("cp", {"a.png", "c.png"}));
    // Each change must appear within 1000 ms without pressing F5.
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(form->SLV1), (QStringList{"a.png", "b.png", "c.png"}), 1000);
    QVERIFY(run("mv", {"c.png", "0.png"}));
    // The renamed file appears as 0.png, which sorts first by name.
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(form->SLV1), (QStringList{"0.png", "a.png", "b.png"}), 1000);
    QVERIFY(run("rm", {"a.png"}));
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(form->SLV1), (QStringList{"0.png", "b.png"}), 1000);
    // Removing a.png moves b.png up a row, yet b.png keeps both the selection and the focus.
    QCOMPARE(form->SLV1->SelectedNames(), QStringList{"b.png"});
    QCOMPARE(form->SLV1->FocusedName(), QString("b.png"));
    QCOMPARE(form->ShowFileRequests.size(), shows);  // nothing shown again
    QCOMPARE(form->SB1->PanelText(1), QString("2 files"));

    // The selected file going away leaves nothing selected; another folder is watched.
    QVERIFY(run("rm", {"b.png"}));
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(form->SLV1), QStringList{"0.png"}, 1000);
    // Removing the selected file leaves no selection rather than moving it to a neighbour.
    QCOMPARE(form->SLV1->SelectedCount(), 0);
    QVERIFY(form->STV1->SelectPath(other_));
    // Selecting another folder in the tree lists it at once; the watch must move with it, as the
    // next copy shows.
    QCOMPARE(ListNames(form->SLV1), QStringList{"one.gif"});
    QVERIFY(run("cp", {"0.png", other_ + "/two.png"}));
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(form->SLV1), (QStringList{"one.gif", "two.png"}), 1000);
    // two.png is removed again so that other tests still see one.gif alone in other_.
    QVERIFY(QFile::remove(other_ + "/two.png"));
  }

  void toolWindowsAreMadeOnceAndTakeTheInputsOfTheMoment() {
    auto form = Start({pics_ + "/a.bmp"});
    // made is static, so it is reset before the first Open.
    TProbeWindow::made = 0;
    TProbeWindow& first = form->Tools.Open<TProbeWindow>(form->ToolInputs());
    QCOMPARE(TProbeWindow::made, 1);
    // The first Open constructs the window and presents the inputs once; they carry the listed
    // folder and the selection made by the command line.
    const ui::TToolInputs& inputs = first.presented.last();
    QCOMPARE(inputs.Folder, pics_);
    QCOMPARE(inputs.SelectedFiles, QStringList{pics_ + "/a.bmp"});
    QCOMPARE(inputs.Settings, store_.get());
    QCOMPARE(inputs.Messages, messages_.get());
    // The browser link is the main window itself.
    QCOMPARE(inputs.Browser, static_cast<ui::TBrowserLink*>(form.get()));
    QCOMPARE(inputs.Owner, form.get());
    QCOMPARE(first.parent(), form.get());

    form->SLV1->SelectOnly(form->SLV1->FindName("Beach.png"));
    // A second Open with Beach.png selected returns the same window and presents the new selection
    // instead of constructing another window.
    TProbeWindow& again = form->Tools.Open<TProbeWindow>(form->ToolInputs());
    QCOMPARE(&again, &first);
    QCOMPARE(TProbeWindow::made, 1);
    QCOMPARE(first.presented.size(), 2);
    QCOMPARE(first.presented.last().SelectedFiles, QStringList{pics_ + "/Beach.png"});
    QCOMPARE(form->Tools.Find<TProbeWindow>(), &first);
  }

  // Every row of a tool window opens that window, made once, from the browser's inputs.
  void toolWindowRowsOpenTheirWindows_data() {
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("window");
    QTest::newRow("file manager") << QStringList{"Movefilestoselecteddirectory1", "LumoMover1", "MoveButton"}
                                  << "fSelectFiles";
    QTest::newRow("search") << QStringList{"SearchFiles1", "LumoSearch1", "SearchButton"} << "fSearch";
    QTest::newRow("editor") << QStringList{"LumoEditor1", "tbAcquire"} << "frmAcquire";
    QTest::newRow("EXIF data") << QStringList{"EXIFData1"} << "frmEXIF";
    QTest::newRow("properties") << QStringList{"ImageProperties1"} << "frmFileProp";
    QTest::newRow("thumbnail explorer") << QStringList{"ThumbnailExplorer1", "tbThumbLumo"} << "frmThumbnails";
    QTest::newRow("sheet creator") << QStringList{"ThumbLumoCreator1", "ToolButton5"} << "frmThumbEdit";
    QTest::newRow("album maker") << QStringList{"AlbumMaker1", "tbPhotoAlbum"} << "fAlbum";
  }
  void toolWindowRowsOpenTheirWindows() {
    QFETCH(QStringList, commands);
    QFETCH(QString, window);
    store_->Write("Directory", pics_);
    auto form = Start();  // nothing selected: the properties window makes itself and waits
    // Maps the row's window name to a Find call for its type; any other name is taken as the
    // properties window.
    const auto made = [&] {
      if (window == "fSelectFiles") return static_cast<QWidget*>(form->Tools.Find<TfSelectFiles>());
      if (window == "fSearch") return static_cast<QWidget*>(form->Tools.Find<TfSearch>());
      if (window == "frmAcquire") return static_cast<QWidget*>(form->Tools.Find<editor::TfrmAcquire>());
      if (window == "frmEXIF") return static_cast<QWidget*>(form->Tools.Find<tools::TfrmEXIF>());
      if (window == "frmThumbnails") return static_cast<QWidget*>(form->Tools.Find<thumbnails::TfrmThumbnails>());
      if (window == "frmThumbEdit") return static_cast<QWidget*>(form->Tools.Find<thumbnails::TfrmThumbEdit>());
      if (window == "fAlbum") return static_cast<QWidget*>(form->Tools.Find<albums::TfAlbum>());
      return static_cast<QWidget*>(form->Tools.Find<tools::TfrmFileProp>());
    };
    // No window exists before the first command, so the first trigger must make it.
    QVERIFY(!made());
    QWidget* first = nullptr;
    for (const QString& command : commands) {
      QAction* action = form->Command(command);
      // Each command of a row must be enabled and reach the same window, parented to the main
      // window; the first window found is kept to compare the rest.
      QVERIFY2(action && action->isEnabled(), qPrintable(command));
      action->trigger();
      QVERIFY2(made(), qPrintable(command));
      QCOMPARE(made()->objectName(), window);
      QCOMPARE(made()->parent(), form.get());
      if (!first) first = made();
      QCOMPARE(made(), first);
    }
  }

  // A tool window is asked about its unsaved work before the program quits, and hears of
  // each file selected alone in the list while it exists, without the browser naming it.
  void toolWindowsKeepTheirWorkAndFollowTheSelection() {
    auto form = Start({pics_ + "/a.bmp"});
    // Each SelectOnly is reported to the window as a full path, in order.
    auto& window = form->Tools.Open<TWorkWindow>(form->ToolInputs());
    form->SLV1->SelectOnly(form->SLV1->FindName("Beach.png"));
    form->SLV1->SelectOnly(form->SLV1->FindName("sunset.jpg"));
    QCOMPARE(window.followed, (QStringList{pics_ + "/Beach.png", pics_ + "/sunset.jpg"}));
    // A window that will not let go keeps the main window open after close.
    window.letGo = false;
    form->close();
    QVERIFY(form->isVisible());
    QCOMPARE(window.asked, 1);
    window.letGo = true;
    form->close();
    QVERIFY(!form->isVisible());
    QCOMPARE(window.asked, 2);
    // A window that is gone is neither told nor asked.
    auto again = Start({pics_ + "/a.bmp"});
    // The window is deleted at once; the selection and close that follow must neither tell nor ask
    // it, and close must succeed.
    delete &again->Tools.Open<TWorkWindow>(again->ToolInputs());
    again->SLV1->SelectOnly(again->SLV1->FindName("Beach.png"));
    QVERIFY(again->close());
  }

  void browserLinkShowsAFileAndRelistsKeepingTheSortOrder() {
    auto form = Start({pics_ + "/a.bmp"});
    // ShowFileInBrowser lists the file's folder, selects the file alone and records one show
    // request for it.
    form->ShowFileInBrowser(other_ + "/one.gif");
    QCOMPARE(form->SLV1->ListedFolder(), other_);
    QCOMPARE(form->SLV1->SelectedNames(), QStringList{"one.gif"});
    QCOMPARE(form->ShowFileRequests.last(), other_ + "/one.gif");

    form->ShowFileInBrowser(pics_ + "/a.bmp");
    // Column 1 sorts by size, as the sizes made in initTestCase show.
    form->SLV1ColumnClick(1);
    const QStringList sorted = ListNames(form->SLV1);
    QVERIFY(test::MakeFile(pics_ + "/zz-new.png", 10));
    // RelistFolder reads the folder again and keeps SortColumn at 1; once the new file is gone,
    // the list matches the one from before it came.
    form->RelistFolder();
    QCOMPARE(form->SortColumn, 1);
    QVERIFY(ListNames(form->SLV1).contains("zz-new.png"));
    QVERIFY(QFile::remove(pics_ + "/zz-new.png"));
    form->RelistFolder();
    QCOMPARE(ListNames(form->SLV1), sorted);
  }

  void renameImportTakesTheListWithItsMaskAndOrder() {
    auto form = Start({pics_ + "/a.bmp"});
    form->SLV1ColumnClick(1);  // by size: not the folder's order by name, and no notes.txt
    // By size: 1000, 3000 and 5000 bytes.
    QCOMPARE(ListNames(form->SLV1), (QStringList{"Beach.png", "a.bmp", "sunset.jpg"}));
    auto& rename = form->Tools.Open<tools::TfrmIncRename>(form->ToolInputs());
    rename.ImportCurrentDirectory();
    // The import takes full paths in the list's current order and under its mask.
    QCOMPARE(rename.Lines(), (QStringList{pics_ + "/Beach.png", pics_ + "/a.bmp", pics_ + "/sunset.jpg"}));
    // Asked when imported: the list shown now, not the one the window opened on.
    form->ShowFileInBrowser(other_ + "/one.gif");
    // ClearAll empties the lines first, so the second import does not append to the first.
    rename.ClearAll();
    rename.ImportCurrentDirectory();
    QCOMPARE(rename.Lines(), QStringList{other_ + "/one.gif"});
  }

  void storedValuesRoundTrip() {
    const QList<QPair<QString, QString>> values{{"Left", "30"},      {"Top", "40"},         {"Width", "700"},
                                                {"Height", "520"},   {"LeftWidth", "220"},  {"LeftHeight", "150"},
                                                {"Seconds", "9"},    {"Directory", other_}};
    for (const auto& [name, text] : values) store_->Write(name, text);
    // Deletions and Confirm Deletions are read into DeletionMode and ConfirmDeletions.
    store_->Write("Deletions", "1");
    store_->Write("Confirm Deletions", "0");
    auto form = Start();
    // Left and Top place the window with its frame; Width and Height are its client size.
    QCOMPARE(form->pos(), QPoint(30, 40));
    QCOMPARE(form->size(), QSize(700, 520));
    QCOMPARE(form->LeftWidth(), 220);
    QCOMPARE(form->LeftHeight(), 150);
    QCOMPARE(form->Seconds->text(), QString("9"));
    QCOMPARE(form->DeletionMode, 1);
    QVERIFY(!form->ConfirmDeletions);
    QCOMPARE(form->SLV1->ListedFolder(), other_);
    QCOMPARE(ListNames(form->SLV1), QStringList{"one.gif"});
    form->close();
    // Closing writes back the same values, so they survive a start and a close unchanged.
    for (const auto& [name, text] : values) QCOMPARE(Stored(name), text);
  }

  void boundsWrittenAreTheCurrentOnes() {
    auto form = Start();
    form->move(50, 60);
    form->resize(800, 560);
    // StepUp moves Seconds from the default 4 to 5, and the text box follows it.
    form->UpDown1->StepUp();
    QCOMPARE(form->Seconds->text(), QString("5"));
    form->close();
    QCOMPARE(Stored("Left"), QString("50"));
    QCOMPARE(Stored("Top"), QString("60"));
    QCOMPARE(Stored("Width"), QString("800"));
    QCOMPARE(Stored("Height"), QString("560"));
    QCOMPARE(Stored("Seconds"), QString("5"));
  }

  void badStoredValuesFallBackOrAreClamped_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("writtenBack");
    QTest::newRow("width word") << "Width" << "abc" << "853";
    // A width beyond the screen is clamped to the screen width of 1280; words, negative numbers
    // and empty text fall back to the defaults 853 and 533.
    QTest::newRow("width huge") << "Width" << "100000" << "1280";
    QTest::newRow("width negative") << "Width" << "-5" << "853";
    QTest::newRow("height empty") << "Height" << "" << "533";
    QTest::newRow("left far off") << "Left" << "-5000" << "0";
    // Top is clamped so that the default height fits: 800 - 533 = 267.
    QTest::newRow("top far off") << "Top" << "99999" << QString::number(800 - 533);
    // Seconds stays within 1 to 60; a word gives the default 4.
    QTest::newRow("seconds zero") << "Seconds" << "0" << "1";
    QTest::newRow("seconds big") << "Seconds" << "99" << "60";
    QTest::newRow("seconds word") << "Seconds" << "x" << "4";
    QTest::newRow("left width word") << "LeftWidth" << "wide" << "180";
    // LeftWidth is clamped to the window width less 40: 853 - 40 = 813.
    QTest::newRow("left width too big") << "LeftWidth" << "5000" << "813";
    // The tree panel is clamped to at most the window height less 120; the splitter may
    // give it less, to keep the list's minimum height.
    QTest::newRow("left height too big") << "LeftHeight" << "5000" << "<=413";
    // A missing folder is written back as stored, even though nothing is listed.
    QTest::newRow("directory missing") << "Directory" << "/no/such/folder" << "/no/such/folder";
  }
  void badStoredValuesFallBackOrAreClamped() {
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QString, writtenBack);
    store_->Write(name, stored);
    // Each row also stores an unreadable Deletions, which must fall back to mode 0.
    store_->Write("Deletions", "nonsense");
    auto form = Start();
    QCOMPARE(form->DeletionMode, 0);
    if (name == "Directory") {
      QCOMPARE(form->SLV1->Count(), 0);  // nothing listed
      QCOMPARE(form->SLV1->ListedFolder(), QString());
    }
    form->close();
    // A <= row accepts any value from 20 up to the bound; for LeftHeight that bound is 413 = 533 -
    // 120.
    if (writtenBack.startsWith("<=")) {
      const int value = Stored(name).toInt();
      QVERIFY2(value >= 20 && value <= writtenBack.mid(2).toInt(), qPrintable(Stored(name)));
    } else {
      QCOMPARE(Stored(name), writtenBack);
    }
  }

  void commandLineFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("missing");  // the path a message names, or ""
    // @ stands for home_ followed by a slash and is replaced before the run.
    QTest::newRow("file") << QStringList{"@pics/sunset.jpg"} << "@pics" << "@pics/sunset.jpg" << "";
    // A file named in another case is found, and it is shown under its name on disk.
    QTest::newRow("other case") << QStringList{"@pics/SUNSET.JPG"} << "@pics" << "@pics/sunset.jpg" << "";
    QTest::newRow("url") << QStringList{"file://@pics/Beach.png"} << "@pics" << "@pics/Beach.png" << "";
    QTest::newRow("missing") << QStringList{"@pics/gone.jpg"} << "@pics" << "" << "@pics/gone.jpg";
    // A file of a type the masks leave out lists its folder but shows nothing and gives no
    // message.
    QTest::newRow("unlisted type") << QStringList{"@pics/notes.txt"} << "@pics" << "" << "";
    QTest::newRow("hidden folder") << QStringList{"@.secret/hidden.jpg"} << "@.secret" << "@.secret/hidden.jpg" << "";
    // A missing folder gives the message and lists nothing.
    QTest::newRow("missing folder") << QStringList{"@nowhere/x.jpg"} << "" << "" << "@nowhere/x.jpg";
    // With two arguments both are ignored: the stored folder other_ is listed and nothing is
    // shown.
    QTest::newRow("two arguments") << QStringList{"@pics/sunset.jpg", "@pics/a.bmp"} << "@other" << "" << "";
    // A folder is opened itself, not its parent.
    QTest::newRow("folder") << QStringList{"@pics"} << "@pics" << "" << "";
    QTest::newRow("folder with slash") << QStringList{"@pics/"} << "@pics" << "" << "";
    QTest::newRow("folder url") << QStringList{"file://@.secret"} << "@.secret" << "" << "";
    // The message names the argument as given, trailing slash included.
    QTest::newRow("missing folder alone") << QStringList{"@nowhere/"} << "" << "" << "@nowhere/";
  }
  void commandLineFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, listed);
    QFETCH(QString, shown);
    QFETCH(QString, missing);
    for (QString& a : arguments) a.replace("@", home_ + "/");
    listed.replace("@", home_ + "/");
    // The trailing slash is dropped only from the expected folder, because ListedFolder has none.
    if (listed.endsWith('/')) listed.chop(1);
    shown.replace("@", home_ + "/");
    missing.replace("@", home_ + "/");
    // The stored folder differs from every argument, so the listed folder shows which one was
    // used.
    store_->Write("Directory", other_);
    auto form = Start(arguments);
    // Queued start-up work runs before the checks.
    QCoreApplication::processEvents();
    QCOMPARE(messages_->shown, missing.isEmpty() ? QStringList() : QStringList{texts::kNoSuchFileOrFolder + missing});
    QCOMPARE(form->SLV1->ListedFolder(), listed);
    QCOMPARE(form->CurrentFile, shown);
    if (shown.isEmpty()) {
      QVERIFY(form->ShowFileRequests.isEmpty());
      QCOMPARE(form->SLV1->SelectedCount(), 0);
      QCOMPARE(form->LastShownName, QString());
    } else {
      // A shown file is requested exactly once, selected alone and named in LastShownName.
      QCOMPARE(form->ShowFileRequests, QStringList{shown});
      QCOMPARE(form->SLV1->SelectedNames(), QStringList{QFileInfo(shown).fileName()});
      QCOMPARE(form->LastShownName, QFileInfo(shown).fileName());
    }
    form->close();
    // Closing deselects without showing anything more.
    QCOMPARE(form->SLV1->SelectedCount(), 0);
    QCOMPARE(form->ShowFileRequests.size(), shown.isEmpty() ? 0 : 1);
  }

  void backgroundColorIsWrittenOnlyAfterAPick() {
    store_->Write("BG Color", "-16777201");  // the button face, as a system colour
    {
      auto form = Start();
      form->close();
    }
    // Without a pick, the stored value is written back untouched.
    QCOMPARE(Stored("BG Color"), QString("-16777201"));

    store_->Write("BG Color", "255");
    {
      auto form = Start();
      // 255 reads as pure red, so red is the low byte of the stored number.
      QCOMPARE(form->PaneColor(), QColor(255, 0, 0));
      form->close();
    }
    QCOMPARE(Stored("BG Color"), QString("255"));
    {
      auto form = Start();
      form->SetPaneColor(QColor(0, 0, 255));
      QVERIFY(form->ColorChanged);
      form->close();
    }
    // Picking blue stores 16711680 = 0xFF0000, with blue in the third byte by the same order.
    QCOMPARE(Stored("BG Color"), QString("16711680"));
  }

  void everyCommandIsThere_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QKeySequence>("key");
    const QKeySequence none;
    // Each row holds the command name, the objectName of its menu, the caption, the enabled state
    // and the shortcut; none means no shortcut.
    auto row = [&](const char* name, const char* menu, const char* caption, bool enabled, QKeySequence key) {
      QTest::newRow(name) << QString(name) << QString(menu) << QString(caption) << enabled << key;
    };
    row("Movefilestoselecteddirectory1", "File1", "Move files...", true, none);
    row("EditFileinLumora1", "EditFile1", "In Lumora", true, QKeySequence(Qt::Key_F8));
    row("EditFile1", "EditFile1", "In External Editor", true, none);
    row("OpenWithDefaultApplication1", "EditFile1", "Open with the default application", true, none);
    row("RenameFile1", "File1", "Rename File...", true, QKeySequence(Qt::Key_F2));
    row("DeleteFile1", "File1", "Delete File", true, QKeySequence(Qt::Key_Delete));
    row("FileAttributes1", "File1", "File Attributes...", true, none);
    row("SearchFiles1", "File1", "Search Files...", true, QKeySequence(Qt::Key_F3));
    row("PageSetup1", "File1", "Page Setup...", true, none);
    row("Print1", "File1", "Print Folder Listing", true, none);
    row("PrintImage1", "File1", "Print Image", true, none);
    row("SetPreferences1", "File1", "Set Preferences...", true, none);
    row("SetColor1", "File1", "Set Color...", true, none);
    row("Quit1", "File1", "Quit", true, none);
    row("Copy1", "Edit1", "Copy to clipboard", false, none);  // hidden until a picture shows
    row("OpenLumoraEditor1", "Edit1", "Open Lumora Editor", true, none);
    row("OpenExternalEditor1", "Edit1", "Open External Editor", true, none);
    row("FullScreen1", "View1", "Full Screen", true, QKeySequence(Qt::Key_F11));
    row("AddBookmark1", "Bookmarks1", "Add Bookmark", true, none);
    row("EditBookmarks1", "Bookmarks1", "Edit Bookmarks...", true, none);
    row("LumoMover1", "Tools1", "LumoMover", true, none);
    row("LumoSearch1", "Tools1", "LumoSearch", true, none);
    row("LumoEditor1", "Tools1", "LumoEditor", true, none);
    row("AlbumMaker1", "Tools1", "LumoAlbums", true, none);
    row("LumoConverter1", "Tools1", "LumoConverter", true, none);
    row("ThumbnailExplorer1", "Tools1", "Thumbnail Explorer", true, none);
    row("ThumbLumoCreator1", "Tools1", "ThumbLumo Creator", true, none);
    row("Features1", "Help1", "Feature Overview...", true, QKeySequence(Qt::Key_F1));
    row("Help2", "Help1", "Contents", true, none);
    row("SearchForHelpOn1", "Help1", "Search For Help On...", true, none);
    row("HowToUseHelp1", "Help1", "How To Use Help...", true, none);
    row("Gotoourwebsite1", "Contactingus1", "Go to our web site", true, none);
    row("emailus1", "Contactingus1", "email us", true, none);
    row("About1", "Help1", "About Lumora", true, none);
    row("EditwithLumora1", "PopupMenu1", "Edit with Lumora...", true, none);
    row("EditwithExternalEditor1", "PopupMenu1", "Edit with External Editor...", true, none);
    row("OpenWithDefaultApplication2", "PopupMenu1", "Open with the default application", true, none);
    row("ConvertwithLumoConverter1", "PopupMenu1", "Convert with LumoConverter...", true, none);
    row("RenameFile2", "PopupMenu1", "Rename File (F2)", true, none);
    row("Delete1", "PopupMenu1", "Delete Files (Del)", true, none);
    row("FileAttributes2", "PopupMenu1", "File Attributes...", true, none);
    row("IncrementalRenameFiles1", "PopupMenu1", "Incremental Rename...", true, none);
    row("EXIFData1", "PopupMenu1", "EXIF Data...", true, none);
    row("ImageProperties1", "PopupMenu1", "Image Properties...", true, none);
    row("PrintImage2", "PopupMenu1", "Print Image", true, none);
    // Keypad keys: the shortcut includes KeypadModifier.
    row("ZoomIn1", "PopupMenu1", "Zoom In (+)", true, QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    row("ZoomOut1", "PopupMenu1", "Zoom Out (-)", true, QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
    row("ViewAllFiles1", "PopupMenu1", "View All Files", true, none);
    row("Update1", "PopupMenu1", "Refresh List (F5)", true, QKeySequence(Qt::Key_F5));
    row("Centered1", "SetAsWallpaper1", "Centered", true, none);
    row("Tiled1", "SetAsWallpaper1", "Tiled", true, none);
    row("Stretched1", "SetAsWallpaper1", "Stretched", true, none);
    row("RemoveWallpaper1", "PopupMenu1", "Remove Wallpaper", true, none);
    row("AddFolder1", "PopupMenu2", "Add Folder...", true, none);
    row("DeleteFolder1", "PopupMenu2", "Delete Folder", true, none);
    row("Refresh1", "PopupMenu2", "Refresh", true, none);
  }
  void everyCommandIsThere() {
    QFETCH(QString, name);
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QFETCH(QKeySequence, key);
    // A window made without Start is never shown; the command table already exists after
    // construction.
    TForm1 form;
    QAction* action = form.Command(name);
    QVERIFY2(action, qPrintable(name));
    QCOMPARE(action->text(), caption);
    QCOMPARE(MenuOf(action), menu);
    QCOMPARE(action->isEnabled(), enabled);
    QCOMPARE(action->shortcut(), key);
  }

  void printCommandsBuildPagesAndRestoreTheGauge() {
    const QString folder = home_ + "/print";
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(red.save(folder + "/red.png"));
    QVERIFY(test::MakeFile(folder + "/broken.jpg", 50));
    QVERIFY(test::MakeFile(folder + "/notes.txt", 10));
    // All files are viewed so that notes.txt is in the list and can be selected.
    SetViewAllFiles(true);
    auto form = Start({folder + "/red.png"});
    // The engine prints to a fixed device built from LetterMetrics(600) instead of a real printer,
    // and ShowPrintPreview is replaced by a counter.
    auto engine = std::make_unique<printing::TPreviewPrinter>(
        std::make_shared<printing::TFixedPrintDevice>(printing::LetterMetrics(600)));
    printing::ApplyMainWindowSettings(*engine);
    form->SetPrintEngine(std::move(engine));
    int previews = 0;
    form->ShowPrintPreview = [&](printing::TPreviewPrinter&) { ++previews; };
    // Nothing selected: nothing happens.
    for (int row : form->SLV1->SelectedRows()) form->SLV1->Deselect(row);
    form->Command("PrintImage1")->trigger();
    QCOMPARE(previews, 0);
    // FocusAndSelect on each row selects red.png, broken.jpg and notes.txt together.
    for (int row = 0; row < form->SLV1->Count(); ++row) form->SLV1->FocusAndSelect(row);
    QCOMPARE(form->SLV1->SelectedCount(), 3);
    form->Command("PrintImage1")->trigger();
    QCOMPARE(previews, 1);
    QCOMPARE(form->PrintEngine().PageCount(), 1);  // the text file uses no page, the broken file is skipped
    // The gauge shown while the pages are built is hidden again afterwards.
    QVERIFY(!form->SB1->GaugeVisible());
    QCOMPARE(messages_->shown.size(), 1);
    // The broken file's message starts with its name and a colon.
    QVERIFY(messages_->shown.front().contains("broken.jpg: "));
    form->Command("Print1")->trigger();
    QCOMPARE(previews, 2);
    QCOMPARE(form->PrintEngine().PageCount(), 1);
    // The folder listing's header is the tree's current path, and the text file appears among the
    // page's texts.
    QCOMPARE(form->PrintEngine().TextOptions.Header, form->STV1->CurrentPath());
    bool listed = false;
    for (const auto* t : form->PrintEngine().Page(0).Texts()) listed = listed || t->text == "notes.txt";
    QVERIFY(listed);
  }

  void menusInOrder() {
    TForm1 form;
    QStringList titles;
    for (QAction* a : form.menuBar()->actions()) titles << a->text();
    // The top-level menu titles, in order.
    QCOMPARE(titles, (QStringList{"File", "Edit", "View", "Bookmarks", "Tools", "Help"}));
    QVERIFY(!form.Command("Copy1")->isVisible());  // nothing shown yet
    QVERIFY(form.Command("ViewAllFiles1")->isCheckable());
    // Menu items carry no pictures; the colour button its swatch.
    for (const char* name : {"Quit1", "SetColor1", "EXIFData1", "Centered1"})
      QVERIFY2(form.Command(name)->icon().isNull(), name);
    // Only the SetColor button is checked for an icon, its colour swatch.
    QVERIFY(!form.ToolButton("SetColor")->icon().isNull());
  }

  void toolBarButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("enabled");  // false: its window is not part of the program yet
    auto row = [](const char* name, const char* hint, bool checkable, bool enabled = false) {
      QTest::newRow(name) << QString(name) << QString(hint) << checkable << enabled;
    };
    row("PreviousImageButton", "Previous Image", false, true);
    row("NextImageButton", "Next Image", false, true);
    row("LumoraBtn", "Run a Lumora", true, true);
    row("MoveButton", "LumoMover", false, true);
    row("tbAcquire", "Image Editor / Acquire Images from Twain Device", false, true);
    row("tbPhotoAlbum", "LumoAlbums", false, true);
    row("ToolButton1", "LumoConverter", false, true);
    row("SearchButton", "Search Engine", false, true);
    row("tbThumbLumo", "Thumbnail Explorer", false, true);
    row("ToolButton5", "ThumbLumo Creator", false, true);
    row("SetColor", "Set Background Color", false, true);
    row("AutoZoom", "Auto Zoom", true, true);
  }
  void toolBarButtons() {
    QFETCH(QString, name);
    QFETCH(QString, hint);
    QFETCH(bool, checkable);
    QFETCH(bool, enabled);
    TForm1 form;
    QToolButton* button = form.ToolButton(name);
    QVERIFY2(button, qPrintable(name));
    QCOMPARE(button->toolTip(), hint);
    QCOMPARE(button->isCheckable(), checkable);
    QCOMPARE(button->isEnabled(), enabled);
  }

  void toolBarOrder() {
    TForm1 form;
    QStringList names;
    auto* bar = form.findChild<QToolBar*>("ToolBar1");
    QVERIFY(bar);
    // A visible tool bar must be at most 34 pixels high.
    QCOMPARE(bar->height() <= 34 || !bar->isVisible(), true);
    // Separators are recorded as | and other actions by their widget's objectName, which gives the
    // order compared below.
    for (QAction* a : bar->actions()) {
      if (a->isSeparator()) names << "|";
      else if (QWidget* w = bar->widgetForAction(a)) names << w->objectName();
    }
    QCOMPARE(names.join(' '), QString("PreviousImageButton NextImageButton | Seconds UpDown1 LumoraBtn | MoveButton "
                                      "tbAcquire tbPhotoAlbum ToolButton1 SearchButton tbThumbLumo ToolButton5 | "
                                      "SetColor AutoZoom"));
  }

  // A panel's text that does not fit (a long reason of a failed show) is shown whole as
  // the panel's tool tip; a text that fits has none.
  void aCutPanelTextIsItsToolTip() {
    // Two panels, 25 and 60 pixels wide; the second is too narrow for the long text.
    ui::TStatusBar bar({{25, Qt::AlignHCenter}, {60, Qt::AlignLeft}});
    bar.resize(300, 24);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const QString whole = " short.ppm: PBM, PGM, PPM: Unexpected end of file";
    bar.SetPanelText(1, whole);
    const QPoint inside = bar.PanelRect(1).center();
    // A tool-tip event at the panel's centre is sent directly, as a resting pointer would cause.
    QHelpEvent cut(QEvent::ToolTip, inside, bar.mapToGlobal(inside));
    QApplication::sendEvent(&bar, &cut);
    QCOMPARE(QToolTip::text(), whole);
    bar.SetPanelText(1, "3K");
    QHelpEvent fits(QEvent::ToolTip, inside, bar.mapToGlobal(inside));
    QApplication::sendEvent(&bar, &fits);
    // A text that fits raises no tool tip; QTRY waits until the earlier one is hidden.
    QTRY_VERIFY(!QToolTip::isVisible());
  }

  void statusBarPanels() {
    TForm1 form;
    // The expected width and alignment of each of the five panels.
    const int widths[] = {25, 80, 60, 250, 50};
    const Qt::Alignment alignments[] = {Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft,
                                        Qt::AlignLeft};
    QCOMPARE(form.SB1->PanelCount(), 5);
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(form.SB1->PanelWidth(i), widths[i]);
      QCOMPARE(form.SB1->PanelAlignment(i), alignments[i]);
    }
    // The LED sits on the status bar; it is dark red (128, 0, 0) when off and bright red when on.
    QCOMPARE(form.ALed1->parentWidget(), form.SB1);
    QVERIFY(!form.ALed1->IsOn());
    QCOMPARE(form.ALed1->Color(), QColor(128, 0, 0));
    form.ALed1->SetOn(true);
    QCOMPARE(form.ALed1->Color(), QColor(255, 0, 0));
    // The gauge shows and keeps the value 40 until HideGauge.
    form.SB1->ShowGauge(4, 40);
    QVERIFY(form.SB1->GaugeVisible());
    QCOMPARE(form.SB1->GaugeValue(), 40);
    form.SB1->HideGauge();
    QVERIFY(!form.SB1->GaugeVisible());
  }

  void columnClicksAndRefresh() {
    store_->Write("Directory", pics_);
    auto form = Start();
    // Name order ignores case: a, B, s.
    QCOMPARE(ListNames(form->SLV1), (QStringList{"a.bmp", "Beach.png", "sunset.jpg"}));
    form->SLV1ColumnClick(1);
    QCOMPARE(ListNames(form->SLV1), (QStringList{"Beach.png", "a.bmp", "sunset.jpg"}));
    // A second click on the same column reverses the direction.
    form->SLV1ColumnClick(1);
    QCOMPARE(ListNames(form->SLV1), (QStringList{"sunset.jpg", "a.bmp", "Beach.png"}));
    QVERIFY(!form->SortAscending);
    // F5 goes back to the name column and keeps the direction.
    QCOMPARE(form->Command("Update1")->shortcut(), QKeySequence(Qt::Key_F5));
    // Update1 returns to name order while keeping the descending direction, so sunset.jpg comes
    // first.
    form->Command("Update1")->trigger();
    QCOMPARE(form->SortColumn, 0);
    QCOMPARE(ListNames(form->SLV1), (QStringList{"sunset.jpg", "Beach.png", "a.bmp"}));
    // Clicking a different column starts ascending again; column 3 gives a.bmp, Beach.png,
    // sunset.jpg, the order set by the third values passed to MakeFile.
    form->SLV1ColumnClick(3);
    QVERIFY(form->SortAscending);
    QCOMPARE(ListNames(form->SLV1), (QStringList{"a.bmp", "Beach.png", "sunset.jpg"}));
    // Column 2 gives a.bmp, sunset.jpg, Beach.png, the order of their extensions bmp, jpg, png.
    form->SLV1ColumnClick(2);
    QCOMPARE(ListNames(form->SLV1), (QStringList{"a.bmp", "sunset.jpg", "Beach.png"}));
    // No column click shows a message.
    QVERIFY(messages_->shown.isEmpty());
    // A header click reaches the same handler.
    const int x = form->SLV1->header()->sectionViewportPosition(0) + 5;
    QTest::mouseClick(form->SLV1->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    QCOMPARE(form->SortColumn, 0);
  }

  void refreshSeesNewFiles() {
    store_->Write("Directory", other_);
    auto form = Start();
    QCOMPARE(form->SLV1->Count(), 1);
    QVERIFY(test::MakeFile(other_ + "/two.tif", 10));
    // The count is read straight after the file is made, before any event runs, so only Update1
    // can bring the file in.
    QCOMPARE(form->SLV1->Count(), 1);  // nothing watches the folder
    form->Command("Update1")->trigger();
    QCOMPARE(form->SLV1->Count(), 2);
    QCOMPARE(form->SB1->PanelText(1), QString("2 files"));
    // Removed so that other tests see one.gif alone.
    QFile::remove(other_ + "/two.tif");
  }

  void viewAllFilesSwitch() {
    store_->Write("Directory", pics_);
    auto form = Start();
    // The header's first column names the filter in use.
    QCOMPARE(form->SLV1->headerItem()->text(0), QString("Name (Images)"));
    form->ViewAllFiles1->trigger();
    QVERIFY(ViewAllFiles());
    QCOMPARE(form->SLV1->headerItem()->text(0), QString("Name (All)"));
    // With all files viewed, notes.txt appears in its place in name order.
    QCOMPARE(ListNames(form->SLV1), (QStringList{"a.bmp", "Beach.png", "notes.txt", "sunset.jpg"}));
    form->ViewAllFiles1->trigger();
    QVERIFY(!ViewAllFiles());
    QCOMPARE(form->SLV1->headerItem()->text(0), QString("Name (Images)"));
    QCOMPARE(form->SLV1->Count(), 3);
  }

  void noFileTypesListsNothing() {
    store_->Write("FileTypes", "000000000000000");
    store_->Write("Directory", pics_);
    auto form = Start();
    QCOMPARE(form->FileMasks, QString());
    QCOMPARE(form->SLV1->Count(), 0);
    QCOMPARE(form->SB1->PanelText(1), QString("0 files"));
  }

  void treeSelectionListsTheFolder() {
    auto form = Start();
    QVERIFY(form->STV1->SelectPath(pics_));
    QCOMPARE(form->SLV1->ListedFolder(), pics_);
    QCOMPARE(form->SLV1->Count(), 3);
    // Dot-folders and missing folders cannot be selected, and the current path stays pics_.
    QVERIFY(!form->STV1->SelectPath(home_ + "/.secret"));  // dot-folders have no node
    QVERIFY(!form->STV1->SelectPath(home_ + "/missing"));
    QCOMPARE(form->STV1->CurrentPath(), pics_);
    // A selection without a folder empties the list instead of keeping stale items.
    form->STV1->setCurrentItem(nullptr);
    QCOMPARE(form->SLV1->Count(), 0);
    QCOMPARE(form->SLV1->ListedFolder(), QString());
    QCOMPARE(form->SB1->PanelText(1), QString("0 files"));
    QVERIFY(form->STV1->SelectPath(pics_));
    // Refresh1 rebuilds the tree yet keeps the current path.
    form->Command("Refresh1")->trigger();
    QCOMPARE(form->STV1->CurrentPath(), pics_);
  }

  void popupEnabling_data() {
    QTest::addColumn<int>("selected");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
  }
  void popupEnabling() {
    QFETCH(int, selected);
    // ExactlyOne needs one selected file, AtLeastOne one or more, and Always any count.
    QCOMPARE(SelectionAllows(TSelectionRule::ExactlyOne, selected), selected == 1);
    QCOMPARE(SelectionAllows(TSelectionRule::AtLeastOne, selected), selected >= 1);
    QVERIFY(SelectionAllows(TSelectionRule::Always, selected));
    store_->Write("Directory", pics_);
    auto form = Start();
    // Rows are selected directly, with nothing cleared, so that two rows can be selected together.
    for (int row = 0; row < selected; ++row) form->SLV1->topLevelItem(row)->setSelected(true);
    QCOMPARE(form->SLV1->SelectedCount(), selected);
    // PopupMenu1Popup updates the enabled states as opening the menu does.
    form->PopupMenu1Popup();
    QVERIFY(form->Command("ViewAllFiles1")->isEnabled());
    QVERIFY(form->Command("Update1")->isEnabled());
    QCOMPARE(form->Command("RenameFile2")->isEnabled(), selected == 1);
    QCOMPARE(form->Command("Delete1")->isEnabled(), selected >= 1);
    QCOMPARE(form->Command("EXIFData1")->isEnabled(), selected == 1);
    QCOMPARE(form->Command("EditwithLumora1")->isEnabled(), selected == 1);
    QMenu* wallpaper = form->PopupMenu1->findChild<QMenu*>("SetAsWallpaper1");
    QVERIFY(wallpaper);
    // The wallpaper submenu is enabled through its menu action, for exactly one file.
    QCOMPARE(wallpaper->menuAction()->isEnabled(), selected == 1);
  }

  void helpOpensTheTopic_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("anchor");
    // Features1 and Help2 both open the contents topic.
    QTest::newRow("features") << "Features1" << "contents";
    QTest::newRow("contents") << "Help2" << "contents";
    QTest::newRow("search") << "SearchForHelpOn1" << "index";
    QTest::newRow("help on help") << "HowToUseHelp1" << "using-help";
  }
  void helpOpensTheTopic() {
    QFETCH(QString, command);
    QFETCH(QString, anchor);
    auto form = Start();
    form->Command(command)->trigger();
    QVERIFY(form->HelpWindow());
    QVERIFY(form->HelpWindow()->isVisible());
    QCOMPARE(form->HelpWindow()->CurrentAnchor(), anchor);
    // The anchor is also the fragment of the browser's source, and the text must come from the
    // help document.
    QCOMPARE(form->HelpWindow()->Browser()->source().fragment(), anchor);
    QVERIFY(form->HelpWindow()->Browser()->toPlainText().contains("Lumora 7.8 Help"));
  }

  // The editor's Help items open the main window's help window on their topics.
  void editorHelpOpensTheHelpWindow_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("editing") << "HelponEditing1" << "editing";
    QTest::newRow("acquiring") << "HelponAcquire1" << "acquire";
  }
  void editorHelpOpensTheHelpWindow() {
    QFETCH(QString, command);
    QFETCH(QString, anchor);
    auto form = Start();
    // The editor is opened by its command before its own Help items are used.
    form->Command("LumoEditor1")->trigger();
    auto* editorWindow = form->Tools.Find<editor::TfrmAcquire>();
    QVERIFY(editorWindow);
    editorWindow->Command(command)->trigger();
    QVERIFY(form->HelpWindow());
    QVERIFY(form->HelpWindow()->isVisible());
    QCOMPARE(form->HelpWindow()->CurrentAnchor(), anchor);
  }

  void helpTopicsMapToAnchors() {
    QCOMPARE(HelpAnchorForTopic(kHelpContents), QString("contents"));
    // Known topics map to their anchors; an unknown one such as 12345 falls back to contents.
    QCOMPARE(HelpAnchorForTopic(130), QString("file-manager"));
    QCOMPARE(HelpAnchorForTopic(370), QString("acquire"));
    QCOMPARE(HelpAnchorForTopic(380), QString("editing"));
    QCOMPARE(HelpAnchorForTopic(12345), QString("contents"));
    // Every anchor a topic names is in the document.
    THelpWindow help;
    // Each listed topic, the unknown -1 included, must name an anchor that exists in the help
    // HTML.
    for (int topic : {0, 261, -1, 130, 370, 380, 560, 590, 600}) {
      help.ShowTopic(topic);
      QVERIFY2(help.Browser()->toHtml().contains("name=\"" + HelpAnchorForTopic(topic) + "\""),
               qPrintable(HelpAnchorForTopic(topic)));
    }
  }

  void contactCommandsOpenAddresses() {
    TForm1 form;
    form.Command("Gotoourwebsite1")->trigger();
    form.Command("emailus1")->trigger();
    // The opener records the URLs; only their schemes are checked.
    QCOMPARE(opened_.size(), 2);
    QCOMPARE(opened_[0].scheme(), QString("https"));
    QCOMPARE(opened_[1].scheme(), QString("mailto"));
  }

  // Every door into the editor with the selected file: a picture opens in it, a file that
  // does not load gives "Can not edit " + path, and anything but one selected file does
  // nothing at all.
  void editorCommandsOpenTheSelectedFile_data() {
    QTest::addColumn<QString>("door");
    QTest::addColumn<QString>("file");  // "" selects nothing, "*" selects both files
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("refused");
    // Every door gets a picture and a broken file; the double click gets no rows for nothing or
    // two selected, since it acts on the row clicked.
    for (const char* door : {"EditFileinLumora1", "OpenLumoraEditor1", "EditwithLumora1", "F8", "double click"}) {
      QTest::addRow("%s picture", door) << door << "good.png" << true << false;
      QTest::addRow("%s broken", door) << door << "broken.jpg" << false << true;
      if (QByteArray(door) != "double click") {
        QTest::addRow("%s nothing selected", door) << door << "" << false << false;
        QTest::addRow("%s two selected", door) << door << "*" << false << false;
      }
    }
  }
  void editorCommandsOpenTheSelectedFile() {
    QFETCH(QString, door);
    QFETCH(QString, file);
    QFETCH(bool, opens);
    QFETCH(bool, refused);
    const QString folder = home_ + "/edit";
    QVERIFY(QDir().mkpath(folder));
    QImage picture(12, 8, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 10));
    QVERIFY(picture.save(folder + "/good.png"));
    // broken.jpg must fail to load, which gives the refusal message.
    QVERIFY(test::MakeFile(folder + "/broken.jpg", 300));
    store_->Write("Directory", folder);
    auto form = Start();
    QCOMPARE(form->SLV1->Count(), 2);
    // * selects both rows, so more than one file is selected.
    if (file == "*") {
      form->SLV1->topLevelItem(0)->setSelected(true);
      form->SLV1->topLevelItem(1)->setSelected(true);
    } else if (!file.isEmpty()) {
      form->SLV1->SelectOnly(form->SLV1->FindName(file));
    }
    if (door == "F8") {
      QTest::keyClick(form->SLV1, Qt::Key_F8);
    } else if (door == "double click") {
      const int row = form->SLV1->FindName(file);
      const QRect cell = form->SLV1->visualItemRect(form->SLV1->topLevelItem(row));
      const QPoint at(cell.left() + 10, cell.center().y());
      QTest::mouseClick(form->SLV1->viewport(), Qt::LeftButton, {}, at);  // a double click starts as a click
      QTest::mouseDClick(form->SLV1->viewport(), Qt::LeftButton, {}, at);
    } else {
      form->Command(door)->trigger();
    }
    auto* editorWindow = form->Tools.Find<editor::TfrmAcquire>();
    if (editorWindow) editorWindow->WaitForWork();  // the file is read on the editor's worker
    // The editor must be both made and visible to count as opened.
    QCOMPARE(editorWindow != nullptr && editorWindow->isVisible(), opens);
    // A refusal names the whole path after "Can not edit ".
    QCOMPARE(messages_->shown, refused ? QStringList{"Can not edit " + folder + "/" + file} : QStringList{});
    // Pixel (3, 2) of the loaded picture has the fill colour, which proves the file itself reached
    // the editor.
    if (opens) QCOMPARE(editorWindow->Viewer().PixelGraphic()->GetRGBPixel(3, 2), RGBColor(200, 40, 10));
  }

  // tbAcquire and Tools "LumoEditor" show the editor with whatever it holds; the same
  // window each time.
  void editorButtonShowsTheEditorAsItWasLeft() {
    auto form = Start();
    QVERIFY(!form->Tools.Find<editor::TfrmAcquire>());
    // A click on the tool-bar button makes the editor and shows it.
    QTest::mouseClick(form->ToolButton("tbAcquire"), Qt::LeftButton);
    auto* editorWindow = form->Tools.Find<editor::TfrmAcquire>();
    QVERIFY(editorWindow);
    QVERIFY(editorWindow->isVisible());
    // Hidden and then shown again by the menu command, the editor is still the same window, and no
    // message is shown.
    editorWindow->hide();
    form->Command("LumoEditor1")->trigger();
    QCOMPARE(form->Tools.Find<editor::TfrmAcquire>(), editorWindow);
    QVERIFY(editorWindow->isVisible());
    QVERIFY(messages_->shown.isEmpty());
  }

  // The editor is made once; each "Edit with Lumora" hands it the inputs of the moment, so
  // its open dialog starts in the folder the main list shows now.
  void editingAFileOfAnotherFolderMovesTheEditorsDialogs() {
    // The dialog hook records the folder each open dialog starts in and cancels by returning no
    // name.
    struct TRecordingDialogs : editor::TEditorDialogs {
      QStringList folders;
      QString AskOpenFileName(TPGOpenDialog& dialog) override {
        folders << dialog.directory().absolutePath();
        return {};
      }
    };
    auto dialogs = std::make_shared<TRecordingDialogs>();
    // Installed for the editor's Open command and cleared again before the checks.
    editor::SetEditorDialogs(dialogs);
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString first = home_ + "/first", second = home_ + "/second";
    QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));
    QVERIFY(picture.save(first + "/one.png") && picture.save(second + "/two.png"));
    store_->Write("Directory", first);
    auto form = Start();
    form->SLV1->SelectOnly(form->SLV1->FindName("one.png"));
    // EditFileinLumora1Click runs the command's handler directly.
    form->EditFileinLumora1Click();
    auto* editorWindow = form->Tools.Find<editor::TfrmAcquire>();
    QVERIFY(editorWindow);
    // Open1 is triggered only after the file has been read.
    editorWindow->WaitForWork();
    editorWindow->Command("Open1")->trigger();
    // The list now shows second, so the next edit must move the editor's dialog there.
    form->ShowFileInBrowser(second + "/two.png");
    QCOMPARE(form->SLV1->SelectedNames(), QStringList{"two.png"});
    form->EditFileinLumora1Click();
    QCOMPARE(form->Tools.Find<editor::TfrmAcquire>(), editorWindow);
    editorWindow->WaitForWork();
    editorWindow->Command("Open1")->trigger();
    editor::SetEditorDialogs(nullptr);
    // The dialog started in the folder shown at each edit: first, then second.
    QCOMPARE(dialogs->folders, (QStringList{first, second}));
    QVERIFY(messages_->shown.isEmpty());
  }

  // Quitting with a changed picture in the editor asks first; No keeps the program open
  // (and writes nothing back), Yes lets it close. An unchanged picture asks nothing.
  void quittingAsksTheEditorAboutUnsavedChanges() {
    const QString folder = home_ + "/quit";
    QVERIFY(QDir().mkpath(folder));
    QImage picture(10, 6, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QVERIFY(picture.save(folder + "/shot.png"));
    store_->Write("Directory", folder);
    auto form = Start();
    form->SLV1->SelectOnly(form->SLV1->FindName("shot.png"));
    form->EditFileinLumora1Click();
    auto* editorWindow = form->Tools.Find<editor::TfrmAcquire>();
    QVERIFY(editorWindow);
    editorWindow->WaitForWork();
    QVERIFY(editorWindow->isVisible());

    form->Command("Quit1")->trigger();  // nothing changed yet: no question
    QVERIFY(messages_->asked.isEmpty());
    QVERIFY(!form->isVisible());

    // A new window replaces the one that closed; the editor is found again through its Tools.
    form = Start();
    form->SLV1->SelectOnly(form->SLV1->FindName("shot.png"));
    form->EditFileinLumora1Click();
    editorWindow = form->Tools.Find<editor::TfrmAcquire>();
    QVERIFY(editorWindow);
    editorWindow->WaitForWork();
    // The flip changes the picture, so quitting must ask first.
    editorWindow->Command("FlipHorizontal1")->trigger();
    // The new size shows whether anything was written back.
    form->resize(700, 500);
    messages_->answer = false;
    form->Command("Quit1")->trigger();
    // Answering No: the question names the file, the window stays open, and the stored Width is
    // still the 853 written by the first run.
    QCOMPARE(messages_->asked, QStringList{"Discard the changes to shot.png?"});
    QVERIFY(form->isVisible());
    QCOMPARE(Stored("Width"), QString("853"));
    messages_->answer = true;
    form->close();
    // Answering Yes to the second question: the window closes and writes its width of 700.
    QCOMPARE(messages_->asked.size(), 2);
    QVERIFY(!form->isVisible());
    QCOMPARE(Stored("Width"), QString("700"));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
