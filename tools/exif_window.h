#pragma once
// "EXIF Data": the tags of a file's EXIF block in a two-column list on light yellow. It
// stays above the main window, is shown without being modal, and follows the main
// list's selection while it is visible.
#include <QString>
#include <QWidget>

#include "ui/tool_window.h"

class QTreeWidget;

namespace lumora::platform {
class TMessageBoxes;
}

namespace lumora::tools {

class TfrmEXIF : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmEXIF(const ui::TToolInputs& inputs);
  // Lists the selected file (or the shown one) and shows the window.
  void Present(const ui::TToolInputs& inputs);

  // Empties the list, reads the file's EXIF block and lists one row per entry. A file
  // that cannot be opened leaves the list empty and shows the platform's reason.
  void ListExifData(const QString& path);
  // The main list's selection changed to `path`: refill when visible and it is another
  // existing file.
  void SelectionChanged(const QString& path);

  QString ListedPath() const { return listedPath_; }
  QTreeWidget* ListView1 = nullptr;

 private:
  platform::TMessageBoxes* messages_ = nullptr;
  QString listedPath_;
};

}  // namespace lumora::tools
