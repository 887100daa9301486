#pragma once
// "EXIF Data": the tags of a file's EXIF block in a list on light yellow, each with its
// value as stored and as people read it; the GPS position in degrees with a button that
// shows it on a map in the default browser. It stays above the main window, is shown
// without being modal, and follows the main list's selection while it is visible.
#include <QString>
#include <QWidget>

#include <string>

#include "ui/tool_window.h"

class QLabel;
class QPushButton;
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
  QLabel* Position = nullptr;        // hidden without a position
  QPushButton* ShowOnMap = nullptr;  // opens MapAddress() through platform::OpenUrl

 private:
  void ShowPosition(const std::string& text, const std::string& mapAddress);

  platform::TMessageBoxes* messages_ = nullptr;
  QString listedPath_;
  QString mapAddress_;
};

}  // namespace lumora::tools
