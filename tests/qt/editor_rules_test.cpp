// The image editor's rules without a window: zoom steps and re-centring, the files a
// drop may edit, the undo caption, the colour-resolution OK rule and plans, the rotate and
// resize dialogs' arithmetic, the digit fields and the selected area.
#include <QtTest>

#include "editor/editor_rules.h"

using namespace lumora;
using namespace lumora::editor;

// Every case calls plain functions from editor_rules.h, so no window or dialog is created.
class EditorRulesTest : public QObject {
  Q_OBJECT

 private slots:
  // Starting from 10 tenths, each click moves two tenths. One click in gives 12, ten clicks give
  // 10 + 20 = 30, and one click out gives 8. Four clicks out give 10 − 8 = 2. Further clicks hold
  // at 30 or 2.
  void zoomClicksStopAtTheLimits_data() {
    QTest::addColumn<bool>("zoomOut");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("tenths");
    QTest::newRow("in once") << false << 1 << 12;
    QTest::newRow("in ten times reaches 3.0") << false << 10 << 30;
    QTest::newRow("in more stays at 3.0") << false << 14 << 30;
    QTest::newRow("out once") << true << 1 << 8;
    QTest::newRow("out four times reaches 0.2") << true << 4 << 2;
    QTest::newRow("out more stays at 0.2") << true << 9 << 2;
  }
  void zoomClicksStopAtTheLimits() {
    QFETCH(bool, zoomOut);
    QFETCH(int, clicks);
    QFETCH(int, tenths);
    // t counts tenths, so 10 stands for a factor of 1.0.
    int t = 10;
    // Each call takes the previous result, just as repeated clicks do.
    for (int i = 0; i < clicks; ++i) t = ZoomClickTenths(t, zoomOut);
    QCOMPARE(t, tenths);
    // The factor the viewer is given reads back as the same step.
    QCOMPARE(ZoomTenthsOf(t / 10.0), tenths);
  }

  // Three tenths does not zoom out, because stepping two tenths would fall below 2. From 4 it
  // reaches 2. From 29 zooming in is still allowed and gives 31, beyond the usual 30.
  void zoomFromOddFactors() {
    // A zoom set elsewhere keeps to the same limits: 0.3 and below stop zooming out,
    // 2.9 still zooms in once.
    QCOMPARE(ZoomClickTenths(3, true), 3);
    QCOMPARE(ZoomClickTenths(4, true), 2);
    QCOMPARE(ZoomClickTenths(29, false), 31);
    // Floating-point noise above 0.3 still reads as 3 tenths.
    QCOMPARE(ZoomTenthsOf(0.30000000000000004), 3);
    // A value just under 3.0 rounds to 30 tenths rather than truncating to 29.
    QCOMPARE(ZoomTenthsOf(2.9999999), 30);
  }

  // The zoom tool after the wheel: from a level between tenths it steps from the nearest
  // tenth; past its limits it holds rather than jump the other way.
  void zoomClickLevelFromWheelLevels_data() {
    // ZoomClickLevel takes the factor the wheel left behind and returns the next level for one
    // click in or out.
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("zoomOut");
    QTest::addColumn<double>("level");
    QTest::newRow("a tenth steps as before") << 1.0 << false << 1.2;
    // Two thirds is about 0.667, whose nearest tenth is 0.7. From there a click in gives 0.9 and a
    // click out gives 0.5.
    QTest::newRow("two thirds in") << 2.0 / 3 << false << 0.9;
    QTest::newRow("two thirds out") << 2.0 / 3 << true << 0.5;
    // 1.5 is already a tenth, so a click out gives 1.3.
    QTest::newRow("one and a half out") << 1.5 << true << 1.3;
    // A quarter zoomed out returns 0.25 unchanged instead of jumping up to a limit.
    QTest::newRow("a quarter out holds") << 0.25 << true << 0.25;
    QTest::newRow("a quarter in") << 0.25 << false << 0.5;
    QTest::newRow("1/32 in") << 1.0 / 32 << false << 0.2;
    QTest::newRow("1/32 out holds") << 1.0 / 32 << true << 1.0 / 32;
    // 4.0 is past the upper limit, so zooming in holds. Zooming out starts from 40 tenths and
    // gives 3.8.
    QTest::newRow("four in holds") << 4.0 << false << 4.0;
    QTest::newRow("four out") << 4.0 << true << 3.8;
    // A level this close to 3.0 counts as the limit and holds, whereas 2.9 below still steps to
    // 3.1.
    QTest::newRow("a hair under 3 in holds") << 2.9999999999 << false << 2.9999999999;
    QTest::newRow("2.9 still in once") << 2.9 << false << 3.1;
  }
  void zoomClickLevelFromWheelLevels() {
    QFETCH(double, zoom);
    QFETCH(bool, zoomOut);
    QFETCH(double, level);
    // QCOMPARE on doubles uses a fuzzy comparison, so results such as 0.9 need not match bit for
    // bit.
    QCOMPARE(ZoomClickLevel(zoom, zoomOut), level);
  }

  // Each row expects the zoomed point, truncated to an integer, minus an offset set by the visible
  // extent.
  void recentring_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("extent");
    QTest::addColumn<int>("scroll");
    // 1.2 × 100 = 120, and an extent of 421 takes 200 off it, giving −80.
    QTest::newRow("1.2 at 100 in 421") << 1.2 << 100 << 421 << 120 - 200;
    // 1.4 × 3 = 4.2 truncates to 4, and an extent of 121 takes 50 off it.
    QTest::newRow("truncates the product") << 1.4 << 3 << 121 << 4 - 50;
    QTest::newRow("odd extent divides down") << 2.0 << 500 << 600 << 1000 - 289;
  }
  void recentring() {
    QFETCH(double, zoom);
    QFETCH(int, point);
    QFETCH(int, extent);
    QFETCH(int, scroll);
    QCOMPARE(RecentredScroll(zoom, point, extent), scroll);
  }

  // Extensions compare without regard to case. .jpeg and .tiff are refused because the list holds
  // .jpg and .tif. A dot in a folder name does not count as an extension.
  void editableExtensions_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("editable");
    QTest::newRow("jpg") << "/p/a.jpg" << true;
    QTest::newRow("upper and lower") << "/p/a.PnG" << true;
    QTest::newRow("tif") << "/p/x.y/a.tif" << true;
    QTest::newRow("wmf") << "/p/a.wmf" << true;
    QTest::newRow("txt") << "/p/a.txt" << false;
    QTest::newRow("jpeg is not in the list") << "/p/a.jpeg" << false;
    QTest::newRow("tiff is not in the list") << "/p/a.tiff" << false;
    QTest::newRow("no extension") << "/p/README" << false;
    QTest::newRow("dot in the folder only") << "/p/x.jpg/README" << false;
    QTest::newRow("partial extension") << "/p/a.JP" << true;
  }
  void editableExtensions() {
    QFETCH(QString, path);
    QFETCH(bool, editable);
    QCOMPARE(EditableExtension(path), editable);
  }

  // An empty action name gives the bare "Undo" or "Redo". ZoomText turns a factor into a whole
  // percentage, for example 0.3333 into "33%".
  void captions() {
    QCOMPARE(UndoCaption(QString()), QStringLiteral("Undo"));
    QCOMPARE(UndoCaption(QStringLiteral("Flip Vertical")), QStringLiteral("Undo Flip Vertical"));
    QCOMPARE(SizeText(640, 480), QStringLiteral("640 X 480"));
    QCOMPARE(RedoCaption(QString()), QStringLiteral("Redo"));
    QCOMPARE(RedoCaption(QStringLiteral("Crop")), QStringLiteral("Redo Crop"));
    QCOMPARE(SelectionText(3, 4, 50, 60), QStringLiteral("Selection 50 X 60 at 3, 4"));
    const std::pair<double, const char*> zooms[] = {{1, "100%"},     {0.25, "25%"}, {1.5, "150%"},
                                                    {0.3333, "33%"}, {0.001, "1%"}, {12, "1200%"}};
    for (const auto& [scale, text] : zooms) QCOMPARE(ZoomText(scale), QString::fromLatin1(text));
  }

  // An update is expected only when more than 200 ms have passed and the maximum is non-zero. Its
  // position is step × 100 / max: 50 of 200 gives 25, and 4000 of 4000 gives 100.
  void gaugeUpdates_data() {
    QTest::addColumn<qint64>("sinceLast");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("position");  // -1: the gauge stays as it is
    QTest::newRow("within 200 ms") << qint64(150) << 50 << 100 << -1;
    QTest::newRow("at 200 ms still not") << qint64(200) << 50 << 100 << -1;
    QTest::newRow("after 200 ms") << qint64(201) << 50 << 200 << 25;
    QTest::newRow("no maximum") << qint64(5000) << 7 << 0 << -1;
    QTest::newRow("the end") << qint64(300) << 4000 << 4000 << 100;
    // 2,000,000,000 × 100 exceeds int, yet 2e9 of 2.1e9 must still read as 95 (95.2 truncated).
    QTest::newRow("large counts do not overflow") << qint64(300) << 2000000000 << 2100000000 << 95;
  }
  void gaugeUpdates() {
    QFETCH(qint64, sinceLast);
    QFETCH(int, step);
    QFETCH(int, max);
    QFETCH(int, position);
    // The last update time is a millisecond count far beyond int range, so the time difference
    // must be computed in 64 bits.
    const qint64 last = 1'700'000'000'000;
    // value_or(-1) turns "no update" into the −1 the column uses for it.
    QCOMPARE(GaugeUpdate(last, last + sinceLast, step, max).value_or(-1), position);
  }

  // The 4-bit count must lie between 2 and 16 and the 8-bit count between 2 and 256. Blanks around
  // a number are accepted. A decimal point, letters, a sign, an empty field or a number beyond int
  // are refused.
  void colorResolutionOk_data() {
    QTest::addColumn<QString>("count4");
    QTest::addColumn<QString>("count8");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("defaults") << "16" << "252" << true;
    QTest::newRow("blanks around") << " 16 " << " 2 " << true;
    QTest::newRow("decimal point") << "16.0" << "252" << false;
    QTest::newRow("4-bit lowest") << "2" << "256" << true;
    QTest::newRow("4-bit below") << "1" << "256" << false;
    QTest::newRow("4-bit above") << "17" << "256" << false;
    QTest::newRow("8-bit above") << "16" << "257" << false;
    QTest::newRow("8-bit below") << "16" << "1" << false;
    QTest::newRow("empty") << "" << "252" << false;
    QTest::newRow("letters") << "16" << "25x" << false;
    QTest::newRow("negative") << "-16" << "252" << false;
    QTest::newRow("huge") << "16" << "99999999999999" << false;
  }
  void colorResolutionOk() {
    QFETCH(QString, count4);
    QFETCH(QString, count8);
    QFETCH(bool, enabled);
    QCOMPARE(ColorResolutionOkEnabled(count4, count8), enabled);
  }

  // The plan is asked for with 9 as the 4-bit count and 200 as the 8-bit count. A fixed palette's
  // own depth decides the bits.
  void colorResolutionPlans_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("includeSys");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("palette");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("withSys");
    using C = TColorRezChoice;
    QTest::newRow("black and white") << int(C::BlackWhite1) << true << 1 << int(pBlackWhite) << 0 << false;
    QTest::newRow("1-bit optimised") << int(C::Optimized1) << true << 1 << int(pNone) << 2 << false;
    QTest::newRow("gray 4") << int(C::Gray4) << true << 4 << int(pGray4) << 0 << false;
    QTest::newRow("system gray 4") << int(C::SysGray4) << true << 4 << int(pSysGray4) << 0 << false;
    QTest::newRow("gray 16") << int(C::Gray16) << true << 4 << int(pGray16) << 0 << false;
    QTest::newRow("system 16") << int(C::Sys16) << true << 4 << int(pSys16) << 0 << false;
    // The include-system flag is passed as true, yet the 4-bit optimised plan must not carry
    // system colours.
    QTest::newRow("4-bit optimised never adds system colours")
        << int(C::Optimized4) << true << 4 << int(pNone) << 9 << false;
    QTest::newRow("gray 236") << int(C::Gray236) << true << 8 << int(pGray236) << 0 << false;
    QTest::newRow("gray 256") << int(C::Gray256) << true << 8 << int(pGray256) << 0 << false;
    QTest::newRow("special 125") << int(C::Special125) << true << 8 << int(pSpecial125) << 0 << false;
    QTest::newRow("special 216") << int(C::Special216) << true << 8 << int(pSpecial216) << 0 << false;
    QTest::newRow("special 252") << int(C::Special252) << true << 8 << int(pSpecial252) << 0 << false;
    // Only 8-bit optimised passes the checkbox on to the plan; the row below, with it off, expects
    // none.
    QTest::newRow("8-bit optimised with system colours") << int(C::Optimized8) << true << 8 << int(pNone) << 200 << true;
    QTest::newRow("8-bit optimised without") << int(C::Optimized8) << false << 8 << int(pNone) << 200 << false;
    QTest::newRow("true colour") << int(C::TrueColor24) << true << 24 << int(pTrueColor) << 0 << false;
  }
  void colorResolutionPlans() {
    QFETCH(int, choice);
    QFETCH(bool, includeSys);
    QFETCH(int, bits);
    QFETCH(int, palette);
    QFETCH(int, count);
    QFETCH(bool, withSys);
    // 9 and 200 stand for the typed counts. Only an optimised plan takes one of them.
    const TColorRezPlan plan = ColorRezPlanFor(TColorRezChoice(choice), 9, 200, includeSys);
    QCOMPARE(plan.BitCount, bits);
    QCOMPARE(int(plan.Palette), palette);
    // A fixed palette has no optimised count, so the count column is checked only when the palette
    // is pNone.
    if (plan.Palette == pNone) QCOMPARE(plan.OptimizedCount, count);
    QCOMPARE(plan.WithSystemColors, withSys);
  }

  // What a key types into a digits-only field (rotate, resize, border width): digits and
  // editing keys reach it, so "20" can be corrected to "60".
  void digitFields_data() {
    // The text is what a key event carries. Each ASCII digit passes, and several characters pass
    // only if all are digits. An Arabic-Indic digit is refused. Backspace (8), Delete (0x7F), Tab
    // (9) and Return (13) pass, as does empty text from keys such as the arrows.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digit") << QStringLiteral("7") << true;
    QTest::newRow("zero") << QStringLiteral("0") << true;
    QTest::newRow("nine") << QStringLiteral("9") << true;
    QTest::newRow("two digits from an input method") << QStringLiteral("12") << true;
    QTest::newRow("point") << QStringLiteral(".") << false;
    QTest::newRow("minus") << QStringLiteral("-") << false;
    QTest::newRow("letter") << QStringLiteral("e") << false;
    QTest::newRow("space") << QStringLiteral(" ") << false;
    QTest::newRow("digit and letter") << QStringLiteral("1a") << false;
    QTest::newRow("arabic digit") << QString(QChar(0x0663)) << false;
    QTest::newRow("backspace") << QString(QChar(8)) << true;
    QTest::newRow("delete") << QString(QChar(0x7F)) << true;
    QTest::newRow("tab") << QString(QChar(9)) << true;
    QTest::newRow("return") << QString(QChar(13)) << true;
    QTest::newRow("arrow or Home (no text)") << QString() << true;
  }
  void digitFields() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QCOMPARE(DigitFieldAccepts(typed), accepted);
  }

  void newSides_data() {
    // A side parses only as a positive int after trimming blanks. Zero, negatives, empty text and
    // values beyond int give no value, shown here as 0 through value_or.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("side");  // 0: refused
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("with blanks") << " 640 " << 640;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-4" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("beyond int") << "99999999999" << 0;
  }
  void newSides() {
    QFETCH(QString, text);
    QFETCH(int, side);
    QCOMPARE(ParseNewSide(text).value_or(0), side);
  }

  // What Crop takes of a 40 x 30 picture.
  void selectedArea_data() {
    // The selection is clipped to the 40 × 30 picture. No area results when there is no selection,
    // when the clipped area is only 1 × 1, or when nothing of it lies inside.
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QRect>("area");  // null: none
    QTest::newRow("inside") << true << QRect(5, 6, 10, 8) << QRect(5, 6, 10, 8);
    // 30 + 301 clips to 40, giving width 10, and 20 + 301 clips to 30, giving height 10.
    QTest::newRow("past the bottom-right corner") << true << QRect(30, 20, 301, 301) << QRect(30, 20, 10, 10);
    // −5..5 clips to 0..5, giving width 5, and −3..7 clips to 0..7, giving height 7.
    QTest::newRow("past the top-left corner") << true << QRect(-5, -3, 10, 10) << QRect(0, 0, 5, 7);
    QTest::newRow("the whole picture and more") << true << QRect(-1, -1, 42, 32) << QRect(0, 0, 40, 30);
    QTest::newRow("a click") << true << QRect(12, 7, 1, 1) << QRect();
    // After clipping, 39, 29 with width 1 and height 5 keeps only one pixel, so it counts as a
    // click.
    QTest::newRow("a click past the edge cut to one pixel") << true << QRect(39, 29, 1, 5) << QRect();
    // A 40 × 1 row is kept, so only the single-pixel case is dropped, not thin areas.
    QTest::newRow("one row") << true << QRect(0, 4, 40, 1) << QRect(0, 4, 40, 1);
    QTest::newRow("wholly outside") << true << QRect(40, 0, 5, 5) << QRect();
    // 2,000,000,000 + 100,000,000 exceeds int, yet the result must still be no area.
    QTest::newRow("far outside") << true << QRect(2000000000, 0, 100000000, 5) << QRect();
    QTest::newRow("no selection") << false << QRect(5, 6, 10, 8) << QRect();
  }
  void selectedArea() {
    QFETCH(bool, selection);
    QFETCH(QRect, bounds);
    QFETCH(QRect, area);
    const auto got =
        SelectedArea(selection, TSelectionBounds{bounds.x(), bounds.y(), bounds.width(), bounds.height()}, 40, 30);
    // A default QRect is null and stands for "no area" in the rows.
    QCOMPARE(got.has_value(), !area.isNull());
    if (got) QCOMPARE(QRect(got->Left, got->Top, got->Width, got->Height), area);
  }

  void rotationAndResize() {
    // Counter-clockwise gives 360 minus the angle: 30 becomes 330, and 0 becomes 360 rather than
    // 0.
    QCOMPARE(RotationAngle(30, false), 30.0);
    QCOMPARE(RotationAngle(30, true), 330.0);
    QCOMPARE(RotationAngle(0, true), 360.0);
    // The constrained side is new × other old side / this old side, rounded: 320 × 480 / 640 =
    // 240, and 240 × 640 / 480 = 320.
    QCOMPARE(ConstrainedSide(320, 640, 480), 240);
    QCOMPARE(ConstrainedSide(240, 480, 640), 320);
    QCOMPARE(ConstrainedSide(1, 2, 3), 2);   // 1.5: ties go to the even side
    QCOMPARE(ConstrainedSide(5, 2, 3), 8);   // 7.5
    QCOMPARE(ConstrainedSide(7, 0, 3), 7);   // no old side to scale by
  }
};

// QTEST_MAIN supplies main for this test, and the .moc include provides the Q_OBJECT code for a
// class declared in a .cpp file.
QTEST_MAIN(EditorRulesTest)
#include "editor_rules_test.moc"
