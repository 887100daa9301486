// The tool windows' rules without a display: the EXIF window's colour and refills, the
// image properties' rows, preview and background, the transparency selector's pixel.
#include <QtTest>

#include "formats/exif_reader.h"
#include "platform/preferences.h"
#include "platform/settings.h"
#include "tests/imaging/tiff_test_builder.h"
#include "tools/exif_rules.h"
#include "tools/file_prop_rules.h"
#include "tools/gif_trans_rules.h"
#include "tools/image_date_time.h"
#include "tools_test_files.h"

using namespace lumora;
using namespace lumora::tools;

// dir_ is shared by all the tests here, so each writes files under its own name.
class ToolRulesTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void exifWindowColourAndRows() {
    QCOMPARE(ExifBackgroundColor(), QColor(255, 254, 234));
    QCOMPARE(kExifDescriptionWidth, 158);
    QCOMPARE(kExifValueWidth, 400);
    const QString path = dir_.filePath("cam.jpg");
    // The Make text contains the byte 0xE9 and markup.
    test::WriteExifJpeg(path, exif::TByteOrder::Motorola, "Caf\xE9 <b>x</b>");
    const auto rows = ExifRowTexts(exif::ReadExifFile(QFile::encodeName(path).toStdString()));
    QCOMPARE(int(rows.size()), 6);
    QCOMPARE(rows[0].first, QString("Make"));
    QCOMPARE(rows[0].second, QString::fromUtf8("Caf\xC3\xA9 <b>x</b>"));  // Latin-1 read, markup kept as text
    // Rationals are shown as numerator/denominator without reduction, and signed values keep their
    // sign.
    QCOMPARE(rows[3].second, QString("28/10"));
    QCOMPARE(rows[4].second, QString("-1/3"));
    // Undefined bytes are listed as decimal numbers separated by commas.
    QCOMPARE(rows[5].second, QString("48,50,49,48"));
  }

  void exifWindowRefillsOnlyWhenVisibleForAnotherExistingFile_data() {
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("refills");
    // A refill needs all three conditions: the window is visible, the selected file differs from
    // the one listed, and that file exists.
    QTest::newRow("visible, another file") << true << "/a.jpg" << "/b.jpg" << true << true;
    QTest::newRow("hidden") << false << "/a.jpg" << "/b.jpg" << true << false;
    QTest::newRow("same file") << true << "/a.jpg" << "/a.jpg" << true << false;
    QTest::newRow("missing file") << true << "/a.jpg" << "/b.jpg" << false << false;
    QTest::newRow("no file") << true << "/a.jpg" << "" << false << false;
  }
  void exifWindowRefillsOnlyWhenVisibleForAnotherExistingFile() {
    QFETCH(bool, visible);
    QFETCH(QString, listed);
    QFETCH(QString, selected);
    QFETCH(bool, exists);
    QFETCH(bool, refills);
    QCOMPARE(RefillsOnSelection(visible, listed, selected, exists), refills);
  }

  void openFailureNamesTheFileAndTheReason() {
    QCOMPARE(OpenFailureText("/x/a.jpg", "Permission denied"),
             QString("Cannot open file \"/x/a.jpg\". Permission denied"));
  }

  void imageDateTimeIsTheCameraDateElseTheFileTime() {
    const QString camera = dir_.filePath("dated.jpg");
    test::WriteExifJpeg(camera, exif::TByteOrder::Intel, "Canon", "2001:05:12 14:03:22");
    // A camera date is returned exactly as stored in EXIF.
    QCOMPARE(GetImageDateTime(camera), QString("2001:05:12 14:03:22"));
    const QString plain = dir_.filePath("plain.bmp");
    test::TwoColorPicture(4, 4)->SaveToFile(QFile::encodeName(plain).toStdString());
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(moment, QFileDevice::FileModificationTime));
    file.close();
    // Without EXIF, the file's modification time is shown in the locale's short format with
    // seconds. A missing file gives an empty string.
    QCOMPARE(GetImageDateTime(plain, us), QString("3/5/24 2:07:09 PM"));
    QCOMPARE(GetImageDateTime(dir_.filePath("missing.jpg")), QString());
  }

  void propertiesRowsOfADescribedFile() {
    TFileProps props;
    props.Path = "/pics/<i>beach</i>.jpg";
    props.Found = true;
    props.Modified = QDateTime(QDate(2001, 5, 12), QTime(14, 3, 22));
    props.Size = 1024;
    props.Described = true;
    props.Type = "JPEG Image";
    props.SubType = "Baseline";
    props.Options = "";
    props.Colors = "16.7M";
    props.Width = 640;
    props.Height = 480;
    props.BitsPerPixel = 24;
    props.GraphicCount = 1;
    // There are eleven rows in a fixed order. The path keeps its markup as text, and 1024 bytes
    // shows as 2K because of bytes / 1024 + 1. The date uses the short format without seconds.
    const auto rows = FilePropRows(props, QLocale(QLocale::English, QLocale::UnitedStates));
    const std::vector<std::pair<QString, QString>> expected = {
        {"FileName", "/pics/<i>beach</i>.jpg"}, {"File Date", "5/12/01 2:03 PM"}, {"File Size", "2K"},
        {"Type", "JPEG Image"}, {"SubType", "Baseline"}, {"Options", ""}, {"Width", "640"}, {"Height", "480"},
        {"Colors", "16.7M"}, {"BitsPerPixel", "24"}, {"GraphicCount", "1"}};
    QCOMPARE(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) QCOMPARE(rows[i], expected[i]);
    QCOMPARE(FileDateText(QDateTime(QDate(2001, 5, 12), QTime(9, 5)), QLocale(QLocale::English, QLocale::UnitedStates)),
             QString("5/12/01 9:05 AM"));
  }

  void propertiesOfAFileThatIsMissingOrNotAPicture() {
    const TFileProps missing = GatherFileProps(dir_.filePath("gone.jpg"));
    const auto rows = FilePropRows(missing, QLocale::c());
    // In the fixed row order, rows 1 to 3 are the date, size and type, and rows 6 and 10 are the
    // width and GraphicCount.
    QCOMPARE(rows[1].second, QString());  // no date or size of an earlier file
    QCOMPARE(rows[2].second, QString());
    QCOMPARE(rows[3].second, QString());
    QCOMPARE(rows[6].second, QString("0"));
    QCOMPARE(rows[10].second, QString("0"));
    QVERIFY(!ShowsPreview(missing));

    const QString text = dir_.filePath("notes.txt");
    QVERIFY(test::MakeFile(text, 1024));
    const TFileProps notPicture = GatherFileProps(text);
    // A file that exists but is not a picture is Found but not Described. It still gets its size
    // row and no preview.
    QVERIFY(notPicture.Found && !notPicture.Described);
    QCOMPARE(FilePropRows(notPicture, QLocale::c())[2].second, QString("2K"));
    QVERIFY(!ShowsPreview(notPicture));
  }

  void propertiesGiveTheSizeOfThePictureAsShown() {
    // Stored 30 x 10 with orientation 8: shown 10 x 30 unless Preferences ask for the stored pixels.
    const QString path = dir_.filePath("portrait.tif");
    test::WriteFileBytes(path.toStdString(), test::OrientedTiff(30, 10, 8));
    // The memory store gives the preference Write a place to land. It is cleared at the end so
    // other tests start without it.
    auto store = std::make_shared<platform::TMemorySettingsStore>();
    platform::SetSettingsStore(store);
    const TFileProps upright = GatherFileProps(path);
    // Orientation 8 swaps the sides, so the stored 30 x 10 reads as 10 x 30.
    QCOMPARE(QSize(upright.Width, upright.Height), QSize(10, 30));
    QVERIFY(platform::kShowPicturesUpright.Write(false));
    const TFileProps stored = GatherFileProps(path);
    QCOMPARE(QSize(stored.Width, stored.Height), QSize(30, 10));
    platform::SetSettingsStore(nullptr);
  }

  void previewOnlyBelow6001K() {
    TFileProps props;
    props.Found = props.Described = true;
    props.Size = 6'145'023;
    QVERIFY(ShowsPreview(props));
    // 6'145'024 is exactly 6001 x 1024, the first size that shows no preview.
    props.Size = 6'145'024;
    QVERIFY(!ShowsPreview(props));
  }

  void backgroundFallsFromDarkRedTowardsBlack() {
    // Red is 140 - 140 * x / 400 with integer division. At x = 200 that gives 140 - 70 = 70.
    QCOMPARE(BackgroundColumnColor(0, 400), QColor(140, 0, 0));
    QCOMPARE(BackgroundColumnColor(200, 400), QColor(70, 0, 0));
    QCOMPARE(BackgroundColumnColor(399, 400), QColor(1, 0, 0));  // 140 - 140 * 399 div 400
    QCOMPARE(BackgroundColumnColor(3, 400), QColor(139, 0, 0));  // 140 + (-420 div 400): toward zero
    // Across the width, the red value never rises from one column to the next.
    for (int x = 1; x < 400; ++x) QVERIFY(BackgroundColumnColor(x, 400).red() <= BackgroundColumnColor(x - 1, 400).red());
  }

  void pixelUnderThePointerOfAFittedPicture() {
    // A 2 x 1 picture shown in a 200 x 100 box.
    QCOMPARE(PixelUnder({0, 0}, {200, 100}, {2, 1}), std::optional<QPoint>(QPoint(0, 0)));
    QCOMPARE(PixelUnder({99, 99}, {200, 100}, {2, 1}), std::optional<QPoint>(QPoint(0, 0)));
    QCOMPARE(PixelUnder({100, 50}, {200, 100}, {2, 1}), std::optional<QPoint>(QPoint(1, 0)));
    QCOMPARE(PixelUnder({199, 99}, {200, 100}, {2, 1}), std::optional<QPoint>(QPoint(1, 0)));
    QCOMPARE(PixelUnder({200, 50}, {200, 100}, {2, 1}), std::nullopt);
    QCOMPARE(PixelUnder({-1, 50}, {200, 100}, {2, 1}), std::nullopt);
    QCOMPARE(PixelUnder({5, 100}, {200, 100}, {2, 1}), std::nullopt);
    QCOMPARE(PixelUnder({5, 5}, {0, 0}, {2, 1}), std::nullopt);
    // The three texts are the red, green and blue values, each after its letter and an equals
    // sign.
    const auto white = ColorPanelTexts(RGBColor(255, 255, 255));
    QCOMPARE(white[0], QString("R=255"));
    QCOMPARE(white[1], QString("G=255"));
    QCOMPARE(white[2], QString("B=255"));
    const auto mixed = ColorPanelTexts(RGBColor(1, 20, 255));
    QCOMPARE(mixed[0] + mixed[1] + mixed[2], QString("R=1G=20B=255"));
  }
};

QTEST_MAIN(ToolRulesTest)
#include "tools_rules_test.moc"
