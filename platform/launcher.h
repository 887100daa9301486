#pragma once
// Starting another program for a file: program and argument list, never through a
// shell, so nothing in a file name is ever run.
#include <QString>
#include <QStringList>

#include <optional>

namespace lumora::platform {

struct TLaunch {
  QString Program;
  QStringList Arguments;
  QString WorkingDirectory;
  bool operator==(const TLaunch&) const = default;
};

// The launch of an editor `command` (a program, perhaps quoted, perhaps with arguments
// of its own) for `file`: the command's words, then the file's absolute path as one
// more argument, in the file's folder. Nothing when the command names no program.
std::optional<TLaunch> EditorLaunch(const QString& command, const QString& file);

// Starts the program detached from this one; false when it could not be started.
bool StartDetached(const TLaunch& launch);

}  // namespace lumora::platform
