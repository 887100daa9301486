#include "platform/launcher.h"

#include <QFileInfo>
#include <QProcess>

namespace lumora::platform {

std::optional<TLaunch> EditorLaunch(const QString& command, const QString& file) {
  QStringList words = QProcess::splitCommand(command);
  if (words.isEmpty() || words.front().isEmpty()) return std::nullopt;
  const QFileInfo info(file);
  TLaunch launch;
  launch.Program = words.takeFirst();
  // The absolute path: a name beginning with "-" is then no option of the editor.
  launch.Arguments = words << info.absoluteFilePath();
  launch.WorkingDirectory = info.absolutePath();
  return launch;
}

bool StartDetached(const TLaunch& launch) {
  return QProcess::startDetached(launch.Program, launch.Arguments, launch.WorkingDirectory);
}

}  // namespace lumora::platform
