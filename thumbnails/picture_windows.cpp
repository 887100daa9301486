#include "thumbnails/picture_windows.h"

#include "tools/file_prop_window.h"
#include "tools/large_view_window.h"

namespace lumora::thumbnails {

void ShowLargeView(const ui::TToolInputs& inputs, QWidget* owner, const QString& path) {
  ui::TToolInputs own = inputs;
  own.Owner = owner;
  auto* view = new tools::TfrmThumbLumo(own);
  view->setAttribute(Qt::WA_DeleteOnClose);
  if (!view->ShowPicture(path)) {
    delete view;
    return;
  }
  view->show();
}

void ShowImageProperties(const ui::TToolInputs& inputs, QWidget* owner, const QString& path) {
  ui::TToolInputs own = inputs;
  own.Owner = owner;
  own.SelectedFiles = {path};
  own.CurrentFile = path;
  tools::TfrmFileProp dialog(own);
  dialog.Present(own);
}

}  // namespace lumora::thumbnails
