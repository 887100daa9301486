// The settings store, its INI file and the helpers that turn stored text into values.
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "formats/ini_file.h"
#include "platform/colors.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "platform/settings.h"
#include "platform/window_bounds.h"
#include "qt_test_support.h"

using namespace lumora::platform;

// Each test works inside root_, and XDG_CONFIG_HOME points under it, so settings files are written
// only into the temporary folder.
class SettingsTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_;

 private slots:
  void initTestCase() {
    QVERIFY(root_.isValid());
    // The variable is set before any test builds a settings path, so every path built from a key
    // resolves under root_/config.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.path() + "/config"));
  }
  // The global store is reset after each test, so a memory store set by one test does not serve
  // reads in the next.
  void cleanup() { SetSettingsStore(nullptr); }

  // Each backslash part after the leading "Software" becomes a folder, and the last part becomes
  // the file name with ".ini". A ".." part becomes "_", so a key cannot climb out of the config
  // folder. A "/" inside a part also becomes "_", and an empty key gives settings.ini.
  void keysMapToFilesUnderTheConfigFolder_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("file");
    QTest::newRow("main") << "Software\\Halvane\\LumoraTrial" << "/Halvane/LumoraTrial.ini";
    QTest::newRow("page setup") << "Software\\Lumora\\PageSetupForm" << "/Lumora/PageSetupForm.ini";
    QTest::newRow("climbing") << "Software\\..\\..\\etc" << "/_/_/etc.ini";
    QTest::newRow("slashes") << "Software\\a/b\\c" << "/a_b/c.ini";
    QTest::newRow("empty") << "" << "/settings.ini";
  }
  void keysMapToFilesUnderTheConfigFolder() {
    QFETCH(QString, key);
    QFETCH(QString, file);
    QCOMPARE(SettingsFileForKey(key), root_.path() + "/config" + file);
  }

  // A relative XDG_CONFIG_HOME is not used; ~/.config is used instead. The saved value is put back
  // afterwards so later tests still write under root_.
  void relativeConfigHomeIsIgnored() {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "relative/dir");
    QCOMPARE(ConfigHome(), QDir::homePath() + "/.config");
    qputenv("XDG_CONFIG_HOME", saved);
  }

  // In the memory store a missing name gives the default, but a stored empty text is returned as
  // empty. Names match without regard to case.
  void missingGivesDefaultButEmptyStaysEmpty() {
    auto memory = std::make_shared<TMemorySettingsStore>();
    SetSettingsStore(memory);
    QCOMPARE(ReadSetting("JPG Editor", "dflt"), QString("dflt"));
    QVERIFY(WriteSetting("JPG Editor", ""));
    QCOMPARE(ReadSetting("JPG Editor", "dflt"), QString(""));
    QCOMPARE(ReadSetting("jpg editor", "dflt"), QString(""));  // names ignore case

    // An INI file that does not exist reads as no value. The block ends the first store's life
    // before a second store opens the same file, and the empty value is then read back as present
    // and empty.
    const QString path = root_.path() + "/empty.ini";
    {
      TIniSettingsStore ini(path);
      QVERIFY(!ini.Read("Width"));
      QVERIFY(ini.Write("Width", ""));
    }
    TIniSettingsStore again(path);
    QVERIFY(again.Read("Width").has_value());
    QCOMPARE(*again.Read("Width"), QString(""));
  }

  void everyValueRoundTripsThroughTheFile() {
    // The main key's file is removed first so only these values are in it. They cover a negative
    // number, a non-ASCII path containing "=", ";" and "#", a quote, newline and trailing
    // backslash, and leading and trailing spaces in both the name and the value.
    const QString path = SettingsFileForKey(kSettingsKey);
    QFile::remove(path);
    const QList<QPair<QString, QString>> values{
        {"Left", "-12"},
        {"BG Color", "16711680"},
        {"Directory", "/home/u/Fotos é 2026/with=equals;and#hash"},
        {"JPG Editor", "gimp \"%1\"\n--second-line\\"},
        {"  spaced  ", "  kept  "},
        {"FileTypes", "1010101010"},
    };
    {
      TIniSettingsStore store(path);
      for (const auto& [name, text] : values) QVERIFY(store.Write(name, text));
    }
    QVERIFY(QFileInfo(path).isFile());
    TIniSettingsStore reread(path);
    for (const auto& [name, text] : values) QCOMPARE(reread.Read(name).value_or("<missing>"), text);
    // No temporary file is left beside the settings.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"LumoraTrial.ini"});
  }

  // Three files that must yield nothing: binary bytes including NUL, a line of bare brackets, and
  // a file past kMaxIniFileBytes. The last begins with a valid "Width=1" that must still be
  // ignored because of the file's size.
  void hostileFilesReadAsEmpty_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("binary") << QByteArray("\x00\xFF\xFE[\x01=\x02\n\x80\x81", 10);
    QTest::newRow("header only") << QByteArray("[[[[[[");
    QTest::newRow("oversized") << QByteArray(int(lumora::kMaxIniFileBytes) + 10, 'A').prepend("Width=1\n");
  }
  // Every case reads Width as absent, so the int helper falls back to 620.
  void hostileFilesReadAsEmpty() {
    QFETCH(QByteArray, contents);
    const QString path = root_.path() + "/hostile.ini";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
    file.close();
    TIniSettingsStore store(path);
    QVERIFY(!store.Read("Width").has_value());
    QCOMPARE(ReadIntSettingFrom(store, "Width", 620), 620);
  }

  void settingsPathThatIsNoFileNeitherBlocksNorBreaks() {
    // Reading from a path that is a FIFO must return without opening it, because opening a FIFO
    // with no writer would block.
    const QString fifo = root_.path() + "/fifo.ini";
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TIniSettingsStore fromFifo(fifo);
    QVERIFY(!fromFifo.Read("Width").has_value());  // would hang if the FIFO were opened

    // A path that is a folder cannot be written: Write returns false and the folder stays. The
    // value is still held by the store and read back for the rest of the run.
    const QString folder = root_.path() + "/folder.ini";
    QVERIFY(QDir().mkpath(folder));
    TIniSettingsStore fromFolder(folder);
    QVERIFY(!fromFolder.Read("Width").has_value());
    QVERIFY(!fromFolder.Write("Width", "620"));      // reported, not pretended
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(fromFolder.Read("Width").value_or(""), QString("620"));  // kept for this run
  }

  // A write replaces only its own key. SourceDir, written earlier by hand, is still there when the
  // file is read again.
  void writeKeepsOtherValuesOfTheFile() {
    const QString path = root_.path() + "/keep.ini";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("SourceDir=/photos\nSeconds=7\n[Other]\nx=1\n");
    file.close();
    {
      TIniSettingsStore store(path);
      QVERIFY(store.Write("Seconds", "8"));
    }
    TIniSettingsStore reread(path);
    QCOMPARE(reread.Read("SourceDir").value_or(""), QString("/photos"));
    QCOMPARE(reread.Read("Seconds").value_or(""), QString("8"));
  }

  // Two sections of one file held by two stores at once (the page setup's [Values] and
  // [Position]): each write keeps what the other wrote since it first read the file.
  void twoSectionsOfOneFileKeepEachOthersWrites() {
    // Two stores own the [Values] and [Position] sections of one file. WriteValues stores two
    // names in one call. The later writes by each store must not drop what the other wrote, as the
    // fresh stores opened afterwards show.
    const QString path = root_.path() + "/sections.ini";
    TIniSettingsStore values(path, "Values"), position(path, "Position");
    QVERIFY(!values.Read("LeftEdit"));
    QVERIFY(!position.Read("Left"));
    QVERIFY(position.WriteValues({{"Left", "10"}, {"Top", "20"}}));
    QVERIFY(values.Write("LeftEdit", "1.000"));
    QVERIFY(position.Write("Top", "30"));
    TIniSettingsStore rereadValues(path, "Values"), rereadPosition(path, "Position");
    QCOMPARE(rereadValues.Read("LeftEdit").value_or(""), QString("1.000"));
    QCOMPARE(rereadPosition.Read("Left").value_or(""), QString("10"));
    QCOMPARE(rereadPosition.Read("Top").value_or(""), QString("30"));
  }

  // Accepted forms are an optional sign and digits, with surrounding blanks allowed. An empty
  // text, a word, trailing characters, a decimal, an exponent, hex, or a number beyond int range
  // all give the fallback 99.
  void numbersThatDoNotParseFallBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << "620" << 620;
    QTest::newRow("blanks") << "  12 " << 12;
    QTest::newRow("negative") << "-5" << -5;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("empty") << "" << 99;
    QTest::newRow("word") << "abc" << 99;
    QTest::newRow("trailing junk") << "12px" << 99;
    QTest::newRow("float") << "1.5" << 99;
    QTest::newRow("exponent") << "1e3" << 99;
    QTest::newRow("hex") << "0x10" << 99;
    QTest::newRow("too big") << "99999999999" << 99;
    QTest::newRow("below range") << "-1" << 99;
  }
  void numbersThatDoNotParseFallBack() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    // Only the "below range" row passes a minimum of 0, which makes -1 fall back to 99. The other
    // rows use INT_MIN, so -5 is kept.
    const int minimum = QTest::currentDataTag() == QByteArray("below range") ? 0 : INT_MIN;
    QCOMPARE(ParseSettingInt(text, 99, minimum), expected);
  }

  void switchesReadTheirStoredTextOrTheirDefault_data() {
    QTest::addColumn<QString>("stored");  // "<none>": no value
    QTest::addColumn<bool>("defaultOn");
    QTest::addColumn<bool>("expected");
    QTest::newRow("absent, on") << "<none>" << true << true;
    QTest::newRow("absent, off") << "<none>" << false << false;
    QTest::newRow("one") << "1" << false << true;
    QTest::newRow("zero") << "0" << true << false;
    QTest::newRow("blanks") << " 0 " << true << false;
    QTest::newRow("empty") << "" << true << true;
    QTest::newRow("word") << "yes" << false << false;
    QTest::newRow("two") << "2" << true << true;
  }
  void switchesReadTheirStoredTextOrTheirDefault() {
    QFETCH(QString, stored);
    QFETCH(bool, defaultOn);
    QFETCH(bool, expected);
    auto store = std::make_shared<TMemorySettingsStore>();
    SetSettingsStore(store);
    if (stored != "<none>") QVERIFY(store->Write("Probe", stored));
    const TSwitchSetting probe("Probe", defaultOn);
    QCOMPARE(probe.Read(), expected);
    // Writing the opposite value stores "1" for on and "0" for off, and Read then returns the new
    // state.
    QVERIFY(probe.Write(!expected));
    QCOMPARE(store->Read("Probe"), std::optional<QString>(expected ? "0" : "1"));
    QCOMPARE(probe.Read(), !expected);
  }

  // With nothing stored, pictures are shown upright. Switching the setting off stores "0" under
  // "Show Upright".
  void picturesAreShownUprightUntilSwitchedOff() {
    auto store = std::make_shared<TMemorySettingsStore>();
    SetSettingsStore(store);
    QVERIFY(ShowPicturesUpright());
    QVERIFY(kShowPicturesUpright.Write(false));
    QCOMPARE(store->Read("Show Upright"), std::optional<QString>("0"));
    QVERIFY(!ShowPicturesUpright());
  }

  // Two screens: 1280 x 800 at the origin and 1024 x 768 to its right. "off right" moves x to 1280
  // - 620 = 660. "too big" shrinks the window to the screen. "tiny" grows it to 200 x 150. "beyond
  // second" moves x to 2304 - 600 = 1704. "too big for second" becomes the whole second screen.
  void windowBoundsAreClampedToAScreen_data() {
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("fits") << QRect(0, 0, 620, 460) << QRect(0, 0, 620, 460);
    QTest::newRow("off right") << QRect(5000, 10, 620, 460) << QRect(1280 - 620, 10, 620, 460);
    QTest::newRow("off top-left") << QRect(-3000, -3000, 620, 460) << QRect(0, 0, 620, 460);
    QTest::newRow("too big") << QRect(0, 0, 9000, 9000) << QRect(0, 0, 1280, 800);
    QTest::newRow("tiny") << QRect(10, 10, 1, 1) << QRect(10, 10, 200, 150);
    QTest::newRow("second screen") << QRect(1400, 100, 600, 400) << QRect(1400, 100, 600, 400);
    QTest::newRow("beyond second") << QRect(1280 + 1024 - 100, 100, 600, 400) << QRect(1280 + 1024 - 600, 100, 600, 400);
    QTest::newRow("too big for second") << QRect(1300, 0, 2000, 2000) << QRect(1280, 0, 1024, 768);
  }
  void windowBoundsAreClampedToAScreen() {
    QFETCH(QRect, wanted);
    QFETCH(QRect, expected);
    const QList<QRect> screens{QRect(0, 0, 1280, 800), QRect(1280, 0, 1024, 768)};
    QCOMPARE(ClampWindowBounds(wanted, screens), expected);
  }

  // Two thirds of the first screen, truncated, then centred on it. For 1280 x 800 that gives 853 x
  // 533 at ((1280 - 853) / 2, (800 - 533) / 2) = (213, 133). For the screen starting at y = 32
  // with height 1048: 1280 x 698 at (320, 32 + 175). With no screens at all, 620 x 460 at the
  // origin is used.
  void firstStartBoundsAreTwoThirdsOfTheFirstScreenCentred_data() {
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("laptop") << QList<QRect>{QRect(0, 0, 1280, 800)} << QRect(213, 133, 853, 533);
    QTest::newRow("panel on top, second screen") << QList<QRect>{QRect(0, 32, 1920, 1048), QRect(1920, 0, 1024, 768)}
                                                 << QRect(320, 207, 1280, 698);
    QTest::newRow("screen not at the origin") << QList<QRect>{QRect(-1024, 0, 1024, 768)} << QRect(-853, 128, 682, 512);
    QTest::newRow("no screens") << QList<QRect>{} << QRect(0, 0, 620, 460);
  }
  void firstStartBoundsAreTwoThirdsOfTheFirstScreenCentred() {
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, expected);
    QCOMPARE(FirstStartBounds(screens), expected);
  }

  // Plain values are 0x00BBGGRR: 255 is red, 16711680 is blue, and 0x332211 gives red 0x11, green
  // 0x22, blue 0x33. -1 gives no colour. -16777216 plus an index selects a palette colour: this
  // index gives the active Button colour, while index 99 gives none. Values of 0x01000000 or more,
  // other negative values, and values below the int32 range give no colour.
  void storedColors_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("hasColor");
    QTest::addColumn<QColor>("color");
    QPalette palette;
    QTest::newRow("keep") << qint64(-1) << false << QColor();
    QTest::newRow("red") << qint64(255) << true << QColor(255, 0, 0);
    QTest::newRow("blue") << qint64(16711680) << true << QColor(0, 0, 255);
    QTest::newRow("mixed") << qint64(0x00332211) << true << QColor(0x11, 0x22, 0x33);
    QTest::newRow("button face") << qint64(-16777201) << true << palette.color(QPalette::Active, QPalette::Button);
    QTest::newRow("unknown system") << qint64(-16777216 + 99) << false << QColor();
    QTest::newRow("too big") << qint64(0x01000000) << false << QColor();
    QTest::newRow("other negative") << qint64(-2) << false << QColor();
    QTest::newRow("below int32") << qint64(-5000000000LL) << false << QColor();
  }
  void storedColors() {
    QFETCH(qint64, value);
    QFETCH(bool, hasColor);
    QFETCH(QColor, color);
    const auto got = ColorFromSetting(value, QPalette());
    QCOMPARE(got.has_value(), hasColor);
    if (hasColor) {
      QCOMPARE(*got, color);
      // Only non-negative values are checked for converting back to the same number.
      if (value >= 0) QCOMPARE(ColorToSetting(*got), value);
    }
  }

  void pathHelpers() {
    // AddSlash adds a "/" only when one is missing, and turns an empty text into "/".
    QCOMPARE(AddSlash(""), QString("/"));
    QCOMPARE(AddSlash("/a"), QString("/a/"));
    QCOMPARE(AddSlash("/a/"), QString("/a/"));
    // "c:\\" in either case resolves to the home folder, while a Unix path is kept as it is.
    QCOMPARE(ResolveStoredFolder("c:\\"), QDir::homePath());
    QCOMPARE(ResolveStoredFolder("C:\\"), QDir::homePath());
    QCOMPARE(ResolveStoredFolder("/srv/photos"), QString("/srv/photos"));
    const QString file = root_.path() + "/sizes/f1500.bin";
    QVERIFY(lumora::test::MakeFile(file, 1500));
    QVERIFY(lumora::test::MakeFile(root_.path() + "/sizes/.hidden", 7));
    // FileSizeOf gives the byte count of a file, hidden or not, 0 for a folder, and -1 for a
    // missing path or an empty one.
    QCOMPARE(FileSizeOf(file), qint64(1500));
    QCOMPARE(FileSizeOf(root_.path() + "/sizes/.hidden"), qint64(7));
    QCOMPARE(FileSizeOf(root_.path() + "/sizes"), qint64(0));
    QCOMPARE(FileSizeOf(root_.path() + "/sizes/missing"), qint64(-1));
    QCOMPARE(FileSizeOf(""), qint64(-1));
  }

 private:
  // Reads from an explicit store rather than the global one, and parses the text with the given
  // fallback. A missing value also gives the fallback.
  static int ReadIntSettingFrom(TSettingsStore& store, const QString& name, int dflt) {
    const auto text = store.Read(name);
    return text ? ParseSettingInt(*text, dflt) : dflt;
  }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
