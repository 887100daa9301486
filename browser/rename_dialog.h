#pragma once
// "Rename File": the old name and an edit for the new one.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace lumora::browser {

class TfRename : public QDialog {
  Q_OBJECT
 public:
  explicit TfRename(QWidget* parent = nullptr);
  // Shows the dialog for `oldName`; true with the edit's text in `newName` on OK.
  bool Ask(const QString& oldName, QString& newName);

  QLabel* lOldName = nullptr;
  QLineEdit* Edit1 = nullptr;
};

}  // namespace lumora::browser
