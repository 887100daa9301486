#pragma once
// "Incremental File Rename": a list of files renamed into one numbered series (NewName_001,
// NewName_002, ...), each in its own folder with its own extension; nothing is replaced.
#include <QWidget>

#include "ui/tool_window.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace lumora::tools {

class TfrmIncRename : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmIncRename(const ui::TToolInputs& inputs);
  // Empties the list, adds the selected files when there are several, and shows itself.
  void Present(const ui::TToolInputs& inputs);

  void AddFiles(const QStringList& paths);
  QStringList Lines() const;
  // Asks, checks the new name and renames the listed files; the lines then show the new
  // names, or "ERROR * " and where a file stayed.
  void Rename();
  void DeleteSelected();
  void ClearAll();
  void ImportCurrentDirectory();

  // For tests.
  QListWidget* List() const { return list_; }
  QLineEdit* NewName() const { return newName_; }
  QLineEdit* Number() const { return number_; }
  QPushButton* RenameButton() const { return rename_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  platform::TMessageBoxes& Messages() const;
  void UpdateRenameButton();

  platform::TMessageBoxes* messages_ = nullptr;
  ui::TBrowserLink* browser_ = nullptr;
  QString folder_;
  QStringList listed_;  // the main list's names when the window was shown, where no browser is linked
  QListWidget* list_ = nullptr;
  QLineEdit* newName_ = nullptr;
  QLineEdit* number_ = nullptr;
  QPushButton* rename_ = nullptr;
  QMenu* popup_ = nullptr;
};

}  // namespace lumora::tools
