#pragma once
// The main window: folder tree and file list on the left, the preview pane on the right,
// tool bar, menus and status bar. It owns the state that the browsing windows share.
#include <QColor>
#include <QMainWindow>
#include <QStringList>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/show_rules.h"
#include "browser/tool_windows.h"
#include "ui/tool_window.h"

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;

namespace lumora {
class TGIFImage;
class TPGImage;
}  // namespace lumora

namespace lumora::ui {
class TFileListView;
class TFolderTree;
class TFolderWatcher;
class TLed;
class TPictureControl;
class TStatusBar;
class TUpDown;
class TVideoPlayer;
}  // namespace lumora::ui

namespace lumora::printing {
class TPreviewPrinter;
}  // namespace lumora::printing

namespace lumora::browser {

class TDesktopCommands;
class THelpWindow;
class TPicturePreloader;
struct TListScope;

class TForm1 : public QMainWindow, public ui::TBrowserLink {
  Q_OBJECT
 public:
  // `arguments` are the command-line arguments after the program name (Qt's own
  // options already removed); exactly one is taken as a file to show.
  explicit TForm1(QStringList arguments = {}, QWidget* parent = nullptr);
  ~TForm1() override;

  // State the browsing windows share.
  QString CurrentFile;
  QString FileMasks;
  int SortColumn = 0;
  bool SortAscending = true;
  QString LastShownName;
  QString ShownType;
  bool ConfirmDeletions = true;
  int DeletionMode = 0;
  bool ColorChanged = false;
  const QString TitleVersion;

  // Widgets other windows and tests reach.
  ui::TFolderTree* STV1 = nullptr;
  ui::TFileListView* SLV1 = nullptr;
  ui::TStatusBar* SB1 = nullptr;
  ui::TLed* ALed1 = nullptr;
  QWidget* LeftMain = nullptr;
  QWidget* LeftTop = nullptr;
  QWidget* RightMain = nullptr;
  QLineEdit* Seconds = nullptr;
  ui::TUpDown* UpDown1 = nullptr;
  QMenu* PopupMenu1 = nullptr;  // the list's menu
  QMenu* PopupMenu2 = nullptr;  // the tree's menu
  QAction* ViewAllFiles1 = nullptr;
  // The display controls of the preview pane; at most one is visible.
  TPGImage* PGImage1 = nullptr;
  TGIFImage* GIFImage1 = nullptr;
  ui::TPictureControl* Image1 = nullptr;
  ui::TVideoPlayer* AVIPlay1 = nullptr;
  QTimer* Timer1 = nullptr;  // the slide show

  // The tool windows, each made on first use (see tool_windows.h), and the inputs they
  // are made from: the listed folder, the selection, the settings and message seams.
  TToolWindows Tools;
  ui::TToolInputs ToolInputs();
  void ShowFileInBrowser(const QString& path) override;
  void RelistFolder() override;
  QString ShownFolder() const override;
  QStringList ListedFiles() const override;

  // The action or tool button of a command by object name (tests, later windows).
  QAction* Command(const QString& objectName) const;
  QToolButton* ToolButton(const QString& objectName) const;

  void BuildFileMasks();
  void STV1Change();
  void SLV1Change();
  void SLV1ColumnClick(int column);
  void Update1Click();
  void ViewAllFiles1Click();
  void Refresh1Click();
  void PopupMenu1Popup();
  void UpDown1Click(bool up);
  void ShowHelpTopic(int topic);

  // Shows a file in the preview pane. Returns at once: the show runs when the event loop
  // next turns and takes CurrentFile as it is then, so two quick calls both show the later
  // path. Every request is recorded in ShowFileRequests.
  void ShowFile(const QString& path);
  QStringList ShowFileRequests;
  TPicturePreloader& Preloader() { return *preloader_; }  // the pictures around the shown one
  void FitToPane();
  void ZoomIn1Click();
  void RefreshFile1Click();
  void AutoZoomClick();
  void RightMainResize();
  // The visible display control, or nullptr when nothing is shown.
  QWidget* ShownControl() const;

  // Printing: the window's engine, made on first use with the window's settings and the
  // stored page setup defaults; tests may put in one of their own first.
  printing::TPreviewPrinter& PrintEngine();
  void SetPrintEngine(std::unique_ptr<printing::TPreviewPrinter> engine);
  // Opens the preview of the engine's pages (modal); tests replace it.
  std::function<void(printing::TPreviewPrinter&)> ShowPrintPreview;
  void PageSetup1Click();
  void Print1Click();
  void PrintImage1Click();
  // File operations (main_window_files.cpp).
  void DeleteFile1Click();
  void RenameFile1Click();
  void FileAttributes1Click();
  void AddFolder1Click();
  void DeleteFolder1Click();
  // The selected file into the image editor (main_window_editor.cpp).
  void EditFileinLumora1Click();
  // Selects the list item named like the file of `path` (see browser/file_actions.h).
  void SelectFileByName(const QString& path);
  // Files dropped from a file manager: moved or copied into the listed folder on a worker;
  // the list follows when they are all done.
  void DropFiles(const QList<QUrl>& urls, bool move);

  // Bookmarks, preferences, wallpaper, clipboard and open requests (desktop_commands.h).
  TDesktopCommands* Desktop = nullptr;

  void NextImageButtonClick();
  void PreviousImageButtonClick();
  void LumoraBtnClick();
  void Timer1Timer();
  void SetColorClick();
  // The window's own keys, seen before the focused control, which still gets them.
  void FormKeyDown(QKeyEvent* event);

  // The preview pane's colour; setting it counts as the user's pick.
  QColor PaneColor() const;
  void SetPaneColor(const QColor& color);

  int LeftWidth() const;
  int LeftHeight() const;
  THelpWindow* HelpWindow() const { return help_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void BuildCommands();
  void BuildLayout();
  bool SortList();
  void ListInto(const QString& folder);
  void OpenArgument(const QString& argument);
  void BuildDisplayControls();
  void RunShow();
  // Shows the file in the control of its kind; false (or an exception) when it cannot.
  bool ShowIn(TDisplayKind kind, const QString& path);
  void ShowVideo(QSize frame);
  void HideDisplayControls();
  void SizeToPicture(QWidget* control, QSize content);
  // The user's zoom of the viewer (zoom 0: fit) and its status text.
  void ZoomViewer(double zoom, QPoint at);
  void ShowZoomLevel();
  void PreloadAround();
  void ApplyPaneColor();
  QSize ShownContentSize() const;
  QWidget* ControlFor(const QString& type) const;
  std::array<QWidget*, 4> DisplayControls() const;
  void ReshowSelected();
  TListScope ListScope();
  void AfterFilesRemoved(const QString& next);
  // Files other programs added, removed or renamed: the list follows, keeping the selection.
  void FolderChanged();

  QStringList arguments_;
  bool shown_ = false;
  bool closed_ = false;
  int leftWidth_ = 180;
  int leftHeight_ = 120;
  QSplitter* columnSplitter_ = nullptr;
  QSplitter* treeSplitter_ = nullptr;
  THelpWindow* help_ = nullptr;
  ui::TFolderWatcher* watcher_ = nullptr;
  std::unique_ptr<TPicturePreloader> preloader_;
  QColor lastPickedColor_ = Qt::black;
  const QEvent* handledKey_ = nullptr;
  bool handlingKey_ = false;
  std::unique_ptr<printing::TPreviewPrinter> printEngine_;
};

}  // namespace lumora::browser
