// Setting the wallpaper: the GNOME back end against the real gsettings with its keyfile
// back end in an isolated configuration folder, and the Plasma and XFCE back ends against
// recording fakes of gdbus and xfconf-query put first on PATH.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "browser/main_window.h"
#include "imaging/core/pixel_graphic.h"
#include "platform/message_box.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "platform/wallpaper.h"
#include "ui/file_list_view.h"

using namespace lumora;
using platform::TWallpaperStyle;

namespace {

// Creates the parent folders first, then reports success only when the file opens and every byte
// of `bytes` is written; the result of mkpath itself is not checked.
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns the marker "<missing>" for a file that cannot be opened, so a comparison against
// expected content fails with a readable value rather than matching an empty file.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A fake program that appends its arguments, one per line, and a line "--" to `record`;
// `output` is what it prints.
bool MakeRecorder(const QString& path, const QString& record, const QByteArray& output = {}) {
  // The script appends each argument on its own line, then a "--" line, and prints `output` as a
  // printf format; a call with "-c", "xfce4-desktop", "-l" appends "-c\nxfce4-desktop\n-l\n--\n",
  // and a "\\n" in `output` comes out as a newline.
  const QByteArray script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                            QFile::encodeName(record) + "'\necho -- >> '" + QFile::encodeName(record) + "'\nprintf '" +
                            output + "'\n";
  // Owner read, write and execute are set so the shell can run the fake once its folder is put
  // first on PATH.
  return WriteAll(path, script) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Runs whichever gsettings comes first on PATH and returns its trimmed standard output; a failed
// or missing program yields an empty string.
QString GSettingsGet(const QString& key) {
  QProcess process;
  process.start("gsettings", {"get", "org.gnome.desktop.background", key});
  process.waitForFinished();
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace

// Every test shares one temporary root that holds the home, configuration and data folders; init
// resets the message boxes, the call record and PATH, so each test sees only its own calls and
// fakes.
class WallpaperTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_;
  // pics_ holds an apostrophe and a space so the quoting of names is exercised; fakes_ holds the
  // fake programs, record_ is the file they append to, and originalPath_ is PATH as the run began.
  QString pics_, fakes_, record_, originalPath_;
  // A fresh recorder per test, so each test compares only the message boxes it caused.
  std::shared_ptr<platform::TRecordingMessageBoxes> messages_;

  // Returns null unless the form's list selects exactly the given file, so QVERIFY(form) stops a
  // test whose picture was never selected.
  std::unique_ptr<browser::TForm1> ShowingFile(const QString& path) {
    auto form = std::make_unique<browser::TForm1>(QStringList{path});
    form->show();
    if (form->SLV1->SelectedNames() != QStringList{QFileInfo(path).fileName()}) return nullptr;
    return form;
  }

 private slots:
  void initTestCase() {
    QVERIFY(root_.isValid());
    qputenv("HOME", QFile::encodeName(root_.path() + "/home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root_.path() + "/data"));
    // The keyfile back end makes gsettings write config/glib-2.0/settings/keyfile under the
    // redirected XDG_CONFIG_HOME instead of the user's own settings.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    pics_ = root_.path() + "/home/it's a pic";
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QDir().mkpath(pics_);
    QVERIFY(picture.save(pics_ + "/sea.png", "PNG"));
    // LoadFromFile and SaveToFile report failure by throwing; QFAIL turns that into a test failure
    // with the message.
    try {
      TPixelGraphic image;
      image.LoadFromFile(QFile::encodeName(pics_ + "/sea.png").toStdString());
      image.SaveToFile(QFile::encodeName(pics_ + "/old.tga").toStdString());
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    fakes_ = root_.path() + "/fakes";
    record_ = root_.path() + "/calls.txt";
    originalPath_ = qEnvironmentVariable("PATH");
    // Settings and a fixed 24-bit 1280 x 800 screen stay for all tests and are cleared in
    // cleanupTestCase.
    platform::SetSettingsStore(std::make_shared<platform::TMemorySettingsStore>());
    platform::SetScreenInfo(std::make_shared<platform::TFixedScreenInfo>(24, QList<QRect>{QRect(0, 0, 1280, 800)}));
  }

  void init() {
    messages_ = std::make_shared<platform::TRecordingMessageBoxes>();
    platform::SetMessageBoxes(messages_);
    // Deleting the record and restoring PATH keeps one test's fakes and calls from leaking into
    // the next.
    QFile::remove(record_);
    qputenv("PATH", QFile::encodeName(originalPath_));
  }

  void cleanupTestCase() {
    platform::SetMessageBoxes(nullptr);
    platform::SetSettingsStore(nullptr);
    platform::SetScreenInfo(nullptr);
  }

  // Colon-separated names such as "ubuntu:GNOME" still count as GNOME; an empty or unknown name is
  // unsupported.
  void desktopsAreRecognisedByTheirNames_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("family");
    QTest::newRow("gnome") << "GNOME" << int(platform::TDesktopFamily::Gnome);
    QTest::newRow("ubuntu") << "ubuntu:GNOME" << int(platform::TDesktopFamily::Gnome);
    QTest::newRow("budgie") << "Budgie:GNOME" << int(platform::TDesktopFamily::Gnome);
    QTest::newRow("cinnamon") << "X-Cinnamon" << int(platform::TDesktopFamily::Cinnamon);
    QTest::newRow("plasma") << "KDE" << int(platform::TDesktopFamily::Plasma);
    QTest::newRow("xfce") << "XFCE" << int(platform::TDesktopFamily::Xfce);
    QTest::newRow("none") << "" << int(platform::TDesktopFamily::Unsupported);
    QTest::newRow("other") << "sway" << int(platform::TDesktopFamily::Unsupported);
  }
  void desktopsAreRecognisedByTheirNames() {
    QFETCH(QString, current);
    // The family is compared as an int because the data column was declared as int.
    QTEST(int(platform::DesktopFamilyOf(current)), "family");
  }

  void literalsKeepEveryCharacter() {
    QCOMPARE(platform::GVariantString("file:///a/it's\\x"), QString("'file:///a/it\\'s\\\\x'"));
    QCOMPARE(platform::ScriptString("a\"b\\c'd\n"), QString("\"a\\\"b\\\\c'd\\n\""));
  }

  // Expected picture-options in the form gsettings prints them; Tiled maps to 'wallpaper' and
  // Remove to 'none'.
  void gnomeStoresWhatEachCommandAsked_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("options");
    QTest::newRow("Centered") << int(TWallpaperStyle::Centered) << "'centered'";
    QTest::newRow("Tiled") << int(TWallpaperStyle::Tiled) << "'wallpaper'";
    QTest::newRow("Stretched") << int(TWallpaperStyle::Stretched) << "'stretched'";
    QTest::newRow("Remove Wallpaper") << int(TWallpaperStyle::Remove) << "'none'";
  }
  void gnomeStoresWhatEachCommandAsked() {
    QFETCH(int, style);
    QFETCH(QString, options);
    // The test needs the real gsettings and its background schema, and skips when either is
    // absent.
    if (QStandardPaths::findExecutable("gsettings").isEmpty()) QSKIP("gsettings is not installed");
    QProcess probe;
    probe.start("gsettings", {"list-keys", "org.gnome.desktop.background"});
    if (!probe.waitForFinished() || probe.exitCode() != 0)
      QSKIP("the org.gnome.desktop.background schema is not installed");
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    auto form = ShowingFile(pics_ + "/sea.png");
    QVERIFY(form);
    // Taken before the command so the Remove row can prove the picture name is left as it was.
    const QString before = GSettingsGet("picture-uri");
    switch (TWallpaperStyle(style)) {
      case TWallpaperStyle::Centered: form->Command("Centered1")->trigger(); break;
      case TWallpaperStyle::Tiled: form->Command("Tiled1")->trigger(); break;
      case TWallpaperStyle::Stretched: form->Command("Stretched1")->trigger(); break;
      case TWallpaperStyle::Remove: form->Command("RemoveWallpaper1")->trigger(); break;
    }
    QCOMPARE(messages_->shown, QStringList{});
    QCOMPARE(GSettingsGet("picture-options"), options);
    // (gsettings prints a text holding "'" in double quotes.)
    const QString uri = "\"file://" + root_.path() + "/home/it's%20a%20pic/sea.png\"";
    if (TWallpaperStyle(style) == TWallpaperStyle::Remove) {
      QCOMPARE(GSettingsGet("picture-uri"), before);  // removing leaves the picture's name
    } else {
      QCOMPARE(GSettingsGet("picture-uri"), uri);
      QCOMPARE(GSettingsGet("picture-uri-dark"), uri);
    }
    // Finding the option in the keyfile proves the write went to the isolated back end.
    QVERIFY(
        ReadAll(root_.path() + "/config/glib-2.0/settings/keyfile").contains("picture-options=" + options.toUtf8()));
  }

  // The TGA is converted to BMP in the data folder; an existing old.bmp there is kept untouched
  // and the copy takes the next free name, old-1.bmp, while nothing is written beside the source.
  void otherFormatsAreConvertedIntoTheDataFolderNeverOverAFile() {
    QVERIFY(MakeRecorder(fakes_ + "/gsettings", record_));
    qputenv("PATH", QFile::encodeName(fakes_ + ":" + originalPath_));
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    const QString folder = root_.path() + "/data/lumora";
    QVERIFY(WriteAll(folder + "/old.bmp", "someone else's"));
    auto form = ShowingFile(pics_ + "/old.tga");
    QVERIFY(form);
    form->Command("Centered1")->trigger();
    QCOMPARE(messages_->shown, QStringList{});
    QCOMPARE(ReadAll(folder + "/old.bmp"), QByteArray("someone else's"));
    TPixelGraphic converted;
    converted.LoadFromFile(QFile::encodeName(folder + "/old-1.bmp").toStdString());
    QCOMPARE(converted.Width(), 8);
    // The recording fake gsettings received the converted file as a single-quoted file URI.
    QVERIFY(ReadAll(record_).contains("'file://" + QFile::encodeName(folder) + "/old-1.bmp'"));
    QVERIFY(!QFileInfo::exists(pics_ + "/old.bmp"));
  }

  void plasmaGetsItsScriptWithTheNameQuoted() {
    QVERIFY(MakeRecorder(fakes_ + "/gdbus", record_));
    qputenv("PATH", QFile::encodeName(fakes_ + ":" + originalPath_));
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    auto form = ShowingFile(pics_ + "/sea.png");
    QVERIFY(form);
    form->Command("Tiled1")->trigger();
    QCOMPARE(messages_->shown, QStringList{});
    const QStringList args = QString::fromUtf8(ReadAll(record_)).split('\n');
    // Arguments 0 to 7 form the gdbus call; argument 8 is the script.
    QCOMPARE(args.mid(0, 8), (QStringList{"call", "--session", "--dest", "org.kde.plasmashell", "--object-path",
                                          "/PlasmaShell", "--method", "org.kde.PlasmaShell.evaluateScript"}));
    const QString script = args.value(8);
    // The script must not be escaped twice; the picture name sits in double quotes with its
    // apostrophe escaped once, FillMode 3 is the tiled mode, and the whole script is passed as one
    // single-quoted literal.
    QVERIFY2(script.contains("d.writeConfig(\\\\'Image\\\\'") == false, qPrintable(script));
    QVERIFY2(script.contains("d.writeConfig(\"Image\", \"file://" + root_.path() + "/home/it\\'s%20a%20pic/sea.png\")"),
             qPrintable(script));
    QVERIFY2(script.contains("d.writeConfig(\"FillMode\", 3)"), qPrintable(script));
    QVERIFY(script.startsWith("'") && script.endsWith("'"));
  }

  void xfceSetsEveryMonitorItHas() {
    // The fake answers the "-l" listing with three properties; only monitors with a last-image
    // entry are set, so HDMI-1 and eDP-1 each get their plain file path and image-style 3, and -n
    // creates a property that is missing.
    QVERIFY(MakeRecorder(fakes_ + "/xfconf-query", record_,
                         "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\\n"
                         "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\\n"
                         "/backdrop/screen0/monitoreDP-1/workspace0/last-image\\n"));
    qputenv("PATH", QFile::encodeName(fakes_ + ":" + originalPath_));
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    auto form = ShowingFile(pics_ + "/sea.png");
    QVERIFY(form);
    form->Command("Stretched1")->trigger();
    QCOMPARE(messages_->shown, QStringList{});
    // Splitting on the "--" lines the fake writes yields one element per call, in call order.
    const QStringList calls = QString::fromUtf8(ReadAll(record_)).split("--\n", Qt::SkipEmptyParts);
    const QString file = pics_ + "/sea.png";
    QCOMPARE(calls,
             (QStringList{
                 "-c\nxfce4-desktop\n-l\n",
                 "-c\nxfce4-desktop\n-p\n/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n-n\n-t\nstring\n-s\n" +
                     file + "\n",
                 "-c\nxfce4-desktop\n-p\n/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n-n\n-t\nint\n-s\n3\n",
                 "-c\nxfce4-desktop\n-p\n/backdrop/screen0/monitoreDP-1/workspace0/last-image\n-n\n-t\nstring\n-s\n" +
                     file + "\n",
                 "-c\nxfce4-desktop\n-p\n/backdrop/screen0/monitoreDP-1/workspace0/image-style\n-n\n-t\nint\n-s\n3\n",
             }));
  }

  void otherDesktopsSaySo() {
    qputenv("XDG_CURRENT_DESKTOP", "sway");
    auto form = ShowingFile(pics_ + "/sea.png");
    QVERIFY(form);
    form->Command("Centered1")->trigger();
    // An unsupported desktop is reported with this exact text.
    QCOMPARE(messages_->shown, QStringList{"Setting the wallpaper is not supported on this desktop"});
  }

  void aFailingDesktopProgramIsReported() {
    // A fake gsettings that writes to standard error and exits 1; the report must name the program
    // and repeat its error output.
    const QByteArray failing = "#!/bin/sh\necho 'no such schema' >&2\nexit 1\n";
    QVERIFY(WriteAll(fakes_ + "/gsettings", failing));
    qputenv("PATH", QFile::encodeName(fakes_ + ":" + originalPath_));
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    auto form = ShowingFile(pics_ + "/sea.png");
    QVERIFY(form);
    form->Command("Centered1")->trigger();
    QCOMPARE(messages_->shown, QStringList{"Cannot set the wallpaper: gsettings: no such schema"});
  }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order.
QTEST_MAIN(WallpaperTest)
#include "wallpaper_test.moc"
