#pragma once
// TfrmAcquire, "Lumora Image Editor": one picture in a viewer, with commands that open,
// capture, turn, filter, decorate and save it, with undo and redo of many steps. Made hidden on
// first use and kept for the run; the position and size live in the settings store.
// Menu items and tool buttons are QActions named after their commands ("Crop1",
// "tbZoom"), made from the table in editor_command_table.cpp; the handlers are in
// editor_commands.cpp.
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "imaging/processing/undo_history.h"
#include "ui/tool_window.h"

class QAction;
class QActionGroup;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace lumora {
class TBorderDialog;
class TEffectDialog;
class TFilterDialog;
class TGaussianBlurDialog;
class TJobControl;
class TPGImage;
class TPictureJob;
class TPixelGraphic;
}  // namespace lumora

namespace lumora::ui {
class TStatusBar;
template <class W>
struct TCommand;
}  // namespace lumora::ui

namespace lumora::platform {
class TMessageBoxes;
}

namespace lumora {
class TPGSaveDialog;
}

namespace lumora::editor {

class TfrmColorRez;

class TfrmAcquire : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrmAcquire(const ui::TToolInputs& inputs);  // hidden, geometry from settings
  ~TfrmAcquire() override;                             // writes AcquireLeft/Top/Width/Height
  void Present(const ui::TToolInputs& inputs);         // shows with whatever image it holds
  // "Edit with Lumora...": zoom 1, the file read on the worker, then Save As name = path,
  // Undo off, shown. A file that takes a while shows the editor at once with the gauge and
  // Stop, so nothing waits for it. `edited(false)` when the file cannot be loaded (the
  // caller says "Can not edit " + path): the picture held before stays, and an editor that
  // was hidden hides again. With unsaved changes it asks first; "No" shows the editor with
  // its picture and gives `edited(true)` (nothing to report). A Stop gives nothing.
  using TEdited = std::function<void(bool edited)>;
  void EditFile(const QString& path, TEdited edited);
  // Asks "Discard the changes to NAME?" when the picture changed since it was loaded or
  // saved, or a command is still at work on it; true when nothing is unsaved or the user
  // agreed (the main window calls it before quitting).
  bool ConfirmDiscard();
  TPGImage& Viewer();

  // ---- For the main window's wiring and the tests ----
  QAction* Command(const QString& name) const;  // by object name
  ui::TStatusBar& StatusBar() const { return *sb_; }
  QString SaveFileName() const { return saveName_; }
  bool Modified() const { return modified_; }
  // The pictures before each step and the steps undone (tests set a small bound).
  TUndoHistory& UndoHistory() { return history_; }
  // A click with the zoom tool at a picture-box point.
  void ZoomClick(QPoint boxPoint, bool rightButton);
  // Ctrl + wheel, "+", "-", "1" and "0" in the viewer: the picture at `zoom` with the point
  // under `viewportPoint` kept there, whatever the tool; zoom 0 fits it (Auto Size).
  void ZoomAround(double zoom, QPoint viewportPoint);
  // Loads a dropped file on the worker as a drop does (no question asked about unsaved
  // changes here); one that cannot be loaded gives "Can't edit " + path.
  void DropFile(const QString& path);
  // A command's work runs on a worker: the window repaints, the commands that would change
  // the picture are off, the gauge shows the progress.
  bool Working() const { return job_ != nullptr || capturePending_; }
  // Stop (Escape while working): the work is abandoned and the picture stays as it was.
  void StopWork();
  // Handles events until the running work has been taken in; for tests and demos.
  void WaitForWork();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ---- Commands, run from the command table ----
  void New1Click();
  void Open1Click();
  void Save1Click();  // over the file the picture came from, in its format
  void SaveAs1Click();
  // Writes the picture to `path` on the worker; once written it is the picture's file.
  void SaveTo(const QString& path);
  void SaveOptions1Click();
  void ExportasGif89a1Click();
  // Asks for the GIF file and writes the picture of 256 colours or fewer to it.
  void SaveGif(const TPixelGraphic& bitmap);
  void Print1Click();
  void Select1Click();   // editor_scan.cpp
  void Acquire1Click();  // editor_scan.cpp
  void Quit1Click();
  void Undo1Click();
  void Redo1Click();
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
  // 1 Spray Paint, 2 B/W Noise, 3 Color Noise, 4 Mosaic, 5 Fisheye, 6 Swirl
  void SprayPaint1Click(int tag);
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

  // The menus, tool bar and keys from the command table (editor_command_table.cpp).
  static std::span<const ui::TCommand<TfrmAcquire>> Commands();
  void BuildCommands();
  // The help window on a topic, through the browser link (the main window's help).
  void ShowHelp(int topic);
  void PixelGraphicChange();
  void ShowViewState();  // the zoom and the selection in the status bar
  void ProgressStart();
  void ProgressStep(int step, int max);
  void ProgressEnd();
  platform::TMessageBoxes& Messages() const;
  void Show(const QString& text);
  // ---- Changing the picture ----
  // A command's work, run on the worker: `shown` is the picture on screen, read only (it
  // becomes the undo copy); the result is the new picture, null for "nothing changed".
  // Pictures the work writes report their progress through `control`.
  using TMake = std::function<std::unique_ptr<TPixelGraphic>(const TPixelGraphic& shown, TJobControl& control)>;
  // Work that edits a copy of the shown picture in place (reading `shown` where it needs
  // a separate source).
  using TEdit = std::function<void(TPixelGraphic& copy, const TPixelGraphic& shown)>;
  // What is done on this thread with the picture a work has made (never with the picture
  // of a stopped or failed work).
  using TTake = std::function<void(std::unique_ptr<TPixelGraphic> result)>;
  // Starts the work; when it is done the viewer shows the result and the picture before
  // becomes the undo copy. An error or Stop leaves the picture as it was (an error is
  // shown) and stores no undo copy.
  void Change(const QString& undoName, TMake make);
  // Work that reads the shown picture and leaves it as it is: its result goes to `take`.
  // `changesPicture`: the running work counts as an unsaved change (ConfirmDiscard).
  // `done` follows work that ended without an error or a Stop, whatever it made.
  void Work(TMake make, TTake take, bool changesPicture, std::function<void()> done = {});
  void ChangeCopy(const QString& undoName, TEdit edit);
  // What follows work that raised an error (its text) or was stopped (""), in place of the
  // error message.
  using TFailed = std::function<void(const QString& error)>;
  // Runs `work` on the worker with the gauge and Stop; Work and the loads use it.
  void StartJob(std::function<std::unique_ptr<TPixelGraphic>(TJobControl&)> work, TTake take, bool changesPicture,
                std::function<void()> done = {}, TFailed failed = {});
  // Reads `path` on the worker into a new picture (its metadata kept, upright as the
  // preferences say); once read it is shown as the file's picture, with nothing unsaved.
  // A file that cannot be read leaves the shown picture; `failed` gets the reason, or the
  // error is shown when it is empty.
  void LoadOnWorker(const QString& path, std::function<void()> loaded, TFailed failed = {});
  // A result made on this thread (by a dialog) replaces the picture at once.
  void ChangeTo(const QString& undoName, std::unique_ptr<TPixelGraphic> result);
  void PollWork();
  void FinishWork();
  // Enables the commands for the state: a picture or none, work running, an undo copy.
  void UpdateCommands();
  void EscapeKey();
  void CaptureScreen();
  void StoreUndo(const QString& name, std::unique_ptr<TPixelGraphic> copy);
  void ClearUndo();
  void ShowUndoState();  // the Undo and Redo captions and whether they can be chosen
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
  QAction* redo_ = nullptr;
  QAction* autoSize_ = nullptr;
  QAction* tile_ = nullptr;
  QAction* pointer_ = nullptr;
  QAction* zoom_ = nullptr;
  QAction* selector_ = nullptr;
  QToolButton* stop_ = nullptr;
  QTimer* workPoll_ = nullptr;
  std::unique_ptr<TPictureJob> job_;
  TTake jobTake_;
  std::function<void()> jobDone_;
  TFailed jobFailed_;
  bool jobChangesPicture_ = false;
  bool capturePending_ = false;  // a screen capture waits for the screen to repaint
  // One dialog of each kind for the editor's life (children of the window): each shows
  // the values of its last OK again.
  std::map<std::string, TFilterDialog*> filterDialogs_;  // by filter name
  std::map<int, TEffectDialog*> effectDialogs_;          // by menu tag
  TGaussianBlurDialog* gaussianDialog_ = nullptr;
  TBorderDialog* borderDialog_ = nullptr;
  TfrmColorRez* colorRezDialog_ = nullptr;
  TUndoHistory history_;
  QString saveName_;
  QString pictureFile_;  // where the picture came from or was saved to, "" for none
  bool modified_ = false;
  qint64 progressTime_ = 0;
  QSize shownSize_;  // the picture's size at the last change
};

}  // namespace lumora::editor
