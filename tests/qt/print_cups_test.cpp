// Printing through a real CUPS scheduler: the test starts its own cupsd (private
// configuration, spool and socket in a temporary folder) with a PDF queue that writes
// into a file, prints a two-page listing from the engine through the system device and
// the print dialog's path, and reads the PDF the queue produced. Skips with the reason
// where cupsd or the PDF driver is not there or cannot start.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "platform/message_box.h"
#include "printing/preview_printer.h"
#include "printing/print_commands.h"

using namespace lumora::printing;

namespace {

const QStringList kSbinPaths{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")};
const char kQueue[] = "LumoraTest";
const char kPdfPpd[] = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

bool WriteText(const QString& path, const QString& text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

QString Run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  p.waitForFinished(30000);
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAll());
}

}  // namespace

class PrintCupsTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QProcess cupsd_;
  QString socket_, output_;

 private slots:
  void initTestCase() {
    lumora::platform::SetMessageBoxes(std::make_shared<lumora::platform::TRecordingMessageBoxes>());
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), kSbinPaths);
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), kSbinPaths);
    if (cupsd.isEmpty() || lpadmin.isEmpty()) QSKIP("cupsd or lpadmin is not installed (cups-daemon, cups-client)");
    if (!QFile::exists(QString::fromLatin1(kPdfPpd))) QSKIP("the generic PDF printer driver is not installed (cups-filters)");
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) QSKIP("pdfinfo is not installed (poppler-utils)");
    QVERIFY(dir_.isValid());
    const QString root = dir_.path();
    for (const char* sub : {"etc", "spool", "cache", "state", "tmp", "log", "out"}) QVERIFY(QDir(root).mkpath(QString::fromLatin1(sub)));
    // Filters may run as another user: they must reach the temporary and output folders.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther |
                                    QFile::ReadGroup | QFile::ExeGroup);
    for (const char* open : {"tmp", "out"}) QFile::setPermissions(root + "/" + open, QFileDevice::Permissions(0x7777));
    socket_ = root + QStringLiteral("/cups.sock");
    output_ = root + QStringLiteral("/out/job.pdf");
    QVERIFY(WriteText(root + "/etc/cupsd.conf", QStringLiteral(
        "Listen %1\nLogLevel info\nBrowsing Off\nWebInterface No\nDefaultAuthType None\nServerName localhost\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    AuthType None\n    Order deny,allow\n  </Limit>\n</Policy>\n").arg(socket_)));
    QVERIFY(WriteText(root + "/etc/cups-files.conf", QStringLiteral(
        "ServerRoot %1/etc\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\nTempDir %1/tmp\n"
        "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
        "FileDevice Yes\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n").arg(root)));
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    cupsd_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + "/etc/cupsd.conf", QStringLiteral("-s"),
                         root + "/etc/cups-files.conf"});
    cupsd_.waitForStarted(5000);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(socket_) && cupsd_.state() == QProcess::Running && waited.elapsed() < 10000) QThread::msleep(50);
    if (!QFile::exists(socket_)) {
      QFile log(root + "/log/error_log");
      const QByteArray logText = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
      const QString why = QString::fromUtf8(cupsd_.readAll() + logText).trimmed();
      QSKIP(qPrintable(QStringLiteral("a private cupsd could not start here: ") + why.right(400)));
    }
    int code = 0;
    const QString added = Run(lpadmin, {QStringLiteral("-h"), socket_, QStringLiteral("-p"), QString::fromLatin1(kQueue), QStringLiteral("-E"),
                                        QStringLiteral("-v"), QStringLiteral("file://") + output_, QStringLiteral("-P"),
                                        QString::fromLatin1(kPdfPpd)}, &code);
    QVERIFY2(code == 0, qPrintable(added));
    Run(lpadmin, {QStringLiteral("-h"), socket_, QStringLiteral("-d"), QString::fromLatin1(kQueue)}, &code);
    QVERIFY(code == 0);
    // Qt's CUPS support and libcups talk to this scheduler only.
    qputenv("CUPS_SERVER", QFile::encodeName(socket_));
  }

  void cleanupTestCase() {
    if (cupsd_.state() == QProcess::Running) {
      cupsd_.terminate();
      if (!cupsd_.waitForFinished(5000)) cupsd_.kill();
    }
  }

  void listingPrintsThroughTheQueue() {
    bool listed = false;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) listed = listed || info.printerName() == QLatin1String(kQueue);
    QVERIFY2(listed, "the private queue is not listed by Qt's CUPS support");
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), QString::fromLatin1(kQueue));

    TPreviewPrinter engine;  // the system device: the default printer
    ApplyMainWindowSettings(engine);
    QVERIFY(engine.Metrics().PX >= 300);
    TReportList list;
    list.columns = {{QStringLiteral("Name"), 160, TAlignment::taLeftJustify}, {QStringLiteral("Size"), 60, TAlignment::taRightJustify}};
    for (int i = 0; i < 90; ++i) list.rows.push_back({QStringLiteral("cups%1.jpg").arg(i), QString::number(i)});
    BuildFolderListing(engine, QStringLiteral("/srv/Queue"), list);
    QCOMPARE(engine.PageCount(), 2);
    engine.RunPrintDialog = [](QPrinter& printer, QWidget*, int) { return printer.outputFormat() == QPrinter::NativeFormat; };
    QVERIFY(engine.PrintWithDialog(nullptr));

    QElapsedTimer waited;
    waited.start();
    qint64 size = -1;
    while (waited.elapsed() < 30000) {
      const qint64 now = QFileInfo(output_).size();
      if (now > 0 && now == size) break;
      size = now;
      QThread::msleep(300);
    }
    QVERIFY2(QFileInfo(output_).size() > 0, "the queue wrote no file");
    const QString info = Run(QStringLiteral("pdfinfo"), {output_});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
    const QString text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), output_, QStringLiteral("-")});
    QVERIFY2(text.contains(QLatin1String("/srv/Queue")), qPrintable(text.left(400)));
    QVERIFY(text.contains(QLatin1String("cups89.jpg")));
    QVERIFY(text.contains(QLatin1String("Page 2")));
    QVERIFY(text.contains(QLatin1String("Lumora Directory Report")));
  }
};

QTEST_MAIN(PrintCupsTest)
#include "print_cups_test.moc"
