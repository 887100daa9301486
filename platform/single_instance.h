#pragma once
// One running program per user: the first start listens on an owner-only local socket in
// $XDG_RUNTIME_DIR; a later `lumora FILE` hands the running one the open macro
// `[Open("PATH")]` and ends. Requests are untrusted (any program of the user may connect):
// each is bounded in size and time, and only ever yields macros for the receiver.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;
class QLockFile;
class QLocalSocket;

namespace lumora::platform {

// $XDG_RUNTIME_DIR/lumora.sock; without a runtime folder, an owner-only folder in the
// temporary folder.
QString SingleInstanceSocketPath();

// Sends the open request for `file` (made absolute) to a running program; false when
// none answers or the name cannot travel as one macro.
bool SendOpenRequest(const QString& file, int timeoutMs = 2000);

class TSingleInstanceServer : public QObject {
  Q_OBJECT
 public:
  using TReceiver = std::function<void(const std::vector<std::string>& macros)>;

  explicit TSingleInstanceServer(QObject* parent = nullptr);
  ~TSingleInstanceServer() override;

  // Listens at SingleInstanceSocketPath(), holding the lock file beside it; a socket
  // and lock left by a crashed run are replaced. False when another program holds the
  // lock or the socket cannot be made.
  bool Listen();
  QString SocketPath() const;

  // Macros wait until a receiver is set; setting it delivers what waits.
  void SetReceiver(TReceiver receiver);

  // How long a connection may take to send its request.
  static constexpr int kRequestTimeoutMs = 1000;

 private:
  void Accept();
  void Finish(QLocalSocket* socket);
  void Deliver();

  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
  TReceiver receiver_;
  std::vector<std::string> pending_;
};

}  // namespace lumora::platform
