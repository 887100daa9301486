// "File Search": the drive rules without a display, and the window on a fixture tree:
// Find and Stop, the sorted results, the texts, Escape and Enter, and the double click
// that shows the file in the browser.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "browser/search_results.h"
#include "browser/search_window.h"
#include "browser/search_window_rules.h"
#include "platform/message_box.h"
#include "qt_test_support.h"
#include "ui/status_bar.h"

using namespace lumora;
using namespace lumora::browser;

namespace {
// Records every path handed to ShowFileInBrowser, so a double click can be checked against the row
// it was made on. The other two overrides do nothing and return an empty folder.
struct TRecordingBrowser : ui::TBrowserLink {
  QStringList shown;
  void ShowFileInBrowser(const QString& path) override { shown << path; }
  void RelistFolder() override {}
  QString ShownFolder() const override { return {}; }
};
}  // namespace

// All tests share one fixture tree under root_, built once in initTestCase. Message boxes and the
// browser are recorders, so no dialog opens and every request to show a file can be read back.
class SearchWindowTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_;
  platform::TRecordingMessageBoxes messages_;
  TRecordingBrowser browser_;

  // Folder is left unset, so a window built from these inputs opens without a folder unless the
  // test fills it in.
  ui::TToolInputs Inputs() {
    ui::TToolInputs inputs;
    inputs.Messages = &messages_;
    inputs.Browser = &browser_;
    return inputs;
  }

 private slots:
  // Under a, x.jpg and b/y.JPG must both match "*.jpg", while notes.txt must not. Drive c holds
  // one file, so the counts for one drive and for all drives differ.
  void initTestCase() {
    const QString r = root_.path();
    QVERIFY(test::MakeFile(r + "/a/x.jpg"));
    QVERIFY(test::MakeFile(r + "/a/b/y.JPG"));
    QVERIFY(test::MakeFile(r + "/a/notes.txt"));
    QVERIFY(test::MakeFile(r + "/.hidden/z.jpg"));
    QVERIFY(test::MakeFile(r + "/c/0.jpg"));
    // Sizes and times for the ranges: 2 KB and 20 KB, in 2020 and 2024 (local noon).
    QVERIFY(test::MakeFile(r + "/ranges/old-small.jpg", 2048, At(2020, 6, 1)));
    // The ranges folder gives each file one of two sizes and one of two dates. For sizes, 2048
    // bytes is 2 KB and 20480 bytes is 20 KB. new-small sits one level deeper, in sub, so it is
    // found only if subfolders are searched.
    QVERIFY(test::MakeFile(r + "/ranges/old-big.jpg", 20480, At(2020, 6, 1)));
    QVERIFY(test::MakeFile(r + "/ranges/sub/new-small.jpg", 2048, At(2024, 3, 31)));
    QVERIFY(test::MakeFile(r + "/ranges/new-big.jpg", 20480, At(2024, 4, 1)));
  }
  // Returns the file time in seconds since the epoch for the given local date at 12:00. That value
  // is passed to MakeFile as the modification time.
  static qint64 At(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch(); }
  // Clicks Find and waits up to 5 s for SearchEnded. On a timeout it returns "(no end)", so the
  // comparison fails and shows why. It then returns bare file names, sorted, so the cases below do
  // not depend on the folders or on the order results arrive in.
  QStringList Found(TfSearch& window) {
    QSignalSpy ended(&window, &TfSearch::SearchEnded);
    window.btnFindClick();
    if (!ended.wait(5000)) return {"(no end)"};
    QStringList names;
    for (int i = 0; i < window.Results->Count(); ++i) names << QFileInfo(window.Results->PathAt(i)).fileName();
    names.sort();
    return names;
  }

  // Opened from a folder, the search looks there and in its subfolders; the drives remain
  // a choice; the size and date rows narrow what is found.
  void searchesWhereYouAreWithinTheRanges() {
    // Giving a folder makes InFolder the checked choice, labelled with that folder. The size row
    // starts off, so its fields are disabled. All four files are found, including
    // sub/new-small.jpg.
    ui::TToolInputs inputs = Inputs();
    inputs.Folder = root_.path() + "/ranges";
    TfSearch window(inputs);
    QVERIFY(window.InFolder->isChecked());
    QVERIFY(window.InFolder->text().endsWith("ranges"));
    QVERIFY(!window.MinSize->isEnabled());
    QCOMPARE(Found(window), (QStringList{"new-big.jpg", "new-small.jpg", "old-big.jpg", "old-small.jpg"}));

    struct TCase {
      bool bySize;
      int minKB, maxKB;
      bool byDate;
      QDate from, to;
      QStringList found;
    };
    // Worked cases. With 10 to 100 KB only the 20480-byte files remain, and with 2 to 2 KB only
    // the 2048-byte ones. From 2024-01-01 to 2024-03-31 keeps new-small (31 March) and drops
    // new-big (1 April). A From later than To still finds all four files, which all lie between
    // the two dates. Size 0 to 5 KB combined with dates from 2024 leaves only new-small.
    const TCase cases[] = {
        {true, 10, 100, false, {}, {}, {"new-big.jpg", "old-big.jpg"}},
        {true, 2, 2, false, {}, {}, {"new-small.jpg", "old-small.jpg"}},
        {false, 0, 0, true, QDate(2024, 1, 1), QDate(2024, 3, 31), {"new-small.jpg"}},  // the last day counts
        {false,
         0,
         0,
         true,
         QDate(2024, 4, 1),
         QDate(2019, 1, 1),
         {"new-small.jpg", "old-big.jpg", "old-small.jpg", "new-big.jpg"}},
        {true, 0, 5, true, QDate(2024, 1, 1), QDate(2030, 1, 1), {"new-small.jpg"}},
    };
    // Every control is set on every case, even when its row is off, so no value carries over from
    // the case before. An unset date becomes 2000-01-01; this happens only where ByDate is off.
    for (const TCase& c : cases) {
      window.BySize->setChecked(c.bySize);
      window.MinSize->setValue(c.minKB);
      window.MaxSize->setValue(c.maxKB);
      window.ByDate->setChecked(c.byDate);
      window.DateFrom->setDate(c.from.isValid() ? c.from : QDate(2000, 1, 1));
      window.DateTo->setDate(c.to.isValid() ? c.to : QDate(2000, 1, 1));
      // The expected list is sorted because Found sorts its result and some cases list the names
      // out of order.
      QStringList expected = c.found;
      expected.sort();
      QCOMPARE(Found(window), expected);
    }
    // The whole drive is still there to choose.
    window.ByDate->setChecked(false);
    window.BySize->setChecked(false);
    // The drive list is replaced with a single volume rooted at c. Checking SelectedDrive then
    // searches that drive instead of the folder.
    window.SetDrives({{root_.path() + "/c", "ext4", "c"}});
    window.SelectedDrive->setChecked(true);
    QCOMPARE(Found(window), QStringList{"0.jpg"});

    // Without a folder the drive is the default, as it always was.
    TfSearch nowhere(Inputs());
    QVERIFY(!nowhere.InFolder->isEnabled());
    QVERIFY(nowhere.SelectedDrive->isChecked());
  }

  void drivesAreRealFileSystemsEachOnce() {
    // From these seven volumes only / and /home remain. proc, tmpfs and cgroup2 are dropped, the
    // second /home is a duplicate, and the /media/usb entry, whose fourth field is false, is
    // dropped as well. The order of the input is kept.
    const QList<TMountedVolume> volumes = {{"/", "ext4", "/dev/vda"},   {"/proc", "proc", "proc"},
                                           {"/home", "btrfs", "home"},  {"/run", "tmpfs", "tmpfs"},
                                           {"/sys/fs/cgroup", "cgroup2", "cgroup"}, {"/home", "btrfs", "home"},
                                           {"/media/usb", "vfat", "USB", false}};
    const QList<TMountedVolume> drives = SearchDrives(volumes);
    QCOMPARE(drives.size(), 2);
    QCOMPARE(drives[0].root, QString("/"));
    QCOMPARE(drives[1].root, QString("/home"));
    // The caption is the volume's third field, followed by its root in parentheses.
    QCOMPARE(DriveCaption(drives[1]), QString("home (/home)"));
    // DriveHolding returns the index of the drive whose root is a folder prefix of the path.
    // /homework is not inside /home, so it falls to / at index 0.
    QCOMPARE(DriveHolding(drives, "/home/ann/pics"), 1);
    QCOMPARE(DriveHolding(drives, "/homework"), 0);
    // With "all" set, every root is returned. Otherwise only the root at the given index is
    // returned, and an index past the end (5 here) gives no root at all.
    QCOMPARE(SearchRoots(drives, true, 1), (QStringList{"/", "/home"}));
    QCOMPARE(SearchRoots(drives, false, 1), QStringList{"/home"});
    QCOMPARE(SearchRoots(drives, false, 5), QStringList{});
    QCOMPARE(FoundText(2), QString("2 files found - Double click filename to view."));
  }

  // Checks the opening state: the title, the default pattern, the drive choice and the status
  // hint. Choosing AllDrives disables the drive combo box, and going back to SelectedDrive enables
  // it again.
  void findListsTheSortedPathsAndTheCount() {
    TfSearch window(Inputs());
    QCOMPARE(window.windowTitle(), QString("File Search"));
    QCOMPARE(window.SearchFor->text(), QString("*.jpg"));
    QVERIFY(window.SelectedDrive->isChecked());
    QCOMPARE(window.SB1->PanelText(0), QString("Double click filename after a search to view the file"));
    window.AllDrives->setChecked(true);
    QVERIFY(!window.DriveComboBox1->isEnabled());
    window.SelectedDrive->setChecked(true);
    QVERIFY(window.DriveComboBox1->isEnabled());

    // Two drives are set, rooted at a and c, and index 0 picks a.
    window.SetDrives({{root_.path() + "/a", "ext4", "a"}, {root_.path() + "/c", "ext4", "c"}});
    window.DriveComboBox1->setCurrentIndex(0);
    QSignalSpy ended(&window, &TfSearch::SearchEnded);
    // Return in the pattern field starts a search. btnFind is hidden while the search runs and
    // comes back once SearchEnded arrives, with btnStop hidden again.
    QTest::keyClick(window.SearchFor, Qt::Key_Return);
    QVERIFY(window.btnFind->isHidden());
    QVERIFY(ended.wait(5000));
    QVERIFY(!window.btnFind->isHidden());
    QVERIFY(window.btnStop->isHidden());
    QCOMPARE(window.Results->Count(), 2);
    // The results are sorted by full path: ".../a/b/y.JPG" comes before ".../a/x.jpg" because 'b'
    // sorts before 'x'. The upper-case extension still matches.
    QCOMPARE(window.Results->PathAt(0), root_.path() + "/a/b/y.JPG");  // sorted, not found order
    QCOMPARE(window.Results->PathAt(1), root_.path() + "/a/x.jpg");
    QCOMPARE(window.SB1->PanelText(0), QString("2 files found - Double click filename to view."));

    // Selecting row 1 and double-clicking hands exactly that path to the browser link.
    window.ListBox1->setCurrentIndex(window.Results->index(1));
    window.ListBox1DblClick();
    QCOMPARE(browser_.shown, QStringList{root_.path() + "/a/x.jpg"});

    // All drives searches both a and c: x.jpg, y.JPG and 0.jpg, which makes 3.
    window.AllDrives->setChecked(true);
    window.btnFindClick();
    QVERIFY(ended.wait(5000));
    QCOMPARE(window.Results->Count(), 3);
  }

  // "*" over the whole tree, with Escape pressed straight away. Whether the search was stopped or
  // had already finished, the status text must give the number of rows actually listed.
  void escapeStopsAndKeepsWhatWasFound() {
    TfSearch window(Inputs());
    window.SetDrives({{root_.path(), "ext4", "r"}});
    window.SearchFor->setText("*");
    QSignalSpy ended(&window, &TfSearch::SearchEnded);
    window.btnFindClick();
    QTest::keyClick(&window, Qt::Key_Escape);
    window.ListBox1DblClick();  // ignored while searching
    // count() == 1 covers a SearchEnded emitted during the Escape itself; in that case wait()
    // would be waiting for a second signal.
    QVERIFY(ended.count() == 1 || ended.wait(5000));
    QVERIFY(window.SB1->PanelText(0).endsWith(" files found - Double click filename to view."));
    QCOMPARE(window.SB1->PanelText(0),
             QString::number(window.Results->Count()) + " files found - Double click filename to view.");
  }

  void resultsStaySortedAndKeepTheCurrentRowAsBatchesArrive() {
    // Each batch is merged into sorted position rather than appended. A persistent index on d.jpg
    // moves from row 1 to row 3 as a.jpg and c.jpg land before it. Clear empties the model and
    // invalidates that index.
    TSearchResults results;
    results.Add({"/m/b.jpg", "/m/d.jpg"});
    const QPersistentModelIndex current = results.index(1);  // "/m/d.jpg"
    results.Add({"/m/e.jpg", "/m/a.jpg", "/m/c.jpg"});       // merged, not appended
    results.Add({"/n/f.jpg"});
    QStringList listed;
    for (int row = 0; row < results.rowCount(); ++row) listed << results.data(results.index(row)).toString();
    QCOMPARE(listed, (QStringList{"/m/a.jpg", "/m/b.jpg", "/m/c.jpg", "/m/d.jpg", "/m/e.jpg", "/n/f.jpg"}));
    QCOMPARE(current.row(), 3);
    results.Clear();
    QCOMPARE(results.rowCount(), 0);
    QVERIFY(!current.isValid());
  }

  void stopOnAWholeDriveEndsTheSearchBeforeItReturns() {
    // Searches the real root "/" so the worker is still running when Stop comes. If the worker has
    // already ended once the first result or the end arrives (up to 10 s), there is nothing to
    // stop and the test is skipped.
    TfSearch window(Inputs());
    window.SetDrives({{"/", "ext4", "root"}});
    window.SearchFor->setText("*");
    QSignalSpy ended(&window, &TfSearch::SearchEnded);
    window.btnFindClick();
    QTRY_VERIFY_WITH_TIMEOUT(window.Results->Count() > 0 || ended.count() > 0, 10000);
    if (ended.count() > 0) QSKIP("the whole drive was searched before Stop could be pressed");
    // Escape ends the search synchronously: SearchEnded is already counted and Searching() is
    // false before any event loop runs.
    QTest::keyClick(window.SearchFor, Qt::Key_Escape);
    QCOMPARE(ended.count(), 1);  // ended already, with the results the worker had found
    QVERIFY(!window.Searching());
    QVERIFY(!window.btnFind->isHidden());
    const int count = window.Results->Count();
    QCOMPARE(window.SB1->PanelText(0), FoundText(count));
    // Waiting 250 ms lets any batch still queued by the worker be delivered; an unchanged count
    // shows such batches are dropped after Stop.
    QTest::qWait(250);
    QCOMPARE(window.Results->Count(), count);  // nothing arrives after Stop
    // The list is emptied as soon as Find is clicked. The new search is then stopped so it is not
    // left running when the window is destroyed.
    window.btnFindClick();                     // a new Find starts from an empty list
    QCOMPARE(window.Results->Count(), 0);
    window.btnStopClick();
  }

  void unreadableSelectedDriveEndsAtOnce() {
    // The selected drive's root does not exist, so the search ends and reports 0 files.
    TfSearch window(Inputs());
    window.SetDrives({{root_.path() + "/missing", "ext4", "gone"}});
    QSignalSpy ended(&window, &TfSearch::SearchEnded);
    window.btnFindClick();
    QVERIFY(ended.wait(5000));
    QCOMPARE(window.SB1->PanelText(0), QString("0 files found - Double click filename to view."));
  }
};

QTEST_MAIN(SearchWindowTest)
#include "search_window_test.moc"
