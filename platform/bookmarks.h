#pragma once
// The bookmark store: "bookmrks.dat" in the program's configuration folder
// ($XDG_CONFIG_HOME/lumora), one folder per line in menu order, UTF-8.
#include <QString>
#include <QStringList>

#include <optional>

namespace lumora::platform {

QString BookmarkFilePath();

// The folders of the file; nothing when it is missing, unreadable, not a regular file or
// larger than any bookmark file (callers then have no bookmarks).
std::optional<QStringList> ReadBookmarks();

// Replaces the file with `folders` (written beside it, then renamed over it). False when
// a folder cannot be one line, the folder cannot be made, the write fails, or the file
// there is not one this store would read (too large, not a regular file): a file the
// store did not take as bookmarks is never written over.
bool WriteBookmarks(const QStringList& folders);

// The index of `folder` in `folders` without regard to letter case, or -1.
int FindBookmark(const QStringList& folders, const QString& folder);

}  // namespace lumora::platform
