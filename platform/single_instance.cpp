/*
 * Runs the single-instance handoff over a local socket. A later start calls SendOpenRequest, which
 * connects, writes one request built by requests::OpenRequest and disconnects. The first start's
 * TSingleInstanceServer holds the lock file and listens. It gathers each connection's bytes in a
 * socket property and, on disconnect, parses them with requests::ParseRequest. Parsed macros wait
 * in pending_ until a receiver is set, and Deliver then hands them over in arrival order.
 */
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <unistd.h>

#include "formats/open_request.h"

namespace lumora::platform {
namespace {

// A dynamic property on each socket holding the bytes received so far. "lumoraDropped" and
// "lumoraFinished" are the socket's other flags.
const char* const kPendingProperty = "lumoraRequest";

}  // namespace

QString SingleInstanceSocketPath() {
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // The runtime folder is used only when it is set, absolute and an existing directory.
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) {
    // The fallback folder is per user id, for example "<temp>/lumora-1000", and it is set to
    // owner-only access on every call.
    folder = QDir::tempPath() + QStringLiteral("/lumora-%1").arg(getuid());
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  return QDir::cleanPath(folder) + QStringLiteral("/lumora.sock");
}

bool SendOpenRequest(const QString& file, int timeoutMs) {
  const std::optional<std::string> request = requests::OpenRequest(QFileInfo(file).absoluteFilePath().toStdString());
  // When OpenRequest yields nothing, no connection is made.
  if (!request) return false;
  QLocalSocket socket;
  socket.connectToServer(SingleInstanceSocketPath());
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(request->data(), qint64(request->size()));
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  socket.disconnectFromServer();
  // The disconnect is waited for only if it is still pending; its result does not change the true
  // returned once the bytes were written.
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

TSingleInstanceServer::TSingleInstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &TSingleInstanceServer::Accept);
}

// The socket goes before the lock that guards it.
TSingleInstanceServer::~TSingleInstanceServer() { server_->close(); }

bool TSingleInstanceServer::Listen() {
  const QString path = SingleInstanceSocketPath();
  // The lock decides which of two starts serves; a lock of a crashed run is taken over.
  lock_ = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
  // A timeout of 0 means no waiting. On failure the lock object is dropped, so a failed Listen
  // holds nothing.
  if (!lock_->tryLock(0)) {
    lock_.reset();
    return false;
  }
  // With the lock held, a socket there is one a crashed run left.
  QLocalServer::removeServer(path);
  return server_->listen(path);
}

QString TSingleInstanceServer::SocketPath() const { return server_->fullServerName(); }

void TSingleInstanceServer::SetReceiver(TReceiver receiver) {
  receiver_ = std::move(receiver);
  Deliver();
}

void TSingleInstanceServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    // The read buffer is capped at one byte over the largest request, which is enough to show that
    // a request is too big.
    socket->setReadBufferSize(qint64(requests::kMaxRequestBytes) + 1);
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    // A request not complete within the time is dropped: a part of a name names another file.
    connect(timer, &QTimer::timeout, socket, [socket] {
      socket->setProperty("lumoraDropped", true);
      socket->abort();
    });
    // The timer is the socket's child and dies with it, so a finished connection needs no cleanup
    // of the timer.
    timer->start(kRequestTimeoutMs);
    connect(socket, &QLocalSocket::readyRead, socket, [socket] {
      QByteArray pending = socket->property(kPendingProperty).toByteArray();
      pending += socket->readAll();
      // An oversized request is dropped whole; the sender is cut off.
      if (pending.size() > qsizetype(requests::kMaxRequestBytes)) {
        socket->setProperty(kPendingProperty, QByteArray());
        socket->setProperty("lumoraDropped", true);
        socket->abort();
        return;
      }
      socket->setProperty(kPendingProperty, pending);
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Finish(socket); });
    // A connection that closed before its signals were connected is finished here at once.
    if (socket->state() != QLocalSocket::ConnectedState) Finish(socket);
  }
}

void TSingleInstanceServer::Finish(QLocalSocket* socket) {
  // Finish can run both from the disconnected signal and from the direct call in Accept; the flag
  // lets only the first one act.
  if (socket->property("lumoraFinished").toBool()) return;
  socket->setProperty("lumoraFinished", true);
  QByteArray request = socket->property(kPendingProperty).toByteArray();
  if (!socket->property("lumoraDropped").toBool() && socket->bytesAvailable() > 0) request += socket->readAll();
  // deleteLater rather than delete, because Finish may be running inside this socket's own signal.
  socket->deleteLater();
  if (socket->property("lumoraDropped").toBool()) return;
  const auto macros = requests::ParseRequest(std::string_view(request.constData(), std::size_t(request.size())));
  // A request that does not parse, or that parses to no macros, is dropped without a word.
  if (!macros || macros->empty()) return;
  pending_.insert(pending_.end(), macros->begin(), macros->end());
  Deliver();
}

void TSingleInstanceServer::Deliver() {
  if (!receiver_ || pending_.empty()) return;
  // The queue is moved out and cleared before the call, so macros that arrive during the receiver
  // collect in a fresh pending_.
  const std::vector<std::string> macros = std::move(pending_);
  pending_.clear();
  receiver_(macros);
}

}  // namespace lumora::platform
