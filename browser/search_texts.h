/*
 * Fixed English texts of the File Search window; being inline variables, each is one object shared
 * by every file that includes this header.
 */
#pragma once
// The texts of the "File Search" window.
#include <QString>

namespace lumora::browser::texts {

inline const QString kSearchCaption = QStringLiteral("File Search");
inline const QString kSearchGroup = QStringLiteral("Search");
inline const QString kAllDrives = QStringLiteral("All Drives");
inline const QString kSelectedDrive = QStringLiteral("Selected Drive");
inline const QString kInFolder = QStringLiteral("Folder and Subfolders");
inline const QString kBySize = QStringLiteral("Size (KB) from");
inline const QString kByDate = QStringLiteral("Modified from");
inline const QString kRangeTo = QStringLiteral("to");
inline const QString kSearchFor = QStringLiteral("Search for");
// The mask the search field starts with.
inline const QString kDefaultMask = QStringLiteral("*.jpg");
inline const QString kFind = QStringLiteral("Find");
inline const QString kStop = QStringLiteral("Stop");
inline const QString kSearchHint = QStringLiteral("Double click filename after a search to view the file");
// FoundText appends this right after the number, hence the leading blank: 12 gives "12 files found
// - ...".
inline const QString kFilesFound = QStringLiteral(" files found - Double click filename to view.");
// Shown at most once per search, when the run reports its capacity reached.
inline const QString kListCapacity = QStringLiteral("Number of files exceeds list box capacity.");

}  // namespace lumora::browser::texts
