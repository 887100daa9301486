/*
 * Opens the windows a list shows for one of its files: a non-modal large view that deletes itself
 * when closed, and the image properties dialog. Both copy the caller's inputs and replace the
 * owner, so each window belongs to the widget that asked for it.
 */
#include "thumbnails/picture_windows.h"

#include "tools/file_prop_window.h"

namespace lumora::thumbnails {

tools::TfrmThumbLumo* ShowLargeView(const ui::TToolInputs& inputs, QWidget* owner, const QString& path,
                                    TLargeViewLook look) {
  ui::TToolInputs own = inputs;
  own.Owner = owner;
  auto* view = new tools::TfrmThumbLumo(own);
  view->setAttribute(Qt::WA_DeleteOnClose);
  // Several pictures can be looked at side by side while the list stays usable.
  view->setModal(false);
  view->SetMargin(look.Margin);
  // A view that never got to show its picture is never closed, so WA_DeleteOnClose would not free
  // it; it is deleted here instead.
  if (!view->ShowPicture(path)) {
    delete view;
    return nullptr;
  }
  if (look.PathAsTitle) view->setWindowTitle(path);
  view->show();
  return view;
}

void ShowImageProperties(const ui::TToolInputs& inputs, QWidget* owner, const QString& path) {
  ui::TToolInputs own = inputs;
  own.Owner = owner;
  // The properties dialog sees exactly this one file as both the selection and the current file.
  own.SelectedFiles = {path};
  own.CurrentFile = path;
  tools::TfrmFileProp dialog(own);
  dialog.Present(own);
}

}  // namespace lumora::thumbnails
