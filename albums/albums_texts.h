/*
 * Holds the user-visible texts of the album maker, the Frame Setup dialog and album printing as
 * inline constants, so every file that includes the header shares one definition. Plain texts
 * serve as titles, labels, tooltips and messages, and those holding %1 or %2 are templates that
 * take values in that order. The char arrays are the items of the dialog's combo boxes and radio
 * groups, and each item's index is used as the value of the matching enum in frame_setup.h, so
 * their order must follow those enums.
 */
#pragma once
// The album maker's, Frame Setup's and album printing's user-visible texts.
#include <QString>

namespace lumora::albums::texts {

inline const QString kMakerTitle = QStringLiteral("Lumora LumoAlbum Maker");
inline const QString kFilenameColumn = QStringLiteral("Filename");
inline const QString kCaptionColumn = QStringLiteral("Caption");

// File dialogs.
inline const QString kOpenAlbumTitle = QStringLiteral("Lumora Open Album");
inline const QString kSaveAlbumTitle = QStringLiteral("Lumora Save Album");
inline const QString kAlbumFilter = QStringLiteral("Lumora Photo Album (*.alb)");
inline const QString kAlbumSuffix = QStringLiteral("alb");

// Messages.
inline const QString kReplace = QStringLiteral("Replace %1?");
inline const QString kNothingToSave = QStringLiteral("You need to have entries in the Album to save");
inline const QString kErrorReadingSettings =
    QStringLiteral("Error reading register values for LumoAlbum configuration");
// Ends with a space so that a name can be appended directly.
inline const QString kCantEdit = QStringLiteral("Can't edit ");
inline const QString kErrorRotating = QStringLiteral("Error Rotating Image");
inline const QString kClickFilenameFirst = QStringLiteral("You must click on a filename first");
// Ends with a space so that the file's name can be appended directly.
inline const QString kCantLoad = QStringLiteral("Can't load graphic file ");
// Two arguments, filled in order into %1 and %2.
inline const QString kCannotSave = QStringLiteral("The album could not be saved as %1: %2");
inline const QString kEndedInsideEntry =
    QStringLiteral("The album file ends inside an entry; the entries before it were read.");
inline const QString kCannotStoreSettings = QStringLiteral("The Frame Setup values could not be stored.");
// One summary after a page build, instead of one box per entry.
inline const QString kUnreadableSummary = QStringLiteral("%1 of the album's pictures could not be printed:");
// Takes a count in %1; it follows the summary's list.
inline const QString kMoreUnreadable = QStringLiteral("... and %1 more");

// Status bar while pages are built.
inline const QString kHitEscape = QStringLiteral("Hit ESC to break - ");
inline const QString kDone = QStringLiteral("Done");

// Frame Setup.
inline const QString kFrameSetupTitle = QStringLiteral("Frame Setup");
inline const QString kImagesTab = QStringLiteral("Images");
inline const QString kCaptionsTab = QStringLiteral("Captions");
inline const QString kColumns = QStringLiteral("Columns");
inline const QString kColumnsHint = QStringLiteral("Number Of Columns");
inline const QString kRows = QStringLiteral("Rows");
inline const QString kRowsHint = QStringLiteral("Number Of Rows");
inline const QString kFrameBorder = QStringLiteral("Frame Border");
inline const QString kFrameBorderHint = QStringLiteral("Space around image");
inline const QString kPrintFrames = QStringLiteral("Print Frames");
inline const QString kPrintFramesHint = QStringLiteral("Print Frame Borders");
inline const QString kImagesPerSheet = QStringLiteral("Images Per Sheet");
inline const QString kBorderEffect = QStringLiteral("Border Effect");
inline const QString kResizingQuality = QStringLiteral("Resizing Quality");
inline const QString kResizingQualityHint = QStringLiteral("Quality of resized image");
inline const QString kCaptionOptions = QStringLiteral("Caption Options");
inline const QString kCaptionPlacement = QStringLiteral("Caption Placement");
inline const QString kEmbeddedPosition = QStringLiteral("Embedded Position");
inline const QString kTransparentBackground = QStringLiteral("Transparent Background");
inline const QString kCaptionColor = QStringLiteral("Caption Color");
inline const QString kOK = QStringLiteral("OK");

// Index i is TCaptionOption(i): None 0 through Custom 5, shown as radio buttons with ids 0 to 5.
inline const char* const kCaptionOptionItems[] = {"None",  "Filename", "Caption", "Date/Time", "Filename + Date/Time",
                                                  "Custom"};
// Index 0 is UnderImage and 1 is EmbeddedInImage, matching TCaptionPlacement.
inline const char* const kPlacementItems[] = {"Under Image", "Embedded In Image"};
// Index order follows TEmbeddedPosition, where top and bottom alternate. In a three-column group
// of two rows, each column therefore holds a top item over its bottom item.
inline const char* const kEmbeddedPositionItems[] = {"Top Left",      "Bottom Left", "Top Center",
                                                     "Bottom Center", "Top Right",   "Bottom Right"};
// Index i is TBorderEffect(i) in the Images tab's combo box.
inline const char* const kBorderEffectItems[] = {"None",         "Drop Shadow",  "Soft Rectange",
                                                 "Soft Ellipse", "White Border", "Bevel"};
// Index i is TResizeQuality(i): Good 0, Better 1, Best 2.
inline const char* const kQualityItems[] = {"Good (fastest)   ", "Better", "Best (slowest)"};

}  // namespace lumora::albums::texts
