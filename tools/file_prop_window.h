#pragma once
// "Image Properties": name, date, size and what the image library knows about a file,
// with a small preview, over a dark red to black background. Shown modally; OK closes it.
#include <QDialog>
#include <QImage>
#include <QList>

#include "tools/file_prop_rules.h"
#include "ui/tool_window.h"

class QLabel;

namespace lumora {
class TPGImage;
}

namespace lumora::tools {

class TfrmFileProp : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmFileProp(const ui::TToolInputs& inputs);
  // Describes the selected file (or the shown one) and runs the dialog.
  void Present(const ui::TToolInputs& inputs);

  // Fills the rows and the preview for `path` without running the dialog.
  void ShowProperties(const QString& path);

  // For tests: the value shown beside a caption, the preview, the background picture.
  QString ValueOf(const QString& caption) const;
  TPGImage* Preview() const { return preview_; }
  const QImage& Background() const { return background_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage background_;
  QList<QLabel*> captions_, values_;
  TPGImage* preview_ = nullptr;
};

}  // namespace lumora::tools
