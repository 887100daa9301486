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
#include <thread>

#include "editor/editor_rules.h"
#include "editor/editor_texts.h"
#include "editor/save_options_rules.h"
#include "editor/tool_pictures.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/picture_job.h"
#include "imaging/processing/upright_load.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/preferences.h"
#include "platform/wait_cursor.h"
#include "platform/settings.h"
#include "platform/window_bounds.h"
#include "printing/preview_form.h"
#include "ui/file_list_view.h"
#include "ui/status_bar.h"

namespace lumora::editor {
namespace {

struct TGeometrySetting {
  const char* Name;
  int Default;
};
constexpr TGeometrySetting kGeometry[4] = {
    {"AcquireLeft", 50}, {"AcquireTop", 50}, {"AcquireWidth", 600}, {"AcquireHeight", 400}};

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
  viewer_ = new TPGImage(this);
  viewer_->setObjectName(QStringLiteral("PGImage1"));
  viewer_->SetZoomFactor(1.0);
  viewer_->SetPicBoxColor(palette().color(QPalette::Button));
  setCentralWidget(viewer_);
  sb_ = new ui::TStatusBar(
      {{120, Qt::AlignLeft | Qt::AlignVCenter}, {150, Qt::AlignCenter}, {70, Qt::AlignCenter}}, this);
  sb_->setObjectName(QStringLiteral("SB1"));
  setStatusBar(sb_);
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
  BuildMenus();
  BuildToolBar();

  viewer_->OnPixelGraphicChange = [this](TPGImage&) { PixelGraphicChange(); };
  viewer_->OnPixelGraphicProgressStart = [this](TPixelGraphic&) { ProgressStart(); };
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
    if (!viewer.Selection() || viewer.IsEmpty()) return;
    if (const auto inside = ClippedSelection(viewer.SelectionBounds(), viewer.ImageWidth(), viewer.ImageHeight()))
      viewer.SetSelectionBounds(inside->Left, inside->Top, inside->Width, inside->Height);
  };
  viewer_->viewport()->setAcceptDrops(true);
  viewer_->viewport()->installEventFilter(this);

  int g[4];
  for (int i = 0; i < 4; ++i) {
    const auto text = StoreOf(inputs_).Read(QString::fromLatin1(kGeometry[i].Name));
    g[i] = platform::ParseSettingInt(text.value_or(QString()), kGeometry[i].Default);
  }
  platform::PlaceWindow(*this, QRect(g[0], g[1], std::max(g[2], 100), std::max(g[3], 100)));
  PixelGraphicChange();
}

TfrmAcquire::~TfrmAcquire() {
  job_.reset();  // stops the work and waits for it: it reads the viewer's picture
  const QRect r = geometry();
  const int values[4] = {r.x(), r.y(), r.width(), r.height()};
  for (int i = 0; i < 4; ++i)
    StoreOf(inputs_).Write(QString::fromLatin1(kGeometry[i].Name), QString::number(values[i]));
}

TPGImage& TfrmAcquire::Viewer() { return *viewer_; }

QAction* TfrmAcquire::Command(const QString& name) const { return findChild<QAction*>(name); }

platform::TMessageBoxes& TfrmAcquire::Messages() const {
  return inputs_.Messages ? *inputs_.Messages : platform::MessageBoxes();
}

void TfrmAcquire::ShowHelp(int topic) {
  if (inputs_.Browser) inputs_.Browser->ShowHelpTopic(topic);
}

void TfrmAcquire::Show(const QString& text) { Messages().Show(this, platform::TMessageKind::Information, text); }

QAction* TfrmAcquire::AddCommand(QMenu* menu, const char* name, const QString& text, std::function<void()> handler,
                                 const QKeySequence& key) {
  auto* action = new QAction(text, this);
  action->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) action->setShortcut(key);
  connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
  if (menu) menu->addAction(action);
  return action;
}

void TfrmAcquire::BuildMenus() {
  QMenu* file = menuBar()->addMenu(texts::kMenuFile);
  AddCommand(file, "New1", QStringLiteral("New"), [this] { New1Click(); })->setVisible(false);
  AddCommand(file, "Open1", QStringLiteral("Open..."), [this] { Open1Click(); }, QKeySequence::Open);
  AddCommand(file, "Save1", QStringLiteral("Save"), [] {})->setVisible(false);
  AddCommand(file, "SaveAs1", QStringLiteral("Save As..."), [this] { SaveAs1Click(); }, QKeySequence(Qt::CTRL | Qt::Key_S));
  AddCommand(file, "SaveOptions1", QStringLiteral("Save Options..."), [this] { SaveOptions1Click(); });
  AddCommand(file, "ExportasGif89a1", QStringLiteral("Export as GIF89a"), [this] { ExportasGif89a1Click(); })
      ->setVisible(false);
  file->addSeparator();
  // No scanner interface on this platform: the items stay disabled.
  AddCommand(file, "Select1", QStringLiteral("Select..."), [] {})->setEnabled(false);
  AddCommand(file, "Acquire1", QStringLiteral("Acquire..."), [] {})->setEnabled(false);
  file->addSeparator();
  AddCommand(file, "Print1", QStringLiteral("Print"), [this] { Print1Click(); }, QKeySequence::Print);
  file->addSeparator();
  AddCommand(file, "Quit1", QStringLiteral("Close"), [this] { Quit1Click(); });

  QMenu* edit = menuBar()->addMenu(texts::kMenuEdit);
  undo_ = AddCommand(edit, "Undo1", UndoCaption({}), [this] { Undo1Click(); }, QKeySequence::Undo);
  undo_->setEnabled(false);

  imageMenu_ = menuBar()->addMenu(texts::kMenuImage);
  QMenu* rotate = imageMenu_->addMenu(texts::kMenuRotate);
  AddCommand(rotate, "N180Degrees1", QStringLiteral("180 Degrees"), [this] { N180Degrees1Click(); });
  AddCommand(rotate, "N90DegreesCW1", QStringLiteral("90 Degrees CW"), [this] { N90DegreesCW1Click(); });
  AddCommand(rotate, "N90DegreesCCW1", QStringLiteral("90 Degrees CCW"), [this] { N90DegreesCCW1Click(); });
  AddCommand(rotate, "Arbitrary1", QStringLiteral("Arbitrary..."), [this] { Arbitrary1Click(); });
  rotate->addSeparator();
  AddCommand(rotate, "FlipHorizontal1", QStringLiteral("Flip Horizontal"), [this] { FlipHorizontal1Click(); });
  AddCommand(rotate, "FlipVertical1", QStringLiteral("Flip Vertical"), [this] { FlipVertical1Click(); });
  AddCommand(imageMenu_, "Crop1", QStringLiteral("Crop"), [this] { Crop1Click(); });
  QMenu* borders = imageMenu_->addMenu(texts::kMenuBorders);
  AddCommand(borders, "DropShadow1", QStringLiteral("Drop Shadow"), [this] { DropShadow1Click(); });
  AddCommand(borders, "WhiteDS1", QStringLiteral("White Border"), [this] { WhiteDS1Click(); });
  AddCommand(borders, "Gradient1", QStringLiteral("Gradient..."), [this] { Gradient1Click(); });
  AddCommand(borders, "Bevel1", QStringLiteral("Bevel"), [this] { Bevel1Click(); });
  AddCommand(imageMenu_, "ChangeColorResolution1", QStringLiteral("Color Resolution..."),
             [this] { ChangeColorResolution1Click(); });
  AddCommand(imageMenu_, "Resize1", QStringLiteral("Resize..."), [this] { Resize1Click(); });
  AddCommand(imageMenu_, "RadialAdjustment1", QStringLiteral("Radial Adjustment (Barrel Distortion)..."),
             [this] { RadialAdjustment1Click(); });

  filtersMenu_ = menuBar()->addMenu(texts::kMenuFilters);
  QMenu* color = filtersMenu_->addMenu(texts::kMenuColor);
  AddCommand(color, "RGB2", QStringLiteral("RGB..."), [this] { FilterCommand("rgb", QStringLiteral("RGB")); });
  AddCommand(color, "CMY2", QStringLiteral("CMY..."), [this] { FilterCommand("cmy", QStringLiteral("CMY")); });
  AddCommand(color, "YCbCr1", QStringLiteral("YCbCr..."), [this] { FilterCommand("ycbcr", QStringLiteral("YCbCr")); });
  AddCommand(color, "HSL2", QStringLiteral("HSL..."), [this] { FilterCommand("hls", QStringLiteral("HSL")); });
  AddCommand(color, "HSV2", QStringLiteral("HSV..."), [this] { FilterCommand("hsv", QStringLiteral("HSV")); });
  AddCommand(filtersMenu_, "BCG1", QStringLiteral("Brightness, Contrast, Gamma..."),
             [this] { FilterCommand("bcg", QStringLiteral("BCG")); });
  AddCommand(filtersMenu_, "RedEyeReduction1", QStringLiteral("Red Eye Reduction..."),
             [this] { RedEyeReduction1Click(); });
  AddCommand(filtersMenu_, "ConvertToGreyscale1", QStringLiteral("Convert To Greyscale..."),
             [this] { FilterCommand("grayscale", texts::kUndoGreyscale); });
  AddCommand(filtersMenu_, "Negative1", QStringLiteral("Negative..."),
             [this] { FilterCommand("negative", QStringLiteral("Negative")); });
  filtersMenu_->addSeparator();
  AddCommand(filtersMenu_, "Sharpen1", QStringLiteral("Sharpen..."),
             [this] { FilterCommand("sharpen", QStringLiteral("Sharpen")); });
  AddCommand(filtersMenu_, "Detail1", QStringLiteral("Detail..."),
             [this] { FilterCommand("detail", QStringLiteral("Detail")); });
  AddCommand(filtersMenu_, "Smooth1", QStringLiteral("Smooth..."),
             [this] { FilterCommand("smooth", QStringLiteral("Smooth")); });
  AddCommand(filtersMenu_, "Blur1", QStringLiteral("Blur..."), [this] { FilterCommand("blur", QStringLiteral("Blur")); });
  AddCommand(filtersMenu_, "Contour1", QStringLiteral("Contour..."),
             [this] { FilterCommand("contour", QStringLiteral("Contour")); });
  AddCommand(filtersMenu_, "GaussianBlur1", QStringLiteral("Gaussian Blur..."), [this] { GaussianBlur1Click(); });
  filtersMenu_->addSeparator();
  AddCommand(filtersMenu_, "Emboss1", QStringLiteral("Emboss"), [this] { Fisheye1Click(3); });
  AddCommand(filtersMenu_, "Fisheye1", QStringLiteral("Fisheye"), [this] { Fisheye1Click(1); });
  AddCommand(filtersMenu_, "Swirl1", QStringLiteral("Swirl"), [this] { Fisheye1Click(2); });
  AddCommand(filtersMenu_, "SprayPaint1", QStringLiteral("Spray Paint"), [this] { SprayPaint1Click(1); });
  AddCommand(filtersMenu_, "BWNoise1", QStringLiteral("B/W Noise"), [this] { SprayPaint1Click(2); });
  AddCommand(filtersMenu_, "ColorNoise1", QStringLiteral("Color Noise"), [this] { SprayPaint1Click(3); });
  AddCommand(filtersMenu_, "Mosaic1", QStringLiteral("Mosaic"), [this] { SprayPaint1Click(4); });
  AddCommand(filtersMenu_, "PencilDraw1", QStringLiteral("Pencil Drawing"), [this] { PencilDraw1Click(); });
  AddCommand(filtersMenu_, "Posterize1", QStringLiteral("Posterize"), [this] { Posterize1Click(); });
  AddCommand(filtersMenu_, "Antique1", QStringLiteral("Antique"), [this] { Antique1Click(); })->setVisible(false);

  QMenu* help = menuBar()->addMenu(texts::kMenuHelp);
  AddCommand(help, "HelponAcquire1", QStringLiteral("Help on acquiring an image from a TWAIN device"),
             [this] { ShowHelp(kHelpOnAcquiring); });
  AddCommand(help, "HelponEditing1", QStringLiteral("Help on editing an image"), [this] { ShowHelp(kHelpOnEditing); });

  // Escape stops the work in hand, or else ends a selection.
  auto* endSelection = AddCommand(nullptr, "EndSelection", QString(), [this] { EscapeKey(); },
                                  QKeySequence(Qt::Key_Escape));
  addAction(endSelection);
}

void TfrmAcquire::BuildToolBar() {
  toolBar_ = addToolBar(QStringLiteral("ToolBar1"));
  toolBar_->setObjectName(QStringLiteral("ToolBar1"));
  toolBar_->setMovable(false);
  QStyle* s = style();
  auto tool = [&](const char* name, const QString& hint, const QIcon& icon, std::function<void()> handler,
                  bool checkable) {
    QAction* a = AddCommand(nullptr, name, hint, std::move(handler));
    a->setToolTip(hint);
    a->setIcon(icon);
    a->setCheckable(checkable);
    toolBar_->addAction(a);
    return a;
  };
  autoSize_ = tool("tbAutoSize", texts::kHintAutoSize, s->standardIcon(QStyle::SP_TitleBarMaxButton), [this] { tbAutoSizeClick(); }, true);
  tile_ = tool("tbTile", texts::kHintTile, s->standardIcon(QStyle::SP_FileDialogListView), [this] { tbTileClick(); }, true);
  toolBar_->addSeparator();
  pointer_ = tool("tbPointer", texts::kHintPointer, ToolPicture(QStringLiteral("tbPointer")), [this] { tbPointerClick(); }, true);
  zoom_ = tool("tbZoom", texts::kHintZoom, s->standardIcon(QStyle::SP_FileDialogContentsView), [this] { tbZoomClick(); }, true);
  selector_ = tool("tbSelector", texts::kHintSelector, ToolPicture(QStringLiteral("tbSelector")), [this] { tbSelectorClick(); },
                   true);
  auto* modes = new QActionGroup(this);
  for (QAction* a : {pointer_, zoom_, selector_}) modes->addAction(a);
  pointer_->setChecked(true);
  toolBar_->addSeparator();
  tool("tbRotateLeft", texts::kHintRotateLeft, ToolPicture(QStringLiteral("tbRotateLeft")), [this] { N90DegreesCCW1Click(); }, false);
  tool("tbRotateRight", texts::kHintRotateRight, ToolPicture(QStringLiteral("tbRotateRight")), [this] { N90DegreesCW1Click(); }, false);
  toolBar_->addSeparator();
  tool("tbRedEye", texts::kHintRedEye, ToolPicture(QStringLiteral("tbRedEye")), [this] { RedEyeReduction1Click(); }, false);
  toolBar_->addSeparator();
  tool("tbScreenCapture", texts::kHintScreenCapture, ToolPicture(QStringLiteral("tbScreenCapture")), [this] { tbScreenCaptureClick(); },
       false);
}

// ---- Showing, settings, files ----

void TfrmAcquire::Present(const ui::TToolInputs& inputs) {
  platform::TSettingsStore* settings = inputs_.Settings;
  inputs_ = inputs;
  if (!inputs_.Settings) inputs_.Settings = settings;  // the geometry goes where it came from
  show();
  raise();
  activateWindow();
}

void TfrmAcquire::showEvent(QShowEvent* event) {
  ResetJpegQualityForEditor();
  if (!viewer_->IsEmpty()) sb_->SetPanelText(0, SizeText(viewer_->ImageWidth(), viewer_->ImageHeight()));
  QMainWindow::showEvent(event);
}

bool TfrmAcquire::LoadFile(const QString& path, QString* error) {
  auto image = std::make_unique<TPixelGraphic>();
  image->ReadWarningAction = viewer_->ReadWarningAction();
  image->SetFillColor(viewer_->BackGroundColor());
  try {
    platform::WaitCursor wait;
    LoadPicture(*image, path.toStdString(), {.Upright = platform::ShowPicturesUpright()});
  } catch (const std::exception& e) {
    if (error) *error = QString::fromStdString(e.what());
    return false;
  }
  if (image->GetEmpty()) return false;
  viewer_->TakePixelGraphic(std::move(image));
  pictureFile_ = path;
  modified_ = false;
  undoIsSaved_ = false;  // the undo copy is not what the file holds
  return true;
}

bool TfrmAcquire::EditFile(const QString& path) {
  if (!ConfirmDiscard()) {
    show();
    raise();
    return true;
  }
  if (job_) {  // the new file replaces whatever the work would have made
    job_->Stop();
    job_->Wait();
    FinishWork();
  }
  capturePending_ = false;
  zoomTenths_ = 10;
  viewer_->SetZoomFactor(1.0);
  if (!LoadFile(path)) return false;
  saveName_ = path;
  ClearUndo();
  show();
  raise();
  // Most edits of a screen-sized picture are done before anyone would notice a wait:
  // they are taken at once, without the gauge and with the commands left on.
  if (job_->WaitFor(kQuickWorkMs)) {
    FinishWork();
    return;
  }
  activateWindow();
  return true;
}

QString TfrmAcquire::PictureName() const {
  const QString name = QFileInfo(pictureFile_).fileName();
  return name.isEmpty() ? texts::kUntitled : name;
}

bool TfrmAcquire::ConfirmDiscard() {
  // A command still at work is a change too.
  if ((!modified_ && !job_) || viewer_->IsEmpty()) return true;
  return Messages().AskYesNo(this, texts::kDiscardChanges.arg(PictureName()));
}

void TfrmAcquire::DropFile(const QString& path) {
  if (Working()) return;
  if (!EditableExtension(path) || !LoadFile(path)) {
    Show(texts::kCantEdit + path);
    return;
  }
  saveName_ = path;
}

bool TfrmAcquire::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewer_->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (drag->mimeData()->hasUrls() && !Working()) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = SingleDroppedFile(*drop->mimeData());
      if (Working()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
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
  if (has && tile_) {
    viewer_->SetTiling(tNone);
    tile_->setChecked(false);
  }
  // A selection marks pixels of the picture it was drawn on: a picture of another size
  // (turned, resized, framed, loaded) does not keep it.
  const QSize size(viewer_->ImageWidth(), viewer_->ImageHeight());
  if (size != shownSize_) viewer_->SetSelection(false);
  shownSize_ = size;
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
  undo_->setEnabled(idle && undoCopy_ != nullptr);
  // What would replace the picture, or read it while the work may still replace it.
  for (const char* name : {"New1", "Open1", "SaveAs1", "ExportasGif89a1", "Print1", "tbRotateLeft", "tbRotateRight",
                           "tbRedEye", "tbScreenCapture"})
    if (QAction* a = Command(QString::fromLatin1(name))) a->setEnabled(idle);
  stop_->setVisible(job_ != nullptr);
}

void TfrmAcquire::StoreUndo(const QString& name, std::unique_ptr<TPixelGraphic> copy) {
  undoCopy_ = std::move(copy);
  undoIsSaved_ = !modified_;
  undo_->setText(UndoCaption(name));
  modified_ = true;
  UpdateCommands();
}

void TfrmAcquire::ClearUndo() {
  undoCopy_.reset();
  undo_->setText(UndoCaption({}));
  UpdateCommands();
}

void TfrmAcquire::Undo1Click() {
  if (!undoCopy_ || Working()) return;
  viewer_->TakePixelGraphic(std::move(undoCopy_));
  ClearUndo();
  // Back to the picture as it was opened or saved: nothing is unsaved.
  modified_ = !undoIsSaved_;
}

void TfrmAcquire::Change(const QString& undoName, TMake make) {
  const TPixelGraphic* shown = viewer_->PeekPixelGraphic();
  if (!shown || Working()) return;
  // Nothing changes the shown picture while the worker reads it: every command that
  // would is off until the work is taken in.
  jobUndoName_ = undoName;
  job_ = std::make_unique<TPictureJob>(
      [shown, make = std::move(make)](TJobControl& control) { return make(*shown, control); });
  ProgressStart();
  UpdateCommands();
  workPoll_->start();
}

void TfrmAcquire::ChangeCopy(const QString& undoName, TEdit edit) {
  Change(undoName, [edit = std::move(edit)](const TPixelGraphic& shown, TJobControl& control) {
    auto copy = std::make_unique<TPixelGraphic>();
    copy->Assign(&shown);
    control.Watch(*copy);
    edit(*copy, shown);
    return copy;
  });
}

void TfrmAcquire::ChangeTo(const QString& undoName, std::unique_ptr<TPixelGraphic> result) {
  if (!result || result->GetEmpty() || Working()) return;
  StoreUndo(undoName, viewer_->ExchangePixelGraphic(std::move(result)));
}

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

void TfrmAcquire::FinishWork() {
  workPoll_->stop();
  TPictureJob::TOutcome outcome = job_->Take();
  job_.reset();
  ProgressEnd();
  // An empty picture (a size of nothing) never replaces the edited one.
  if (outcome.Result && !outcome.Result->GetEmpty())
    StoreUndo(jobUndoName_, viewer_->ExchangePixelGraphic(std::move(outcome.Result)));
  UpdateCommands();
  if (!outcome.Error.empty())
    Messages().Show(this, platform::TMessageKind::Error, QString::fromStdString(outcome.Error));
}

void TfrmAcquire::StopWork() {
  if (job_) job_->Stop();
}

void TfrmAcquire::WaitForWork() {
  while (Working()) {
    QCoreApplication::processEvents();
    if (job_ && job_->Finished()) FinishWork();
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TfrmAcquire::EscapeKey() {
  if (job_) StopWork();
  else viewer_->SetSelection(false);
}

// ---- Progress gauge ----

void TfrmAcquire::ProgressStart() {
  sb_->ShowGauge(1, 0);
  progressTime_ = QDateTime::currentMSecsSinceEpoch();
}

void TfrmAcquire::ProgressStep(int step, int max) {
  if (max <= 0) return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (now - progressTime_ <= 200) return;
  progressTime_ = now;
  sb_->ShowGauge(1, int(qint64(step) * 100 / max));
}

void TfrmAcquire::ProgressEnd() {
  if (sb_->GaugeVisible()) sb_->HideGauge();
}

// ---- Tool modes ----

void TfrmAcquire::tbPointerClick() {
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
    const int h = viewer_->horizontalScrollBar()->value(), v = viewer_->verticalScrollBar()->value();
    autoSize_->setChecked(false);
    viewer_->SetActionMode(amNone);
    zoomTenths_ = ZoomTenthsOf(viewer_->ZoomFactor());
    viewer_->SetStretch(sZoomKAR);
    viewer_->horizontalScrollBar()->setValue(h);
    viewer_->verticalScrollBar()->setValue(v);
  } else {
    viewer_->SetActionMode(amMoveImage);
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
  const double zoom = zoomTenths_ / 10.0;
  const int x = int(std::trunc(boxPoint.x() / zoom)), y = int(std::trunc(boxPoint.y() / zoom));
  zoomTenths_ = ZoomClickTenths(zoomTenths_, rightButton);
  const double now = zoomTenths_ / 10.0;
  viewer_->SetZoomFactor(now);
  if (viewer_->horizontalScrollBar()->maximum() > 0)
    viewer_->horizontalScrollBar()->setValue(RecentredScroll(now, x, viewer_->width()));
  if (viewer_->verticalScrollBar()->maximum() > 0)
    viewer_->verticalScrollBar()->setValue(RecentredScroll(now, y, viewer_->height()));
}

}  // namespace lumora::editor
