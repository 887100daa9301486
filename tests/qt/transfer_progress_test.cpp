// A long copy of the file manager: it runs on a worker while the windows repaint, shows a
// progress window with a byte bar, and Stop ends it leaving no partial file. The file is a
// 2 GB sparse file in /dev/shm, so it is made at once. Runs on the offscreen platform and
// again on a virtual X server (e2e.transfer_progress), where it also saves a screenshot
// when LUMORA_SHOT_DIR names a folder.
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "browser/file_manager.h"
#include "browser/transfer_job.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "ui/file_list_view.h"

using namespace lumora;
using namespace lumora::browser;

namespace {

struct TFolderBrowser : ui::TBrowserLink {
  QString folder;
  void ShowFileInBrowser(const QString&) override {}
  void RelistFolder() override {}
  QString ShownFolder() const override { return folder; }
};

// Counts the paint events that reach the widgets of one window, found by its object name
// (the progress window does not exist yet when counting starts), and the values its
// progress bar showed when painted.
class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QString windowName) : windowName_(std::move(windowName)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && counting) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget->window()->objectName() == windowName_) {
        ++paints;
        if (auto* bar = qobject_cast<QProgressBar*>(widget)) barValuesShown.insert(bar->value());
      }
    }
    return false;
  }
  bool counting = false;
  int paints = 0;
  QSet<int> barValuesShown;

 private:
  QString windowName_;
};

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

class TransferProgressTest : public QObject {
  Q_OBJECT

 private slots:
  void longCopyRepaintsAndStopLeavesNoPartialFile_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Stop button") << false;
    QTest::newRow("Escape") << true;
  }

  void longCopyRepaintsAndStopLeavesNoPartialFile() {
    QFETCH(bool, escape);
    QTemporaryDir from(QStringLiteral("/dev/shm/lumora-transfer-XXXXXX"));
    QTemporaryDir to(QStringLiteral("/dev/shm/lumora-transfer-XXXXXX"));
    if (!from.isValid() || !to.isValid()) QSKIP("no /dev/shm here for a quickly made 2 GB file");
    constexpr qint64 kSize = 2'000'000'000;
    {
      QFile big(from.path() + "/big.jpg");
      QVERIFY(big.open(QIODevice::WriteOnly));
      QVERIFY(big.resize(kSize));
    }
    platform::TRecordingMessageBoxes messages;
    platform::TMemorySettingsStore settings;
    settings.Write("SourceDir", from.path());
    TFolderBrowser browser;
    browser.folder = to.path();
    ui::TToolInputs inputs;
    inputs.Messages = &messages;
    inputs.Settings = &settings;
    inputs.Browser = &browser;
    TfSelectFiles window(inputs);
    window.Present(inputs);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.SLV4->SelectOnly(window.SLV4->FindName("big.jpg"));

    // Something asks the window to repaint every 50 ms, as uncovering it would.
    TPaintCounter managerPaints(window.objectName());
    TPaintCounter progressPaints(QStringLiteral("TransferProgress"));
    qApp->installEventFilter(&managerPaints);
    qApp->installEventFilter(&progressPaints);
    QTimer nudge;
    QObject::connect(&nudge, &QTimer::timeout, &window, [&] { window.update(); });
    nudge.start(50);

    QSignalSpy ended(&window, &TfSelectFiles::TransferEnded);
    QElapsedTimer clock;
    clock.start();
    managerPaints.counting = progressPaints.counting = true;
    window.Transfer(TfSelectFiles::kCopy);
    const qint64 returnedAfter = clock.elapsed();
    const QPointer<TTransferJob> job = window.findChild<TTransferJob*>();
    QVERIFY2(job, "the copy runs on after Transfer returns");
    QTRY_VERIFY_WITH_TIMEOUT((job->ProgressWindow() && job->ProgressWindow()->isVisible()) || !ended.isEmpty(), 5000);
    if (!ended.isEmpty()) QSKIP("this machine copied 2 GB before the progress window was due");
    QCOMPARE(job->ProgressWindow()->windowTitle(), QString("Copying files"));
    // Run until a tenth is copied and the window has shown the bar at two values; how soon
    // that is depends on the machine's load, so it is waited for, not timed.
    QTRY_VERIFY_WITH_TIMEOUT(
        (job->Bar()->value() >= 100 && clock.elapsed() > 500 && progressPaints.barValuesShown.size() >= 2) ||
            !ended.isEmpty(),
        120000);
    if (!ended.isEmpty()) {
      QVERIFY2(progressPaints.barValuesShown.size() >= 2, "the progress bar was not repainted as the copy went on");
      QSKIP("this machine copied 2 GB before Stop could be pressed");
    }
    if (const QByteArray shots = qgetenv("LUMORA_SHOT_DIR");
        !escape && !shots.isEmpty() && QGuiApplication::platformName() == "xcb")
      QGuiApplication::primaryScreen()->grabWindow(0).save(QFile::decodeName(shots) + "/files-copy-progress.png");
    const int barAtStop = job->Bar()->value();
    const qint64 stoppedAt = clock.elapsed();
    if (escape) QTest::keyClick(job->ProgressWindow(), Qt::Key_Escape);
    else QTest::mouseClick(job->StopButton(), Qt::LeftButton);
    QVERIFY(ended.wait(10000));
    const qint64 stopToEnd = clock.elapsed() - stoppedAt;
    managerPaints.counting = progressPaints.counting = false;
    qInfo(
        "Transfer returned after %lld ms; Stop at %lld ms with the bar at %d/1000; ended %lld ms after Stop; "
        "%d paints of the file manager and %d of the progress window during the copy, its bar at %lld values",
        returnedAfter, stoppedAt, barAtStop, stopToEnd, managerPaints.paints, progressPaints.paints,
        qint64(progressPaints.barValuesShown.size()));
    QVERIFY(managerPaints.paints >= 3);
    QCOMPARE(Entries(to.path()), QStringList{});  // no copy, no temporary file
    QCOMPARE(QFileInfo(from.path() + "/big.jpg").size(), kSize);
    QVERIFY(messages.shown.isEmpty());  // a stopped file is no failure
    QTRY_VERIFY(!job);                  // the job is gone with its progress window
  }
};

QTEST_MAIN(TransferProgressTest)
#include "transfer_progress_test.moc"
