/*
 * Holds the user-visible strings of the thumbnail explorer, its save dialogs and the sheet creator
 * as inline constants, so every translation unit shares one object per text. Several are fragments
 * that callers join to a path, a count or a name, which is why some begin with a space or end with
 * one. Leading and trailing spaces belong to the joins and must be kept when a text is changed.
 */
#pragma once
// The texts of the thumbnail explorer ("Thumbnail Explorer"), its "Save Thumbnail" and
// "Select Folder" dialogs.
#include <QString>

namespace lumora::thumbnails::texts {

inline const QString kExplorerCaption = QStringLiteral("Thumbnail Explorer");
// Caption of the details list's name column.
inline const QString kName = QStringLiteral("Name");
// Status bar.
inline const QString kPressEscToCancel = QStringLiteral("Press ESC to cancel...");
// Shown in the progress panel when a thumbnail run ends without being stopped.
inline const QString kThumbnailsLoaded = QStringLiteral("Thumbnails loaded");
// Shown when Escape stops a thumbnail or save run; a stopped run does not replace it with the
// loaded text.
inline const QString kStoppedByUser = QStringLiteral("Stopped by user!");
// Follows the number of selected sources when a save starts, e.g. "3 selected...".
inline const QString kSelected = QStringLiteral(" selected...");
// Shown when a save run ends; a failure count may follow, e.g. "Done processing, 2 failed".
inline const QString kDoneProcessing = QStringLiteral("Done processing");
// Messages.
inline const QString kErrorSorting = QStringLiteral("Error sorting items");
// Shown when saving is asked for with nothing selected.
inline const QString kSelectFilesToConvert = QStringLiteral("Select files to convert by clicking on them");
// Followed by the source path that could not be read.
inline const QString kErrorReading = QStringLiteral("Error reading ");
// Followed by a target path, or by a folder that could not be created.
inline const QString kErrorWriting = QStringLiteral("Error writing ");
// Not in the first program: a run no longer replaces its sources or existing files unasked.
inline const QString kWouldReplaceSource = QStringLiteral("Not written, it would replace the original: ");
// Preceded by the target path in the replace question, whose buttons are the next three texts.
inline const QString kAlreadyExists = QStringLiteral(" already exists. Replace it?");
inline const QString kOverwrite = QStringLiteral("Overwrite");
// The default and Escape answer of the replace question.
inline const QString kSkip = QStringLiteral("Skip");
// Replaces this and every later existing target without asking again.
inline const QString kAll = QStringLiteral("All");
// Appended after the failure count.
inline const QString kFailed = QStringLiteral(" failed");
// Preceded by the save folder when it does not exist yet.
inline const QString kCreateFolder = QStringLiteral(" does not exist. Create it?");

// "Save Thumbnail" dialog.
inline const QString kSaveThumbnailCaption = QStringLiteral("Save Thumbnail");
inline const QString kSaveOptions = QStringLiteral("Save Options");
inline const QString kSize = QStringLiteral("Size");
inline const QString kFormat = QStringLiteral("Format");
inline const QString kSaveFolder = QStringLiteral("Save Folder");
// Label text followed by a count of files.
inline const QString kFilesToSave = QStringLiteral("Files to save: ");
inline const QString kFilePrefix = QStringLiteral("File Prefix");
inline const QString kFilePrefixHint = QStringLiteral("File Name Prefix");
// Default text for the file prefix field.
inline const QString kDefaultPrefix = QStringLiteral("thm_");
// The save dialog's size choices, from smallest to largest.
inline const QString kSizeEntries[] = {QStringLiteral("64 X 64"), QStringLiteral("80 X 80"), QStringLiteral("96 X 96"),
                                       QStringLiteral("128 X 128")};
inline const QString kFormatEntries[] = {QStringLiteral("BMP - bitmap"), QStringLiteral("JPG - jpeg (jfif compliant)"),
                                         QStringLiteral("TIF - Tagged Image File Format"),
                                         QStringLiteral("PNG - Portable Network Graphics"),
                                         QStringLiteral("TGA - Truevision Targa")};
inline const QString kSelectFolderCaption = QStringLiteral("Select Folder");

// The sheet creator ("ThumbLumo Creator") and its options ("ThumbLumo Options").
inline const QString kCreatorCaption = QStringLiteral("ThumbLumo Creator");
// Caption of the sheet options window.
inline const QString kOptionsCaption = QStringLiteral("ThumbLumo Options");
inline const QString kDragAndDrop = QStringLiteral("Drag and drop files from the Thumbnail Explorer");
inline const QString kDragImagesFirst = QStringLiteral("You must drag some images into the listbox first!");
// Label text followed by a sheet size.
inline const QString kSheetSize = QStringLiteral("ThumbLumo size : ");
inline const QString kProcessing = QStringLiteral("Processing ");
inline const QString kErrorLoadingFile = QStringLiteral("Error loading file ");
inline const QString kCouldNotLoadBackground = QStringLiteral("Could not load Background Image file ");
// Reported when the cell size field is not a number from 30 to 900.
inline const QString kInvalidSize = QStringLiteral("Invalid value. Enter a value between 30 and 900");
// Drawn in place of a title or footer that is wider than the sheet.
inline const QString kTextTooLong = QStringLiteral("Text Too Long");
inline const QString kSaveSheetCaption = QStringLiteral("Save ThumbLumo");
inline const QString kNoneSelected = QStringLiteral("None selected...");
inline const QString kDefaultTitle = QStringLiteral("ThumbLumo created by Lumora");
inline const QString kDefaultFooter = QStringLiteral("https://www.halvane.example/lumora/");
// The cell size field's starting text; an invalid entry is also set back to 96.
inline const QString kDefaultSize = QStringLiteral("96");
// Not in the first program: sheets it could not have made or saved are refused up front.
inline const QString kSheetTooLarge =
    QStringLiteral(" pixels is too large for a ThumbLumo. Use more columns or a smaller size.");
// File dialog filters, each a description followed by its pattern in parentheses, as Qt's filter
// syntax reads them.
inline const QString kSheetSaveFilters[] = {QStringLiteral("BMP - Bitmap (*.bmp)"),
                                            QStringLiteral("JPG - JPEG (JFIF compliant) (*.jpg)"),
                                            QStringLiteral("PBM - Portable Bitmap (*.pbm)"),
                                            QStringLiteral("PGM - Portable Graymap (*.pgm)"),
                                            QStringLiteral("PNG - Portable Network Graphics (*.png)"),
                                            QStringLiteral("PPM - Portable Pixelmap (*.ppm)"),
                                            QStringLiteral("TGA - Truevision Targa (*.tga)"),
                                            QStringLiteral("TIF - Tagged Image File Format (*.tif)")};

}  // namespace lumora::thumbnails::texts
