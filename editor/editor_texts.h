/*
 * Holds the image editor's visible strings as inline QString constants. Every translation unit
 * that includes this header shares one definition of each, so tests compare against exactly what
 * the dialogs show. The groups follow the dialogs: the file-save options, the number-edit errors,
 * the editor window and scanner, the undo names, rotate and resize, and colour resolution.
 */
#pragma once
// The user-visible texts of the image editor's dialogs, in one place for the code and
// the tests.
#include <QString>

namespace lumora::editor::texts {

// Captions of the save-options groups, one per format family; kGroupPxm covers three formats with
// one group.
inline const QString kSaveOptionsTitle = QStringLiteral("File Save Options");
inline const QString kGroupPxm = QStringLiteral("PBM, PGM, PPM");
inline const QString kGroupTiff = QStringLiteral("TIF");
inline const QString kGroupJpeg = QStringLiteral("JPG");
inline const QString kGroupGeneral = QStringLiteral("General");
inline const QString kGroupWebP = QStringLiteral("WEBP");
inline const QString kGroupAvif = QStringLiteral("AVIF");

// Two opposing write choices: binary output or ASCII text.
inline const QString kWriteBinary = QStringLiteral("Write binary");
inline const QString kWriteAscii = QStringLiteral("Write ASCII");

// The compression names offered under kWriteCompression; kCompNone means writing without
// compression.
inline const QString kWriteCompression = QStringLiteral("Write compression");
inline const QString kCompNone = QStringLiteral("None");
inline const QString kCompPackBits = QStringLiteral("PackBits");
inline const QString kCompLZW = QStringLiteral("LZW");
inline const QString kCompDeflate = QStringLiteral("Deflate");
// kWriteTrueColorAs ends in a space, so text placed right after it reads as one phrase.
inline const QString kWriteTrueColorAs = QStringLiteral("Write true color as ");
inline const QString kRGB = QStringLiteral("RGB");
inline const QString kCMYK = QStringLiteral("CMYK");
// The grayscale caption states its level counts itself; BlackIsZero and WhiteIsZero are the TIFF
// names for whether grey value zero is black or white.
inline const QString kGrayscale = QStringLiteral("Grayscale (2, 16, 256)");
inline const QString kBlackIsZero = QStringLiteral("BlackIsZero");
inline const QString kWhiteIsZero = QStringLiteral("WhiteIsZero");
// The letters of TIFF's II and MM byte-order marks: least significant byte first, or most
// significant byte first.
inline const QString kByteOrder = QStringLiteral("Byte order");
inline const QString kByteOrderI = QStringLiteral("I");
inline const QString kByteOrderM = QStringLiteral("M");
// Resolution unit choices and the horizontal and vertical labels; kSlash is a bare separator
// placed between two fields.
inline const QString kResolution = QStringLiteral("Resolution");
inline const QString kResNone = QStringLiteral("No unit");
inline const QString kResInch = QStringLiteral("Inch");
inline const QString kResCentimeter = QStringLiteral("Centimeter");
inline const QString kHoriz = QStringLiteral("Horiz.:");
inline const QString kVert = QStringLiteral("Vert.:");
inline const QString kSlash = QStringLiteral("/");

// Lowest and Highest read as the two ends of the quality scale.
inline const QString kImageQuality = QStringLiteral("Image Quality");
inline const QString kLowest = QStringLiteral("Lowest");
inline const QString kHighest = QStringLiteral("Highest");
inline const QString kRead = QStringLiteral("Read");
inline const QString kWrite = QStringLiteral("Write");
// The three names match the integer-fast, integer-precise and floating-point DCT methods of the
// JPEG library.
inline const QString kIntFast = QStringLiteral("Integer, fast");
inline const QString kIntPrecise = QStringLiteral("Integer, precise");
inline const QString kFloat = QStringLiteral("Floating point");
inline const QString kProgressive = QStringLiteral("Progressive");
inline const QString kLossless = QStringLiteral("Lossless");
inline const QString kEncoderSpeed = QStringLiteral("Speed");
// Slowest and Fastest read as the two ends of the kEncoderSpeed scale.
inline const QString kSlowest = QStringLiteral("Slowest");
inline const QString kFastest = QStringLiteral("Fastest");

// Gamma options: a screen value, a switch for correcting on read, and a value written out.
inline const QString kScreenGamma = QStringLiteral("Screen Gamma");
inline const QString kGammaCorrectionOnRead = QStringLiteral("Gamma correction on read");
inline const QString kWriteGamma = QStringLiteral("Write Gamma");

inline const QString kOK = QStringLiteral("OK");
inline const QString kCancel = QStringLiteral("Cancel");

// The conversion errors of a number edit; %1 is the text as typed.
inline const QString kNotAnInteger = QStringLiteral("'%1' is not a valid integer value");
// Same pattern as kNotAnInteger, for decimal input; %1 is filled with QString::arg.
inline const QString kNotAFloat = QStringLiteral("'%1' is not a valid floating point value");

// ---- The editor window ----
inline const QString kEditorTitle = QStringLiteral("Lumora Image Editor");
// The title of the save dialog, kept separate from the window title above it.
inline const QString kSaveTitle = QStringLiteral("Lumora Save File");
inline const QString kGifExportTitle = QStringLiteral("GIF89a Export");
// A Qt file-dialog name filter: the label, then the pattern in parentheses.
inline const QString kGifFilter = QStringLiteral("GIF (*.gif)");
// Ends in a space, so the appended text follows as one phrase.
inline const QString kCantEdit = QStringLiteral("Can't edit ");
// The scanner's.
inline const QString kUnableToAcquire = QStringLiteral("Unable to aquire image");
inline const QString kSelectSource = QStringLiteral("Select Source");
inline const QString kSources = QStringLiteral("Sources:");
inline const QString kNoScanner = QStringLiteral("No scanner was found.");
// kUntitled fits this %1 and gives "Discard the changes to the picture?".
inline const QString kDiscardChanges = QStringLiteral("Discard the changes to %1?");
inline const QString kUntitled = QStringLiteral("the picture");
inline const QString kSelectAreaFirst = QStringLiteral("You need to select an area first");
inline const QString kGifColors = QStringLiteral("GIF images can only have 256 colors. I will optimize the colors...");
// Followed by the writer's error number and ")"; two spaces before the parenthesis.
inline const QString kGifExportError = QStringLiteral("Error exporting GIF  (code ");
// These messages end with a colon and a space so that a reason can be appended directly.
inline const QString kCaptureFailed = QStringLiteral("The screen could not be captured: ");
inline const QString kColorResolutionFailed = QStringLiteral("The colour resolution could not be changed: ");
inline const QString kPrintFailed = QStringLiteral("Nothing was printed.");
// The status bar's button while a command works on the picture.
inline const QString kStop = QStringLiteral("Stop");
// The hint names Esc as a key alongside the button caption kStop.
inline const QString kStopHint = QStringLiteral("Stop (Esc): keep the picture as it was");

// Undo names of the editor's own commands and filters (the effects' are in
// imaging/processing/effect_names.h). The menus' captions are in the command table.
inline const QString kUndoRotate = QStringLiteral("Rotate");
// Each name becomes the suffix that UndoCaption and RedoCaption add, for example "Undo Flip
// Horizontal".
inline const QString kUndoFlipHorizontal = QStringLiteral("Flip Horizontal");
inline const QString kUndoFlipVertical = QStringLiteral("Flip Vertical");
inline const QString kUndoCrop = QStringLiteral("Crop");
inline const QString kUndoColorResolution = QStringLiteral("Color Resolution");
inline const QString kUndoResize = QStringLiteral("Resize");
inline const QString kUndoGreyscale = QStringLiteral("Greyscale");
inline const QString kUndoRGB = QStringLiteral("RGB");
inline const QString kUndoCMY = QStringLiteral("CMY");
inline const QString kUndoYCbCr = QStringLiteral("YCbCr");
inline const QString kUndoHSL = QStringLiteral("HSL");
inline const QString kUndoHSV = QStringLiteral("HSV");
inline const QString kUndoBCG = QStringLiteral("BCG");
inline const QString kUndoNegative = QStringLiteral("Negative");
inline const QString kUndoSharpen = QStringLiteral("Sharpen");
inline const QString kUndoDetail = QStringLiteral("Detail");
inline const QString kUndoSmooth = QStringLiteral("Smooth");
inline const QString kUndoBlur = QStringLiteral("Blur");
inline const QString kUndoContour = QStringLiteral("Contour");
inline const QString kUndoPencil = QStringLiteral("Pencil Draw");
inline const QString kUndoPosterize = QStringLiteral("Posterize");

// ---- Rotate and resize ----
inline const QString kRotateTitle = QStringLiteral("Rotate Degrees");
inline const QString kAngle = QStringLiteral("Angle:");
inline const QString kClockwise = QStringLiteral("Clockwise");
// The counter-clockwise choice corresponds to RotationAngle's counterClockwise case, where an
// angle a becomes 360 - a.
inline const QString kCounterClockwise = QStringLiteral("Counter Clockwise");
inline const QString kResizeTitle = QStringLiteral("Resize");
inline const QString kOriginalSize = QStringLiteral("Original Size");
inline const QString kNewSize = QStringLiteral("New Size");
inline const QString kWidthLabel = QStringLiteral("Width:");
inline const QString kHeightLabel = QStringLiteral("Height:");
// Constrain Proportions names the case in which ConstrainedSide computes the other side.
inline const QString kConstrainProportions = QStringLiteral("Constrain Proportions");

// ---- Colour resolution ----
inline const QString kColorResolutionTitle = QStringLiteral("Color Resolution");
// Depth captions in the order 1, 4, 8, 24, the same bit counts ChoiceBitCount returns.
inline const QString kDepth1 = QStringLiteral("1 bit per pixel (max. 2 colors)");
inline const QString kDepth4 = QStringLiteral("4 bits per pixel (max 16 colors)");
inline const QString kDepth8 = QStringLiteral("8 bits per pixel (max 256 colors)");
inline const QString kDepth24 = QStringLiteral("24 bits per pixel (true-color)");
inline const QString kBlackAndWhite = QStringLiteral("Black&&White");  // shows as Black&White
inline const QString kOptimized = QStringLiteral("Optimized");
inline const QString kGray4 = QStringLiteral("Grayscale 4");
inline const QString kGraySys4 = QStringLiteral("Grayscale 4 (system)");
inline const QString kGray16 = QStringLiteral("Grayscale 16");
inline const QString kSys16 = QStringLiteral("System 16");
// The two count captions state the ranges ColorResolutionOkEnabled accepts: 2 to 16 for 4 bits and
// 2 to 256 for 8 bits.
inline const QString kColors4 = QStringLiteral("Colors (2...16)");
inline const QString kGray236 = QStringLiteral("Grayscale 236");
inline const QString kGray256 = QStringLiteral("Grayscale 256");
inline const QString kSpecial125 = QStringLiteral("Special 125");
inline const QString kSpecial216 = QStringLiteral("Special 216");
inline const QString kSpecial252 = QStringLiteral("Special 252");
// Among the choices, only Optimized8 passes includeSystemColors into the plan in ColorRezPlanFor.
inline const QString kIncludeSys16 = QStringLiteral("Include 16 system colors");
inline const QString kColors8 = QStringLiteral("Colors (2...256)");
// TColorRezPlan has no field for dithering or RGB weighting.
inline const QString kDithering = QStringLiteral("Dithering");
inline const QString kRGBWeighting = QStringLiteral("RGB weighting");

}  // namespace lumora::editor::texts
