// The album maker's "Select Printer..." against a real CUPS scheduler started by the
// test: two PDF queues, Letter (the default) and A4. Choosing the A4 queue lays the
// album's pages out on A4 and sends the job to that queue. Skips with the reason where
// cupsd or the PDF driver is not there or cannot start.
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "albums/album_maker.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "printing/preview_printer.h"
#include "private_cups.h"
#include "tools_test_files.h"

using namespace lumora;
using lumora::test::TPrivateCups;

namespace {

const QString kLetterQueue = QStringLiteral("AlbumLetter");
const QString kA4Queue = QStringLiteral("AlbumA4");

// Points of a PDF page as pdfinfo prints them ("Page size: 595.276 x 841.89 pts (A4)").
QSizeF PdfPageSize(const QString& info) {
  const auto match = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
  return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

}  // namespace

class AlbumCupsTest : public QObject {
  Q_OBJECT
  TPrivateCups cups_;
  platform::TMemorySettingsStore store_;
  platform::TRecordingMessageBoxes messages_;

 private slots:
  void initTestCase() {
    platform::SetMessageBoxes(std::make_shared<platform::TRecordingMessageBoxes>());
    if (const auto why = cups_.Start()) QSKIP(qPrintable(*why));
    for (const auto& [queue, paper] :
         {std::pair{kLetterQueue, "PageSize=Letter"}, std::pair{kA4Queue, "PageSize=A4"}}) {
      const auto added = cups_.AddQueue(queue, {QString::fromLatin1(paper)});
      QVERIFY2(!added, qPrintable(added.value_or(QString())));
    }
    QVERIFY(!cups_.SetDefault(kLetterQueue));
  }

  void chosenPrinterTakesTheAlbumsPagesAndItsJob() {
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), kLetterQueue);
    QTemporaryDir dir;
    ui::TToolInputs inputs;
    inputs.Settings = &store_;
    inputs.Messages = &messages_;
    albums::TfAlbum maker(inputs);  // the system device: the default printer until one is chosen
    QStringList pictures;
    for (int i = 0; i < 3; ++i) {
      pictures << dir.filePath(QStringLiteral("p%1.png").arg(i));
      test::WriteSolidPicture(pictures.back(), 60, 40, RGBColor(200, 40 * i, 20));
    }
    maker.AddDroppedFiles(pictures);
    const printing::TDeviceMetrics letter =
        maker.PrintEngine().Device().Metrics(printing::TPrinterOrientation::poPortrait);
    QVERIFY(letter.PX >= 300);
    QCOMPARE(letter.PW * 11, letter.PH * 17 / 2);  // 8.5 x 11 inches

    // The user picks the A4 queue, landscape, in the printer dialog.
    maker.RunPrinterSetup = [](QPrinter& printer, QWidget*) {
      printer.setPrinterName(kA4Queue);
      printer.setPageSize(QPrinterInfo::printerInfo(kA4Queue).defaultPageSize());
      printer.setPageOrientation(QPageLayout::Landscape);
      return true;
    };
    QAction* select = maker.Command(QStringLiteral("SelectPrinter1"));
    QVERIFY(select && select->isEnabled());
    select->trigger();
    QCOMPARE(maker.PrintEngine().Orientation, printing::TPrinterOrientation::poLandscape);

    bool previewed = false;
    maker.ShowPreview = [&](printing::TPreviewPrinter&) { previewed = true; };
    maker.Preview1Click();
    QVERIFY(QTest::qWaitFor([&] { return previewed; }, 30000));
    printing::TPreviewPrinter& engine = maker.PrintEngine();
    QCOMPARE(engine.PageCount(), 1);
    const printing::TDeviceMetrics a4 = engine.Metrics();
    QVERIFY2(std::abs(a4.PW * 210 - a4.PH * 297) < a4.PW, "the pages are laid out on landscape A4");

    engine.RunPrintDialog = [](QPrinter& printer, QWidget*, int) {
      return printer.outputFormat() == QPrinter::NativeFormat && printer.printerName() == kA4Queue;
    };
    QVERIFY(engine.PrintWithDialog(&maker));
    QVERIFY2(cups_.WaitForOutput(kA4Queue) > 0, "the chosen queue wrote no file");
    QVERIFY(!QFileInfo::exists(cups_.OutputOf(kLetterQueue)));
    const QSizeF page = PdfPageSize(TPrivateCups::Run(QStringLiteral("pdfinfo"), {cups_.OutputOf(kA4Queue)}));
    const QSizeF longShort(std::max(page.width(), page.height()), std::min(page.width(), page.height()));
    QVERIFY2(std::abs(longShort.width() - 841.9) < 3 && std::abs(longShort.height() - 595.3) < 3, "an A4 sheet");
    QVERIFY2(messages_.shown.isEmpty(), qPrintable(messages_.shown.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(AlbumCupsTest)
#include "album_cups_test.moc"
