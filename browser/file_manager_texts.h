#pragma once
// The texts of the "File Manager" window (its shared file-operation texts are in
// file_texts.h).
#include <QString>

namespace lumora::browser::texts {

inline const QString kFileManagerCaption = QStringLiteral("File Manager");
inline const QString kAutoPreview = QStringLiteral("Auto Preview");
inline const QString kAutoPreviewHint = QStringLiteral("Automatically preview images when clicking the filename");
inline const QString kAutoRename = QStringLiteral("Auto Rename");
inline const QString kAutoRenameHint = QStringLiteral("Rename file if exists when copying or moving");
inline const QString kAutoUpdate = QStringLiteral("Auto Update");
inline const QString kAutoUpdateHint = QStringLiteral("Update file list when new files are added to the current directory");
inline const QString kHelp = QStringLiteral("Help");
inline const QString kName = QStringLiteral("Name");
inline const QString kLoading = QStringLiteral("Loading...");
inline const QString kSelectSingleFile = QStringLiteral("You must select a single file for this function");
inline const QString kClickOnAFile = QStringLiteral("You must click on a file");
inline const QString kSavedDefaultAs = QStringLiteral("Saved default as ");
// Without a folder in the main window, a transfer would have no destination.
inline const QString kNoDestinationFolder = QStringLiteral("Select a destination folder in the main window first");
inline const QString kSourceDirSetting = QStringLiteral("SourceDir");

}  // namespace lumora::browser::texts
