// What a real drag source hears from the main window: a QDrag from another window offers
// Copy and Move and proposes Move; the main window refuses a file whose name it has (the
// source must not hear "Move", or a source that deletes its originals after a move would
// lose the only copy) and copies a new one (the source hears "Copy"). Needs a window
// system with drag and drop: it skips on the offscreen platform and runs under xvfb-run
// as e2e.drag_source.
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "browser/main_window.h"
#include "browser/transfer_job.h"
#include "platform/message_box.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "qt_test_support.h"
#include "ui/file_list_view.h"

using namespace lumora;
using namespace lumora::browser;

namespace {

// Moves the pointer to `target` in steps and releases the button there, the way a user
// finishes a drag; the drag's own loop takes these events.
void FinishDragAt(QWidget* source, QPoint target) {
  QWindow* window = source->window()->windowHandle();
  for (int step = 1; step <= 4; ++step) {
    QTimer::singleShot(100 * step, [window, target, step] {
      const QPoint at = target + QPoint(step, 0);
      QCursor::setPos(at);
      QMouseEvent move(QEvent::MouseMove, window->mapFromGlobal(at), at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(window, &move);
    });
  }
  QTimer::singleShot(600, [window, target] {
    const QPoint at = target + QPoint(4, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, window->mapFromGlobal(at), at, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
  });
}

}  // namespace

class DragSourceTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_;

 private slots:
  void refusedDragIsNeverToldMove() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      QSKIP("a real drag needs an X server; this runs under xvfb-run as e2e.drag_source");
    const QString pics = root_.path() + "/pics", outside = root_.path() + "/outside";
    for (const char* name : {"a.jpg", "b.jpg"}) QVERIFY(test::MakeFile(pics + "/" + name, 100));
    QVERIFY(test::MakeFile(outside + "/a.jpg", 50));  // a.jpg is in the folder already
    QVERIFY(test::MakeFile(outside + "/new.jpg", 50));
    platform::SetSettingsStore(std::make_shared<platform::TMemorySettingsStore>());
    auto messages = std::make_shared<platform::TRecordingMessageBoxes>();
    platform::SetMessageBoxes(messages);
    platform::SetScreenInfo(std::make_shared<platform::TFixedScreenInfo>(24, QList<QRect>{QRect(0, 0, 1280, 1024)}));

    TForm1 form(QStringList{pics + "/b.jpg"});
    form.setGeometry(0, 0, 800, 600);
    form.show();
    QWidget source;
    source.setWindowTitle("drag source");
    source.setGeometry(900, 100, 200, 200);
    source.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(QTest::qWaitForWindowExposed(&source));
    QCOMPARE(form.SLV1->ListedFolder(), pics);

    struct Row {
      const char* name;
      Qt::DropAction heard;
    };
    const Row rows[] = {{"a.jpg", Qt::IgnoreAction}, {"new.jpg", Qt::CopyAction}};
    for (const Row& row : rows) {
      auto* drag = new QDrag(&source);
      auto* data = new QMimeData;
      data->setUrls({QUrl::fromLocalFile(outside + "/" + row.name)});
      drag->setMimeData(data);
      QCursor::setPos(source.mapToGlobal(QPoint(100, 100)));
      FinishDragAt(&source, form.mapToGlobal(QPoint(400, 300)));
      const Qt::DropAction heard = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
      QTRY_VERIFY(!TTransferJob::Running(&form));
      QTest::qWait(100);  // the drag hands its button release back to the window: let it land before the next drag
      qInfo("dragging %s: the source heard %d", row.name, int(heard));
      QVERIFY(heard != Qt::MoveAction);
      QCOMPARE(heard, row.heard);
    }
    QCOMPARE(QFileInfo(pics + "/a.jpg").size(), 100);  // the refused file replaced nothing
    QVERIFY(QFile::exists(outside + "/a.jpg"));
    QVERIFY(QFile::exists(pics + "/new.jpg"));
    platform::SetMessageBoxes(nullptr);
    platform::SetSettingsStore(nullptr);
    platform::SetScreenInfo(nullptr);
  }
};

QTEST_MAIN(DragSourceTest)
#include "drag_source_test.moc"
