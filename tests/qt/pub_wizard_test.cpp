// The web album wizard on the offscreen platform: its pages and defaults, the page-count
// label, the values shared with Frame Setup, the web folder made on Next, publishing on a
// worker with the browser seam recording the first page, Close while publishing, and the
// album maker's "Create Web Photo Album" command.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "albums/album_maker.h"
#include "platform/desktop.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "tools/pub_wizard.h"
#include "tools_test_files.h"
#include "web/web_publisher.h"

using namespace lumora;
using namespace lumora::tools;

namespace {

// Each test builds its own fixture. Members are destroyed in reverse order, so the wizard goes
// before `messages`, which it points to through its inputs, and the folder goes last.
struct TWizardFixture {
  QTemporaryDir dir;
  platform::TRecordingMessageBoxes messages;
  QList<QUrl> opened;
  std::unique_ptr<TfrmPubWizard> wizard;
  albums::TFrameSetup setup;

  TWizardFixture() {
    // Records each URL the wizard asks to open instead of starting a browser; tests read `opened`
    // to see what publishing would show.
    platform::SetUrlOpener([this](const QUrl& url) {
      opened << url;
      return true;
    });
    ui::TToolInputs inputs;
    inputs.Messages = &messages;
    wizard = std::make_unique<TfrmPubWizard>(inputs);
    // Publishing goes into a folder inside the temporary directory, which the wizard makes itself
    // on Next.
    wizard->edFolder->setText(dir.filePath("web"));
  }
  // The opener lambda captures `this`. Clearing it stops a later call from reaching a destroyed
  // fixture.
  ~TWizardFixture() { platform::SetUrlOpener({}); }

  // `count` small pictures in the fixture's folder, as album entries.
  std::vector<album::TAlbumEntry> Pictures(int count, int width = 64, int height = 48) {
    std::vector<album::TAlbumEntry> entries;
    for (int i = 0; i < count; ++i) {
      const QString path = dir.filePath(QStringLiteral("photo%1.png").arg(i + 1));
      // An existing picture is left alone, so calling Pictures again for a second Present reuses
      // the same files. The red channel steps 0, 40 ... 200 with i % 6.
      if (!QFile::exists(path)) test::WriteSolidPicture(path, width, height, RGBColor(40 * (i % 6), 90, 200));
      album::TAlbumEntry entry;
      entry.FileName = path.toStdString();
      entry.Caption = QStringLiteral("Picture %1").arg(i + 1).toStdString();
      entries.push_back(entry);
    }
    return entries;
  }
  // Clicks Next until the wizard reaches `page`. A page that stays on the first click is taken as
  // the folder page, which makes the folder on that click; so it is clicked once more, and a page
  // that still stays fails the test.
  void NextTo(int page) {
    while (wizard->PageIndex() < page) {
      const int before = wizard->PageIndex();
      QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
      if (wizard->PageIndex() == before) QTest::mouseClick(wizard->btnNext, Qt::LeftButton);  // folder made
      QVERIFY2(wizard->PageIndex() > before, "Next did not move on");
    }
  }
  bool WaitUntilPublished() {
    // qWaitFor keeps processing events while the worker publishes, for up to 60 s; false means
    // publishing never ended.
    return QTest::qWaitFor([&] { return !wizard->Publishing(); }, 60000);
  }
};

// Saves a picture of the window for a person to look at, when a folder is named.
void SaveShot(QWidget* window, const QString& name) {
  // Screenshots are saved only when LUMORA_SHOTS_DIR is set, so normal runs write nothing.
  const QString dir = qEnvironmentVariable("LUMORA_SHOTS_DIR");
  if (!dir.isEmpty()) window->grab().save(dir + "/" + name);
}

}  // namespace

class PubWizardTest : public QObject {
  Q_OBJECT

 private slots:
  void pagesShowTheirControlsAndDefaults() {
    TWizardFixture f;
    f.wizard->Present(f.Pictures(1), &f.setup);
    TfrmPubWizard& w = *f.wizard;
    QCOMPARE(w.windowTitle(), QString("LumoAlbum Web Publishing Wizard"));
    QCOMPARE(w.Pages->count(), 6);
    QCOMPARE(w.PageIndex(), 0);
    QCOMPARE(w.btnBack->text(), QString("<&Back"));
    QCOMPARE(w.btnNext->text(), QString("&Next>"));
    QCOMPARE(w.btnClose->text(), QString("Close"));
    // Each row gives a spin box's minimum, maximum, step and default, checked in one loop.
    struct TSpin {
      QSpinBox* spin;
      int low, high, step, value;
    };
    for (const TSpin& s : {TSpin{w.seThumbSize, 32, 256, 4, 96}, TSpin{w.seMaxSize, 40, 2000, 10, 2000}}) {
      QCOMPARE(s.spin->minimum(), s.low);
      QCOMPARE(s.spin->maximum(), s.high);
      QCOMPARE(s.spin->singleStep(), s.step);
      QCOMPARE(s.spin->value(), s.value);
    }
    QCOMPARE(w.tbQuality->minimum(), 10);
    QCOMPARE(w.tbQuality->maximum(), 100);
    QCOMPARE(w.tbQuality->value(), 80);
    QCOMPARE(w.tbSharpen->minimum(), 40);
    QCOMPARE(w.tbSharpen->maximum(), 80);
    QCOMPARE(w.tbSharpen->value(), 60);
    QVERIFY(w.cbAutoSharpen->isChecked());
    QVERIFY(w.cbProgressive->isChecked());
    QCOMPARE(w.cbRemoveLocation->text(), QString("Remove location data"));
    QVERIFY(w.cbRemoveLocation->isChecked());
    QCOMPARE(w.edPageName->text(), QString("myphotos.html"));
    QVERIFY(w.edTitle->text().isEmpty() && w.edHeader->text().isEmpty() && w.edFooter->text().isEmpty());
    QCOMPARE(w.BackgroundColor(), QColor(Qt::white));
    QCOMPARE(w.TextColor(), QColor(Qt::black));
    QVERIFY(!w.cbBackgroundImage->isChecked());
    QVERIFY(w.cbDisplayResults->isChecked());
    QCOMPARE(w.cbDisplayResults->text(), QString("Display results in your Web Browser when finished"));
    QCOMPARE(w.findChild<QLabel*>("lblCongratulations")->text(), QString("Congratulations!"));
    // A wizard built from empty inputs proposes a folder ending in MyAlbum. The separators are
    // normalised so the check holds on every platform.
    QVERIFY(QDir::fromNativeSeparators(TfrmPubWizard({}).edFolder->text()).endsWith("/MyAlbum"));

    // The sharpening amount follows Auto Sharpen.
    w.cbAutoSharpen->setChecked(false);
    QVERIFY(!w.tbSharpen->isEnabled());
    w.cbAutoSharpen->setChecked(true);
    QVERIFY(w.tbSharpen->isEnabled());

    // Back does nothing on page 1 and steps back elsewhere.
    QTest::mouseClick(w.btnBack, Qt::LeftButton);
    QCOMPARE(w.PageIndex(), 0);
    // NextTo(5) stops on the last page without clicking Next there, so nothing is published.
    f.NextTo(5);
    // Pages are switched directly only for the screenshots. The loop ends on page 5, so the Back
    // below must land on 4.
    for (int page = 0; page < 6; ++page) {
      w.Pages->setCurrentIndex(page);
      SaveShot(&w, QStringLiteral("web-wizard-page%1.png").arg(page + 1));
    }
    QTest::mouseClick(w.btnBack, Qt::LeftButton);
    QCOMPARE(w.PageIndex(), 4);
  }

  void pageCountFollowsColumnsAndRows_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("label");
    // Each label is the number of sheets of columns x rows cells needed, rounded up: 7 entries on
    // 3 x 2 = 6 cells need 2. Zero entries give "0 pages", in the plural.
    QTest::newRow("six fill one sheet") << 6 << 3 << 2 << "1 page";
    QTest::newRow("seven need two") << 7 << 3 << 2 << "2 pages";
    QTest::newRow("one entry") << 1 << 1 << 1 << "1 page";
    QTest::newRow("empty album") << 0 << 3 << 2 << "0 pages";
    QTest::newRow("thirteen on single cells") << 13 << 1 << 1 << "13 pages";
  }
  void pageCountFollowsColumnsAndRows() {
    QFETCH(int, entries);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, label);
    TWizardFixture f;
    f.setup.Columns = columns;
    f.setup.Rows = rows;
    f.wizard->Present(f.Pictures(entries), &f.setup);
    QCOMPARE(f.wizard->lblPageCount->text(), label);
  }

  void upDownClicksRecountAndSetFrameSetup() {
    TWizardFixture f;
    f.setup.Columns = 3;
    f.setup.Rows = 2;
    f.wizard->Present(f.Pictures(7), &f.setup);
    QCOMPARE(f.wizard->lblPageCount->text(), QString("2 pages"));
    // 4 x 2 = 8 cells hold all seven entries, so the label drops to one page. The new column count
    // is written straight into the shared Frame Setup.
    f.wizard->seColumns->stepUp();  // 4 x 2 holds seven
    QCOMPARE(f.wizard->lblPageCount->text(), QString("1 page"));
    QCOMPARE(f.setup.Columns, 4);
    f.wizard->seRows->stepDown();
    // The second step down is clamped at one row, so 4 x 1 = 4 cells leave seven entries on two
    // pages.
    f.wizard->seRows->stepDown();  // a row is the least
    QCOMPARE(f.wizard->seRows->value(), 1);
    QCOMPARE(f.setup.Rows, 1);
    QCOMPARE(f.wizard->lblPageCount->text(), QString("2 pages"));
    // The spin box clamps 99 to its maximum, and that clamped value is what reaches Frame Setup.
    f.wizard->seColumns->setValue(99);  // no more than Frame Setup holds
    QCOMPARE(f.setup.Columns, albums::kMaxCells);
    f.wizard->cbShowFrames->setChecked(true);
    QVERIFY(f.setup.PrintFrames);
    // The typed text of columns and rows cannot be edited; the arrows change them.
    QVERIFY(f.wizard->seColumns->findChild<QLineEdit*>()->isReadOnly());
  }

  void frameSetupValuesAreCopiedEveryTimeTheWizardIsShown_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("radio");
    // Date and time, and custom captions, have no radio of their own and select the last radio,
    // index 2.
    QTest::newRow("none") << int(albums::TCaptionOption::None) << 0;
    QTest::newRow("file name") << int(albums::TCaptionOption::FileName) << 1;
    QTest::newRow("caption") << int(albums::TCaptionOption::Caption) << 2;
    QTest::newRow("date and time selects the last") << int(albums::TCaptionOption::DateTime) << 2;
    QTest::newRow("custom selects the last") << int(albums::TCaptionOption::Custom) << 2;
  }
  void frameSetupValuesAreCopiedEveryTimeTheWizardIsShown() {
    QFETCH(int, option);
    QFETCH(int, radio);
    TWizardFixture f;
    f.wizard->Present(f.Pictures(1), &f.setup);
    // These edits are made on the first showing so the second Present can show which values are
    // reset and which are kept.
    f.wizard->tbQuality->setValue(30);
    f.wizard->seThumbSize->setValue(128);
    f.wizard->close();
    f.setup.Columns = 5;
    f.setup.Rows = 4;
    f.setup.PrintFrames = true;
    f.setup.CaptionOption = albums::TCaptionOption(option);
    // The second Present must copy the changed Frame Setup values into the controls again, not
    // keep the first showing's.
    f.wizard->Present(f.Pictures(1), &f.setup);
    QCOMPARE(f.wizard->seColumns->value(), 5);
    QCOMPARE(f.wizard->seRows->value(), 4);
    QVERIFY(f.wizard->cbShowFrames->isChecked());
    QVERIFY(f.wizard->rbCaptions[radio]->isChecked());
    // Showing resets the quality, keeps what the user left elsewhere, and copying in is
    // no change of the shared values.
    QCOMPARE(f.wizard->tbQuality->value(), 80);
    QCOMPARE(f.wizard->seThumbSize->value(), 128);
    QCOMPARE(f.setup.CaptionOption, albums::TCaptionOption(option));
    // Settings() carries the copied columns, rows, frames and caption radio into the publish
    // settings.
    const web::TPublishSettings settings = f.wizard->Settings();
    QCOMPARE(settings.Style.Columns, 5);
    QCOMPARE(settings.Style.Rows, 4);
    QVERIFY(settings.Style.ShowFrames);
    QCOMPARE(int(settings.Captions), radio);
  }

  void theWebFolderIsMadeOnNextAndThePageStays() {
    TWizardFixture f;
    const QString folder = f.dir.filePath("new/deeper/web");
    f.wizard->edFolder->setText(folder);
    f.wizard->Present(f.Pictures(1), &f.setup);
    f.NextTo(2);
    // The first Next on the folder page makes the folder, nested levels included, and stays on the
    // page; the second Next moves on.
    QTest::mouseClick(f.wizard->btnNext, Qt::LeftButton);
    QVERIFY(QDir(folder).exists());
    QCOMPARE(f.wizard->PageIndex(), 2);
    QTest::mouseClick(f.wizard->btnNext, Qt::LeftButton);
    QCOMPARE(f.wizard->PageIndex(), 3);
    QVERIFY(f.messages.shown.isEmpty());

    // Under a file no folder can be made: the message, and the page stays.
    test::MakeFile(f.dir.filePath("plain"));
    const QString impossible = f.dir.filePath("plain/web");
    f.wizard->edFolder->setText(impossible);
    f.wizard->Pages->setCurrentIndex(2);
    QTest::mouseClick(f.wizard->btnNext, Qt::LeftButton);
    QCOMPARE(f.wizard->PageIndex(), 2);
    QCOMPARE(f.messages.shown, QStringList{"Error creating folder " + impossible +
                                           "\nPlease use a standard windows path like C:\\MyWebPages"});

    // On the last page the same folder ends in "Cannot create" and the folder's page.
    f.messages.shown.clear();
    // On the last page Next checks the folder again. A failure returns to the folder page, with
    // both buttons enabled and no publishing started.
    f.wizard->Pages->setCurrentIndex(5);
    QTest::mouseClick(f.wizard->btnNext, Qt::LeftButton);
    QCOMPARE(f.messages.shown, QStringList{"Cannot create " + impossible});
    QCOMPARE(f.wizard->PageIndex(), 2);
    QVERIFY(f.wizard->btnBack->isEnabled() && f.wizard->btnNext->isEnabled());
    QVERIFY(!f.wizard->Publishing());

    // A folder that vanished before the last page is made again and publishing starts.
    const QString vanished = f.dir.filePath("again/web");
    f.wizard->edFolder->setText(vanished);
    f.wizard->Pages->setCurrentIndex(5);
    QTest::mouseClick(f.wizard->btnNext, Qt::LeftButton);
    QVERIFY(f.WaitUntilPublished());
    QVERIFY(QFile::exists(vanished + "/myphotos.html"));
  }

  void aPageNameWithAFolderPartIsRefused() {
    TWizardFixture f;
    f.wizard->Present(f.Pictures(1), &f.setup);
    f.NextTo(3);
    // Three refusals: a folder part, an extension with no name, and an empty name. Each keeps page
    // 3 and shows one message, three in all.
    for (const QString& bad : {QString("sub/page.html"), QString(".html"), QString("")}) {
      f.wizard->edPageName->setText(bad);
      QTest::mouseClick(f.wizard->btnNext, Qt::LeftButton);
      QCOMPARE(f.wizard->PageIndex(), 3);
    }
    QCOMPARE(f.messages.shown.size(), 3);
    // A name without ".html" is accepted and the wizard moves on.
    f.wizard->edPageName->setText("album");
    QTest::mouseClick(f.wizard->btnNext, Qt::LeftButton);
    QCOMPARE(f.wizard->PageIndex(), 4);
  }

  void publishingWritesTheAlbumAndOpensTheFirstPage() {
    TWizardFixture f;
    f.setup.Columns = 3;
    f.setup.Rows = 2;
    f.setup.CaptionOption = albums::TCaptionOption::Caption;
    f.wizard->Present(f.Pictures(7), &f.setup);
    // The title carries markup, which must reach the page escaped.
    f.wizard->edTitle->setText("Our <b>trip</b>");
    f.NextTo(5);
    QTest::mouseClick(f.wizard->btnNext, Qt::LeftButton);
    QVERIFY(f.wizard->Publishing());
    QVERIFY(!f.wizard->btnBack->isEnabled() && !f.wizard->btnNext->isEnabled());
    // The progress maximum is the entry count, 7, not the page count.
    QCOMPARE(f.wizard->ProgressBar1->maximum(), 7);
    QVERIFY(f.WaitUntilPublished());
    const QDir web(f.dir.filePath("web"));
    // Seven entries on 3 x 2 cells make two pages, _1 and _2. Each picture has a full-size JPEG
    // and a tm_ thumbnail.
    for (const char* name :
         {"myphotos_1.html", "myphotos_2.html", "photo1.jpg", "tm_photo1.jpg", "photo7.jpg", "tm_photo7.jpg"})
      QVERIFY2(web.exists(name), name);
    // Only the first page is opened, once, because Display results is on by default.
    QCOMPARE(f.opened, QList<QUrl>{QUrl::fromLocalFile(web.filePath("myphotos_1.html"))});
    QVERIFY(f.messages.shown.isEmpty());
    // After publishing the progress bar returns to 0 and both buttons are enabled again.
    QCOMPARE(f.wizard->ProgressBar1->value(), 0);
    QVERIFY(f.wizard->btnBack->isEnabled() && f.wizard->btnNext->isEnabled());
    QFile page(web.filePath("myphotos_1.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    QVERIFY(html.contains("<title>Our &lt;b&gt;trip&lt;/b&gt;</title>"));
    // The caption option is Caption, so each picture's caption follows a line break in its cell.
    QVERIFY(html.contains("<BR>Picture 1</td>"));
    SaveShot(f.wizard.get(), "web-wizard-published.png");
  }

  void failedEntriesAreSummedUpInOneMessage() {
    TWizardFixture f;
    std::vector<album::TAlbumEntry> entries = f.Pictures(2);
    // Two entries name files that do not exist, after two real pictures.
    for (const char* missing : {"gone1.png", "gone2.png"}) {
      album::TAlbumEntry entry;
      entry.FileName = f.dir.filePath(missing).toStdString();
      entries.push_back(entry);
    }
    f.wizard->Present(entries, &f.setup);
    // With Display results off, nothing may be opened, whatever the failures.
    f.wizard->cbDisplayResults->setChecked(false);
    f.NextTo(5);
    QTest::mouseClick(f.wizard->btnNext, Qt::LeftButton);
    QVERIFY(f.WaitUntilPublished());
    QCOMPARE(f.messages.shown.size(), 1);
    // The failures come as one message counting them; the last missing name must be in it.
    QVERIFY(f.messages.shown.front().startsWith("2 of the album's files could not be published:"));
    QVERIFY(f.messages.shown.front().contains("gone2.png"));
    QVERIFY(f.opened.isEmpty());
  }

  void anEmptyAlbumIsRefusedAndTheWizardCloses() {
    TWizardFixture f;
    // An empty album passes every page up to the last. Only the last Next refuses it, shows the
    // message and closes the wizard.
    f.wizard->Present({}, &f.setup);
    f.NextTo(5);
    QTest::mouseClick(f.wizard->btnNext, Qt::LeftButton);
    QCOMPARE(f.messages.shown, QStringList{"You need to have some image files added to the Album list!"});
    QVERIFY(!f.wizard->isVisible());
    // The web folder may already have been made on the folder page, but nothing may be written
    // into it.
    QVERIFY(!QDir(f.dir.filePath("web")).exists() || QDir(f.dir.filePath("web")).isEmpty());
  }

  void closeWhilePublishingStopsAndLeavesOnlyWholeFiles() {
    TWizardFixture f;
    f.setup.Columns = 1;
    f.setup.Rows = 1;
    // Forty 640 x 480 pictures on 1 x 1 cells make forty pages, enough work for Close to arrive
    // mid-run.
    f.wizard->Present(f.Pictures(40, 640, 480), &f.setup);
    f.NextTo(5);
    QTest::mouseClick(f.wizard->btnNext, Qt::LeftButton);
    QVERIFY(f.wizard->Publishing());
    // A screenshot mid-run where the machine allows one; the checks below hold either way.
    (void)QTest::qWaitFor([&] { return f.wizard->ProgressBar1->value() >= 1; }, 20000);
    SaveShot(f.wizard.get(), "web-wizard-publishing.png");
    // Close is asked for while the worker still runs.
    f.wizard->close();
    // The window stays until the entry being written is done, and stays responsive.
    QVERIFY(f.WaitUntilPublished());
    QVERIFY(!f.wizard->isVisible());
    QVERIFY(f.opened.isEmpty());
    const QDir web(f.dir.filePath("web"));
    const QStringList pages = web.entryList({"myphotos_*.html"}, QDir::Files);
    // Fewer than forty pages shows publishing stopped early.
    QVERIFY(pages.size() < 40);
    for (const QString& name : pages) {
      QFile page(web.filePath(name));
      QVERIFY(page.open(QIODevice::ReadOnly));
      // Every page written ends with its closing tag and CRLF, so none was cut off.
      QVERIFY2(page.readAll().endsWith("</html>\r\n"), qPrintable(name));
    }
    // Nothing half-written: every file in the folder is a finished page or picture.
    for (const QString& name : web.entryList(QDir::Files))
      QVERIFY2(name.endsWith(".html") || name.endsWith(".jpg"), qPrintable(name));
  }

  void theAlbumMakerOpensTheWizardOverItsAlbum() {
    QTemporaryDir dir;
    platform::TMemorySettingsStore store;
    platform::TRecordingMessageBoxes messages;
    ui::TToolInputs inputs;
    inputs.Settings = &store;
    inputs.Messages = &messages;
    albums::TfAlbum maker(inputs);
    const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
    test::WriteSolidPicture(a, 20, 10, RGBColor(255, 0, 0));
    test::WriteSolidPicture(b, 20, 10, RGBColor(0, 0, 255));
    maker.AddDroppedFiles({a, b});
    QStringList shownCounts;
    // The hook runs in place of the wizard's own run; the test inspects the shown wizard there. It
    // sets 1 x 1 and closes the wizard, which writes back into the maker's Frame Setup.
    maker.RunWebWizard = [&](TfrmPubWizard& wizard) {
      QVERIFY(wizard.isVisible());
      QCOMPARE(wizard.PageIndex(), 0);
      QCOMPARE(wizard.seColumns->value(), maker.FrameSetup().Columns);
      shownCounts << wizard.lblPageCount->text();
      wizard.seColumns->setValue(1);
      wizard.seRows->setValue(1);
      wizard.close();
    };
    // The command is looked up by its action name, and its text is checked as the menu shows it.
    QAction* command = maker.Command("tbWebAlbum");
    QVERIFY(command);
    QCOMPARE(command->text(), QString("Create Web Photo Album"));
    command->trigger();
    // The wizard's columns and rows are the album's Frame Setup, stored as Frame Setup is.
    QCOMPARE(maker.FrameSetup().Columns, 1);
    QCOMPARE(maker.FrameSetup().Rows, 1);
    // The columns are stored under the same key as Frame Setup's, as text.
    QCOMPARE(store.Read("PACols"), std::optional<QString>("1"));
    command->trigger();  // the same wizard, with the album's values of now
    // The first showing counts two pictures on the maker's original Frame Setup as one page. The
    // second, after 1 x 1 was set, counts two pages.
    QCOMPARE(shownCounts, (QStringList{"1 page", "2 pages"}));
  }
};

QTEST_MAIN(PubWizardTest)
#include "pub_wizard_test.moc"
