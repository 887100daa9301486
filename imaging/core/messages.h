#pragma once
// The library's message table: numbered texts, one column per language, and the
// "%S1".."%S3" argument substitution.
#include <initializer_list>
#include <string>
#include <string_view>

namespace lumora {

constexpr int kLanguageTableSize = 101;

enum TPGLanguage { plEnglish, plGerman, plFrench, plDutch, plSpanish, plSixth };

struct TPGLangStrEntry {
  int Number;
  const char* Texts[6];
};

// Message numbers used by name in the code.
enum PGMsg : int {
  msgXYIndexOutOfRange = 1,
  msgNoPalette = 2,
  msgInvalidPaletteIndex = 3,
  msgUnknownClipboardFormat = 4,
  msgInvalidTemporaryFile = 5,
  msgUnknownFileFormat = 6,
  msgInvalid = 7,              // "%S1 invalid"
  msgColorResBase = 8,         // 8..15: names of the colour-resolution classes 0..7
  msgIsEmpty = 16,             // "%S1 is empty"
  msgColorResWarning = 17,
  msgCannotWriteColorRes = 18,
  msgUnknownExtension = 19,
  msgInvalidValue = 20,        // "Invalid value for %S1"
  msgNegativeHeight = 21,
  msgNegativeWidth = 22,
  msgFilterSourceIsTarget = 23,
  msgBit = 24,
  msgImageFiles = 25,
  msgAllFiles = 26,
  msgInvalidSizeOf = 27,       // "Invalid size of %S1"
  msgWarning = 28,
  msgAborted = 29,
  msgNotSupportedSubformat = 30,
  msgFailed = 31,              // "%S1 failed"
  msgUnexpectedEOF = 32,
  msgUnknownSubformat = 33,
  msgNotAFile = 34,            // "Not a %S1 file"
  msgZeroSize = 35,
  msgInvalidColorRes = 36,
  msgUnsupportedFieldType = 37,
  msgInvalidRowByteCount = 38,
  msgUnsupportedCompression = 39,
  msgSaturationHue = 40,
  msgOutOfRange = 41,          // "%S1 out of range"
  msgOK = 42,
  msgCancel = 43,
  // Filter dialogs: titles, captions and the signs of the value labels.
  msgRGBFilter = 44,
  msgRed = 45,
  msgGreen = 46,
  msgBlue = 47,
  msgCMYFilter = 48,
  msgCyan = 49,
  msgMagenta = 50,
  msgYellow = 51,
  msgYCbCrFilter = 52,
  msgLuma = 53,
  msgCb = 54,
  msgCr = 55,
  msgHLSFilter = 56,
  msgHue = 57,
  msgLightness = 58,
  msgSaturation = 59,
  msgHSVFilter = 60,
  msgValue = 61,
  msgNegativeFilter = 62,
  msgGamma = 63,
  msgApplyOnRGB = 64,
  msgApplyOnY = 65,
  msgBrightness = 66,
  msgContrast = 67,
  msgApplyOn = 68,
  msgBCGFilter = 69,
  msgGrayScaleFilter = 70,
  msgRGBWeighting = 71,
  msgStdDeviation = 72,
  msgStrength = 73,
  msgSharpen = 74,
  msgDetail = 75,
  msgSmooth = 76,
  msgRadius = 77,
  msgBlur = 78,
  msgContour = 79,
  msgWhite = 80,
  msgBlack = 81,
  msgPlusMinus = 82,  // "±"
  msgDegree = 83,     // "°"
  // 84 is empty. The codecs' own texts follow.
  msgNotAProperGIF = 85,
  msgIndexOutOfBounds = 86,
  msgNotAnIcon = 87,
  msgUnsupportedFieldTypeNumber = 88,  // "Unsupported field Type: %S1"
  msgInvalidSamplesPerPixel = 89,
  msgInvalidSamplesPerPixelCount = 90,
  msgInvalidRowsPerStrip = 91,
  msgUnsupportedCompressionOf = 92,    // "Unsupported compression %S1"
  msgUnsupportedPhotometric = 93,      // "Unsupported photometric interpretation %S1"
  msgStripCountMismatch = 94,
  msgTIFFWarningCaption = 95,
  msgInternalError = 96,
  msgReadError = 97,
  msgWriteError = 98,
  msgInvalidMetafile = 99,
  msgNoMetafilePlayer = 100,
};

const TPGLangStrEntry* LanguageTable();

// Checks that entry i holds number i; raises EPixelGraphic otherwise. Run at start-up.
void CheckLanguageTable(const TPGLangStrEntry* table = LanguageTable(), int count = kLanguageTableSize);

// Replaces the first "%S1", then the first "%S2", then the first "%S3" in one pass over
// the template, so argument text that itself contains "%S2" is left alone.
std::string SubstituteArgs(std::string_view text, std::initializer_list<std::string_view> args);

// The text of message `number` in the current language with the arguments substituted.
std::string PGMessage(int number, std::initializer_list<std::string_view> args = {});

}  // namespace lumora
