// The main window's door into the image editor with the selected file ("In Lumora",
// "Open Lumora Editor", "Edit with Lumora...", a double click on the list, F8). The
// editor with whatever it holds (tbAcquire, Tools "LumoEditor") opens from its command
// rows like any tool window.
#include <exception>

#include "browser/browser_texts.h"
#include "browser/main_window.h"
#include "editor/editor_window.h"
#include "platform/message_box.h"
#include "ui/file_list_view.h"

namespace lumora::browser {

void TForm1::EditFileinLumora1Click() {
  if (SLV1->SelectedCount() != 1) return;
  const QString path = SLV1->PathOf(SLV1->SelectedNames().front());
  const ui::TToolInputs inputs = ToolInputs();
  const auto refuse = [this, path] {
    platform::MessageBoxes().Show(this, platform::TMessageKind::Error, texts::kCanNotEdit + path);
  };
  try {
    auto& editorWindow = Tools.Get<editor::TfrmAcquire>(inputs);
    // The file is read on the editor's worker; the answer may come after this returns.
    editorWindow.EditFile(path, [&editorWindow, inputs, refuse](bool edited) {
      // The editor made for an earlier file keeps that moment's folder for its dialogs.
      if (edited) editorWindow.Present(inputs);
      else refuse();
    });
  } catch (const std::exception&) {
    refuse();
  }
}

}  // namespace lumora::browser
