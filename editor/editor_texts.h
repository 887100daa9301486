#pragma once
// The user-visible texts of the image editor's dialogs, in one place for the code and
// the tests.
#include <QString>

namespace lumora::editor::texts {

inline const QString kSaveOptionsTitle = QStringLiteral("File Save Options");
inline const QString kGroupPxm = QStringLiteral("PBM, PGM, PPM");
inline const QString kGroupTiff = QStringLiteral("TIF");
inline const QString kGroupJpeg = QStringLiteral("JPG");
inline const QString kGroupGeneral = QStringLiteral("General");

inline const QString kWriteBinary = QStringLiteral("Write binary");
inline const QString kWriteAscii = QStringLiteral("Write ASCII");

inline const QString kWriteCompression = QStringLiteral("Write compression");
inline const QString kCompNone = QStringLiteral("None");
inline const QString kCompPackBits = QStringLiteral("PackBits");
inline const QString kWriteTrueColorAs = QStringLiteral("Write true color as ");
inline const QString kRGB = QStringLiteral("RGB");
inline const QString kCMYK = QStringLiteral("CMYK");
inline const QString kGrayscale = QStringLiteral("Grayscale (2, 16, 256)");
inline const QString kBlackIsZero = QStringLiteral("BlackIsZero");
inline const QString kWhiteIsZero = QStringLiteral("WhiteIsZero");
inline const QString kByteOrder = QStringLiteral("Byte order");
inline const QString kByteOrderI = QStringLiteral("I");
inline const QString kByteOrderM = QStringLiteral("M");
inline const QString kResolution = QStringLiteral("Resolution");
inline const QString kResNone = QStringLiteral("No unit");
inline const QString kResInch = QStringLiteral("Inch");
inline const QString kResCentimeter = QStringLiteral("Centimeter");
inline const QString kHoriz = QStringLiteral("Horiz.:");
inline const QString kVert = QStringLiteral("Vert.:");
inline const QString kSlash = QStringLiteral("/");

inline const QString kImageQuality = QStringLiteral("Image Quality");
inline const QString kLowest = QStringLiteral("Lowest");
inline const QString kHighest = QStringLiteral("Highest");
inline const QString kRead = QStringLiteral("Read");
inline const QString kWrite = QStringLiteral("Write");
inline const QString kIntFast = QStringLiteral("Integer, fast");
inline const QString kIntPrecise = QStringLiteral("Integer, precise");
inline const QString kFloat = QStringLiteral("Floating point");
inline const QString kProgressive = QStringLiteral("Progressive");

inline const QString kScreenGamma = QStringLiteral("Screen Gamma");
inline const QString kGammaCorrectionOnRead = QStringLiteral("Gamma correction on read");
inline const QString kWriteGamma = QStringLiteral("Write Gamma");

inline const QString kOK = QStringLiteral("OK");
inline const QString kCancel = QStringLiteral("Cancel");

// The conversion errors of a number edit; %1 is the text as typed.
inline const QString kNotAnInteger = QStringLiteral("'%1' is not a valid integer value");
inline const QString kNotAFloat = QStringLiteral("'%1' is not a valid floating point value");

}  // namespace lumora::editor::texts
