/*
 * A thumbnail explorer window: a folder tree beside a stack of two views that share one model and
 * selection, with a toolbar and popup built from a command table and a status bar below. Listing a
 * folder first stops any thumbnail run, then refills and sorts the list. In thumbnail mode it then
 * starts a background TThumbnailRun, whose wake-up queues TakeThumbnails on the window's thread;
 * results find their items through an id stored in each item. Saving asks for options and replace
 * answers through TExplorerPrompts, then polls a TThumbnailSaveRun with a 40 ms timer.
 */
#include "thumbnails/thumbnails_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "browser/list_folder.h"
#include "imaging/widgets/pg_draw.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/wait_cursor.h"
#include "thumbnails/engine/thumbnail_cache.h"
#include "thumbnails/engine/thumbnail_run.h"
#include "thumbnails/engine/thumbnail_save.h"
#include "thumbnails/picture_windows.h"
#include "thumbnails/thumbnails_texts.h"
#include "tools/exif_window.h"
#include "ui/command_table.h"
#include "ui/file_list_view.h"
#include "ui/folder_tree.h"
#include "ui/status_bar.h"

namespace lumora::thumbnails {
namespace {

// Tiles in icon mode sit a little below their grid cell's top, so the first row does not
// touch the view's edge; rows keep the same distance between them.
constexpr int kTileTopGap = 6;

// Paints icon-mode tiles lower by kTileTopGap; list and details painting stay as the base delegate
// does them.
class TTileDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem tile = option;
    // Only icon mode sets the decoration position to Top, so only tiles are shifted.
    if (option.decorationPosition == QStyleOptionViewItem::Top) tile.rect.setTop(tile.rect.top() + kTileTopGap);
    QStyledItemDelegate::paint(painter, tile, index);
  }
  // The gap belongs to the item, so a repaint of the item covers all it painted.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (option.decorationPosition == QStyleOptionViewItem::Top) size.rheight() += kTileTopGap;
    return size;
  }
};

constexpr int kListTag = 2;
// The list's colour, 15138814: red 254, green 255, blue 230.
const QColor kListColour(254, 255, 230);
// Per-item data kept in SLV2's items: the run id and the finished tile image. A null tile means
// the item is still waiting, which PrioritizeVisible relies on.
constexpr int kIdRole = Qt::UserRole + 40;
constexpr int kTileRole = Qt::UserRole + 41;
// The status bar's panels: progress words in 1, the current item in 3.
enum { kProgressPanel = 1, kItemPanel = 3 };

// Paths cross to the engine as bytes in QFile's file name encoding and come back through the
// matching decode.
std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromNative(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// "C:/pics" becomes "C:/pics/"; an empty string becomes "/".
QString WithSlash(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

}  // namespace

// `choice` works both ways: the caller seeds the dialog with it, and it is overwritten only when
// the dialog is accepted.
bool TExplorerPrompts::SaveOptions(QWidget* parent, int fileCount, TSaveThumbnailChoice& choice) {
  TfrmSaveThumbnail dialog(parent, fileCount, choice);
  if (dialog.exec() != QDialog::Accepted) return false;
  choice = dialog.Choice();
  return true;
}

// Any click that is neither Overwrite nor All, Escape included, yields Skip. Plain text keeps a
// target name shown exactly as written.
TReplaceAnswer TExplorerPrompts::Replace(QWidget* parent, const QString& target) {
  QMessageBox box(QMessageBox::Question, texts::kSaveThumbnailCaption, target + texts::kAlreadyExists,
                  QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  QPushButton* overwrite = box.addButton(texts::kOverwrite, QMessageBox::AcceptRole);
  QPushButton* skip = box.addButton(texts::kSkip, QMessageBox::RejectRole);
  QPushButton* all = box.addButton(texts::kAll, QMessageBox::YesRole);
  box.setDefaultButton(skip);
  box.setEscapeButton(skip);
  box.exec();
  if (box.clickedButton() == overwrite) return TReplaceAnswer::Overwrite;
  if (box.clickedButton() == all) return TReplaceAnswer::All;
  return TReplaceAnswer::Skip;
}

// File masks come from the "FileTypes" setting, or from the defaults when it is absent or empty.
// BuildLayout must run before BuildCommands, which places actions on the toolbar it creates. The
// timer stays stopped until StartSave.
TfrmThumbnails::TfrmThumbnails(const ui::TToolInputs& inputs)
    : QWidget(inputs.Owner, Qt::Window), inputs_(inputs), prompts_(std::make_shared<TExplorerPrompts>()) {
  setObjectName(QStringLiteral("frmThumbnails"));
  setWindowTitle(texts::kExplorerCaption);
  resize(720, 480);
  const QString fileTypes =
      inputs.Settings ? inputs.Settings->Read(QStringLiteral("FileTypes")).value_or(QString()) : QString();
  masks_ = browser::BuildFileMasks(fileTypes.isEmpty() ? QString::fromLatin1(browser::kDefaultFileTypes) : fileTypes);
  cache_ = std::make_unique<thumbs::TThumbnailCache>(thumbs::DefaultCacheRoot());
  BuildLayout();
  BuildCommands();
  saveTimer_ = new QTimer(this);
  saveTimer_->setInterval(40);
  connect(saveTimer_, &QTimer::timeout, this, &TfrmThumbnails::TakeSaveReports);
}

TfrmThumbnails::~TfrmThumbnails() {
  // The workers stop before the items they report to go.
  run_.reset();
  saveRun_.reset();
}

void TfrmThumbnails::BuildLayout() {
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("ToolBar1"));

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  STV2 = new ui::TFolderTree(splitter);
  STV2->setObjectName(QStringLiteral("STV2"));
  views_ = new QStackedWidget(splitter);
  SLV2 = new ui::TFileListView(views_);
  SLV2->setObjectName(QStringLiteral("SLV2"));
  SLV2->SetTag(kListTag);
  SLV2->SetNameCaption(texts::kName);
  SLV2->setColumnWidth(ui::kModifiedColumn, 120);
  SLV2->setContextMenuPolicy(Qt::CustomContextMenu);
  IconView = new QListView(views_);
  IconView->setObjectName(QStringLiteral("IconView"));
  // The icon view shares SLV2's model and selection model. Icons, tiles and selections set through
  // SLV2's items therefore show in both views, and SelectedNames holds whichever view is current.
  IconView->setModel(SLV2->model());
  IconView->setSelectionModel(SLV2->selectionModel());
  IconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  IconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  IconView->setMovement(QListView::Static);
  IconView->setResizeMode(QListView::Adjust);
  IconView->setTextElideMode(Qt::ElideMiddle);
  IconView->setItemDelegate(new TTileDelegate(IconView));
  IconView->setDragEnabled(true);
  IconView->setDragDropMode(QAbstractItemView::DragOnly);
  IconView->setContextMenuPolicy(Qt::CustomContextMenu);
  // Watching the viewport catches the icon view's resizes for eventFilter.
  IconView->viewport()->installEventFilter(this);
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(SLV2), static_cast<QAbstractItemView*>(IconView)}) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, kListColour);
    view->setPalette(palette);
    // Scrolling either view moves the newly visible items to the front of the run's queue.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &TfrmThumbnails::PrioritizeVisible);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TfrmThumbnails::PrioritizeVisible);
    connect(view, &QAbstractItemView::customContextMenuRequested, this, [this, view](const QPoint& at) {
      // Enablement is refreshed from the selection count before each showing of the popup.
      UpdatePopup();
      popup_->exec(view->viewport()->mapToGlobal(at));
    });
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { ViewImage1Click(); });
  }
  // The EXIF window follows the selection, by mouse or by keys, in either view.
  connect(SLV2, &QTreeWidget::itemSelectionChanged, this, &TfrmThumbnails::ListClicked);
  views_->addWidget(SLV2);
  views_->addWidget(IconView);
  splitter->setSizes({200, 520});
  splitter->setStretchFactor(1, 1);

  statusBar_ = new ui::TStatusBar({{0, Qt::AlignLeft | Qt::AlignVCenter},
                                   {140, Qt::AlignLeft | Qt::AlignVCenter},
                                   {100, Qt::AlignCenter},
                                   {150, Qt::AlignLeft | Qt::AlignVCenter},
                                   {50, Qt::AlignLeft | Qt::AlignVCenter}},
                                  this);
  statusBar_->setObjectName(QStringLiteral("StatusBar1"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar_);
  layout->addWidget(splitter, 1);
  layout->addWidget(statusBar_);

  connect(STV2, &ui::TFolderTree::Changed, this, &TfrmThumbnails::FolderChanged);
  connect(SLV2, &ui::TFileListView::ColumnClicked, this, &TfrmThumbnails::ColumnClick);
}

// The table is static, so the returned pointer stays valid after the call; `count` receives its 13
// entries, separators included. Lambdas with a unary plus convert to plain function pointers.
const ui::TCommand<TfrmThumbnails>* TfrmThumbnails::Commands(std::size_t& count) {
  using ui::kAlways, ui::kExactlyOne, ui::kAtLeastOne, ui::kCheckable, ui::kExclusive, ui::kWidget;
  using S = QStyle;
  static const ui::TCommand<TfrmThumbnails> kCommands[] = {
      {"Tool",
       "tbSave",
       "Save thumbnails to disk",
       &TfrmThumbnails::SaveThumbnails1Click,
       {},
       kAlways,
       0,
       S::SP_DialogSaveButton},
      {"Tool",
       "tbThumbLumo",
       "ThumbLumo Creator",
       &TfrmThumbnails::OpenSheetCreator,
       {},
       kAlways,
       0,
       S::SP_FileDialogNewFolder},
      {"Tool", "", "-"},
      {"Tool",
       "tbList",
       "List",
       +[](TfrmThumbnails& w) { w.SetViewStyle(TViewStyle::List); },
       {},
       kAlways,
       kCheckable | kExclusive,
       S::SP_FileDialogListView},
      {"Tool",
       "tbDetails",
       "Details",
       +[](TfrmThumbnails& w) { w.SetViewStyle(TViewStyle::Details); },
       {},
       kAlways,
       kCheckable | kExclusive,
       S::SP_FileDialogDetailedView},
      {"Tool",
       "tbThumbnails",
       "Thumbnails",
       +[](TfrmThumbnails& w) { w.SetViewStyle(TViewStyle::Thumbnails); },
       {},
       kAlways,
       kCheckable | kExclusive,
       S::SP_FileDialogContentsView},
      {"Tool", "", "-"},
      {"Tool", "ProgressBar1", "", nullptr, {}, kAlways, kWidget},
      {"Popup", "ViewImage1", "View Image...", &TfrmThumbnails::ViewImage1Click, {}, kExactlyOne},
      {"Popup", "ImageProperties1", "Image Properties...", &TfrmThumbnails::ImageProperties1Click, {}, kExactlyOne},
      {"Popup", "ExifData1", "EXIF Data...", &TfrmThumbnails::ExifData1Click, {}, kExactlyOne},
      {"Popup", "SaveAsThumbnail1", "Save As Thumbnail...", &TfrmThumbnails::SaveThumbnails1Click, {}, kAtLeastOne},
      {"Popup", "Refresh1", "Refresh", &TfrmThumbnails::Refresh1Click},
  };
  count = std::size(kCommands);
  return kCommands;
}

void TfrmThumbnails::BuildCommands() {
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenu1"));
  ui::TCommandPlaces places;
  places.ToolBar = toolBar_;
  places.Menus = {{QStringLiteral("Popup"), popup_}};
  // Makes the progress bar for the table's widget entry. It starts hidden, and ShowProgress
  // toggles the toolbar action rather than the bar.
  places.AddWidget = [this](const QString&, QToolBar* bar) {
    ProgressBar1 = new QProgressBar(bar);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMaximumWidth(160);
    progressAction_ = bar->addWidget(ProgressBar1);
    progressAction_->setVisible(false);
  };
  std::size_t count = 0;
  const ui::TCommand<TfrmThumbnails>* table = Commands(count);
  ui::BuildCommands(*this, std::span(table, count), std::move(places));
  // Details starts checked, matching the style that Present sets.
  findChild<QAction*>(QStringLiteral("tbDetails"))->setChecked(true);
}

void TfrmThumbnails::UpdatePopup() { ui::EnableForSelection(popup_, SLV2->SelectedCount()); }

void TfrmThumbnails::OpenSheetCreator() {
  // With no callback set, the command does nothing.
  if (openSheetCreator_) openSheetCreator_();
}

// A widget on a QToolBar is shown or hidden through its action.
void TfrmThumbnails::ShowProgress(bool on) { progressAction_->setVisible(on); }

void TfrmThumbnails::Present(const ui::TToolInputs& inputs) {
  // Messages is kept unless new ones are given; Browser is always taken, even when null.
  if (inputs.Messages) inputs_.Messages = inputs.Messages;
  inputs_.Browser = inputs.Browser;
  // Each presentation returns the window to the details view.
  SetViewStyle(TViewStyle::Details);
  if (!inputs.Folder.isEmpty()) ShowFolder(inputs.Folder);
  show();
  raise();
  activateWindow();
}

void TfrmThumbnails::SetCacheRoot(const QString& root) {
  cache_ = std::make_unique<thumbs::TThumbnailCache>(NativePath(root));
}

void TfrmThumbnails::SetPrompts(std::shared_ptr<TExplorerPrompts> prompts) {
  // Null restores the default prompts, so prompts_ is never null.
  prompts_ = prompts ? std::move(prompts) : std::make_shared<TExplorerPrompts>();
}

// ---- Folder, list and views ----

void TfrmThumbnails::FolderChanged() { ListCurrentFolder(); }

void TfrmThumbnails::ShowFolder(const QString& folder) {
  // Selecting another node lists it through Changed; the same node is listed again here.
  if (QDir::cleanPath(STV2->CurrentPath()) == QDir::cleanPath(folder) || !STV2->SelectPath(folder)) ListFolder(folder);
}

void TfrmThumbnails::ListCurrentFolder() { ListFolder(STV2->CurrentPath()); }

void TfrmThumbnails::ListFolder(const QString& folder) {
  // A run reports to the items it was given: it ends before they are replaced.
  StopThumbnails();
  browser::ListFolder(SLV2, folder, statusBar_, masks_);
  Sort();
  // The new items have no thumbnails yet, whatever was built for this folder before.
  lastThumbFolder_.clear();
  if (style_ == TViewStyle::Thumbnails) BuildThumbnails();
}

void TfrmThumbnails::Sort() {
  if (!SLV2->SortBy(sortColumn_, ascending_)) platform::ShowError(texts::kErrorSorting, this);
}

void TfrmThumbnails::ColumnClick(int column) {
  // Clicking the current sort column flips its direction; a new column starts ascending.
  if (column == sortColumn_) ascending_ = !ascending_;
  else sortColumn_ = column, ascending_ = true;
  Sort();
}

// Details shows the tree. List and Thumbnails both show the icon view in different modes; with a
// thumbSize_ of 96 the thumbnail grid is 132 by 130 (96 + 28 + 6).
void TfrmThumbnails::SetViewStyle(TViewStyle style) {
  style_ = style;
  const char* button = style == TViewStyle::List      ? "tbList"
                       : style == TViewStyle::Details ? "tbDetails"
                                                      : "tbThumbnails";
  if (QAction* action = findChild<QAction*>(QString::fromLatin1(button))) action->setChecked(true);
  if (style == TViewStyle::Details) {
    views_->setCurrentWidget(SLV2);
    return;
  }
  const bool icons = style == TViewStyle::Thumbnails;
  IconView->setViewMode(icons ? QListView::IconMode : QListView::ListMode);
  IconView->setFlow(icons ? QListView::LeftToRight : QListView::TopToBottom);
  IconView->setWrapping(true);
  IconView->setIconSize(icons ? QSize(thumbSize_, thumbSize_) : QSize(16, 16));
  IconView->setGridSize(icons ? QSize(thumbSize_ + 36, thumbSize_ + 28 + kTileTopGap) : QSize());
  IconView->setSpacing(icons ? 0 : 2);
  views_->setCurrentWidget(IconView);
  // Tiles are built only when the listed folder differs from the last one built, so switching back
  // and forth does not rebuild them.
  if (icons && SLV2->ListedFolder() != lastThumbFolder_) BuildThumbnails();
}

void TfrmThumbnails::Refresh1Click() {
  // Rebuilds even for the same folder; outside thumbnail mode it does nothing.
  if (style_ == TViewStyle::Thumbnails) BuildThumbnails();
}

QString TfrmThumbnails::SelectedPath() const {
  const QStringList names = SLV2->SelectedNames();
  // Empty unless exactly one item is selected, so the single-item commands do nothing when several
  // are selected.
  return names.size() == 1 ? SLV2->PathOf(names.front()) : QString();
}

QStringList TfrmThumbnails::SelectedPaths() const {
  QStringList paths;
  for (const QString& name : SLV2->SelectedNames()) paths << SLV2->PathOf(name);
  return paths;
}

void TfrmThumbnails::ViewImage1Click() {
  if (const QString path = SelectedPath(); !path.isEmpty()) ShowLargeView(inputs_, this, path);
}

void TfrmThumbnails::ImageProperties1Click() {
  if (const QString path = SelectedPath(); !path.isEmpty()) ShowImageProperties(inputs_, this, path);
}

void TfrmThumbnails::ExifData1Click() {
  const QString path = SelectedPath();
  if (path.isEmpty()) return;
  // The EXIF window is made once, with this window as Owner, and reused afterwards.
  if (!ExifWindow) {
    ui::TToolInputs inputs = inputs_;
    inputs.Owner = this;
    ExifWindow = new tools::TfrmEXIF(inputs);
  }
  ExifWindow->show();
  ExifWindow->raise();
  ExifWindow->ListExifData(path);
}

void TfrmThumbnails::ListClicked() {
  const QString path = SelectedPath();
  // Only updates an EXIF window that is already visible; a selection never opens one.
  if (ExifWindow && ExifWindow->isVisible() && !path.isEmpty()) ExifWindow->ListExifData(path);
}

void TfrmThumbnails::keyPressEvent(QKeyEvent* event) {
  // Escape is taken only while a run is active; otherwise it goes on to QWidget. stopped_ is set
  // first, so FinishThumbnails leaves the loaded text out and the stop text stays. A save run is
  // only asked to stop, and its reports keep arriving through the timer.
  if (event->key() == Qt::Key_Escape && (run_ || saveRun_)) {
    stopped_ = true;
    if (saveRun_) saveRun_->Stop();
    StopThumbnails();
    statusBar_->SetPanelText(kProgressPanel, texts::kStoppedByUser);
    return;
  }
  QWidget::keyPressEvent(event);
}

void TfrmThumbnails::closeEvent(QCloseEvent* event) {
  StopThumbnails();
  if (saveRun_) saveRun_->Stop();
  SLV2->clearSelection();
  QWidget::closeEvent(event);
}

bool TfrmThumbnails::eventFilter(QObject* watched, QEvent* event) {
  // The zero-delay timer lets the view finish its layout before the visible rectangles are
  // measured.
  if (watched == IconView->viewport() && event->type() == QEvent::Resize)
    QTimer::singleShot(0, this, [this] { PrioritizeVisible(); });
  return QWidget::eventFilter(watched, event);
}

// ---- The thumbnail run ----

void TfrmThumbnails::BuildThumbnails() {
  // Stopping the previous run keeps the tiles it had made and clears its id map before new ids are
  // added.
  StopThumbnails();
  ++builds_;
  stopped_ = false;
  lastThumbFolder_ = SLV2->ListedFolder();
  // An empty icon of the tile's size until the tile comes, so the view is laid out once.
  QPixmap blank(thumbSize_, thumbSize_);
  blank.fill(Qt::transparent);
  const QIcon placeholder(blank);
  std::vector<thumbs::TThumbnailItem> items;
  for (int row = 0; row < SLV2->Count(); ++row) {
    QTreeWidgetItem* item = SLV2->topLevelItem(row);
    // Ids keep growing across builds, so an id never names two items.
    const quint64 id = nextId_++;
    item->setData(0, kIdRole, id);
    // Every item loses its old tile, so all of them count as waiting again.
    item->setData(0, kTileRole, QVariant());
    item->setIcon(0, placeholder);
    runItems_.insert(id, item);
    items.push_back({id, NativePath(SLV2->PathOf(item->text(0)))});
  }
  thumbs::TThumbnailOptions options;
  options.Tile.Size = thumbSize_;
  // An empty cache root means the run works without a cache.
  options.Cache = cache_->Root().empty() ? nullptr : cache_.get();
  // The exchange keeps at most one TakeThumbnails queued. TakeThumbnails clears the flag before
  // taking results, so a wake-up after that point queues another call.
  run_ = std::make_unique<thumbs::TThumbnailRun>(std::move(items), options, 0, [this] {
    if (!takePending_.exchange(true))
      QMetaObject::invokeMethod(
          this, [this] { TakeThumbnails(); }, Qt::QueuedConnection);
  });
  statusBar_->SetPanelText(kProgressPanel, texts::kPressEscToCancel);
  // A minimum of 1 keeps the range non-zero for an empty folder; a 0-to-0 range would make the bar
  // show a busy indicator.
  ProgressBar1->setRange(0, std::max(1, run_->Count()));
  ProgressBar1->setValue(0);
  ShowProgress(true);
  // Priorities are set before Start, so the visible tiles are made first.
  PrioritizeVisible();
  run_->Start();
}

void TfrmThumbnails::PrioritizeVisible() {
  if (!run_) return;
  // Visibility is measured in whichever view is current; List mode also uses the icon view.
  QAbstractItemView* view = style_ == TViewStyle::Details ? static_cast<QAbstractItemView*>(SLV2) : IconView;
  const QRect shown = view->viewport()->rect();
  std::vector<std::uint64_t> ids;
  for (int row = 0; row < SLV2->Count(); ++row) {
    QTreeWidgetItem* item = SLV2->topLevelItem(row);
    // Items that already have a tile are left out of the priority list.
    if (!item->data(0, kTileRole).isNull()) continue;
    if (view->visualRect(SLV2->model()->index(row, 0)).intersects(shown))
      ids.push_back(item->data(0, kIdRole).toULongLong());
  }
  run_->Prioritize(ids);
}

void TfrmThumbnails::TakeThumbnails() {
  takePending_ = false;
  if (!run_) return;
  // Finished is read before taking results. Anything made before that check is then taken in this
  // call, and nothing is left in the run that FinishThumbnails drops.
  const bool finished = run_->Finished();
  QString lastName;
  for (thumbs::TThumbnailDone& done : run_->TakeResults()) {
    QTreeWidgetItem* item = runItems_.value(done.Id);
    // Ids of items no longer in the map are ignored.
    if (!item) continue;
    const QImage tile = ToQImage(*done.Thumbnail.Tile);
    item->setData(0, kTileRole, tile);
    item->setIcon(0, QIcon(QPixmap::fromImage(tile)));
    lastName = item->text(0);
  }
  ProgressBar1->setValue(run_->Made());
  if (!lastName.isEmpty())
    statusBar_->SetPanelText(kItemPanel, QString::number(run_->Made()) + QStringLiteral(" of ") +
                                             QString::number(run_->Count()) + QStringLiteral(" (") + lastName +
                                             QStringLiteral(")"));
  if (finished) FinishThumbnails();
}

void TfrmThumbnails::FinishThumbnails() {
  // Clearing the map drops the run's item pointers along with the run.
  run_.reset();
  runItems_.clear();
  // The bar is shared, so it stays visible while a save run still uses it.
  if (!saveRun_) ShowProgress(false);
  statusBar_->SetPanelText(kItemPanel, QString());
  if (!stopped_) statusBar_->SetPanelText(kProgressPanel, texts::kThumbnailsLoaded);
}

void TfrmThumbnails::StopThumbnails() {
  if (!run_) return;
  // Cancel and Wait come before taking results, so nothing is added after the last take.
  // TakeThumbnails may already finish the run, so FinishThumbnails is called only if the run is
  // still there.
  run_->Cancel();
  run_->Wait();
  // What was made before the stop keeps its place.
  TakeThumbnails();
  if (run_) FinishThumbnails();
}

bool TfrmThumbnails::ThumbnailRunActive() const { return run_ != nullptr; }
bool TfrmThumbnails::SaveRunActive() const { return saveRun_ != nullptr; }

// Returns a null image for an unknown name or for an item without a tile.
QImage TfrmThumbnails::TileOf(const QString& name) const {
  const int row = SLV2->FindName(name);
  if (row < 0) return {};
  return SLV2->topLevelItem(row)->data(0, kTileRole).value<QImage>();
}

QString TfrmThumbnails::PanelText(int panel) const { return statusBar_->PanelText(panel); }

// ---- Saving thumbnails ----

void TfrmThumbnails::SaveThumbnails1Click() {
  const QStringList sources = SelectedPaths();
  platform::TMessageBoxes& boxes = inputs_.Messages ? *inputs_.Messages : platform::MessageBoxes();
  if (sources.isEmpty()) {
    boxes.Show(this, platform::TMessageKind::Information, texts::kSelectFilesToConvert);
    return;
  }
  // Only one save runs at a time; the no-selection message still comes first.
  if (saveRun_) return;
  TSaveThumbnailChoice choice = lastChoice_;
  // The folder starts from the listed folder each time. lastChoice_ remembers the other choices
  // but not the folder.
  choice.Folder = WithSlash(SLV2->ListedFolder());
  if (!prompts_->SaveOptions(this, int(sources.size()), choice)) return;
  lastChoice_ = choice;
  lastChoice_.Folder.clear();
  const QString folder = WithSlash(choice.Folder);
  // A missing folder is offered for creation; mkpath also creates missing parents.
  if (!QFileInfo(folder).isDir()) {
    if (!boxes.AskYesNo(this, folder + texts::kCreateFolder)) return;
    if (!QDir().mkpath(folder)) {
      boxes.Show(this, platform::TMessageKind::Error, texts::kErrorWriting + folder);
      return;
    }
  }
  saveFolder_ = folder;
  StartSave(sources);
}

void TfrmThumbnails::StartSave(const QStringList& sources) {
  thumbs::TThumbnailSaveParams params;
  params.Size = thumbs::SizeOfEntry(lastChoice_.SizeEntry.toStdString());
  // An entry that gives no size falls back to the explorer's tile size.
  if (params.Size <= 0) params.Size = thumbSize_;
  params.Extension = thumbs::ExtensionOfEntry(lastChoice_.FormatEntry.toStdString());
  params.Folder = NativePath(saveFolder_);
  params.Prefix = NativePath(lastChoice_.Prefix);
  std::vector<std::string> paths;
  for (const QString& source : sources) paths.push_back(NativePath(source));
  std::vector<thumbs::TPlannedSave> plans = thumbs::PlanThumbnailSaves(paths, params);
  bool replaceAll = false;
  // Each existing target is asked about until All is answered; every later existing target is then
  // replaced without asking. With answers Skip, then All, on three existing targets, the first is
  // kept and the other two are replaced.
  for (thumbs::TPlannedSave& plan : plans) {
    if (plan.Step != thumbs::TSaveStep::Exists) continue;
    if (!replaceAll) {
      const TReplaceAnswer answer = prompts_->Replace(this, FromNative(plan.Target));
      replaceAll = answer == TReplaceAnswer::All;
      plan.Replace = answer != TReplaceAnswer::Skip;
    }
    plan.Replace = plan.Replace || replaceAll;
  }
  saveFailures_.clear();
  stopped_ = false;
  statusBar_->SetPanelText(kProgressPanel, QString::number(sources.size()) + texts::kSelected);
  ProgressBar1->setRange(0, int(plans.size()));
  ProgressBar1->setValue(0);
  ShowProgress(true);
  saveRun_ = std::make_unique<thumbs::TThumbnailSaveRun>(std::move(plans), params);
  saveTimer_->start();
}

void TfrmThumbnails::TakeSaveReports() {
  if (!saveRun_) return;
  // As in TakeThumbnails, Finished is read before the reports are taken, so the last reports are
  // not lost.
  const bool finished = saveRun_->Finished();
  for (const thumbs::TSaveReport& report : saveRun_->TakeReports()) {
    const QString source = FromNative(report.Plan.Source), target = FromNative(report.Plan.Target);
    switch (report.Outcome) {
      case thumbs::TSaveOutcome::ReadError: saveFailures_ << texts::kErrorReading + source; break;
      case thumbs::TSaveOutcome::WriteError:
        saveFailures_ << texts::kErrorWriting + target + QStringLiteral(": ") + FromNative(report.Reason);
        break;
      case thumbs::TSaveOutcome::Refused: saveFailures_ << texts::kWouldReplaceSource + target; break;
      // Other outcomes are not counted as failures.
      default: break;
    }
  }
  const int current = saveRun_->Current();
  ProgressBar1->setValue(current);
  if (current > 0) {
    // Current counts the plans already processed, so the latest one is at index current - 1.
    const QString name = QFileInfo(FromNative(saveRun_->Plans()[current - 1].Source)).fileName();
    statusBar_->SetPanelText(kItemPanel, QString::number(current) + QStringLiteral(" of ") +
                                             QString::number(saveRun_->Count()) + QStringLiteral(" : ") + name);
  }
  if (!finished) return;
  saveTimer_->stop();
  saveRun_.reset();
  if (!run_) ShowProgress(false);
  // The lists that show the new files first, so the outcome stays in the status bar.
  const QString folder = QDir::cleanPath(saveFolder_);
  // Relisting through ListFolder also stops any thumbnail run and, in thumbnail mode, starts a new
  // one.
  if (folder == QDir::cleanPath(SLV2->ListedFolder())) ListFolder(SLV2->ListedFolder());
  if (inputs_.Browser && folder == QDir::cleanPath(inputs_.Browser->ShownFolder())) inputs_.Browser->RelistFolder();
  QString done = texts::kDoneProcessing;
  if (!saveFailures_.isEmpty()) done += QStringLiteral(", ") + QString::number(saveFailures_.size()) + texts::kFailed;
  statusBar_->SetPanelText(kProgressPanel, done);
  statusBar_->SetPanelText(kItemPanel, QString());
  if (!saveFailures_.isEmpty()) {
    platform::TMessageBoxes& boxes = inputs_.Messages ? *inputs_.Messages : platform::MessageBoxes();
    // All failures appear in one box, one per line.
    boxes.Show(this, platform::TMessageKind::Error, saveFailures_.join('\n'));
  }
}

}  // namespace lumora::thumbnails
