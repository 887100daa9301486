#pragma once
// The decisions of the "File Search" window as plain functions: which mounted file
// systems are drives, what the drive list shows, where a search starts and what the
// status says when it ends.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

#include "fileops/file_filter.h"

namespace lumora::browser {

struct TMountedVolume {
  QString root;    // mount point
  QString type;    // file-system type ("ext4", "proc", ...)
  QString name;    // label or device
  bool ready = true;
};

// A file system that holds the user's files, not a kernel or runtime one.
bool IsDriveFileSystem(const QString& type);
// The drives among `volumes`, in their order, each mount point once.
QList<TMountedVolume> SearchDrives(const QList<TMountedVolume>& volumes);
// "name (root)".
QString DriveCaption(const TMountedVolume& drive);
// The index of the drive holding `path` (the longest mount point that contains it), or 0.
int DriveHolding(const QList<TMountedVolume>& drives, const QString& path);
// The folders a search walks: every drive for "All Drives", else the selected one.
QStringList SearchRoots(const QList<TMountedVolume>& drives, bool allDrives, int selected);
// The ranges of the "Size" and "Modified" rows: sizes in KB of 1024 bytes, both ends
// included; whole days of local time, the last day included. A row that is off gives no
// range; ends given the wrong way round are taken in order.
fileops::TFileFilter SearchFilter(std::optional<std::pair<int, int>> kilobytes,
                                  std::optional<std::pair<QDate, QDate>> days);
// The status after a search: the count followed by " files found - ...".
QString FoundText(qsizetype count);

// The mounted volumes of this system (QStorageInfo).
QList<TMountedVolume> MountedVolumes();

}  // namespace lumora::browser
