/*
 * File Search decisions as pure functions over TMountedVolume lists; only MountedVolumes reads the
 * system. The window's constructor chains them: MountedVolumes feeds SearchDrives, and
 * DriveCaption and DriveHolding then fill the drive box.
 */
#include "browser/search_window_rules.h"

#include <QStorageInfo>

#include <algorithm>

#include "browser/search_texts.h"

namespace lumora::browser {

bool IsDriveFileSystem(const QString& type) {
  static const QStringList kPseudo = {
      "proc",  "sysfs",     "devtmpfs",    "devpts",   "tmpfs",    "ramfs",    "securityfs", "pstore",
      "bpf",   "configfs",  "debugfs",     "tracefs",  "fusectl",  "hugetlbfs", "mqueue",    "autofs",
      "binfmt_misc", "efivarfs", "nsfs", "rpc_pipefs", "squashfs", "overlay", "fuse.portal", "cgroup",
      "cgroup2", "nfsd", "selinuxfs"};
  if (type.isEmpty()) return false;
  // The prefix test also rejects any cgroup type not in the list; the comparison is exact and
  // case-sensitive.
  return !kPseudo.contains(type) && !type.startsWith(QLatin1String("cgroup"));
}

QList<TMountedVolume> SearchDrives(const QList<TMountedVolume>& volumes) {
  QList<TMountedVolume> drives;
  for (const TMountedVolume& volume : volumes) {
    if (!volume.ready || !IsDriveFileSystem(volume.type) || volume.root.isEmpty()) continue;
    // Only the first volume mounted at a given root is kept.
    const bool seen = std::any_of(drives.begin(), drives.end(),
                                  [&](const TMountedVolume& d) { return d.root == volume.root; });
    if (!seen) drives << volume;
  }
  return drives;
}

QString DriveCaption(const TMountedVolume& drive) {
  // A volume without a name shows its root twice, for example "/ (/)".
  return (drive.name.isEmpty() ? drive.root : drive.name) + QStringLiteral(" (") + drive.root + QLatin1Char(')');
}

int DriveHolding(const QList<TMountedVolume>& drives, const QString& path) {
  int best = 0;
  qsizetype bestLength = -1;
  for (int i = 0; i < drives.size(); ++i) {
    const QString& root = drives[i].root;
    // "/" holds every path, and the added slash keeps "/media/a" from holding "/media/ab".
    const bool holds = path == root || root == QLatin1String("/") || path.startsWith(root + QLatin1Char('/'));
    // The longest holding root wins: with "/" and "/home", the path "/home/u" gives "/home"; when
    // nothing holds the path, the result is 0.
    if (holds && root.size() > bestLength) {
      best = i;
      bestLength = root.size();
    }
  }
  return best;
}

QStringList SearchRoots(const QList<TMountedVolume>& drives, bool allDrives, int selected) {
  QStringList roots;
  if (allDrives) {
    for (const TMountedVolume& drive : drives) roots << drive.root;
  } else if (selected >= 0 && selected < drives.size()) {
    roots << drives[selected].root;
  }
  return roots;
}

fileops::TFileFilter SearchFilter(std::optional<std::pair<int, int>> kilobytes,
                                  std::optional<std::pair<QDate, QDate>> days) {
  fileops::TFileFilter filter;
  if (kilobytes) {
    const auto [low, high] = std::minmax(kilobytes->first, kilobytes->second);
    filter.MinBytes = std::uint64_t(std::max(low, 0)) * 1024;
    // For example, 5 to 2 becomes 2 to 5 KB: MinBytes 2048, MaxBytes 6143; negatives count as 0.
    filter.MaxBytes = std::uint64_t(std::max(high, 0)) * 1024 + 1023;  // "to 5" takes all of 5 KB's files
  }
  // If either date is invalid, there is no date range.
  if (days && days->first.isValid() && days->second.isValid()) {
    const auto [first, last] = std::minmax(days->first, days->second);
    filter.ModifiedFrom = first.startOfDay().toSecsSinceEpoch();
    // The bound is the start of the day after the last one, so all of the last day falls before
    // it.
    filter.ModifiedBefore = last.addDays(1).startOfDay().toSecsSinceEpoch();
  }
  return filter;
}

QString FoundText(qsizetype count) { return QString::number(count) + texts::kFilesFound; }

QList<TMountedVolume> MountedVolumes() {
  QList<TMountedVolume> volumes;
  for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
    TMountedVolume volume;
    volume.root = info.rootPath();
    volume.type = QString::fromLatin1(info.fileSystemType());
    volume.name = info.name().isEmpty() ? QString::fromLocal8Bit(info.device()) : info.name();
    volume.ready = info.isValid() && info.isReady();
    volumes << volume;
  }
  return volumes;
}

}  // namespace lumora::browser
