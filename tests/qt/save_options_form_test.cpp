// "File Save Options" on the offscreen platform: the controls show the codec settings,
// OK stores what they hold, Cancel and Escape change nothing, and letters in a number
// edit store the options before it and keep the later ones. With LUMORA_SCREENSHOT_DIR
// set and an X display (xvfb-run), the dialog is also captured with ImageMagick's import.
#include <QtTest>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <memory>

#include "tests/qt/qt_screenshots.h"
#include "editor/save_options_form.h"
#include "platform/message_box.h"

using namespace lumora;
using namespace lumora::editor;

namespace {

// Settings in which every stored option differs from what ChooseDefaults puts in the controls, so
// a test can tell a stored control from one left alone. The tests make them current through
// TScopedCodecSettings before building the dialog. controlsShowTheCurrentSettings pins how they
// show: for example, 32773 checks TIFFCompPackBitsRB and resolution unit 0 checks TIFFResNoneRB.
TCodecSettings NonDefault() {
  TCodecSettings s;
  s.JPEGWriteDCTMethod = 0;
  s.JPEGQuality = 33;
  s.JPEGProgressive = true;
  s.JPEGReadDCTMethod = 1;
  s.PXMWriteBinary = true;
  s.TIFFWriteCompression = 32773;
  s.TIFFWriteByteOrder = 1;
  s.TIFFWriteCMYK = true;
  s.TIFFWriteWhiteIsZero = true;
  s.TIFFResolutionUnit = 0;
  s.TIFFXResolutionNum = 720;
  s.TIFFXResolutionDen = 7;
  s.TIFFYResolutionNum = 360;
  s.TIFFYResolutionDen = 3;
  s.PNGWriteGamma = false;
  s.DisplayGamma = 1.8;
  s.GammaCorrectionOnRead = false;
  s.WEBPQuality = 44;
  s.WEBPLossless = true;
  s.AVIFQuality = 22;
  s.AVIFSpeed = 9;
  return s;
}

// Looks a control up by its object name anywhere under the dialog. qFatal ends the whole test run
// rather than failing one test, so a renamed control stops every test after it.
template <class W>
W* Find(QWidget& dialog, const char* name) {
  W* w = dialog.findChild<W*>(QString::fromLatin1(name));
  if (!w) qFatal("no control %s", name);
  return w;
}
bool Checked(QWidget& d, const char* name) { return Find<QAbstractButton>(d, name)->isChecked(); }
// click() acts like a user's click: it runs the clicked handlers and toggles a check box, so
// clicking one check box twice leaves it as it was.
void Click(QWidget& d, const char* name) { Find<QAbstractButton>(d, name)->click(); }
// setText skips any validator on the edit, which is how the tests get text such as 12ab or abc
// through to the storing code.
void Type(QWidget& d, const char* name, const QString& text) { Find<QLineEdit>(d, name)->setText(text); }

// Sets every control to the default values, the opposite of NonDefault.
void ChooseDefaults(QWidget& d) {
  // Each name is the button for the default choice of one option; the letters test shows, for
  // instance, that JPEGWFloatRB stores JPEGWriteDCTMethod 2.
  for (const char* name : {"JPEGWFloatRB", "JPEGRIntPreciseRB", "PXMASCIIRB", "TIFFCompNoneRB",
                           "TIFFByteOrderIRB", "TIFFRGBRB", "TIFFBlackIsZeroRB", "TIFFResInchRB"})
    Click(d, name);
  // The slider values 80, 75, 60 and 6 are the ones okStoresEveryControl expects to find stored.
  Find<QSlider>(d, "tbImageQuality")->setValue(80);
  Find<QCheckBox>(d, "JPEGWProgressiveCB")->setChecked(false);
  Find<QSlider>(d, "tbWebPQuality")->setValue(75);
  Find<QCheckBox>(d, "WebPLosslessCB")->setChecked(false);
  Find<QSlider>(d, "tbAVIFQuality")->setValue(60);
  Find<QSlider>(d, "tbAVIFSpeed")->setValue(6);
  Type(d, "TIFFResHorizNEdit", "300");
  Type(d, "TIFFResHorizDEdit", "1");
  Type(d, "TIFFResVertNEdit", "300");
  Type(d, "TIFFResVertDEdit", "1");
  Find<QCheckBox>(d, "WriteGammaCB")->setChecked(true);
  Type(d, "ScreenGammaEdit", "2.2");
  Find<QCheckBox>(d, "GammaCorrectionOnReadCB")->setChecked(true);
}

}  // namespace

// Each test swaps the message boxes for a TRecordingMessageBoxes, so it can read from
// boxes_->shown which texts the dialog showed.
class SaveOptionsFormTest : public QObject {
  Q_OBJECT
  std::shared_ptr<platform::TRecordingMessageBoxes> boxes_;

 private slots:
  // Runs before every test function, so shown starts empty for each one; cleanup runs after each
  // test and takes the recorder out again.
  void init() {
    boxes_ = std::make_shared<platform::TRecordingMessageBoxes>();
    platform::SetMessageBoxes(boxes_);
  }
  void cleanup() { platform::SetMessageBoxes(nullptr); }

  // Only construction is needed here: the title, the 400 by 700 size, the captions and the quality
  // slider's range of 1 to 100 in steps of 1 are checked without showing the dialog.
  void windowAndCaptions() {
    TfrmFileSaveOptions d;
    QCOMPARE(d.windowTitle(), QString("File Save Options"));
    QCOMPARE(d.size(), QSize(400, 700));
    QCOMPARE(Find<QAbstractButton>(d, "TIFFResCentimeterRB")->text(), QString("Centimeter"));
    QCOMPARE(Find<QAbstractButton>(d, "JPEGRIntFastRB")->text(), QString("Integer, fast"));
    QCOMPARE(Find<QAbstractButton>(d, "GammaCorrectionOnReadCB")->text(), QString("Gamma correction on read"));
    QSlider* q = Find<QSlider>(d, "tbImageQuality");
    QCOMPARE(q->minimum(), 1);
    QCOMPARE(q->maximum(), 100);
    QCOMPARE(q->singleStep(), 1);
    QStringList labels;
    // Collects the text of every label, so the check below does not depend on which label carries
    // which caption.
    for (QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
    for (const char* text : {"Write compression", "Write true color as ", "Grayscale (2, 16, 256)",
                             "Byte order", "Resolution", "Horiz.:", "Vert.:", "/", "Image Quality",
                             "Lowest", "Highest", "Read", "Write", "Screen Gamma"})
      QVERIFY2(labels.contains(QString::fromLatin1(text)), text);
    QVERIFY(Find<QPushButton>(d, "OKBtn")->isDefault());
  }

  // The dialog fills its controls from CodecSettings() when it is constructed, so no show() is
  // needed. Under NonDefault, every name in the first list must be checked and every name in the
  // second unchecked.
  void controlsShowTheCurrentSettings() {
    TScopedCodecSettings scoped(NonDefault());
    TfrmFileSaveOptions d;
    for (const char* name : {"JPEGWIntPreciseRB", "JPEGRIntFastRB", "PXMBinaryRB", "TIFFCompPackBitsRB",
                             "TIFFByteOrderMRB", "TIFFCMYKRB", "TIFFWhiteIsZeroRB", "TIFFResNoneRB",
                             "JPEGWProgressiveCB"})
      QVERIFY2(Checked(d, name), name);
    for (const char* name : {"JPEGWFloatRB", "JPEGRIntPreciseRB", "PXMASCIIRB", "TIFFResInchRB",
                             "WriteGammaCB", "GammaCorrectionOnReadCB"})
      QVERIFY2(!Checked(d, name), name);
    QCOMPARE(Find<QSlider>(d, "tbImageQuality")->value(), 33);
    QCOMPARE(Find<QSlider>(d, "tbWebPQuality")->value(), 44);
    QVERIFY(Checked(d, "WebPLosslessCB"));
    QCOMPARE(Find<QSlider>(d, "tbAVIFQuality")->value(), 22);
    QCOMPARE(Find<QSlider>(d, "tbAVIFSpeed")->value(), 9);
    QCOMPARE(Find<QLineEdit>(d, "TIFFResHorizNEdit")->text(), QString("720"));
    QCOMPARE(Find<QLineEdit>(d, "TIFFResHorizDEdit")->text(), QString("7"));
    QCOMPARE(Find<QLineEdit>(d, "TIFFResVertNEdit")->text(), QString("360"));
    QCOMPARE(Find<QLineEdit>(d, "TIFFResVertDEdit")->text(), QString("3"));
    QCOMPARE(Find<QLineEdit>(d, "ScreenGammaEdit")->text(), QString("1.8"));
  }

  // Starting from NonDefault means each value below changes only if OK really stored its control.
  void okStoresEveryControl() {
    TScopedCodecSettings scoped(NonDefault());
    TfrmFileSaveOptions d;
    d.show();
    ChooseDefaults(d);
    Click(d, "OKBtn");
    // OK hides the dialog as well as storing the options.
    QVERIFY(!d.isVisible());
    // Only JPEGWriteDCTMethod is compared with a default-constructed TCodecSettings; the other
    // options are compared with literals.
    const TCodecSettings now = CodecSettings(), defaults;
    QCOMPARE(now.JPEGWriteDCTMethod, defaults.JPEGWriteDCTMethod);
    QCOMPARE(now.JPEGQuality, 80);
    QCOMPARE(now.JPEGProgressive, false);
    QCOMPARE(now.JPEGReadDCTMethod, 0);
    QCOMPARE(now.PXMWriteBinary, false);
    QCOMPARE(now.TIFFWriteCompression, 1);
    QCOMPARE(now.TIFFWriteByteOrder, 0);
    QCOMPARE(now.TIFFWriteCMYK, false);
    QCOMPARE(now.TIFFWriteWhiteIsZero, false);
    QCOMPARE(now.TIFFResolutionUnit, 1);
    QCOMPARE(now.TIFFXResolutionNum, 300);
    QCOMPARE(now.TIFFXResolutionDen, 1);
    QCOMPARE(now.TIFFYResolutionNum, 300);
    QCOMPARE(now.TIFFYResolutionDen, 1);
    QCOMPARE(now.PNGWriteGamma, true);
    QCOMPARE(now.DisplayGamma, 2.2);
    QCOMPARE(now.GammaCorrectionOnRead, true);
    QCOMPARE(now.WEBPQuality, 75);
    QCOMPARE(now.WEBPLossless, false);
    QCOMPARE(now.AVIFQuality, 60);
    QCOMPARE(now.AVIFSpeed, 6);
    // A valid form stores without showing any message box.
    QVERIFY(boxes_->shown.isEmpty());
  }

  void tiffCompressionsAndTheNewFormatsStore() {
    TScopedCodecSettings scoped(TCodecSettings{});
    // The scoped settings are set once for both passes, so the second pass starts from what the
    // first one stored: lossless is on by then, and the click turns it off.
    for (const auto& [button, value] : {std::pair{"TIFFCompLZWRB", 5}, std::pair{"TIFFCompDeflateRB", 8}}) {
      TfrmFileSaveOptions d;
      d.show();
      Click(d, button);
      Find<QSlider>(d, "tbWebPQuality")->setValue(91);
      Click(d, "WebPLosslessCB");
      Find<QSlider>(d, "tbAVIFQuality")->setValue(12);
      Find<QSlider>(d, "tbAVIFSpeed")->setValue(3);
      Click(d, "OKBtn");
      const TCodecSettings now = CodecSettings();
      QCOMPARE(now.TIFFWriteCompression, value);
      QCOMPARE(now.WEBPQuality, 91);
      QCOMPARE(now.WEBPLossless, value == 5);  // clicked on, then off again
      QCOMPARE(now.AVIFQuality, 12);
      QCOMPARE(now.AVIFSpeed, 3);
    }
  }

  // Each pass also leaves the bad text abc in the horizontal numerator. Because nothing is stored,
  // no message about it appears, which is checked once after both passes.
  void cancelAndEscapeChangeNothing() {
    TScopedCodecSettings scoped(NonDefault());
    for (bool escape : {false, true}) {
      TfrmFileSaveOptions d;
      d.show();
      ChooseDefaults(d);
      Type(d, "TIFFResHorizNEdit", "abc");
      if (escape)
        QTest::keyClick(&d, Qt::Key_Escape);
      else
        Click(d, "CancelBtn");
      QVERIFY(!d.isVisible());
      const TCodecSettings now = CodecSettings(), before = NonDefault();
      // A sample of options from each part of the form must still hold their NonDefault values.
      QCOMPARE(now.JPEGQuality, before.JPEGQuality);
      QCOMPARE(now.TIFFWriteCompression, before.TIFFWriteCompression);
      QCOMPARE(now.TIFFXResolutionNum, before.TIFFXResolutionNum);
      QCOMPARE(now.DisplayGamma, before.DisplayGamma);
      QCOMPARE(now.GammaCorrectionOnRead, before.GammaCorrectionOnRead);
    }
    QVERIFY(boxes_->shown.isEmpty());
  }

  // Storing goes through the options in a fixed order and stops at the first edit that does not
  // convert. Here 12ab in the horizontal numerator shows one message: the ten options before it
  // take the dialog's values, while that edit and everything after it keep the old ones.
  void lettersInHorizontalNumeratorStoreTheEarlierOptions() {
    TScopedCodecSettings scoped(NonDefault());
    TfrmFileSaveOptions d;
    d.show();
    ChooseDefaults(d);
    Type(d, "TIFFResHorizNEdit", "12ab");
    Click(d, "OKBtn");
    QCOMPARE(boxes_->shown, QStringList{"'12ab' is not a valid integer value"});
    const TCodecSettings now = CodecSettings(), old = NonDefault();
    // Before the edit in the storing order: the new values.
    QCOMPARE(now.JPEGWriteDCTMethod, 2);
    QCOMPARE(now.JPEGQuality, 80);
    QCOMPARE(now.JPEGProgressive, false);
    QCOMPARE(now.JPEGReadDCTMethod, 0);
    QCOMPARE(now.PXMWriteBinary, false);
    QCOMPARE(now.TIFFWriteCompression, 1);
    QCOMPARE(now.TIFFWriteByteOrder, 0);
    QCOMPARE(now.TIFFWriteCMYK, false);
    QCOMPARE(now.TIFFWriteWhiteIsZero, false);
    QCOMPARE(now.TIFFResolutionUnit, 1);
    // The edit and after: the old values.
    QCOMPARE(now.TIFFXResolutionNum, old.TIFFXResolutionNum);
    QCOMPARE(now.TIFFXResolutionDen, old.TIFFXResolutionDen);
    QCOMPARE(now.TIFFYResolutionNum, old.TIFFYResolutionNum);
    QCOMPARE(now.TIFFYResolutionDen, old.TIFFYResolutionDen);
    QCOMPARE(now.PNGWriteGamma, old.PNGWriteGamma);
    QCOMPARE(now.DisplayGamma, old.DisplayGamma);
    QCOMPARE(now.GammaCorrectionOnRead, old.GammaCorrectionOnRead);
  }

  // OK stores a quality of 50, but showing the editor sets it back to 80, so the next dialog opens
  // at 80 rather than 50.
  void qualityFiftyThenEditorShownIsEightyAgain() {
    TScopedCodecSettings scoped(TCodecSettings{});
    TfrmFileSaveOptions d;
    d.show();
    Find<QSlider>(d, "tbImageQuality")->setValue(50);
    Click(d, "OKBtn");
    QCOMPARE(CodecSettings().JPEGQuality, 50);
    ResetJpegQualityForEditor();  // what showing the editor calls
    QCOMPARE(CodecSettings().JPEGQuality, 80);
    TfrmFileSaveOptions again;
    QCOMPARE(Find<QSlider>(again, "tbImageQuality")->value(), 80);
  }

  // CaptureScreen does nothing unless LUMORA_SCREENSHOT_DIR is set on xcb, so this test has no
  // check of its own. The scoped NonDefault settings make the captured controls show non-default
  // choices.
  void screenshot() {
    TScopedCodecSettings scoped(NonDefault());
    TfrmFileSaveOptions d;
    d.move(100, 100);
    d.show();
    lumora::test::CaptureScreen(QStringLiteral("save_options.png"));
  }
};

// QTEST_MAIN builds the QApplication the widgets need and runs each private slot as a test, with
// init and cleanup around each one.
QTEST_MAIN(SaveOptionsFormTest)
#include "save_options_form_test.moc"
