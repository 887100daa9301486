/*
 * Runs the picture editor: one picture in a TPGImage viewer, with a status bar, and menus and a
 * tool bar built from the command table. Loads and edits run as a TPictureJob on a worker.
 * StartJob stores the job's take, done and failed callbacks, then gives the job kQuickWorkMs to
 * finish; a slower job gets the gauge and Stop and is polled every 50 ms until FinishWork hands
 * its result to take. Changes push the picture they replace onto history_ for undo, and modified_
 * tracks unsaved changes. Only one job runs at a time, since Work and the loads refuse while
 * Working().
 */
#include "editor/editor_window.h"

#include <QAction>
#include <QActionGroup>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <utility>

#include "editor/editor_rules.h"
#include "editor/editor_scan.h"
#include "editor/editor_texts.h"
#include "editor/save_options_rules.h"
#include "editor/tool_pictures.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/picture_job.h"
#include "imaging/processing/upright_load.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/preferences.h"
#include "platform/settings.h"
#include "platform/wait_cursor.h"
#include "platform/window_bounds.h"
#include "printing/preview_form.h"
#include "ui/command_table.h"
#include "ui/file_list_view.h"
#include "ui/status_bar.h"

namespace lumora::editor {
namespace {

// One of the window's four geometry values: its settings key and the value used when the store has
// none.
struct TGeometrySetting {
  const char* Name;
  int Default;
};
// The order is left, top, width, height; the constructor's g[] and the destructor's values[] index
// it the same way.
constexpr TGeometrySetting kGeometry[4] = {
    {"AcquireLeft", 50}, {"AcquireTop", 50}, {"AcquireWidth", 600}, {"AcquireHeight", 400}};

// Uses the inputs' own store when one is given, otherwise the program-wide store. Present keeps
// the first store, so the destructor writes where the constructor read.
platform::TSettingsStore& StoreOf(const ui::TToolInputs& inputs) {
  return inputs.Settings ? *inputs.Settings : platform::SettingsStore();
}

// The one local file a drop carries, or "" when it carries none or several.
QString SingleDroppedFile(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
  return urls.first().toLocalFile();
}

}  // namespace

// A tool window of the program: it stays above its owner without blocking it.
TfrmAcquire::TfrmAcquire(const ui::TToolInputs& inputs)
    : QMainWindow(inputs.Owner, Qt::Tool | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint), inputs_(inputs) {
  setObjectName(QStringLiteral("frmAcquire"));
  setWindowTitle(texts::kEditorTitle);
  // The viewer, the status bar and the poll timer are children of the window, so Qt deletes them
  // with it.
  viewer_ = new TPGImage(this);
  viewer_->setObjectName(QStringLiteral("PGImage1"));
  viewer_->SetZoomFactor(1.0);
  viewer_->SetPicBoxColor(palette().color(QPalette::Button));
  setCentralWidget(viewer_);
  // Size, gauge, Stop, zoom and selection.
  sb_ = new ui::TStatusBar({{120, Qt::AlignLeft | Qt::AlignVCenter},
                            {150, Qt::AlignCenter},
                            {70, Qt::AlignCenter},
                            {60, Qt::AlignCenter},
                            {200, Qt::AlignLeft | Qt::AlignVCenter}},
                           this);
  sb_->setObjectName(QStringLiteral("SB1"));
  setStatusBar(sb_);
  // It has no parent until SetPanelWidget puts it in panel 2; UpdateCommands shows it only while a
  // job exists.
  stop_ = new QToolButton;
  stop_->setObjectName(QStringLiteral("btnStop"));
  stop_->setText(texts::kStop);
  stop_->setToolTip(texts::kStopHint);
  connect(stop_, &QToolButton::clicked, this, &TfrmAcquire::StopWork);
  sb_->SetPanelWidget(2, stop_);
  stop_->hide();
  workPoll_ = new QTimer(this);
  workPoll_->setInterval(50);
  connect(workPoll_, &QTimer::timeout, this, &TfrmAcquire::PollWork);
  // Sets undo_, zoom_, tile_ and the other command pointers. The viewer callbacks below and the
  // PixelGraphicChange at the end of the constructor dereference them, so this must run first.
  BuildCommands();

  viewer_->OnPixelGraphicChange = [this](TPGImage&) { PixelGraphicChange(); };
  viewer_->OnPixelGraphicProgressStart = [this](TPixelGraphic&) { ProgressStart(); };
  // The picture's own progress events drive the same gauge that PollWork drives from the job's
  // percentage.
  viewer_->OnPixelGraphicProgress = [this](TPixelGraphic&, int step, int max, bool&) { ProgressStep(step, max); };
  viewer_->OnPixelGraphicProgressEnd = [this](TPixelGraphic&) { ProgressEnd(); };
  viewer_->PicBoxOnMouseDown = [this](TPGImage&, QMouseEvent& e, QPoint box) {
    if (zoom_->isChecked()) ZoomClick(box, e.button() == Qt::RightButton);
  };
  viewer_->PicBoxOnSetCursor = [this](TPGImage&, QCursor& cursor) {
    if (zoom_->isChecked()) cursor = printing::ZoomCursor();
  };
  // A selection dragged past the picture's edge holds only what is inside.
  viewer_->OnSelectionChange = [this](TPGImage& viewer) {
    ShowViewState();
    if (!viewer.Selection() || viewer.IsEmpty()) return;
    // ClippedSelection gives nothing when the bounds need no cut, and then the selection is left
    // as it is.
    if (const auto inside = ClippedSelection(viewer.SelectionBounds(), viewer.ImageWidth(), viewer.ImageHeight()))
      viewer.SetSelectionBounds(inside->Left, inside->Top, inside->Width, inside->Height);
  };
  viewer_->OnZoomFactorChange = [this](TPGImage&) { ShowViewState(); };
  viewer_->SetUserZoom(true);
  viewer_->OnUserZoom = [this](TPGImage&, double zoom, QPoint at) { ZoomAround(zoom, at); };
  // Drag and drop events reach the viewport, not the window, so eventFilter handles them there.
  viewer_->viewport()->setAcceptDrops(true);
  viewer_->viewport()->installEventFilter(this);

  int g[4];
  // Width and height below 100 are raised to 100: a stored width of 40 opens 100 wide. Left and
  // top are passed as read.
  for (int i = 0; i < 4; ++i) {
    const auto text = StoreOf(inputs_).Read(QString::fromLatin1(kGeometry[i].Name));
    g[i] = platform::ParseSettingInt(text.value_or(QString()), kGeometry[i].Default);
  }
  platform::PlaceWindow(*this, QRect(g[0], g[1], std::max(g[2], 100), std::max(g[3], 100)));
  PixelGraphicChange();
}

TfrmAcquire::~TfrmAcquire() {
  job_.reset();  // stops the work and waits for it: it reads the viewer's picture
  // The window's current place and size, so the next construction opens it there.
  const QRect r = geometry();
  const int values[4] = {r.x(), r.y(), r.width(), r.height()};
  for (int i = 0; i < 4; ++i)
    StoreOf(inputs_).Write(QString::fromLatin1(kGeometry[i].Name), QString::number(values[i]));
}

TPGImage& TfrmAcquire::Viewer() { return *viewer_; }

// findChild gives null for an unknown name, which UpdateCommands checks for.
QAction* TfrmAcquire::Command(const QString& name) const { return findChild<QAction*>(name); }

platform::TMessageBoxes& TfrmAcquire::Messages() const {
  // Falls back to the program-wide message boxes when the inputs give none.
  return inputs_.Messages ? *inputs_.Messages : platform::MessageBoxes();
}

void TfrmAcquire::ShowHelp(int topic) {
  // Without a browser link, help does nothing.
  if (inputs_.Browser) inputs_.Browser->ShowHelpTopic(topic);
}

void TfrmAcquire::Show(const QString& text) { Messages().Show(this, platform::TMessageKind::Information, text); }

// Every name looked up below must exist in the command table, because undo_, redo_, pointer_ and
// the others are used without a null check. Checking pointer_ makes the pointer the starting tool.
void TfrmAcquire::BuildCommands() {
  toolBar_ = addToolBar(QStringLiteral("ToolBar1"));
  toolBar_->setObjectName(QStringLiteral("ToolBar1"));
  toolBar_->setMovable(false);
  ui::TCommandPlaces places;
  places.MenuBar = menuBar();
  places.ToolBar = toolBar_;
  places.CustomIcon = [](const QString& name) { return ToolPicture(name); };
  ui::BuildCommands(*this, Commands(), std::move(places));
  undo_ = Command(QStringLiteral("Undo1"));
  redo_ = Command(QStringLiteral("Redo1"));
  imageMenu_ = findChild<QMenu*>(QStringLiteral("Image1"));
  filtersMenu_ = findChild<QMenu*>(QStringLiteral("Filters1"));
  autoSize_ = Command(QStringLiteral("tbAutoSize"));
  tile_ = Command(QStringLiteral("tbTile"));
  pointer_ = Command(QStringLiteral("tbPointer"));
  zoom_ = Command(QStringLiteral("tbZoom"));
  selector_ = Command(QStringLiteral("tbSelector"));
  pointer_->setChecked(true);
}

// ---- Showing, settings, files ----

void TfrmAcquire::Present(const ui::TToolInputs& inputs) {
  // The new inputs replace the old ones except for a missing settings store.
  platform::TSettingsStore* settings = inputs_.Settings;
  inputs_ = inputs;
  if (!inputs_.Settings) inputs_.Settings = settings;  // the geometry goes where it came from
  show();
  raise();
  activateWindow();
  viewer_->setFocus();  // its keys: the zoom's "+", "-", "1" and "0", the arrows
}

void TfrmAcquire::showEvent(QShowEvent* event) {
  ResetJpegQualityForEditor();
  // The size panel is refreshed on each show.
  if (!viewer_->IsEmpty()) sb_->SetPanelText(0, SizeText(viewer_->ImageWidth(), viewer_->ImageHeight()));
  QMainWindow::showEvent(event);
}

// Loads on this thread under a wait cursor. A thrown error becomes the text in `error` and false.
// An empty picture gives false and leaves `error` untouched. Unlike LoadOnWorker, it does not set
// saveName_.
bool TfrmAcquire::LoadFile(const QString& path, QString* error) {
  auto image = std::make_unique<TPixelGraphic>();
  image->ReadWarningAction = viewer_->ReadWarningAction();
  image->SetFillColor(viewer_->BackGroundColor());
  try {
    platform::WaitCursor wait;
    LoadPicture(*image, path.toStdString(), {.Upright = platform::ShowPicturesUpright(), .KeepMetadata = true});
  } catch (const std::exception& e) {
    if (error) *error = QString::fromStdString(e.what());
    return false;
  }
  if (image->GetEmpty()) return false;
  viewer_->TakePixelGraphic(std::move(image));
  pictureFile_ = path;
  modified_ = false;
  history_.ForgetSaved();  // the copies are not what the file holds
  return true;
}

void TfrmAcquire::EditFile(const QString& path, TEdited edited) {
  // Answering "No" keeps the picture, and the caller is told there is nothing to report.
  if (!ConfirmDiscard()) {
    show();
    raise();
    edited(true);
    return;
  }
  if (job_) {  // the new file replaces whatever the work would have made
    // Wait lets FinishWork take the finished job, run its callbacks and clear them before
    // LoadOnWorker stores new ones.
    job_->Stop();
    job_->Wait();
    FinishWork();
  }
  // Clears a pending capture so that Working() follows only the new load.
  capturePending_ = false;
  viewer_->SetZoomFactor(1.0);
  // Read before the load, because a slow load shows the window below and a failed load must know
  // whether to hide it again.
  const bool wasHidden = isHidden();
  LoadOnWorker(
      path,
      [this, edited] {
        ClearUndo();
        show();
        raise();
        activateWindow();
        viewer_->setFocus();
        edited(true);
      },
      [this, edited, wasHidden](const QString& error) {
        if (error.isEmpty()) return;  // stopped: the user saw it and said so
        if (wasHidden) hide();
        edited(false);
      });
  // A big file: the editor shows how far it has got and can be stopped.
  if (Working()) {
    // Working() is still true only when the load outlasted kQuickWorkMs; a quick load has already
    // run its callback and shown the window.
    show();
    raise();
  }
}

// The file-name part of the picture's file, or kUntitled when there is none.
QString TfrmAcquire::PictureName() const {
  const QString name = QFileInfo(pictureFile_).fileName();
  return name.isEmpty() ? texts::kUntitled : name;
}

// Needs no question when nothing is modified and no picture-changing job runs, or when the viewer
// is empty. A running load has changesPicture false, so it does not count.
bool TfrmAcquire::ConfirmDiscard() {
  // A command still at work is a change too.
  if ((!modified_ && !(job_ && jobChangesPicture_)) || viewer_->IsEmpty()) return true;
  return Messages().AskYesNo(this, texts::kDiscardChanges.arg(PictureName()));
}

// Refuses while working. An unknown extension, or any load error, is reported as kCantEdit with
// the path. A Stop gives an empty error and says nothing.
void TfrmAcquire::DropFile(const QString& path) {
  if (Working()) return;
  const auto refuse = [this, path] { Show(texts::kCantEdit + path); };
  if (!EditableExtension(path)) {
    refuse();
    return;
  }
  LoadOnWorker(path, {}, [refuse](const QString& error) {
    if (!error.isEmpty()) refuse();
  });
}

// The warning action, fill colour and upright preference are captured on this thread, so the
// worker reads copies rather than the viewer or the preferences.
void TfrmAcquire::LoadOnWorker(const QString& path, std::function<void()> loaded, TFailed failed) {
  StartJob(
      [path, warnings = viewer_->ReadWarningAction(), fill = viewer_->BackGroundColor(),
       upright = platform::ShowPicturesUpright()](TJobControl& control) {
        auto image = std::make_unique<TPixelGraphic>();
        image->ReadWarningAction = warnings;
        image->SetFillColor(fill);
        // The new picture reports its load progress through control.
        control.Watch(*image);
        LoadPicture(*image, path.toStdString(), {.Upright = upright, .KeepMetadata = true});
        // An empty result becomes an error, so `failed` or the error box gets kCantEdit with the
        // path.
        if (image->GetEmpty()) throw std::runtime_error((texts::kCantEdit + path).toStdString());
        return image;
      },
      [this, path](std::unique_ptr<TPixelGraphic> image) {
        // Runs on this thread from FinishWork, so touching the viewer here is done on the window's
        // thread.
        viewer_->TakePixelGraphic(std::move(image));
        pictureFile_ = path;
        saveName_ = path;
        modified_ = false;
        history_.ForgetSaved();  // the copies are not what the file holds
        ShowUndoState();
      },
      false, std::move(loaded), std::move(failed));
}

bool TfrmAcquire::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewer_->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      // A QDragEnterEvent is a QDragMoveEvent, so one cast serves both types.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      // While working, the drag is not accepted, so the cursor shows that no drop is possible.
      if (drag->mimeData()->hasUrls() && !Working()) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = SingleDroppedFile(*drop->mimeData());
      // A drop during work is ignored but still consumed, so the base class never sees it.
      if (Working()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      // Several files or a non-local URL give "" and load nothing. DropFile asks nothing about
      // unsaved changes, so the question is asked here.
      if (!path.isEmpty() && ConfirmDiscard()) DropFile(path);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- Picture state ----

void TfrmAcquire::PixelGraphicChange() {
  const bool has = !viewer_->IsEmpty();
  sb_->SetPanelText(0, has ? SizeText(viewer_->ImageWidth(), viewer_->ImageHeight()) : QString());
  UpdateCommands();
  // A changed or new picture turns tiling off and unchecks its button.
  if (has && tile_) {
    viewer_->SetTiling(tNone);
    tile_->setChecked(false);
  }
  // A selection marks pixels of the picture it was drawn on: a picture of another size
  // (turned, resized, framed, loaded) does not keep it.
  const QSize size(viewer_->ImageWidth(), viewer_->ImageHeight());
  // Turning an 800×600 picture to 600×800 clears the selection; a flip keeps the size, so it keeps
  // the selection.
  if (size != shownSize_) viewer_->SetSelection(false);
  shownSize_ = size;
  ShowViewState();
}

void TfrmAcquire::ShowViewState() {
  const bool has = !viewer_->IsEmpty();
  sb_->SetPanelText(3, has ? ZoomText(viewer_->EffectiveScale()) : QString());
  // A selection dragged up or to the left has a negative size until it is cut to the picture.
  const TSelectionBounds s = viewer_->SelectionBounds();
  // A drag from (100,80) with width −30 and height −20 shows as 30×20 at (70,60).
  const int left = std::min(s.Left, s.Left + s.Width), top = std::min(s.Top, s.Top + s.Height);
  sb_->SetPanelText(4, has && viewer_->Selection() && s.Width != 0 && s.Height != 0
                           ? SelectionText(left, top, std::abs(s.Width), std::abs(s.Height))
                           : QString());
}

void TfrmAcquire::UpdateCommands() {
  if (!filtersMenu_) return;  // still building the menus
  const bool has = !viewer_->IsEmpty(), idle = !Working();
  imageMenu_->menuAction()->setEnabled(has && idle);
  filtersMenu_->menuAction()->setEnabled(has && idle);
  // The items too, so their keys do nothing without a picture or while working.
  std::function<void(QMenu*)> enable = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      a->setEnabled(has && idle);
      if (a->menu()) enable(a->menu());
    }
  };
  enable(imageMenu_);
  enable(filtersMenu_);
  // Undo and Redo stay off while a job runs, as well as when history_ has nothing to give.
  undo_->setEnabled(idle && history_.CanUndo());
  redo_->setEnabled(idle && history_.CanRedo());
  // What would replace the picture, or read it while the work may still replace it.
  for (const char* name : {"New1", "Open1", "Save1", "SaveAs1", "ExportasGif89a1", "Print1", "tbRotateLeft",
                           "tbRotateRight", "tbRedEye", "tbScreenCapture"})
    if (QAction* a = Command(QString::fromLatin1(name))) a->setEnabled(idle);
  // These two also need a scanner present.
  for (const char* name : {"Select1", "Acquire1"})
    if (QAction* a = Command(QString::fromLatin1(name))) a->setEnabled(idle && ScannerPresent());
  // Shows Stop only for a job; a pending capture alone does not show it.
  stop_->setVisible(job_ != nullptr);
}

void TfrmAcquire::StoreUndo(const QString& name, std::unique_ptr<TPixelGraphic> copy) {
  // The last argument says whether the picture being replaced was unmodified, that is, the saved
  // one.
  history_.Push(name.toStdString(), std::move(copy), !modified_);
  modified_ = true;
  ShowUndoState();
}

void TfrmAcquire::ClearUndo() {
  history_.Clear();
  ShowUndoState();
}

void TfrmAcquire::ShowUndoState() {
  undo_->setText(UndoCaption(QString::fromStdString(history_.UndoName())));
  redo_->setText(RedoCaption(QString::fromStdString(history_.RedoName())));
  UpdateCommands();
}

// Back to the picture as it was opened or saved: nothing is unsaved.
void TfrmAcquire::Undo1Click() {
  if (!history_.CanUndo() || Working()) return;
  // Swaps the stored copy with the shown picture; the copy handed back becomes the redo step. A
  // true result means the picture now shown is the saved one, so modified_ turns false.
  modified_ =
      !history_.Undo([this](auto picture) { return viewer_->ExchangePixelGraphic(std::move(picture)); }, !modified_);
  ShowUndoState();
}

void TfrmAcquire::Redo1Click() {
  if (!history_.CanRedo() || Working()) return;
  modified_ =
      !history_.Redo([this](auto picture) { return viewer_->ExchangePixelGraphic(std::move(picture)); }, !modified_);
  ShowUndoState();
}

namespace {

// A changed picture is saved with the file's metadata; its EXIF thumbnail shows it no more.
void KeepFileMetadata(TPixelGraphic& result, const TPixelGraphic* shown) {
  // With no shown picture there is no metadata to carry over.
  if (!shown) return;
  result.Metadata = shown->Metadata;
  result.Metadata.PixelsChanged = true;
}

}  // namespace

// Runs as picture-changing work. On this thread, the result takes the shown picture's metadata,
// replaces it in the viewer, and the replaced picture becomes the undo step.
void TfrmAcquire::Change(const QString& undoName, TMake make) {
  Work(
      std::move(make),
      [this, undoName](std::unique_ptr<TPixelGraphic> result) {
        KeepFileMetadata(*result, viewer_->PeekPixelGraphic());
        StoreUndo(undoName, viewer_->ExchangePixelGraphic(std::move(result)));
      },
      true);
}

void TfrmAcquire::Work(TMake make, TTake take, bool changesPicture, std::function<void()> done) {
  const TPixelGraphic* shown = viewer_->PeekPixelGraphic();
  // Without a picture or while working, it returns and runs none of the callbacks.
  if (!shown || Working()) return;
  // Nothing changes the shown picture while the worker reads it: every command that
  // would is off until the work is taken in.
  StartJob([shown, make = std::move(make)](TJobControl& control) { return make(*shown, control); }, std::move(take),
           changesPicture, std::move(done));
}

// The callbacks are stored before the job starts, because FinishWork may run them at once when the
// job finishes within kQuickWorkMs.
void TfrmAcquire::StartJob(TPictureJob::TWork work, TTake take, bool changesPicture, std::function<void()> done,
                           TFailed failed) {
  jobTake_ = std::move(take);
  jobDone_ = std::move(done);
  jobFailed_ = std::move(failed);
  jobChangesPicture_ = changesPicture;
  job_ = std::make_unique<TPictureJob>(std::move(work));
  // Most edits of a screen-sized picture are done before anyone would notice a wait:
  // they are taken at once, without the gauge and with the commands left on.
  if (job_->WaitFor(kQuickWorkMs)) {
    FinishWork();
    return;
  }
  // A slow job shows the gauge, turns the commands off through Working(), and is polled until it
  // ends.
  ProgressStart();
  UpdateCommands();
  workPoll_->start();
}

// Copies the shown picture, watches the copy for progress, applies `edit` to it and returns it as
// the result.
void TfrmAcquire::ChangeCopy(const QString& undoName, TEdit edit) {
  Change(undoName, [edit = std::move(edit)](const TPixelGraphic& shown, TJobControl& control) {
    auto copy = std::make_unique<TPixelGraphic>();
    copy->Assign(&shown);
    control.Watch(*copy);
    edit(*copy, shown);
    return copy;
  });
}

// Ignores a null or empty result and any call while working. The result is swapped in at once with
// an undo step and no job.
void TfrmAcquire::ChangeTo(const QString& undoName, std::unique_ptr<TPixelGraphic> result) {
  if (!result || result->GetEmpty() || Working()) return;
  KeepFileMetadata(*result, viewer_->PeekPixelGraphic());
  StoreUndo(undoName, viewer_->ExchangePixelGraphic(std::move(result)));
}

// Stops polling once no job remains, finishes a job that is done, and otherwise moves the gauge by
// the job's percentage out of 100.
void TfrmAcquire::PollWork() {
  if (!job_) {
    workPoll_->stop();
    return;
  }
  if (job_->Finished()) {
    FinishWork();
    return;
  }
  ProgressStep(job_->Percent(), 100);
}

// The job is reset and the callbacks are moved out before any of them runs. Working() is then
// false, and a callback that starts a new job (a load from `loaded`) keeps the new callbacks.
void TfrmAcquire::FinishWork() {
  workPoll_->stop();
  TPictureJob::TOutcome outcome = job_->Take();
  job_.reset();
  const TTake take = std::exchange(jobTake_, {});
  const std::function<void()> done = std::exchange(jobDone_, {});
  const TFailed failed = std::exchange(jobFailed_, {});
  ProgressEnd();
  UpdateCommands();
  // An empty picture (a size of nothing) is no result: it never replaces the edited one.
  if (outcome.Result && !outcome.Result->GetEmpty()) take(std::move(outcome.Result));
  const QString error = QString::fromStdString(outcome.Error);
  // done runs only after an error-free, unstopped job. Otherwise `failed` gets the error text, or
  // "" for a Stop; without `failed` only a non-empty error is shown.
  if (outcome.Error.empty() && !outcome.Stopped) {
    if (done) done();
  } else if (failed) {
    failed(error);
  } else if (!error.isEmpty()) {
    Messages().Show(this, platform::TMessageKind::Error, error);
  }
}

void TfrmAcquire::StopWork() {
  // Only asks the job to stop; the outcome is handled later by PollWork or FinishWork like any
  // other.
  if (job_) job_->Stop();
}

void TfrmAcquire::WaitForWork() {
  // Also waits out a pending capture, which only event processing can clear; between checks it
  // sleeps 5 ms.
  while (Working()) {
    QCoreApplication::processEvents();
    if (job_ && job_->Finished()) FinishWork();
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TfrmAcquire::EscapeKey() {
  // Escape stops running work first; only when idle does it drop the selection.
  if (job_) StopWork();
  else viewer_->SetSelection(false);
}

// ---- Progress gauge ----

void TfrmAcquire::ProgressStart() {
  // Puts panel 1's gauge at 0 and starts the clock that GaugeUpdate measures from.
  sb_->ShowGauge(1, 0);
  progressTime_ = QDateTime::currentMSecsSinceEpoch();
}

void TfrmAcquire::ProgressStep(int step, int max) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // GaugeUpdate gives no position when the gauge need not move yet, and then progressTime_ is
  // kept.
  const auto position = GaugeUpdate(progressTime_, now, step, max);
  if (!position) return;
  progressTime_ = now;
  sb_->ShowGauge(1, *position);
}

void TfrmAcquire::ProgressEnd() {
  if (sb_->GaugeVisible()) sb_->HideGauge();
}

// ---- Tool modes ----

void TfrmAcquire::tbPointerClick() {
  // Switching to the pointer also resets the viewport cursor that the zoom tool set.
  viewer_->SetSelection(false);
  viewer_->SetActionMode(amMoveImage);
  viewer_->viewport()->unsetCursor();
}

void TfrmAcquire::tbSelectorClick() {
  if (selector_->isChecked()) {
    viewer_->SetActionMode(amCreateSelection);
  } else {
    viewer_->SetSelection(false);
    viewer_->SetActionMode(amMoveImage);
  }
}

void TfrmAcquire::tbZoomClick() {
  viewer_->SetSelection(false);
  if (zoom_->isChecked()) {
    // The scroll positions are restored after SetStretch, so the view stays on the same part of
    // the picture.
    const int h = viewer_->horizontalScrollBar()->value(), v = viewer_->verticalScrollBar()->value();
    autoSize_->setChecked(false);
    viewer_->SetActionMode(amNone);
    viewer_->SetStretch(sZoomKAR);
    viewer_->horizontalScrollBar()->setValue(h);
    viewer_->verticalScrollBar()->setValue(v);
  } else {
    viewer_->SetActionMode(amMoveImage);
    // Leaving the zoom tool applies whatever Auto Size is set to.
    tbAutoSizeClick();
  }
}

void TfrmAcquire::tbAutoSizeClick() {
  if (autoSize_->isChecked()) {
    viewer_->SetStretch(sAlwaysKAR);
    pointer_->setChecked(true);
    viewer_->SetActionMode(amMoveImage);
  } else {
    viewer_->SetStretch(sNeverKAR);
  }
}

void TfrmAcquire::tbTileClick() { viewer_->SetTiling(tile_->isChecked() ? tRepeat : tNone); }

void TfrmAcquire::ZoomClick(QPoint boxPoint, bool rightButton) {
  const double zoom = viewer_->ZoomFactor();
  // Turns the box point into picture pixels: at zoom 2, box point (300,100) is pixel (150,50). The
  // new level then scrolls that pixel to the centre.
  const int x = int(std::trunc(boxPoint.x() / zoom)), y = int(std::trunc(boxPoint.y() / zoom));
  const double now = ZoomClickLevel(zoom, rightButton);
  viewer_->SetZoomFactor(now);
  // Sets a scroll bar only when it can scroll.
  if (viewer_->horizontalScrollBar()->maximum() > 0)
    viewer_->horizontalScrollBar()->setValue(RecentredScroll(now, x, viewer_->width()));
  if (viewer_->verticalScrollBar()->maximum() > 0)
    viewer_->verticalScrollBar()->setValue(RecentredScroll(now, y, viewer_->height()));
}

void TfrmAcquire::ZoomAround(double zoom, QPoint viewportPoint) {
  // Zero or less means fitting the picture, done by checking Auto Size and applying it.
  if (zoom <= 0) {
    autoSize_->setChecked(true);
    tbAutoSizeClick();
    return;
  }
  // Auto Size would fit the picture again at the next change: the level asked for holds.
  autoSize_->setChecked(false);
  // The picture pixel under the viewport point is found at the old zoom, then kept under that
  // point at the new one.
  viewer_->ZoomAt(zoom, viewer_->PictureAt(viewportPoint), viewportPoint);
}

}  // namespace lumora::editor
