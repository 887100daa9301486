// The page setup dialog: the engine's values in the controls, OK applying them all or
// none, Cancel applying nothing, "Set Default" storing [Position] and [Values] with
// C-locale numbers, a new engine picking the stored values up, and the file written by
// the earlier versions read and written alike.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/message_box.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "printing/page_setup_form.h"
#include "printing/page_setup_store.h"
#include "printing/preview_printer.h"
#include "tests/support/test_files.h"

using namespace lumora::printing;
using lumora::platform::TRecordingMessageBoxes;

namespace {

// Each test gets its own engine on a fixed device, set up with the main window's settings, so the
// values the dialog starts from (a 1-inch left margin, portrait, inches) are known before a test
// changes anything.
std::unique_ptr<TPreviewPrinter> Engine() {
  auto p = std::make_unique<TPreviewPrinter>(std::make_shared<TFixedPrintDevice>(LetterMetrics(600)));
  ApplyMainWindowSettings(*p);
  return p;
}

}  // namespace

class PageSetupTest : public QObject {
  Q_OBJECT
  std::shared_ptr<TRecordingMessageBoxes> boxes_;

 private slots:
  // Runs before every test: a fresh recorder keeps earlier tests' questions and messages out of
  // the shown and asked lists, and the single fixed 1280 x 1024 screen gives the dialog a known
  // area to be placed in.
  void init() {
    boxes_ = std::make_shared<TRecordingMessageBoxes>();
    lumora::platform::SetMessageBoxes(boxes_);
    lumora::platform::SetScreenInfo(
        std::make_shared<lumora::platform::TFixedScreenInfo>(24, QList<QRect>{QRect(0, 0, 1280, 1024)}));
  }

  void showsTheEngineValues() {
    auto p = Engine();
    // The memory store keeps these tests away from files on disk; LoadFromEngine fills the
    // controls from the engine, and every check below reads them only after it.
    TPageSetupForm f(*p, nullptr, MemoryPageSetupStore());
    f.LoadFromEngine();
    QCOMPARE(f.windowTitle(), QStringLiteral("Page Setup"));
    QCOMPARE(f.LeftEdit->text(), QStringLiteral("1.000"));
    QCOMPARE(f.FtrMarginEdit->text(), QStringLiteral("0.750"));
    QVERIFY(f.InchBut->isChecked());
    QVERIFY(f.PortBut->isChecked());
    QVERIFY(f.FtrLeftBut->isChecked());
    QVERIFY(f.HdrCenterBut->isChecked());
    QVERIFY(f.PageBotBut->isChecked() && f.PageRightBut->isChecked());
    QCOMPARE(f.FooterEdit->text(), QStringLiteral("Lumora Directory Report"));
    QCOMPARE(f.HeaderFontBut->text(), QStringLiteral("Times New Roman 18 pt"));
    QCOMPARE(f.PageNumFontBut->text(), QStringLiteral("Times New Roman 10 pt"));
  }

  void okAppliesCentimetresWithoutConverting() {
    auto p = Engine();
    TPageSetupForm f(*p, nullptr, MemoryPageSetupStore());
    f.LoadFromEngine();
    // Switching to centimetres keeps the numbers in the edits as they are, so the 1.000 inch left
    // margin is applied as 1.000 centimetre.
    f.CentBut->setChecked(true);
    f.LandBut->setChecked(true);
    f.HeaderEdit->setText(QStringLiteral("Holiday, 100% \"best\""));
    f.PageNumEdit->setText(QStringLiteral("- %d -"));
    f.OkBut->click();
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(p->Units(), TUnits::unCentimeters);
    QCOMPARE(p->TextOptions.MarginLeft, 1.0);
    QCOMPARE(p->Orientation, TPrinterOrientation::poLandscape);
    // 600 / 2.54 = 236.2, brought to the whole pixel 236: the margin counts as one centimetre on
    // the 600-pixel-per-inch device, not as one inch, which would be 600.
    QCOMPARE(p->UnitsToPixelsX(p->TextOptions.MarginLeft), 236);
    // Commas, percent signs and quotes pass through to the engine's header unchanged, as does the
    // %d of the page number text.
    QCOMPARE(p->TextOptions.Header, QStringLiteral("Holiday, 100% \"best\""));
    QCOMPARE(p->TextOptions.PageNumText, QStringLiteral("- %d -"));
  }

  void invalidFieldsKeepOkBlockedAndApplyNothing() {
    struct Case {
      const char* field;
      const char* text;
    } cases[] = {{"LeftEdit", "abc"}, {"LeftEdit", "21"}, {"RightEdit", "21"}, {"TopEdit", "-1"},
                 {"BotEdit", "27"}, {"HdrMarginEdit", "28"}, {"FtrMarginEdit", "x"}};  // centimetres
    // Each case runs in centimetres on a letter sheet of 21.59 x 27.94 cm: 21 on either side
    // leaves at most 0.59 cm for the other margin and the text, 27 of bottom plus the 1 of top is
    // over the height, a header margin of 28 is past the sheet, -1 is negative, and abc and x are
    // no numbers.
    for (const Case& c : cases) {
      auto p = Engine();
      // Copied before the dialog exists, so the comparison below would see any partial write from
      // a rejected OK.
      const TTextOptions before = p->TextOptions;
      TPageSetupForm f(*p, nullptr, MemoryPageSetupStore());
      f.LoadFromEngine();
      f.CentBut->setChecked(true);
      f.HeaderEdit->setText(QStringLiteral("changed"));
      // Looks the edit up by its object name, so each edit's objectName has to match the field
      // names in the table above.
      f.findChild<QLineEdit*>(QString::fromLatin1(c.field))->setText(QString::fromLatin1(c.text));
      // Cleared per case, so exactly one message belongs to this OK.
      boxes_->shown.clear();
      f.OkBut->click();
      QVERIFY2(f.result() != int(QDialog::Accepted), c.field);
      QCOMPARE(boxes_->shown.size(), 1);
      // Neither the changed header text nor the switched units reach the engine: a rejected OK
      // applies none of the fields, not only the bad one.
      QVERIFY(p->TextOptions == before);
      QCOMPARE(p->Units(), TUnits::unInches);
    }
    // Landscape: 10.6 inches of top and bottom margin fit nowhere, 8 inches side margins
    // fit only across the turned sheet.
    auto p = Engine();
    TPageSetupForm f(*p, nullptr, MemoryPageSetupStore());
    f.LoadFromEngine();
    // Turned, the sheet is 11 inches across, so 4 + 4 inches of side margin still leaves 3 inches
    // for the text and OK closes the dialog.
    f.LandBut->setChecked(true);
    f.LeftEdit->setText(QStringLiteral("4"));
    f.RightEdit->setText(QStringLiteral("4"));
    f.OkBut->click();
    QCOMPARE(f.result(), int(QDialog::Accepted));
  }

  void cancelAppliesNothing() {
    auto p = Engine();
    const TTextOptions before = p->TextOptions;
    TPageSetupForm f(*p, nullptr, MemoryPageSetupStore());
    f.LoadFromEngine();
    f.LeftEdit->setText(QStringLiteral("2"));
    f.LandBut->setChecked(true);
    // Cancel after edits to the margin and the orientation leaves the engine exactly as it was.
    f.CancelBut->click();
    QVERIFY(p->TextOptions == before);
    QCOMPARE(p->Orientation, TPrinterOrientation::poPortrait);
  }

  void setDefaultStoresAndANewEngineTakesIt() {
    QTemporaryDir dir;
    // The Lumora subfolder does not exist yet in the fresh temporary folder, so Set Default has to
    // create it for the file to appear.
    const QString path = dir.filePath("Lumora/PageSetupForm.ini");
    const TPageSetupStore store = PageSetupStoreAt(path);
    {
      auto p = Engine();
      TPageSetupForm f(*p, nullptr, store);
      f.LoadFromEngine();
      f.LandBut->setChecked(true);
      f.TopEdit->setText(QStringLiteral("1.25"));
      f.FooterEdit->setText(QStringLiteral("Family, 2024"));
      // Changed on the font dialog itself, as no edit holds the footer size; it is stored as
      // FooterFontDialog_Size.
      f.FooterFontDialog->Font.Size = 12;
      // Answering no to the confirmation writes nothing, as the missing file shows; only the
      // second click, answered yes, writes it.
      boxes_->answer = false;
      f.SetDefaultBut->click();
      QCOMPARE(boxes_->asked, QStringList{QStringLiteral("Are you sure you want to save these values as the Default Settings?")});
      QVERIFY(!QFile::exists(path));
      boxes_->answer = true;
      f.SetDefaultBut->click();
      QVERIFY(QFile::exists(path));
      f.CancelBut->click();
      QCOMPARE(p->Orientation, TPrinterOrientation::poPortrait);  // stored, not applied
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Numbers are written with a point whatever the locale and with the edits' three decimals, so
    // 1.25 is stored as 1.250; radio buttons are stored as 1 and 0.
    const QString ini = QString::fromUtf8(file.readAll());
    QVERIFY(ini.contains(QLatin1String("[Position]")));
    QVERIFY(ini.contains(QLatin1String("WindowState=NORMAL")));
    QVERIFY(ini.contains(QLatin1String("[Values]")));
    QVERIFY(ini.contains(QLatin1String("TopEdit=1.250")));
    QVERIFY(ini.contains(QLatin1String("LandBut=1")));
    QVERIFY(ini.contains(QLatin1String("PortBut=0")));
    QVERIFY(ini.contains(QLatin1String("FooterFontDialog_Size=12")));
    QVERIFY(ini.contains(QLatin1String("FooterFontDialog_Italic=1")));

    // A new engine sees the stored values only through ApplyStoredDefaults, which returns true
    // when it applied the set.
    auto next = Engine();
    QVERIFY(ApplyStoredDefaults(*next, store.Values.get()));
    QCOMPARE(next->Orientation, TPrinterOrientation::poLandscape);
    QCOMPARE(next->TextOptions.MarginTop, 1.25);
    QCOMPARE(next->TextOptions.Footer, QStringLiteral("Family, 2024"));
    QCOMPARE(next->TextOptions.FooterFont.Size, 12);
    // The left margin was never edited, so the stored 1.000 gives the engine its own value back.
    QCOMPARE(next->TextOptions.MarginLeft, 1.0);
  }

  void setDefaultReportsAStoreThatCannotWrite() {
    QTemporaryDir dir;
    QVERIFY(QFile(dir.filePath("blocker")).open(QIODevice::WriteOnly));
    // A file where the folder should be.
    auto p = Engine();
    // The store's folder would be blocker/, which is a plain file, so the write cannot succeed and
    // the dialog reports it in a single message.
    TPageSetupForm f(*p, nullptr, PageSetupStoreAt(dir.filePath("blocker/PageSetupForm.ini")));
    f.LoadFromEngine();
    boxes_->answer = true;
    f.SetDefaultBut->click();
    QCOMPARE(boxes_->shown, QStringList{QStringLiteral("The default settings could not be saved.")});
  }

  void storedValuesThatAreNoNumbersKeepTheEngines() {
    const TPageSetupStore store = MemoryPageSetupStore();
    // LeftEdit and FooterFontDialog_Size are no numbers and are skipped, RightEdit is applied, and
    // 0x10 is read as hexadecimal 16 in place of the engine's 18-point header.
    store.Values->WriteValues({{"LeftEdit", "wide"},
                               {"RightEdit", "0.5"},
                               {"HeaderFontDialog_Size", "0x10"},
                               {"FooterFontDialog_Size", "big"}});
    // Position entries are never given to ApplyStoredDefaults, which takes only the Values part,
    // so these do not disturb the margins.
    store.Position->WriteValues({{"Left", "-5000"}, {"Top", "9000"}, {"WindowState", "maximized"}});
    auto p = Engine();
    QVERIFY(ApplyStoredDefaults(*p, store.Values.get()));
    QCOMPARE(p->TextOptions.MarginLeft, 1.0);
    QCOMPARE(p->TextOptions.MarginRight, 0.5);
    QCOMPARE(p->TextOptions.HeaderFont.Size, 16);
    QCOMPARE(p->TextOptions.FooterFont.Size, 10);
    // Nothing stored: the engine keeps its own settings.
    auto empty = Engine();
    // An empty store yields false and no change at all.
    QVERIFY(!ApplyStoredDefaults(*empty, MemoryPageSetupStore().Values.get()));
    QCOMPARE(empty->TextOptions.MarginLeft, 1.0);
    // A stored set that leaves no page changes nothing.
    const TPageSetupStore bad = MemoryPageSetupStore();
    // 5 + 5 inches of side margin is wider than the 8.5-inch portrait sheet, so the whole set is
    // refused, the top margin of 2 included.
    bad.Values->WriteValues({{"LeftEdit", "5"}, {"RightEdit", "5"}, {"TopEdit", "2"}});
    auto q = Engine();
    QVERIFY(!ApplyStoredDefaults(*q, bad.Values.get()));
    QCOMPARE(q->TextOptions.MarginTop, 0.0 + 1.0);
  }

  // Values no version writes: each leaves the engine's own value, and none breaks the rest.
  void hostileStoredValuesKeepTheEnginesOwn_data() {
    // Each row puts one malformed or out-of-range value beside a good FooterEdit entry; zero, 1001
    // and an overflowing size are refused as font sizes, and LandBut alone, whether on or 0, does
    // not turn the page.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("not a number") << "LeftEdit" << "1e99999";
    QTest::newRow("nan") << "TopEdit" << "nan";
    QTest::newRow("infinite") << "RightEdit" << "inf";
    QTest::newRow("size overflow") << "HeaderFontDialog_Size" << "99999999999999999999999";
    QTest::newRow("size zero") << "HeaderFontDialog_Size" << "0";
    QTest::newRow("size too big") << "HeaderFontDialog_Size" << "1001";
    QTest::newRow("negative colour") << "HeaderFontDialog_Color" << "-1";
    QTest::newRow("blank font name") << "HeaderFontDialog_Name" << "   ";
    QTest::newRow("flag word") << "HeaderFontDialog_Bold" << "yes";
    QTest::newRow("choice word") << "LandBut" << "on";
    QTest::newRow("choice zero") << "LandBut" << "0";
  }
  void hostileStoredValuesKeepTheEnginesOwn() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    const TPageSetupStore store = MemoryPageSetupStore();
    // The FooterEdit entry shows that a refused value does not stop the rest of the set from being
    // applied.
    store.Values->WriteValues({{name, text}, {"FooterEdit", "kept"}});
    auto p = Engine();
    const TTextOptions before = p->TextOptions;
    QVERIFY(ApplyStoredDefaults(*p, store.Values.get()));
    QCOMPARE(p->Orientation, TPrinterOrientation::poPortrait);
    QCOMPARE(p->TextOptions.Footer, QStringLiteral("kept"));
    // The whole options struct must equal the engine's with only the footer changed, so a refused
    // value cannot leak into any other field.
    TTextOptions expected = before;
    expected.Footer = QStringLiteral("kept");
    QVERIFY(p->TextOptions == expected);
  }

  // A file written by the earlier versions: every value is read, and "Set Default" over
  // the same values at the same place writes the same file, byte for byte.
  void anEarlierFileIsReadAndWrittenAlike() {
    // The earlier file is kept with the sources and only read; the new file goes to a temporary
    // folder.
    const QString earlier = QString::fromStdString((lumora::test::SourceDir() / "tests/qt/data/page_setup_defaults_written_before.ini").string());
    auto p = Engine();
    QVERIFY(ApplyStoredDefaults(*p, PageSetupStoreAt(earlier).Values.get()));
    const TTextOptions& o = p->TextOptions;
    QCOMPARE(p->Units(), TUnits::unCentimeters);
    QCOMPARE(p->Orientation, TPrinterOrientation::poLandscape);
    QCOMPARE(o.MarginLeft, 1.5);
    QCOMPARE(o.MarginTop, 1.25);
    QCOMPARE(o.MarginRight, 1.0);
    QCOMPARE(o.MarginBottom, 1.0);
    // Quotes, percent and equals signs and non-ASCII letters come back exactly, as does the
    // semicolon in the footer.
    QCOMPARE(o.Header, QStringLiteral("Holiday, 100% \"best\" = \u00FCn\u00EF"));
    QCOMPARE(o.HeaderMargin, 0.5);
    QCOMPARE(o.HeaderAlign, TAlignment::taRightJustify);
    QCOMPARE(o.HeaderFont, (TPrintFont{QStringLiteral("Liberation Serif"), 18, Qt::black, true, false, true, false}));
    QCOMPARE(o.Footer, QStringLiteral("Family; 2024"));
    QCOMPARE(o.FooterMargin, 0.3);
    QCOMPARE(o.FooterAlign, TAlignment::taLeftJustify);
    QCOMPARE(o.FooterFont, (TPrintFont{QStringLiteral("Times New Roman"), 12, QColor(0x12, 0x34, 0x56), false, true}));
    QCOMPARE(o.PrintPageNumber, TPrintPageNumber::pnTop);
    QCOMPARE(o.PageNumAlign, TAlignment::taLeftJustify);
    QCOMPARE(o.PageNumText, QStringLiteral("- %d -"));
    QCOMPARE(o.PageNumFont, (TPrintFont{QStringLiteral("Times New Roman"), 10, Qt::black, false, true, false, true}));

    QTemporaryDir dir;
    const QString path = dir.filePath("Lumora/PageSetupForm.ini");
    // The dialog loads from the engine that just took the earlier values, so every control holds
    // what the earlier file held.
    TPageSetupForm f(*p, nullptr, PageSetupStoreAt(path));
    f.LoadFromEngine();
    // The Position section is written from the dialog's geometry, so the dialog has to stand where
    // the earlier file records it for the two files to match byte for byte.
    f.move(100, 80);
    f.resize(530, 480);
    boxes_->answer = true;
    f.SetDefaultBut->click();
    // No message means the write succeeded.
    QVERIFY(boxes_->shown.isEmpty());
    QFile before(earlier), now(path);
    QVERIFY(before.open(QIODevice::ReadOnly) && now.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(now.readAll()), QString::fromUtf8(before.readAll()));
  }

  void positionIsClampedOntoTheScreen() {
    const TPageSetupStore store = MemoryPageSetupStore();
    // Left -5000 and Top 9000 lie far outside the 1280 x 1024 screen set in init; the dialog is
    // moved onto it and keeps the stored 500 x 400 size.
    store.Position->WriteValues(
        {{"Left", "-5000"}, {"Top", "9000"}, {"Width", "500"}, {"Height", "400"}, {"WindowState", "normal"}});
    auto p = Engine();
    TPageSetupForm f(*p, nullptr, store);
    const QRect g = f.geometry();
    QVERIFY2(QRect(0, 0, 1280, 1024).contains(g), qPrintable(QStringLiteral("%1,%2").arg(g.left()).arg(g.top())));
    QCOMPARE(g.size(), QSize(500, 400));
  }
};

QTEST_MAIN(PageSetupTest)
#include "page_setup_test.moc"
