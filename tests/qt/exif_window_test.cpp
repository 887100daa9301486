// The "EXIF Data" window: its list, a file it cannot open, and the refill that follows
// the main window's selection while it is visible.
#include <QHeaderView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "browser/main_window.h"
#include "imaging/processing/upright_load.h"
#include "platform/message_box.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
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
