// The effect and retouching dialogs on the offscreen platform: the EFX preview and its
// slider (position 0 changes nothing, Cancel changes nothing, OK gives the full-size
// result), the Gaussian value label, the border dialog's width filter and colour, the
// red-eye view, and the radial dialog's messages and stored coefficients.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>

#include "imaging/dialogs/border_dialog.h"
#include "imaging/dialogs/effect_dialog.h"
#include "imaging/dialogs/effect_texts.h"
#include "imaging/dialogs/gaussian_blur_dialog.h"
#include "imaging/dialogs/picture_pane.h"
#include "imaging/dialogs/radial_dialog.h"
#include "imaging/dialogs/red_eye_dialog.h"
#include "imaging/processing/pixel_effects.h"
#include "imaging/processing/program_random.h"
#include "imaging/processing/retouch.h"

using namespace lumora;

namespace {

// Fills a w x h three-channel picture where red climbs with x, green with y and blue wraps at 256
// over x + y, so neighbouring pixels differ and any effect visibly changes it; for w = 600, x =
// 300 gives red 300 * 255 / 600 = 127; the same arguments always give the same pixels, which later
// tests rely on to rebuild a reference.
void Gradient(TPixelGraphic& image, int w, int h) {
  image.Allocate(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.SetPixel(x, y, RGBColor(x * 255 / w, y * 255 / h, (x + y) % 256));
}

// Pixel-by-pixel equality through GetPixel, so row padding is never compared; a size mismatch is
// unequal, and two 0 x 0 pictures compare equal because the loops never run.
bool Same(const TPixelGraphic& a, const TPixelGraphic& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

}  // namespace

class EffectDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // A 600 x 300 picture gets a 240 x 120 preview, the same 2:1 shape; moving the slider to 10 must
  // change it, and returning to 0 must give back the untouched reduced copy.
  void effectDialogPreviewsAReducedCopy() {
    TPixelGraphic picture;
    Gradient(picture, 600, 300);
    TEffectDialog dialog(picture, TDialogEffect::Mosaic);
    QCOMPARE(dialog.windowTitle(), QString("Mosaic"));
    QCOMPARE(dialog.size(), QSize(252, 321));
    QCOMPARE(dialog.Preview().Width(), 240);
    QCOMPARE(dialog.Preview().Height(), 120);
    QCOMPARE(dialog.PreviewOrigin(), QPoint(5, 65));
    QCOMPARE(dialog.Slider()->minimum(), 0);
    QCOMPARE(dialog.Slider()->maximum(), 100);
    TPixelGraphic before;
    // Copied before the slider moves, so this is the preview at the dialog's opening position.
    before.Assign(&dialog.Preview());
    dialog.Slider()->setValue(10);
    QVERIFY(!Same(before, dialog.Preview()));
    dialog.Slider()->setValue(0);
    QVERIFY(Same(before, dialog.Preview()));
    // Cancel: the picture was only read.
    TPixelGraphic original;
    // Rebuilt by the deterministic Gradient rather than copied from `picture`, so the reference
    // cannot share any change the dialog might have made.
    Gradient(original, 600, 300);
    dialog.Slider()->setValue(55);
    dialog.reject();
    QVERIFY(Same(picture, original));
  }

  // Amounts in pixels are the picture's: the preview, at a tenth of the size, shows blocks
  // and spray distances a tenth as large, as the result looks at that size.
  void previewAmountsFollowThePicturesScale_data() {
    // The picture is 2400 wide and the preview 240, a tenth; pixel amounts shrink the same way
    // (mosaic 40 to 4, spray 50 to 5, swirl 300 to 30), while mono noise is not measured in pixels
    // and stays at 30.
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("previewAmount");
    QTest::newRow("mosaic") << int(TDialogEffect::Mosaic) << 40 << 4;
    QTest::newRow("spray") << int(TDialogEffect::Spray) << 50 << 5;
    QTest::newRow("swirl") << int(TDialogEffect::Swirl) << 300 << 30;
    QTest::newRow("mono noise: not in pixels") << int(TDialogEffect::MonoNoise) << 30 << 30;
  }
  void previewAmountsFollowThePicturesScale() {
    QFETCH(int, effect);
    QFETCH(int, position);
    QFETCH(int, previewAmount);
    TPixelGraphic picture;
    Gradient(picture, 2400, 1200);
    TEffectDialog dialog(picture, TDialogEffect(effect));
    // The seed is read before the slider moves and restored before the reference run, so both the
    // preview and RunDialogEffect start drawing random numbers from the same state; without it
    // spray and noise rows could not compare equal.
    const std::uint32_t seed = ProgramRandom().Seed();
    dialog.Slider()->setValue(position);
    TPixelGraphic reduced, expected;
    reduced.Allocate(240, 120, 3);
    // The reference preview is built the way the test expects the dialog to build it: a fixed 240
    // x 120 allocation stretched from the full picture.
    reduced.StretchFrom(picture);
    expected.Assign(&reduced);
    ProgramRandom().SetSeed(seed);
    RunDialogEffect(TDialogEffect(effect), reduced, expected, previewAmount);
    QVERIFY(Same(dialog.Preview(), expected));
  }

  // Fisheye and swirl open at the amounts the menu always used, and change the preview there.
  void lensEffectsStartAtTheirDefaultAmount() {
    TPixelGraphic picture;
    Gradient(picture, 240, 120);
    // Both dialogs read the same 240 x 120 picture, so the preview is the picture's own size and
    // no scaling applies.
    TEffectDialog fisheye(picture, TDialogEffect::Fisheye), swirl(picture, TDialogEffect::Swirl);
    QCOMPARE(fisheye.windowTitle(), QString("Fisheye"));
    QCOMPARE(fisheye.Values(), std::vector<double>{1.0});
    QCOMPARE(swirl.Values(), std::vector<double>{100});
    QCOMPARE(fisheye.Slider()->minimum(), 10);
    QCOMPARE(fisheye.Slider()->maximum(), 300);
    QCOMPARE(swirl.Slider()->minimum(), -1000);
    TPixelGraphic swirled;
    swirled.Assign(&picture);
    // The test expects ApplySwirl with no values to match the swirl dialog's opening amount of
    // 100.
    ApplySwirl(swirled, {});
    QVERIFY(Same(swirl.Preview(), swirled));  // same size: the picture's own amount
    // Fisheye at its opening 1.0 already changes the preview, so its default is not a no-op.
    QVERIFY(!Same(fisheye.Preview(), picture));
  }

  void effectDialogAtZeroChangesNothing_data() {
    QTest::addColumn<int>("effect");
    // One row for each enum value from 1 to 4, named by the effect's caption.
    for (int e = 1; e <= 4; ++e) QTest::newRow(DialogEffectCaption(TDialogEffect(e)).data()) << e;
  }
  // A freshly opened dialog's values, applied through its entry to a full-size copy, must leave
  // the picture exactly as it was.
  void effectDialogAtZeroChangesNothing() {
    QFETCH(int, effect);
    TPixelGraphic picture;
    Gradient(picture, 50, 70);
    TEffectDialog dialog(picture, TDialogEffect(effect));
    TPixelGraphic result;
    result.Assign(&picture);
    dialog.Entry().apply(result, dialog.Values());
    QVERIFY(Same(result, picture));
  }

  // The result's width of 90, not the preview's, shows the entry ran on the whole picture; it must
  // equal ApplyColorNoise at 30 run from the same random state.
  void effectDialogOkRunsTheEffectOnTheWholePicture() {
    TPixelGraphic picture, expected;
    Gradient(picture, 90, 40);
    TEffectDialog dialog(picture, TDialogEffect::ColorNoise);
    dialog.Slider()->setValue(30);
    // Read after the slider has moved, so any numbers the preview drew are already spent and both
    // full-size runs start from this seed.
    const std::uint32_t seed = ProgramRandom().Seed();
    TPixelGraphic result;
    result.Assign(&picture);
    dialog.Entry().apply(result, dialog.Values());
    QCOMPARE(result.Width(), 90);
    ProgramRandom().SetSeed(seed);
    expected.Assign(&picture);
    ApplyColorNoise(expected, {30});
    QVERIFY(Same(result, expected));
  }

  // Slider positions are tenths of sigma: 7 shows "0.7", 100 shows "10"; the opening text is "3.0"
  // while moving back to 30 shows "3", so the opening label and the slider's updates are formatted
  // differently.
  void gaussianDialogShowsTheStrength() {
    TGaussianBlurDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("Gaussian Blur"));
    QCOMPARE(dialog.ValueLabel()->text(), QString("3.0"));
    QCOMPARE(dialog.Sigma(), 3.0);
    dialog.Slider()->setValue(7);
    QCOMPARE(dialog.ValueLabel()->text(), QString("0.7"));
    dialog.Slider()->setValue(30);
    QCOMPARE(dialog.ValueLabel()->text(), QString("3"));
    dialog.Slider()->setValue(100);
    QCOMPARE(dialog.ValueLabel()->text(), QString("10"));
    QCOMPARE(dialog.Sigma(), 10.0);
  }

  // The slider covers the table's dialog range (0.1 to 10) while the blur takes sigmas up
  // to 100; its texts come from the table.
  void gaussianDialogIsBuiltFromTheBlursTable() {
    // Positions 1 to 100 in steps of a tenth cover sigma 0.1 to 10, with a tick every 1.0 and the
    // start at 30, sigma 3.
    TGaussianBlurDialog dialog;
    QCOMPARE(dialog.Slider()->minimum(), 1);
    QCOMPARE(dialog.Slider()->maximum(), 100);
    QCOMPARE(dialog.Slider()->tickInterval(), 10);
    QCOMPARE(dialog.Slider()->value(), 30);
    QStringList texts;
    // All label texts are gathered so a failure prints what the dialog did show.
    for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    QVERIFY2(texts.contains("Relative Strength") && texts.contains("0.1") && texts.contains("10"),
             qPrintable(texts.join('|')));
  }

  // Every text of the effect dialogs is as wide as it asks to be.
  void effectDialogTextsFitTheirLabels() {
    // Each dialog is shown and exposed so its labels are laid out; a visible label narrower than
    // its size hint counts as cut, and hidden labels are skipped.
    TPixelGraphic picture;
    Gradient(picture, 40, 30);
    TGaussianBlurDialog gaussian;
    TRedEyeDialog redEye(picture);
    // No colour chooser and no radial services are needed here, since nothing is clicked.
    TBorderDialog border(nullptr);
    TRadialDialog radial(picture, {});
    QStringList cut;
    for (QDialog* dialog : std::initializer_list<QDialog*>{&gaussian, &redEye, &border, &radial}) {
      dialog->show();
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible() && label->width() < label->sizeHint().width()) cut << label->text();
      dialog->hide();
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
  }

  // One dialog serves every run: OK keeps its values, Cancel brings back those of the
  // last OK, and a new picture or area is shown at them.
  void dialogsReopenWithTheValuesOfTheirLastOk() {
    TGaussianBlurDialog gaussian;
    gaussian.Slider()->setValue(55);
    // Accept records 55; the later reject must restore that position, giving sigma 5.5.
    gaussian.accept();
    gaussian.Slider()->setValue(12);
    gaussian.reject();
    QCOMPARE(gaussian.Slider()->value(), 55);
    QCOMPARE(gaussian.Params().Sigma, 55 * 0.1);

    TPixelGraphic area;
    area.Allocate(21, 15, 3);
    area.SetFillColor(RGBColor(60, 200, 60));
    // SetFillColor then Clear fills the whole area with one colour; green here, so the accepted
    // amount is set on an area with no red.
    area.Clear();
    TRedEyeDialog redEye(area);
    redEye.Slider()->setValue(30);
    redEye.accept();
    redEye.Slider()->setValue(-20);
    redEye.reject();
    QCOMPARE(redEye.Amount(), 30);
    area.SetFillColor(RGBColor(200, 30, 30));
    area.Clear();
    // Refilled red and handed over; the centre of 21 x 15 is (10, 7), which must turn to 0 at the
    // kept amount 30, not the cancelled -20.
    redEye.SetArea(area);
    QCOMPARE(redEye.Corrected().Width(), 21);
    QCOMPARE(redEye.Corrected().GetPixel(10, 7), 0u);  // caught at the kept amount

    TPixelGraphic picture, second;
    Gradient(picture, 60, 30);
    Gradient(second, 30, 60);
    // A 60 x 30 picture and then a 30 x 60 one; the mosaic keeps position 6 as its two values {6,
    // 6}.
    TEffectDialog mosaic(picture, TDialogEffect::Mosaic);
    mosaic.Slider()->setValue(6);
    mosaic.accept();
    mosaic.Slider()->setValue(20);
    mosaic.reject();
    QCOMPARE(mosaic.Position(), 6);
    QCOMPARE(mosaic.Values(), (std::vector<double>{6, 6}));
    mosaic.SetPicture(second);
    TPixelGraphic expected;
    // The second picture's preview is 120 x 240, four times its size, so 6-pixel blocks appear as
    // 24-pixel blocks.
    expected.Allocate(120, 240, 3);
    expected.StretchFrom(second);
    ApplyMosaic(expected, {24, 24});  // 6-pixel blocks of the picture, shown 4 times larger
    QVERIFY(Same(mosaic.Preview(), expected));

    TColor offered = RGBColor(1, 2, 3);
    // The chooser returns `offered`, captured by reference, so changing it before the second click
    // offers a new colour that Cancel must then discard.
    TBorderDialog border([&](TColor, QWidget*) -> std::optional<TColor> { return offered; });
    border.WidthEdit()->setText("7");
    border.EllipseButton()->setChecked(true);
    border.ColorPanel()->click();
    border.accept();
    border.WidthEdit()->setText("99");
    offered = RGBColor(9, 9, 9);
    border.ColorPanel()->click();
    border.reject();
    QCOMPARE(border.FrameWidth(), std::optional<int>(7));
    QCOMPARE(border.Color(), RGBColor(1, 2, 3));
    QCOMPARE(border.Shape(), fsEllipse);
  }

  void borderDialogTakesDigitsAndTheChosenColour() {
    int asked = 0;
    // Counts every call and offers a colour only when the current one is white: the first click
    // starts from the opening white and gets (10, 20, 30); the second starts from that colour,
    // gets nothing and is treated as cancelled.
    TBorderDialog dialog([&](TColor current, QWidget*) -> std::optional<TColor> {
      ++asked;
      if (current != RGBColor(255, 255, 255)) return std::nullopt;
      return RGBColor(10, 20, 30);
    });
    QCOMPARE(dialog.windowTitle(), QString("Border Options"));
    QCOMPARE(dialog.FrameWidth(), std::optional<int>(20));
    QCOMPARE(dialog.Shape(), fsRectangle);
    dialog.show();
    dialog.WidthEdit()->setFocus();
    // The cursor goes to the end of "20" so typed keys append: of "5x-" only the digit is taken,
    // giving "205".
    dialog.WidthEdit()->end(false);
    QTest::keyClicks(dialog.WidthEdit(), "5x-");
    QCOMPARE(dialog.WidthEdit()->text(), QString("205"));
    QTest::keyClick(dialog.WidthEdit(), Qt::Key_Backspace);  // an editing key: it corrects
    QCOMPARE(dialog.WidthEdit()->text(), QString("20"));
    // An empty width has no value, so FrameWidth gives an empty optional rather than 0.
    dialog.WidthEdit()->setText("");
    QVERIFY(!dialog.FrameWidth());
    QTest::mouseClick(dialog.ColorPanel(), Qt::LeftButton);
    QCOMPARE(dialog.Color(), RGBColor(10, 20, 30));
    QTest::mouseClick(dialog.ColorPanel(), Qt::LeftButton);  // cancelled: the colour stays
    QCOMPARE(dialog.Color(), RGBColor(10, 20, 30));
    QCOMPARE(asked, 2);
    dialog.EllipseButton()->setChecked(true);
    QCOMPARE(dialog.Shape(), fsEllipse);
  }

  // At position 0 the solid red area's centre is set to 0 while both corners keep their colour.
  void redEyeDialogAtZeroKeepsTheCorners() {
    TPixelGraphic area;
    area.Allocate(21, 15, 3);
    area.SetFillColor(RGBColor(200, 30, 30));
    area.Clear();
    TRedEyeDialog dialog(area);
    QCOMPARE(dialog.windowTitle(), QString("Red Eye Reduction"));
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(dialog.Slider()->minimum(), -50);
    QCOMPARE(dialog.Slider()->maximum(), 80);
    QCOMPARE(dialog.Slider()->value(), 0);
    QCOMPARE(dialog.Corrected().GetPixel(10, 7), 0u);
    QCOMPARE(dialog.Corrected().GetPixel(0, 0), RGBColor(200, 30, 30));
    QCOMPARE(dialog.Corrected().GetPixel(20, 14), RGBColor(200, 30, 30));
    dialog.Slider()->setValue(-50);  // R must exceed 150, G and B stay below 50: still caught
    QCOMPARE(dialog.Corrected().GetPixel(10, 7), 0u);
    area.SetFillColor(RGBColor(140, 30, 30));
    area.Clear();
    TRedEyeDialog second(area);
    second.Slider()->setValue(-50);
    // With red 140, not above the 150 that position -50 demands, the centre is no longer caught
    // and keeps its colour.
    QCOMPARE(second.Corrected().GetPixel(10, 7), RGBColor(140, 30, 30));
  }

  void radialDialogKeepsItsCoefficientsAndAsksForApply() {
    QMap<QString, QString> store;
    QStringList messages;
    // Reads give nothing for names not yet stored, so the dialog opens at its own coefficients;
    // writes fill `store`, messages are collected in order, and the fourth service is left empty.
    TRadialDialog::TServices services{
        [&](const QString& name) -> std::optional<QString> {
          if (!store.contains(name)) return std::nullopt;
          return store.value(name);
        },
        [&](const QString& name, const QString& text) { store[name] = text; },
        [&](const QString& text) { messages << text; },
        nullptr};
    TPixelGraphic picture, shown, before;
    Gradient(picture, 40, 30);
    shown.Assign(&picture);
    before.Assign(&picture);
    {
      TRadialDialog dialog(picture, services);
      QCOMPARE(dialog.windowTitle(), QString("Radial Adjustment (Barrel Distortion)"));
      QCOMPARE(dialog.Edit(0)->text(), QString("-0.02"));
      QCOMPARE(dialog.Edit(3)->text(), QString("1"));
      QCOMPARE(dialog.ViewBox()->currentText(), QString("Shrink to fit"));
      // OK without Apply: the message, and the picture stays.
      QVERIFY(!dialog.TakeAdjusted(shown));
      QCOMPARE(messages.value(0),
               QString("You did not Apply a radial adjustment. Reopen and click \"Apply\" before clicking \"OK\""));
      QVERIFY(Same(shown, before));
      // Letters: "Invalid values entered!" and the adjusted view stays empty.
      dialog.Edit(0)->setText("abc");
      QTest::mouseClick(dialog.ApplyButton(), Qt::LeftButton);
      QCOMPARE(messages.value(1), QString("Invalid values entered!"));
      QVERIFY(!dialog.HasAdjusted());
      dialog.Edit(0)->setText("0");
      dialog.Edit(2)->setText("0");
      QTest::mouseClick(dialog.ApplyButton(), Qt::LeftButton);
      QVERIFY(dialog.HasAdjusted());
      QVERIFY(dialog.AdjustedPane()->HasPicture());
      QVERIFY(dialog.TakeAdjusted(shown));
      QVERIFY(Same(shown, before));  // (0, 0, 0, 1) reproduces the picture
      // Taking the result consumes it, so the dialog no longer has an adjusted picture.
      QVERIFY(!dialog.HasAdjusted());
      dialog.ViewBox()->setCurrentIndex(0);
      QVERIFY(!dialog.OriginalPane()->Fit());
      // Changed without Apply; once the dialog is gone the store holds 0.5, so edit texts are kept
      // whether or not they were applied.
      dialog.Edit(1)->setText("0.5");
    }
    // Edits 0 to 3 are stored under RAOuter, RAMiddle, RAInner and RAScaling.
    QCOMPARE(store.value("RAOuter"), QString("0"));
    QCOMPARE(store.value("RAMiddle"), QString("0.5"));
    QCOMPARE(store.value("RAInner"), QString("0"));
    QCOMPARE(store.value("RAScaling"), QString("1"));
    // A new dialog with the same services reads the stored texts back into its edits.
    TRadialDialog again(picture, services);
    QCOMPARE(again.Edit(1)->text(), QString("0.5"));
  }

  void radialDialogTakesANewPicture() {
    TPixelGraphic first, second;
    Gradient(first, 40, 30);
    Gradient(second, 24, 18);
    TRadialDialog dialog(first, {});
    dialog.Edit(1)->setText("0.25");
    dialog.Apply();
    QVERIFY(dialog.HasAdjusted());
    // A new picture drops the first picture's result but keeps the edit texts, so the next Apply
    // uses 0.25 with the other coefficients at their opening values.
    dialog.SetPicture(second);
    QVERIFY(!dialog.HasAdjusted());  // the first picture's result is not offered for the second
    QCOMPARE(dialog.Edit(1)->text(), QString("0.25"));
    dialog.Apply();
    TPixelGraphic shown, expected;
    QVERIFY(dialog.TakeAdjusted(shown));
    RadialAdjust(expected, second, TRadialParams{-0.02, 0.25, 0, 1});
    QVERIFY(Same(shown, expected));
  }

  // A picture one pixel wide is refused on Apply: only the message service is given, it receives
  // the too-narrow text, and no result is offered.
  void radialDialogRefusesANarrowPicture() {
    QStringList messages;
    TPixelGraphic narrow;
    narrow.Allocate(1, 30, 3);
    TRadialDialog dialog(narrow, {nullptr, nullptr, [&](const QString& text) { messages << text; }, nullptr});
    dialog.Apply();
    QCOMPARE(messages.value(0), QString::fromUtf8(effect_texts::kRadialTooNarrow.data()));
    QVERIFY(!dialog.HasAdjusted());
  }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT test class is defined
// in this .cpp file.
QTEST_MAIN(EffectDialogsTest)
#include "effect_dialogs_test.moc"
