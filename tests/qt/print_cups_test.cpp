// Printing through a real CUPS scheduler: the test starts its own cupsd (private
// configuration, spool and socket in a temporary folder) with a PDF queue that writes
// into a file, prints a two-page listing from the engine through the system device and
// the print dialog's path, and reads the PDF the queue produced. Skips with the reason
// where cupsd or the PDF driver is not there or cannot start.
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QtTest>

#include "platform/message_box.h"
#include "printing/preview_printer.h"
#include "printing/print_commands.h"
#include "tests/qt/private_cups.h"

using namespace lumora::printing;
using lumora::test::TPrivateCups;

namespace {

const char kQueue[] = "LumoraTest";

}  // namespace

class PrintCupsTest : public QObject {
  Q_OBJECT
  TPrivateCups cups_;

 private slots:
  void initTestCase() {
    lumora::platform::SetMessageBoxes(std::make_shared<lumora::platform::TRecordingMessageBoxes>());
    if (const auto why = cups_.Start()) QSKIP(qPrintable(*why));
    const auto added = cups_.AddQueue(QString::fromLatin1(kQueue));
    QVERIFY2(!added, qPrintable(added.value_or(QString())));
    QVERIFY(!cups_.SetDefault(QString::fromLatin1(kQueue)));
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

    QVERIFY2(cups_.WaitForOutput(QString::fromLatin1(kQueue)) > 0, "the queue wrote no file");
    const QString output = cups_.OutputOf(QString::fromLatin1(kQueue));
    const QString info = TPrivateCups::Run(QStringLiteral("pdfinfo"), {output});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
    const QString text =
        TPrivateCups::Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), output, QStringLiteral("-")});
    QVERIFY2(text.contains(QLatin1String("/srv/Queue")), qPrintable(text.left(400)));
    QVERIFY(text.contains(QLatin1String("cups89.jpg")));
    QVERIFY(text.contains(QLatin1String("Page 2")));
    QVERIFY(text.contains(QLatin1String("Lumora Directory Report")));
  }
};

QTEST_MAIN(PrintCupsTest)
#include "print_cups_test.moc"
