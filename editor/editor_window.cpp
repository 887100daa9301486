#include "editor/editor_window.h"

#include "imaging/widgets/pg_image.h"

namespace lumora::editor {

struct TfrmAcquire::TImpl {
  TPGImage* viewer = nullptr;
};

TfrmAcquire::TfrmAcquire(const ui::TToolInputs& inputs) : QMainWindow(inputs.Owner), d_(std::make_unique<TImpl>()) {
  d_->viewer = new TPGImage(this);
  setCentralWidget(d_->viewer);
}

TfrmAcquire::~TfrmAcquire() = default;

void TfrmAcquire::Present(const ui::TToolInputs&) { show(); }

bool TfrmAcquire::EditFile(const QString&) { return false; }

bool TfrmAcquire::ConfirmDiscard() { return true; }

TPGImage& TfrmAcquire::Viewer() { return *d_->viewer; }

}  // namespace lumora::editor
