#pragma once
// The decisions of the "File Search" window as plain functions: which mounted file
// systems are drives, what the drive list shows, where a search starts and what the
// status says when it ends.
#include <QList>
#include <QString>
#include <QStringList>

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
// The status after a search: the count followed by " files found - ...".
QString FoundText(qsizetype count);

// The mounted volumes of this system (QStorageInfo).
QList<TMountedVolume> MountedVolumes();

}  // namespace lumora::browser
