#pragma once
// A CUPS scheduler of the test's own: private configuration, spool and socket in a
// temporary folder, queues that print into PDF files there. Start() says why it cannot
// run (no cupsd, no PDF driver, the scheduler refused) so the test can skip with it.
// Qt's CUPS support and libcups of the test process talk to this scheduler only.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

namespace lumora::test {

class TPrivateCups {
 public:
  static constexpr char kPdfPpd[] = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

  ~TPrivateCups() {
    if (cupsd_.state() == QProcess::Running) {
      cupsd_.terminate();
      if (!cupsd_.waitForFinished(5000)) cupsd_.kill();
    }
  }

  // Starts the scheduler; the reason when it cannot run here, nothing when it runs.
  std::optional<QString> Start() {
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), SbinPaths());
    lpadmin_ = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), SbinPaths());
    if (cupsd.isEmpty() || lpadmin_.isEmpty())
      return QStringLiteral("cupsd or lpadmin is not installed (cups-daemon, cups-client)");
    if (!QFile::exists(QString::fromLatin1(kPdfPpd)))
      return QStringLiteral("the generic PDF printer driver is not installed (cups-filters)");
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
      return QStringLiteral("pdfinfo is not installed (poppler-utils)");
    if (!dir_.isValid()) return QStringLiteral("no temporary folder for the scheduler");
    const QString root = dir_.path();
    for (const char* sub : {"etc", "spool", "cache", "state", "tmp", "log", "out"})
      if (!QDir(root).mkpath(QString::fromLatin1(sub))) return QStringLiteral("cannot make the scheduler's folders");
    // Filters may run as another user: they must reach the temporary and output folders.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                    QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    for (const char* open : {"tmp", "out"}) QFile::setPermissions(root + "/" + open, QFileDevice::Permissions(0x7777));
    socket_ = root + QStringLiteral("/cups.sock");
    const bool written =
        WriteText(
            root + "/etc/cupsd.conf",
            QStringLiteral(
                "Listen %1\nLogLevel info\nBrowsing Off\nWebInterface No\nDefaultAuthType None\nServerName localhost\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    AuthType None\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                .arg(socket_)) &&
        WriteText(root + "/etc/cups-files.conf",
                  QStringLiteral(
                      "ServerRoot %1/etc\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\nTempDir %1/tmp\n"
                      "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                      "FileDevice Yes\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n")
                      .arg(root));
    if (!written) return QStringLiteral("cannot write the scheduler's configuration");
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    cupsd_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + "/etc/cupsd.conf", QStringLiteral("-s"),
                         root + "/etc/cups-files.conf"});
    cupsd_.waitForStarted(5000);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(socket_) && cupsd_.state() == QProcess::Running && waited.elapsed() < 10000)
      QThread::msleep(50);
    if (!QFile::exists(socket_)) {
      QFile log(root + "/log/error_log");
      const QByteArray logText = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
      const QString why = QString::fromUtf8(cupsd_.readAll() + logText).trimmed();
      return QStringLiteral("a private cupsd could not start here: ") + why.right(400);
    }
    qputenv("CUPS_SERVER", QFile::encodeName(socket_));
    return std::nullopt;
  }

  // Adds a PDF queue writing into OutputOf(queue) (options such as "PageSize=A4");
  // lpadmin's output when it failed, else nothing.
  std::optional<QString> AddQueue(const QString& queue, const QStringList& options = {}) {
    QStringList args{QStringLiteral("-h"),
                     socket_,
                     QStringLiteral("-p"),
                     queue,
                     QStringLiteral("-E"),
                     QStringLiteral("-v"),
                     QStringLiteral("file://") + OutputOf(queue),
                     QStringLiteral("-P"),
                     QString::fromLatin1(kPdfPpd)};
    for (const QString& option : options) args << QStringLiteral("-o") << option;
    return Admin(args);
  }
  std::optional<QString> SetDefault(const QString& queue) {
    return Admin({QStringLiteral("-h"), socket_, QStringLiteral("-d"), queue});
  }

  QString OutputOf(const QString& queue) const {
    return dir_.path() + QStringLiteral("/out/") + queue + QStringLiteral(".pdf");
  }

  // Waits until the queue's file stops growing (up to 30 s); its size, 0 when none came.
  qint64 WaitForOutput(const QString& queue) const {
    QElapsedTimer waited;
    waited.start();
    qint64 size = -1;
    while (waited.elapsed() < 30000) {
      const qint64 now = QFileInfo(OutputOf(queue)).size();
      if (now > 0 && now == size) break;
      size = now;
      QThread::msleep(300);
    }
    return std::max<qint64>(0, QFileInfo(OutputOf(queue)).size());
  }

  static QString Run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(30000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
  }

 private:
  static QStringList SbinPaths() {
    return {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")};
  }

  static bool WriteText(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
  }

  std::optional<QString> Admin(const QStringList& args) {
    int code = 0;
    const QString output = Run(lpadmin_, args, &code);
    if (code != 0) return output.isEmpty() ? QStringLiteral("lpadmin failed") : output;
    return std::nullopt;
  }

  QTemporaryDir dir_;
  QProcess cupsd_;
  QString socket_, lpadmin_;
};

}  // namespace lumora::test
