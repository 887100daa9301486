#pragma once
// The decisions of "File Save Options" without a display: what the controls show for the
// current codec settings, and how OK stores them back.
//
// OK stores the options one by one in a fixed order and stops at the first number that
// does not convert: the options before it keep their new values, that one and the later
// ones keep their old values, and the error is shown. Users rely on that order, so keep it.
#include <QString>

#include "imaging/core/codec_settings.h"

namespace lumora::editor {

// What the dialog's controls hold: choices as the codec values, edits as typed.
struct TSaveOptionsInputs {
  int JPEGWriteDCTMethod = 2;
  int JPEGQuality = 80;
  bool JPEGProgressive = false;
  int JPEGReadDCTMethod = 0;
  bool PXMWriteBinary = false;
  int TIFFWriteCompression = 1;
  int TIFFWriteByteOrder = 0;
  bool TIFFWriteCMYK = false;
  bool TIFFWriteWhiteIsZero = false;
  int TIFFResolutionUnit = 1;
  QString HorizNumerator, HorizDenominator, VertNumerator, VertDenominator;
  bool PNGWriteGamma = true;
  QString ScreenGamma;
  bool GammaCorrectionOnRead = true;
  int WEBPQuality = 75;
  bool WEBPLossless = false;
  int AVIFQuality = 60;
  int AVIFSpeed = 6;
};

// The quality the editor sets whenever it is shown.
inline constexpr int kEditorJpegQuality = 80;

// The controls' contents for these settings (numbers in decimal, the gamma in its
// shortest decimal form).
TSaveOptionsInputs SaveOptionsInputsFrom(const TCodecSettings& settings);

struct TStoreResult {
  TCodecSettings settings;  // the settings after storing (partly, on an error)
  QString error;            // empty when every option was stored
};

// Stores the inputs into a copy of `settings` in the storing order. Resolution numbers
// are decimal integers (numerators 0 or more, denominators 1 or more, as TIFF rationals
// need); the screen gamma is a decimal number above 0 (the gamma correction divides by it).
TStoreResult StoreSaveOptions(const TSaveOptionsInputs& inputs, TCodecSettings settings);

// What showing the editor does to the process-wide settings: the JPEG quality goes back
// to 80, everything else stays.
void ResetJpegQualityForEditor();

}  // namespace lumora::editor
