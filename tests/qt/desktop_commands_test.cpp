// The main window's bookmarks (store, menu, editor), the preferences dialog and "Copy to
// clipboard", in an isolated configuration folder.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "browser/bookmark_editor.h"
#include "browser/desktop_texts.h"
#include "browser/external_editor.h"
#include "browser/main_window.h"
#include "browser/preferences_dialog.h"
#include "imaging/core/codec_settings.h"
#include "imaging/widgets/pg_image.h"
#include "platform/associations.h"
#include "platform/bookmarks.h"
#include "platform/message_box.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "qt_screenshots.h"
#include "qt_test_support.h"
#include "ui/file_list_view.h"
#include "ui/folder_tree.h"

using namespace lumora;
using namespace lumora::browser;
using platform::TMemorySettingsStore;

namespace {

// Returns the text "<missing>" when the file cannot be opened, so a missing file never compares
// equal to an expected empty or short content.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first, because the configuration folder under the temporary root does
// not exist until something writes there; succeeds only if the file opens and every byte is
// written.
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs `act` on the dialog of type D once it is shown modally.
template <class D>
void OnModal(std::function<void(D&)> act) {
  // A zero-delay timer fires once the event loop runs, which happens inside the modal loop the
  // next command starts, so OnModal must be called before the trigger. A failing QVERIFY returns
  // only from this lambda, so the test logs the failure and skips act.
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    act(*dialog);
  });
}

// Captions start at index 3: the first three actions of the Bookmarks1 menu are not bookmark
// entries, and the bookmark tests treat actions[3] as the first folder.
QStringList BookmarkItems(TForm1& form) {
  QStringList captions;
  const QList<QAction*> actions = form.findChild<QMenu*>("Bookmarks1")->actions();
  for (int i = 3; i < actions.size(); ++i) captions << actions[i]->text();
  return captions;
}

}  // namespace

// Each test gets a fresh in-memory settings store, a fixed screen, recording message boxes and no
// bookmark file; initTestCase sets up the folders and environment once for all of them.
class DesktopCommandsTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_;
  // pics_ holds an ampersand so that menu captions must escape it.
  QString home_, pics_, bookmarks_;
  std::shared_ptr<TMemorySettingsStore> store_;
  std::shared_ptr<platform::TRecordingMessageBoxes> messages_;

 private slots:
  // HOME and the XDG folders point into the temporary root before any form is created, so every
  // configuration and data file the program writes lands there; bookmarks_ is derived from
  // XDG_CONFIG_HOME for that reason.
  void initTestCase() {
    QVERIFY(root_.isValid());
    home_ = root_.path() + "/home";
    pics_ = home_ + "/R&D pics";
    qputenv("HOME", QFile::encodeName(home_));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root_.path() + "/data"));
    bookmarks_ = root_.path() + "/config/lumora/bookmrks.dat";
    QVERIFY(test::MakeFile(home_ + "/other/x.txt"));
    // A 7x5 picture filled with one colour lets the clipboard test check both the size and any
    // pixel; broken.bmp is a 10-byte file that cannot be a valid picture.
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QDir().mkpath(pics_);
    QVERIFY(picture.save(pics_ + "/green.bmp", "BMP"));
    QVERIFY(test::MakeFile(pics_ + "/broken.bmp", 10));
  }

  void init() {
    store_ = std::make_shared<TMemorySettingsStore>();
    platform::SetSettingsStore(store_);
    // A single 1280x800 screen keeps window placement the same on every machine.
    platform::SetScreenInfo(std::make_shared<platform::TFixedScreenInfo>(24, QList<QRect>{QRect(0, 0, 1280, 800)}));
    messages_ = std::make_shared<platform::TRecordingMessageBoxes>();
    platform::SetMessageBoxes(messages_);
    // Every test starts with the bookmark file missing; a folder left at this path would not be
    // removed here.
    QFile::remove(bookmarks_);
  }

  // The global services are reset so that no later test sees this test's store or recorded
  // messages.
  void cleanup() {
    platform::SetSettingsStore(nullptr);
    platform::SetScreenInfo(nullptr);
    platform::SetMessageBoxes(nullptr);
  }

  // Both line endings are accepted and a last line without a break still counts; a blank line is
  // kept as an empty entry, and an empty file gives an empty list rather than none.
  void bookmarkFileIsReadWithEitherLineEnd_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("crlf") << QByteArray("/a b\r\n/c\r\n") << QStringList{"/a b", "/c"};
    QTest::newRow("lf") << QByteArray("/a b\n/c") << QStringList{"/a b", "/c"};
    QTest::newRow("utf8 and blank line") << QByteArray("/Bilder/Ä\r\n\r\n/x\r\n") << QStringList{"/Bilder/Ä", "", "/x"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
  }
  void bookmarkFileIsReadWithEitherLineEnd() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, folders);
    QVERIFY(WriteAll(bookmarks_, bytes));
    // Comparing against an engaged optional separates an empty file, which gives an empty list,
    // from a missing file, which gives nullopt.
    QCOMPARE(platform::ReadBookmarks(), std::optional<QStringList>(folders));
  }

  void missingOrForeignBookmarkFileGivesNoneAndIsNotWrittenOver() {
    QCOMPARE(platform::ReadBookmarks(), std::nullopt);
    QVERIFY(platform::WriteBookmarks({"/a", "/b & c"}));
    // Every entry, the last one included, is written with CRLF after it.
    QCOMPARE(ReadAll(bookmarks_), QByteArray("/a\r\n/b & c\r\n"));
    // A folder name with a line break cannot be one line: refused, the file stays.
    QVERIFY(!platform::WriteBookmarks({"/a\nb"}));
    QCOMPARE(ReadAll(bookmarks_), QByteArray("/a\r\n/b & c\r\n"));
    // A folder where the file should be is neither read nor replaced.
    QVERIFY(QFile::remove(bookmarks_));
    QVERIFY(QDir().mkpath(bookmarks_));
    QCOMPARE(platform::ReadBookmarks(), std::nullopt);
    QVERIFY(!platform::WriteBookmarks({"/a"}));
    QVERIFY(QFileInfo(bookmarks_).isDir());
    // The folder is removed here because init only removes files, and a folder left at this path
    // would break every later test.
    QVERIFY(QDir(bookmarks_).removeRecursively());
  }

  void addingAFolderTwiceSaysSoAndKeepsOneLine() {
    TForm1 form({pics_ + "/green.bmp"});
    form.show();
    // Opening the form with a file selects that file's folder in the tree, which is the folder the
    // add command bookmarks.
    QCOMPARE(form.STV1->CurrentPath(), pics_);
    QCOMPARE(BookmarkItems(form), QStringList{});
    form.Command("AddBookmark1")->trigger();
    // The caption doubles each ampersand, so "R&D" shows literally instead of becoming a keyboard
    // mnemonic.
    QCOMPARE(BookmarkItems(form), QStringList{QString(pics_).replace("&", "&&")});
    // The file stores the raw path, without the menu escaping.
    QCOMPARE(ReadAll(bookmarks_), (pics_ + "\r\n").toUtf8());
    QVERIFY(messages_->shown.isEmpty());
    // The same folder in another letter case counts as bookmarked.
    QVERIFY(WriteAll(bookmarks_, (pics_.toUpper() + "\r\n").toUtf8()));
    form.Command("AddBookmark1")->trigger();
    QCOMPARE(messages_->shown, QStringList{pics_ + " is already bookmarked!"});
    // The refused add leaves the upper-case line exactly as written.
    QCOMPARE(ReadAll(bookmarks_), (pics_.toUpper() + "\r\n").toUtf8());
  }

  void bookmarkItemsShowAmpersandsAndSelectTheirFolder() {
    QVERIFY(WriteAll(bookmarks_, (pics_ + "\r\n\r\n" + home_ + "/other\n").toUtf8()));
    TForm1 form;
    // The blank line becomes an entry with an empty caption, so the entries keep their positions.
    QCOMPARE(BookmarkItems(form), (QStringList{QString(pics_).replace("&", "&&"), "", home_ + "/other"}));
    const QList<QAction*> actions = form.findChild<QMenu*>("Bookmarks1")->actions();
    // The action data holds the unescaped path, and selecting that path is what a triggered item
    // does.
    QCOMPARE(actions[3]->data().toString(), pics_);
    actions[3]->trigger();
    QCOMPARE(form.STV1->CurrentPath(), pics_);
    actions[4]->trigger();  // the empty line names no folder
    QCOMPARE(form.STV1->CurrentPath(), pics_);
    QVERIFY(messages_->shown.isEmpty());
    actions[5]->trigger();
    QCOMPARE(form.STV1->CurrentPath(), home_ + "/other");
  }

  // The rows show BitBtn3 moving the selected line up, BitBtn4 moving it down and BitBtn5 deleting
  // it. After a move the moved line stays selected, at either end nothing changes, a delete
  // selects row 0, and with no selection nothing changes.
  void bookmarkEditorMovesAndDeletes_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("selectedAfter");
    const QStringList abc{"/a", "/b", "/c"};
    QTest::newRow("up") << 1 << "BitBtn3" << QStringList{"/b", "/a", "/c"} << 0;
    QTest::newRow("up on the first") << 0 << "BitBtn3" << abc << 0;
    QTest::newRow("down") << 1 << "BitBtn4" << QStringList{"/a", "/c", "/b"} << 2;
    QTest::newRow("down on the last") << 2 << "BitBtn4" << abc << 2;
    QTest::newRow("delete reselects the first") << 2 << "BitBtn5" << QStringList{"/a", "/b"} << 0;
    QTest::newRow("nothing selected") << -1 << "BitBtn5" << abc << -1;
  }
  void bookmarkEditorMovesAndDeletes() {
    QFETCH(int, selected);
    QFETCH(QString, button);
    TfBMEdit editor;
    editor.FormShow({"/a", "/b", "/c"});
    // FormShow selects the first row, so the test must set the row it wants afterwards.
    QCOMPARE(editor.ListBox1->currentRow(), 0);
    editor.ListBox1->setCurrentRow(selected);
    editor.findChild<QPushButton*>(button)->click();
    // QTEST compares against the column of that name in the current data row.
    QTEST(editor.Folders(), "after");
    QTEST(editor.ListBox1->currentRow(), "selectedAfter");
  }

  // The checks right after each trigger rely on the command returning only after the modal editor
  // has closed.
  void bookmarkEditorSavesOnOkOnly() {
    QVERIFY(WriteAll(bookmarks_, "/a\n/b\n/c\n"));
    TForm1 form;
    OnModal<TfBMEdit>([](TfBMEdit& editor) {
      editor.ListBox1->setCurrentRow(1);
      editor.BitBtn5->click();
      editor.reject();
    });
    form.Command("EditBookmarks1")->trigger();
    // After cancel the LF file is byte-identical, so a rejected editor neither rewrites nor
    // converts line ends.
    QCOMPARE(ReadAll(bookmarks_), QByteArray("/a\n/b\n/c\n"));
    OnModal<TfBMEdit>([](TfBMEdit& editor) {
      QCOMPARE(editor.windowTitle(), QString("Edit Bookmarks"));
      editor.ListBox1->setCurrentRow(2);
      editor.BitBtn3->click();
      test::CaptureScreen("bookmark-editor.png");
      editor.accept();
    });
    form.Command("EditBookmarks1")->trigger();
    // Accepting rewrites the whole file with CRLF line ends and rebuilds the menu in the new
    // order.
    QCOMPARE(ReadAll(bookmarks_), QByteArray("/a\r\n/c\r\n/b\r\n"));
    QCOMPARE(BookmarkItems(form), (QStringList{"/a", "/c", "/b"}));
  }

  void preferencesOpenWithTheStoredValues() {
    // FileTypes holds one character per type box and a '1' ticks it; this string should tick JPG
    // and BMP and no other box.
    store_->Write("FileTypes", "10100");
    store_->Write("GIF Editor", "/usr/bin/gimp");
    store_->Write("Deletions", "1");
    store_->Write("Confirm Deletions", "0");
    store_->Write("Show Upright", "0");
    store_->Write("Color Management", "0");
    TfPrefs prefs;
    prefs.FormShow();
    QCOMPARE(prefs.windowTitle(), QString("Preferences"));
    const QStringList expectTicked{"JPG", "BMP"};
    for (QCheckBox* box : prefs.TypeBoxes) QCOMPARE(box->isChecked(), expectTicked.contains(box->text()));
    // Edits[1] shows the GIF editor and Edits[0] the JPG editor, which has no stored value here.
    QCOMPARE(prefs.Edits[1]->text(), QString("/usr/bin/gimp"));
    QCOMPARE(prefs.Edits[0]->text(), QString());
    // "Deletions" = "1" selects deletion button 1, the permanent-delete choice.
    QVERIFY(prefs.DeletionItems->button(1)->isChecked());
    QCOMPARE(prefs.DeletionItems->button(1)->text(),
             QString("Permanently delete it from your disk (can not be restored)"));
    QVERIFY(!prefs.cbConfirmDeletions->isChecked());
    QVERIFY(!prefs.cbShowUpright->isChecked());
    QVERIFY(!prefs.cbColorManagement->isChecked());
    // "Associate" belongs to the editors tab.
    prefs.show();
    // The Button1 checks need the dialog shown, because isVisible is false for any widget whose
    // window is hidden.
    QVERIFY(prefs.Button1->isVisible());
    prefs.PageControl1->setCurrentIndex(1);
    QVERIFY(!prefs.Button1->isVisible());
    prefs.PageControl1->setCurrentIndex(0);
    QVERIFY(prefs.Button1->isVisible());
  }

  void preferencesOkWritesEverySettingAndTheWindowFollows() {
    // Unticking TypeBoxes[1] should turn "11111111110" into "10111111110"; the last position is
    // not touched by the dialog.
    store_->Write("FileTypes", "11111111110");  // the anymap position stays as stored
    TForm1 form({pics_ + "/green.bmp"});
    OnModal<TfPrefs>([](TfPrefs& prefs) {
      prefs.TypeBoxes[1]->setChecked(false);
      prefs.Edits[0]->setText("/opt/editor");
      prefs.DeletionItems->button(1)->setChecked(true);
      prefs.cbConfirmDeletions->setChecked(false);
      prefs.cbColorManagement->setChecked(false);
      // ChooseProgram is replaced so that Locates[3] takes this path without opening a file
      // chooser.
      prefs.ChooseProgram = [](QWidget*) { return QString("/opt/my editor/run \"x\""); };
      prefs.Locates[3]->click();
      test::CaptureScreen("preferences.png");
      QVERIFY(prefs.BitBtn1Click());
      prefs.accept();
    });
    form.Command("SetPreferences1")->trigger();
    QCOMPARE(store_->Read("FileTypes"), std::optional<QString>("10111111110"));
    QCOMPARE(store_->Read("JPG Editor"), std::optional<QString>("/opt/editor"));
    // The chosen program is wrapped in quotes and each quote inside it becomes three quotes:
    // /opt/my editor/run "x" gives "/opt/my editor/run """x"""", which splitCommand turns back
    // into the single original argument.
    QCOMPARE(store_->Read("ICO Editor"), std::optional<QString>("\"/opt/my editor/run \"\"\"x\"\"\"\""));
    QCOMPARE(QProcess::splitCommand(*store_->Read("ICO Editor")), QStringList{"/opt/my editor/run \"x\""});
    // Every editor setting is written on OK, even an empty one such as TIF.
    QCOMPARE(store_->Read("TIF Editor"), std::optional<QString>(""));
    QCOMPARE(store_->Read("Deletions"), std::optional<QString>("1"));
    QCOMPARE(store_->Read("Confirm Deletions"), std::optional<QString>("0"));
    // Show Upright is stored as "1" although the test never ticks it and it had no stored value.
    QCOMPARE(store_->Read("Show Upright"), std::optional<QString>("1"));
    QCOMPARE(store_->Read("Color Management"), std::optional<QString>("0"));
    // OK also updates the global codec settings, and they are reset to defaults so later tests
    // load pictures normally.
    QVERIFY(!CodecSettings().ColorManagement);  // the next picture loads as stored
    SetCodecSettings(TCodecSettings{});
    // The main window takes the new deletion mode, confirmation and file masks at once;
    // TypeBoxes[1] is the type whose *.gif mask disappears.
    QCOMPARE(form.DeletionMode, 1);
    QVERIFY(!form.ConfirmDeletions);
    QVERIFY(!form.FileMasks.contains("*.gif"));
    QVERIFY(form.FileMasks.contains("*.jpg"));
  }

  void preferencesCancelLeavesTheSettingsFileByteIdentical() {
    const QString ini = root_.path() + "/prefs.ini";
    // The section, a comment line and CRLF ends are there so any rewrite, even one keeping the
    // same values, would change the bytes.
    const QByteArray before = "[Software\\Halvane\\LumoraTrial]\r\nFileTypes=01\r\n; mine\r\nJPG Editor=gimp\r\n";
    QVERIFY(WriteAll(ini, before));
    // This store replaces the in-memory one for this test only; cleanup resets it.
    platform::SetSettingsStore(std::make_shared<platform::TIniSettingsStore>(ini, "Software\\Halvane\\LumoraTrial"));
    TForm1 form;
    OnModal<TfPrefs>([](TfPrefs& prefs) {
      QCOMPARE(prefs.Edits[0]->text(), QString("gimp"));
      prefs.TypeBoxes[0]->setChecked(true);
      prefs.Edits[0]->setText("other");
      prefs.reject();
    });
    form.Command("SetPreferences1")->trigger();
    QCOMPARE(ReadAll(ini), before);
  }

  // The type is a dot plus the upper-cased extension cut to four characters, so ".jpeg" gives
  // ".JPE". The setting name drops the dot and exists only for types with an editor setting, which
  // excludes PNG and JPE; a dot in a folder name is no extension.
  void editorTypeIsTheExtensionCutToFourCharacters_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("setting");
    QTest::newRow("jpg") << "/p/a.jpg"
                         << ".JPG"
                         << "JPG";
    QTest::newRow("upper gif") << "/p/A.GIF"
                               << ".GIF"
                               << "GIF";
    QTest::newRow("two dots") << "/p/a.b.ico"
                              << ".ICO"
                              << "ICO";
    QTest::newRow("jpeg") << "/p/photo.jpeg"
                          << ".JPE"
                          << "";
    QTest::newRow("png has no editor command") << "/p/a.png"
                                               << ".PNG"
                                               << "";
    QTest::newRow("no extension") << "/p.d/name"
                                  << ""
                                  << "";
  }
  void editorTypeIsTheExtensionCutToFourCharacters() {
    QFETCH(QString, name);
    QFETCH(QString, setting);
    QTEST(EditorTypeOf(name), "type");
    // value_or turns "no setting name" into an empty string so every row compares one string.
    QCOMPARE(EditorTypeName(EditorTypeOf(name)).value_or(QString()), setting);
  }

  void editorIsSetWhenItBeginsAboveBlank() {
    // The command counts as set only when its first character is above a blank; empty text and a
    // leading space or tab do not count.
    QVERIFY(IsEditorSet("gimp"));
    QVERIFY(IsEditorSet("\"/x y/gimp\""));
    QVERIFY(!IsEditorSet(""));
    QVERIFY(!IsEditorSet(" gimp"));
    QVERIFY(!IsEditorSet("\tgimp"));
  }

  // The editor is a fake program that records its arguments; every hostile name reaches it
  // as one argument, whole, and nothing in the name runs.
  void externalEditorGetsTheNameAsOneArgument_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"with space.jpg", "quote\"d.jpg", "semi;colon.gif", "$(touch pwned).jpg", "-rf.bmp",
                             "back`touch pwned`tick.ico", "it's & more.JPG"})
      QTest::newRow(name) << QString(name);
  }
  void externalEditorGetsTheNameAsOneArgument() {
    QFETCH(QString, name);
    const QString folder = root_.path() + "/editing";
    const QString editorDir = root_.path() + "/my editors";
    // The record appears through a rename of a temporary file, so the waiting check never reads a
    // half-written record.
    const QString record = editorDir + "/argv.out";
    QVERIFY(QDir(folder).removeRecursively() && QDir().mkpath(folder));
    QVERIFY(test::MakeFile(folder + "/" + name));
    QVERIFY(
        WriteAll(editorDir + "/fake editor",
                 "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$(dirname \"$0\")/argv.out\"\n"));
    // Only the owner may run the script, which must be executable for the launch to work.
    QVERIFY(QFile::setPermissions(editorDir + "/fake editor", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Removing the previous row's record keeps the wait below from passing on stale output.
    QFile::remove(record);
    // Every hostile name has an extension with an editor setting, so value() never throws here.
    const QString type = EditorTypeName(EditorTypeOf(name)).value();
    // The program path holds a space and is quoted, and the extra option checks that words after
    // the program become arguments before the file name.
    store_->Write(type + " Editor", "\"" + editorDir + "/fake editor\" --new-window");
    TForm1 form({folder + "/" + name});
    form.show();
    QCOMPARE(form.SLV1->SelectedNames(), QStringList{name});
    form.Command("EditFile1")->trigger();
    QTRY_VERIFY(QFileInfo::exists(record));
    const QByteArray expected =
        "--new-window" + QByteArray(1, '\0') + (folder + "/" + name).toUtf8() + QByteArray(1, '\0');
    QCOMPARE(ReadAll(record), expected);
    // (The 10-byte picture itself may fail to show; only the launch counts here.)
    QVERIFY(!messages_->shown.join('\n').contains(texts::kCannotStart));
    // No "pwned" file anywhere shows that neither a shell substitution nor a backtick in the name
    // was run.
    QVERIFY(!QFileInfo::exists(folder + "/pwned") && !QFileInfo::exists(editorDir + "/pwned"));
  }

  // Each form lives in its own block so it is destroyed before the next one opens, and the message
  // list is cleared between cases.
  void externalEditorRefusalsSayWhy() {
    const QString folder = root_.path() + "/refusals";
    QVERIFY(test::MakeFile(folder + "/photo.jpeg"));
    QVERIFY(test::MakeFile(folder + "/anim.gif"));
    QVERIFY(test::MakeFile(folder + "/x.bmp"));
    // A GIF editor beginning with a space counts as unset; a BMP editor that cannot run must be
    // reported as a failed start.
    store_->Write("GIF Editor", " gimp");
    store_->Write("BMP Editor", "/nonexistent/editor");
    {
      TForm1 form({folder + "/photo.jpeg"});
      form.show();
      form.Command("EditFile1")->trigger();
      QCOMPARE(messages_->shown, QStringList{"File type of .JPE not supported"});
    }
    messages_->shown.clear();
    {
      TForm1 form({folder + "/anim.gif"});
      form.show();
      bool prefsShown = false;
      // After the "select an editor" message the preferences dialog opens; this handler records
      // that and closes it.
      OnModal<TfPrefs>([&prefsShown](TfPrefs& prefs) {
        prefsShown = true;
        prefs.reject();
      });
      form.Command("EditFile1")->trigger();
      QCOMPARE(messages_->shown, QStringList{"You need to select a GIF editor under File/Set Preferences..."});
      QVERIFY(prefsShown);
    }
    messages_->shown.clear();
    {
      TForm1 form({folder + "/x.bmp"});
      form.show();
      form.Command("EditFile1")->trigger();
      QCOMPARE(messages_->shown, QStringList{"Cannot start /nonexistent/editor"});
    }
  }

  void associateMakesUsTheDefaultForTheTickedTypesOnly() {
    // The list holds a comment, an unrelated default, a GIF default and an added JPEG association,
    // and the desktop entry already lists one type, to show which lines survive.
    const QString list = root_.path() + "/config/mimeapps.list";
    const QString entry = root_.path() + "/data/applications/lumora.desktop";
    const QByteArray before =
        "# kept\n[Default Applications]\ntext/plain=gedit.desktop\nimage/gif=eog.desktop\n"
        "[Added Associations]\nimage/jpeg=gimp.desktop;\n";
    QVERIFY(WriteAll(list, before));
    QVERIFY(WriteAll(entry, "[Desktop Entry]\nMimeType=image/x-portable-pixmap;\n"));
    TForm1 form;
    // Each call ticks only JPG and PNG, presses Associate with the given yes/no answer, and
    // cancels the dialog.
    auto associate = [&](bool yes) {
      messages_->answer = yes;
      OnModal<TfPrefs>([](TfPrefs& prefs) {
        for (QCheckBox* box : prefs.TypeBoxes) box->setChecked(box->text() == "JPG" || box->text() == "PNG");
        prefs.Button1->click();
        prefs.reject();
      });
      form.Command("SetPreferences1")->trigger();
    };
    associate(false);
    QCOMPARE(messages_->asked, QStringList{"Would you like to associate the selected file types with Lumora?"});
    // Answering no leaves the list byte-identical.
    QCOMPARE(ReadAll(list), before);
    associate(true);
    QCOMPARE(messages_->shown, QStringList{});
    // Only the ticked types gain defaults, JPG adding image/pjpeg as well; the GIF default stays,
    // and in Added Associations lumora goes in front of the existing gimp entry.
    QCOMPARE(ReadAll(list),
             QByteArray("# kept\n[Default Applications]\ntext/plain=gedit.desktop\nimage/gif=eog.desktop\n"
                        "image/jpeg=lumora.desktop;\nimage/pjpeg=lumora.desktop;\nimage/png=lumora.desktop;\n"
                        "[Added Associations]\nimage/jpeg=lumora.desktop;gimp.desktop;\n"
                        "image/pjpeg=lumora.desktop;\nimage/png=lumora.desktop;\n"));
    const QByteArray written = ReadAll(entry);
    // The entry keeps its existing type and appends the new ones.
    QVERIFY2(written.contains("\nMimeType=image/x-portable-pixmap;image/jpeg;image/pjpeg;image/png;\n"), written);
    // Exec quotes the running test binary's path and passes the file as %f.
    QVERIFY2(written.contains("\nExec=\"" + QFile::encodeName(QCoreApplication::applicationFilePath()) + "\" %f\n"),
             written);
    associate(true);  // a second time changes nothing
    QCOMPARE(ReadAll(entry), written);
    // The final query is skipped where xdg-mime is not installed, after all file checks have run.
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) QSKIP("xdg-mime is not installed");
    QProcess query;
    query.start("xdg-mime", {"query", "default", "image/jpeg"});
    QVERIFY(query.waitForFinished());
    QCOMPARE(query.readAllStandardOutput().trimmed(), QByteArray("lumora.desktop"));
  }

  void copyPutsTheShownPictureOnTheClipboard() {
    TForm1 form({pics_ + "/green.bmp"});
    form.show();
    // The copy is tried only once the viewer holds a non-empty picture, since loading can finish
    // after show.
    QTRY_VERIFY(form.PGImage1->PeekPixelGraphic() && !form.PGImage1->PeekPixelGraphic()->GetEmpty());
    // The clipboard is cleared first so that an image left from earlier cannot pass the checks.
    QGuiApplication::clipboard()->clear();
    form.Command("Copy1")->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(7, 5));
    // (3, 2) is the middle pixel of the 7x5 picture.
    QCOMPARE(copied.pixelColor(3, 2), QColor(10, 200, 30));
  }

  void copyWithAnEmptyViewerDoesNothing() {
    TForm1 form({pics_ + "/broken.bmp"});
    form.show();
    // Waiting for the show request and then 50 ms gives the broken picture time to fail loading
    // before the copy.
    QTRY_COMPARE(form.ShowFileRequests, QStringList{pics_ + "/broken.bmp"});
    QTest::qWait(50);
    // The text "kept" must survive, showing that Copy with an empty viewer leaves the clipboard
    // alone.
    QGuiApplication::clipboard()->setText("kept");
    form.Command("Copy1")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
  }
};

// QTEST_MAIN creates the application object that the widgets and the clipboard need.
QTEST_MAIN(DesktopCommandsTest)
#include "desktop_commands_test.moc"
