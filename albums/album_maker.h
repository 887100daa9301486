#pragma once
// "Lumora LumoAlbum Maker" (TfAlbum): an album is a list of pictures with captions and
// quarter turns, stored in ".alb" files and printed as pages of framed, captioned
// pictures. The window keeps its album for the whole run; it stays above the main
// window and is opened from the main window's Tools menu.
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

#include "albums/album_rules.h"
#include "albums/frame_setup.h"
#include "ui/tool_window.h"

class QAction;
class QPrinter;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora::printing {
class TPreviewPrinter;
}

namespace lumora::tools {
class TfrmPubWizard;
}

namespace lumora::albums {

class TAlbumPageBuild;
class TfAPrefs;

class TfAlbum : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfAlbum(const ui::TToolInputs& inputs);
  ~TfAlbum() override;
  // Takes the main window's folder and list of the moment and shows the window.
  void Present(const ui::TToolInputs& inputs);

  // The album and its layout (the web gallery publishes them).
  const TAlbum& Album() const { return album_; }
  const TFrameSetup& FrameSetup() const { return setup_; }
  TFrameSetup& FrameSetup() { return setup_; }

  // ---- Commands ----
  void New1Click();
  void Open1Click();
  void Save1Click();
  void SaveAs1Click();
  void SelectPrinter1Click();
  void PageSetup1Click();
  void Preview1Click();
  void Close1Click();
  void ClearAll1Click();
  void ImportAll1Click();
  void FrameSetup1Click();
  void ViewImage1Click();
  void ImageProperties1Click();
  void DeleteSelection1Click();
  void MoveUp1Click();
  void MoveDown1Click();
  void RotateCCW1Click();
  void RotateCW1Click();
  void ContactSheet1Click();
  // "Create Web Photo Album": the web album wizard over this album, modal.
  void WebAlbum1Click();
  // Opens the caption editor over the selected row (double click, Insert).
  void EditCaption1Click();
  // Escape: the page build stops after the entry being recorded.
  void StopBuild();

  // ---- The flows behind the dialogs ----
  // Reads the album file into a new album and, only when it was read, makes it the
  // album; false (with the reason shown) otherwise.
  bool OpenAlbumFile(const QString& path);
  // Writes the album to `path` safely; false (with the reason shown) otherwise.
  bool SaveAlbumFile(const QString& path);
  // Appends the pictures among `paths` (in order); a name an album cannot hold is refused
  // with "Can't edit " and the path.
  void AddDroppedFiles(const QStringList& paths);

  // ---- Seams (tests script them) ----
  std::function<QString(QWidget* parent)> AskOpenName;                          // "" cancels
  std::function<QString(QWidget* parent, const QString& current)> AskSaveName;  // "" cancels
  std::function<void(TfAPrefs& dialog)> RunFrameSetup;                          // default: exec()
  std::function<void(tools::TfrmPubWizard& wizard)> RunWebWizard;               // default: exec()
  std::function<void(printing::TPreviewPrinter& printer)> ShowPreview;          // default: the engine's
  // Runs the printer choice on `printer` (set up as the engine's device); true for OK.
  std::function<bool(QPrinter& printer, QWidget* parent)> RunPrinterSetup;
  void SetPrintEngine(std::unique_ptr<printing::TPreviewPrinter> engine);
  printing::TPreviewPrinter& PrintEngine();
  // The page build while one runs, else nullptr.
  TAlbumPageBuild* RunningBuild() const { return build_.get(); }

  // ---- For tests: the parts a user sees ----
  QTreeWidget* ListView1 = nullptr;
  QLineEdit* CaptionEditor = nullptr;  // visible while a caption is edited
  QProgressBar* ProgressBar1 = nullptr;
  QString StatusText() const;  // the left panel
  QString CountText() const;   // the right panel
  QAction* Command(const QString& objectName) const;
  int SelectedIndex() const;  // -1 without a selection
  void SelectIndex(int index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWindow();
  void BuildCommands();
  void RefreshList();
  void RefreshRow(int index);
  void RefreshCount();
  void ShowMessage(const QString& text);
  void ShowError(const QString& text);
  bool AskYesNo(const QString& text);
  void SeedFrameSetup();
  // Pages of the album in the engine, then the preview.
  void BuildPages();
  void PagesBuilt();
  void SetEditing(bool enabled);
  // The selected entry one place up or down (it stays selected), or a quarter turned.
  void MoveSelected(bool up);
  void TurnSelected(bool clockwise);
  void CloseCaptionEditor(bool store);

  ui::TToolInputs inputs_;
  TAlbum album_;
  TFrameSetup setup_;
  std::unique_ptr<printing::TPreviewPrinter> printer_;
  std::unique_ptr<TAlbumPageBuild> build_;
  QPointer<tools::TfrmPubWizard> webWizard_;  // made on first use, kept for the run
  QMenu* popup_ = nullptr;
  QLabel* statusLeft_ = nullptr;
  QLabel* statusRight_ = nullptr;
  int editedRow_ = -1;
};

}  // namespace lumora::albums
