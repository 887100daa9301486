/*
 * User-visible texts of the converter and incremental rename windows, kept as shared constants so
 * the window code and its tests compare against the same strings. Entries with %1 or %2 are filled
 * with QString::arg at the point of use, and the order of the format list carries meaning for the
 * converter.
 */
#pragma once
// The user-visible texts of the converter and the incremental rename windows, in one
// place for the code and the tests.
#include <QString>
#include <QStringList>

namespace lumora::tools::texts {

inline const QString kClickOnImageFirst = QStringLiteral("Click on an image filename first");
// ConverterTitle returns this until "Maintain Original Size" is first toggled; after that it
// returns the Original or ReSize text.
inline const QString kConvertTitleAtStart = QStringLiteral("LumoConverter- Original Size Mode");
inline const QString kConvertTitleOriginal = QStringLiteral("LumoConverter - Original Size Mode");
inline const QString kConvertTitleResize = QStringLiteral("LumoConverter - ReSize Mode");
// The order matters: kJpegFormatIndex (1) and kGifFormatIndex (5) point into this list, and
// FormatExtension takes each entry's first three letters, lower-cased, as the target extension.
inline const QStringList kConvertFormats = {
    QStringLiteral("BMP - bitmap"),
    QStringLiteral("JPG - jpeg (jfif compliant)"),
    QStringLiteral("TIF - Tagged Image File Format"),
    QStringLiteral("PNG - Portable Network Graphics"),
    QStringLiteral("TGA - Truevision Targa"),
    QStringLiteral("GIF - Graphic Interchange Format"),
};
inline const QString kConvertNow = QStringLiteral("Convert Now!");
inline const QString kConvertOptions = QStringLiteral("Options");
inline const QString kMaintainOriginalSize = QStringLiteral("Maintain Original Size");
inline const QString kMaintainOriginalSizeHint = QStringLiteral("Maintain original height and width");
inline const QString kAutoSharpen = QStringLiteral("Auto Sharpen when Resizing");
inline const QString kSizeToFit = QStringLiteral("Size To Fit");
inline const QString kJpegQualityHint =
    QStringLiteral("JPG Compression Quality (left more compression, right more quality)");
inline const QString kJpegSize = QStringLiteral("Size");
inline const QString kJpegQuality = QStringLiteral("Quality");
inline const QString kInterlaced = QStringLiteral("Interlaced");
inline const QString kTransparent = QStringLiteral("Transparent");
inline const QString kImageProperties = QStringLiteral("Image Properties");
inline const QString kCurrentDisplaySize = QStringLiteral("Current Display Size");
inline const QString kDeleteConvertedFile = QStringLiteral("Delete Converted File");
// %1 is the existing target path; it is asked only by a single conversion, never by a batch.
inline const QString kOverwrite = QStringLiteral("%1 exists. Overwrite?");
inline const QString kCantConvert = QStringLiteral("Can't convert %1");
inline const QString kDeleteFile = QStringLiteral("Delete file %1?");
inline const QString kErrorMovingToTrash = QStringLiteral("Error moving %1 to recycle bin");
// %1 is the path and %2 the reason reported by the delete; moving to the recycle bin uses the text
// above, which carries no reason.
inline const QString kErrorDeleting = QStringLiteral("Error deleting %1: %2");
// Several dropped files, converted in turn.
inline const QString kStop = QStringLiteral("Stop");
// %1 is the file being converted, counted from 1 and held at the total; %2 is the number of files
// in the batch.
inline const QString kConvertingFiles = QStringLiteral("Converting %1 of %2");
inline const QString kConvertedFiles = QStringLiteral("%1 of %2 files converted");
// %1 is the number of failures; %2 lists them one per line as "source: reason".
inline const QString kConvertFailures = QStringLiteral("%1 files were not converted:\n%2");

inline const QString kIncRenameTitle = QStringLiteral("Incremental File Rename");
inline const QString kFilesToRename = QStringLiteral("Files To Rename");
inline const QString kNewName = QStringLiteral("New Name (no extension)");
inline const QString kNumber = QStringLiteral("Number");
inline const QString kRename = QStringLiteral("Rename");
inline const QString kCancel = QStringLiteral("Cancel");
inline const QString kHelp = QStringLiteral("Help");
// %1 is the number of files that would be renamed.
inline const QString kReadyToRename = QStringLiteral("Ready to rename %1 files.  Proceed?");
inline const QString kCantEdit = QStringLiteral("Can't edit %1");
inline const QString kNewNameEmpty = QStringLiteral("Enter a new name.");
inline const QString kNewNameInvalid = QStringLiteral("A new name cannot hold \"/\".");
inline const QString kNumberEmpty = QStringLiteral("Enter the first number.");
inline const QString kNameTooLong = QStringLiteral("The new names would be too long for file names.");

}  // namespace lumora::tools::texts
