/*
 * Pure functions with no widget or file access that format the File Manager's status texts and
 * pick new names and start folders.
 */
#include "browser/file_manager_rules.h"

#include <QSet>

namespace lumora::browser {

QString TransferProgressText(int k, int n) {
  return QStringLiteral("File ") + QString::number(k) + QStringLiteral(" of ") + QString::number(n);
}

// Always adds one whole K: 0 bytes gives "1K", 2048 gives "3K".
QString PreviewSizeText(qint64 bytes) { return QString::number(bytes / 1024 + 1) + QStringLiteral("K"); }

QString PictureSizeText(int width, int height) {
  return QStringLiteral(" (") + QString::number(width) + QStringLiteral(" x ") + QString::number(height) +
         QLatin1Char(')');
}

// Known names go case-folded into a set once; listed {"a.jpg","B.png"} with known {"A.JPG"} gives
// "B.png".
QString FirstNewName(const QStringList& listed, const QStringList& known) {
  QSet<QString> folded;
  for (const QString& name : known) folded.insert(name.toCaseFolded());
  for (const QString& name : listed)
    if (!folded.contains(name.toCaseFolded())) return name;
  return {};
}

QString StartFolder(const QString& stored, bool storedExists, const QString& fallback) {
  return !stored.isEmpty() && storedExists ? stored : fallback;
}

}  // namespace lumora::browser
