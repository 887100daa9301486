#pragma once
// "Thumbnail Explorer": a folder tree and the folder's files in a details, list or
// thumbnail view. The thumbnails are made by a run of the thumbnail engine on both cores
// (the desktop's thumbnail cache first, the items on screen first); each lands on its own
// item as it arrives, so the window never waits. Escape, another folder or closing the
// window stop a run. The selected files can be saved as thumbnail files.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

#include "thumbnails/save_thumbnail_dialog.h"
#include "ui/tool_window.h"

class QAction;
class QListView;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QToolBar;
class QTimer;
class QTreeWidgetItem;
class QImage;

namespace lumora::thumbs {
class TThumbnailCache;
class TThumbnailRun;
class TThumbnailSaveRun;
}  // namespace lumora::thumbs

namespace lumora::tools {
class TfrmEXIF;
}

namespace lumora::ui {
template <class W>
struct TCommand;
class TFileListView;
class TFolderTree;
class TStatusBar;
}  // namespace lumora::ui

namespace lumora::thumbnails {

// What the explorer asks the user, replaceable in tests.
enum class TReplaceAnswer { Overwrite, Skip, All };
class TExplorerPrompts {
 public:
  virtual ~TExplorerPrompts() = default;
  // The "Save Thumbnail" dialog; false on Cancel.
  virtual bool SaveOptions(QWidget* parent, int fileCount, TSaveThumbnailChoice& choice);
  // An existing file would be replaced.
  virtual TReplaceAnswer Replace(QWidget* parent, const QString& target);
};

enum class TViewStyle { Details, List, Thumbnails };

class TfrmThumbnails : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmThumbnails(const ui::TToolInputs& inputs);
  ~TfrmThumbnails() override;
  // Switches to the details view, selects the main window's folder and shows the window.
  void Present(const ui::TToolInputs& inputs);

  // The commands.
  void SetViewStyle(TViewStyle style);
  TViewStyle ViewStyle() const { return style_; }
  void Refresh1Click();
  void ViewImage1Click();
  void ImageProperties1Click();
  void ExifData1Click();
  void SaveThumbnails1Click();
  void ColumnClick(int column);
  // Lists `folder` (as if chosen in the tree).
  void ShowFolder(const QString& folder);

  // Where the thumbnails come from and go (default: the desktop's cache); "" for none.
  void SetCacheRoot(const QString& root);
  void SetPrompts(std::shared_ptr<TExplorerPrompts> prompts);
  // Opens the sheet creator (the tool bar's "ThumbLumo Creator").
  void SetSheetCreatorOpener(std::function<void()> open) { openSheetCreator_ = std::move(open); }

  // Enables the popup's items for the list's selection (as the popup opens).
  void UpdatePopup();

  // State, for tests.
  bool ThumbnailRunActive() const;
  bool SaveRunActive() const;
  int ThumbnailBuilds() const { return builds_; }
  QImage TileOf(const QString& name) const;
  QString PanelText(int panel) const;
  ui::TFileListView* SLV2 = nullptr;
  ui::TFolderTree* STV2 = nullptr;
  QListView* IconView = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPointer<tools::TfrmEXIF> ExifWindow;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLayout();
  void BuildCommands();
  static const ui::TCommand<TfrmThumbnails>* Commands(std::size_t& count);
  void OpenSheetCreator();
  void ShowProgress(bool on);
  void FolderChanged();
  void ListCurrentFolder();
  void ListFolder(const QString& folder);
  void Sort();
  QString SelectedPath() const;
  QStringList SelectedPaths() const;
  void ListClicked();

  void BuildThumbnails();
  void StopThumbnails();
  void TakeThumbnails();
  void FinishThumbnails();
  void PrioritizeVisible();

  void StartSave(const QStringList& sources);
  void TakeSaveReports();

  ui::TToolInputs inputs_;
  QToolBar* toolBar_ = nullptr;
  QStackedWidget* views_ = nullptr;
  ui::TStatusBar* statusBar_ = nullptr;
  QMenu* popup_ = nullptr;
  QAction* progressAction_ = nullptr;
  TViewStyle style_ = TViewStyle::Details;
  int sortColumn_ = 0;
  bool ascending_ = true;
  QString masks_;
  std::function<void()> openSheetCreator_;
  std::shared_ptr<TExplorerPrompts> prompts_;

  // The thumbnail run: S, the folder built last, the run and the items it was given.
  int thumbSize_ = 64;
  QString lastThumbFolder_;
  std::unique_ptr<thumbs::TThumbnailCache> cache_;
  std::unique_ptr<thumbs::TThumbnailRun> run_;
  QHash<quint64, QTreeWidgetItem*> runItems_;
  quint64 nextId_ = 1;
  int builds_ = 0;
  bool stopped_ = false;
  std::atomic<bool> takePending_{false};

  // The save run.
  std::unique_ptr<thumbs::TThumbnailSaveRun> saveRun_;
  QTimer* saveTimer_ = nullptr;
  QString saveFolder_;
  QStringList saveFailures_;
  TSaveThumbnailChoice lastChoice_;
};

}  // namespace lumora::thumbnails
