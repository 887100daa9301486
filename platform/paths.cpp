#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace lumora::platform {

QString AddSlash(const QString& path) {
  if (path.endsWith(QLatin1Char('/'))) return path;
  return path + QLatin1Char('/');
}

QString DataHome() {
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  // Relative paths are invalid by the base directory rules and are ignored.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
  return QDir::homePath() + QStringLiteral("/.local/share");
}

QString DefaultFolder() { return QDir::homePath(); }

QString ResolveStoredFolder(const QString& stored) {
  // Only the comparison uses the trimmed text: "  C:/ " maps to the home folder, while any other
  // value is returned with its spaces kept.
  const QString t = stored.trimmed();
  if (t.compare(QLatin1String("c:\\"), Qt::CaseInsensitive) == 0 ||
      t.compare(QLatin1String("c:"), Qt::CaseInsensitive) == 0 ||
      t.compare(QLatin1String("c:/"), Qt::CaseInsensitive) == 0)
    return DefaultFolder();
  return stored;
}

qint64 FileSizeOf(const QString& path) {
  if (path.isEmpty()) return -1;
  // A relative path resolves against the process's current directory at the time of the call.
  const QFileInfo info(QDir::current().absoluteFilePath(path));
  if (!info.exists()) return -1;
  return info.isDir() ? 0 : info.size();
}

}  // namespace lumora::platform
