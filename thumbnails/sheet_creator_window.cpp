/*
 * Runs the "ThumbLumo Creator" window: a list of dropped picture paths beside a viewer, with its
 * commands built from a table into the menu bar, the toolbar and the list's popup. Generate checks
 * the options and the sheet size on the UI thread, then starts a worker thread that runs
 * BuildSheet, while a 40 ms timer polls the worker's atomic progress. Finish joins the worker,
 * takes the sheet under the mutex, draws the texts on the UI thread and hands the sheet to the
 * viewer. While the worker thread is joinable the window counts as generating, which blocks a
 * second Generate and saving and lets Escape stop the run.
 */
#include "thumbnails/sheet_creator_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "browser/list_folder.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/upright_load.h"
#include "imaging/widgets/pg_file_dialogs.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/wait_cursor.h"
#include "thumbnails/engine/thumbnail_sheet.h"
#include "thumbnails/picture_windows.h"
#include "thumbnails/sheet_options_window.h"
#include "thumbnails/sheet_texts.h"
#include "thumbnails/thumbnails_texts.h"
#include "ui/command_table.h"
#include "ui/status_bar.h"

namespace lumora::thumbnails {
namespace {

// encodeName gives the local 8-bit form of a file name, the form the engine's std::string paths
// use; the worker turns failed paths back with QFile::decodeName.
std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString AskSaveName(QWidget* parent) {
  TPGSaveDialog dialog(parent);
  dialog.setWindowTitle(texts::kSaveSheetCaption);
  dialog.UseDefaultFilter = false;
  QStringList filters;
  for (const QString& filter : texts::kSheetSaveFilters) filters << filter;
  dialog.setNameFilters(filters);
  // An empty string means cancel, as TSheetSaveAsker requires.
  return dialog.Execute() ? dialog.FileName() : QString();
}

}  // namespace

// Each entry gives its menu place, object name, caption and handler; toolbar and popup entries add
// an enable rule, flags and a standard icon. Other methods look actions up by these object names
// ("SaveAs1", "tbSave", "btnGenerate", "GenerateThumbLumo1", "tbStretch"), so renaming one here
// breaks its enabling or checking.
const ui::TCommand<TfrmThumbEdit>* TfrmThumbEdit::Commands(std::size_t& count) {
  using ui::kAlways, ui::kExactlyOne, ui::kCheckable;
  using S = QStyle;
  // Static, so the pointer handed back stays valid after the call.
  static const ui::TCommand<TfrmThumbEdit> kCommands[] = {
      {"&File", "GenerateThumbLumo1", "Generate ThumbLumo", &TfrmThumbEdit::Generate},
      {"&File", "SaveAs1", "Save As...", &TfrmThumbEdit::SaveAs},
      {"&File", "", "-"},
      {"&File", "Close1", "Close", +[](TfrmThumbEdit& w) { w.hide(); }},
      {"Tool", "btnGenerate", "Generate ThumbLumo", &TfrmThumbEdit::Generate, {}, kAlways, 0, S::SP_MediaPlay},
      {"Tool", "tbSave", "Save to File...", &TfrmThumbEdit::SaveAs, {}, kAlways, 0, S::SP_DialogSaveButton},
      {"Tool",
       "tbStretch",
       "Stretch To Fit",
       +[](TfrmThumbEdit& w) { w.SetStretchToFit(!w.Stretched()); },
       {},
       kAlways,
       kCheckable,
       S::SP_TitleBarMaxButton},
      {"Tool", "tbOptions", "Options", &TfrmThumbEdit::ShowOptions, {}, kAlways, 0, S::SP_FileDialogInfoView},
      {"Popup", "ViewImage1", "View Image...", &TfrmThumbEdit::ViewImage, {}, kExactlyOne},
      {"Popup", "ImageProperties1", "Image Properties...", &TfrmThumbEdit::ImageProperties, {}, kExactlyOne},
      {"Popup", "DeleteSelectedItem1", "Delete Selected Item", &TfrmThumbEdit::DeleteSelected, {}, kExactlyOne},
      {"Popup", "ClearAllItems1", "Clear All Items", &TfrmThumbEdit::ClearAll},
  };
  count = std::size(kCommands);
  return kCommands;
}

TfrmThumbEdit::TfrmThumbEdit(const ui::TToolInputs& inputs)
    : QWidget(inputs.Owner, Qt::Tool), inputs_(inputs), askSave_(AskSaveName) {
  setObjectName(QStringLiteral("frmThumbEdit"));
  setWindowTitle(texts::kCreatorCaption);
  resize(760, 520);
  setAcceptDrops(true);
  BuildLayout();
  Options = new TfrmThumbLumoOptions(this);
  // The timer is created stopped: Generate starts it and Finish stops it, so progress is refreshed
  // every 40 ms, about 25 times a second, only while a sheet is being made.
  poll_ = new QTimer(this);
  poll_->setInterval(40);
  connect(poll_, &QTimer::timeout, this, &TfrmThumbEdit::Poll);
}

// The destructor raises the stop flag, which BuildSheet asks before each file, and then waits for
// the worker; destroying a still-joinable std::thread would call std::terminate.
TfrmThumbEdit::~TfrmThumbEdit() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void TfrmThumbEdit::BuildLayout() {
  auto* menuBar = new QMenuBar(this);
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("ToolBar1"));
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenu1"));

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  ListBox1 = new QListWidget(splitter);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  // Drops go to the window's dropEvent, which filters them through AddFiles.
  ListBox1->setAcceptDrops(false);  // the window takes the drops
  connect(ListBox1, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Enabling is refreshed on every right-click, so the popup matches the current selection.
    UpdatePopup();
    popup_->exec(ListBox1->viewport()->mapToGlobal(at));
  });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ViewImage(); });
  Viewer = new TPGImage(splitter);
  Viewer->setObjectName(QStringLiteral("PGImage1"));
  // Starts unstretched, matching the unchecked tbStretch action.
  Viewer->SetStretch(sNeverKAR);
  // The starting widths 220 + 540 fill the 760-pixel window; stretch factor 1 gives any extra
  // width to the viewer.
  splitter->setSizes({220, 540});
  splitter->setStretchFactor(1, 1);

  // Panel 0 later shows the sheet size; panel 1 shows the drag hint and then the progress.
  statusBar_ =
      new ui::TStatusBar({{200, Qt::AlignLeft | Qt::AlignVCenter}, {320, Qt::AlignLeft | Qt::AlignVCenter}}, this);
  statusBar_->setObjectName(QStringLiteral("StatusBar1"));
  statusBar_->SetPanelText(1, texts::kDragAndDrop);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menuBar);
  layout->addWidget(toolBar_);
  layout->addWidget(splitter, 1);
  layout->addWidget(statusBar_);

  ui::TCommandPlaces places;
  places.MenuBar = menuBar;
  places.ToolBar = toolBar_;
  places.Menus = {{QStringLiteral("Popup"), popup_}};
  std::size_t count = 0;
  const ui::TCommand<TfrmThumbEdit>* table = Commands(count);
  // BuildCommands creates the actions, so it must run before the findChild lookup below, which
  // would otherwise find nothing.
  ui::BuildCommands(*this, std::span(table, count), std::move(places));
  // Saving needs a sheet.
  for (const char* name : {"SaveAs1", "tbSave"}) findChild<QAction*>(QString::fromLatin1(name))->setEnabled(false);
}

void TfrmThumbEdit::Present(const ui::TToolInputs& inputs) {
  // New inputs without message boxes keep the ones already held.
  if (inputs.Messages) inputs_.Messages = inputs.Messages;
  show();
  raise();
  activateWindow();
}

platform::TMessageBoxes& TfrmThumbEdit::Messages() {
  // Without message boxes of its own, the window uses the platform's.
  return inputs_.Messages ? *inputs_.Messages : platform::MessageBoxes();
}

QString TfrmThumbEdit::PanelText(int panel) const { return statusBar_->PanelText(panel); }

// ---- The list ----

QStringList TfrmThumbEdit::Paths() const {
  QStringList paths;
  // The list order is the order in which the paths go to BuildSheet and the file names to the
  // texts.
  for (int row = 0; row < ListBox1->count(); ++row) paths << ListBox1->item(row)->text();
  return paths;
}

void TfrmThumbEdit::AddFiles(const QStringList& paths) {
  // Only names the browser counts as pictures are added; duplicates are not checked, so a file
  // dropped twice is listed twice.
  for (const QString& path : paths)
    if (browser::IsImageFileName(QFileInfo(path).fileName())) ListBox1->addItem(path);
}

void TfrmThumbEdit::dragEnterEvent(QDragEnterEvent* event) {
  // Any URL drag is accepted here; files that are not local are dropped later, in dropEvent.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfrmThumbEdit::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  AddFiles(paths);
  event->acceptProposedAction();
}

QString TfrmThumbEdit::SelectedPath() const {
  const QList<QListWidgetItem*> items = ListBox1->selectedItems();
  // Empty when nothing is selected; the list's single selection mode allows at most one item.
  return items.size() == 1 ? items.front()->text() : QString();
}

void TfrmThumbEdit::UpdatePopup() { ui::EnableForSelection(popup_, int(ListBox1->selectedItems().size())); }

// Deleting a QListWidgetItem also takes it out of its list.
void TfrmThumbEdit::DeleteSelected() { qDeleteAll(ListBox1->selectedItems()); }

void TfrmThumbEdit::ClearAll() {
  ListBox1->clear();
  // The shown sheet is cleared in place rather than dropped; PixelGraphicChanged makes the viewer
  // redraw it.
  if (TPixelGraphic* sheet = Viewer->IsEmpty() ? nullptr : Viewer->PixelGraphic()) {
    sheet->Clear();
    Viewer->PixelGraphicChanged();
  }
}

void TfrmThumbEdit::ViewImage() {
  if (const QString path = SelectedPath(); !path.isEmpty())
    ShowLargeView(inputs_, this, path, {.Margin = 0, .PathAsTitle = true});
}

void TfrmThumbEdit::ImageProperties() {
  if (const QString path = SelectedPath(); !path.isEmpty()) ShowImageProperties(inputs_, this, path);
}

// ---- Options, viewer, saving ----

void TfrmThumbEdit::ShowOptions() {
  Options->show();
  Options->raise();
}

// Any stretch mode other than sAlwaysKAR counts as not stretched.
bool TfrmThumbEdit::Stretched() const { return Viewer->Stretch() == sAlwaysKAR; }

void TfrmThumbEdit::SetStretchToFit(bool on) {
  Viewer->SetStretch(on ? sAlwaysKAR : sNeverKAR);
  // Keeps the toolbar's check mark in step when this is called from elsewhere, not only from its
  // button.
  findChild<QAction*>(QStringLiteral("tbStretch"))->setChecked(on);
}

void TfrmThumbEdit::hideEvent(QHideEvent* event) {
  // The options are a separate tool window, hidden together with the creator.
  Options->hide();
  QWidget::hideEvent(event);
}

void TfrmThumbEdit::SaveAs() {
  // No saving while the worker may still be about to replace the sheet.
  if (Viewer->IsEmpty() || Generating()) return;
  const QString path = askSave_(this);
  if (path.isEmpty()) return;
  try {
    // The wait cursor covers the write; a writer's exception becomes an error box instead of
    // leaving this method.
    platform::WaitCursor wait;
    Viewer->SaveToFile(NativePath(path));
  } catch (const std::exception& e) {
    Messages().Show(this, platform::TMessageKind::Error, QString::fromLocal8Bit(e.what()));
  }
}

// ---- Generating ----

void TfrmThumbEdit::Generate() {
  // Only one worker runs at a time.
  if (Generating()) return;
  const QStringList paths = Paths();
  if (paths.isEmpty()) {
    Messages().Show(this, platform::TMessageKind::Information, texts::kDragImagesFirst);
    return;
  }
  // CheckedCellSize has already shown its error and reset the field when it returns -1.
  if (Options->CheckedCellSize() < 0) return;
  const thumbs::TSheetOptions options = Options->SheetOptions();
  TSheetTexts sheetTexts = Options->Texts();
  // Names are appended in list order, so name i belongs to cell i.
  for (const QString& path : paths) sheetTexts.Names << QFileInfo(path).fileName();
  // The title and footer band heights come from their fonts before the layout, so the cells start
  // below the title.
  const thumbs::TSheetLayout layout = thumbs::LayoutSheet(int(paths.size()), options, LineBandHeight(sheetTexts.Title),
                                                          LineBandHeight(sheetTexts.Footer));
  const QString size = QString::number(layout.Width) + QStringLiteral(" X ") + QString::number(layout.Height);
  // The size is checked before any pixels are allocated; the message starts with the size, e.g.
  // "70000 X 400".
  if (!thumbs::SheetSizeAllowed(layout)) {
    Messages().Show(this, platform::TMessageKind::Error, size + texts::kSheetTooLarge);
    return;
  }
  statusBar_->SetPanelText(0, texts::kSheetSize + size);

  std::shared_ptr<TPixelGraphic> tile;
  if (Options->UseBackgroundImage()) {
    // Shared ownership lets the worker keep the tile alive after Generate returns.
    tile = std::make_shared<TPixelGraphic>();
    try {
      LoadPicture(*tile, NativePath(Options->BackgroundImage()));  // upright, as every picture is shown
    } catch (...) {
      Messages().Show(this, platform::TMessageKind::Error, texts::kCouldNotLoadBackground + Options->BackgroundImage());
      // With the tile dropped, BuildSheet gets null and fills the background with the colour
      // instead.
      tile.reset();
    }
  }

  // The shared state is reset before the thread starts; done_ must be false, or the first Poll
  // would call Finish at once.
  failed_.clear();
  stop_ = false;
  done_ = false;
  file_ = 0;
  fileCount_ = int(paths.size());
  std::vector<std::string> files;
  for (const QString& path : paths) files.push_back(NativePath(path));
  // The texts need the window's fonts, so they are drawn on the UI thread once the sheet is done;
  // the lambda holds copies, so changes in the options window meanwhile do not affect this run.
  drawTexts_ = [layout, options, sheetTexts](TPixelGraphic& sheet) {
    DrawSheetTexts(sheet, layout, options, sheetTexts);
  };
  // Generating stays disabled until Finish turns it back on.
  for (const char* name : {"btnGenerate", "GenerateThumbLumo1"})
    findChild<QAction*>(QString::fromLatin1(name))->setEnabled(false);
  // The worker holds its own copies of the files, options, layout and tile; it reaches the window
  // only through the atomics and the mutex-guarded failed_ and sheet_.
  worker_ = std::thread([this, files = std::move(files), options, layout, tile] {
    thumbs::TSheetProgress progress;
    // file_ counts from 1 while OnFile counts from 0, so it is the number of the file being worked
    // on.
    progress.OnFile = [this](int k, int) { file_ = k + 1; };
    progress.OnFileFailed = [this](const std::string& path) {
      std::lock_guard lock(mutex_);
      failed_ << texts::kErrorLoadingFile + QFile::decodeName(QByteArray::fromStdString(path));
    };
    progress.Stopped = [this] { return stop_.load(); };
    std::unique_ptr<TPixelGraphic> sheet;
    try {
      // An exception from BuildSheet becomes a message, and the sheet stays null.
      sheet = thumbs::BuildSheet(files, options, layout, tile.get(), progress);
    } catch (const std::exception& e) {
      std::lock_guard lock(mutex_);
      failed_ << QString::fromLocal8Bit(e.what());
    }
    // done_ is set last and under the lock, so by the time Poll sees it the sheet has been stored.
    std::lock_guard lock(mutex_);
    sheet_ = std::move(sheet);
    done_ = true;
  });
  poll_->start();
}

void TfrmThumbEdit::Poll() {
  // max(1, ...) shows "Processing 1 of 12" before the first file reports, while file_ is still 0
  // and fileCount_ is 12.
  statusBar_->SetPanelText(1, texts::kProcessing + QString::number(std::max(1, file_.load())) + QStringLiteral(" of ") +
                                  QString::number(fileCount_));
  if (done_) Finish();
}

void TfrmThumbEdit::Finish() {
  poll_->stop();
  // The worker has already set done_ as its last step, so the join returns promptly; afterwards
  // Generating() is false again.
  worker_.join();
  std::unique_ptr<TPixelGraphic> sheet;
  QStringList failed;
  {
    std::lock_guard lock(mutex_);
    sheet = std::move(sheet_);
    failed = failed_;
  }
  for (const char* name : {"btnGenerate", "GenerateThumbLumo1"})
    findChild<QAction*>(QString::fromLatin1(name))->setEnabled(true);
  // A null sheet leaves the viewer with its previous sheet and saving as it was.
  if (sheet) {
    drawTexts_(*sheet);
    Viewer->TakePixelGraphic(std::move(sheet));
    for (const char* name : {"SaveAs1", "tbSave"}) findChild<QAction*>(QString::fromLatin1(name))->setEnabled(true);
  }
  // Every failure is shown in one box, one per line.
  if (!failed.isEmpty()) Messages().Show(this, platform::TMessageKind::Error, failed.join('\n'));
}

void TfrmThumbEdit::keyPressEvent(QKeyEvent* event) {
  // Escape only raises the flag; the worker stops at the next file, and Finish then runs as usual
  // from the timer.
  if (event->key() == Qt::Key_Escape && Generating()) {
    stop_ = true;
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace lumora::thumbnails
