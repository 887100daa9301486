#pragma once
// "Add New Folder": the current folder and an edit for the new folder's name.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace lumora::browser {

class TfDirAdd : public QDialog {
  Q_OBJECT
 public:
  explicit TfDirAdd(QWidget* parent = nullptr);
  // Shows the dialog under `folder` (cleared edit with the focus); true with the name on OK.
  bool Ask(const QString& folder, QString& name);

  QLabel* Label1 = nullptr;
  QLineEdit* NewFolder = nullptr;
};

}  // namespace lumora::browser
