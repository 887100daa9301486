// The editor's own dialogs on the offscreen platform: colour resolution (defaults, a
// palette picks its depth, a typed count picks the optimised palette, the OK rule),
// "Rotate Degrees" (digits only, direction), "Resize" (digits, constrained sides, no size
// below 1) and the digit fields' corrections.
// With LUMORA_SCREENSHOT_DIR set and an X display (xvfb-run), the editor with a picture
// and the colour resolution dialog are captured with ImageMagick's import.
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRadioButton>

#include "editor/color_resolution_dialog.h"
#include "editor/editor_dialogs.h"
#include "editor/editor_window.h"
#include "editor/resize_dialog.h"
#include "editor/rotate_dialog.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/dialogs/border_dialog.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "tests/qt/qt_screenshots.h"
#include "platform/settings.h"

using namespace lumora;
using namespace lumora::editor;

namespace {

using C = TColorRezChoice;

using test::CaptureScreen;

}  // namespace

// Each private slot is a separate Qt Test case, and each slot ending in _data supplies rows to the
// slot of the same name, which reads them with QFETCH. Every case builds its own dialog, so no
// case depends on another. Only the screenshots case shows windows.
class EditorDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // A new dialog starts on 24-bit true colour, yet each smaller depth already has a palette
  // selected in its own group: 1-bit Black&White, 4-bit system 16 and 8-bit optimised.
  void colorResolutionDefaults() {
    TfrmColorRez d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Color Resolution"));
    QCOMPARE(d.Choice(), C::TrueColor24);
    QVERIFY(d.DepthButton(24)->isChecked());
    for (C c : {C::BlackWhite1, C::Sys16, C::Optimized8}) QVERIFY(d.ChoiceButton(c)->isChecked());
    // A single & in a button text marks a keyboard mnemonic, so the text carries && to show one
    // literal ampersand.
    QCOMPARE(d.ChoiceButton(C::BlackWhite1)->text(), QStringLiteral("Black&&White"));
    // The default counts, 16 and 252, lie inside the ranges the OK rule accepts, which is why OK
    // starts enabled.
    QCOMPARE(d.Count4Edit()->text(), QStringLiteral("16"));
    QCOMPARE(d.Count8Edit()->text(), QStringLiteral("252"));
    QVERIFY(d.IncludeSystemColors()->isChecked());
    QVERIFY(d.Dithering()->isChecked());
    QVERIFY(d.RGBWeighting()->isChecked());
    QVERIFY(d.OkButton()->isEnabled());
    QCOMPARE(d.Plan().BitCount, 24);
  }

  // Each row pairs a palette with the depth that clicking it must select: 1, 4 or 8 bits.
  void aPaletteChoicePicksItsDepth_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("depth");
    QTest::newRow("optimised 1") << int(C::Optimized1) << 1;
    QTest::newRow("black and white") << int(C::BlackWhite1) << 1;
    QTest::newRow("gray 4") << int(C::Gray4) << 4;
    QTest::newRow("system gray 4") << int(C::SysGray4) << 4;
    QTest::newRow("gray 16") << int(C::Gray16) << 4;
    QTest::newRow("optimised 4") << int(C::Optimized4) << 4;
    QTest::newRow("gray 236") << int(C::Gray236) << 8;
    QTest::newRow("special 216") << int(C::Special216) << 8;
    QTest::newRow("special 252") << int(C::Special252) << 8;
  }
  void aPaletteChoicePicksItsDepth() {
    QFETCH(int, choice);
    QFETCH(int, depth);
    TfrmColorRez d;
    // The column holds an int, so it is cast back to the choice enum before the button is looked
    // up.
    d.ChoiceButton(C(choice))->click();
    QVERIFY(d.DepthButton(depth)->isChecked());
    QCOMPARE(d.Choice(), C(choice));
    QCOMPARE(d.Plan().BitCount, depth);
    // Another depth keeps this palette as its choice for later.
    d.DepthButton(24)->click();
    QCOMPARE(d.Choice(), C::TrueColor24);
    d.DepthButton(depth)->click();
    QCOMPARE(d.Choice(), C(choice));
  }

  // Typing a count picks that depth's optimised palette even though no palette button is clicked.
  void typedCountsPickTheOptimisedPalette() {
    TfrmColorRez d;
    // The existing "16" is selected first so the typed "9" replaces it rather than making "169".
    d.Count4Edit()->selectAll();
    QTest::keyClicks(d.Count4Edit(), QStringLiteral("9"));
    QCOMPARE(d.Choice(), C::Optimized4);
    QCOMPARE(d.Plan().OptimizedCount, 9);
    // The 4-bit optimised plan carries no system colours even though the checkbox starts checked.
    QVERIFY(!d.Plan().WithSystemColors);
    d.Count8Edit()->selectAll();
    // The blanks around " 100 " are accepted, and the count reads as 100.
    QTest::keyClicks(d.Count8Edit(), QStringLiteral(" 100 "));
    QCOMPARE(d.Choice(), C::Optimized8);
    QCOMPARE(d.Plan().OptimizedCount, 100);
    // For 8-bit optimised the plan takes the checkbox, which is still checked from the defaults.
    QVERIFY(d.Plan().WithSystemColors);
    QVERIFY(d.OkButton()->isEnabled());
    // Gray256 is picked first so that the checkbox click below is seen to switch the choice back
    // to 8-bit optimised.
    d.ChoiceButton(C::Gray256)->click();
    d.IncludeSystemColors()->click();  // unchecks, and picks 8-bit optimised
    QCOMPARE(d.Choice(), C::Optimized8);
    QVERIFY(!d.Plan().WithSystemColors);
  }

  // OK needs both counts to parse. Blanks are accepted, while a decimal point, a 4-bit count above
  // 16, an 8-bit count above 256 and an empty field each disable it. The lowest accepted value is
  // 2.
  void okFollowsBothCounts_data() {
    QTest::addColumn<QString>("count4");
    QTest::addColumn<QString>("count8");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("blanks") << " 16 " << "252" << true;
    QTest::newRow("decimal") << "16.0" << "252" << false;
    QTest::newRow("4-bit 17") << "17" << "252" << false;
    QTest::newRow("8-bit 257") << "16" << "257" << false;
    QTest::newRow("lowest") << "2" << "2" << true;
    QTest::newRow("empty") << "16" << "" << false;
  }
  void okFollowsBothCounts() {
    QFETCH(QString, count4);
    QFETCH(QString, count8);
    QFETCH(bool, enabled);
    TfrmColorRez d;
    d.Count4Edit()->setText(count4);
    d.Count8Edit()->setText(count8);
    // The counts are set with setText, not typed, so OK must follow text changed from code as well
    // as from keys.
    QCOMPARE(d.OkButton()->isEnabled(), enabled);
    // Restoring valid counts must enable OK again, so a refused value does not leave the button
    // disabled.
    d.Count4Edit()->setText(QStringLiteral("16"));
    d.Count8Edit()->setText(QStringLiteral("252"));
    QVERIFY(d.OkButton()->isEnabled());
  }

  // keyClicks sends one key per character, so the field drops 'a', '.', '-', ' ' and 'e' one by
  // one and keeps "123".
  void rotateTakesDigitsOnly() {
    TRotateDialog d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Rotate Degrees"));
    QCOMPARE(d.AngleEdit()->text(), QStringLiteral("0"));
    d.AngleEdit()->clear();
    QTest::keyClicks(d.AngleEdit(), QStringLiteral("1a2.-3 e"));
    QCOMPARE(d.AngleEdit()->text(), QStringLiteral("123"));
    QCOMPARE(d.Angle().value_or(-1), 123.0);
    d.CounterClockwiseButton()->click();
    // Counter-clockwise turns the 123 degrees typed into 360 − 123 = 237.
    QCOMPARE(d.Angle().value_or(-1), 237.0);
    d.AngleEdit()->clear();
    // An empty field gives no angle at all. Checking the optional directly shows this, where
    // value_or would have hidden it.
    QVERIFY(!d.Angle());
  }

  // A digits-only field takes corrections: "20" becomes "60" with Backspace, Delete works,
  // and only the characters typed are filtered.
  void digitFieldsCanBeCorrected_data() {
    // Each row names a digit field by its object name, and the test finds it in whichever of the
    // three dialogs owns it.
    QTest::addColumn<QString>("field");
    QTest::newRow("rotate angle") << "eAngle";
    QTest::newRow("resize width") << "eNewWidth";
    QTest::newRow("resize height") << "eNewHeight";
    QTest::newRow("border width") << "eWidth";
  }
  void digitFieldsCanBeCorrected() {
    QFETCH(QString, field);
    TRotateDialog rotate;
    TResizeDialog resize(640, 480);
    // The border dialog needs a colour-picking callback. This one returns no colour, which is
    // enough because only the width field is used.
    TBorderDialog border([](TColor, QWidget*) -> std::optional<TColor> { return std::nullopt; });
    QLineEdit* edit = nullptr;
    // The !edit guard keeps the first dialog's match, so a later dialog with a same-named field
    // cannot replace it.
    for (QDialog* d : std::initializer_list<QDialog*>{&rotate, &resize, &border})
      if (!edit) edit = d->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    edit->clear();
    // "20" followed by two Backspaces empties the field. Typing "6x0" then drops the x and leaves
    // "60".
    QTest::keyClicks(edit, QStringLiteral("20"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("6x0"));
    QCOMPARE(edit->text(), QStringLiteral("60"));
    // Home then Delete removes the leading 6 and leaves "0".
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QStringLiteral("0"));
    QTest::keyClick(edit, Qt::Key_End);
    // At the end, '-' and '.' are dropped and '5' is appended, giving "05". The field filters
    // characters, not values, so the leading zero stays.
    QTest::keyClicks(edit, QStringLiteral("-.5"));
    QCOMPARE(edit->text(), QStringLiteral("05"));
  }

  // A size below 1 pixel cannot be confirmed (it made an empty picture of the edited one).
  void resizeRefusesSizesBelowOne_data() {
    // The ok column covers both the OK button and whether NewWidth and NewHeight both return
    // values.
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("ok");
    QTest::newRow("as it was") << "640" << "480" << true;
    QTest::newRow("one pixel") << "1" << "1" << true;
    QTest::newRow("zero width") << "0" << "480" << false;
    QTest::newRow("zero height") << "640" << "0" << false;
    QTest::newRow("empty") << "" << "480" << false;
  }
  void resizeRefusesSizesBelowOne() {
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, ok);
    TResizeDialog d(640, 480);
    // Keeping proportions is switched off so each side is taken as typed and neither is derived
    // from the other.
    d.MaintainRatio()->setChecked(false);
    d.WidthEdit()->setText(width);
    d.HeightEdit()->setText(height);
    // The dialog has no accessor for OK, so the button is fetched from its button box.
    QCOMPARE(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled(), ok);
    QCOMPARE(d.NewWidth().has_value() && d.NewHeight().has_value(), ok);
  }

  void resizeKeepsProportions() {
    TResizeDialog d(640, 480);
    QCOMPARE(d.windowTitle(), QStringLiteral("Resize"));
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("lOldWidth"))->text(), QStringLiteral("640"));
    QCOMPARE(d.HeightEdit()->text(), QStringLiteral("480"));
    QVERIFY(d.MaintainRatio()->isChecked());
    d.WidthEdit()->selectAll();
    // Typing "3x2.0" over the selected "640" keeps only the digits, giving "320".
    QTest::keyClicks(d.WidthEdit(), QStringLiteral("3x2.0"));
    QCOMPARE(d.WidthEdit()->text(), QStringLiteral("320"));
    // Leaving the width field with proportions kept sets the height to 320 × 480 / 640 = 240.
    d.WidthLeft();
    QCOMPARE(d.HeightEdit()->text(), QStringLiteral("240"));
    // The cursor is at the end of "240", so one Backspace leaves "24".
    QTest::keyClick(d.HeightEdit(), Qt::Key_Backspace);  // backspace works here
    QCOMPARE(d.HeightEdit()->text(), QStringLiteral("24"));
    // Leaving the height field sets the width to 24 × 640 / 480 = 32.
    d.HeightLeft();
    QCOMPARE(d.WidthEdit()->text(), QStringLiteral("32"));
    // With proportions off, leaving the width at 100 must leave the height at 24.
    d.MaintainRatio()->setChecked(false);
    d.WidthEdit()->setText(QStringLiteral("100"));
    d.WidthLeft();
    QCOMPARE(d.HeightEdit()->text(), QStringLiteral("24"));
    QCOMPARE(d.NewWidth().value_or(-1), 100);
    d.HeightEdit()->clear();
    QVERIFY(!d.NewHeight());
  }

  // A wide 60 × 20 picture is expected on a landscape page and a tall 20 × 60 picture on a
  // portrait page.
  void printTurnsThePageToThePicture_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("wide") << 60 << 20 << true;
    QTest::newRow("tall") << 20 << 60 << false;
  }
  void printTurnsThePageToThePicture() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, landscape);
    TPixelGraphic picture;
    picture.Allocate(width, height, 3);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) picture.SetRGBPixel(x, y, RGBColor(x * 4, y * 4, 90));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    // The printer writes a PDF into the temporary folder, so no physical printer is involved.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(PrintPicture(picture, printer, false, nullptr));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // In a PDF, "/Subtype /Image" marks an embedded image object.
    QVERIFY(bytes.contains("/Subtype /Image"));  // the picture is on the page
    // The four MediaBox numbers are left, bottom, right and top, so the page width is right minus
    // left and the height is top minus bottom.
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox \\[\\s*([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)"))
            .match(QString::fromLatin1(bytes));
    QVERIFY(box.hasMatch());
    const double pageWidth = box.captured(3).toDouble() - box.captured(1).toDouble();
    const double pageHeight = box.captured(4).toDouble() - box.captured(2).toDouble();
    QCOMPARE(pageWidth > pageHeight, landscape);
  }

  void screenshots() {
    // Captures are taken only when the variable names a folder. The capture itself is done by
    // CaptureScreen.
    if (qEnvironmentVariable("LUMORA_SCREENSHOT_DIR").isEmpty()) QSKIP("LUMORA_SCREENSHOT_DIR is not set");
    platform::TMemorySettingsStore settings;
    platform::TRecordingMessageBoxes messages;
    // The editor gets an in-memory settings store and recording message boxes, so it neither reads
    // stored settings nor raises real dialogs.
    ui::TToolInputs in;
    in.Settings = &settings;
    in.Messages = &messages;
    TfrmAcquire editor(in);
    auto picture = std::make_unique<TPixelGraphic>();
    picture->Allocate(320, 200, 3);
    // Red rises from 0 to 255 over the 320 columns and green over the 200 rows. Blue alternates
    // between 0 and 200 in 40-pixel squares.
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        picture->SetRGBPixel(x, y, RGBColor(x * 255 / 319, y * 255 / 199, ((x / 40 + y / 40) % 2) * 200));
    editor.Viewer().TakePixelGraphic(std::move(picture));
    // A 120 × 80 selection at 40, 30 is set and made visible, so it appears in the first capture.
    editor.Viewer().SetSelectionBounds(40, 30, 120, 80);
    editor.Viewer().SetSelection(true);
    editor.Present(in);
    CaptureScreen(QStringLiteral("ed-editor.png"));
    // Commands are found by object name and triggered as a menu would trigger them. Undo removes
    // the pencil step before posterize and the 90-degree rotation.
    editor.Command(QStringLiteral("PencilDraw1"))->trigger();
    CaptureScreen(QStringLiteral("ed-editor-pencil.png"));
    editor.Command(QStringLiteral("Undo1"))->trigger();
    editor.Command(QStringLiteral("Posterize1"))->trigger();
    editor.Command(QStringLiteral("N90DegreesCW1"))->trigger();
    CaptureScreen(QStringLiteral("ed-editor-posterize-rotated.png"));
    editor.hide();
    TfrmColorRez d;
    // 8-bit optimised is chosen so the capture shows its count field in use rather than the
    // defaults.
    d.ChoiceButton(C::Optimized8)->click();
    d.show();
    CaptureScreen(QStringLiteral("ed-color-resolution.png"));
    d.hide();
    TRotateDialog rotate;
    // Rotate and resize are placed apart so both dialogs appear in one capture.
    rotate.move(100, 100);
    rotate.show();
    TResizeDialog resize(640, 480);
    resize.move(400, 100);
    resize.show();
    CaptureScreen(QStringLiteral("ed-rotate-resize.png"));
  }
};

// QTEST_MAIN creates the application and runs every slot. The .moc include is needed because this
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(EditorDialogsTest)
#include "editor_dialogs_test.moc"
