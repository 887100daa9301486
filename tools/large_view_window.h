#pragma once
// "Large View": one picture in a window of its own, at its own size when it fits on the
// screen (the window's inside is the picture plus a 2-pixel margin all round), else
// shrunk to the screen keeping its shape. Shown modally; Escape or closing ends it. A file
// that cannot be shown is reported with the image library's reason.
#include <QDialog>
#include <QRect>
#include <QSize>

#include "ui/tool_window.h"

namespace lumora {
class TPGImage;
}

namespace lumora::tools {

// The inside of the window for a picture of `picture` on a screen whose usable area is
// `screen`: the picture plus 4 when it fits, else the largest size of the picture's shape
// that leaves the frame room on the screen.
QSize LargeViewClientSize(QSize picture, QRect screen);

class TfrmThumbLumo : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmThumbLumo(const ui::TToolInputs& inputs);
  // Shows the selected file (or the shown one) and runs the window.
  void Present(const ui::TToolInputs& inputs);
  // Loads `path` and sizes the window; false (the reason reported) when it cannot be read.
  bool ShowPicture(const QString& path);
  TPGImage* Viewer() const { return viewer_; }

 private:
  ui::TToolInputs inputs_;
  TPGImage* viewer_ = nullptr;
};

}  // namespace lumora::tools
