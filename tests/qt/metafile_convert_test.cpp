// Metafiles wherever pictures go: `lumora-cli convert drawing.wmf out.png`, which has no
// display and makes its own offscreen application for the player, writes the picture
// the main window draws of the same file, pixel for pixel, for every WMF and EMF of the
// conformance corpus that the program shows; lumora-view on the offscreen platform shows
// that same picture.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "browser/main_window.h"
#include "imaging/metafile/metafile_player.h"
#include "platform/message_box.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "tests/support/metafile_test_builder.h"
#include "tests/support/test_files.h"

using namespace lumora;
using namespace lumora::browser;

namespace {

// The corpus rows of a metafile the readers recognise, as MANIFEST.tsv lists them.
QStringList ShownMetafiles(const std::filesystem::path& corpus) {
  QStringList files;
  std::ifstream manifest(corpus / "MANIFEST.tsv");
  std::string line;
  while (std::getline(manifest, line)) {
    std::istringstream row(line);
    std::string file, format, suite, expectation;
    std::getline(row, file, '\t');
    std::getline(row, format, '\t');
    std::getline(row, suite, '\t');
    std::getline(row, expectation, '\t');
    if ((format == "wmf" || format == "emf") && expectation.rfind("recognised", 0) == 0)
      files << QString::fromStdString((corpus / file).string());
  }
  return files;
}

}  // namespace

class MetafileConvertTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_;

  // A program of the project with its own HOME and configuration, and no display to go
  // to; `platform` names the Qt platform it is started on, if any.
  int RunCli(const QString& program, const QStringList& args, QString* err, const QString& platform = {}) {
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root_.path() + "/cli-home");
    env.insert("XDG_CONFIG_HOME", root_.path() + "/cli-config");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) env.insert("QT_QPA_PLATFORM", platform);
    cli.setProcessEnvironment(env);
    cli.start(program, args);
    if (!cli.waitForFinished(120000)) return -1;
    *err = QString::fromLocal8Bit(cli.readAllStandardError());
    return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
  }

 private slots:
  void initTestCase() {
    QVERIFY(root_.isValid());
    qputenv("HOME", QFile::encodeName(root_.path() + "/home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.path() + "/config"));
    QVERIFY(QDir().mkpath(root_.path() + "/home/empty"));
    RegisterMetafilePlayer();  // as the program does at start-up
    platform::SetSettingsStore(std::make_shared<platform::TMemorySettingsStore>());
    platform::SetMessageBoxes(std::make_shared<platform::TRecordingMessageBoxes>());
    // A screen large enough for every picture of the corpus at its own size.
    platform::SetScreenInfo(std::make_shared<platform::TFixedScreenInfo>(24, QList<QRect>{QRect(0, 0, 3000, 2400)}));
  }

  void cleanupTestCase() {
    platform::SetSettingsStore(nullptr);
    platform::SetMessageBoxes(nullptr);
    platform::SetScreenInfo(nullptr);
  }

  void convertWritesWhatTheMainWindowDraws() {
    const std::filesystem::path corpus = test::CorpusDir();
    if (corpus.empty()) QSKIP("conformance corpus not found (../shared/corpus or $LUMORA_CORPUS): nothing to compare");
    const QString cli = qEnvironmentVariable("LUMORA_CLI");
    if (cli.isEmpty()) QSKIP("LUMORA_CLI (the lumora-cli program, set by ctest) is not set: nothing to run");
    const QStringList files = ShownMetafiles(corpus);
    QVERIFY2(!files.isEmpty(), "no recognised WMF or EMF in MANIFEST.tsv");

    platform::SettingsStore().Write("Directory", root_.path() + "/home/empty");
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(form.size() + QSize(1600, 1300) - form.RightMain->size());
    QCoreApplication::processEvents();

    int compared = 0;
    for (const QString& file : files) {
      const QString name = QFileInfo(file).fileName();
      const QString out = root_.path() + "/" + name + ".png";
      QString err;
      QCOMPARE(RunCli(cli, {"convert", file, out}, &err), 0);
      QVERIFY2(err.isEmpty(), qPrintable(name + ": " + err));
      const QImage written = QImage(out).convertToFormat(QImage::Format_RGB32);
      QVERIFY2(!written.isNull(), qPrintable(name));

      form.ShowFile(file);
      QCoreApplication::processEvents();  // the show runs when the event loop turns
      QVERIFY2(form.ShownControl() != nullptr && form.ShownControl()->isVisible(), qPrintable(name));
      QWidget* shown = form.ShownControl();
      // Shown at its own size: the control is the picture.
      QCOMPARE(shown->size(), written.size());
      const QImage drawn = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
      QCOMPARE(drawn.size(), written.size());
      int differing = 0;
      for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) differing += drawn.pixel(x, y) != written.pixel(x, y);
      QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1: %2 pixels differ").arg(name).arg(differing)));
      ++compared;
    }
    qInfo("%d metafiles converted and compared", compared);
  }

  // lumora-view draws a metafile with the player too: its window, grabbed on the
  // offscreen platform, holds what lumora-cli writes of the file, pixel for pixel.
  void viewShowsWhatConvertWrites() {
    const QString cli = qEnvironmentVariable("LUMORA_CLI");
    const QString view = qEnvironmentVariable("LUMORA_VIEW");
    if (cli.isEmpty() || view.isEmpty())
      QSKIP("LUMORA_CLI or LUMORA_VIEW (the programs, set by ctest) is not set: nothing to run");
    using namespace test::metafile;
    // 1440 x 720 units at 1440 per inch (96 x 48 pixels): white over the whole window
    // with no pen, which fixes the bounds, then green over its left third.
    const TPlaceable box;
    const Bytes file = Wmf(&box,
                           {WmfRecord(0x020C, {720, 1440}),             // SetWindowExt
                            WmfRecord(0x02FC, {0, 0xFFFF, 0x00FF, 0}),  // white brush (slot 0)
                            WmfRecord(0x012D, {0}),                     // SelectObject(0)
                            WmfRecord(0x02FA, {5, 0, 0, 0, 0}),         // null pen (slot 1)
                            WmfRecord(0x012D, {1}),                     // SelectObject(1)
                            WmfRecord(0x041B, {720, 1440, 0, 0}),       // Rectangle: bottom, right, top, left
                            WmfRecord(0x02FC, {0, 0xFF00, 0, 0}),       // green brush (slot 2)
                            WmfRecord(0x012D, {2}),                     // SelectObject(2)
                            WmfRecord(0x041B, {720, 480, 0, 0})},
                           3);
    const QString wmf = root_.path() + "/thirds.wmf";
    test::WriteFileBytes(QFile::encodeName(wmf).toStdString(), file);

    const QString png = root_.path() + "/thirds.png";
    QString err;
    QVERIFY2(RunCli(cli, {"convert", wmf, png}, &err) == 0, qPrintable(err));
    const QImage written = QImage(png).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(written.size(), QSize(96, 48));
    QCOMPARE(written.pixel(10, 24), qRgb(0, 255, 0));
    QCOMPARE(written.pixel(80, 24), qRgb(255, 255, 255));

    const QString shotFile = root_.path() + "/thirds-view.png";
    QVERIFY2(RunCli(view, {wmf, "--screenshot", shotFile}, &err, "offscreen") == 0, qPrintable(err));
    const QImage shot = QImage(shotFile).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!shot.isNull());
    // The picture is shown at its own size in the middle of the window. Pixels are
    // compared, not images: the grab carries a colour space the written file does not.
    const auto holdsAt = [&](QPoint at) {
      for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x)
          if (shot.pixel(at.x() + x, at.y() + y) != written.pixel(x, y)) return false;
      return true;
    };
    const QPoint middle((shot.width() - written.width()) / 2, (shot.height() - written.height()) / 2);
    bool found = false;
    for (int dy = -2; dy <= 2 && !found; ++dy)
      for (int dx = -2; dx <= 2 && !found; ++dx) found = holdsAt(middle + QPoint(dx, dy));
    QVERIFY2(found, "lumora-view's window does not hold the picture lumora-cli writes");
  }
};

QTEST_MAIN(MetafileConvertTest)
#include "metafile_convert_test.moc"
