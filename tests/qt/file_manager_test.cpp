// "File Manager": its rules without a display, and the window on real folders: moves and
// copies into the browser's folder with automatic renaming, on one and on two file
// systems, the messages, the start folder, and Auto Update with a slow writer.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "browser/file_dialogs.h"
#include "browser/file_manager.h"
#include "browser/file_manager_rules.h"
#include "browser/transfer_job.h"
#include "fileops/fault_seam.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "qt_test_support.h"
#include "tools/file_prop_window.h"
#include "tools/large_view_window.h"
#include "ui/file_list_view.h"
#include "ui/folder_watcher.h"
#include "ui/status_bar.h"

using namespace lumora;
using namespace lumora::browser;

namespace {

// Records what the file manager asks of the main window: each path it asks to show and how many
// times it relists. ShownFolder returns the folder field, which the transfers use as their
// destination. An empty folder means no destination has been chosen.
struct TRecordingBrowser : ui::TBrowserLink {
  QString folder;
  QStringList shown;
  int relisted = 0;
  void ShowFileInBrowser(const QString& path) override { shown << path; }
  void RelistFolder() override { ++relisted; }
  QString ShownFolder() const override { return folder; }
};

// Lists files only, sorted by name, so a comparison does not depend on the order the file system
// gives them in. Folders are left out.
QStringList Names(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

}  // namespace

// Each test slot gets a fresh temporary root holding two folders: incoming, which the window opens
// on, and photos, which the recording browser reports as its own folder.
class FileManagerTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> root_;
  QString source_, main_;
  platform::TRecordingMessageBoxes messages_;
  platform::TMemorySettingsStore settings_;
  TRecordingBrowser browser_;

  // Every field points at the fixture's own recorders, so the messages, settings and browser
  // requests of a window built from these inputs can be checked afterwards.
  ui::TToolInputs Inputs() {
    ui::TToolInputs inputs;
    inputs.Messages = &messages_;
    inputs.Settings = &settings_;
    inputs.Browser = &browser_;
    return inputs;
  }
  // The selection is cleared first so that exactly the given names end up selected. Each
  // FocusAndSelect adds its row to the selection rather than replacing it, which the multi-name
  // transfers rely on.
  void SelectNames(TfSelectFiles& window, const QStringList& names) {
    window.SLV4->clearSelection();
    for (const QString& name : names) window.SLV4->FocusAndSelect(window.SLV4->FindName(name));
  }

 private slots:
  // QtTest runs this before every test slot. SourceDir is written here so that Present opens on
  // incoming unless a test changes it.
  void init() {
    root_ = std::make_unique<QTemporaryDir>();
    source_ = root_->path() + "/incoming";
    main_ = root_->path() + "/photos";
    QDir().mkpath(source_);
    QDir().mkpath(main_);
    // Assigning a new recorder clears the shown paths and the relist count left by an earlier
    // slot.
    browser_ = TRecordingBrowser();
    browser_.folder = main_;
    messages_.shown.clear();
    settings_.Write("SourceDir", source_);
  }
  void cleanup() { root_.reset(); }

  // The rules that need no display. Going by these values, a preview size of 0 bytes reads 1K and
  // 1024 reads 2K. FirstNewName compares without regard to case: a.jpg and B.jpg count as present,
  // so c.jpg is the first new name, and an empty string comes back when every name is present.
  // StartFolder keeps the stored folder only when its second argument is true.
  void rules() {
    QCOMPARE(TransferProgressText(2, 5), QString("File 2 of 5"));
    QCOMPARE(PreviewSizeText(0), QString("1K"));
    QCOMPARE(PreviewSizeText(1024), QString("2K"));
    QCOMPARE(PictureSizeText(640, 480), QString(" (640 x 480)"));
    QCOMPARE(FirstNewName({"a.jpg", "B.jpg", "c.jpg"}, {"A.JPG", "b.jpg"}), QString("c.jpg"));
    QCOMPARE(FirstNewName({"a.jpg"}, {"a.jpg"}), QString());
    QCOMPARE(StartFolder("/x", false, "/home/u"), QString("/home/u"));
    QCOMPARE(StartFolder("/x", true, "/home/u"), QString("/x"));
  }

  // With SourceDir pointing at an existing folder the window opens there. Pointed at a folder that
  // does not exist, it opens on the home folder. The save command writes the current folder back
  // to SourceDir and confirms with a message.
  void opensTheStoredFolderOrHome() {
    TfSelectFiles window(Inputs());
    window.Present(Inputs());
    QCOMPARE(window.Folder(), source_);
    QVERIFY(!window.AutoUpdate->isChecked());
    QVERIFY(window.AutoPreview->isChecked() && window.cbAutoRename->isChecked());
    settings_.Write("SourceDir", root_->path() + "/missing");
    window.Present(Inputs());
    QCOMPARE(window.Folder(), QDir::homePath());
    window.OpenFolderForTests(source_);
    window.SaveDefaultPath1Click();
    QCOMPARE(settings_.Read("SourceDir").value_or(""), source_);
    QCOMPARE(messages_.shown.last(), "Saved default as " + source_);
  }

  // photo.jpg clashes twice: photo1.jpg is taken too, so the name grows again to photo11.jpg. The
  // zero-size file is refused with a message and stays behind. The browser is relisted once for
  // the whole batch.
  void moveRenamesClashesAndSelectsInTheBrowser() {
    for (const char* name : {"photo.jpg", "a.b.jpg", "empty.jpg", "keep.jpg"})
      QVERIFY(test::MakeFile(source_ + "/" + name, QString(name) == "empty.jpg" ? 0 : 100));
    for (const char* name : {"photo.jpg", "photo1.jpg", "a.b.jpg"}) QVERIFY(test::MakeFile(main_ + "/" + name, 7));
    TfSelectFiles window(Inputs());
    window.Present(Inputs());
    SelectNames(window, {"a.b.jpg", "empty.jpg", "photo.jpg"});
    window.Transfer(TfSelectFiles::kMove);
    // QTRY_VERIFY keeps processing events until the transfer job has ended, so its results are in
    // place before the checks run.
    QTRY_VERIFY(!TTransferJob::Running(&window));
    // The number goes before the last extension; no part of the name is lost.
    QCOMPARE(Names(main_), (QStringList{"a.b.jpg", "a.b1.jpg", "photo.jpg", "photo1.jpg", "photo11.jpg"}));
    QCOMPARE(Names(source_), (QStringList{"empty.jpg", "keep.jpg"}));
    QCOMPARE(messages_.shown, QStringList{source_ + "/empty.jpg has a size of zero. This may be because it is not yet closed."});
    QCOMPARE(browser_.relisted, 1);
    QCOMPARE(browser_.shown, QStringList{main_ + "/photo11.jpg"});
    QCOMPARE(window.SLV4->Count(), 2);
    QCOMPARE(window.SLV4->SelectedNames(), QStringList{"keep.jpg"});  // the neighbour, previewed

    // With automatic renaming off, a clash refuses the transfer. The source stays, and the
    // existing 7-byte destination is not overwritten.
    window.cbAutoRename->setChecked(false);
    QVERIFY(test::MakeFile(main_ + "/keep.jpg", 7));
    SelectNames(window, {"keep.jpg"});
    window.Transfer(TfSelectFiles::kCopy);
    QTRY_VERIFY(!TTransferJob::Running(&window));
    QCOMPARE(messages_.shown.last(), "file " + main_ + "/keep.jpg already exists. Select another directory before moving");
    QVERIFY(QFile::exists(source_ + "/keep.jpg"));
    QCOMPARE(QFileInfo(main_ + "/keep.jpg").size(), 7);
  }

  // The fault seam makes writes fail once 100 bytes have gone out, so the 5000-byte copy fails
  // partway. The message ends with the system's reason, and the destination folder is left without
  // the partial file.
  void failedCopyEndsWithTheSystemsReason() {
    QVERIFY(test::MakeFile(source_ + "/big.jpg", 5000));
    fileops::TFaultPlan plan;
    plan.failWriteAfterBytes = 100;
    fileops::SetFaultPlanForTests(&plan);
    TfSelectFiles window(Inputs());
    window.Present(Inputs());
    SelectNames(window, {"big.jpg"});
    window.Transfer(TfSelectFiles::kCopy);
    QTRY_VERIFY(!TTransferJob::Running(&window));
    // The plan lives on this slot's stack, so the seam must let go of it before the slot ends.
    // Clearing it here, ahead of the checks, also keeps it out of later slots.
    fileops::SetFaultPlanForTests(nullptr);
    QCOMPARE(messages_.shown, QStringList{"error moving file " + source_ + "/big.jpg: No space left on device"});
    QCOMPARE(Names(main_), QStringList{});
  }

  // Tests a copy and a move across two file systems, where a plain rename cannot be used. The test
  // is skipped when /dev/shm shares a device number with the temporary folder. The last argument
  // of MakeFile sets the files' modification time, which the move must keep.
  void copyAndMoveBetweenFileSystems() {
    QTemporaryDir shm("/dev/shm/lumora-fm-XXXXXX");
    QVERIFY(shm.isValid());
    struct stat a {}, b {};
    ::stat(QFile::encodeName(shm.path()).constData(), &a);
    ::stat(QFile::encodeName(main_).constData(), &b);
    if (a.st_dev == b.st_dev) QSKIP("/dev/shm is on the same file system as the temporary folder here");
    QVERIFY(test::MakeFile(shm.path() + "/one.jpg", 5000, 1'600'000'000));
    QVERIFY(test::MakeFile(shm.path() + "/two.jpg", 5000, 1'600'000'000));
    settings_.Write("SourceDir", shm.path());
    TfSelectFiles window(Inputs());
    window.Present(Inputs());
    SelectNames(window, {"one.jpg"});
    window.Transfer(TfSelectFiles::kCopy);
    QTRY_VERIFY(!TTransferJob::Running(&window));
    QVERIFY(QFile::exists(shm.path() + "/one.jpg"));
    QCOMPARE(QFileInfo(main_ + "/one.jpg").size(), 5000);
    SelectNames(window, {"two.jpg"});
    window.Transfer(TfSelectFiles::kMove);
    QTRY_VERIFY(!TTransferJob::Running(&window));
    QVERIFY(!QFile::exists(shm.path() + "/two.jpg"));
    QCOMPARE(QFileInfo(main_ + "/two.jpg").size(), 5000);
    QCOMPARE(QFileInfo(main_ + "/two.jpg").lastModified().toSecsSinceEpoch(), 1'600'000'000);  // a move keeps the time
    QVERIFY(messages_.shown.isEmpty());
  }

  void imageInfoViewAndDoubleClickOpenTheirWindows() {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(source_ + "/pic.png"));
    QVERIFY(test::MakeFile(source_ + "/other.png"));
    TfSelectFiles window(Inputs());
    window.Present(Inputs());
    SelectNames(window, {"pic.png"});
    // What each command opens: the modal window's class, title and inside size.
    struct TSeen {
      QString type, title, path;
      QSize size;
    };
    // The zero-delay timer is queued before the command runs. The modal window's own event loop
    // fires it, so the timer records the window and closes it, which lets the command return. When
    // the command opens no modal window, the record comes back empty.
    auto opened = [&](const std::function<void()>& command) {
      TSeen seen;
      QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        seen = {modal->metaObject()->className(), modal->windowTitle(), QString(), modal->size()};
        if (auto* properties = qobject_cast<tools::TfrmFileProp*>(modal)) seen.path = properties->ValueOf("FileName");
        modal->close();
      });
      command();
      return seen;
    };
    // The toolbar button and the menu item both open the properties window for the selected file.
    for (const char* name : {"tbImageInfo", "ImageProperties1"}) {
      const TSeen seen = opened([&] { window.Command(name)->trigger(); });
      QCOMPARE(seen.type, QString("lumora::tools::TfrmFileProp"));
      QVERIFY2(seen.path.contains("pic.png"), qPrintable(seen.path));
    }
    for (const char* name : {"tbView", "FullView1"}) {
      const TSeen seen = opened([&] { window.Command(name)->trigger(); });
      QCOMPARE(seen.type, QString("lumora::tools::TfrmThumbLumo"));
      QCOMPARE(seen.title, QString("pic.png"));
      // A 40 x 30 picture gives 44 x 34, so four pixels are added to each dimension.
      // LargeViewClientSize adds the same margin.
      QCOMPARE(seen.size, QSize(44, 34));  // the picture at its own size with its margin
    }
    const QRect row = window.SLV4->visualItemRect(window.SLV4->topLevelItem(window.SLV4->FindName("pic.png")));
    QTest::mouseClick(window.SLV4->viewport(), Qt::LeftButton, {}, row.center());  // a user's first click
    const TSeen clicked =
        opened([&] { QTest::mouseDClick(window.SLV4->viewport(), Qt::LeftButton, {}, row.center()); });
    QCOMPARE(clicked.type, QString("lumora::tools::TfrmThumbLumo"));
    QCOMPARE(clicked.title, QString("pic.png"));
    // A file the library cannot read says why and opens nothing.
    SelectNames(window, {"other.png"});
    QCOMPARE(opened([&] { window.FullView1Click(); }).type, QString());
    // The one message comes from this failed view; none of the commands above showed one.
    QCOMPARE(messages_.shown.size(), 1);
  }

  // Going by these numbers, the window adds 4 pixels to each dimension and the inside is capped at
  // 732 pixels high on an 800-pixel screen. 4000 x 3000 scales to 976 x 732. For 100 x 5000, the
  // width is 100 x 732 / 5000 = 14.64, kept as 14, and the margin makes it 18.
  void largeViewFitsTheScreen() {
    const QRect screen(0, 0, 1280, 800);
    QCOMPARE(tools::LargeViewClientSize({640, 480}, screen), QSize(644, 484));
    QCOMPARE(tools::LargeViewClientSize({4000, 3000}, screen), QSize(980, 736));  // 976 x 732 inside: 4:3 kept
    QCOMPARE(tools::LargeViewClientSize({100, 5000}, screen), QSize(18, 736));    // 14 x 732 inside
  }

  // Rename needs exactly one selected file: no selection and a two-file selection each give their
  // own message. With two files selected, the popup disables the single-file commands and keeps
  // Move enabled. With no folder in the browser, a transfer is refused and the file stays.
  void commandsNeedTheirSelectionAndADestination() {
    QVERIFY(test::MakeFile(source_ + "/a.jpg"));
    QVERIFY(test::MakeFile(source_ + "/b.jpg"));
    TfSelectFiles window(Inputs());
    window.Present(Inputs());
    window.SLV4->clearSelection();
    window.Rename1Click();
    SelectNames(window, {"a.jpg", "b.jpg"});
    window.Rename1Click();
    QCOMPARE(messages_.shown, (QStringList{"You must click on a file", "You must select a single file for this function"}));
    window.PopupMenu1Popup();
    QVERIFY(!window.Command("Rename1")->isEnabled());
    QVERIFY(window.Command("Move1")->isEnabled());
    QVERIFY(!window.Command("ImageProperties1")->isEnabled());
    browser_.folder.clear();
    window.Transfer(TfSelectFiles::kMove);
    QTRY_VERIFY(!TTransferJob::Running(&window));
    QCOMPARE(messages_.shown.last(), QString("Select a destination folder in the main window first"));
    QVERIFY(QFile::exists(source_ + "/a.jpg"));
  }

  // Each write comes more than the watcher's quiet time after the last one. A watcher that acted
  // on each quiet spell would therefore select the file several times, or before it is closed. The
  // test expects one selection, made after the close. closedAt is atomic because the writer thread
  // sets it while the main thread waits.
  void autoUpdateSelectsASlowlyWrittenFileOnceAfterItsLastWrite() {
    QVERIFY(test::MakeFile(source_ + "/old.jpg"));
    TfSelectFiles window(Inputs());
    window.Present(Inputs());
    window.AutoUpdate->click();
    QVERIFY(window.ChangeNotify1->Active());
    QSignalSpy selected(&window, &TfSelectFiles::NewFileSelected);
    std::atomic<qint64> closedAt{0};
    QElapsedTimer clock;
    clock.start();
    std::thread writer([&] {
      const QByteArray path = QFile::encodeName(source_ + "/scan.jpg");
      const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      for (int chunk = 0; chunk < 4; ++chunk) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // longer than the watcher's quiet time
        const QByteArray bytes(1000, 'x');
        // A short or failed write ends the loop; the file is still closed and closedAt is still
        // set.
        if (::write(fd, bytes.constData(), bytes.size()) != bytes.size()) break;
      }
      ::close(fd);
      closedAt = clock.elapsed();
    });
    // wait runs the event loop for up to ten seconds, until the first NewFileSelected arrives.
    QVERIFY(selected.wait(10000));
    const qint64 signalledAt = clock.elapsed();
    writer.join();
    QCOMPARE(selected.count(), 1);
    QVERIFY2(signalledAt >= closedAt, "selected before the writer closed the file");
    QCOMPARE(selected.first().first().toString(), QString("scan.jpg"));
    QCOMPARE(window.SLV4->SelectedNames(), QStringList{"scan.jpg"});

    // After the deletion the window has 800 milliseconds to report, and the count must stay at
    // one.
    QFile::remove(source_ + "/old.jpg");  // a deleted file is not reported
    QTest::qWait(800);
    QCOMPARE(selected.count(), 1);
    window.close();
    QVERIFY(!window.AutoUpdate->isChecked());
    QVERIFY(!window.ChangeNotify1->Active());
  }
};

QTEST_MAIN(FileManagerTest)
#include "file_manager_test.moc"
