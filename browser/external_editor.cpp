/*
 * Derives the editor type key from a file name and tells whether a stored editor command names
 * anything.
 */
#include "browser/external_editor.h"

#include <QFileInfo>

namespace lumora::browser {

QString EditorTypeOf(const QString& fileName) {
  // Only the last path part is searched, so a dot in a folder name is no extension: "/a.b/c" gives
  // "".
  const QString name = QFileInfo(fileName).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return QString();
  return name.mid(dot).toUpper().left(4);
}

std::optional<QString> EditorTypeName(const QString& type) {
  for (const char* known : {".JPG", ".GIF", ".BMP", ".ICO"})
    if (type == QLatin1String(known)) return type.mid(1);
  return std::nullopt;
}

bool IsEditorSet(const QString& command) { return !command.isEmpty() && command.front() > QLatin1Char(' '); }

}  // namespace lumora::browser
