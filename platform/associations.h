#pragma once
// Making the program the user's handler of picture types: a per-user desktop entry
// ($XDG_DATA_HOME/applications/lumora.desktop) listing the types, and the user's
// defaults in $XDG_CONFIG_HOME/mimeapps.list, edited line by line so every other line
// stays.
#include <QString>
#include <QStringList>

#include <optional>

namespace lumora::platform {

inline constexpr char kDesktopId[] = "lumora.desktop";

// The MIME types of one of the file types "JPG", "GIF", ... "TIF" (the first is the
// canonical name, the others aliases older desktops use); empty for another name.
QStringList MimeTypesOfFileType(const QString& fileType);

QString DesktopEntryPath();
QString MimeAppsListPath();

// Registers `program` for `fileTypes`: the desktop entry keeps the types it listed and
// gains these, and the program becomes the default for each of them. Nothing on success,
// else the message to show. Runs update-desktop-database where it is installed.
std::optional<QString> AssociateFileTypes(const QStringList& fileTypes, const QString& program);

}  // namespace lumora::platform
