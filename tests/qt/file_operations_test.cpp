// The main window's file operations on real folders: delete to an isolated Trash or for
// good with the neighbour selected after, rename, attributes, folders and drops, with the
// message and dialog seams answering.
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

#include "browser/file_dialogs.h"
#include "browser/file_texts.h"
#include "browser/list_folder.h"
#include "browser/main_window.h"
#include "browser/transfer_job.h"
#include "fileops/file_attributes.h"
#include "platform/message_box.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "qt_test_support.h"
#include "ui/file_list_view.h"
#include "ui/folder_tree.h"

using namespace lumora;
using namespace lumora::browser;

namespace {

// Returns the names in the list's own row order, not the folder's, so a test can see that a
// renamed row was not sorted again.
QStringList ListNames(const ui::TFileListView* list) {
  QStringList names;
  for (int row = 0; row < list->Count(); ++row) names << list->NameAt(row);
  return names;
}

// Clears the selection, then adds each given row in turn.
void SelectRows(ui::TFileListView* list, const QList<int>& rows) {
  list->clearSelection();
  for (int row : rows) list->FocusAndSelect(row);
}

}  // namespace

// Each slot gets a fresh home and data folder inside a temporary root. The settings, screen,
// message and file dialog services are swapped for test ones through global setters. cleanup
// clears them so nothing reaches the next slot.
class FileOperationsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> root_;
  QString home_, pics_, trash_;
  std::shared_ptr<platform::TRecordingMessageBoxes> messages_;
  std::shared_ptr<TScriptedFileDialogs> dialogs_;

  // The window is opened on a.jpg in pics, which holds the six files made in init. It is shown so
  // that key presses and drag events reach it.
  std::unique_ptr<TForm1> Start() {
    auto form = std::make_unique<TForm1>(QStringList{pics_ + "/a.jpg"});
    form->show();
    return form;
  }

 private slots:
  // HOME and XDG_DATA_HOME point into the temporary root. The Trash used by deletions is therefore
  // root/data/Trash, with its files and info folders, never the user's own.
  void init() {
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    home_ = root_->path() + "/home";
    pics_ = home_ + "/pics";
    trash_ = root_->path() + "/data/Trash";
    qputenv("HOME", QFile::encodeName(home_));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root_->path() + "/data"));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"})
      QVERIFY(test::MakeFile(pics_ + "/" + name, 100));
    platform::SetSettingsStore(std::make_shared<platform::TMemorySettingsStore>());
    platform::SetScreenInfo(std::make_shared<platform::TFixedScreenInfo>(24, QList<QRect>{QRect(0, 0, 1280, 800)}));
    messages_ = std::make_shared<platform::TRecordingMessageBoxes>();
    platform::SetMessageBoxes(messages_);
    dialogs_ = std::make_shared<TScriptedFileDialogs>();
    SetFileDialogs(dialogs_);
    SetViewAllFiles(false);
  }

  void cleanup() {
    platform::SetSettingsStore(nullptr);
    platform::SetScreenInfo(nullptr);
    platform::SetMessageBoxes(nullptr);
    SetFileDialogs(nullptr);
    root_.reset();
  }

  // Answering No leaves the files alone. Answering Yes sends c.jpg and d.jpg to the Trash, each
  // with an info entry, and selects b.jpg, the row just before the deleted block. A single file is
  // asked about by name, and deleting the first row selects the new first row.
  void deleteAsksMovesToTheTrashAndSelectsTheNeighbour() {
    auto form = Start();
    QCOMPARE(ListNames(form->SLV1), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"}));
    SelectRows(form->SLV1, {2, 3});
    messages_->answer = false;
    form->DeleteFile1Click();
    QCOMPARE(messages_->asked, QStringList{"Delete selected files?"});
    QVERIFY(QFile::exists(pics_ + "/c.jpg"));

    messages_->answer = true;
    form->DeleteFile1Click();
    QCOMPARE(ListNames(form->SLV1), (QStringList{"a.jpg", "b.jpg", "e.jpg", "f.jpg"}));
    QCOMPARE(form->SLV1->SelectedNames(), QStringList{"b.jpg"});
    QCOMPARE(form->CurrentFile, pics_ + "/b.jpg");
    QVERIFY(QFile::exists(trash_ + "/files/c.jpg"));
    QVERIFY(QFile::exists(trash_ + "/info/d.jpg.trashinfo"));
    QVERIFY(messages_->shown.isEmpty());

    SelectRows(form->SLV1, {0});
    form->DeleteFile1Click();
    QCOMPARE(messages_->asked.last(), QString("Delete file a.jpg?"));
    QCOMPARE(form->SLV1->SelectedNames(), QStringList{"b.jpg"});  // the first two gone: the former third
  }

  // DeletionMode 1 deletes for good, so nothing appears in the Trash. With every row deleted,
  // CurrentFile is cleared. A further delete with nothing selected only shows a message.
  void deleteForGoodWithoutAskingAndDeletingEverythingSelectsNothing() {
    auto form = Start();
    form->ConfirmDeletions = false;
    form->DeletionMode = 1;
    form->SLV1->selectAll();
    form->DeleteFile1Click();
    QVERIFY(messages_->asked.isEmpty());
    QCOMPARE(form->SLV1->Count(), 0);
    QVERIFY(form->CurrentFile.isEmpty());
    QVERIFY(!QFile::exists(trash_ + "/files/a.jpg"));
    QVERIFY(!QFile::exists(pics_ + "/a.jpg"));

    form->DeleteFile1Click();
    QCOMPARE(messages_->shown, QStringList{"You need to click on a file name first"});
  }

  // The occupied Trash path makes every move to it fail with the system's reason. The failure of
  // a.jpg does not stop the attempt on b.jpg, and the list keeps all six rows.
  void trashFailureIsReportedAndTheNextFileStillGoes() {
    auto form = Start();
    form->ConfirmDeletions = false;
    // A file where the trash folder should be: no trash can be made.
    QVERIFY(test::MakeFile(root_->path() + "/data/Trash", 1));
    SelectRows(form->SLV1, {0, 1});
    form->DeleteFile1Click();
    // Each message gives the system's reason after the file's name.
    QCOMPARE(messages_->shown, (QStringList{"Error moving " + pics_ + "/a.jpg to recycle bin: Not a directory",
                                            "Error moving " + pics_ + "/b.jpg to recycle bin: Not a directory"}));
    QVERIFY(QFile::exists(pics_ + "/a.jpg"));
    QCOMPARE(form->SLV1->Count(), 6);
  }

  // Deleting the last row selects the row before it.
  void deleteKeyDeletes() {
    auto form = Start();
    form->ConfirmDeletions = false;
    SelectRows(form->SLV1, {5});
    QTest::keyClick(form->SLV1, Qt::Key_Delete);
    QVERIFY(QFile::exists(trash_ + "/files/f.jpg"));
    QCOMPARE(form->SLV1->SelectedNames(), QStringList{"e.jpg"});
  }

  // AskYesNo sends a Y key release to the window before answering, as the key that answers a real
  // box would. The Delete must act once, giving one question and one file fewer. The stray release
  // must not stop the window from acting on the next Delete.
  void keyAnsweredInAQuestionActsOnce() {
    // A real question box runs its own loop: the key that answers it is released there,
    // before the Delete key has finished travelling up the window.
    struct TAnsweringBoxes : platform::TRecordingMessageBoxes {
      QWidget* window = nullptr;
      bool AskYesNo(QWidget* parent, const QString& text) override {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Y, Qt::NoModifier);
        QApplication::sendEvent(window, &release);
        return TRecordingMessageBoxes::AskYesNo(parent, text);
      }
    };
    auto boxes = std::make_shared<TAnsweringBoxes>();
    platform::SetMessageBoxes(boxes);
    auto form = Start();
    boxes->window = form.get();
    SelectRows(form->SLV1, {0});
    QTest::keyClick(form->SLV1, Qt::Key_Delete);
    QCOMPARE(boxes->asked, QStringList{"Delete file a.jpg?"});
    QCOMPARE(form->SLV1->Count(), 5);
    QTest::keyClick(form->SLV1, Qt::Key_Delete);  // the next press acts again
    QCOMPARE(boxes->asked.size(), 2);
  }

  // Renaming onto an existing name fails with a message, and the row keeps b.jpg. Each of the four
  // names that would leave the folder or be empty adds one message, five in all, and no file moves
  // out of pics. F2 opens the same rename with the current name offered, and a new extension asks
  // first.
  void renameTakesTheNewNameOrReportsWhyNot() {
    auto form = Start();
    SelectRows(form->SLV1, {1});
    dialogs_->answer = "c.jpg";
    form->RenameFile1Click();
    QCOMPARE(messages_->shown, QStringList{"Error changing name"});
    QCOMPARE(ListNames(form->SLV1).at(1), QString("b.jpg"));
    for (const char* bad : {"../x.jpg", "sub/x.jpg", "", ".."}) {
      dialogs_->answer = bad;
      form->RenameFile1Click();
    }
    QCOMPARE(messages_->shown.size(), 5);
    QVERIFY(QFile::exists(pics_ + "/b.jpg"));
    QVERIFY(!QFile::exists(home_ + "/x.jpg"));

    QVERIFY(messages_->asked.isEmpty());  // none of these changes the type
    dialogs_->answer = "zebra.png";
    QTest::keyClick(form->SLV1, Qt::Key_F2);
    QCOMPARE(dialogs_->asked.last(), QString("b.jpg"));
    QCOMPARE(messages_->asked, QStringList{"Change the file type of \"b.jpg\" to \"zebra.png\"?"});
    QCOMPARE(ListNames(form->SLV1).at(1), QString("zebra.png"));  // not sorted again
    // The row's entry is updated as well as its shown name.
    QCOMPARE(form->SLV1->EntryAt(1).name, QString("zebra.png"));
    QVERIFY(QFile::exists(pics_ + "/zebra.png"));
  }

  // For each name the question is answered No, so the file must stay b.jpg. A change of case only,
  // B.JPG, keeps the extension and asks nothing. That rename goes through, so the test renames the
  // file back on disk, and Update1Click relists so the next row starts from b.jpg again. Finally,
  // answering Yes takes a name with a trailing space exactly as given.
  void renameThatChangesTheTypeAsksFirst() {
    auto form = Start();
    struct Row {
      const char* name;
      bool asked;
    };
    // A trailing or leading space or another extension asks; "No" leaves the file as it is.
    const Row rows[] = {{"b.jpg ", true}, {" b.jpg", true}, {"b.png", true}, {"b", true}, {"B.JPG", false}};
    for (const Row& row : rows) {
      messages_->asked.clear();
      messages_->answer = false;
      SelectRows(form->SLV1, {1});
      dialogs_->answer = row.name;
      form->RenameFile1Click();
      const QStringList expected =
          row.asked ? QStringList{texts::ChangeFileTypeQuestion("b.jpg", row.name)} : QStringList{};
      QCOMPARE(messages_->asked, expected);
      if (row.asked) {
        QVERIFY2(QFile::exists(pics_ + "/b.jpg"), row.name);
        QCOMPARE(form->SLV1->NameAt(1), QString("b.jpg"));
      } else {
        QVERIFY(QFile::exists(pics_ + "/B.JPG"));
        QVERIFY(QFile::rename(pics_ + "/B.JPG", pics_ + "/b.jpg"));
        form->Update1Click();
      }
    }
    QCOMPARE(texts::ChangeFileTypeQuestion("b.jpg", "b.jpg "),
             QString("Change the file type of \"b.jpg\" to \"b.jpg \"?"));
    messages_->answer = true;
    SelectRows(form->SLV1, {1});
    dialogs_->answer = "b.jpg ";
    form->RenameFile1Click();
    QVERIFY(QFile::exists(pics_ + "/b.jpg "));
    QVERIFY(messages_->shown.isEmpty());
  }

  // The dialog is shown the file's name and folder. Setting read-only in it clears all three write
  // bits, which the 0222 mask checks. Cancelling with the bits cleared leaves the mode as it was,
  // so the file stays without write permission.
  void attributesShowTheFileAndWriteReadOnlyOnlyWhenChanged() {
    auto form = Start();
    SelectRows(form->SLV1, {0});
    dialogs_->bits = fileops::kAttrReadOnly;
    form->FileAttributes1Click();
    QCOMPARE(dialogs_->shownAttributes.name, QString("a.jpg"));
    QCOMPARE(dialogs_->shownAttributes.folder, pics_);
    QVERIFY(!dialogs_->shownAttributes.changed.isEmpty());
    struct stat info {};
    ::stat(QFile::encodeName(pics_ + "/a.jpg").constData(), &info);
    QCOMPARE(int(info.st_mode & 0222), 0);
    dialogs_->accept = false;
    dialogs_->bits = 0;
    form->FileAttributes1Click();
    ::stat(QFile::encodeName(pics_ + "/a.jpg").constData(), &info);
    QCOMPARE(int(info.st_mode & 0222), 0);
  }

  // a/b is refused with no reason appended. a.jpg, already taken by a file, gets the system's File
  // exists, and the file stays. A new folder is selected in the tree. Deleting it asks first and,
  // while it holds a file, refuses with a message; once empty, it is removed and the tree goes
  // back to pics.
  void foldersAreMadeAndRemovedInTheTree() {
    auto form = Start();
    QVERIFY(form->STV1->SelectPath(pics_));
    dialogs_->answer = "a/b";
    form->AddFolder1Click();
    QCOMPARE(messages_->shown, QStringList{"Cannot create directory " + pics_ + "/a/b"});
    // The system's refusals end with its reason.
    dialogs_->answer = "a.jpg";
    form->AddFolder1Click();
    QCOMPARE(messages_->shown.last(), "Cannot create directory " + pics_ + "/a.jpg: File exists");
    QVERIFY(QFileInfo(pics_ + "/a.jpg").isFile());
    dialogs_->answer = "new";
    form->AddFolder1Click();
    QVERIFY(QFileInfo(pics_ + "/new").isDir());
    QCOMPARE(form->STV1->CurrentPath(), pics_ + "/new");
    QVERIFY(test::MakeFile(pics_ + "/new/keep.jpg"));
    form->DeleteFolder1Click();
    QCOMPARE(messages_->asked.last(), "Delete folder " + pics_ + "/new?");
    QCOMPARE(messages_->shown.last(), QString("Directory can't be deleted - there might be files in it!"));
    QFile::remove(pics_ + "/new/keep.jpg");
    form->DeleteFolder1Click();
    QVERIFY(!QFileInfo::exists(pics_ + "/new"));
    QCOMPARE(form->STV1->CurrentPath(), pics_);
  }

  // For each file, the enter, move and drop events must all report the same action. b.jpg already
  // exists, while empty.jpg and the folder have a size of zero, so these three are ignored.
  // new.jpg is taken and reported as Copy even with Shift held, and the window moves the file
  // itself, so the source is never told to delete it.
  void refusedDropsNeverSayMove() {
    auto form = Start();
    const QString outside = root_->path() + "/outside";
    QVERIFY(test::MakeFile(outside + "/b.jpg", 50));  // b.jpg is in the folder already
    QVERIFY(test::MakeFile(outside + "/empty.jpg", 0));
    QVERIFY(QDir().mkpath(outside + "/folder"));
    QVERIFY(test::MakeFile(outside + "/new.jpg", 50));
    QVERIFY(test::MakeFile(outside + "/probe.jpg", 50));
    struct Row {
      const char* name;
      Qt::DropAction reported;
    };
    // Shift proposes a move; the answer is Copy or Ignore in every event, never Move.
    const Row rows[] = {{"b.jpg", Qt::IgnoreAction},
                        {"empty.jpg", Qt::IgnoreAction},
                        {"folder", Qt::IgnoreAction},
                        {"new.jpg", Qt::CopyAction}};
    for (const Row& row : rows) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(outside + "/" + row.name)});
      const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
      QDragEnterEvent enter(QPoint(200, 200), possible, &data, Qt::LeftButton, Qt::ShiftModifier);
      QApplication::sendEvent(form.get(), &enter);
      QCOMPARE(enter.proposedAction(), Qt::MoveAction);
      QCOMPARE(enter.dropAction(), row.reported);
      QCOMPARE(enter.isAccepted(), row.reported != Qt::IgnoreAction);
      // Qt sends moves and the drop only to a window that took the enter: a drag that was
      // taken on entering can still be refused later (the name got taken meanwhile).
      QMimeData probeData;
      // probe.jpg is acceptable, so this enter makes the window take the following move and drop
      // events even when the real data was refused on entering.
      probeData.setUrls({QUrl::fromLocalFile(outside + "/probe.jpg")});
      QDragEnterEvent probe(QPoint(200, 200), possible, &probeData, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(form.get(), &probe);
      QVERIFY(probe.isAccepted());
      QDragMoveEvent move(QPoint(210, 200), possible, &data, Qt::LeftButton, Qt::ShiftModifier);
      QApplication::sendEvent(form.get(), &move);
      QCOMPARE(move.dropAction(), row.reported);
      QCOMPARE(move.isAccepted(), row.reported != Qt::IgnoreAction);
      QDropEvent drop(QPointF(210, 200), possible, &data, Qt::LeftButton, Qt::ShiftModifier);
      QApplication::sendEvent(form.get(), &drop);
      // Waits for any transfer job the drop started before looking at its answer and the folders.
      QTRY_VERIFY(!TTransferJob::Running(form.get()));
      QCOMPARE(drop.dropAction(), row.reported);
      QCOMPARE(drop.isAccepted(), row.reported != Qt::IgnoreAction);
    }
    // The refused files are where they were and were reported; the taken one was moved.
    QCOMPARE(messages_->shown,
             (QStringList{"file " + pics_ + "/b.jpg already exists. Select another directory before moving",
                          outside + "/empty.jpg has a size of zero. This may be because it is not yet closed.",
                          outside + "/folder has a size of zero. This may be because it is not yet closed."}));
    // b.jpg in pics keeps its 100 bytes; the 50-byte file outside did not replace it.
    QCOMPARE(QFileInfo(pics_ + "/b.jpg").size(), 100);
    QVERIFY(QFile::exists(outside + "/b.jpg") && QFile::exists(outside + "/empty.jpg"));
    QVERIFY(!QFile::exists(outside + "/new.jpg"));
    QVERIFY(QFile::exists(pics_ + "/new.jpg"));
    // A source that offers only a move is refused: we could not tell it "copy".
    QMimeData only;
    QVERIFY(test::MakeFile(outside + "/other.jpg", 50));
    only.setUrls({QUrl::fromLocalFile(outside + "/other.jpg")});
    QDragEnterEvent moveOnly(QPoint(200, 200), Qt::MoveAction, &only, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &moveOnly);
    QVERIFY(!moveOnly.isAccepted());
  }

  // An unmodified drop chosen as Copy copies new.jpg and refuses the other two, with messages in
  // the order of their URLs. The new file is selected in the list, and a request to show it is
  // recorded. DropFiles with true moves the file instead, leaving nothing outside.
  void dropsAreCopiedOrMovedWithTheirChecks() {
    auto form = Start();
    const QString outside = root_->path() + "/outside";
    QVERIFY(test::MakeFile(outside + "/new.jpg", 50));
    QVERIFY(test::MakeFile(outside + "/empty.jpg", 0));
    QVERIFY(test::MakeFile(outside + "/b.jpg", 50));
    QVERIFY(test::MakeFile(outside + "/moved.jpg", 50));
    // The events keep a pointer to this data, so it is freed only at the end of the slot.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(outside + "/new.jpg"), QUrl::fromLocalFile(outside + "/empty.jpg"),
                   QUrl::fromLocalFile(outside + "/b.jpg")});
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::CopyAction);
    QApplication::sendEvent(form.get(), &drop);
    QTRY_VERIFY(!TTransferJob::Running(form.get()));
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QCOMPARE(messages_->shown, (QStringList{outside + "/empty.jpg has a size of zero. This may be because it is not yet closed.",
                                            "file " + pics_ + "/b.jpg already exists. Select another directory before moving"}));
    QVERIFY(QFile::exists(outside + "/new.jpg"));  // copied
    QVERIFY(QFile::exists(pics_ + "/new.jpg"));
    QCOMPARE(form->SLV1->SelectedNames(), QStringList{"new.jpg"});
    QCOMPARE(form->ShowFileRequests.last(), pics_ + "/new.jpg");

    form->DropFiles({QUrl::fromLocalFile(outside + "/moved.jpg")}, true);

    QTRY_VERIFY(!TTransferJob::Running(form.get()));
    QVERIFY(!QFile::exists(outside + "/moved.jpg"));
    QVERIFY(QFile::exists(pics_ + "/moved.jpg"));
    QCOMPARE(form->SLV1->SelectedNames(), QStringList{"moved.jpg"});
    delete data;
  }
};

QTEST_MAIN(FileOperationsTest)
#include "file_operations_test.moc"
