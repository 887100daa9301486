#pragma once
// "ThumbLumo Creator": a list of picture files (dropped from the browser's or the thumbnail
// explorer's list, or a file manager) and the sheet made of them in a viewer. The sheet is
// made on a worker, with "Processing k of N" and Escape to stop; its texts are drawn when
// it is done. Options are in "ThumbLumo Options"; the sheet is saved through the image
// save dialog with the writer of the chosen type.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "ui/tool_window.h"

class QListWidget;
class QMenu;
class QTimer;
class QToolBar;

namespace lumora {
class TPGImage;
class TPixelGraphic;
}  // namespace lumora

namespace lumora::ui {
template <class W>
struct TCommand;
class TStatusBar;
}  // namespace lumora::ui

namespace lumora::thumbnails {

class TfrmThumbLumoOptions;

// Asks for the file name a sheet is saved under ("" to cancel); tests replace it.
using TSheetSaveAsker = std::function<QString(QWidget* parent)>;

class TfrmThumbEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmThumbEdit(const ui::TToolInputs& inputs);
  ~TfrmThumbEdit() override;
  void Present(const ui::TToolInputs& inputs);

  // The list's paths, in order; adds the picture files among `paths`.
  QStringList Paths() const;
  void AddFiles(const QStringList& paths);

  // The commands.
  void Generate();
  void SaveAs();
  void SetStretchToFit(bool on);
  bool Stretched() const;
  void ShowOptions();
  void ViewImage();
  void ImageProperties();
  void DeleteSelected();
  void ClearAll();
  void UpdatePopup();

  void SetSaveAsker(TSheetSaveAsker asker) { askSave_ = std::move(asker); }
  bool Generating() const { return worker_.joinable(); }
  QString PanelText(int panel) const;

  QListWidget* ListBox1 = nullptr;
  TPGImage* Viewer = nullptr;
  TfrmThumbLumoOptions* Options = nullptr;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  static const ui::TCommand<TfrmThumbEdit>* Commands(std::size_t& count);
  void BuildLayout();
  QString SelectedPath() const;
  void Poll();
  void Finish();
  platform::TMessageBoxes& Messages();

  ui::TToolInputs inputs_;
  QToolBar* toolBar_ = nullptr;
  QMenu* popup_ = nullptr;
  ui::TStatusBar* statusBar_ = nullptr;
  QTimer* poll_ = nullptr;
  TSheetSaveAsker askSave_;

  // The sheet being made on the worker.
  std::thread worker_;
  std::atomic<bool> stop_{false}, done_{false};
  std::atomic<int> file_{0};
  int fileCount_ = 0;
  std::mutex mutex_;
  QStringList failed_;
  std::unique_ptr<TPixelGraphic> sheet_;
  std::function<void(TPixelGraphic&)> drawTexts_;
};

}  // namespace lumora::thumbnails
