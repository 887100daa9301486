// The "Image Properties" dialog: its rows for a JPEG, an 8-bit GIF and a TIFF, the
// preview's size threshold, a missing file, plain-text names and the background.
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <utility>

#include "imaging/codecs/gif_writer.h"
#include "imaging/widgets/pg_image.h"
#include "tools/file_prop_window.h"
#include "tools_test_files.h"

using namespace lumora;
using namespace lumora::tools;

// Each test builds its own TfrmFileProp and reads its rows by caption through ValueOf; dir_ is one
// temporary directory shared by all tests, filled once in initTestCase, so later tests read the
// files written there.
class FilePropWindowTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

  QString Path(const QString& name) const { return dir_.filePath(name); }
  // Converts a path to the file system's 8-bit encoding for the picture and GIF writers, which
  // take std::string names.
  static std::string Name(const QString& path) { return QFile::encodeName(path).toStdString(); }

  // A real JPEG padded after its end to exactly `size` bytes.
  void WritePaddedJpeg(const QString& path, qint64 size) {
    // The 64 by 48 picture is written first and the file grown afterwards, so a reader still finds
    // a complete JPEG before the padding; a failing QVERIFY here returns only from this helper,
    // not from the calling test.
    test::TwoColorPicture(64, 48)->SaveToFile(Name(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(size));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    test::WriteExifJpeg(Path("photo.jpg"), exif::TByteOrder::Intel, "Canon");
    auto picture = test::TwoColorPicture(30, 20);
    picture->SaveToFile(Name(Path("page.tif")));
    // 200 colours: the GIF needs 8 bits per pixel.
    for (int i = 0; i < 200; ++i) picture->SetRGBPixel(i % 30, i / 30, RGBColor(i, 255 - i, i / 2));
    QVERIFY(SaveBitmapAsGIF(Name(Path("colors.gif")), *picture, false, 0, false));
    // Known sizes and times for the rows: the files padded after their data (which the
    // readers never reach) and dated 4 March 2021, 15:07 local time.
    const QDateTime moment(QDate(2021, 3, 4), QTime(15, 7));
    for (const auto& [name, size] : {std::pair{"photo.jpg", 6000}, {"colors.gif", 3000}, {"page.tif", 4096}}) {
      QFile file(Path(name));
      QVERIFY(file.open(QIODevice::ReadWrite));
      // The target sizes only grow the files; a target below the written size would truncate the
      // image data.
      QVERIFY(file.size() <= size);
      QVERIFY(file.resize(size));
      QVERIFY(file.setFileTime(moment, QFileDevice::FileModificationTime));
    }
  }

  void rowsOfAJpegAGifAndATiff_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QStringList>("texts");    // Type, SubType, Options, Colors
    QTest::addColumn<QStringList>("numbers");  // Width, Height, BitsPerPixel, GraphicCount
    // The expected sizes are whole kilobytes plus one: 6000 bytes is 5.86 K, giving 5 + 1 = 6K,
    // and the TIFF's 4096 bytes, exactly 4 K, shows as 5K.
    QTest::newRow("JPEG") << "photo.jpg" << "6K" << QStringList{"JPEG (JFIF compliant)", "JFIF, YCbCr", "", "16.7M"}
                          << QStringList{"40", "30", "24", "1"};
    QTest::newRow("8-bit GIF") << "colors.gif" << "3K" << QStringList{"GIF", "89a", "Non-interlaced", "256"}
                               << QStringList{"30", "20", "8", "1"};
    QTest::newRow("TIFF") << "page.tif" << "5K"
                          << QStringList{"Tagged Image File Format", "I, Uncompr., RGB", "", "16.7 M"}
                          << QStringList{"30", "20", "24", "1"};
  }
  void rowsOfAJpegAGifAndATiff() {
    QFETCH(QString, file);
    QFETCH(QString, size);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, numbers);
    TfrmFileProp dialog({});
    QCOMPARE(dialog.windowTitle(), QString("Image Properties"));
    dialog.ShowProperties(Path(file));
    QCOMPARE(dialog.ValueOf("FileName"), Path(file));
    // The date as the locale writes it, the time always as hours without a leading zero.
    QCOMPARE(dialog.ValueOf("File Date"), QLocale::system().toString(QDate(2021, 3, 4), QLocale::ShortFormat) + " 3:07 PM");
    QCOMPARE(dialog.ValueOf("File Size"), size);
    QCOMPARE((QStringList{dialog.ValueOf("Type"), dialog.ValueOf("SubType"), dialog.ValueOf("Options"),
                          dialog.ValueOf("Colors")}),
             texts);
    QCOMPARE((QStringList{dialog.ValueOf("Width"), dialog.ValueOf("Height"), dialog.ValueOf("BitsPerPixel"),
                          dialog.ValueOf("GraphicCount")}),
             numbers);
    QVERIFY(!dialog.Preview()->isHidden());
    // The preview keeps the same 105 by 121 size for every file.
    QCOMPARE(dialog.Preview()->size(), QSize(105, 121));
    // The preview's image has the width shown in the Width row, so it is loaded at the file's own
    // width.
    QCOMPARE(dialog.Preview()->ImageWidth(), numbers[0].toInt());
  }

  void previewBelow6001KOnly() {
    // 6'145'024 bytes is 6001 × 1024, so the first file is one byte under the limit and the second
    // sits exactly on it, which already hides the preview.
    WritePaddedJpeg(Path("just_below.jpg"), 6'145'023);
    WritePaddedJpeg(Path("at_limit.jpg"), 6'145'024);
    TfrmFileProp dialog({});
    dialog.ShowProperties(Path("just_below.jpg"));
    QVERIFY(!dialog.Preview()->isHidden());
    QCOMPARE(dialog.ValueOf("Width"), QString("64"));
    dialog.ShowProperties(Path("at_limit.jpg"));
    QVERIFY(dialog.Preview()->isHidden());
    QCOMPARE(dialog.ValueOf("Width"), QString("64"));  // still described
    // 6001 whole kilobytes plus one gives the 6002K text.
    QCOMPARE(dialog.ValueOf("File Size"), QString("6002K"));
  }

  void aMissingFileShowsNothingOfTheFileBefore() {
    TfrmFileProp dialog({});
    dialog.ShowProperties(Path("photo.jpg"));
    // A second call on a missing file must clear every row the first call filled: text rows go
    // empty, the numeric rows fall back to "0" and the preview hides.
    dialog.ShowProperties(Path("gone.jpg"));
    QCOMPARE(dialog.ValueOf("FileName"), Path("gone.jpg"));
    for (const char* caption : {"File Date", "File Size", "Type", "SubType", "Options", "Colors"})
      QCOMPARE(dialog.ValueOf(caption), QString());
    for (const char* caption : {"Width", "Height", "BitsPerPixel", "GraphicCount"}) QCOMPARE(dialog.ValueOf(caption), QString("0"));
    QVERIFY(dialog.Preview()->isHidden());
  }

  void namesArePlainTextAndTheBackgroundFallsToBlack() {
    // The name holds markup tags; a label that interpreted rich text would show styled text
    // instead of the literal name.
    const QString odd = Path("<b>bold<i>.jpg");
    QVERIFY(QFile::copy(Path("photo.jpg"), odd));
    TfrmFileProp dialog({});
    dialog.ShowProperties(odd);
    // Every label in the dialog, not only FileName, must refuse rich text.
    for (QLabel* label : dialog.findChildren<QLabel*>()) QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.ValueOf("FileName"), odd);
    const QImage& background = dialog.Background();
    QCOMPARE(background.size(), dialog.size());
    QCOMPARE(background.pixelColor(0, 0), QColor(140, 0, 0));
    // Top and bottom of column 0 match, so the shade depends only on the column.
    QCOMPARE(background.pixelColor(0, background.height() - 1), QColor(140, 0, 0));
    const int w = background.width();
    // The red fades linearly from 140 at the left edge toward black: with a width of 200, column
    // 100 gives 70 and column 199 gives 140 - 139 = 1 by integer division.
    QCOMPARE(background.pixelColor(w - 1, 5), QColor(140 - 140 * (w - 1) / w, 0, 0));
    QCOMPARE(background.pixelColor(w / 2, 5), QColor(70, 0, 0));
  }

  void okCloses() {
    TfrmFileProp dialog({});
    // The zero-delay timer fires once Present has entered its modal loop and clicks the button
    // named BitBtn1; the accepted result shows that this button acts as OK.
    QTimer::singleShot(0, &dialog, [&] { dialog.findChild<QPushButton*>("BitBtn1")->click(); });
    ui::TToolInputs inputs;
    inputs.SelectedFiles = QStringList{Path("photo.jpg")};
    dialog.Present(inputs);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Present showed the first selected file: a width of 40 is the photo's.
    QCOMPARE(dialog.ValueOf("Width"), QString("40"));
  }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot as a
// test.
QTEST_MAIN(FilePropWindowTest)
#include "file_prop_window_test.moc"
