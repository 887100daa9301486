#pragma once
// The texts of the file operations (delete, rename, attributes, folders, drops, moves and
// copies), shared by the main window and the file manager, in one place for the tests.
#include <QString>

namespace lumora::browser::texts {

inline const QString kClickFileNameFirst = QStringLiteral("You need to click on a file name first");
inline const QString kDeleteFilePrefix = QStringLiteral("Delete file ");
inline const QString kDeleteSelectedFiles = QStringLiteral("Delete selected files?");
inline const QString kDeleting = QStringLiteral("Deleting ");
inline const QString kUpdating = QStringLiteral("Updating...");
inline const QString kErrorMovingPrefix = QStringLiteral("Error moving ");
inline const QString kToRecycleBin = QStringLiteral(" to recycle bin");
// A permanent delete that failed is reported (it used to pass in silence).
inline const QString kErrorDeletingPrefix = QStringLiteral("Error deleting ");
// Attributes that could not be written are reported (the change would otherwise seem made).
inline const QString kErrorChangingAttributes = QStringLiteral("Error changing attributes of ");
inline const QString kErrorChangingName = QStringLiteral("Error changing name");
inline const QString kErrorRenamingFile = QStringLiteral("Error renaming file");
inline const QString kCannotCreateDirectory = QStringLiteral("Cannot create directory ");
inline const QString kDeleteFolderPrefix = QStringLiteral("Delete folder ");
inline const QString kDirectoryCantBeDeleted = QStringLiteral("Directory can't be deleted - there might be files in it!");
inline const QString kFilePrefix = QStringLiteral("file ");
inline const QString kAlreadyExists = QStringLiteral(" already exists. Select another directory before moving");
inline const QString kSizeOfZero = QStringLiteral(" has a size of zero. This may be because it is not yet closed.");
inline const QString kErrorMovingFile = QStringLiteral("error moving file ");
// The progress window of long moves and copies.
inline const QString kCopyingFiles = QStringLiteral("Copying files");
inline const QString kMovingFiles = QStringLiteral("Moving files");
inline const QString kStopTransfer = QStringLiteral("Stop");
// "error moving file" and "Cannot create directory" end with the system's reason after this.
inline const QString kReasonSeparator = QStringLiteral(": ");
// A rename to another extension, or to a name that starts or ends with a space, is asked first.
inline QString ChangeFileTypeQuestion(const QString& oldName, const QString& newName) {
  return QStringLiteral("Change the file type of \"%1\" to \"%2\"?").arg(oldName, newName);
}

// The dialogs.
inline const QString kRenameCaption = QStringLiteral("Rename File");
inline const QString kOldName = QStringLiteral("Old Name: ");
inline const QString kNewName = QStringLiteral("New Name:");
inline const QString kAddFolderCaption = QStringLiteral("Add New Folder");
inline const QString kCurrentDirectory = QStringLiteral("Current Directory : ");
inline const QString kNewFolder = QStringLiteral("New Folder : ");
inline const QString kAttributesCaption = QStringLiteral("File attributes");
inline const QString kFileNameLabel = QStringLiteral("File name : ");
inline const QString kPathLabel = QStringLiteral("Path :");
inline const QString kLastChange = QStringLiteral("Last change :");
inline const QString kAttributesGroup = QStringLiteral("Attributes");
inline const QString kReadOnly = QStringLiteral("&Read Only");
inline const QString kArchive = QStringLiteral("&Archive");
inline const QString kSystem = QStringLiteral("&System");
inline const QString kHidden = QStringLiteral("&Hidden");

}  // namespace lumora::browser::texts
