#pragma once
// What the tests of the image editor window share.
#include <QString>

#include "editor/editor_window.h"

namespace lumora::test {

// "Edit with Lumora" on `path`, waiting until the file has been read: true when the editor
// took it (or kept its picture at the user's "No"), false when it could not be loaded.
inline bool EditAndWait(editor::TfrmAcquire& editor, const QString& path) {
  bool edited = false;
  editor.EditFile(path, [&edited](bool ok) { edited = ok; });
  editor.WaitForWork();
  return edited;
}

}  // namespace lumora::test
