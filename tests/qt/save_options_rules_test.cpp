// The save options' rules without a display: what the controls show, the storing order
// and where a number that does not convert stops it, and the editor's quality reset.
#include <QtTest>

#include <functional>

#include "editor/save_options_rules.h"

using namespace lumora;
using namespace lumora::editor;

namespace {

// Every option the dialog stores, in its storing order.
struct TField {
  // Printed by QVERIFY2 when this option differs.
  const char* name;
  // Reads the option widened to double, so booleans, integers and the gamma can all be compared
  // with one ==.
  std::function<double(const TCodecSettings&)> get;
};
// An option's index here is the firstOld column below: 10 is TIFFXResolutionNum, 11 its
// denominator, 12 and 13 the vertical pair, and 15 DisplayGamma. So the gamma rows expect
// PNGWriteGamma, at index 14, to hold its new value already.
const std::vector<TField>& StoringOrder() {
  static const std::vector<TField> fields = {
      {"JPEGWriteDCTMethod", [](const TCodecSettings& s) { return s.JPEGWriteDCTMethod; }},
      {"JPEGQuality", [](const TCodecSettings& s) { return s.JPEGQuality; }},
      {"JPEGProgressive", [](const TCodecSettings& s) { return s.JPEGProgressive; }},
      {"JPEGReadDCTMethod", [](const TCodecSettings& s) { return s.JPEGReadDCTMethod; }},
      {"PXMWriteBinary", [](const TCodecSettings& s) { return s.PXMWriteBinary; }},
      {"TIFFWriteCompression", [](const TCodecSettings& s) { return s.TIFFWriteCompression; }},
      {"TIFFWriteByteOrder", [](const TCodecSettings& s) { return s.TIFFWriteByteOrder; }},
      {"TIFFWriteCMYK", [](const TCodecSettings& s) { return s.TIFFWriteCMYK; }},
      {"TIFFWriteWhiteIsZero", [](const TCodecSettings& s) { return s.TIFFWriteWhiteIsZero; }},
      {"TIFFResolutionUnit", [](const TCodecSettings& s) { return s.TIFFResolutionUnit; }},
      {"TIFFXResolutionNum", [](const TCodecSettings& s) { return s.TIFFXResolutionNum; }},
      {"TIFFXResolutionDen", [](const TCodecSettings& s) { return s.TIFFXResolutionDen; }},
      {"TIFFYResolutionNum", [](const TCodecSettings& s) { return s.TIFFYResolutionNum; }},
      {"TIFFYResolutionDen", [](const TCodecSettings& s) { return s.TIFFYResolutionDen; }},
      {"PNGWriteGamma", [](const TCodecSettings& s) { return s.PNGWriteGamma; }},
      {"DisplayGamma", [](const TCodecSettings& s) { return s.DisplayGamma; }},
      {"GammaCorrectionOnRead", [](const TCodecSettings& s) { return s.GammaCorrectionOnRead; }},
      {"WEBPQuality", [](const TCodecSettings& s) { return s.WEBPQuality; }},
      {"WEBPLossless", [](const TCodecSettings& s) { return s.WEBPLossless; }},
      {"AVIFQuality", [](const TCodecSettings& s) { return s.AVIFQuality; }},
      {"AVIFSpeed", [](const TCodecSettings& s) { return s.AVIFSpeed; }},
  };
  return fields;
}

// Differs from the defaults in every stored option.
TCodecSettings Changed() {
  // Because every option differs from the default, an option that kept its old default value
  // cannot pass for the changed value by accident.
  TCodecSettings s;
  s.JPEGWriteDCTMethod = 1;
  s.JPEGQuality = 50;
  s.JPEGProgressive = true;
  s.JPEGReadDCTMethod = 2;
  s.PXMWriteBinary = true;
  s.TIFFWriteCompression = 32773;
  s.TIFFWriteByteOrder = 1;
  s.TIFFWriteCMYK = true;
  s.TIFFWriteWhiteIsZero = true;
  s.TIFFResolutionUnit = 2;
  s.TIFFXResolutionNum = 72;
  s.TIFFXResolutionDen = 2;
  s.TIFFYResolutionNum = 96;
  s.TIFFYResolutionDen = 3;
  s.PNGWriteGamma = false;
  s.DisplayGamma = 1.8;
  s.GammaCorrectionOnRead = false;
  s.WEBPQuality = 10;
  s.WEBPLossless = true;
  s.AVIFQuality = 90;
  s.AVIFSpeed = 1;
  return s;
}

}  // namespace

// QTEST_APPLESS_MAIN below runs these tests without a QApplication; the rules work on
// TSaveOptionsInputs and TCodecSettings and need no widgets.
class SaveOptionsRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsShowTheSettings() {
    // The defaults show as the texts 300 and 1 for the horizontal fraction and 2.2 for the gamma,
    // and radio choices as the stored numbers.
    const TSaveOptionsInputs in = SaveOptionsInputsFrom(TCodecSettings{});
    QCOMPARE(in.HorizNumerator, QString("300"));
    QCOMPARE(in.HorizDenominator, QString("1"));
    QCOMPARE(in.ScreenGamma, QString("2.2"));  // shortest form, not 2.20000000000000018
    QCOMPARE(in.JPEGWriteDCTMethod, 2);
    QCOMPARE(in.TIFFResolutionUnit, 1);
    // Showing and storing unchanged controls gives every option back.
    const TCodecSettings changed = Changed();
    // With valid inputs, every option comes from the inputs and none from the old settings passed
    // as the second argument.
    const TStoreResult r = StoreSaveOptions(SaveOptionsInputsFrom(changed), TCodecSettings{});
    QVERIFY(r.error.isEmpty());
    for (const TField& f : StoringOrder()) QVERIFY2(f.get(r.settings) == f.get(changed), f.name);
  }

  void badNumberStopsTheStoringThere_data() {
    QTest::addColumn<int>("edit");  // 0 hN, 1 hD, 2 vN, 3 vD, 4 gamma
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("firstOld");  // index in the storing order
    QTest::addColumn<QString>("error");
    // The %1 in each message is the text exactly as typed, even when it is empty.
    const QString integer = "'%1' is not a valid integer value";
    const QString real = "'%1' is not a valid floating point value";
    QTest::newRow("letters in horizontal numerator") << 0 << "abc" << 10 << integer.arg("abc");
    QTest::newRow("negative horizontal numerator") << 0 << "-1" << 10 << integer.arg("-1");
    // 4294967296 is one more than the largest unsigned 32-bit value.
    QTest::newRow("too large for TIFF") << 0 << "4294967296" << 10 << integer.arg("4294967296");
    // A zero denominator fails, while a zero numerator is stored, as numbersAreDecimalInTheCLocale
    // shows.
    QTest::newRow("zero horizontal denominator") << 1 << "0" << 11 << integer.arg("0");
    QTest::newRow("empty vertical numerator") << 2 << "" << 12 << integer.arg("");
    QTest::newRow("fraction in vertical denominator") << 3 << "1.5" << 13 << integer.arg("1.5");
    QTest::newRow("letters in gamma") << 4 << "x" << 15 << real.arg("x");
    // Only a dot counts as the decimal point, so the comma form fails.
    QTest::newRow("decimal comma in gamma") << 4 << "2,2" << 15 << real.arg("2,2");
    // The gamma must be a positive finite number: zero, negative values, inf and nan all fail.
    QTest::newRow("zero gamma") << 4 << "0" << 15 << real.arg("0");
    QTest::newRow("negative gamma") << 4 << "-2.2" << 15 << real.arg("-2.2");
    QTest::newRow("infinite gamma") << 4 << "inf" << 15 << real.arg("inf");
    QTest::newRow("nan gamma") << 4 << "nan" << 15 << real.arg("nan");
  }
  // Worked example: the row "zero horizontal denominator" sets edit 1 to 0 with firstOld 11.
  // Options 0 to 10 must then equal Changed, including its numerator 72, options 11 to 20 must
  // equal the default old ones, and error must be the integer message for 0.
  void badNumberStopsTheStoringThere() {
    QFETCH(int, edit);
    QFETCH(QString, text);
    QFETCH(int, firstOld);
    QFETCH(QString, error);
    const TCodecSettings old;
    const TCodecSettings changed = Changed();
    TSaveOptionsInputs in = SaveOptionsInputsFrom(changed);
    // The edit column indexes this array, in the order given in the data function's comment.
    QString* edits[] = {&in.HorizNumerator, &in.HorizDenominator, &in.VertNumerator,
                        &in.VertDenominator, &in.ScreenGamma};
    *edits[edit] = text;
    const TStoreResult r = StoreSaveOptions(in, old);
    QCOMPARE(r.error, error);
    const auto& fields = StoringOrder();
    for (int i = 0; i < int(fields.size()); ++i) {
      // Options before firstOld come from the inputs and the rest from old.
      const double expected = fields[i].get(i < firstOld ? changed : old);
      QVERIFY2(fields[i].get(r.settings) == expected, fields[i].name);
    }
  }

  // Spaces around a number are accepted, 0 is a valid numerator, and 2.5 parses with a dot as its
  // decimal point.
  void numbersAreDecimalInTheCLocale() {
    TSaveOptionsInputs in = SaveOptionsInputsFrom(TCodecSettings{});
    in.HorizNumerator = " 72 ";
    in.VertNumerator = "0";
    in.ScreenGamma = "2.5";
    const TStoreResult r = StoreSaveOptions(in, TCodecSettings{});
    QVERIFY(r.error.isEmpty());
    QCOMPARE(r.settings.TIFFXResolutionNum, 72);
    QCOMPARE(r.settings.TIFFYResolutionNum, 0);
    QCOMPARE(r.settings.DisplayGamma, 2.5);
  }

  // Only JPEGQuality goes back to 80; other options, such as progressive and the gamma, keep their
  // Changed values.
  void showingTheEditorResetsOnlyTheQuality() {
    TScopedCodecSettings scoped(Changed());
    ResetJpegQualityForEditor();
    const TCodecSettings now = CodecSettings();
    QCOMPARE(now.JPEGQuality, 80);
    QCOMPARE(now.JPEGProgressive, true);
    QCOMPARE(now.DisplayGamma, 1.8);
  }
};

QTEST_APPLESS_MAIN(SaveOptionsRulesTest)
#include "save_options_rules_test.moc"
