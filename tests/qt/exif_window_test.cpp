// The "EXIF Data" window: its list, a file it cannot open, and the refill that follows
// the main window's selection while it is visible.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "browser/main_window.h"
#include "imaging/processing/upright_load.h"
#include "platform/desktop.h"
#include "platform/message_box.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "qt_screenshots.h"
#include "tools/exif_window.h"
#include "tools_test_files.h"
#include "ui/file_list_view.h"

using namespace lumora;
using namespace lumora::tools;

namespace {

QStringList Column(const QTreeWidget* list, int column) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
  return texts;
}

}  // namespace

class ExifWindowTest : public QObject {
  Q_OBJECT
  QTemporaryDir root_;
  QString pics_;
  std::shared_ptr<platform::TRecordingMessageBoxes> messages_;

  ui::TToolInputs Inputs(const QString& file) {
    ui::TToolInputs inputs;
    inputs.SelectedFiles = QStringList{file};
    inputs.Messages = messages_.get();
    return inputs;
  }

 private slots:
  void initTestCase() {
    pics_ = root_.path() + "/pics";
    QDir().mkpath(pics_);
    qputenv("HOME", QFile::encodeName(root_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.path() + "/config"));
    test::WriteExifJpeg(pics_ + "/intel.jpg", exif::TByteOrder::Intel, "Canon");
    test::WriteExifJpeg(pics_ + "/motorola.jpg", exif::TByteOrder::Motorola, "<b>NIKON</b>");
    test::TwoColorPicture(8, 8)->SaveToFile(QFile::encodeName(pics_ + "/plain.bmp").toStdString());
    WriteGpsJpeg(pics_ + "/gps.jpg");
  }

  // A camera's block: exposure, aperture, focal length, flash, metering, orientation, the
  // date, and a GPS directory at 48°51'30.132" N, 2°17'40.1316" E.
  static void WriteGpsJpeg(const QString& path) {
    using namespace lumora::test;
    const std::string name = QFile::encodeName(path).toStdString();
    TwoColorPicture(40, 30)->SaveToFile(name);
    Bytes jpeg = ReadFileBytes(name);
    TBlockWriter w(exif::TByteOrder::Intel);
    w.Header();
    // IFD0 at 8 with 4 entries and its date out of line (20 bytes): the Exif IFD at 82,
    // the GPS IFD after the Exif IFD's 6 entries and its 3 rationals (24 bytes): 82 + 2 +
    // 72 + 4 + 24 = 184.
    w.Ifd({Numbers(274, exif::kShort, {6}), Ascii(306, "2024:05:03 14:22:10"),
           Raw(exif::kTagExifOffset, exif::kLong, 1, 82), Raw(exif::kTagGpsOffset, exif::kLong, 1, 184)});
    w.Ifd({Numbers(33434, exif::kRational, {1, 125}), Numbers(33437, exif::kRational, {71, 10}),
           Numbers(37386, exif::kRational, {50, 1}), Numbers(37385, exif::kShort, {16}),
           Numbers(37383, exif::kShort, {5}), Numbers(34855, exif::kShort, {200})});
    w.Ifd({Ascii(1, "N"), Numbers(2, exif::kRational, {48, 1, 51, 1, 30132, 1000}), Ascii(3, "E"),
           Numbers(4, exif::kRational, {2, 1, 17, 1, 401316, 10000})});
    Bytes segment;
    AppendSegment(segment, 0xE1, ExifSegmentData(w.bytes));
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    WriteFileBytes(name, jpeg);
  }

  void init() {
    messages_ = std::make_shared<platform::TRecordingMessageBoxes>();
    platform::SetMessageBoxes(messages_);
    platform::SetSettingsStore(std::make_shared<platform::TMemorySettingsStore>());
    platform::SetScreenInfo(std::make_shared<platform::TFixedScreenInfo>(24, QList<QRect>{QRect(0, 0, 1280, 800)}));
  }
  void cleanup() {
    platform::SetMessageBoxes(nullptr);
    platform::SetSettingsStore(nullptr);
    platform::SetScreenInfo(nullptr);
  }

  void listsTheRowsOfAFile() {
    TfrmEXIF window(Inputs({}));
    QCOMPARE(window.windowTitle(), QString("EXIF Data"));
    QVERIFY(window.windowFlags() & Qt::Tool);
    QTreeWidget* list = window.ListView1;
    QCOMPARE(list->headerItem()->text(0), QString("Description"));
    QCOMPARE(list->headerItem()->text(1), QString("Value"));

    window.Present(Inputs(pics_ + "/motorola.jpg"));
    QVERIFY(window.isVisible());
    // As shown: the description column is 158 pixels wide, the value column at least 400
    // (it takes what the window has left), on a cream ground.
    QCOMPARE(list->visualRect(list->model()->index(0, 0)).width(), 158);
    const QRect value = list->visualRect(list->model()->index(0, 1));
    QCOMPARE(value.left(), 158);
    QVERIFY2(value.width() >= 400, qPrintable(QString::number(value.width())));
    const QImage shot = list->viewport()->grab().toImage();
    QVERIFY(list->visualRect(list->model()->index(list->topLevelItemCount() - 1, 0)).bottom() < shot.height() - 4);
    QCOMPARE(QColor(shot.pixel(4, shot.height() - 3)), QColor(255, 254, 234));
    QCOMPARE(Column(list, 0), (QStringList{"Make", "DateTime", "ExifOffset", "F Number", "Exposure Bias Value", "Exif Version"}));
    QCOMPARE(Column(list, 1)[0], QString("<b>NIKON</b>"));  // item texts are plain text
    QCOMPARE(Column(list, 1).mid(3), (QStringList{"28/10", "-1/3", "48,50,49,48"}));

    window.ListExifData(pics_ + "/plain.bmp");  // no block: an empty list, no message
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(messages_->shown.isEmpty());
  }

  // Beside each raw value the readable one; the title names the file; the position in
  // degrees, and the map button opens it in the browser.
  void readableValuesAndThePositionOnAMap() {
    QList<QUrl> opened;
    platform::SetUrlOpener([&](const QUrl& url) {
      opened << url;
      return true;
    });
    TfrmEXIF window(Inputs({}));
    QCOMPARE(window.ListView1->headerItem()->text(2), QString("Readable"));
    window.Present(Inputs(pics_ + "/gps.jpg"));
    QCOMPARE(window.windowTitle(), QString("EXIF Data - gps.jpg"));
    const QStringList raw = Column(window.ListView1, 1), readable = Column(window.ListView1, 2);
    const QStringList expected = {"Rotated 90\u00b0 clockwise", "",        "82",     "184", "1/125 s", "f/7.1", "50 mm",
                                  "Did not fire, suppressed",   "Pattern", "ISO 200"};
    QCOMPARE(readable.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
      if (i != 1) QCOMPARE(readable[i], QString::fromUtf8(expected[i].toUtf8()));
    QVERIFY2(readable[1] != raw[1] && readable[1].contains("22"), qPrintable(readable[1]));  // the date, re-formed
    QVERIFY(!window.Position->isHidden());
    QCOMPARE(window.Position->text(), QString::fromUtf8("GPS position: 48.85837\u00b0 N, 2.294481\u00b0 E"));
    test::CaptureScreen("editview-exif-readable.png");
    window.ShowOnMap->click();
    platform::SetUrlOpener({});
    QCOMPARE(opened,
             QList<QUrl>{QUrl("https://www.openstreetmap.org/?mlat=48.85837&mlon=2.294481#map=15/48.85837/2.294481")});
    // A file without a position hides the row.
    window.ListExifData(pics_ + "/intel.jpg");
    QVERIFY(window.Position->isHidden());
    QVERIFY(window.ShowOnMap->isHidden());
    QCOMPARE(window.windowTitle(), QString("EXIF Data - intel.jpg"));
  }

  // A picture opened and saved again as JPEG lists the same rows as its source.
  void listsASavedCopyAsItsSource() {
    TPixelGraphic picture;
    LoadPicture(picture, QFile::encodeName(pics_ + "/intel.jpg").toStdString(), {.KeepMetadata = true});
    picture.SaveToFile(QFile::encodeName(pics_ + "/saved.jpg").toStdString());
    TfrmEXIF window(Inputs({}));
    window.ListExifData(pics_ + "/intel.jpg");
    const QStringList names = Column(window.ListView1, 0), values = Column(window.ListView1, 1);
    QVERIFY(!names.isEmpty());
    window.ListExifData(pics_ + "/saved.jpg");
    QCOMPARE(Column(window.ListView1, 0), names);
    QCOMPARE(Column(window.ListView1, 1), values);
    QFile::remove(pics_ + "/saved.jpg");
  }

  void aFileThatCannotBeOpenedLeavesTheListEmptyWithTheReason() {
    TfrmEXIF window(Inputs({}));
    window.ListExifData(pics_ + "/intel.jpg");
    QVERIFY(window.ListView1->topLevelItemCount() > 0);
    window.ListExifData(pics_ + "/gone.jpg");
    QCOMPARE(window.ListView1->topLevelItemCount(), 0);
    QCOMPARE(messages_->shown, QStringList{"Cannot open file \"" + pics_ + "/gone.jpg\". No such file or directory"});
  }

  void refilledWhenTheMainListSelectionChangesWhileVisible() {
    browser::TForm1 form({pics_ + "/intel.jpg"});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Command("EXIFData1")->trigger();
    auto* window = form.Tools.Find<TfrmEXIF>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->ListedPath(), pics_ + "/intel.jpg");
    QCOMPARE(window->ListView1->topLevelItem(0)->text(1), QString("Canon"));

    form.SLV1->SelectOnly(form.SLV1->FindName("motorola.jpg"));
    QCOMPARE(window->ListedPath(), pics_ + "/motorola.jpg");
    QCOMPARE(window->ListView1->topLevelItem(0)->text(1), QString("<b>NIKON</b>"));

    // Hidden, it keeps what it listed.
    window->hide();
    form.SLV1->SelectOnly(form.SLV1->FindName("intel.jpg"));
    QCOMPARE(window->ListedPath(), pics_ + "/motorola.jpg");

    // The command shows it again for the selected file; the window is made once.
    form.Command("EXIFData1")->trigger();
    QCOMPARE(form.Tools.Find<TfrmEXIF>(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->ListedPath(), pics_ + "/intel.jpg");
    form.SLV1->SelectOnly(form.SLV1->FindName("plain.bmp"));
    QCOMPARE(window->ListView1->topLevelItemCount(), 0);
    QVERIFY(messages_->shown.isEmpty());
  }
};

QTEST_MAIN(ExifWindowTest)
#include "exif_window_test.moc"
