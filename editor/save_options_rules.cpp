/*
 * Converts between the process-wide codec settings and the text and choice values the dialog's
 * controls hold. SaveOptionsInputsFrom formats numbers as text. StoreSaveOptions copies the inputs
 * back into a settings copy in a fixed order and returns through done at the first resolution or
 * gamma text that fails to parse, so the returned settings carry the changes made so far.
 * ResetJpegQualityForEditor rewrites one field of the global settings.
 */
#include "editor/save_options_rules.h"

#include <QLocale>

#include <cmath>
#include <limits>

#include "editor/editor_texts.h"

namespace lumora::editor {
namespace {

// A decimal integer in [min, int32 max]; C locale, surrounding blanks allowed.
bool ParseInteger(const QString& text, std::int32_t min, std::int32_t* out, QString* error) {
  bool ok = false;
  // The C locale makes parsing independent of the user's locale. Parsing into 64 bits lets values
  // above int32 be rejected rather than wrap: "4294967296" parses but exceeds the maximum and
  // fails. With min 0, "-1" fails, and " 72 " gives 72.
  const qlonglong value = QLocale::c().toLongLong(text.trimmed(), &ok);
  if (!ok || value < min || value > std::numeric_limits<std::int32_t>::max()) {
    *error = texts::kNotAnInteger.arg(text);
    return false;
  }
  *out = static_cast<std::int32_t>(value);
  return true;
}

bool ParseGamma(const QString& text, double* out, QString* error) {
  bool ok = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  // Rejects non-numbers, infinities and NaN, and zero or negative values: "0" and "-2.2" both
  // fail.
  if (!ok || !std::isfinite(value) || value <= 0) {
    *error = texts::kNotAFloat.arg(text);
    return false;
  }
  *out = value;
  return true;
}

}  // namespace

TSaveOptionsInputs SaveOptionsInputsFrom(const TCodecSettings& s) {
  TSaveOptionsInputs in;
  in.JPEGWriteDCTMethod = s.JPEGWriteDCTMethod;
  in.JPEGQuality = s.JPEGQuality;
  in.JPEGProgressive = s.JPEGProgressive;
  in.JPEGReadDCTMethod = s.JPEGReadDCTMethod;
  in.PXMWriteBinary = s.PXMWriteBinary;
  in.TIFFWriteCompression = s.TIFFWriteCompression;
  in.TIFFWriteByteOrder = s.TIFFWriteByteOrder;
  in.TIFFWriteCMYK = s.TIFFWriteCMYK;
  in.TIFFWriteWhiteIsZero = s.TIFFWriteWhiteIsZero;
  in.TIFFResolutionUnit = s.TIFFResolutionUnit;
  in.HorizNumerator = QString::number(s.TIFFXResolutionNum);
  in.HorizDenominator = QString::number(s.TIFFXResolutionDen);
  in.VertNumerator = QString::number(s.TIFFYResolutionNum);
  in.VertDenominator = QString::number(s.TIFFYResolutionDen);
  in.PNGWriteGamma = s.PNGWriteGamma;
  // The shortest form that reads back to the same double, so a stored 2.2 shows as "2.2" rather
  // than a long expansion.
  in.ScreenGamma = QLocale::c().toString(s.DisplayGamma, 'g', QLocale::FloatingPointShortest);
  in.GammaCorrectionOnRead = s.GammaCorrectionOnRead;
  in.WEBPQuality = s.WEBPQuality;
  in.WEBPLossless = s.WEBPLossless;
  in.AVIFQuality = s.AVIFQuality;
  in.AVIFSpeed = s.AVIFSpeed;
  return in;
}

TStoreResult StoreSaveOptions(const TSaveOptionsInputs& in, TCodecSettings s) {
  TStoreResult r;
  // Copies s as it stands at the moment of the call, so the fields assigned before a failing parse
  // are kept in the result.
  auto done = [&](QString error) {
    r.settings = s;
    r.error = std::move(error);
    return r;
  };
  QString error;
  s.JPEGWriteDCTMethod = in.JPEGWriteDCTMethod;
  s.JPEGQuality = in.JPEGQuality;
  s.JPEGProgressive = in.JPEGProgressive;
  s.JPEGReadDCTMethod = in.JPEGReadDCTMethod;
  s.PXMWriteBinary = in.PXMWriteBinary;
  s.TIFFWriteCompression = in.TIFFWriteCompression;
  s.TIFFWriteByteOrder = in.TIFFWriteByteOrder;
  s.TIFFWriteCMYK = in.TIFFWriteCMYK;
  s.TIFFWriteWhiteIsZero = in.TIFFWriteWhiteIsZero;
  s.TIFFResolutionUnit = in.TIFFResolutionUnit;
  // ParseInteger writes its output only on success, so the failing field keeps its old value.
  // Numerators allow 0, and denominators need at least 1.
  if (!ParseInteger(in.HorizNumerator, 0, &s.TIFFXResolutionNum, &error)) return done(error);
  if (!ParseInteger(in.HorizDenominator, 1, &s.TIFFXResolutionDen, &error)) return done(error);
  if (!ParseInteger(in.VertNumerator, 0, &s.TIFFYResolutionNum, &error)) return done(error);
  if (!ParseInteger(in.VertDenominator, 1, &s.TIFFYResolutionDen, &error)) return done(error);
  s.PNGWriteGamma = in.PNGWriteGamma;
  if (!ParseGamma(in.ScreenGamma, &s.DisplayGamma, &error)) return done(error);
  s.GammaCorrectionOnRead = in.GammaCorrectionOnRead;
  s.WEBPQuality = in.WEBPQuality;
  s.WEBPLossless = in.WEBPLossless;
  s.AVIFQuality = in.AVIFQuality;
  s.AVIFSpeed = in.AVIFSpeed;
  // An empty error marks that every option was stored.
  return done({});
}

void ResetJpegQualityForEditor() {
  // Reads and writes back the whole settings object, so only the JPEG quality changes.
  TCodecSettings s = CodecSettings();
  s.JPEGQuality = kEditorJpegQuality;
  SetCodecSettings(s);
}

}  // namespace lumora::editor
