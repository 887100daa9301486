#pragma once
// TfrmAcquire, "Lumora Image Editor": one picture in a viewer, with commands that open,
// capture, turn, filter, decorate and save it, and one level of undo. Made hidden on
// first use and kept for the run; the position and size live in the settings store.
// Menu items and tool buttons are QActions named after their commands ("Crop1",
// "tbZoom"); the handlers are in editor_commands.cpp.
#include <QMainWindow>

#include <functional>
#include <memory>

#include "ui/tool_window.h"

class QAction;
class QActionGroup;
class QMenu;
class QToolBar;

namespace lumora {
class TPGImage;
class TPixelGraphic;
}  // namespace lumora

namespace lumora::ui {
class TStatusBar;
}

namespace lumora::platform {
class TMessageBoxes;
}

namespace lumora {
class TPGSaveDialog;
}

namespace lumora::editor {

class TfrmAcquire : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrmAcquire(const ui::TToolInputs& inputs);  // hidden, geometry from settings
  ~TfrmAcquire() override;                             // writes AcquireLeft/Top/Width/Height
  void Present(const ui::TToolInputs& inputs);         // shows with whatever image it holds
  // "Edit with Lumora...": zoom 1, load the file, Save As name = path, Undo off, show.
  // False when the file cannot be loaded (the caller says "Can not edit " + path); the
  // picture held before stays. With unsaved changes it asks first; "No" shows the editor
  // with its picture and returns true (nothing to report).
  bool EditFile(const QString& path);
  // Asks "Discard the changes to NAME?" when the picture changed since it was loaded or
  // saved; true when nothing is unsaved or the user agreed (the main window calls it
  // before quitting).
  bool ConfirmDiscard();
  TPGImage& Viewer();

  // The main window shows help topics (370: acquiring, 380: editing) through this.
  std::function<void(int topic)> OnHelpTopic;

  // ---- For the main window's wiring and the tests ----
  QAction* Command(const QString& name) const;  // by object name
  ui::TStatusBar& StatusBar() const { return *sb_; }
  QString SaveFileName() const { return saveName_; }
  bool Modified() const { return modified_; }
  int ZoomTenths() const { return zoomTenths_; }
  // A click with the zoom tool at a picture-box point.
  void ZoomClick(QPoint boxPoint, bool rightButton);
  // Loads a dropped file as a drop does (no question asked about unsaved changes here).
  void DropFile(const QString& path);

  // ---- Commands ----
  void New1Click();
  void Open1Click();
  void SaveAs1Click();
  void SaveOptions1Click();
  void ExportasGif89a1Click();
  void Print1Click();
  void Quit1Click();
  void Undo1Click();
  void N180Degrees1Click();
  void N90DegreesCW1Click();
  void N90DegreesCCW1Click();
  void Arbitrary1Click();
  void FlipHorizontal1Click();
  void FlipVertical1Click();
  void Crop1Click();
  void DropShadow1Click();
  void WhiteDS1Click();
  void Gradient1Click();
  void Bevel1Click();
  void ChangeColorResolution1Click();
  void Resize1Click();
  void RadialAdjustment1Click();
  void RedEyeReduction1Click();
  void GaussianBlur1Click();
  void Fisheye1Click(int tag);    // 1 Fisheye, 2 Swirl, 3 Emboss
  void SprayPaint1Click(int tag);  // 1 Spray Paint, 2 B/W Noise, 3 Color Noise, 4 Mosaic
  void PencilDraw1Click();
  void Posterize1Click();
  void Antique1Click();
  void FilterCommand(const char* filterName, const QString& undoName);
  void tbScreenCaptureClick();
  void tbAutoSizeClick();
  void tbTileClick();
  void tbPointerClick();
  void tbZoomClick();
  void tbSelectorClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  QAction* AddCommand(QMenu* menu, const char* name, const QString& text, std::function<void()> handler,
                      const QKeySequence& key = {});
  void PixelGraphicChange();
  void ProgressStart();
  void ProgressStep(int step, int max);
  void ProgressEnd();
  platform::TMessageBoxes& Messages() const;
  void Show(const QString& text);
  // Runs a change of the picture under the hourglass: the picture before it becomes the
  // undo copy only when `work` succeeds (returns true). An error restores the picture
  // and is shown.
  void Change(const QString& undoName, const std::function<bool()>& work);
  // The viewer takes `result` as the outcome of the named command.
  void ChangeTo(const QString& undoName, const std::function<std::unique_ptr<TPixelGraphic>()>& make);
  void StoreUndo(const QString& name, std::unique_ptr<TPixelGraphic> copy);
  void ClearUndo();
  void Rotate(double angle);
  // Loads into a new picture and hands it to the viewer only when it was read, so a
  // file that fails keeps the picture shown. The reason goes to `error`.
  bool LoadFile(const QString& path, QString* error = nullptr);
  QString PictureName() const;

  ui::TToolInputs inputs_;
  TPGImage* viewer_ = nullptr;
  ui::TStatusBar* sb_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QMenu* imageMenu_ = nullptr;
  QMenu* filtersMenu_ = nullptr;
  QAction* undo_ = nullptr;
  QAction* autoSize_ = nullptr;
  QAction* tile_ = nullptr;
  QAction* pointer_ = nullptr;
  QAction* zoom_ = nullptr;
  QAction* selector_ = nullptr;
  std::unique_ptr<TPixelGraphic> undoCopy_;
  QString saveName_;
  QString pictureFile_;  // where the picture came from or was saved to, "" for none
  bool modified_ = false;
  int zoomTenths_ = 10;
  qint64 progressTime_ = 0;
  QSize shownSize_;  // the picture's size at the last change
};

}  // namespace lumora::editor
