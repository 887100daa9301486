#pragma once
// "File Manager": a second browser with its own folder tree, file list and a small
// preview. Its files are moved or copied into the folder the main window shows, clashing
// names renamed automatically; it deletes, renames, changes attributes, makes and removes
// folders, remembers a start folder, and with "Auto Update" selects and previews each file
// that arrives in its folder once the file is complete.
#include <QWidget>

#include "browser/file_actions.h"
#include "ui/tool_window.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QToolBar;

namespace lumora {
class TPGImage;
}
namespace lumora::ui {
class TFileListView;
class TFolderTree;
class TFolderWatcher;
class TLed;
class TStatusBar;
}  // namespace lumora::ui

namespace lumora::browser {

class TfSelectFiles : public QWidget {
  Q_OBJECT
 public:
  explicit TfSelectFiles(const ui::TToolInputs& inputs);
  ~TfSelectFiles() override;
  void Present(const ui::TToolInputs& inputs);

  enum TTransferTag { kMove = 1, kCopy = 2 };
  // Moves or copies the selected files into the browser's folder on a worker; the lists
  // follow when all are done (TransferEnded).
  void Transfer(int tag);
  void Move1Click() { Transfer(kMove); }
  void Copy1Click() { Transfer(kCopy); }
  void Refresh2Click();
  void Refresh1Click();
  void Delete1Click();
  void Rename1Click();
  void Preview1Click();
  void FileAttributes1Click();
  // "Image Info" and "Image Properties...": the properties window for the selected file;
  // "View", "Large View..." and a double click: the file in a large view. Both modal.
  void ImageProperties1Click();
  void FullView1Click();
  void AddFolder1Click();
  void DeleteFolder1Click();
  void SaveDefaultPath1Click();
  void SelectAll1Click();
  void SelectNone1Click();
  void AutoUpdateClick();
  void PopupMenu1Popup();

  // Shows `folder` in the tree and the list, as choosing it in the tree does.
  void OpenFolderForTests(const QString& folder) { OpenFolder(folder); }
  // The folder the list shows.
  QString Folder() const;
  // The file shown last in the preview ("" before any).
  const QString& PreviewedFile() const { return previewed_; }
  QAction* Command(const QString& objectName) const;

  ui::TFolderTree* STV4 = nullptr;
  ui::TFileListView* SLV4 = nullptr;
  QCheckBox* AutoPreview = nullptr;
  QCheckBox* cbAutoRename = nullptr;
  QCheckBox* AutoUpdate = nullptr;
  TPGImage* PGImage1 = nullptr;
  QLabel* pnlName = nullptr;
  ui::TStatusBar* StatusBar1 = nullptr;
  ui::TLed* ALed1 = nullptr;
  ui::TFolderWatcher* ChangeNotify1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QMenu* PopupMenu2 = nullptr;

 signals:
  // A file arrived in the watched folder and was selected (tests wait for it).
  void NewFileSelected(const QString& name);
  // A move or copy has ended and both lists show its result.
  void TransferEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildLayout();
  void BuildCommands();
  void OpenFolder(const QString& folder);
  void STV4Change();
  void SLV4Change();
  void ListAndSort();
  void RefreshKnownNames();
  void ChangeNotify1Change();
  void SelectName(const QString& name);
  void AfterTransfer(int tag, const QString& destFolder, const QString& mainSelect, const QString& thisSelect);
  TListScope Scope();
  // The inputs of a tool window for the one selected file.
  ui::TToolInputs SelectedFileInputs() const;
  QString FileMasks() const;

  ui::TToolInputs inputs_;
  QString previewedName_;
  QString previewed_;
  QStringList knownNames_;
  int sortColumn_ = 0;
  bool sortAscending_ = true;
};

}  // namespace lumora::browser
