// The filter dialogs on the offscreen platform: windows built from the parameter tables,
// value labels, Cancel restoring the values, OK applying exactly the library's result,
// the live preview (delay, one pass per burst, results equal to filtering the reduced
// source) and windows closed while the preview workers run.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "imaging/dialogs/conv_filter_dialogs.h"
#include "imaging/dialogs/filter_dialog_layout.h"
#include "imaging/dialogs/filter_preview.h"
#include "imaging/dialogs/point_filter_dialogs.h"
#include "imaging/dialogs/run_filter_dialog.h"
#include "imaging/processing/bcg_filter.h"
#include "imaging/processing/channel_filters.h"
#include "imaging/processing/conv_presets.h"
#include "imaging/processing/filter_math.h"
#include "imaging/processing/grayscale_filter.h"
#include "imaging/processing/negative_filter.h"
#include "imaging/widgets/pg_image.h"

using namespace lumora;

namespace {

// A 24-bit picture whose pixels differ: red = x, green = y, blue = x ^ y.
std::unique_ptr<TPixelGraphic> Gradient(int w, int h) {
  // Allocate's last argument 3 is the bit-count code the tests read back from BitCountNum for
  // 24-bit pictures.
  auto image = std::make_unique<TPixelGraphic>();
  image->Allocate(w, h, 3);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = image->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Rows are stored blue, green, red; values wrap at 256, so in a 400-pixel-wide picture
      // column 300 has red 44.
      row[3 * x] = std::uint8_t(x ^ y);  // blue, green, red
      row[3 * x + 1] = std::uint8_t(y);
      row[3 * x + 2] = std::uint8_t(x);
    }
  }
  return image;
}

bool SamePixels(const TPixelGraphic& a, const TPixelGraphic& b) {
  // Pictures of different size or bit-count code never match, even with equal colours; pixels are
  // then compared as RGB, so palette pictures compare by their resolved colours.
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCountNum() != b.BitCountNum()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetRGBPixel(x, y) != b.GetRGBPixel(x, y)) return false;
  return true;
}

QString Text(QLabel* label) { return label ? label->text() : QStringLiteral("<none>"); }

// Runs `drive` once the dialog's window is up in its modal loop; the window is closed
// with Cancel afterwards unless `drive` closed it.
void Drive(TFilterDialog& dialog, std::function<void(TFilterWindow&)> drive) {
  // The hook is set before Execute; drive is copied into it because it runs after Drive has
  // returned.
  dialog.OnShow = [drive](TFilterWindow& window) {
    // A zero-delay timer fires only once the modal loop spins, so drive sees a fully shown window;
    // with the window as context object the timer is dropped if the window is destroyed first.
    QTimer::singleShot(0, &window, [&window, drive] {
      drive(window);
      // Cancelling a window still open lets Execute return, so a drive that leaves the window open
      // never blocks the test.
      if (window.isVisible()) window.reject();
    });
  };
}

// The filter a preview pass uses, applied to the reduced source on this thread.
std::unique_ptr<TPixelGraphic> ExpectedPreview(TFilterDialog& dialog, const TPixelGraphic& reduced) {
  auto expected = std::make_unique<TPixelGraphic>();
  // A new filter built from the dialog's current values, so the result matches what a preview pass
  // with those values shows.
  std::unique_ptr<TPGFilter> filter = dialog.NewConfiguredFilter();
  // Runs synchronously on this thread, giving a reference to compare with the picture the preview
  // worker delivered.
  expected->ApplyFilter(*filter, reduced);
  return expected;
}

// A filter that takes its time per row, to keep a preview pass running.
class TSlowFilter : public TPGFilter {
 public:
  explicit TSlowFilter(std::atomic<int>* rows) : rows_(rows) {}
  TColor FilterPixel(int x, int y) override {
    // Counting and sleeping at the first column only makes one count and a 2 ms pause per row: 50
    // rows take about 100 ms.
    if (x == 0) {
      ++*rows_;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Pixels pass through unchanged; only the timing matters.
    return source_->GetRGBPixel(x, y);
  }

 private:
  // Not owned; atomic because the preview's worker thread increments it while the test thread
  // reads it.
  std::atomic<int>* rows_;
};

}  // namespace

// Each private slot runs as a test; a slot ending in _data supplies the rows for the slot of the
// same name.
class FilterDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void buildsFromTable_data();
  void buildsFromTable();
  void everyTextFitsItsControl_data();
  void everyTextFitsItsControl();
  void valueLabelsFollowTheSliders();
  void propertySettersClamp();
  void cancelRestoresValuesAndFilter();
  void okAppliesTheLibraryResult_data();
  void okAppliesTheLibraryResult();
  void okOnPalettePictureChangesOnlyThePalette();
  void previewShowsFilteredReducedSource();
  void previewOfPalettePicture();
  void burstOfChangesStartsOnePass();
  void closeWhileReducingSource();
  void closeWhileFiltering();
  void resultQueuedWhenPreviewGoes();
  void emptySourceGivesEmptyPreview();
};

// Each row holds the expected layout at layout scale 1 for one filter name.
void FilterDialogsTest::buildsFromTable_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QStringList>("captions");  // the visible rows
  QTest::addColumn<QStringList>("row1");      // min, mid, max text and value label of row 1
  QTest::addColumn<QStringList>("row2");
  QTest::addColumn<QStringList>("toggles");   // check box, or the radio buttons and group caption
  QTest::addColumn<bool>("preview");

  // Value texts carry an explicit sign, with ±0 at the midpoint and as the starting value.
  const QStringList percent{"-100%", "±0%", "+100%", "±0%"};
  const QStringList hue{"-180°", "±0°", "+180°", "±0°"};
  QTest::newRow("rgb") << "rgb" << "RGB Filter" << QSize(456, 206) << QStringList{"R", "G", "B"} << percent << percent
                       << QStringList{} << true;
  QTest::newRow("cmy") << "cmy" << "CMY Filter" << QSize(456, 206) << QStringList{"C", "M", "Y"} << percent << percent
                       << QStringList{} << true;
  QTest::newRow("ycbcr") << "ycbcr" << "YCbCr Filter" << QSize(456, 206) << QStringList{"Y", "Cb", "Cr"} << percent
                         << percent << QStringList{} << true;
  QTest::newRow("hls") << "hls" << "HLS Filter" << QSize(456, 206) << QStringList{"H", "L", "S"} << hue << percent
                       << QStringList{} << true;
  QTest::newRow("hsv") << "hsv" << "HSV Filter" << QSize(456, 206) << QStringList{"H", "S", "V"} << hue << percent
                       << QStringList{} << true;
  // The BCG rows end in factors: 0.20 to 5.00 is 5 to the power -1 and +1, with 1.00 in the
  // middle.
  QTest::newRow("bcg") << "bcg" << "Brightness, Contrast, Gamma Filter" << QSize(497, 233)
                       << QStringList{"Brightness", "Contrast", "Gamma"} << percent
                       << QStringList{"0.20", "1.00", "5.00", "1.00"} << QStringList{"RGB", "Y", "Apply on"} << true;
  // Without sliders, grayscale has only its check box, and negative has nothing but the preview
  // and the buttons.
  QTest::newRow("grayscale") << "grayscale" << "Grayscale Filter" << QSize(220, 233) << QStringList{} << QStringList{}
                             << QStringList{} << QStringList{"RGB weighting"} << true;
  QTest::newRow("negative") << "negative" << "Negative Filter" << QSize(220, 206) << QStringList{} << QStringList{}
                            << QStringList{} << QStringList{} << true;
  const QStringList sigma{"0.40", "", "1.30", "0.75"};
  QTest::newRow("sharpen") << "sharpen" << "Sharpen" << QSize(367, 161) << QStringList{"Std. deviation", "Strength"}
                           << sigma << QStringList{"10%", "", "100%", "50%"} << QStringList{} << false;
  QTest::newRow("detail") << "detail" << "Detail" << QSize(367, 161) << QStringList{"Std. deviation", "Strength"}
                          << sigma << QStringList{"10%", "", "100%", "75%"} << QStringList{} << false;
  QTest::newRow("smooth") << "smooth" << "Smooth" << QSize(367, 161) << QStringList{"Std. deviation", "Strength"}
                          << QStringList{"0.40", "", "1.30", "1.30"} << QStringList{"10%", "", "100%", "100%"}
                          << QStringList{} << false;
  QTest::newRow("blur") << "blur" << "Blur" << QSize(342, 161) << QStringList{"Radius", "Strength"}
                        << QStringList{"0.50", "", "5.00", "2.50"} << QStringList{"10%", "", "100%", "100%"}
                        << QStringList{} << false;
  // Two toggle entries without a third mean radio buttons with no group caption.
  QTest::newRow("contour") << "contour" << "Contour" << QSize(367, 188) << QStringList{"Std. deviation", "Strength"}
                           << QStringList{"0.40", "", "1.30", "1.00"} << QStringList{"100%", "", "1000%", "100%"}
                           << QStringList{"White", "Black"} << false;
}

void FilterDialogsTest::buildsFromTable() {
  QFETCH(QString, name);
  QFETCH(QString, title);
  QFETCH(QSize, size);
  QFETCH(QStringList, captions);
  QFETCH(QStringList, row1);
  QFETCH(QStringList, row2);
  QFETCH(QStringList, toggles);
  QFETCH(bool, preview);

  std::unique_ptr<TFilterDialog> dialog = MakeFilterDialog(name.toStdString());
  QVERIFY(dialog);
  // The point filters are expected to offer a preview; the convolution filters not.
  QCOMPARE(dialog->HasPreview(), preview);
  const auto picture = Gradient(64, 48);
  bool ran = false;
  Drive(*dialog, [&](TFilterWindow& w) {
    ran = true;
    QCOMPARE(w.windowTitle(), title);
    // The numbers are for 13-pixel text; a taller font scales the window evenly, and
    // the value column may widen to hold its texts.
    const double scale = w.LayoutScale();
    QVERIFY(scale >= 1 && scale < 2);
    // px rounds the scaled size: at scale 1.25, 206 becomes 257.5 and rounds to 258.
    const auto px = [scale](int v) { return int(std::lround(v * scale)); };
    QCOMPARE(w.height(), px(size.height()));
    // The width may grow by up to 30 unscaled pixels for a widened value column.
    QVERIFY(w.width() >= px(size.width()) && w.width() <= px(size.width() + 30));
    // Without sliders there is no value column to widen, so the unscaled width must be exact.
    if (scale == 1 && captions.isEmpty()) QCOMPARE(w.width(), size.width());
    for (int k = 0; k < 3; ++k) {
      // Slider k exists exactly for the captioned rows, up to three.
      QCOMPARE(w.Slider(k) != nullptr, k < captions.size());
      if (k < captions.size()) QCOMPARE(Text(w.Caption(k)), captions[k]);
    }
    const QStringList* rows[2] = {&row1, &row2};
    for (int k = 0; k < 2; ++k) {
      if (rows[k]->isEmpty()) continue;
      const auto ends = w.EndTexts(k);
      QCOMPARE((QStringList{Text(ends[0]), Text(ends[1]), Text(ends[2]), Text(w.ValueLabel(k))}), *rows[k]);
    }
    // A single toggle entry means a check box, checked by default; any other count means the
    // window has none.
    if (toggles.size() == 1) {
      QVERIFY(w.CheckBox());
      QCOMPARE(w.CheckBox()->text(), toggles[0]);
      QVERIFY(w.CheckBox()->isChecked());
    } else {
      QVERIFY(!w.CheckBox());
    }
    if (toggles.size() >= 2) {
      QCOMPARE(w.Radio(0)->text(), toggles[0]);
      QCOMPARE(w.Radio(1)->text(), toggles[1]);
      QVERIFY(w.Radio(0)->isChecked());
      QCOMPARE(Text(w.GroupCaption()), toggles.size() == 3 ? toggles[2] : QStringLiteral("<none>"));
    }
    QCOMPARE(w.PreviewViewer() != nullptr, preview);
    // Windows without sliders keep a 40-pixel right margin, the others 10.
    const int margin = captions.isEmpty() ? 40 : 10;
    if (preview) {
      // The box keeps to the right margin.
      const QRect box = w.PreviewViewer()->geometry();
      // QRect::right is inclusive, hence the +1: an unscaled RGB window 456 wide with margin 10
      // puts the box's edge at 446.
      QVERIFY(std::abs(box.right() + 1 - (w.width() - px(margin))) <= 1);
      QCOMPARE(box.top(), px(12));
      QVERIFY(std::abs(box.width() - px(140)) <= 1);
      // The height is the difference of two separately rounded values, matching a box whose top
      // and bottom are each rounded on their own.
      QCOMPARE(box.height(), px(152) - px(12));
    }
    // Every value label holds its text.
    for (int k = 0; k < captions.size(); ++k)
      QVERIFY(w.ValueLabel(k)->fontMetrics().horizontalAdvance(w.ValueLabel(k)->text()) <= w.ValueLabel(k)->width());
    // OK is the default button and sits left of Cancel.
    QVERIFY(qobject_cast<QPushButton*>(w.OKButton())->isDefault());
    QVERIFY(w.OKButton()->x() < w.CancelButton()->x());
  });
  // Drive cancels, so execution reports false; ran proves the window was shown at all, since a
  // failure inside the lambda ends only the lambda.
  QVERIFY(!ExecuteFilterDialog(*dialog, *picture, nullptr));
  QVERIFY(ran);
}

void FilterDialogsTest::everyTextFitsItsControl_data() {
  QTest::addColumn<QString>("name");
  // One row per registered filter entry, so every filter is covered without editing the table.
  for (const TFilterEntry& entry : FilterEntries())
    QTest::newRow(entry.info->name.data()) << QString(entry.info->name.data());
}

// Captions, end texts, values and toggles are at least as wide as their text asks at the
// window's font ("Brightness" once lost its last letter).
void FilterDialogsTest::everyTextFitsItsControl() {
  QFETCH(QString, name);
  std::unique_ptr<TFilterDialog> dialog = MakeFilterDialog(name.toStdString());
  QVERIFY(dialog);
  const auto picture = Gradient(32, 24);
  QStringList cut;
  int checked = 0;
  // Every clipped text is recorded rather than stopping at the first, so one run reports all of
  // them.
  auto check = [&](QWidget* control, const QString& text) {
    if (text.isEmpty()) return;
    ++checked;
    if (control->width() < control->sizeHint().width())
      cut << QStringLiteral("%1: %2 < %3").arg(text).arg(control->width()).arg(control->sizeHint().width());
  };
  Drive(*dialog, [&](TFilterWindow& w) {
    for (QLabel* label : w.findChildren<QLabel*>()) check(label, label->text());
    for (QAbstractButton* toggle : w.findChildren<QAbstractButton*>())
      if (!qobject_cast<QPushButton*>(toggle)) check(toggle, toggle->text());
  });
  QVERIFY(!ExecuteFilterDialog(*dialog, *picture, nullptr));
  QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
  // Only the negative dialog may end with nothing checked; for any other filter a count of zero
  // means the checks never ran.
  QVERIFY(name == "negative" || checked > 0);
}

void FilterDialogsTest::valueLabelsFollowTheSliders() {
  const auto picture = Gradient(32, 32);
  THSVFilterDialog hsv;
  Drive(hsv, [](TFilterWindow& w) {
    w.Slider(0)->setValue(25);
    // Positive values carry a "+", zero shows "±0".
    QCOMPARE(w.ValueLabel(0)->text(), QStringLiteral("+25°"));
    w.Slider(1)->setValue(-25);
    QCOMPARE(w.ValueLabel(1)->text(), QStringLiteral("-25%"));
    w.Slider(2)->setValue(0);
    QCOMPARE(w.ValueLabel(2)->text(), QStringLiteral("±0%"));
  });
  hsv.Execute(*picture);
  TBCGFilterDialog bcg;
  Drive(bcg, [](TFilterWindow& w) {
    w.Slider(1)->setValue(50);
    // The factor is 5 to the power of position/100: 50 gives 5^0.5 = 2.236, shown as 2.24, and
    // -100 gives 5^-1 = 0.20.
    QCOMPARE(w.ValueLabel(1)->text(), QStringLiteral("2.24"));
    w.Slider(2)->setValue(-100);
    QCOMPARE(w.ValueLabel(2)->text(), QStringLiteral("0.20"));
  });
  bcg.Execute(*picture);
  TBlurFilterDialog blur;
  Drive(blur, [](TFilterWindow& w) {
    w.Slider(0)->setValue(75);
    // The radius is the position times 0.01: 75 gives 0.75.
    QCOMPARE(w.ValueLabel(0)->text(), QStringLiteral("0.75"));
    w.Slider(1)->setValue(40);
    QCOMPARE(w.ValueLabel(1)->text(), QStringLiteral("40%"));
  });
  blur.Execute();
}

void FilterDialogsTest::propertySettersClamp() {
  THSVFilterDialog hsv;
  hsv.SetH(190);
  // Hue wraps by 360 rather than clamping: 190 becomes -170 and 360 becomes 0.
  QCOMPARE(hsv.H(), -170);
  hsv.SetH(360);
  QCOMPARE(hsv.H(), 0);
  hsv.SetH(-540);
  // -540 ends on -180 and 540 on 180, so both ends of the range can be reached.
  QCOMPARE(hsv.H(), -180);
  hsv.SetH(540);
  QCOMPARE(hsv.H(), 180);
  hsv.SetS(150);
  // Saturation clamps at 100 instead of wrapping.
  QCOMPARE(hsv.S(), 100);
  TBCGFilterDialog bcg;
  bcg.SetContrast(10);
  // Contrast above the top clamps to 5, the factor at the slider's end.
  QCOMPARE(bcg.Contrast(), 5.0);
  bcg.SetGamma(2.24);
  // 2.24 lies nearest 5^0.5, so the slider lands on 50, yet the getter gives back 2.24 as set.
  QCOMPARE(bcg.Sliders[2].Position, 50);
  QCOMPARE(bcg.Gamma(), 2.24);
  bcg.SetBrightness(-300);
  QCOMPARE(bcg.Brightness(), -100);
  bcg.SetUseY(true);
  // SetUseY selects the second radio button and clears the first.
  QVERIFY(bcg.Radios.SecondChecked && !bcg.Radios.FirstChecked);
  TSharpenFilterDialog sharpen;
  sharpen.SetStdDeviation(2);
  // The bounds follow the slider ranges in the table: deviation at most 1.3, percent at least 10,
  // radius at least 0.5.
  QCOMPARE(sharpen.StdDeviation(), 1.3);
  sharpen.SetPercent(5);
  QCOMPARE(sharpen.Percent(), 10);
  TBlurFilterDialog blur;
  blur.SetRadius(0.1);
  QCOMPARE(blur.Radius(), 0.5);
  // A setter refreshes the own filter: the hue table turns by 90 degrees.
  hsv.SetH(90);
  QCOMPARE(static_cast<THSVFilter&>(hsv.Filter()).Tables[0], HueTurnTable(90));
}

void FilterDialogsTest::cancelRestoresValuesAndFilter() {
  const auto picture = Gradient(40, 30);
  TRGBFilterDialog rgb;
  rgb.SetRed(10);
  // A copy of the tables as they stand before the window opens, for comparing after Cancel.
  const auto tables = static_cast<TRGBFilter&>(rgb.Filter()).Tables;
  Drive(rgb, [&](TFilterWindow& w) {
    w.Slider(0)->setValue(40);
    w.Slider(1)->setValue(-30);
    w.Slider(2)->setValue(70);
    // Slider moves write through to the dialog's values and its filter while the window is open.
    QCOMPARE(rgb.Green(), -30);
    QVERIFY(static_cast<TRGBFilter&>(rgb.Filter()).Tables != tables);
    QTest::keyClick(&w, Qt::Key_Escape);
  });
  QVERIFY(!rgb.Execute(*picture));
  // Cancel restores the values from before Execute, including Red 10 from SetRed, not the
  // defaults.
  QCOMPARE(rgb.Red(), 10);
  QCOMPARE(rgb.Green(), 0);
  QCOMPARE(rgb.Blue(), 0);
  QVERIFY(static_cast<TRGBFilter&>(rgb.Filter()).Tables == tables);

  // The radio buttons and the check box are restored too.
  TBCGFilterDialog bcg;
  // Only the radio is changed; Drive's own Cancel then closes the window.
  Drive(bcg, [](TFilterWindow& w) { w.Radio(1)->setChecked(true); });
  QVERIFY(!bcg.Execute(*picture));
  QVERIFY(!bcg.UseY());
  QVERIFY(!static_cast<TBCGFilter&>(bcg.Filter()).UseY);
}

void FilterDialogsTest::okAppliesTheLibraryResult_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QList<int>>("positions");
  QTest::newRow("hsv") << "hsv" << QList<int>{90, 20, -10};
  QTest::newRow("bcg") << "bcg" << QList<int>{15, 30, -20};
  QTest::newRow("sharpen") << "sharpen" << QList<int>{100, 80};
  QTest::newRow("blur") << "blur" << QList<int>{150, 60};
}

void FilterDialogsTest::okAppliesTheLibraryResult() {
  QFETCH(QString, name);
  QFETCH(QList<int>, positions);
  const auto original = Gradient(70, 50);
  TPixelGraphic picture;
  // picture is the one filtered in place, while the Gradient picture stays as the reference.
  picture.Assign(original.get());
  // The dialog opened by RunFilterDialog is found as the active modal window.
  bool driven = false;
  // No context object: the timer fires inside RunFilterDialog's modal loop, where the filter
  // window is the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<TFilterWindow*>(QApplication::activeModalWidget());
    if (!w) return;
    driven = true;
    for (int k = 0; k < positions.size(); ++k) w->Slider(k)->setValue(positions[k]);
    // Return presses the default button, OK.
    QTest::keyClick(w, Qt::Key_Return);  // the default button
  });
  QVERIFY(RunFilterDialog(nullptr, picture, name.toLatin1().constData()));
  QVERIFY(driven);

  TPixelGraphic expected;
  if (name == "hsv") {
    expected.Assign(original.get());
    ApplyHSV(expected, THSVParams{positions[0], positions[1], positions[2]});
  } else if (name == "bcg") {
    expected.Assign(original.get());
    // Contrast and gamma positions become factors: 30 gives 5^0.3 and -20 gives 5^-0.2.
    ApplyBCG(expected, TBCGParams{positions[0], Power(5, positions[1] / 100.0), Power(5, positions[2] / 100.0)});
  } else if (name == "sharpen") {
    TSharpenParams p;
    // Positions scale by 0.01: 100 gives a standard deviation of 1.00, and for blur 150 gives a
    // radius of 1.50.
    p.StdDeviation = positions[0] * 0.01;
    p.Percent = positions[1];
    // The convolution calls write into a separate target instead of changing the source.
    ApplySharpen(expected, *original, p);
  } else {
    ApplyBlur(expected, *original, TBlurParams{positions[0] * 0.01, double(positions[1])});
  }
  QVERIFY(SamePixels(picture, expected));
  // The result must differ from the source, so a filter that did nothing cannot pass the equality
  // above.
  QVERIFY(!SamePixels(picture, *original));
}

void FilterDialogsTest::okOnPalettePictureChangesOnlyThePalette() {
  TPixelGraphic picture;
  // Bit-count code 2 is the 8-bit palette form, as the palette preview test below also treats it.
  picture.Allocate(20, 10, 2);
  picture.SetPaletteCount(256);
  for (int i = 0; i < 256; ++i) picture.SetPaletteColor(i, RGBColor(i, i / 2, 255 - i));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) picture.SetPixel(x, y, std::uint32_t(x * 10 + y));
  QTimer::singleShot(0, [] {
    if (auto* w = qobject_cast<TFilterWindow*>(QApplication::activeModalWidget())) QTest::keyClick(w, Qt::Key_Return);
  });
  QVERIFY(RunFilterDialog(nullptr, picture, "negative"));
  QCOMPARE(picture.BitCountNum(), 2);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) QCOMPARE(picture.GetPixel(x, y), std::uint32_t(x * 10 + y));
  // Each palette entry is inverted: entry i was (i, i/2, 255-i) and becomes (255-i, 255-i/2, i),
  // while indices and depth stay as they were.
  for (int i = 0; i < 256; ++i) QCOMPARE(picture.PaletteColor(i), RGBColor(255 - i, 255 - i / 2, i));
  // An unknown name opens nothing.
  QVERIFY(!RunFilterDialog(nullptr, picture, "no-such-filter"));
}

void FilterDialogsTest::previewShowsFilteredReducedSource() {
  const auto picture = Gradient(400, 300);
  THSVFilterDialog hsv;
  Drive(hsv, [&](TFilterWindow& w) {
    TFilterPreview* preview = w.Preview();
    QVERIFY(preview);
    // QTRY polls while processing events, so worker results can arrive; the first pass runs
    // without any change to the sliders.
    QTRY_VERIFY_WITH_TIMEOUT(preview->ResultsShown() == 1, 5000);
    const TPixelGraphic* reduced = preview->ReducedSource();
    QVERIFY(reduced);
    // The box inside the viewer's frame (136 by 136 unscaled: 400 x 300 becomes 136 x 102).
    const int border = 2 * w.PreviewViewer()->BorderWidth();
    // The fit uses the viewer's inside, its size less a border on each side; 400 by 300 in a 136
    // square keeps 4:3, giving 136 by 102.
    const TPreviewSize fit = ReducedSourceSize(400, 300, w.PreviewViewer()->width() - border,
                                               w.PreviewViewer()->height() - border);
    QCOMPARE(QSize(reduced->Width(), reduced->Height()), QSize(fit.Width, fit.Height));
    if (w.LayoutScale() == 1) QCOMPARE(fit.Width, 136);
    QCOMPARE(reduced->BitCountNum(), 3);
    QVERIFY(SamePixels(*w.PreviewViewer()->PeekPixelGraphic(), *ExpectedPreview(hsv, *reduced)));

    w.Slider(0)->setValue(120);
    // A move only restarts the delay: no second pass has started yet.
    QVERIFY(preview->DelayRunning());
    QCOMPARE(preview->PassesStarted(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(preview->ResultsShown() == 2, 5000);
    // The second result must equal the filter with the new hue applied to the same reduced source.
    QVERIFY(SamePixels(*w.PreviewViewer()->PeekPixelGraphic(), *ExpectedPreview(hsv, *reduced)));
  });
  hsv.Execute(*picture);
}

void FilterDialogsTest::previewOfPalettePicture() {
  // An 8-bit picture: the reduced source is 24-bit and the preview filters its colours.
  TPixelGraphic picture;
  picture.Allocate(300, 100, 2);
  picture.SetPaletteCount(256);
  for (int i = 0; i < 256; ++i) picture.SetPaletteColor(i, RGBColor(i, 255 - i, (i * 7) & 255));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) picture.SetPixel(x, y, std::uint32_t((x + y) & 255));
  TGrayScaleFilterDialog gray;
  Drive(gray, [&](TFilterWindow& w) {
    QTRY_VERIFY_WITH_TIMEOUT(w.Preview()->ResultsShown() == 1, 5000);
    const TPixelGraphic* reduced = w.Preview()->ReducedSource();
    QCOMPARE(reduced->BitCountNum(), 3);
    const TPixelGraphic* shown = w.PreviewViewer()->PeekPixelGraphic();
    QVERIFY(SamePixels(*shown, *ExpectedPreview(gray, *reduced)));
    const TColor c = shown->GetRGBPixel(5, 5);
    // With RGB weighting on, every channel of the gray result is equal.
    QVERIFY(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c));
    // Unchecking starts a new pass and turns weighting off in the dialog's filter.
    w.CheckBox()->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(w.Preview()->ResultsShown() == 2, 5000);
    QVERIFY(!static_cast<TGrayScaleFilter&>(gray.Filter()).RGBWeighting);
    QVERIFY(SamePixels(*w.PreviewViewer()->PeekPixelGraphic(), *ExpectedPreview(gray, *reduced)));
  });
  // Drive cancels, so Execute returns false and weighting goes back to its checked value.
  QVERIFY(!gray.Execute(picture));
  QVERIFY(gray.RGBWeighting());
}

void FilterDialogsTest::burstOfChangesStartsOnePass() {
  const auto picture = Gradient(300, 200);
  TRGBFilterDialog rgb;
  Drive(rgb, [&](TFilterWindow& w) {
    TFilterPreview* preview = w.Preview();
    QTRY_VERIFY_WITH_TIMEOUT(preview->ResultsShown() == 1, 5000);
    // Passes so far, including the one behind the first result.
    const int before = preview->PassesStarted();
    // Five moves, each well within the delay of the one before.
    QElapsedTimer clock;
    clock.start();
    for (int k = 1; k <= 5; ++k) {
      // Each move restarts the delay; the last value, 50, is what the single pass and the dialog
      // end with.
      w.Slider(0)->setValue(k * 10);
      QTest::qWait(10);
    }
    // If the five moves took longer than one delay, a pass could rightly have started between
    // them, so the run is skipped rather than failed.
    if (clock.elapsed() >= TFilterPreview::kDelayMs) QSKIP("the machine was too busy to move within the delay");
    QCOMPARE(preview->PassesStarted(), before);
    QTRY_VERIFY_WITH_TIMEOUT(preview->ResultsShown() == 2, 5000);
    // Waiting three more delays shows that no late second pass follows.
    QTest::qWait(3 * TFilterPreview::kDelayMs);
    QCOMPARE(preview->PassesStarted(), before + 1);
    QCOMPARE(rgb.Red(), 50);
  });
  rgb.Execute(*picture);
}

void FilterDialogsTest::closeWhileReducingSource() {
  // Large enough that reducing it takes a while: the window closes first.
  const auto picture = Gradient(6000, 4000);
  // Three rounds repeat opening and closing while the reduction is still running.
  for (int i = 0; i < 3; ++i) {
    TGrayScaleFilterDialog gray;
    TFilterPreview* seen = nullptr;
    Drive(gray, [&](TFilterWindow& w) {
      seen = w.Preview();
      QVERIFY(!seen->SourceReady());
      QTest::keyClick(&w, Qt::Key_Escape);
    });
    QVERIFY(!gray.Execute(*picture));
    QVERIFY(seen);
    // After Execute the dialog holds no window any more.
    QVERIFY(!gray.Window());
  }
}

void FilterDialogsTest::closeWhileFiltering() {
  const auto picture = Gradient(120, 120);
  std::atomic<int> rows{0};
  int shown = 0;
  {
    // Source, a 136 by 136 box, a factory giving each pass a new slow filter, and a callback
    // counting delivered results.
    TFilterPreview preview(
        picture.get(), 136, 136, [&] { return std::unique_ptr<TPGFilter>(new TSlowFilter(&rows)); },
        [&shown](std::unique_ptr<TPixelGraphic>) { ++shown; });
    preview.Start();
    QTRY_VERIFY_WITH_TIMEOUT(preview.PassesStarted() == 1, 5000);
    // More than two rows counted means the worker is inside its pass.
    QTRY_VERIFY_WITH_TIMEOUT(rows > 2, 5000);  // the pass is under way
  }  // stops the pass and waits for it
  // The cut-short pass delivered no result.
  QCOMPARE(shown, 0);
  QVERIFY(rows < 120);  // stopped after a row, not run to the end
  QTest::qWait(50);     // nothing arrives after the preview went
  QCOMPARE(shown, 0);
}

void FilterDialogsTest::resultQueuedWhenPreviewGoes() {
  const auto picture = Gradient(50, 50);
  std::atomic<int> rows{0};
  int shown = 0;
  {
    // The pass takes about 100 ms, so it cannot post before the loop below sees it start.
    TFilterPreview preview(
        picture.get(), 136, 136, [&] { return std::unique_ptr<TPGFilter>(new TSlowFilter(&rows)); },
        [&](std::unique_ptr<TPixelGraphic>) { ++shown; });
    preview.Start();
    QElapsedTimer clock;
    clock.start();
    while (preview.PassesStarted() == 0 && clock.elapsed() < 5000) QCoreApplication::processEvents();
    QCOMPARE(preview.PassesStarted(), 1);
    // Let the pass finish and post its picture without handling the call (on a busy
    // machine the rows may take far longer than their 100 ms; the post follows the last).
    clock.restart();
    while (rows.load() < 50 && clock.elapsed() < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // 100 ms more for the post that follows the last row.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QCOMPARE(rows.load(), 50);
  }  // the queued call and its picture go with the preview (the sanitizer build checks the leak)
  QCoreApplication::processEvents();
  // Nothing is delivered: the queued result went with the preview.
  QCOMPARE(shown, 0);
}

void FilterDialogsTest::emptySourceGivesEmptyPreview() {
  TPixelGraphic empty;
  TNegativeFilterDialog negative;
  Drive(negative, [](TFilterWindow& w) {
    // Even an empty source becomes ready.
    QTRY_VERIFY_WITH_TIMEOUT(w.Preview()->SourceReady(), 5000);
    // Three delays give any pass the preview starts time to run on the empty source before Drive
    // cancels.
    QTest::qWait(3 * TFilterPreview::kDelayMs);
  });
  QVERIFY(!negative.Execute(empty));
}

QTEST_MAIN(FilterDialogsTest)
#include "filter_dialogs_test.moc"
