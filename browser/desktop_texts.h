/*
 * User-facing strings for the bookmark, preferences and desktop commands of the main window. They
 * are inline QString constants, so every file that includes this header shares one instance of
 * each. Several are halves of one message, and their leading or trailing blanks show where a name
 * or a file type goes between them.
 */
#pragma once
// The texts of the bookmarks, the preferences and the desktop commands of the main window.
#include <QString>

namespace lumora::browser::texts {

// Begins with a blank, so it reads after a name placed in front of it.
inline const QString kAlreadyBookmarked = QStringLiteral(" is already bookmarked!");
inline const QString kCannotWriteBookmarks = QStringLiteral("Cannot write the bookmarks to ");
inline const QString kEditBookmarks = QStringLiteral("Edit Bookmarks");
inline const QString kUp = QStringLiteral("Up");
inline const QString kDown = QStringLiteral("Down");
inline const QString kDelete = QStringLiteral("Delete");

inline const QString kPreferences = QStringLiteral("Preferences");
inline const QString kEditors = QStringLiteral("Editors");
inline const QString kDeletions = QStringLiteral("Deletions");
inline const QString kDeletingAFileWill = QStringLiteral("Deleting a file will");
inline const QString kMoveToRecycleBin = QStringLiteral("Move it to the ReCycle Bin");
inline const QString kDeletePermanently = QStringLiteral("Permanently delete it from your disk (can not be restored)");
inline const QString kConfirmBeforeDeleting = QStringLiteral("Confirm Before Deleting Files");
inline const QString kAssociate = QStringLiteral("Associate");
inline const QString kAskAssociate = QStringLiteral("Would you like to associate the selected file types with Lumora?");
inline const QString kLocate = QStringLiteral("Locate");
inline const QString kShowUpright = QStringLiteral("Show pictures upright (as the camera held them)");
inline const QString kNaturalOrder = QStringLiteral("Sort names as numbers count (img2 before img10)");
inline const QString kColorManagement =
    QStringLiteral("Show colours as the picture's profile means them (colour management)");
inline const QString kCannotWriteSettings = QStringLiteral("Cannot write the settings to ");

// Read around a type: kFileTypeOf, then the type, then kNotSupported, whose leading blank
// separates them.
inline const QString kFileTypeOf = QStringLiteral("File type of ");
inline const QString kNotSupported = QStringLiteral(" not supported");
// Likewise a pair: the trailing blank of kSelectEditorBefore and the leading blank of
// kSelectEditorAfter frame the editor type between them.
inline const QString kSelectEditorBefore = QStringLiteral("You need to select a ");
inline const QString kSelectEditorAfter = QStringLiteral(" editor under File/Set Preferences...");
inline const QString kCannotStart = QStringLiteral("Cannot start ");

inline const QString kCannotSetWallpaper = QStringLiteral("Cannot set the wallpaper: ");

}  // namespace lumora::browser::texts
