// The editor's Select... and Acquire... against SANE's `test` back end, started by this
// test in a private HOME with a SANE configuration folder naming only that back end: the
// scan dialog is driven as a user would, the picture in the editor must equal what
// scanimage makes of the same settings, Cancel and Stop leave the editor as it was, and
// without libsane the commands stay off. Skipped with a clear line where the back end is
// missing.
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "editor/editor_scan.h"
#include "editor/editor_window.h"
#include "editor/scan_dialog.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/scanner/sane_scanner.h"
#include "platform/settings.h"
#include "tests/qt/qt_screenshots.h"
#include "tests/support/pnm_compare.h"
#include "tests/support/test_files.h"

using namespace lumora;
using namespace lumora::editor;

// The tests that scan skip, with the reason, where the back end cannot start.
#define REQUIRE_BACKEND() \
  if (!skip_.isEmpty()) QSKIP(qPrintable(skip_))

namespace {

// Steps run in turn from the event loop (modal dialogs run their own), each until it
// answers true; one step never runs inside itself. After a minute every modal window is
// closed, so a missing dialog fails the test instead of hanging it.
class TScript : public QObject {
 public:
  // Ticks every 20 ms from whichever event loop is running, including the loop of a modal dialog
  // that a triggered command opens, so the steps can drive that dialog while the command has not
  // yet returned.
  explicit TScript(std::vector<std::function<bool()>> steps) : steps_(std::move(steps)) {
    start_ = std::chrono::steady_clock::now();
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    timer_.start(20);
  }
  // True once every step has answered true; with no steps at all it is true from the start.
  bool Finished() const { return next_ == steps_.size(); }
  bool TimedOut() const { return timedOut_; }

 private:
  // busy_ blocks re-entry: a step that clicks a button can start a nested event loop in which the
  // timer keeps firing, and without the guard the same step would run again inside itself.
  void Tick() {
    if (busy_ || Finished()) return;
    // After the minute, no more steps run and next_ stays where it was, so Finished() stays false;
    // each later tick closes whatever modal window is active, which lets the blocked Trigger
    // return.
    if (std::chrono::steady_clock::now() - start_ > std::chrono::seconds(60)) {
      timedOut_ = true;
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      return;
    }
    busy_ = true;
    // A step that answers false, such as one whose dialog is not shown yet, is tried again on the
    // next tick.
    if (steps_[next_]()) ++next_;
    busy_ = false;
  }
  std::vector<std::function<bool()>> steps_;
  std::size_t next_ = 0;
  bool busy_ = false, timedOut_ = false;
  std::chrono::steady_clock::time_point start_;
  QTimer timer_;
};

// Finds a visible top-level window by object name and type, or returns nullptr so a step can keep
// waiting for it.
template <class W>
W* Shown(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(name))
      if (auto* typed = qobject_cast<W*>(w)) return typed;
  return nullptr;
}

// Sets the dialog's settings through its own fields.
void Choose(TfrmScan& dialog, const QString& option, const QString& value) {
  // Each option has a field named "opt-" plus the option, for example "opt-mode". A missing field
  // casts to neither type and ends in the QFAIL.
  QWidget* field = dialog.findChild<QWidget*>(QStringLiteral("opt-") + option);
  if (auto* combo = qobject_cast<QComboBox*>(field)) {
    const int index = combo->findText(value);
    // QVERIFY2 and QFAIL record the failure and return from this helper only, so the step goes on
    // after it.
    QVERIFY2(index >= 0, qPrintable(option + " has no " + value));
    combo->setCurrentIndex(index);
  } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(field)) {
    // Spin boxes take the text as a number, so "300" becomes 300.0.
    spin->setValue(value.toDouble());
  } else {
    QFAIL(qPrintable("no field for " + option));
  }
}

void Click(QWidget& dialog, const char* button) {
  auto* b = dialog.findChild<QPushButton*>(QLatin1String(button));
  QVERIFY2(b, button);
  b->click();
}

// Gives the size, then each pixel's RGB in hex, row by row. For example, a 7 x 5 picture gives
// "7x5:" followed by 35 entries. Equal strings mean the same size and the same colours; a null
// picture gives "none".
QByteArray Fingerprint(const TPixelGraphic* p) {
  if (!p) return "none";
  QByteArray out = QByteArray::number(p->Width()) + "x" + QByteArray::number(p->Height()) + ":";
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x) out += QByteArray::number(p->GetRGBPixel(x, y), 16) + ",";
  return out;
}

}  // namespace

class EditorScanTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TTempDir> home_;
  // This is the SANE configuration folder that holds dll.conf and test.conf; SANE_CONFIG_DIR
  // points libsane at it.
  std::string config_;
  // Records what was shown and asked. It is shared so it can be installed globally through
  // SetMessageBoxes and also passed to each editor.
  std::shared_ptr<platform::TRecordingMessageBoxes> messages_ = std::make_shared<platform::TRecordingMessageBoxes>();
  platform::TMemorySettingsStore settings_;
  // Empty when the back end started; otherwise it holds the reason that REQUIRE_BACKEND skips
  // with.
  QString skip_;

  // The back end's settings for the next sessions (it reads them when libsane starts).
  void Configure(bool threePass, int readDelayMicroseconds = 0) {
    // Opening the stream truncates the file, so each call replaces the whole configuration.
    std::ofstream conf(config_ + "/test.conf");
    // Two devices make both test:0 and test:1 exist for the source chooser. The read limit and
    // delay are on only when a delay is given; when it is off, 1000 is written as the duration.
    conf << "number_of_devices 2\nmode Gray\ndepth 8\nresolution 50.0\n"
         << "test-picture \"Color pattern\"\n"
         << "three-pass " << (threePass ? "true" : "false") << "\n"
         << "read-limit " << (readDelayMicroseconds ? "true" : "false") << "\nread-limit-size 16384\n"
         << "read-delay " << (readDelayMicroseconds ? "true" : "false") << "\n"
         << "read-delay-duration " << (readDelayMicroseconds ? readDelayMicroseconds : 1000) << "\n";
  }

  // Builds an editor on the private home folder, with the in-memory settings and the recording
  // message boxes, and shows it.
  std::unique_ptr<TfrmAcquire> Editor() {
    ui::TToolInputs in;
    in.Folder = QString::fromStdString(home_->path().string());
    in.Settings = &settings_;
    in.Messages = messages_.get();
    auto e = std::make_unique<TfrmAcquire>(in);
    e->show();
    return e;
  }

  // Runs the command synchronously: when it opens a modal dialog, the call returns only after that
  // dialog closes, so the script's results are checked after this returns. A disabled command
  // fails here instead of being triggered.
  static void Trigger(TfrmAcquire& e, const char* name) {
    QAction* a = e.Command(QString::fromLatin1(name));
    QVERIFY(a);
    QVERIFY2(a->isEnabled(), name);
    a->trigger();
  }

 private slots:
  // The environment is set before libsane is first probed, so libsane and anything writing to the
  // user folders stay inside the temporary home.
  void initTestCase() {
    home_ = std::make_unique<test::TTempDir>();
    const std::string home = home_->path().string();
    for (const char* dir : {"config", "data", "cache", "sane", "tmp"})
      std::filesystem::create_directories(home + "/" + dir);
    // Temporary files go inside the test home, so acquireMatchesScanimage can check that the scan
    // left none behind.
    qputenv("TMPDIR", QByteArray::fromStdString(home + "/tmp"));
    qputenv("HOME", QByteArray::fromStdString(home));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home + "/config"));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home + "/data"));
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(home + "/cache"));
    config_ = home + "/sane";
    // dll.conf lists only the test back end, so no real scanner is ever enumerated.
    test::WriteFileBytes(config_ + "/dll.conf", {'t', 'e', 's', 't', '\n'});
    Configure(false);
    qputenv("SANE_CONFIG_DIR", QByteArray::fromStdString(config_));
    platform::SetMessageBoxes(messages_);
    // Without the library, every scanning test skips, while withoutLibsaneTheCommandsAreOff still
    // runs.
    if (!SaneLibraryPresent()) {
      skip_ = QStringLiteral("libsane (libsane1) is not installed");
      return;
    }
    TSaneScanner scanner;
    std::vector<TScanDeviceInfo> devices;
    // The library loads but lists no device when the test back end is absent.
    if (!scanner.Available() || scanner.ListDevices(devices) != TScanStatus::Good || devices.empty())
      skip_ = QStringLiteral("SANE's test back end is not installed (no devices listed)");
  }

  // Undoes what earlier tests changed: the read delay, the three-pass mode, the chosen device and
  // the recorded messages.
  void init() {
    messages_->shown.clear();
    messages_->asked.clear();
    Configure(false);
    platform::WriteSetting(QStringLiteral("ScanDevice"), QStringLiteral("test:0"));
  }

  // The expected bit count follows from mode and depth: Gray at 8 bits gives 8, Color at 8 bits
  // gives 24, and depth 1 gives 1.
  void acquireMatchesScanimage_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("depth");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<bool>("threePass");
    QTest::addColumn<int>("bitCount");
    QTest::newRow("grey 50 dpi") << "Gray"
                                 << "8"
                                 << "50" << false << 8;
    QTest::newRow("grey 75 dpi") << "Gray"
                                 << "8"
                                 << "75" << false << 8;
    QTest::newRow("colour") << "Color"
                            << "8"
                            << "50" << false << 24;
    QTest::newRow("colour three-pass") << "Color"
                                       << "8"
                                       << "40" << true << 24;
    QTest::newRow("lineart") << "Gray"
                             << "1"
                             << "50" << false << 1;
  }

  void acquireMatchesScanimage() {
    REQUIRE_BACKEND();
    QFETCH(QString, mode);
    QFETCH(QString, depth);
    QFETCH(QString, resolution);
    QFETCH(bool, threePass);
    QFETCH(int, bitCount);
    // The reference picture comes from scanimage, so without it this test cannot compare.
    if (QStandardPaths::findExecutable(QStringLiteral("scanimage")).isEmpty())
      QSKIP("scanimage (sane-utils) is not installed");
    Configure(threePass);
    auto editor = Editor();
    // A single step waits for the scan dialog, sets the three options through its fields and
    // presses Scan.
    TScript script({[&] {
      TfrmScan* dialog = Shown<TfrmScan>("frmScan");
      if (!dialog) return false;
      Choose(*dialog, QStringLiteral("mode"), mode);
      Choose(*dialog, QStringLiteral("depth"), depth);
      Choose(*dialog, QStringLiteral("resolution"), resolution);
      Click(*dialog, "btnScan");
      return true;
    }});
    Trigger(*editor, "Acquire1");
    QVERIFY(!script.TimedOut());
    QVERIFY(script.Finished());
    QCOMPARE(messages_->shown, QStringList());
    const TPixelGraphic* picture = editor->Viewer().PeekPixelGraphic();
    QVERIFY(picture);
    QCOMPARE(picture->BitCount(), bitCount);
    QVERIFY(editor->Modified());
    QVERIFY(editor->SaveFileName().isEmpty());
    QVERIFY(editor->isEnabled());
    // The scan went through a temporary BMP file, gone once it was loaded.
    QCOMPARE(QDir(QString::fromStdString(home_->path().string() + "/tmp")).entryList(QDir::Files), QStringList());

    // The child process inherits this process's environment, so scanimage reads the same test.conf
    // and device.
    QProcess scanimage;
    scanimage.start(QStringLiteral("scanimage"),
                    {"-d", "test:0", "--format=pnm", "--mode", mode, "--depth", depth, "--resolution", resolution});
    QVERIFY(scanimage.waitForFinished(60000));
    test::TPnm pnm;
    QVERIFY(test::ParsePnm(scanimage.readAllStandardOutput().toStdString(), pnm));
    QCOMPARE(picture->Width(), pnm.Width);
    QCOMPARE(picture->Height(), pnm.Height);
    // Zero means every pixel of the editor's picture matches the PNM from scanimage.
    QCOMPARE(test::PnmDifferences(*picture, pnm), 0);
    if (QTest::currentDataTag() == QLatin1String("colour")) test::CaptureScreen(QStringLiteral("scan-editor.png"));
  }

  void previewShowsInTheDialogAndCancelKeepsThePicture() {
    REQUIRE_BACKEND();
    auto editor = Editor();
    auto before = std::make_unique<TPixelGraphic>();
    before->Allocate(7, 5, 3);
    editor->Viewer().TakePixelGraphic(std::move(before));
    // The picture placed before is kept as a fingerprint, so Cancel can be shown to have left it
    // untouched.
    const QByteArray shown = Fingerprint(editor->Viewer().PeekPixelGraphic());
    QString source;
    bool previewed = false;
    TScript script({[&] {
      TfrmScan* dialog = Shown<TfrmScan>("frmScan");
      if (!dialog) return false;
      source = dialog->findChild<QLabel*>(QStringLiteral("lblSource"))->text();
      Choose(*dialog, QStringLiteral("mode"), QStringLiteral("Color"));
      Click(*dialog, "btnPreview");
      // The check comes right after the click, so the preview must already be in the dialog by the
      // time the click returns.
      previewed = !dialog->PreviewPicture().isNull();
      test::CaptureScreen(QStringLiteral("scan-dialog.png"));
      Click(*dialog, "btnCancel");
      return true;
    }});
    Trigger(*editor, "Acquire1");
    QVERIFY(script.Finished());
    QVERIFY(previewed);
    QCOMPARE(source, QStringLiteral("test:0"));
    QCOMPARE(Fingerprint(editor->Viewer().PeekPixelGraphic()), shown);
    QCOMPARE(messages_->shown, QStringList());
    QVERIFY(editor->isEnabled());
  }

  void stopDuringTheScanKeepsThePicture() {
    REQUIRE_BACKEND();
    // 20000 microseconds per read, with reads limited to 16384 bytes, makes the scan slow enough
    // to stop part-way.
    Configure(false, 20000);  // 20 ms a read: the scan lasts long enough to be stopped
    auto editor = Editor();
    auto before = std::make_unique<TPixelGraphic>();
    before->Allocate(9, 4, 3);
    editor->Viewer().TakePixelGraphic(std::move(before));
    const QByteArray shown = Fingerprint(editor->Viewer().PeekPixelGraphic());
    bool repaintedWhileScanning = false;
    QString stopCaption;
    TScript script({[&] {
                      TfrmScan* dialog = Shown<TfrmScan>("frmScan");
                      if (!dialog) return false;
                      Choose(*dialog, QStringLiteral("mode"), QStringLiteral("Color"));
                      // Colour at 300 dpi makes the scan long enough to be stopped under the read
                      // delay.
                      Choose(*dialog, QStringLiteral("resolution"), QStringLiteral("300"));
                      Click(*dialog, "btnScan");
                      return true;
                    },
                    [&] {
                      QProgressDialog* progress = Shown<QProgressDialog>("ScanProgress");
                      // The step waits until the progress dialog reports at least 1, so Stop lands
                      // after the scan has begun.
                      if (!progress || progress->value() < 1) return false;
                      repaintedWhileScanning = true;  // this step ran: the event loop is alive
                      // The first push button in the progress dialog is taken as its Stop button,
                      // and its caption is checked afterwards.
                      auto* stop = progress->findChild<QPushButton*>();
                      if (!stop) return false;
                      stopCaption = stop->text();
                      stop->click();
                      return true;
                    }});
    Trigger(*editor, "Acquire1");
    QVERIFY(script.Finished());
    QVERIFY(repaintedWhileScanning);
    QCOMPARE(stopCaption, QStringLiteral("Stop"));
    QCOMPARE(Fingerprint(editor->Viewer().PeekPixelGraphic()), shown);
    QCOMPARE(messages_->shown, QStringList());
    QVERIFY(!editor->Modified());
  }

  void selectKeepsTheChosenSource() {
    REQUIRE_BACKEND();
    auto editor = Editor();
    TScript script({[&] {
      auto* dialog = Shown<QInputDialog>("SelectSource");
      if (!dialog) return false;
      const QStringList items = dialog->comboBoxItems();
      // The chooser's items are searched for the one that contains "test:1"; until it is listed,
      // the step retries.
      const auto it = std::find_if(items.begin(), items.end(), [](const QString& s) { return s.contains("test:1"); });
      if (it == items.end()) return false;
      dialog->setTextValue(*it);
      test::CaptureScreen(QStringLiteral("scan-chooser.png"));
      dialog->accept();
      return true;
    }});
    Trigger(*editor, "Select1");
    QVERIFY(script.Finished());
    // Accepting the chooser stores the chosen device under ScanDevice.
    QCOMPARE(platform::ReadSetting(QStringLiteral("ScanDevice"), QString()), QStringLiteral("test:1"));
    QString source;
    // A second script opens Acquire and reads the source label, which must now name the chosen
    // device.
    TScript acquire({[&] {
      TfrmScan* dialog = Shown<TfrmScan>("frmScan");
      if (!dialog) return false;
      source = dialog->findChild<QLabel*>(QStringLiteral("lblSource"))->text();
      Click(*dialog, "btnCancel");
      return true;
    }});
    Trigger(*editor, "Acquire1");
    QCOMPARE(source, QStringLiteral("test:1"));
  }

  void unsavedScanIsAskedAboutBeforeTheNext() {
    REQUIRE_BACKEND();
    auto editor = Editor();
    auto scanOnce = [&] {
      TScript script({[&] {
        TfrmScan* dialog = Shown<TfrmScan>("frmScan");
        if (!dialog) return false;
        Click(*dialog, "btnScan");
        return true;
      }});
      Trigger(*editor, "Acquire1");
      return script.Finished();
    };
    // The first scan leaves an unsaved picture, which makes the next Acquire ask first.
    QVERIFY(scanOnce());
    QVERIFY(editor->Modified());
    messages_->answer = false;  // keep the scanned picture
    // No script runs for this Acquire, so it relies on the "No" keeping the scan dialog from
    // opening.
    Trigger(*editor, "Acquire1");
    // The answer is put back because messages_ lives across tests and init does not reset it.
    messages_->answer = true;
    QCOMPARE(messages_->asked.size(), 1);
    QVERIFY(!Shown<TfrmScan>("frmScan"));
  }

  void withoutLibsaneTheCommandsAreOff() {
    // A path that cannot load makes the scanner library absent for editors built afterwards.
    SetScannerLibraryForTest("/nonexistent/libsane-missing.so.1");
    auto editor = Editor();
    QVERIFY(!editor->Command(QStringLiteral("Select1"))->isEnabled());
    QVERIFY(!editor->Command(QStringLiteral("Acquire1"))->isEnabled());
    // Setting the path back to empty is followed by a new editor, which must show Acquire enabled
    // again.
    SetScannerLibraryForTest("");
    auto again = Editor();
    QVERIFY(again->Command(QStringLiteral("Acquire1"))->isEnabled());
  }
};

QTEST_MAIN(EditorScanTest)
#include "editor_scan_test.moc"
