// "File Search": the drive rules without a display, and the window on a fixture tree:
// Find and Stop, the sorted results, the texts, Escape and Enter, and the double click
// that shows the file in the browser.
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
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
struct TRecordingBrowser : ui::TBrowserLink {
  QStringList shown;
  void ShowFileInBrowser(const QString& path) override { shown << path; }
  void RelistFolder() override {}
  QString ShownFolder() const override { return {}; }
};
}  // namespace

class SearchWindowTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_;
  platform::TRecordingMessageBoxes messages_;
  TRecordingBrowser browser_;

  ui::TToolInputs Inputs() {
    ui::TToolInputs inputs;
    inputs.Messages = &messages_;
    inputs.Browser = &browser_;
    return inputs;
  }

 private slots:
  void initTestCase() {
    const QString r = root_.path();
    QVERIFY(test::MakeFile(r + "/a/x.jpg"));
    QVERIFY(test::MakeFile(r + "/a/b/y.JPG"));
    QVERIFY(test::MakeFile(r + "/a/notes.txt"));
    QVERIFY(test::MakeFile(r + "/.hidden/z.jpg"));
    QVERIFY(test::MakeFile(r + "/c/0.jpg"));
  }

  void drivesAreRealFileSystemsEachOnce() {
    const QList<TMountedVolume> volumes = {{"/", "ext4", "/dev/vda"},   {"/proc", "proc", "proc"},
                                           {"/home", "btrfs", "home"},  {"/run", "tmpfs", "tmpfs"},
                                           {"/sys/fs/cgroup", "cgroup2", "cgroup"}, {"/home", "btrfs", "home"},
                                           {"/media/usb", "vfat", "USB", false}};
    const QList<TMountedVolume> drives = SearchDrives(volumes);
    QCOMPARE(drives.size(), 2);
    QCOMPARE(drives[0].root, QString("/"));
    QCOMPARE(drives[1].root, QString("/home"));
    QCOMPARE(DriveCaption(drives[1]), QString("home (/home)"));
    QCOMPARE(DriveHolding(drives, "/home/ann/pics"), 1);
    QCOMPARE(DriveHolding(drives, "/homework"), 0);
    QCOMPARE(SearchRoots(drives, true, 1), (QStringList{"/", "/home"}));
    QCOMPARE(SearchRoots(drives, false, 1), QStringList{"/home"});
    QCOMPARE(SearchRoots(drives, false, 5), QStringList{});
    QCOMPARE(FoundText(2), QString("2 files found - Double click filename to view."));
  }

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

    window.SetDrives({{root_.path() + "/a", "ext4", "a"}, {root_.path() + "/c", "ext4", "c"}});
    window.DriveComboBox1->setCurrentIndex(0);
    QSignalSpy ended(&window, &TfSearch::SearchEnded);
    QTest::keyClick(window.SearchFor, Qt::Key_Return);
    QVERIFY(window.btnFind->isHidden());
    QVERIFY(ended.wait(5000));
    QVERIFY(!window.btnFind->isHidden());
    QVERIFY(window.btnStop->isHidden());
    QCOMPARE(window.Results->Count(), 2);
    QCOMPARE(window.Results->PathAt(0), root_.path() + "/a/b/y.JPG");  // sorted, not found order
    QCOMPARE(window.Results->PathAt(1), root_.path() + "/a/x.jpg");
    QCOMPARE(window.SB1->PanelText(0), QString("2 files found - Double click filename to view."));

    window.ListBox1->setCurrentIndex(window.Results->index(1));
    window.ListBox1DblClick();
    QCOMPARE(browser_.shown, QStringList{root_.path() + "/a/x.jpg"});

    window.AllDrives->setChecked(true);
    window.btnFindClick();
    QVERIFY(ended.wait(5000));
    QCOMPARE(window.Results->Count(), 3);
  }

  void escapeStopsAndKeepsWhatWasFound() {
    TfSearch window(Inputs());
    window.SetDrives({{root_.path(), "ext4", "r"}});
    window.SearchFor->setText("*");
    QSignalSpy ended(&window, &TfSearch::SearchEnded);
    window.btnFindClick();
    QTest::keyClick(&window, Qt::Key_Escape);
    window.ListBox1DblClick();  // ignored while searching
    QVERIFY(ended.count() == 1 || ended.wait(5000));
    QVERIFY(window.SB1->PanelText(0).endsWith(" files found - Double click filename to view."));
    QCOMPARE(window.SB1->PanelText(0),
             QString::number(window.Results->Count()) + " files found - Double click filename to view.");
  }

  void resultsStaySortedAndKeepTheCurrentRowAsBatchesArrive() {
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
    TfSearch window(Inputs());
    window.SetDrives({{"/", "ext4", "root"}});
    window.SearchFor->setText("*");
    QSignalSpy ended(&window, &TfSearch::SearchEnded);
    window.btnFindClick();
    QTRY_VERIFY_WITH_TIMEOUT(window.Results->Count() > 0 || ended.count() > 0, 10000);
    if (ended.count() > 0) QSKIP("the whole drive was searched before Stop could be pressed");
    QTest::keyClick(window.SearchFor, Qt::Key_Escape);
    QCOMPARE(ended.count(), 1);  // ended already, with the results the worker had found
    QVERIFY(!window.Searching());
    QVERIFY(!window.btnFind->isHidden());
    const int count = window.Results->Count();
    QCOMPARE(window.SB1->PanelText(0), FoundText(count));
    QTest::qWait(250);
    QCOMPARE(window.Results->Count(), count);  // nothing arrives after Stop
    window.btnFindClick();                     // a new Find starts from an empty list
    QCOMPARE(window.Results->Count(), 0);
    window.btnStopClick();
  }

  void unreadableSelectedDriveEndsAtOnce() {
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
