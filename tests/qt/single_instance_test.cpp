// The single instance: open requests through the owner-only socket, queued until the
// window takes them, bounded in size and time; a stale socket is replaced; and the real
// program, started 20 times with a file, hands each to the running instance and ends.
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browser/desktop_commands.h"
#include "browser/main_window.h"
#include "formats/open_request.h"
#include "platform/message_box.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "platform/single_instance.h"

using namespace lumora;
using platform::TSingleInstanceServer;

namespace {

using TMacros = std::vector<std::string>;

// Writes `bytes` to the socket at `path` and closes, without waiting for the program.
void SendRaw(const QString& path, const QByteArray& bytes, bool close = true) {
  // The socket lives on the heap and deletes itself on disconnect, because this function returns
  // before the event loop has sent anything.
  auto* socket = new QLocalSocket;
  socket->connectToServer(path);
  // A failed QVERIFY here returns from this helper only; the calling test goes on.
  QVERIFY(socket->waitForConnected(1000));
  // The server runs in this thread: the bytes go out as the event loop turns.
  socket->write(bytes);
  QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  // With close false the connection stays open, which leaves a request without its ending newline.
  if (close) socket->disconnectFromServer();
}

// A socket file nobody listens on, as a crashed run leaves it.
bool MakeStaleSocket(const QString& path) {
  // The socket is bound but never listened on and then closed, so its file stays behind with
  // nothing accepting on it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  // This succeeds only if the bind worked and the socket file still exists after the close.
  return bound && QFileInfo::exists(path);
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_;
  QString runtime_;

 private slots:
  // Runtime, home, config and data directories all point inside the temporary root, and the
  // runtime directory is owner-only. The variables are set with qputenv, so child processes
  // started with systemEnvironment inherit them too.
  void initTestCase() {
    QVERIFY(root_.isValid());
    runtime_ = root_.path() + "/run";
    QVERIFY(QDir().mkpath(runtime_));
    QVERIFY(QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_));
    qputenv("HOME", QFile::encodeName(root_.path() + "/home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root_.path() + "/data"));
  }

  // Requests that arrive before SetReceiver are held. Setting the receiver hands them over as one
  // batch, in arrival order, with the two macros on one line split apart. Requests that come later
  // arrive as batches of their own.
  void requestsWaitForTheWindowAndComeInOrder() {
    TSingleInstanceServer server;
    QVERIFY(server.Listen());
    QCOMPARE(server.SocketPath(), runtime_ + "/lumora.sock");
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(server.SocketPath()).constData(), &info), 0);
    // The mask 077 keeps the group and other permission bits, and all of them must be clear.
    QCOMPARE(info.st_mode & 077, 0u);  // owner-only
    QVERIFY(platform::SendOpenRequest(root_.path() + "/a b.jpg"));
    SendRaw(server.SocketPath(), "[Open(\"/x/1.jpg\")][Open(\"/x/2.jpg\")]\n");
    // This lets the event loop read the raw bytes before any receiver is set.
    QTest::qWait(200);
    std::vector<TMacros> received;
    server.SetReceiver([&received](const TMacros& macros) { received.push_back(macros); });
    QCOMPARE(received.size(), 1u);
    QCOMPARE(received[0], (TMacros{"[Open(\"" + (root_.path() + "/a b.jpg").toStdString() + "\")]",
                                   "[Open(\"/x/1.jpg\")]", "[Open(\"/x/2.jpg\")]"}));
    SendRaw(server.SocketPath(), "[Open(\"/x/3.jpg\")]\n");
    QTRY_COMPARE(received.size(), 2u);
    QCOMPARE(received[1], TMacros{"[Open(\"/x/3.jpg\")]"});
  }

  // Each of the first four sends must yield nothing: one is longer than kMaxRequestBytes, one
  // never sends its newline and outlives kRequestTimeoutMs, one is empty and one holds only blank
  // lines. The wait runs 300 ms past the timeout.
  void oversizedSlowAndEmptyRequestsAreDropped() {
    TSingleInstanceServer server;
    QVERIFY(server.Listen());
    std::vector<TMacros> received;
    server.SetReceiver([&received](const TMacros& macros) { received.push_back(macros); });
    SendRaw(server.SocketPath(), "[Open(\"/x/" + QByteArray(requests::kMaxRequestBytes, 'a') + ".jpg\")]\n");
    SendRaw(server.SocketPath(), "[Open(\"/x/half", false);  // never ends its request
    SendRaw(server.SocketPath(), "");
    SendRaw(server.SocketPath(), "\n\n");
    QTest::qWait(TSingleInstanceServer::kRequestTimeoutMs + 300);
    QCOMPARE(received.size(), 0u);
    SendRaw(server.SocketPath(), "[Open(\"/x/after.jpg\")]\n");  // the server still serves
    QTRY_COMPARE(received.size(), 1u);
  }

  // While the first server listens, the second's Listen returns false. Both are destroyed when the
  // block ends.
  void aSecondServerYieldsAndAStaleSocketIsReplaced() {
    {
      TSingleInstanceServer first;
      QVERIFY(first.Listen());
      TSingleInstanceServer second;
      QVERIFY(!second.Listen());
    }
    const QString path = runtime_ + "/lumora.sock";
    QVERIFY(MakeStaleSocket(path));
    // Sending to the stale socket fails, since nobody accepts on it.
    QVERIFY(!platform::SendOpenRequest(root_.path() + "/a.jpg", 300));
    TSingleInstanceServer server;
    // Listen succeeds even though the stale socket file is still at the path.
    QVERIFY(server.Listen());
    std::vector<TMacros> received;
    server.SetReceiver([&received](const TMacros& macros) { received.push_back(macros); });
    QVERIFY(platform::SendOpenRequest(root_.path() + "/a.jpg"));
    QTRY_COMPARE(received.size(), 1u);
  }

  // The settings store, screen info and message boxes are installed before the form is built and
  // cleared after its scope ends.
  void theWindowShowsTheLastOpenOnly() {
    platform::SetSettingsStore(std::make_shared<platform::TMemorySettingsStore>());
    platform::SetScreenInfo(std::make_shared<platform::TFixedScreenInfo>(24, QList<QRect>{QRect(0, 0, 1280, 800)}));
    platform::SetMessageBoxes(std::make_shared<platform::TRecordingMessageBoxes>());
    {
      browser::TForm1 form;
      // Macros other than Open, and plain text, add no request.
      form.Desktop->ExecuteOpenMacros({"[Close()]", "rm -rf /"});
      QCOMPARE(form.ShowFileRequests, QStringList{});
      // Of several Open macros only the last is kept. Its path runs to the closing quote and
      // parenthesis, so /p/it"s.png keeps its inner quote.
      form.Desktop->ExecuteOpenMacros({"[Open(\"/p/a.jpg\")]", "[Open(\"/p/it\"s.png\")]", "[Other]"});
      QCOMPARE(form.ShowFileRequests, QStringList{"/p/it\"s.png"});
    }
    platform::SetSettingsStore(nullptr);
    platform::SetScreenInfo(nullptr);
    platform::SetMessageBoxes(nullptr);
  }

  // The real program started 20 times with a file: each start hands it over and ends.
  void laterStartsHandTheirFileOverAndEnd() {
    const QString program = qEnvironmentVariable("LUMORA_PROGRAM");
    if (program.isEmpty()) QSKIP("the lumora program is not built (LUMORA_PROGRAM names it)");
    TSingleInstanceServer server;
    QVERIFY(server.Listen());
    QStringList shown;
    // Each batch adds only its last Open path.
    server.SetReceiver([&shown](const TMacros& macros) {
      if (const auto path = requests::LastOpenPath(macros)) shown << QString::fromStdString(*path);
    });
    QStringList expected;
    for (int i = 0; i < 20; ++i) {
      // Spaces, quotes and $(x) in the names check that each path arrives unchanged.
      const QString file = root_.path() + QStringLiteral("/pics/other %1 \"$(x)\".jpg").arg(i);
      QDir().mkpath(root_.path() + "/pics");
      QFile(file).open(QIODevice::WriteOnly);
      expected << file;
      QProcess later;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      // The offscreen platform lets the child start without a display.
      environment.insert("QT_QPA_PLATFORM", "offscreen");
      later.setProcessEnvironment(environment);
      later.start(program, {file});
      QVERIFY(later.waitForStarted());
      // Each start must end on its own within 10 s with exit code 0. Its path must reach the
      // server before the next start, so the order of shown matches expected.
      QTRY_VERIFY_WITH_TIMEOUT(later.state() == QProcess::NotRunning, 10000);
      QCOMPARE(later.exitStatus(), QProcess::NormalExit);
      QCOMPARE(later.exitCode(), 0);
      QTRY_COMPARE(shown.size(), i + 1);
    }
    QCOMPARE(shown, expected);
  }
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
