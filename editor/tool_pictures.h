#pragma once
// The editor's own tool-bar pictures, where the style has none that fits.
#include <QIcon>
#include <QString>

namespace lumora::editor {

// The picture of the tool button with this name ("tbPointer", "tbSelector",
// "tbRotateLeft", "tbRotateRight", "tbRedEye", "tbScreenCapture"); a null icon for others.
QIcon ToolPicture(const QString& commandName);

}  // namespace lumora::editor
