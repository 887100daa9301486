// Listing folders into the file list: masks, hidden and odd files, column texts, sorts,
// the drag data.
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "browser/browser_texts.h"
#include "browser/list_folder.h"
#include "platform/preferences.h"
#include "platform/settings.h"
#include "qt_test_support.h"
#include "ui/file_list_view.h"
#include "ui/status_bar.h"

using namespace lumora;
using namespace lumora::browser;
using namespace lumora::ui;

namespace {

// Collects the names in the order the listing returned them, so a test can check that order
// directly or sort it first.
QStringList Names(const QList<TFileEntry>& entries) {
  QStringList names;
  for (const TFileEntry& e : entries) names << e.name;
  return names;
}

// Reads the names row by row from the view, so the result follows the order on screen after a
// sort.
QStringList ListNames(const TFileListView& list) {
  QStringList names;
  for (int row = 0; row < list.Count(); ++row) names << list.NameAt(row);
  return names;
}

// Takes the list by value and sorts the copy. The sort is case-sensitive, so upper case comes
// first: {"a.jpg", "B.JPG"} becomes {"B.JPG", "a.jpg"}. It is used where the code under test fixes
// no order within a group.
QStringList Sorted(QStringList names) {
  names.sort();
  return names;
}

}  // namespace

// The folder built in initTestCase is shared by every listing test. The QTemporaryDir member
// deletes it when the test object is destroyed.
class FileListTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_;
  // Set once in initTestCase. Each test that lists it depends on that having run first.
  QString folder_;

 private slots:
  // Builds a folder with a mix of entries: sizes from 0 to 3000 bytes, upper- and lower-case
  // extensions, a name without a dot, a hidden file, a name ending in a dot, a folder and a pipe
  // with image names, a link to a.jpg and a dangling link. The listing tests check which of these
  // appear.
  void initTestCase() {
    QVERIFY(root_.isValid());
    folder_ = root_.path() + "/pics";
    using test::MakeFile;
    QVERIFY(MakeFile(folder_ + "/a.jpg", 3000));
    QVERIFY(MakeFile(folder_ + "/B.JPG", 100));
    QVERIFY(MakeFile(folder_ + "/photo.jpeg", 10));
    QVERIFY(MakeFile(folder_ + "/README", 10));
    QVERIFY(MakeFile(folder_ + "/x.gif", 2048));
    QVERIFY(MakeFile(folder_ + "/zero.bmp", 0));
    QVERIFY(MakeFile(folder_ + "/k.bmp", 1024));
    QVERIFY(MakeFile(folder_ + "/.hidden.jpg", 10));
    QVERIFY(MakeFile(folder_ + "/ends.", 10));
    // A folder whose name matches "*.jpg". The listings below leave it out.
    QVERIFY(QDir().mkpath(folder_ + "/dir.jpg"));
    // A named pipe with an image name. mkfifo returns 0 on success, and the listings skip it.
    QCOMPARE(mkfifo(QFile::encodeName(folder_ + "/pipe.jpg").constData(), 0600), 0);
    QVERIFY(QFile::link(folder_ + "/a.jpg", folder_ + "/link.png"));
    // A link to a file that does not exist. Neither the masked listing nor the view-all listing
    // includes it.
    QVERIFY(QFile::link(folder_ + "/nowhere.png", folder_ + "/broken.png"));
  }

  // The size text is whole kilobytes plus one, not rounded up. 0 and 1023 give 1, and 1024 and
  // 1500 give 2.
  void sizeText_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << "1";
    QTest::newRow("1023") << qint64(1023) << "1";
    QTest::newRow("1024") << qint64(1024) << "2";
    QTest::newRow("1500") << qint64(1500) << "2";
    // The product is qint64 from the first factor, so 5 GiB does not overflow int. 5368709120 /
    // 1024 = 5242880, plus one gives 5242881.
    QTest::newRow("5 GiB") << qint64(5) * 1024 * 1024 * 1024 << "5242881";
  }
  void sizeText() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(FileSizeKBText(bytes), text);
  }

  // The type text is the part after the last dot, upper-cased and cut to three characters:
  // "a.b.c.tiff" gives "TIF". A name without a dot, or with nothing after its last dot, gives "".
  void typeText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::newRow("jpeg") << "photo.jpeg" << "JPE";
    QTest::newRow("upper") << "PHOTO.JPG" << "JPG";
    QTest::newRow("none") << "README" << "";
    QTest::newRow("last dot") << "a.b.c.tiff" << "TIF";
    QTest::newRow("trailing dot") << "x." << "";
    QTest::newRow("short") << "a.z" << "Z";
  }
  void typeText() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QCOMPARE(FileTypeText(name), type);
  }

  // Each character switches one type, in a fixed order: 0 JPEG, 1 GIF, 2 BMP, 3 ICO, 4 WMF/EMF, 5
  // AVI, 6 PCX, 7 PNG, 8 TGA, 9 TIFF, 10 anymaps, 11 WebP, 12 AVIF, 13 HEIC/HEIF, 14 JXL. Only '1'
  // turns a type on.
  void masksFromFileTypes_data() {
    QTest::addColumn<QString>("types");
    QTest::addColumn<QString>("masks");
    const QString jpeg = "*.jpg;*.jpeg;*.jpe;*.jif;*.jfif;", bmp = "*.bmp;*.dib;*.rle;", tiff = "*.tif;*.tiff;";
    const QString anymaps = "*.pbm;*.pgm;*.ppm;*.pnm;";
    // Today's types, added last: on wherever the string is too short to name them.
    const QString today = "*.webp;*.avif;*.heic;*.heif;*.jxl;";
    const QString first = jpeg + "*.gif;" + bmp + "*.ico;*.wmf;*.emf;*.avi;*.pcx;*.png;*.tga;" + tiff;
    QTest::newRow("all") << "111111111111111" << first + anymaps + today;
    QTest::newRow("eleven types") << "11111111111" << first + anymaps + today;
    QTest::newRow("none") << "000000000000000" << "";
    QTest::newRow("anymaps only") << "000000000010000" << anymaps;
    QTest::newRow("anymaps of eleven") << "00000000001" << anymaps + today;
    QTest::newRow("today's only") << "000000000001111" << today;
    QTest::newRow("webp and jxl") << "000000000001001" << "*.webp;*.jxl;";
    // Strings stored before the anymaps were a type keep their ten types; later ones are on.
    QTest::newRow("ten types") << "1111111111" << first + anymaps + today;
    QTest::newRow("ten off") << "0000000000" << anymaps + today;
    QTest::newRow("empty") << "" << anymaps + today;
    // "01" turns on GIF alone among the first ten. The missing positions 10 to 14 add anymaps and
    // today's types.
    QTest::newRow("short") << "01" << "*.gif;" + anymaps + today;
    // Any character other than '1' turns its type off. Here only positions 0, 2, 9 and 13 hold
    // '1', giving JPEG, BMP, TIFF and HEIC/HEIF; the 'x' at 10 turns anymaps off.
    QTest::newRow("other characters") << "1x1Y000001x0x1x" << jpeg + bmp + tiff + "*.heic;*.heif;";
    // A '1' beyond the fifteen known positions adds nothing.
    QTest::newRow("longer") << "00000000000000001" << "";
  }
  void masksFromFileTypes() {
    QFETCH(QString, types);
    QFETCH(QString, masks);
    QCOMPARE(BuildFileMasks(types), masks);
  }

  // A mask is each piece ended by ';'. A last piece without ';' is dropped, and empty pieces are
  // kept as empty strings.
  void maskSplitting() {
    QCOMPARE(SplitFileMasks("*.jpg;*.gif;"), (QStringList{"*.jpg", "*.gif"}));
    QCOMPARE(SplitFileMasks("*.jpg;*.gif"), QStringList{"*.jpg"});  // a last piece without ";" is no mask
    QCOMPARE(SplitFileMasks(";;"), (QStringList{"", ""}));
    QCOMPARE(SplitFileMasks(""), QStringList{});
    // A long list keeps every mask (the default types' masks alone pass 100 characters).
    const QString longRest = "*.a;" + QString(99, 'x') + ";*.b;";
    QCOMPARE(SplitFileMasks(longRest), (QStringList{"*.a", QString(99, 'x'), "*.b"}));
    // 27 is every mask of all fifteen types: 18 for the first ten, 4 anymaps and 5 of today's
    // types. So the default string switches every type on.
    QCOMPARE(SplitFileMasks(BuildFileMasks(kDefaultFileTypes)).size(), 27);
    QCOMPARE(SplitFileMasks(BuildFileMasks(kDefaultFileTypes)).last(), QString("*.jxl"));
  }

  // Matching ignores case, non-ASCII letters included. "*.*" also matches a name with no dot, '?'
  // takes exactly one character, and an empty mask matches nothing.
  void maskMatching_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same case") << "a.jpg" << "*.jpg" << true;
    QTest::newRow("other case") << "PHOTO.JPG" << "*.jpg" << true;
    QTest::newRow("longer ext") << "photo.jpeg" << "*.jpg" << false;
    QTest::newRow("star dot star no dot") << "README" << "*.*" << true;
    QTest::newRow("star dot star") << "a.b" << "*.*" << true;
    QTest::newRow("question") << "a1.png" << "a?.png" << true;
    QTest::newRow("question needs one") << "a.png" << "a?.png" << false;
    QTest::newRow("empty mask") << "a.jpg" << "" << false;
    QTest::newRow("middle star") << "holiday-2026.tif" << "hol*26.tif" << true;
    QTest::newRow("non ascii") << "ÉTÉ.JPG" << "été.*" << true;
    // A "*" in the name must not use up the mask's star.
    QTest::newRow("star in name") << "*b.jpg" << "*.jpg" << true;
    QTest::newRow("star in name and mask") << "*x*ab" << "*ab" << true;
  }
  void maskMatching() {
    QFETCH(QString, name);
    QFETCH(QString, mask);
    QFETCH(bool, matches);
    QCOMPARE(MatchesMask(name, mask), matches);
  }

  // These rows are the cases IsImageFileName must get right. "a.jp" and "a." count as images while
  // "x.web" does not. AVI is rejected even though the type masks include "*.avi".
  void imageTypeTest_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isImage");
    QTest::newRow("jpg") << "a.jpg" << true;
    QTest::newRow("JPG") << "A.JPG" << true;
    QTest::newRow("jpeg") << "a.jpeg" << true;
    QTest::newRow("tiff") << "a.tiff" << true;
    QTest::newRow("emf") << "a.EMF" << true;
    QTest::newRow("pgm") << "a.pgm" << true;
    QTest::newRow("txt") << "a.txt" << false;
    QTest::newRow("jp substring") << "a.jp" << true;
    QTest::newRow("no extension") << "README" << false;
    QTest::newRow("avi not listed") << "clip.avi" << false;
    QTest::newRow("trailing dot") << "a." << true;
    QTest::newRow("wmf") << "x.wmf" << true;
    QTest::newRow("webp") << "x.WebP" << true;
    QTest::newRow("avif") << "x.avif" << true;
    QTest::newRow("heic") << "x.HEIC" << true;
    QTest::newRow("jxl") << "x.jxl" << true;
    QTest::newRow("avi is no avif") << "clip.AVI" << false;
    QTest::newRow("webp prefix") << "x.web" << false;
  }
  void imageTypeTest() {
    QFETCH(QString, name);
    QFETCH(bool, isImage);
    QCOMPARE(IsImageFileName(name), isImage);
  }

  // Works on the type column's text and ignores case. It accepts the four-letter "WEBP" as well as
  // three-letter texts, and rejects empty text and AVI.
  void shownTypeTest() {
    QVERIFY(!IsImageTypeText(""));
    QVERIFY(IsImageTypeText("JPG"));
    QVERIFY(IsImageTypeText("png"));
    QVERIFY(!IsImageTypeText("AVI"));
    QVERIFY(IsImageTypeText("WEBP"));
    QVERIFY(IsImageTypeText("heic"));
  }

  // With the default masks, seven of the fixture's entries are listed. README, .hidden.jpg,
  // "ends.", dir.jpg, pipe.jpg and broken.png are skipped.
  void listingKeepsMaskOrderAndSkipsOddEntries() {
    const auto entries = ListFolderEntries(folder_, BuildFileMasks(kDefaultFileTypes), false);
    const QStringList names = Names(entries);
    // Grouped by mask, in mask order: jpg, jpeg, gif, bmp, png.
    QCOMPARE(Sorted(names.mid(0, 2)), (QStringList{"B.JPG", "a.jpg"}));
    QCOMPARE(names.mid(2, 1), QStringList{"photo.jpeg"});
    QCOMPARE(names.mid(3, 1), QStringList{"x.gif"});
    QCOMPARE(Sorted(names.mid(4, 2)), (QStringList{"k.bmp", "zero.bmp"}));
    QCOMPARE(names.mid(6), QStringList{"link.png"});
    // The link is listed with its target's size.
    QCOMPARE(entries[6].size, qint64(3000));
  }

  // Each type lists every extension the image library reads it under, and switching a
  // type off hides all of them.
  void everyExtensionOfATypeIsListed_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("JPEG") << 0 << QStringList{"a.jpg", "b.JPEG", "c.jpe", "d.jif", "e.jfif"};
    QTest::newRow("BMP") << 2 << QStringList{"a.bmp", "b.dib", "c.RLE"};
    QTest::newRow("metafiles") << 4 << QStringList{"a.wmf", "b.emf"};
    QTest::newRow("TIFF") << 9 << QStringList{"a.tif", "scan.tiff"};
    QTest::newRow("anymaps") << 10 << QStringList{"a.pbm", "b.pgm", "c.ppm", "d.pnm"};
    QTest::newRow("HEIF") << 13 << QStringList{"a.heic", "b.HEIF"};
  }
  // Every name of the type must be listed with the default masks. notes.txt matches no mask and
  // must not appear. Sorting is needed because entries come grouped by mask.
  void everyExtensionOfATypeIsListed() {
    QFETCH(int, type);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    for (const QString& name : names) QVERIFY(test::MakeFile(dir.filePath(name), 10));
    QVERIFY(test::MakeFile(dir.filePath("notes.txt"), 10));
    QCOMPARE(Sorted(Names(ListFolderEntries(dir.path(), BuildFileMasks(kDefaultFileTypes), false))), Sorted(names));
    QString types = kDefaultFileTypes;
    // Turns off one position of the type string. For example, 13 removes "*.heic" and "*.heif"
    // together, which leaves the folder listing empty.
    types[type] = QLatin1Char('0');
    QCOMPARE(Names(ListFolderEntries(dir.path(), BuildFileMasks(types), false)), QStringList{});
  }

  // View-all with no masks lists regular, non-hidden files whatever their name: README and "ends."
  // now appear, and link.png is listed. The folder, the pipe, the dangling link and the dot file
  // are still left out.
  void viewAllListsEveryRegularVisibleFile() {
    const auto entries = ListFolderEntries(folder_, QString(), true);
    QCOMPARE(Sorted(Names(entries)),
             (QStringList{"B.JPG", "README", "a.jpg", "ends.", "k.bmp", "link.png", "photo.jpeg", "x.gif", "zero.bmp"}));
  }

  // Listing runs once per mask and does not merge duplicates. Both files match "*.jpg" and "*.JPG"
  // case-insensitively, so each is listed twice.
  void aFileMatchingTwoMasksIsListedTwice() {
    const auto entries = ListFolderEntries(folder_, "*.jpg;*.JPG;", false);
    QCOMPARE(Names(entries).count("a.jpg"), 2);
    QCOMPARE(Names(entries).count("B.JPG"), 2);
  }

  void listFolderFillsTheListAndTheCount_data() {
    QTest::addColumn<QString>("masks");
    QTest::addColumn<bool>("viewAll");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("count");
    QTest::newRow("default") << BuildFileMasks(kDefaultFileTypes) << false << true << 7;
    QTest::newRow("no types") << QString() << false << true << 0;
    QTest::newRow("view all") << QString() << true << true << 9;
    QTest::newRow("missing folder") << BuildFileMasks(kDefaultFileTypes) << false << false << 0;
  }
  // View-all is a global setting read by ListFolder.
  void listFolderFillsTheListAndTheCount() {
    QFETCH(QString, masks);
    QFETCH(bool, viewAll);
    QFETCH(bool, exists);
    QFETCH(int, count);
    TFileListView list;
    // Two panels. The count text goes to panel 1.
    TStatusBar bar({{25, Qt::AlignHCenter}, {80, Qt::AlignHCenter}});
    const QString before = QDir::currentPath();
    SetViewAllFiles(viewAll);
    // The first listing (JPEG, plus the types that are on by default past the end of "1") fills
    // the list. The second call must then replace it, and for a missing folder it must clear both
    // the rows and ListedFolder.
    ListFolder(&list, folder_, &bar, BuildFileMasks("1")); // something listed first
    ListFolder(&list, exists ? folder_ : folder_ + "/gone", &bar, masks);
    // Reset before any check, so a failing compare cannot leave view-all on for later tests.
    SetViewAllFiles(false);
    QCOMPARE(list.Count(), count);
    QCOMPARE(bar.PanelText(1), QString::number(count) + texts::kFilesSuffix);
    QCOMPARE(list.ListedFolder(), exists ? folder_ : QString());
    QCOMPARE(QDir::currentPath(), before);  // the working folder is never changed
  }

  // Fill takes a folder and entries of {name, bytes, modification seconds}. 1500 bytes shows "2"
  // and 0 shows "1". The time is written in the system locale with FileTimeFormat() and must parse
  // back to the same clock time.
  void columnTexts() {
    TFileListView list;
    const qint64 when = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toSecsSinceEpoch();
    list.Fill("/f", {{"photo.jpeg", 1500, when}, {"README", 0, when}});
    QCOMPARE(list.topLevelItem(0)->text(0), QString("photo.jpeg"));
    QCOMPARE(list.topLevelItem(0)->text(1), QString("2"));
    QCOMPARE(list.topLevelItem(0)->text(2), QString("JPE"));
    QCOMPARE(list.topLevelItem(1)->text(1), QString("1"));
    QCOMPARE(list.topLevelItem(1)->text(2), QString(""));
    const QString modified = list.topLevelItem(0)->text(3);
    QVERIFY2(modified.endsWith("05:06:07"), qPrintable(modified));
    QCOMPARE(QLocale::system().toDateTime(modified, FileTimeFormat()).time(), QTime(5, 6, 7));
    QCOMPARE(list.topLevelItem(0)->textAlignment(1) & Qt::AlignRight, int(Qt::AlignRight));
    QCOMPARE(list.columnWidth(0), 160);
    QCOMPARE(list.columnWidth(1), 60);
    QCOMPARE(list.columnWidth(3), 140);
    QCOMPARE(list.headerItem()->text(1), QString("Size (KB)"));
    QCOMPARE(list.headerItem()->text(2), QString("Type"));
    QCOMPARE(list.headerItem()->text(3), QString("Modified"));
    QCOMPARE(list.PathOf("README"), QString("/f/README"));
  }

  // Names compare without case, so a < B < c < d < e. By type, the empty type comes first, then
  // GIF, then JPG, with ties ordered by name. B and e share a time; the tie goes by name, and
  // descending reverses it too.
  void sorting_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("order");
    // Entries: name, size, time (see sorting()).
    QTest::newRow("name asc") << 0 << true << QStringList{"a.jpg", "B.jpg", "c.gif", "d.GIF", "e"};
    QTest::newRow("name desc") << 0 << false << QStringList{"e", "d.GIF", "c.gif", "B.jpg", "a.jpg"};
    QTest::newRow("size asc") << 1 << true << QStringList{"e", "c.gif", "B.jpg", "a.jpg", "d.GIF"};
    QTest::newRow("size desc") << 1 << false << QStringList{"d.GIF", "a.jpg", "B.jpg", "c.gif", "e"};
    QTest::newRow("type asc") << 2 << true << QStringList{"e", "c.gif", "d.GIF", "a.jpg", "B.jpg"};
    QTest::newRow("type desc") << 2 << false << QStringList{"B.jpg", "a.jpg", "d.GIF", "c.gif", "e"};
    QTest::newRow("time asc") << 3 << true << QStringList{"c.gif", "B.jpg", "e", "a.jpg", "d.GIF"};
    QTest::newRow("time desc") << 3 << false << QStringList{"d.GIF", "a.jpg", "e", "B.jpg", "c.gif"};
  }
  void sorting() {
    QFETCH(int, column);
    QFETCH(bool, ascending);
    QFETCH(QStringList, order);
    const qint64 t = 1'700'000'000;
    // Sizes in KB: a 3, B 2, c 1 (1023 bytes), d 5, e 1 (0 bytes): equal KB keeps no
    // order, so c and e differ in bytes only where the order does not depend on it.
    TFileListView list;
    list.Fill("/f", {{"d.GIF", 5000, t + 100},
                     {"B.jpg", 1024, t},
                     {"e", 0, t},
                     {"a.jpg", 2048, t + 50},
                     {"c.gif", 1023, t - 10}});
    if (column == 1) {
      // c and e share the key "1": only their place against the others is defined.
      QVERIFY(list.SortBy(column, ascending));
      QStringList names = ListNames(list);
      const int c = names.indexOf("c.gif"), e = names.indexOf("e");
      QVERIFY(qAbs(c - e) == 1);
      // Writes the expected names into the two tied slots, so the compare checks only where the
      // pair sits among the others.
      names[std::min(c, e)] = order[std::min(c, e)];
      names[std::max(c, e)] = order[std::max(c, e)];
      QCOMPARE(names, order);
      return;
    }
    QVERIFY(list.SortBy(column, ascending));
    QCOMPARE(ListNames(list), order);
  }

  // After the name sort "b" moves from row 0 to row 1 but stays selected and focused. Column 7
  // does not exist, and SortBy reports that by returning false.
  void sortKeepsTheSelection() {
    TFileListView list;
    list.Fill("/f", {{"b", 1, 1}, {"a", 1, 1}, {"c", 1, 1}});
    list.SelectOnly(0);  // "b"
    QVERIFY(list.SortBy(0, true));
    QCOMPARE(list.SelectedNames(), QStringList{"b"});
    QCOMPARE(list.FocusedName(), QString("b"));
    QVERIFY(!list.SortBy(7, true));
  }

  // CompareFileKeys returns -1, 0 or 1. Descending and swapping the arguments must each negate it.
  void compareIsThreeWay_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("nameA");
    QTest::addColumn<qint64>("sizeA");
    QTest::addColumn<QString>("nameB");
    QTest::addColumn<qint64>("sizeB");
    QTest::addColumn<int>("ascending");
    // "a.jpg" comes before "B.jpg", so names compare with ASCII case folded.
    QTest::newRow("upper before lower letter") << 0 << "a.jpg" << qint64(1) << "B.jpg" << qint64(1) << -1;
    // 'é' is not folded and orders after every ASCII letter, so "é.jpg" comes after "f.jpg".
    QTest::newRow("only ascii folded") << 0 << "é.jpg" << qint64(1) << "f.jpg" << qint64(1) << 1;
    QTest::newRow("same name other case") << 0 << "A" << qint64(1) << "a" << qint64(1) << 0;
    QTest::newRow("equal kb") << 1 << "x" << qint64(0) << "y" << qint64(1023) << 0;
    QTest::newRow("kb") << 1 << "x" << qint64(1023) << "y" << qint64(1024) << -1;
    // Type decides first: BMP < PNG puts "z.bmp" before "a.png". Only equal types fall back to the
    // name.
    QTest::newRow("type before name") << 2 << "z.bmp" << qint64(1) << "a.png" << qint64(1) << -1;
    QTest::newRow("type tie by name") << 2 << "b.png" << qint64(1) << "A.PNG" << qint64(1) << 1;
  }
  void compareIsThreeWay() {
    QFETCH(int, column);
    QFETCH(QString, nameA);
    QFETCH(qint64, sizeA);
    QFETCH(QString, nameB);
    QFETCH(qint64, sizeB);
    QFETCH(int, ascending);
    const auto a = TFileSortKeys::For({nameA, sizeA, 5});
    const auto b = TFileSortKeys::For({nameB, sizeB, 5});
    QCOMPARE(CompareFileKeys(a, b, column, true), ascending);
    QCOMPARE(CompareFileKeys(a, b, column, false), -ascending);
    QCOMPARE(CompareFileKeys(b, a, column, true), -ascending);
  }

  // The fifth argument turns on natural order, where runs of digits compare as numbers. "x100"
  // comes after "X99" because 100 > 99 and case is folded. Equal values such as 007 and 7 fall
  // back to character order, and '0' < '7'.
  void naturalOrderCountsNumbers_data() {
    QTest::addColumn<QString>("nameA");
    QTest::addColumn<QString>("nameB");
    QTest::addColumn<int>("natural");
    QTest::newRow("img2 before img10") << "img2.jpg" << "img10.jpg" << -1;
    QTest::newRow("longer number later") << "x100" << "X99" << 1;
    QTest::newRow("number ends, text follows") << "a9b" << "a10a" << -1;
    QTest::newRow("several numbers") << "v1.10.2" << "v1.9.30" << 1;
    QTest::newRow("leading zeros: same number, byte order") << "img007.jpg" << "img7.jpg" << -1;
    QTest::newRow("digit before letter") << "a1" << "ab" << -1;
    QTest::newRow("shorter name first") << "img1" << "img1a" << -1;
    // These numbers do not fit in 64 bits, but they must still compare correctly.
    QTest::newRow("beyond 64 bits") << "f123456789012345678901" << "f123456789012345678902" << -1;
    QTest::newRow("same name other case") << "Photo1" << "PHOTO1" << 0;
    QTest::newRow("no digits: bytes") << "b.png" << "a.png" << 1;
  }
  void naturalOrderCountsNumbers() {
    QFETCH(QString, nameA);
    QFETCH(QString, nameB);
    QFETCH(int, natural);
    const auto a = TFileSortKeys::For({nameA, 1, 5});
    const auto b = TFileSortKeys::For({nameB, 1, 5});
    // Both rows carry the same time, so the modified column also falls through to the natural name
    // order.
    for (const int column : {int(kNameColumn), int(kModifiedColumn)}) {
      QCOMPARE(CompareFileKeys(a, b, column, true, true), natural);
      QCOMPARE(CompareFileKeys(b, a, column, true, true), -natural);
      QCOMPARE(CompareFileKeys(a, b, column, false, true), -natural);
    }
  }

  // Natural order is used while the store holds no value for it. Writing false switches back to
  // character order, where '1' < '2' puts "img10.jpg" before "img2.jpg".
  void theListSortsNaturallyUnlessPreferencesSayOtherwise() {
    auto store = std::make_shared<platform::TMemorySettingsStore>();
    platform::SetSettingsStore(store);
    TFileListView list;
    list.Fill("/f", {{"img10.jpg", 1, 1}, {"img2.jpg", 1, 1}, {"img1.jpg", 1, 1}, {"IMG3.png", 1, 1}});
    list.SelectOnly(1);
    QVERIFY(list.SortBy(0, true));
    QCOMPARE(ListNames(list), (QStringList{"img1.jpg", "img2.jpg", "IMG3.png", "img10.jpg"}));
    // PNG comes after JPG, so IMG3.png goes last. The three JPG files keep their natural order.
    QVERIFY(list.SortBy(2, true));  // by type, then by name
    QCOMPARE(ListNames(list), (QStringList{"img1.jpg", "img2.jpg", "img10.jpg", "IMG3.png"}));
    QVERIFY(platform::kNaturalNameOrder.Write(false));
    QVERIFY(list.SortBy(0, true));
    QCOMPARE(ListNames(list), (QStringList{"img1.jpg", "img10.jpg", "img2.jpg", "IMG3.png"}));
    QCOMPARE(list.SelectedNames(), QStringList{"img2.jpg"});
    // Clears the store so later tests do not see this preference.
    platform::SetSettingsStore(nullptr);
  }

  // A case-exact match wins even when an earlier row matches without case. Otherwise the first
  // case-insensitive match is returned, and -1 when there is none.
  void findNamePrefersAnExactMatch() {
    TFileListView list;
    list.Fill("/f", {{"PHOTO.JPG", 1, 1}, {"photo.jpg", 1, 1}, {"Other.png", 1, 1}});
    QCOMPARE(list.FindName("photo.jpg"), 1);
    QCOMPARE(list.FindName("PHOTO.JPG"), 0);
    QCOMPARE(list.FindName("Photo.Jpg"), 0);
    QCOMPARE(list.FindName("other.PNG"), 2);
    QCOMPARE(list.FindName("missing"), -1);
  }

  // The drag data holds file URLs for the selected rows only, in list order, and the list's tag as
  // decimal text under kListTagMimeType.
  void dragCarriesUrisAndTheTag() {
    TFileListView list;
    list.SetTag(1);
    list.Fill(folder_, {{"a.jpg", 1, 1}, {"B.JPG", 1, 1}, {"x.gif", 1, 1}});
    list.topLevelItem(0)->setSelected(true);
    list.topLevelItem(2)->setSelected(true);
    // DragData returns a new object, which the unique_ptr owns and deletes.
    std::unique_ptr<QMimeData> data(list.DragData(list.selectedItems()));
    QVERIFY(data);
    QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(folder_ + "/a.jpg"), QUrl::fromLocalFile(folder_ + "/x.gif")}));
    QCOMPARE(data->data(kListTagMimeType), QByteArray("1"));
    TFileListView empty;  // nothing listed: nothing to drag
    empty.Fill(QString(), {{"a.jpg", 1, 1}});
    // With no listed folder there are no paths to form, so DragData returns null.
    QVERIFY(!empty.DragData({empty.topLevelItem(0)}));
  }

  // The view starts a drag with the model's data of the selected indexes (one per
  // column): the selected files go, each once, in list order; the current item does not
  // go unless it is selected.
  void dragTakesTheSelectionNotTheCurrentItem() {
    TFileListView list;
    list.SetTag(1);
    list.Fill(folder_, {{"a.jpg", 1, 1}, {"b.jpg", 1, 1}, {"c.jpg", 1, 1}, {"d.jpg", 1, 1}});
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // NoUpdate makes "b.jpg" current without selecting it, so the drag must leave it out.
    list.setCurrentItem(list.topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
    list.topLevelItem(3)->setSelected(true);
    // Selected out of list order; the URLs still come as c then d.
    list.topLevelItem(2)->setSelected(true);
    QCOMPARE(list.FocusedName(), QString("b.jpg"));
    std::unique_ptr<QMimeData> data(list.model()->mimeData(list.selectionModel()->selectedIndexes()));
    QVERIFY(data);
    QVERIFY(data->hasFormat("text/uri-list"));
    QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(folder_ + "/c.jpg"), QUrl::fromLocalFile(folder_ + "/d.jpg")}));
    QCOMPARE(data->data(kListTagMimeType), QByteArray("1"));
    QVERIFY(data->urls().front().toLocalFile().startsWith('/'));
  }
};

// Runs each private slot in turn, each data function feeding its rows. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FileListTest)
#include "file_list_test.moc"
