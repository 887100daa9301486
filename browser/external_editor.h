#pragma once
// Which external editor a file goes to: the type is the name's extension with its dot,
// upper-cased and cut to four characters; JPG, GIF, BMP and ICO files have an editor
// setting ("JPG Editor", ...), other types have none.
#include <QString>

#include <optional>

namespace lumora::browser {

// ".JPG" for "a.jpg", ".JPE" for "photo.jpeg", "" without an extension.
QString EditorTypeOf(const QString& fileName);
// "JPG" for ".JPG" and the other three; nothing for any other type.
std::optional<QString> EditorTypeName(const QString& type);
// Whether a stored editor names something: not empty and not beginning with a blank or
// a control character.
bool IsEditorSet(const QString& command);

}  // namespace lumora::browser
