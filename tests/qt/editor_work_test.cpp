// The editor's long work on a 24-megapixel photo-sized picture: the Gaussian blur runs on a
// worker while the window keeps painting, the commands that would change the picture are
// off meanwhile, Stop (its button or Escape) leaves the picture byte for byte as it was,
// and the finished blur equals lumora-cli's --effect gaussian-blur of the same file.
#include <QtTest>

#include <QAction>
#include <QFile>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "editor/editor_dialogs.h"
#include "editor/editor_window.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/dialogs/filter_dialog.h"
#include "imaging/processing/picture_job.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "tests/qt/editor_test_support.h"
#include "tests/qt/paint_counter.h"
#include "tests/qt/qt_screenshots.h"
#include "tests/support/cli_run.h"
#include "tests/support/test_files.h"
#include "ui/status_bar.h"

using namespace lumora;
using namespace lumora::editor;

namespace {

// Every dialog answers OK with its values as they are (the blur's default strength 3.0).
// The GIF export is asked for `gifPath` and counts the questions.
class TOkDialogs : public TEditorDialogs {
 public:
  bool Run(QDialog&) override { return true; }
  bool RunFilter(TFilterDialog&, TPixelGraphic&, QWidget*) override { return true; }
  QString AskGifFileName(QWidget*, const QString&) override {
    ++gifAsked;
    return gifPath;
  }
  QString gifPath;
  int gifAsked = 0;
};

// 6000 x 4000 pixels of a busy pattern (no flat runs for the blur to take shortcuts on).
std::unique_ptr<TPixelGraphic> PhotoSized() {
  auto p = std::make_unique<TPixelGraphic>();
  p->Allocate(6000, 4000, 3);
  std::uint32_t state = 12345;
  for (int y = 0; y < p->Height(); ++y) {
    std::uint8_t* row = p->ScanLine(y);
    for (int i = 0; i < 3 * p->Width(); ++i) {
      state = state * 1664525u + 1013904223u;
      row[i] = std::uint8_t((state >> 24) / 2 + (i / 3 + y) % 128);
    }
  }
  return p;
}

// Holds the worker at the first progress report of its work (or the first at `percent` or
// beyond), so the test acts while the work is surely under way, however fast the machine;
// counts the reports after it opens.
// The job keeps the gate's state, so a job that outlives the gate still finds it.
class TWorkGate {
 public:
  explicit TWorkGate(int percent = 0) {
    SetJobProgressProbe([state = state_, percent](int step, int max) {
      if (max > 0 && std::int64_t(step) * 100 < std::int64_t(percent) * max) return;
      state->Pass();
    });
  }
  ~TWorkGate() {
    Open();
    SetJobProgressProbe({});
  }
  // Whether the worker has come to the gate within a minute.
  bool WaitUntilReached() {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::minutes(1), [this] { return state_->reached; });
  }
  void Open() {
    {
      std::lock_guard lock(state_->mutex);
      state_->open = true;
    }
    state_->changed.notify_all();
  }
  int ReportsAfterOpening() {
    std::lock_guard lock(state_->mutex);
    return state_->after;
  }

 private:
  struct TState {
    void Pass() {
      std::unique_lock lock(mutex);
      if (reached) {
        if (open) ++after;
        return;
      }
      reached = true;
      changed.notify_all();
      changed.wait(lock, [this] { return open; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false, open = false;
    int after = 0;
  };
  std::shared_ptr<TState> state_ = std::make_shared<TState>();
};

// The pixel rows, without the padding.
std::vector<std::uint8_t> Rows(const TPixelGraphic& p) {
  std::vector<std::uint8_t> out;
  const size_t n = size_t(p.Width()) * size_t(p.BitCount()) / 8;
  out.reserve(n * size_t(p.Height()));
  for (int y = 0; y < p.Height(); ++y) out.insert(out.end(), p.ScanLine(y), p.ScanLine(y) + n);
  return out;
}

}  // namespace

class EditorWorkTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TTempDir> dir_;
  std::shared_ptr<platform::TRecordingMessageBoxes> messages_;
  std::shared_ptr<TOkDialogs> dialogs_;
  platform::TMemorySettingsStore settings_;
  QString photo_;
  std::vector<std::uint8_t> photoRows_;

  ui::TToolInputs Inputs() {
    ui::TToolInputs in;
    in.Folder = QString::fromStdString(dir_->path().string());
    in.Settings = &settings_;
    in.Messages = messages_.get();
    return in;
  }
  std::unique_ptr<TfrmAcquire> ShownEditor() {
    auto e = std::make_unique<TfrmAcquire>(Inputs());
    if (!test::EditAndWait(*e, photo_)) qFatal("the photo was not loaded");
    e->show();
    if (!QTest::qWaitForWindowExposed(e.get())) qFatal("the editor was not shown");
    return e;
  }
  static QAction* Command(TfrmAcquire& e, const char* name) {
    QAction* a = e.Command(QString::fromLatin1(name));
    if (!a) qFatal("no action %s", name);
    return a;
  }

 private slots:
  void initTestCase() {
    dir_ = std::make_unique<test::TTempDir>();
    photo_ = QString::fromStdString(dir_->file("photo.bmp"));
    const auto photo = PhotoSized();
    photo->SaveToFile(photo_.toStdString());
    photoRows_ = Rows(*photo);
    dialogs_ = std::make_shared<TOkDialogs>();
    SetEditorDialogs(dialogs_);
  }
  void cleanupTestCase() {
    SetEditorDialogs(nullptr);
    dir_.reset();
  }
  void init() { messages_ = std::make_shared<platform::TRecordingMessageBoxes>(); }

  void blurKeepsTheWindowPaintingAndEqualsTheCommandLine() {
    auto e = ShownEditor();
    test::TPaintCounter counter;
    e->Viewer().viewport()->installEventFilter(&counter);
    TWorkGate gate(50);  // the worker waits half-way while the test looks at the window
    Command(*e, "GaussianBlur1")->trigger();
    QVERIFY(gate.WaitUntilReached());
    QVERIFY(e->Working());
    // Meanwhile nothing may replace the picture the worker reads.
    for (const char* name : {"Crop1", "Sharpen1", "N90DegreesCW1", "Undo1", "Open1", "New1", "SaveAs1",
                             "tbRotateLeft", "tbScreenCapture"})
      QVERIFY2(!Command(*e, name)->isEnabled(), name);
    QVERIFY(e->StatusBar().GaugeVisible());
    QVERIFY(e->findChild<QToolButton*>(QStringLiteral("btnStop"))->isVisible());
    // The window answers: what it is asked to paint while the blur runs, it paints.
    int paintsWhileWorking = 0;
    for (int i = 0; i < 3; ++i) {
      counter.paints = 0;
      e->Viewer().viewport()->update();
      QTest::qWait(30);
      QVERIFY(e->Working());
      paintsWhileWorking += counter.paints;
    }
    QVERIFY2(paintsWhileWorking >= 2, qPrintable(QString::number(paintsWhileWorking)));
    gate.Open();
    e->WaitForWork();
    QVERIFY2(messages_->shown.isEmpty(), qPrintable(messages_->shown.join('\n')));
    QCOMPARE(e->Command("Undo1")->text(), QStringLiteral("Undo Gaussian Blur"));
    QVERIFY(Command(*e, "Crop1")->isEnabled());
    QVERIFY(!e->StatusBar().GaugeVisible());

    const QString cliOut = QString::fromStdString(dir_->file("cli.bmp"));
    const test::TCliResult cli = test::RunCli(
        {"convert", photo_.toStdString(), cliOut.toStdString(), "--effect", "gaussian-blur:sigma=3"});
    QVERIFY2(cli.status == 0, cli.err.c_str());
    TPixelGraphic expected;
    expected.LoadFromFile(cliOut.toStdString());
    QVERIFY(Rows(*e->Viewer().PeekPixelGraphic()) == Rows(expected));
    // Undo gives the photo back, byte for byte.
    Command(*e, "Undo1")->trigger();
    QVERIFY(Rows(*e->Viewer().PeekPixelGraphic()) == photoRows_);
  }

  void stopLeavesThePictureAsItWas_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("how");
    QTest::newRow("blur, Stop button") << "GaussianBlur1" << "btnStop";
    QTest::newRow("blur, Escape") << "GaussianBlur1" << "EndSelection";
    QTest::newRow("sharpen") << "Sharpen1" << "EndSelection";
    QTest::newRow("swirl") << "Swirl1" << "btnStop";
  }
  void stopLeavesThePictureAsItWas() {
    QFETCH(QString, command);
    QFETCH(QString, how);
    auto e = ShownEditor();
    TWorkGate gate;  // made after the editor: opened before the editor waits for its work
    Command(*e, command.toLatin1().constData())->trigger();
    QVERIFY(gate.WaitUntilReached());
    QVERIFY(e->Working());
    if (how == QLatin1String("btnStop"))
      e->findChild<QToolButton*>(how)->click();
    else
      e->Command(how)->trigger();
    gate.Open();
    e->WaitForWork();
    // The work stopped at its next report, not at its end (these report 50 times or more).
    QVERIFY2(gate.ReportsAfterOpening() <= 2, qPrintable(QString::number(gate.ReportsAfterOpening())));
    QVERIFY(messages_->shown.isEmpty());
    QVERIFY(Rows(*e->Viewer().PeekPixelGraphic()) == photoRows_);
    QVERIFY(!e->Command("Undo1")->isEnabled());
    QCOMPARE(e->Command("Undo1")->text(), QStringLiteral("Undo"));
    QVERIFY(!e->Modified());
    QVERIFY(!e->findChild<QToolButton*>(QStringLiteral("btnStop"))->isVisible());
    QVERIFY(Command(*e, command.toLatin1().constData())->isEnabled());
  }

  // The GIF export's colour reduction runs on the worker too; the file is asked for once it
  // is ready, Stop asks nothing, and the picture itself never changes.
  void gifExportReducesOnTheWorker() {
    auto e = ShownEditor();
    dialogs_->gifAsked = 0;
    dialogs_->gifPath = QString::fromStdString(dir_->file("photo.gif"));
    {
      TWorkGate gate;
      Command(*e, "ExportasGif89a1")->trigger();
      QVERIFY(gate.WaitUntilReached());
      QVERIFY(e->Working());
      QVERIFY(e->StatusBar().GaugeVisible());
      QVERIFY(!Command(*e, "Sharpen1")->isEnabled());
      QVERIFY(e->ConfirmDiscard());  // nothing would be lost: no question
      QVERIFY(messages_->asked.isEmpty());
      e->Command(QStringLiteral("EndSelection"))->trigger();
      gate.Open();
      e->WaitForWork();
    }
    QCOMPARE(dialogs_->gifAsked, 0);
    QVERIFY(!QFile::exists(dialogs_->gifPath));
    QVERIFY(!e->StatusBar().GaugeVisible());

    Command(*e, "ExportasGif89a1")->trigger();
    e->WaitForWork();
    QCOMPARE(dialogs_->gifAsked, 1);
    QCOMPARE(messages_->shown,
             QStringList(2, QStringLiteral("GIF images can only have 256 colors. I will optimize the colors...")));
    TPixelGraphic gif;
    gif.LoadFromFile(dialogs_->gifPath.toStdString());
    QCOMPARE(gif.Width(), 6000);
    QCOMPARE(gif.BitCount(), 8);
    QVERIFY(Rows(*e->Viewer().PeekPixelGraphic()) == photoRows_);
    QVERIFY(!e->Modified());
    QVERIFY(!e->Command("Undo1")->isEnabled());
  }

  // Under a display: the editor with the gauge and Stop while a blur is under way.
  void screenshots() {
    if (qEnvironmentVariable("LUMORA_SCREENSHOT_DIR").isEmpty()) QSKIP("LUMORA_SCREENSHOT_DIR is not set");
    auto e = ShownEditor();
    e->resize(900, 640);
    TWorkGate gate(40);
    Command(*e, "GaussianBlur1")->trigger();
    QVERIFY(gate.WaitUntilReached());
    test::CaptureScreen(QStringLiteral("editor-blur-working.png"));
    e->StopWork();
    gate.Open();
    e->WaitForWork();
    test::CaptureScreen(QStringLiteral("editor-blur-stopped.png"));
  }

  // "Edit with Lumora" and a drop read a big file on the worker: the editor shows at once
  // with the gauge and Stop and keeps painting, the picture it held stays until the file
  // is read, and the answer comes once it is.
  void aBigFileIsReadOnTheWorker() {
    TfrmAcquire e(Inputs());
    test::TPaintCounter counter;
    e.Viewer().viewport()->installEventFilter(&counter);
    QList<bool> edited;
    {
      TWorkGate gate;
      e.EditFile(photo_, [&edited](bool ok) { edited << ok; });
      QVERIFY(gate.WaitUntilReached());
      QVERIFY(e.Working());
      QVERIFY(e.isVisible());
      QVERIFY(e.StatusBar().GaugeVisible());
      QVERIFY(e.findChild<QToolButton*>(QStringLiteral("btnStop"))->isVisible());
      QVERIFY(e.Viewer().IsEmpty());
      QVERIFY(edited.isEmpty());
      test::CaptureScreen(QStringLiteral("editview-editor-loading.png"));
      counter.paints = 0;
      e.Viewer().viewport()->update();
      QTRY_VERIFY(counter.paints > 0);
      gate.Open();
      e.WaitForWork();
    }
    QCOMPARE(edited, QList<bool>{true});
    QCOMPARE(e.SaveFileName(), photo_);
    QVERIFY(Rows(*e.Viewer().PeekPixelGraphic()) == photoRows_);

    const QString small = QString::fromStdString(dir_->file("held.bmp"));
    TPixelGraphic p;
    p.Allocate(12, 9, 3);
    p.SaveToFile(small.toStdString());
    QVERIFY(test::EditAndWait(e, small));
    {
      TWorkGate gate;
      e.DropFile(photo_);
      QVERIFY(gate.WaitUntilReached());
      QVERIFY(e.Working());
      QCOMPARE(e.Viewer().ImageWidth(), 12);
      gate.Open();
      e.WaitForWork();
    }
    QCOMPARE(e.Viewer().ImageWidth(), 6000);
    QCOMPARE(e.SaveFileName(), photo_);
    QVERIFY(messages_->shown.isEmpty());
  }

  // A big file that fails half-way: the picture held stays, the caller is told once, and
  // an editor that was hidden before hides again.
  void aBigFileThatFailsLeavesThePicture() {
    const QString cut = QString::fromStdString(dir_->file("cut.png"));
    {
      TPixelGraphic photo;
      photo.LoadFromFile(photo_.toStdString());
      const QString whole = QString::fromStdString(dir_->file("whole.png"));
      photo.SaveToFile(whole.toStdString());
      QFile in(whole), out(cut);
      QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
      out.write(in.read(in.size() / 2));
    }
    TfrmAcquire e(Inputs());
    const QString small = QString::fromStdString(dir_->file("held.bmp"));
    TPixelGraphic p;
    p.Allocate(12, 9, 3);
    p.SaveToFile(small.toStdString());
    QVERIFY(test::EditAndWait(e, small));
    e.hide();
    QList<bool> edited;
    {
      TWorkGate gate;
      e.EditFile(cut, [&edited](bool ok) { edited << ok; });
      QVERIFY(gate.WaitUntilReached());
      QVERIFY(e.isVisible());  // showing how far it has got
      gate.Open();
      e.WaitForWork();
    }
    QCOMPARE(edited, QList<bool>{false});
    QVERIFY(!e.isVisible());
    QCOMPARE(e.Viewer().ImageWidth(), 12);
    QCOMPARE(e.SaveFileName(), small);
    QVERIFY(messages_->shown.isEmpty());  // the caller says it
  }

  void aFileToEditStopsTheWork() {
    auto e = ShownEditor();
    const QString small = QString::fromStdString(dir_->file("small.bmp"));
    TPixelGraphic p;
    p.Allocate(12, 9, 3);
    p.SaveToFile(small.toStdString());
    TWorkGate gate;
    Command(*e, "GaussianBlur1")->trigger();
    QVERIFY(gate.WaitUntilReached());
    QVERIFY(e->Working());
    // A drop while working is refused; "Edit with Lumora..." from the main window asks,
    // then stops the work and loads the file.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(small)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(e->Viewer().viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    // The running blur is a change: the question comes first.
    messages_->answer = false;
    QList<bool> edited;
    e->EditFile(small, [&edited](bool ok) { edited << ok; });
    QCOMPARE(edited, QList<bool>{true});
    QVERIFY(e->Working());
    // No events run from here on, so the work is still the window's when the file comes.
    gate.Open();
    messages_->answer = true;
    QVERIFY(test::EditAndWait(*e, small));
    QCOMPARE(messages_->asked.size(), 2);
    QCOMPARE(messages_->asked.first(), QStringLiteral("Discard the changes to photo.bmp?"));
    QVERIFY(!e->Working());
    QCOMPARE(e->Viewer().ImageWidth(), 12);
    QVERIFY(!e->Command("Undo1")->isEnabled());
  }
};

QTEST_MAIN(EditorWorkTest)
#include "editor_work_test.moc"
