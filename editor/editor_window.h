#pragma once
// TfrmAcquire, "Lumora Image Editor": one picture in a viewer, with commands that open,
// capture, turn, filter, decorate and save it, and one level of undo. Made hidden on
// first use and kept for the run; the position and size live in the settings store.
#include <QMainWindow>

#include <memory>

#include "ui/tool_window.h"

namespace lumora {
class TPGImage;
}

namespace lumora::editor {

class TfrmAcquire : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrmAcquire(const ui::TToolInputs& inputs);  // hidden, geometry from settings
  ~TfrmAcquire() override;                             // writes AcquireLeft/Top/Width/Height
  void Present(const ui::TToolInputs& inputs);         // shows with whatever image it holds
  // "Edit with Lumora...": zoom 1, load the file, Save As name = path, Undo off, show.
  // False when the file cannot be loaded (the caller says "Can not edit " + path).
  bool EditFile(const QString& path);
  // Asks "Discard the changes to NAME?" when the picture changed since it was loaded or
  // saved; true when nothing is unsaved or the user agreed (the main window calls it
  // before quitting).
  bool ConfirmDiscard();
  TPGImage& Viewer();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> d_;
};

}  // namespace lumora::editor
